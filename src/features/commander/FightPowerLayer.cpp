/*
 * Draws the twelve advisor rows from the figures that collectFightPower works out and leads each
 * go button to the screen that goTarget picks. The constructor writes the fixed texts, asks for
 * the player's place on the ranking and draws the rows for the first time. While the screen is
 * entered, the listed model events run the same collect and draw pass again, and the ranking reply
 * fills in the rank. Rows are numbered from 1 in the layout, the handlers and goTarget, but from 0
 * in the text tables and rows_, so each lookup subtracts one.
 */
#include "src/features/commander/FightPowerLayer.h"

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/net/requests/SocialRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/FightPowerLayer.h"
#include "src/ui/layout_nodes/RankingLayer.h"

namespace korvane {
namespace {

// This table and the ones below are in row order, the same order as kPowerSources in
// FightPowerRules.cpp. Moving or adding a row means changing them all together, and goTarget's
// cases as well.
constexpr TextId kNameTexts[] = {
    txt::fightpower::Leadership, txt::fightpower::Skills,       txt::fightpower::EquipmentQuality,
    txt::equipstore::Strengthen, txt::fightpower::PartQuality,  txt::fightpower::PartLevels,
    txt::fightpower::PartStars,  txt::fightpower::Technologies, txt::fightpower::LegionTechnologies,
    txt::fightpower::BestTanks,  txt::fightpower::TankNumbers,  txt::fightpower::Prosperity};
// The words in front of the number, for rows that carry a count. A row without one shows the
// status text chosen by its rule instead.
constexpr TextId kLabelTexts[] = {
    txt::fightpower::LeadershipBooks, txt::fightpower::SkillBooks,    txt::fightpower::UnusedEquipment,
    txt::fightpower::Equipment,       txt::fightpower::FreeParts,     txt::fightpower::Parts,
    txt::fightpower::Parts2,          txt::fightpower::Technologies2, txt::fightpower::Legion,
    txt::fightpower::Short,           txt::fightpower::Short2,        txt::fightpower::Prosperity2};
// The explanation that tapRow() opens for each row.
constexpr TextId kDescTexts[] = {
    txt::fightpower::LeadershipRaisesHowMany,     txt::fightpower::CommanderSkillsAddEvery,
    txt::fightpower::BetterEquipmentGivesBigger,  txt::fightpower::StrengtheningEquipmentRaisesLevel,
    txt::fightpower::PartsHigherQualityAdd,       txt::fightpower::ReinforcingPartsRaisesLevel,
    txt::fightpower::TransformingPartsRaisesStar, txt::fightpower::ResearchTankTechnologiesIn,
    txt::fightpower::LegionTechnologiesAddHit,    txt::fightpower::BuildTanksBestType,
    txt::fightpower::FillEveryTroopField,         txt::fightpower::ProsperityAddsTanksEvery};
const char* const kTargets[] = {"PersonalInfoLayer",  "PersonalInfoLayer", "ExtractEquipLayer", "EquipLayer",
                                "PartsLayer",         "PartsLayer",        "PartsLayer",        "TechnologyLayer",
                                "LegoinScienceLayer", "TankFactoryLayer",  "TankFactoryLayer",  "PersonalInfoLayer"};
constexpr TextId kFightPowerTitleText = txt::fightpower::FightPower, kPowerText = txt::fightpower::Power,
                 kRankText = txt::fightpower::Rank, kSectionText = txt::fightpower::PowerGrow,
                 kRankingText = txt::fightpower::Rankings, kNotRankedText = txt::battle::NotRanked,
                 kGoText = txt::task::Go;
constexpr int kPowerBoard = 2;

using viewnodes::under;

using viewnodes::c4;

// Each of these reruns the whole collect and draw pass through resetUI. A row that starts to read
// a new part of the model needs that part's event here, or it keeps its old figures until another
// listed event comes.
const int kRefreshEvents[] = {svr::S2C_ITEM_NUM_CHANGE,
                              svr::S2C_EQUIP_DRAWED,
                              svr::S2C_EQUIP_REMOVE,
                              svr::S2C_AUTO_DRESS_EQUIP_4_TROOP,
                              svr::S2C_POSITION_DRESSED_EQUIP,
                              svr::S2C_POSITION_UNDRESSED_EQUIP,
                              svr::S2C_SPAREPART_ADDED,
                              svr::S2C_SPAREPART_REMOVED,
                              svr::S2C_SPAREPART_DRESSED,
                              svr::S2C_SPAREPART_UNDRESSED,
                              svr::S2C_SPAREPART_STRENGTHENED,
                              svr::S2C_SPAREPART_INC_STAR_RESULT,
                              svr::S2C_TECH_UPGRADE_FINISHED,
                              svr::S2C_TANK_CREATE_FINISHED,
                              svr::S2C_BUILDING_UPGRADE_FINISHED,
                              svr::S2C_GUILD_CONTRIB_INFO,
                              svr::S2C_LEADERSHIP_LEVEL_CHANGED};

}  // namespace

FightPowerLayer::FightPowerLayer(const engine::Value&) : ViewClass("FightPowerLayer") {
    auto set = [this](NodeName name, const std::string& text) {
        if (auto t = child<engine::ui::Text>(name)) t->setString(text);
    };
    set(nodes::FightPowerLayer::labTitle, TT(kFightPowerTitleText).text());
    set(nodes::FightPowerLayer::textPower, TT(kPowerText).text());
    set(nodes::FightPowerLayer::textRank, TT(kRankText).text());
    set(nodes::FightPowerLayer::labSection, TT(kSectionText).text());
    set(nodes::FightPowerLayer::labRank, TT(kNotRankedText).text());
    if (auto b = child<engine::ui::Button>(nodes::FightPowerLayer::btnRanking))
        b->setTitleText(TT(kRankingText).text());
    if (auto m = child(nodes::FightPowerLayer::labMessage)) m->setVisible(false);
    const auto& p = Player::instance();
    // Without a character record the power shows as 0.
    const std::int64_t power = p.charInfo ? p.charInfo->maxpower() : 0;
    set(nodes::FightPowerLayer::labPower,
        std::to_string(power) + "(" + UtilTools::resFormat(static_cast<double>(power)) + ")");
    // The value is placed after its caption, so this must come after both texts are set; the rank
    // below works the same way.
    if (auto a = child(nodes::FightPowerLayer::textPower), b = child(nodes::FightPowerLayer::labPower); a && b)
        UtilTools::resetLabelPos(a, b);
    if (auto a = child(nodes::FightPowerLayer::textRank), b = child(nodes::FightPowerLayer::labRank); a && b)
        UtilTools::resetLabelPos(a, b);
    for (int k = 1; k <= commander::kFightPowerRows; ++k) {
        auto row = rowNode(k);
        // A row missing from the layout is skipped, and the others still work.
        if (!row) continue;
        if (auto t = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labName))
            t->setString(TT(kNameTexts[k - 1]).text());
        if (auto go = under<engine::ui::Button>(*row, nodes::FightPowerLayer::btnGo)) {
            go->setTitleText(TT(kGoText).text());
            // The button lies inside a row that listens for touches too. The flag raised at Began
            // tells the row's handler that the touch belonged to the button, so the same tap
            // doesn't open the description as well.
            go->addTouchEventListener([this, k](engine::ui::Widget*, engine::ui::TouchEventType type) {
                if (type == engine::ui::TouchEventType::Began) goPressed_ = true;
                if (type != engine::ui::TouchEventType::Ended) return;
                UtilTools::playSoundByName("click");
                enterTargetLayer(kTargets[k - 1], k);
            });
        }
        if (auto w = std::dynamic_pointer_cast<engine::ui::Widget>(row)) {
            w->setTouchEnabled(true);
            w->addTouchEventListener([this, k](engine::ui::Widget*, engine::ui::TouchEventType type) {
                if (type != engine::ui::TouchEventType::Ended) return;
                // Uses up the flag set by the go button: this one Ended is passed over, and the
                // next tap on the row opens its description again.
                if (goPressed_) {
                    goPressed_ = false;
                    return;
                }
                UtilTools::playSoundByName("click");
                tapRow(k);
            });
        }
    }
    onTap(nodes::FightPowerLayer::btnClose, &FightPowerLayer::close);
    // A tap on the title closes the screen only where titleTapCloses allows it.
    onTap(nodes::FightPowerLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::FightPowerLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::FightPowerLayer::btnRanking, [] {
        // The record tells the ranking screen that it was opened from the power page.
        LayerManager::createLayer("RankingLayer", nullptr,
                                  engine::Value::record({{"fromPage", engine::Value(std::string("power"))}}));
    });
    // Put up before the request goes out and taken down by rankFight(). The rows don't wait for
    // the reply, since they need only the local model.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetRankingList(kPowerBoard, 0, 1);
    initAndUpdateUI();
}

