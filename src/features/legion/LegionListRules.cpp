/*
 * Decides from plain values whether a player may found or join a legion, and words the outcome.
 * Both checks stop at the first broken rule, test the shared rejoin wait last, and hand back a
 * Refusal that refusalText turns into the notice's words.
 */
#include "src/features/legion/LegionListRules.h"

#include <cmath>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"

namespace korvane::legion {

std::optional<std::int64_t> rejoinWaitMinutes(std::int64_t nowSeconds, std::int64_t lastQuitMs) {
    const double elapsed = static_cast<double>(nowSeconds) - static_cast<double>(lastQuitMs) / 1000.0;
    // Strictly greater, so at exactly 600 seconds the player still waits, with 0 minutes shown. A
    // quit time of 0 makes elapsed the whole server time, far past the limit.
    if (elapsed > static_cast<double>(kRejoinWaitSeconds)) return std::nullopt;
    // 550 seconds after leaving, 50 remain, and 50 / 60 rounds up to 1 minute.
    return static_cast<std::int64_t>(std::ceil((static_cast<double>(kRejoinWaitSeconds) - elapsed) / 60.0));
}

std::optional<Refusal> createRefusal(const CreateForm& f) {
    if (f.playerLevel < kCreateLevel) return Refusal{txt::legion::ReachLevel12Found, {}};
    if (f.name.empty()) return Refusal{txt::legion::EnterLegionName, {}};
    if (f.nameMarked) return Refusal{txt::legion::NameHoldsWordsNot, {}};
    if (!f.joinType) return Refusal{txt::legion::ChooseHowMembersJoin, {}};
    if (!f.createType) return Refusal{txt::legion::ChooseHowPayFounding, {}};
    if (const auto wait = rejoinWaitMinutes(f.nowSeconds, f.lastQuitMs))
        return Refusal{txt::legion::LeftLegionRecentlyFound, wait};
    return std::nullopt;
}

std::string joinConditionsText(const proto::GuildBriefInfoProto& l) {
    std::string text;
    if (l.joinreqlevel() > 0) text = TF(txt::legion::Level, {l.joinreqlevel()}).text();
    if (l.joinreqmaxpower() > 0) {
        // The comma goes in only after a level part, so a power condition alone has no leading
        // comma.
        if (!text.empty()) text += ",";
        text += TT(txt::legion::Power).text() + UtilTools::resFormat(static_cast<double>(l.joinreqmaxpower()));
    }
    return text.empty() ? TT(txt::generals::NoneText).text() : text;
}

std::optional<Refusal> joinRefusal(const JoinCheck& p, const proto::GuildBriefInfoProto& l) {
    if (p.playerLevel < l.joinreqlevel()) return Refusal{txt::legion::LevelBelowLegionAsks, {}};
    if (p.playerPower < l.joinreqmaxpower()) return Refusal{txt::legion::PowerBelowLegionAsks, {}};
    if (const auto wait = rejoinWaitMinutes(p.nowSeconds, p.lastQuitMs))
        return Refusal{txt::legion::LeftLegionRecentlyApply, wait};
    return std::nullopt;
}

// A wait of 0 minutes still counts as present, so it takes the template with its number.
std::string refusalText(const Refusal& r) { return r.minutes ? TF(r.text, {*r.minutes}).text() : TT(r.text).text(); }

}  // namespace korvane::legion
