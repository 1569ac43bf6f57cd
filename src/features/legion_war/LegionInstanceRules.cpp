/*
 * Turns guild mail briefs and castle records into titles, times, picture names and sorted ranking
 * rows. reportTypes holds the one list of mail types: isReportType searches it, and reportTitle
 * has a case for each entry. warRanking collects the war contributions by player id, joins them to
 * the member list and sorts the result. Apart from that fixed list, nothing is kept between calls.
 */
#include "src/features/legion_war/LegionInstanceRules.h"

#include <algorithm>
#include <unordered_map>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/TextWrap.h"

namespace korvane::legion_war {

namespace {
constexpr TextId kAttackText = txt::legionwar::AttackOn, kDefendText = txt::legionwar::Defence,
                 kHandOutText = txt::castlereports::LegionItemHandOut,
                 kWarOverText = txt::legionwar::TroopReturnedCastleWar;
constexpr TextId kReturnedOnProtectionText = txt::mail::TroopReturnedTargetUnder,
                 kUnknownCastleText = txt::castlereports::UnknownPlace, kSystemText = txt::homelayer::System;
constexpr float kNoticeWrap = 300;

// The brief's first extra parameter is the key into castleConfig. An absent or empty parameter, an
// unknown key and a row without a text name all end in the same fallback text.
std::string castleName(const proto::MailBriefProto& brief) {
    if (brief.has_extraparam1() && !brief.extraparam1().empty())
        if (const auto* row = GConfig::getConfig("castleConfig").byKey(brief.extraparam1()))
            if (const auto it = row->find("castleName"); it != row->end() && it->is_string())
                return it->get<std::string>();
    return TT(kUnknownCastleText).text();
}
}  // namespace

// Built on the first call and kept, so the returned reference stays valid. A type added here also
// needs a case in reportTitle, or its row has an empty title.
const std::vector<int>& reportTypes() {
    static const std::vector<int> types{mdl::MailType::AttackCastleWarReport, mdl::MailType::DefendCastleWarReport,
                                        mdl::MailType::GuildLeaderTransferItem,
                                        mdl::MailType::TroopReturnOnEmpireWarOver,
                                        mdl::MailType::AttackEmpireReturnOnProtected};
    return types;
}

bool isReportType(int type) {
    const auto& t = reportTypes();
    return std::find(t.begin(), t.end(), type) != t.end();
}

std::string reportTitle(const proto::MailBriefProto& brief) {
    switch (brief.type()) {
        case mdl::MailType::AttackCastleWarReport: return TF(kAttackText, {castleName(brief)}).text();
        case mdl::MailType::DefendCastleWarReport: return TF(kDefendText, {castleName(brief)}).text();
        case mdl::MailType::GuildLeaderTransferItem: return stringAutoWrap(TT(kHandOutText), kNoticeWrap);
        case mdl::MailType::TroopReturnOnEmpireWarOver: return stringAutoWrap(TT(kWarOverText), kNoticeWrap);
        case mdl::MailType::AttackEmpireReturnOnProtected:
            return stringAutoWrap(TT(kReturnedOnProtectionText), kNoticeWrap);
        default: return {};
    }
}

std::string reportTime(const proto::MailBriefProto& brief) {
    // formatDate gets the brief's time divided by 1000 as a whole number, so 5999 becomes 5.
    return TT(kSystemText).text() + "\t" + UtilTools::formatDate(brief.time() / 1000);
}

std::string tabsAsSpaces(std::string text) {
    // The search goes on behind the four spaces just written. In "a\tb" the tab at 1 is replaced
    // and the next search starts at 5, on the "b".
    for (std::size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at + 4))
        text.replace(at, 1, "    ");
    return text;
}

const char* envelopeOf(int status) { return status == 0 ? "envelope_fold.png" : "envelope_unfold.png"; }

std::vector<RankRow> warRanking(const proto::GuildFullInfoProto& legion, const proto::EmpireMainBldgNodeProto* castle) {
    // The first entry of a player counts: the holder's list first, then the attending legions' in order.
    std::unordered_map<std::int64_t, std::int64_t> contrib;
    // try_emplace leaves an existing entry alone, so the order of the calls below decides: a
    // player with 50 in the holder's list and 80 in an attending legion's keeps 50.
    auto gather = [&](const proto::EmpireGuildInfoProto& g) {
        for (const auto& a : g.attenderinfos()) contrib.try_emplace(a.playerid(), a.singlewarcontrib());
    };
    if (castle) {
        if (castle->has_curoccupyguildinfo()) gather(castle->curoccupyguildinfo());
        for (const auto& g : castle->attendedguildinfos()) gather(g);
    }
    std::vector<RankRow> rows;
    // Rows come from the member list, so an attender who is no member is left out, and a member
    // who did not attend gets 0.
    for (const auto& m : legion.detail().members()) {
        const auto it = contrib.find(m.playerid());
        rows.push_back(
            {m.playerid(), m.playername(), m.playerlevel(), m.contribution(), it == contrib.end() ? 0 : it->second});
    }
    // War contribution and legion contribution of 50/10, 50/30 and 0/900 are sorted as 50/30,
    // 50/10, 0/900. Members equal in both keep the order of the member list.
    std::stable_sort(rows.begin(), rows.end(), [](const RankRow& a, const RankRow& b) {
        if (a.singleWarContrib != b.singleWarContrib) return a.singleWarContrib > b.singleWarContrib;
        return a.contribution > b.contribution;
    });
    return rows;
}

}  // namespace korvane::legion_war