engine::NodePtr FightPowerLayer::rowNode(int row) const { return child("row" + std::to_string(row)); }

// Replaces all rows at once, so rows_ holds the figures of a single reading of the model.
// drawRow() reads from it and must therefore run after this.
void FightPowerLayer::collectData() { rows_ = commander::collectFightPower(Player::instance()); }

void FightPowerLayer::initAndUpdateUI() {
    collectData();
    for (int k = 1; k <= commander::kFightPowerRows; ++k) drawRow(k);
}

// Draws one row in either of two forms: a label with a number, or a single status text. The
// percentage and the bar are drawn in both.
void FightPowerLayer::drawRow(int k) {
    auto row = rowNode(k);
    if (!row) return;
    const auto& r = rows_[static_cast<std::size_t>(k - 1)];
    auto status = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labStatus);
    auto count = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labCount);
    auto tank = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labTankName);
    auto unit1 = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labUnit1);
    auto unit2 = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labUnit2);
    // Hidden first because a row can change form between two draws. When row 10 goes from a
    // shortfall to "enough", for instance, its old tank name and number must not stay behind the
    // new text.
    for (const auto& n : {count, tank, unit1, unit2})
        if (n) n->setVisible(false);
    // Tests whether a count is present, not its value: a count of 0 is still shown, in the red
    // that the rule gave it.
    if (r.count && status) {
        status->setString(TT(kLabelTexts[k - 1]).text());
        status->setTextColor(c4(CLR::WHITE));
        // Collects the visible labels from left to right. The status label always comes first, and
        // show() adds only labels that exist, so a missing one leaves no gap.
        std::vector<std::shared_ptr<engine::ui::Text>> pieces{status};
        auto show = [&](const std::shared_ptr<engine::ui::Text>& t, const std::string& s, Rgb c) {
            if (!t) return;
            t->setString(s);
            t->setTextColor(c4(c));
            t->setVisible(true);
            pieces.push_back(t);
        };
        // Row 10 names the tank between label and number: label, tank name in its quality colour,
        // colon, shortfall, closing word. With 70 tanks missing, the number shown is 70.
        if (k == 10) {
            show(tank, r.tankName, UtilTools::TankQuality(r.tankQuality).value_or(CLR::WHITE));
            show(unit1, TT(txt::fightpower::Colon).text(), CLR::WHITE);
            show(count, std::to_string(*r.count), r.colour);
            show(unit2, TT(txt::fightpower::More).text(), CLR::WHITE);
        } else {
            show(count, std::to_string(*r.count), r.colour);
            // Row 11 reuses unit1 behind the number, while row 10 has it in front. The order of
            // the show() calls, not the labels' names, decides where each piece stands.
            if (k == 11) show(unit1, TT(txt::fightpower::Tanks).text(), CLR::WHITE);
        }
        // Each label is placed from the one before it, so this runs from left to right after all
        // strings are set. Another order would place a label against a neighbour that has yet to
        // move.
        for (std::size_t i = 1; i < pieces.size(); ++i) UtilTools::resetLabelPos(pieces[i - 1], pieces[i]);
    } else if (r.statusText && status) {
        status->setString(TT(*r.statusText).text());
        status->setTextColor(c4(r.colour));
    }
    if (auto t = under<engine::ui::Text>(*row, nodes::FightPowerLayer::labPercent))
        t->setString(commander::percentText(r.progress));
    if (auto b = under(*row, nodes::FightPowerLayer::imgBar))
        b->setScaleX(static_cast<float>(commander::barScale(r.progress)));
}

