#include "src/features/legion/LegionListRules.h"

#include <cmath>

#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"

namespace korvane::legion {

std::optional<std::int64_t> rejoinWaitMinutes(std::int64_t nowSeconds, std::int64_t lastQuitMs) {
    const double elapsed = static_cast<double>(nowSeconds) - static_cast<double>(lastQuitMs) / 1000.0;
    if (elapsed > static_cast<double>(kRejoinWaitSeconds)) return std::nullopt;
    return static_cast<std::int64_t>(std::ceil((static_cast<double>(kRejoinWaitSeconds) - elapsed) / 60.0));
}

std::optional<Refusal> createRefusal(const CreateForm& f) {
    if (f.playerLevel < kCreateLevel) return Refusal{9736, {}};
    if (f.name.empty()) return Refusal{1738, {}};
    if (f.nameMarked) return Refusal{9849, {}};
    if (!f.joinType) return Refusal{1739, {}};
    if (!f.createType) return Refusal{1740, {}};
    if (const auto wait = rejoinWaitMinutes(f.nowSeconds, f.lastQuitMs)) return Refusal{9850, wait};
    return std::nullopt;
}

std::string joinConditionsText(const proto::GuildBriefInfoProto& l) {
    std::string text;
    if (l.joinreqlevel() > 0) text = TF(1785, {l.joinreqlevel()}).text();
    if (l.joinreqmaxpower() > 0) {
        if (!text.empty()) text += ",";
        text += TT(1712).text() + UtilTools::resFormat(static_cast<double>(l.joinreqmaxpower()));
    }
    return text.empty() ? TT(1711).text() : text;
}

std::optional<Refusal> joinRefusal(const JoinCheck& p, const proto::GuildBriefInfoProto& l) {
    if (p.playerLevel < l.joinreqlevel()) return Refusal{1786, {}};
    if (p.playerPower < l.joinreqmaxpower()) return Refusal{1787, {}};
    if (const auto wait = rejoinWaitMinutes(p.nowSeconds, p.lastQuitMs)) return Refusal{9978, wait};
    return std::nullopt;
}

std::string refusalText(const Refusal& r) {
    return r.minutes ? TF(r.text, {*r.minutes}).text() : TT(r.text).text();
}

}  // namespace korvane::legion
