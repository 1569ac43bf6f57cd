/*
 * Opens the commander's information page and plays whole exchanges on its three tabs: the player's
 * values, the skills and the buildings. Tests write the player record, call the page or tap a
 * button, and read labels, notices, boxes and recorded requests. Server answers are played by
 * changing the record first and then raising the matching event, because the page redraws from the
 * record when the event arrives. The buildings tab has its own fixture, since its list is sorted
 * at once but drawn a few rows a frame, so those tests step frames and compare the sorted records
 * with the drawn rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/features/commander/BuildInfoLayer.h"
#include "src/features/commander/CommanderRules.h"
#include "tests/src/features/commander/PersonalInfoFixture.h"

namespace {

using korvane::LayerManager;
using korvane::TT;
namespace ui = engine::ui;
namespace PI = korvane::commander;

class PersonalInfoLayerTest : public personaltest::PersonalInfoTest {
protected:
    // Builds the expected text from the same table as the page, so a test fixes the id and the
    // numbers rather than the wording.
    static std::string filled(int id, const korvane::TextArgs& values) { return korvane::TF(id, values).text(); }
    int today() const { return static_cast<int>(korvane::Player::instance().getServerDay()); }
    // Plays a server answer whose values travel as one list. Set the record before calling it, or
    // the redraw shows the old state.
    void raise(int id, const engine::ValueList& values) {
        answered();
        korvane::globalDispatcher().dispatchEvent(id, values);
    }
};

TEST_F(PersonalInfoLayerTest, PortraitOpeningLiftsItsProtectionMaskAndTheTabsTurn) {
    LayerManager::createLayerWithProtection("PersonalInfoLayer", nullptr, engine::Value::record({}));
    EXPECT_NE(scene().getChildByName("LoadingLayerloadingProtection"), nullptr);
    // Half a second is enough for the opening mask to be gone without any answer from the server.
    advance(0.5f);
    EXPECT_EQ(scene().getChildByName("LoadingLayerloadingProtection"), nullptr);
    // This opening doesn't go through open(), so the page is fetched from the manager and stored
    // for the helpers.
    page = std::dynamic_pointer_cast<korvane::PersonalInfoLayer>(LayerManager::live("PersonalInfoLayer"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page(), 1);
    // Pages count from 1 and buttons from 0, so page 3 belongs to button 2.
    ASSERT_EQ(page->mutexBtn().size(), 3u);
    EXPECT_EQ(page->mutexBtn()[1]->getTitleText(), TT(korvane::txt::personalinfo::Skills).text());
    page->switchToPage(3);
    EXPECT_FALSE(page->getLay1()->isVisible());
    EXPECT_TRUE(page->buildingsList()->isVisible());
    EXPECT_FALSE(page->mutexBtn()[2]->isTouchEnabled());  // the chosen tab takes no touches
}

TEST_F(PersonalInfoLayerTest, InformationRowsFromTheRecord) {
    record().set_lv(1);
    record().set_leadershiplevel(0);
    // One point below 6000 keeps prosperity at level 9, with 90 tanks for each slot. The level
    // follows the total, not the current 5000.
    record().set_totalprosperity(5999);
    record().set_curprosperity(5000);
    open();
    EXPECT_EQ(rowText(0, "labName"), "Nova");
    EXPECT_EQ(rowText(0, "labId"), "(ID:10001)");
    EXPECT_EQ(rowText(0, "labLevel"), "Lv.1");
    EXPECT_EQ(rowText(0, "labGuild"), TT(korvane::txt::homeboards::NoneText).text());
    EXPECT_EQ(rowText(0, "labEnergy"), "80/100");
    EXPECT_EQ(rowText(3, "labValue"), "5+0");  // base 5 at level 1, no leadership bonus
    EXPECT_EQ(rowText(2, "labTitle"), TT(korvane::txt::personalinfo::Prosperity3).text() + " Lv.9");
    EXPECT_EQ(rowText(2, "labLine"), TT(korvane::txt::personalinfo::TanksPerSlot).text() + "90");
    EXPECT_EQ(rowText(2, "labValue"), "5000/5999");
    EXPECT_EQ(rowText(1, "labTitle"), TT(korvane::txt::personalinfo::Rank).text() + "Corporal");  // rank 1 reads row 2

    const std::string lead = korvane::TextEntry(PI::getLeadershipDesc()).text();
    EXPECT_NE(lead.find(filled(212, {1, 2, 100})), std::string::npos) << lead;
    // At level 9 the explanation must look ahead to level 10: its threshold of 6000 and its 110
    // tanks.
    const std::string prosp = korvane::TextEntry(PI::getProspDesc()).text();
    EXPECT_NE(prosp.find(filled(211, {})), std::string::npos);
    EXPECT_NE(prosp.find("6000"), std::string::npos) << prosp;
    EXPECT_NE(prosp.find("+110"), std::string::npos) << prosp;

    // At the level cap the experience reads "--/--".
    record().set_lv(80);
    // The changed level appears once an event redraws the page; this rank event also refreshes the
    // experience in the first row.
    raise(svr::S2C_MILITARY_RANK_UP, {1});
    EXPECT_EQ(rowText(0, "labExp"), "--/--");
}

TEST_F(PersonalInfoLayerTest, EnergyPurchaseByVipAndDay) {
    // One below full, so the energy check passes and the daily count is what refuses. The
    // fixture's VIP 0 allows a single purchase a day.
    record().set_energy(99);
    record().set_buyenergycount(1);
    record().set_lastbuyenergyday(today());
    open();
    page->buyEnergy();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NoEnergyPurchaseLeft).text());
    EXPECT_EQ(box(), nullptr);
    // The next server day the count starts again: the first purchase costs 5.
    record().set_lastbuyenergyday(today() - 1);
    page->buyEnergy();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), filled(8036, {5}));
    box()->confirm();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_ENERGY});
    // The record must already hold 100 here, as both the label and the next purchase check go by
    // it.
    record().set_energy(100);
    raise(svr::S2C_ENERGY_CHANGE, {100, 1});
    EXPECT_EQ(rowText(0, "labEnergy"), "100/100");
    page->buyEnergy();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::EnergyFull).text());
}

TEST_F(PersonalInfoLayerTest, ProsperityRecoveryAndLeadershipUpgradeChecks) {
    record().set_curprosperity(0);
    record().set_totalprosperity(1000);
    // All 1000 points are missing, which costs 20. The question appears even though 10 gold are
    // too few, because gold is checked when the player confirms.
    gold(10);
    open();
    page->recoveryProsperity();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), filled(230, {"20"}));
    box()->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NotEnoughGoldRecover).text());
    EXPECT_TRUE(sent.empty());
    // Exactly the price is enough. The earlier attempt sent nothing, so this request is the first
    // in the recorder.
    gold(20);
    page->recoveryProsperity();
    box()->confirm();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_RECOVER_PROSPERITY});

    // Leadership: with a manual at once, without one for 28 gold.
    sent.clear();
    hold(PI::kLeadershipItem, 1);
    page->upgradeLeadership();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_UPGRADE_LEADERSHIP_LEVEL});
    hold(PI::kLeadershipItem, 0);
    // One gold short of the price. Again the box opens and the refusal comes on confirming, so the
    // count of requests stays at the one sent with the manual.
    gold(27);
    page->upgradeLeadership();
    ASSERT_NE(box(), nullptr);
    box()->confirm();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::dialogs::NotEnoughGold).text());
    EXPECT_EQ(sent.size(), 1u);
    // The answer: a failure is a notice only; a success redraws.
    raise(svr::S2C_LEADERSHIP_LEVEL_CHANGED, {0, 3});
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::LeadershipUpgradeFailed).text());
    // The event's first value tells success from failure and the second is the level. The new
    // level is in the record before the success is raised, so the row title can show it.
    record().set_leadershiplevel(4);
    raise(svr::S2C_LEADERSHIP_LEVEL_CHANGED, {1, 4});
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::LeadershipUpgraded).text());
    EXPECT_EQ(rowText(3, "labTitle"), TT(korvane::txt::personalinfo::Leadership).text() + " Lv.4");
}

TEST_F(PersonalInfoLayerTest, HighestRankRefusesAndExplainsItself) {
    record().set_militaryrank(8);  // its row's level requirement is the level cap
    open();
    page->upgradeMilitaryRank();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::AlreadyHighestLevel).text());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(korvane::TextEntry(PI::getMilitaryDesc()).text(), filled(276, {"Marshal", 450}));
    record().set_militaryrank(1);  // the next rank needs level 10 and 200 diamonds
    // One level short while the fixture's 300 diamonds suffice, so the level alone causes the
    // refusal.
    record().set_lv(9);
    page->upgradeMilitaryRank();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::LevelTooLow).text());
    record().set_lv(10);
    // Now the level is just met and the diamonds are one short; with exactly 200 the request goes
    // out.
    record().set_diamondres(199);
    page->upgradeMilitaryRank();
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::NotEnoughDiamonds).text());
    record().set_diamondres(200);
    page->upgradeMilitaryRank();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_UPGRADE_MILITARY_RANK});
}

// The coloured segments of an explanation, in order.
std::vector<korvane::Rgb> coloursPersonalInfoLayer(const korvane::RichList& list) {
    std::vector<korvane::Rgb> out;
    // Items that are not segments, and segments without a colour, are skipped. What remains is one
    // colour for each requirement, which the tests compare as a list.
    for (const auto& item : list)
        if (const auto* seg = std::get_if<korvane::Segment>(&item); seg && seg->color) out.push_back(*seg->color);
    return out;
}

TEST_F(PersonalInfoLayerTest, ExplanationsColourWhatIsMissing) {
    namespace C = korvane::CLR;
    // Rank 1: the next needs level 10 and 200 diamonds.
    record().set_lv(9);
    record().set_diamondres(200);
    EXPECT_EQ(coloursPersonalInfoLayer(PI::getMilitaryDesc()), (std::vector<korvane::Rgb>{C::RED, C::GREEN}));
    const std::string rank = korvane::TextEntry(PI::getMilitaryDesc()).text();
    EXPECT_NE(rank.find(filled(206, {10})), std::string::npos) << rank;
    record().set_lv(10);
    record().set_diamondres(199);
    EXPECT_EQ(coloursPersonalInfoLayer(PI::getMilitaryDesc()), (std::vector<korvane::Rgb>{C::GREEN, C::RED}));

    // A skill below the cap names the level and books the next level needs; at the cap only itself.
    record().set_lv(4);
    hold(PI::kSkillBook, 9);
    EXPECT_EQ(coloursPersonalInfoLayer(PI::getSkillDesc(1, 4)), (std::vector<korvane::Rgb>{C::RED, C::GREEN}));
    const std::string top = korvane::TextEntry(PI::getSkillDesc(1, 80)).text();
    EXPECT_EQ(top, TT(korvane::txt::personalinfo::Hit).text() + "LV.80\n" +
                       TT(korvane::txt::personalinfo::RaisesHitRateEvery).text() + "\n");
    // The leadership manuals held, at the top level.
    record().set_leadershiplevel(80);
    hold(PI::kLeadershipItem, 3);
    const std::string held = korvane::TextEntry(PI::getLeadershipDesc()).text();
    EXPECT_EQ(held.back(), '3') << held;
    EXPECT_EQ(coloursPersonalInfoLayer(PI::getLeadershipDesc()), (std::vector<korvane::Rgb>{C::GREEN}));
}

TEST_F(PersonalInfoLayerTest, PhotoChangeKeepsAtMostOneFrame) {
    // Start with a frame already drawn, so the first event has an old one to replace.
    record().set_subphoto(2);
    open();
    auto head = page->getLay1()->getItems()[0]->findChildByName("imgHead");
    ASSERT_NE(head, nullptr);
    // Repeating the same event would stack frames on the portrait if a redraw added one without
    // removing the last.
    for (int k = 0; k < 3; ++k) raise(svr::S2C_PHOTO_CHANGED, {1, 2});
    EXPECT_EQ(std::count_if(head->getChildren().begin(), head->getChildren().end(),
                            [](const auto& n) { return n->getName() == "imgFrame"; }),
              1);
    // A sub photo of 0 means no frame, so the existing one has to go.
    record().set_subphoto(0);
    raise(svr::S2C_PHOTO_CHANGED, {1, 0});
    EXPECT_EQ(head->getChildByName("imgFrame"), nullptr);
}

TEST_F(PersonalInfoLayerTest, SkillsUpgradeWithBooksOrGold) {
    // Skill and commander are both level 4, and a skill can't pass the commander, so its row opens
    // with the button greyed.
    record().mutable_playerskills()->mutable_skills(0)->set_level(4);
    record().set_lv(4);
    open();
    page->switchToPage(2);
    auto list = std::dynamic_pointer_cast<ui::ListView>(page->child("lay2"));
    ASSERT_EQ(list->getItems().size(), 3u);
    auto button = find<ui::Button>(*list->getItems()[0], "btnUpgrade");
    EXPECT_FALSE(button->isEnabled());
    // The greyed button names the commander level the next skill level needs.
    auto need = find<ui::Text>(*list->getItems()[0], "labNeedLv");
    ASSERT_NE(need, nullptr);
    EXPECT_TRUE(need->isVisible());
    EXPECT_EQ(need->getString(), filled(42010, {5}));
    // Called past the greyed button: the page makes the same check itself and names level 5.
    page->upgradeSkill(1);
    EXPECT_EQ(lastNotice(), filled(279, {5}));
    // The row's info button explains the skill in a box without buttons.
    tap(*list->getItems()[0]->findChildByName("btnInfo"));
    ASSERT_NE(box(), nullptr);
    EXPECT_FALSE(box()->btnVisible());
    EXPECT_NE(box()->text().find(TT(korvane::txt::personalinfo::RaisesHitRateEvery).text()), std::string::npos);
    // Closed before going on, so the box found next must be the gold question and not this
    // explanation.
    box()->close();

    // The level now allows the upgrade and only the books fall short: skill level 4 with 2 books
    // asks for 27 gold.
    record().set_lv(10);
    hold(PI::kSkillBook, 2);
    page->upgradeSkill(1);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), filled(8037, {27}));
    box()->confirm();
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the skill id and then a flag for paying with gold.
    const auto values = decode<korvane::proto::IntValuesProto>(sent[0].second);
    EXPECT_EQ(values.values(0), 1);
    EXPECT_EQ(values.values(1), 1);  // missing books paid with gold

    // Another item's change leaves the book count; the books' own change redraws it.
    auto books = std::dynamic_pointer_cast<ui::Text>(page->child("labBooks"));
    const std::string before = books->getString();
    // The held count changes without an event, so the label still shows the old number. That makes
    // it visible which of the two events below redraws it.
    hold(PI::kSkillBook, 7);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_NUM_CHANGE, 9001, 3, 1, engine::Value());
    EXPECT_EQ(books->getString(), before);
    korvane::globalDispatcher().dispatch(svr::S2C_ITEM_NUM_CHANGE, PI::kSkillBook, 7, 5, engine::Value());
    EXPECT_EQ(books->getString(),
              TT(korvane::txt::personalinfo::SkillBooks).text() + "7" + TT(korvane::txt::personalinfo::Held).text());

    // The row drawn earlier is reused: the same list item shows the new level after the event.
    record().mutable_playerskills()->mutable_skills(0)->set_level(5);
    raise(svr::S2C_PLAYERSKILL_UPGRADE_FINISHED, {1, 5});
    EXPECT_EQ(lastNotice(), TT(korvane::txt::personalinfo::SkillUpgraded).text());
    EXPECT_EQ(find<ui::Text>(*list->getItems()[0], "labLevel")->getString(), " Lv.5");
}

class BuildingsTabTest : public PersonalInfoLayerTest {
protected:
    // The base record gains ten buildings, two of them with upgrades under way: 2 with 540 seconds
    // left and 103 with 299. Those two keep both of the fixture's builders busy. Instance 9 is of
    // a type that is not listed, and instance 8 needs a command centre of level 13 while this one
    // has 10.
    void SetUp() override {
        PersonalInfoLayerTest::SetUp();
        record().set_ironres(50000);
        record().set_oilres(50000);
        record().set_copperres(50000);
        record().set_sires(20000);
        // The server clock counts seconds but upgrade times are stored in milliseconds.
        const std::int64_t nowMs = korvane::Player::instance().getServerTime() * 1000;
        addBuilding(6, 1, 10);
        addBuilding(8, 2, 4, nowMs - 60000, nowMs + 540000);
        addBuilding(8, 3, 2);
        addBuilding(7, 5, 3);
        addBuilding(10, 6, 0);
        addBuilding(11, 7, 3);
        addBuilding(11, 8, 0);
        addBuilding(12, 9, 1);
        addBuilding(1, 101, 2);
        addBuilding(2, 103, 2, nowMs - 30000, nowMs + 299000);
    }
    // The order of the page's sorted records, whether or not their rows are drawn yet.
    std::vector<int> listed() const {
        std::vector<int> ids;
        for (const auto& r : page->buildingRecords()) ids.push_back(r.instId);
        return ids;
    }
    // The order of the rows actually in the list. Each row's tag is its instance id, so this can
    // be compared directly with listed().
    std::vector<int> drawnTags() const {
        std::vector<int> tags;
        for (const auto& row : page->buildingsList()->getItems()) tags.push_back(row->getTag());
        return tags;
    }
};

TEST_F(BuildingsTabTest, ListOrderFillAndFinishedUpgrades) {
    open();
    page->switchToPage(3);
    // Running upgrades first, then by level and instance id; the equipment factory and storage 8 left out.
    EXPECT_EQ(listed(), (std::vector<int>{103, 2, 6, 3, 101, 5, 7, 1}));
    // Level 4, instance 2 and a running upgrade give 4 x 1000 + 2 with nothing added.
    EXPECT_EQ(page->buildingSortKey(2), 4002);
    // Switching the tab sorts the records but draws nothing; rows come with the following frames,
    // so eight buildings need three.
    EXPECT_TRUE(page->buildingsList()->getItems().empty());
    step(0);
    EXPECT_EQ(page->buildingsList()->getItems().size(), 3u);  // three rows a frame
    step(0);
    step(0);
    EXPECT_EQ(drawnTags(), listed());

    // The item factory leaves the list when its upgrade finishes.
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 6) b.set_level(1);
    // The values are the instance id, the new level and the previous level. At level 1 this
    // building is no longer listed, and its drawn row goes without waiting for a frame.
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {6, 1, 0});
    EXPECT_EQ(listed(), (std::vector<int>{103, 2, 3, 101, 5, 7, 1}));
    EXPECT_EQ(drawnTags(), listed());
    // The equipment factory is never added.
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {9, 2, 1});
    EXPECT_EQ(listed().size(), 7u);

    // An upgrade that finishes moves its building to its sorted place; every drawn row shows its record.
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 2) {
            // Clearing both times ends the upgrade, so the building loses its place at the front.
            // At level 5 it lands behind the level 3 buildings and before the centre at level 10.
            b.set_level(5);
            b.set_upgradestarttime(0);
            b.set_upgradeendtime(0);
        }
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {2, 5, 4});
    EXPECT_EQ(listed(), (std::vector<int>{103, 3, 101, 5, 7, 2, 1}));
    // A moved building may need a frame before its row is drawn in the new place, so step before
    // comparing.
    step(0);
    EXPECT_EQ(drawnTags(), listed());

    // The bottom bar slides down in 0.1 s and the list grows by its travel; the back button undoes both.
    auto bar = page->child("pnlBottom3");
    // Positions are noted before the slide, so the test checks the travel of 180 and the exact
    // return, not absolute coordinates.
    const float barY = bar->getPosition().y;
    const float listHeight = page->buildingsList()->getContentSize().height;
    tap(*page->child("btnSlide"));
    // Slightly longer than the slide, so the movement has ended before it is measured.
    advance(0.15f);
    EXPECT_FLOAT_EQ(bar->getPosition().y, barY - 180);
    EXPECT_FLOAT_EQ(page->buildingsList()->getContentSize().height, listHeight + 180);
    EXPECT_TRUE(page->child("btnBack")->isVisible());
    EXPECT_FALSE(page->child("btnSlide")->isVisible());
    tap(*page->child("btnBack"));
    advance(0.15f);
    EXPECT_FLOAT_EQ(bar->getPosition().y, barY);
    EXPECT_FLOAT_EQ(page->buildingsList()->getContentSize().height, listHeight);

    // A resource change re-sorts on the next frame, also while another tab is shown.
    page->switchToPage(1);
    raise(svr::S2C_RESOURCE_CHANGED, {0, 0, 0, 0, 0, false});
    EXPECT_TRUE(page->resortPending());
    // One frame to sort again and the rest to fill: four frames of three rows are more than the
    // seven buildings need.
    for (int k = 0; k < 4; ++k) step(0);
    EXPECT_FALSE(page->resortPending());
    EXPECT_EQ(drawnTags(), listed());
}

TEST_F(BuildingsTabTest, AFinishThatMovesAnUndrawnBuildingAmongTheDrawnRows) {
    open();
    page->switchToPage(3);
    step(0);  // three rows drawn: 103, 2, 6
    // The cursor is the index of the next record to draw. Building 3 sits exactly there, so it has
    // no row yet when it moves.
    ASSERT_EQ(page->fillCursor(), 3u);
    ASSERT_EQ(listed().at(3), 3);
    // Tank factory 3 now sorts before the item factory (level 0, instance 3 before 6).
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 3) b.set_level(0);
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {3, 0, 2});
    EXPECT_EQ(listed(), (std::vector<int>{103, 2, 3, 6, 101, 5, 7, 1}));
    // The moved building gets a row at once among the drawn ones, so the cursor goes from 3 to 4.
    // If it stayed at 3, the next frame would draw building 6 a second time.
    EXPECT_EQ(page->fillCursor(), 4u);
    step(0);
    const auto tags = drawnTags();
    const auto ids = listed();
    // The fill is still under way, so the drawn rows must match just the start of the sorted list.
    ASSERT_LE(tags.size(), ids.size());
    EXPECT_EQ(tags, std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(tags.size())));
    // A drawn building that moves among the drawn rows takes its row along.
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 2) {
            b.set_level(9);
            b.set_upgradestarttime(0);
            b.set_upgradeendtime(0);
        }
    // Seven of the eight rows are drawn by now, 4 + 3. Building 2 moves from index 1 to index 6,
    // still inside the drawn part, so the number of rows and the cursor must not change.
    const auto cursor = page->fillCursor();
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {2, 9, 4});
    EXPECT_EQ(listed(), (std::vector<int>{103, 3, 6, 101, 5, 7, 2, 1}));
    EXPECT_EQ(page->fillCursor(), cursor);
    for (int k = 0; k < 4; ++k) step(0);
    EXPECT_EQ(drawnTags(), listed());
}

TEST_F(BuildingsTabTest, FreeSpeedUpAtThreeHundredSecondsAndTheCard) {
    const std::int64_t now = korvane::Player::instance().getServerTime();
    // Exactly 300 seconds left is still free for VIP 0, so the button sends the request without
    // asking.
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 103) b.set_upgradeendtime((now + 300) * 1000);
    open();
    page->switchToPage(3);
    page->buildingButton(103, "btnSpeed");
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_SPEEDUP_UPGRADE});
    // No answer is played for that request, so the test takes the loading mask down itself.
    LayerManager::removeLoading();
    for (auto& b : *record().mutable_buildings()->mutable_buildings())
        if (b.instid() == 103) b.set_upgradeendtime((now + 301) * 1000);
    // One second more is no longer free: the popup opens and the recorder still holds just the
    // first request.
    page->buildingButton(103, "btnSpeed");
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_NE(LayerManager::getModal("Popup02"), nullptr);

    // No free builder: the worker offer instead of a request.
    record().set_buildingworkercount(2);
    sent.clear();
    page->buildingButton(3, "btnUpgrade");
    EXPECT_TRUE(sent.empty());

    page->buildingButton(5, "btnInfo");
    auto card = std::dynamic_pointer_cast<korvane::BuildInfoLayer>(page->getChildByName("BuildInfoLayer"));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->description().find("15%"), std::string::npos) << card->description();  // level 3 x 5
}

TEST_F(BuildingsTabTest, BuildingCardRequirementsFillTheSlotsInOrder) {
    // The command centre's card has no command-centre slot: its first slot is iron.
    const auto* up = korvane::GConfig::getBuildingUpgradeConfig(6, 10);
    ASSERT_NE(up, nullptr);
    // The card is built straight from this message, so the test needs no page. The stock it
    // compares with still comes from the player record.
    korvane::proto::BuildingProto centre;
    centre.set_id(6);
    centre.set_level(10);
    auto card = korvane::BuildInfoLayer::create(centre);
    auto slot1 = card->child("slot1");
    ASSERT_NE(slot1, nullptr);
    EXPECT_EQ(find<ui::Text>(*slot1, "labName")->getString(), TT(korvane::txt::things::IronMine).text());
    // A requirement equal to the stock counts as met.
    record().set_ironres((*up)["reqIron"].get<std::int64_t>());
    card = korvane::BuildInfoLayer::create(centre);
    const auto colour = find<ui::Text>(*card->child("slot1"), "labNeed")->getTextColor();
    EXPECT_EQ(colour.g, korvane::CLR::GREEN.g);
    EXPECT_EQ(colour.r, korvane::CLR::GREEN.r);
}

// A requirement name wider than 120 wraps onto more lines at its full size instead of shrinking.
TEST_F(BuildingsTabTest, ALongRequirementNameWrapsAtItsWidth) {
    // Loads the shipped English texts, swaps the iron label for a long one and installs the result
    // as the current table.
    auto table = nlohmann::json::parse(*engine::FileUtils::instance().getStringFromFile(
        (testsupport::sourceDir() / "res/texts/WordConfigEN.json").string()));
    table["texts"]["1703"] = "Iron from every mine of the base";
    ASSERT_TRUE(korvane::TextTables::loadFromText("en", table.dump(), "test"));
    korvane::proto::BuildingProto centre;
    centre.set_id(6);
    centre.set_level(10);
    auto card = korvane::BuildInfoLayer::create(centre);
    auto name = find<ui::Text>(*card->child("slot1"), "labName");
    ASSERT_EQ(name->getString(), "Iron from every mine of the base");
    // Full scale together with a width of at most 120 rules out shrinking, so the height check
    // below is left to prove the wrapping.
    EXPECT_FLOAT_EQ(name->getScale(), 1.0f);
    EXPECT_LE(name->getContentSize().width, 120.0f);
    // A single short word in the same font and size gives the height of one line to measure
    // against.
    auto one = ui::Text::create("Iron", name->getFontName(), name->getFontSize());
    EXPECT_GT(name->getContentSize().height, 1.5f * one->getContentSize().height);  // two lines or more
    // The text tables are shared by the whole process, so the real English texts are put back for
    // the tests that follow.
    korvane::TextTables::load("en");
}

// A building past the last upgrade row has no time to show and its greyed button refuses with the plain notice.
TEST_F(BuildingsTabTest, ABuildingWithoutAnUpgradeRow) {
    addBuilding(1, 102, 30);
    // The test depends on the configuration having no row for level 30, so this is asserted before
    // the page is used.
    ASSERT_EQ(korvane::GConfig::getBuildingUpgradeConfig(1, 30), nullptr);
    open();
    page->switchToPage(3);
    // This building makes nine in the list, which takes three frames at three rows each; the
    // fourth is spare.
    for (int k = 0; k < 4; ++k) step(0);
    std::shared_ptr<engine::Node> row;
    for (const auto& r : page->buildingsList()->getItems())
        if (r->getTag() == 102) row = r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(find<ui::Text>(*row, "labTime")->getString(), "pay time？？？");
    EXPECT_EQ(find<ui::Text>(*row, "labTime")->getTextColor().r, korvane::CLR::RED.r);
    // Pressed by instance id through the page, since the greyed button must still answer with a
    // notice.
    page->buildingButton(102, "btnUpgrade");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::research::ResearchNeedsNotMet).text());
}

}  // namespace