// Reads back what is on screen and not what rows_ holds. The names are listed in row 10's reading
// order. A missing row gives an empty list.
std::vector<std::string> FightPowerLayer::statusLine(int row) const {
    std::vector<std::string> out;
    auto node = rowNode(row);
    if (!node) return out;
    for (const char* name : {"labStatus", "labTankName", "labUnit1", "labCount", "labUnit2"}) {
        auto t = under<engine::ui::Text>(*node, name);
        if (t && t->isVisible()) out.push_back(t->getString());
    }
    if (row != 10 && out.size() == 3) std::swap(out[1], out[2]);  // row 11 reads label, count, unit
    return out;
}

// Empty when the row or its label is missing; bar() gives 0 in the same case.
std::string FightPowerLayer::percent(int row) const {
    auto node = rowNode(row);
    auto t = node ? under<engine::ui::Text>(*node, nodes::FightPowerLayer::labPercent) : nullptr;
    return t ? t->getString() : std::string();
}

float FightPowerLayer::bar(int row) const {
    auto node = rowNode(row);
    auto b = node ? under(*node, nodes::FightPowerLayer::imgBar) : nullptr;
    return b ? b->getScaleX() : 0;
}

std::string FightPowerLayer::rankText() const {
    auto t = child<engine::ui::Text>(nodes::RankingLayer::labRank);
    return t ? t->getString() : std::string();
}

