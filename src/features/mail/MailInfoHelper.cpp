/*
 * Turns a map battle report into display fields and keeps the recent mail contacts on disk.
 * getMailInfo picks the mail detail and passes one MailInfo through fillTarget, fillLocation,
 * fillResult and fillSides, which write separate fields and choose texts by mail type; the reward
 * comes last. A type that a filler has no case for leaves those optional fields absent. The
 * contact functions share readContacts and a two-level record, server id first and contact name
 * below it. Adding contacts reads the stored record, changes the current server's part and writes
 * the whole record back.
 */
#include "src/features/mail/MailInfoHelper.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ValueMap.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/app/UtilFormats.h"

namespace korvane::InfoHelper {
namespace {

namespace MT = mdl::MailType;

// Accepts one leading sign and then digits alone: "-5" and "12" pass, while "", "-" and "12a" do
// not. fillSides uses it to tell a numeric defender name from a real one.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string mineOrEmpty(std::int64_t nodeType) { return mineName(nodeType).value_or(""); }

std::string at(const std::string& name, std::int64_t x, std::int64_t y) { return name + UtilTools::tileText(x, y); }

// Top-level key of the contacts file, which keeps the contacts of different game servers apart.
std::string serverKey() { return std::to_string(static_cast<int>(Global.selectedServerId)); }

engine::Value readContacts() {
    const std::string name = UtilTools::mailContactsFileName();
    auto& files = engine::FileUtils::instance();
    const std::string full = files.getWritablePath() + "/" + name;
    // A missing file counts as an empty record, so a first use needs no special case in the
    // callers.
    if (!files.isFileExist(full)) return engine::Value::record();
    return engine::readValueMapFile(full);
}

}  // namespace

std::optional<std::string> mineName(std::int64_t nodeType) {
    // The position in this table is the node type, so the order must stay as it is: 3 gives the
    // oil well. The range check below must come before the lookup and must change together with
    // the table.
    static constexpr TextId kTexts[] = {txt::mail::OpenGround, txt::things::IronMine,    txt::things::CopperMine,
                                        txt::things::OilWell,  txt::things::SiliconMine, txt::things::DiamondMine};
    if (nodeType < 0 || nodeType > 5) return std::nullopt;
    return TT(kTexts[nodeType]).text();
}

std::string mailTime(std::int64_t ms) {
    // Whole seconds are enough for the format, so the division drops the rest: 1999 ms becomes
    // second 1.
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char out[64];
    const std::string format(mdl::TimeFormat);
    // strftime returns 0 when the text does not fit the buffer, and the result is then an empty
    // string.
    const std::size_t n = std::strftime(out, sizeof out, format.c_str(), &local);
    return std::string(out, n);
}

bool rewardHasContent(const proto::RewardProto& r) {
    return r.experience() > 0 || r.silver() > 0 || r.gold() > 0 || r.energy() > 0 || r.items_size() > 0;
}

namespace {

// Who or what the report is about, and the caption before it.
void fillTarget(MailInfo& info, const proto::MapBattleReportProto& report, int type) {
    switch (type) {
        case MT::AttackerMineReport:
            // In a mine report defenderparam1 fills the level and defenderparam2 is the node type.
            // A defenderparam3 above 0 selects the long text with the defender's name and tile;
            // otherwise level and mine name are enough.
            if (report.defenderparam3() > 0)
                info.target = TF(txt::mail::Level, {report.defendername(), report.defenderparam1(),
                                                    mineOrEmpty(report.defenderparam2()), report.mapx(), report.mapy()})
                                  .text();
            else
                info.target =
                    TF(txt::mail::Level2, {report.defenderparam1(), mineOrEmpty(report.defenderparam2())}).text();
            info.targetEx1 = TT(txt::mail::Target).text() + " ";
            info.targetEx2 = false;
            break;
        case MT::AttackerPlayerBaseReport:
        case MT::AttackerReturnOnFreeSpace:
        case MT::AttackerReturnOnAlreadyOccupied:
            info.target = at(report.defendername(), report.mapx(), report.mapy());
            info.targetEx1 = TT(txt::mail::Target).text() + " ";
            info.targetEx2 = false;
            break;
        case MT::DefendMineReport:
        case MT::DefendPlayerBaseReport:
            // In a defence the other side is the attacker, so the name and the tile both come from
            // the attacker's fields.
            info.target = at(report.attackername(), report.attackermapx(), report.attackermapy());
            info.targetEx1 = TT(txt::mail::Attacker).text();
            info.targetEx2 = true;
            break;
        case MT::AttackCastleWarReport:
            info.target = at(report.defendername(), report.mapx(), report.mapy());
            info.targetEx1 = TT(txt::mail::Target).text();
            info.targetEx2 = false;
            break;
        default: break;
    }
}

void fillLocation(MailInfo& info, const proto::MapBattleReportProto& report, int type) {
    switch (type) {
        case MT::AttackerPlayerBaseReport:
        case MT::DefendPlayerBaseReport: info.location = report.location(); break;
        case MT::AttackerMineReport:
        case MT::DefendMineReport:
            info.location = mineOrEmpty(report.defenderparam2()) + " Lv." + report.location();
            break;
        case MT::AttackCastleWarReport:
        case MT::DefendCastleWarReport:
        case MT::TroopReturnOnEmpireWarOver: info.location = TT(txt::mail::DominionWar).text(); break;
        default: break;
    }
}

// The result for the mail's owner, its colour and the honour line's caption and colour.
void fillResult(MailInfo& info, const proto::MapBattleReportProto& report, int type) {
    info.time = mailTime(report.time());
    info.result = report.result();
    // Types not listed here get the defence wording below.
    const bool attack = type == MT::AttackerMineReport || type == MT::AttackerPlayerBaseReport ||
                        type == MT::AttackerReturnOnFreeSpace || type == MT::AttackerReturnOnAlreadyOccupied ||
                        type == MT::AttackCastleWarReport;
    // A result of 1 is a loss for the mail's owner and 0 a win, whichever side the owner fought
    // on. With another value the description and the honour caption stay absent and the colour
    // stays white.
    if (info.result == 1) {
        info.resultDesc = TT(attack ? txt::mail::AttackFailed : txt::mail::DefenceFailed).text();
        info.resultColor = CLR::RED;
        info.honorEx1 = TT(txt::mail::HonourLost).text();
        info.honorColor = CLR::GREEN;
    } else if (info.result == 0) {
        info.resultDesc = TT(attack ? txt::mail::AttackWon : txt::mail::DefenceHeld).text();
        info.resultColor = CLR::GREEN;
        info.honorEx1 = TT(txt::mail::HonourWon).text();
        info.honorColor = CLR::RED;
    }
    info.honorChange = report.has_honorchange() ? report.honorchange() : 0;
}

// Both sides' names, levels and prosperity.
void fillSides(MailInfo& info, const proto::MapBattleReportProto& report, int type) {
    // Only the troops field swaps a numeric name for the "none" text; defenderName below still
    // uses the name as reported.
    info.defenderTroops = isNumber(report.defendername()) ? TT(txt::generals::NoneText).text() : report.defendername();
    info.attackerName = report.attackername();
    info.defenderName = type == MT::AttackerMineReport
                            ? report.defendername() + TT(txt::production::LevelSuffix).text() +
                                  mineOrEmpty(report.defenderparam2())
                            : report.defendername();
    // When the attacker is the player, the level is the current one from charInfo, not the one
    // stored in the report. charInfo can be null, hence the check before the name is compared.
    const auto& c = Player::instance().charInfo;
    info.attackerLv = c && c->name() == report.attackername() ? c->lv() : report.attackerparam3();
    info.defenderLv = report.defenderparam3();
    info.attackerBoom = report.attackerparam1();
    info.attackerBoomTotal = report.attackerparam2();
    info.attackerProsperityChange = report.attackerprosperitychange();
    info.defenderBoom = report.defenderparam1();
    info.defenderBoomTotal = report.defenderparam2();
    info.defenderProsperityChange = report.defenderprosperitychange();
}

}  // namespace

std::optional<MailInfo> getMailInfo(std::int64_t mailId, const proto::MailProto* detail) {
    // Declared outside the if so that it holds the stored detail while the raw pointer is in use.
    MailDetailPtr cached;
    if (!detail) {
        cached = Player::instance().mailMgr.getMailContent(mailId);
        detail = cached.get();
    }
    if (!detail) return std::nullopt;
    // Protobuf getters return a default message for an unset field, so a mail without a battle
    // report gives empty values here, not a null.
    const auto& report = detail->content().report().mapbattlereport();
    const int type = detail->type();
    MailInfo info;
    fillTarget(info, report, type);
    fillLocation(info, report, type);
    fillResult(info, report, type);
    fillSides(info, report, type);
    // A reward with no positive amount and no items counts as absent. A mail reward of 0 silver
    // and no items therefore gives way to the report's, and if that has no content either, the
    // field stays unset.
    if (rewardHasContent(detail->content().reward())) info.reward = detail->content().reward();
    else if (rewardHasContent(report.reward())) info.reward = report.reward();
    return info;
}

std::vector<Contact> getHistoryContacts() {
    std::vector<Contact> out;
    const engine::Value all = readContacts();
    const engine::Value& server = all[serverKey()];
    for (const auto& [key, contact] : server.asRecord()) {
        // Entries that are not records are skipped. If a contact's name is not text, its key
        // stands in for it.
        if (!contact.isRecord()) continue;
        out.push_back({contact["name"].isText() ? contact["name"].asText() : key, contact["icon"].asText()});
    }
    return out;
}

void addNewHistoryContacts(const std::vector<Contact>& contacts) {
    engine::Value all = readContacts();
    if (!all.isRecord()) all = engine::Value::record();
    // This must be a reference: the entries set below have to land inside the record that is
    // written out.
    engine::Value& server = all[serverKey()];
    if (!server.isRecord()) server = engine::Value::record();
    // The name is the key, so a repeated contact replaces its older entry: adding "Ann" twice with
    // different icons leaves one "Ann" with the last icon.
    for (const Contact& c : contacts)
        server[c.name] = engine::Value::record({{"name", engine::Value(c.name)}, {"icon", engine::Value(c.icon)}});
    if (!engine::writeValueMapToFile(all, UtilTools::mailContactsFileName()))
        engine::log().error("the recent mail contacts could not be written");
}

}  // namespace korvane::InfoHelper