std::string FightPowerLayer::powerText() const {
    auto t = child<engine::ui::Text>(nodes::FightPowerLayer::labPower);
    return t ? t->getString() : std::string();
}

// The row number alone decides the target. A notice wins over a screen, and a target with neither
// does nothing, which is what rows 10 and 11 give a player without a tank factory.
void FightPowerLayer::enterTargetLayer(const std::string&, int row) {
    const auto target = commander::goTarget(Player::instance(), row);
    if (target.notice) {
        LayerManager::createNotice(LayerManager::Notice(TT(*target.notice), "word", shared_from_this()));
        return;
    }
    if (target.screen.empty()) return;
    // A target with a page goes through openOnPage so that the screen starts on that tab; the
    // others open on their default.
    if (target.page) {
        openOnPage(target.screen, *target.page, target.args);
    } else {
        LayerManager::createLayer(target.screen, nullptr, target.args);
    }
}

void FightPowerLayer::tapRow(int row) {
    // Guards the table lookup below, since this method is public and can be called with any
    // number.
    if (row < 1 || row > commander::kFightPowerRows) return;
    MessageBox::Params params;
    params.str = engine::Value(kDescTexts[row - 1]);
    addChild(MessageBox::create(std::move(params)));
}

void FightPowerLayer::close() { LayerManager::removeLayer("FightPowerLayer"); }

void FightPowerLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_RANKING_LIST, &FightPowerLayer::rankFight, this);
    // All refresh events share one handler, which doesn't look at which of them came.
    for (const int id : kRefreshEvents) events_.on(id, &FightPowerLayer::resetUI, this);
}

void FightPowerLayer::onExit() {
    // Drops the ranking handler and all the refresh handlers together, so no event redraws a
    // screen that has left.
    events_.clear();
    ViewClass::onExit();
}

void FightPowerLayer::resetUI(EventDispatcher&, const EventDispatcher::Args&) { initAndUpdateUI(); }

void FightPowerLayer::rankFight(EventDispatcher&, const EventDispatcher::Args& args) {
    // Comes before the checks, so that an empty or unreadable reply still takes the loading screen
    // down and leaves the rank text as it was.
    LayerManager::removeLoading();
    if (args.empty() || !args[0].isMessage()) return;
    const auto list = args[0].messageAs<proto::RankListProto>();
    if (!list) return;
    // The reply counts places from 0, so rank 0 is shown as 1; the "no rank" values come back
    // empty and keep the "not ranked" text.
    const auto rank = commander::shownRank(list->playerentry().rank());
    if (auto t = child<engine::ui::Text>(nodes::FightPowerLayer::labRank))
        t->setString(rank ? std::to_string(*rank) : TT(kNotRankedText).text());
}

}  // namespace korvane
