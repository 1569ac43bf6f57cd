// The building upgrade page on FactoryLayer, through the screen registry on the shipped layout and sample
// tables: the level-up checks in their order, the gold upgrade's price, the free speed-up's boundary, the
// events of its own building only, plot building and demolition.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/buildings/BuildFieldLayer.h"
#include "src/features/buildings/FactoryInfoLayer.h"
#include "src/features/buildings/FactoryLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/buildings/BuildingsFixture.h"

namespace {

using korvane::FactoryLayer;
using korvane::LayerManager;
using korvane::Player;
using korvane::TT;
using Names = std::vector<std::string>;

// The fixture gives the player singleton ample stocks, two builder seats and five buildings, so
// that a test has to spoil only the condition it is about. Tests open a page through the layer
// manager, tap its widgets by name, then read the recorded requests, the notices and the popups.
// Server answers are played in by raising events, after the player's record has been changed where
// the page reads from it. The last page opened and the list of sent requests are shared within a
// test, so a test that runs several scenarios closes the layers, and clears the list where old
// requests would disturb a check.
class FactoryLayerTest : public buildingstest::BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        auto c = std::make_shared<korvane::CharInfoProto>();
        c->set_ironres(50000);
        c->set_oilres(50000);
        c->set_copperres(50000);
        c->set_gold1(500);
        c->set_buildingworkercount(2);
        c->mutable_vip()->set_level(2);
        Player::instance().charInfo = c;
        add(6, 1, 10, 1);   // command centre
        add(1, 101, 2, 1);  // iron field
        add(2, 103, 2, 3);  // copper field
        add(4, 105, 1, 1);  // silicon plot
        add(11, 7, 3, 7);   // storage
    }

    // Writes a building in two places, the player's building list and the map from instance to
    // type, so charInfo must be set first. The returned pointer stays owned by charInfo.
    korvane::proto::BuildingProto* add(int type, int instId, int level, int pos) {
        auto* b = Player::instance().charInfo->mutable_buildings()->add_buildings();
        b->set_id(type);
        b->set_instid(instId);
        b->set_level(level);
        b->set_positionid(pos);
        Player::instance().buildingInstIdToType[instId] = type;
        return b;
    }
    // The helpers and tests use the result without a null check, so the instance must have been
    // added before.
    korvane::proto::BuildingProto* building(int instId) { return Player::instance().findBuildingWithInstId(instId); }
    // Puts the building under upgrade by writing its start and end in milliseconds around the
    // server time, which is in seconds. With 300 left of 1000, the start lies 700 s back and the
    // end 300 s ahead. The total must not be below the seconds left, or the start falls in the
    // future.
    void busy(int instId, std::int64_t secondsLeft, std::int64_t total = 600) {
        const std::int64_t now = Player::instance().getServerTime();
        building(instId)->set_upgradestarttime((now - (total - secondsLeft)) * 1000);
        building(instId)->set_upgradeendtime((now + secondsLeft) * 1000);
    }

    // Replaces the page that press, text, title, shown, box and description work on, so these
    // always refer to the page opened last.
    std::shared_ptr<FactoryLayer> open(engine::Value args) {
        page = std::dynamic_pointer_cast<FactoryLayer>(LayerManager::createLayer("FactoryLayer", nullptr, args));
        EXPECT_NE(page, nullptr);
        step(0);
        return page;
    }
    // The level is a Value so that a test can pass a number or text. It goes to the page as given
    // and need not match the level in the building's record. The position is 1 for every building
    // opened this way, whatever its record says.
    std::shared_ptr<FactoryLayer> openField(int instId, int type, engine::Value level,
                                            engine::Value callback = engine::Value()) {
        return open(engine::Value::record({{"level", level},
                                           {"instId", engine::Value(instId)},
                                           {"posId", engine::Value(1)},
                                           {"id", engine::Value(type)},
                                           {"callback", callback}}));
    }
    void press(const std::string& name) { tap(*page->child(name)); }
    std::string text(const std::string& name) const { return page->child<engine::ui::Text>(name)->getString(); }
    std::string title(const std::string& name) const { return page->child<engine::ui::Button>(name)->getTitleText(); }
    bool shown(const std::string& name) const { return page->child(name)->isVisible(); }
    // Finds the first message box among the page's direct children, or null. Boxes opened as
    // modals, such as the gold price box, are looked up with getModal instead.
    std::shared_ptr<korvane::MessageBox> box() const {
        for (const auto& c : page->getChildren())
            if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(c)) return p;
        return nullptr;
    }
    bool masked() { return scene().getChildByName("LoadingLayer") != nullptr; }
    // Reads a request that carries a single number and gives -1 when it does not parse. An index
    // past the last request throws. The build request holds two numbers and is parsed separately
    // in its test.
    int sentValue(std::size_t i) const {
        korvane::proto::IntValueProto v;
        return v.ParseFromString(sent.at(i).second) ? v.value() : -1;
    }
    // Returns the live rich text inside the description box, or null, so a test can also compare
    // pointers to see whether the page kept or replaced it.
    std::shared_ptr<korvane::StyledRichText> description() const {
        for (const auto& c : page->child("descriptionBox")->getChildren())
            if (auto rich = std::dynamic_pointer_cast<korvane::StyledRichText>(c)) return rich;
        return nullptr;
    }
    // Removing layers does not reset this pointer. It keeps the old page object alive until the
    // next open.
    std::shared_ptr<FactoryLayer> page;
};

TEST_F(FactoryLayerTest, OpensWithTheBuildingsRowsAndALevelGivenAsText) {
    // The record of 101 says level 2, so a result of 7 proves that the page takes the level from
    // its arguments and converts the text to a number.
    openField(101, 1, engine::Value(std::string("7")));
    EXPECT_EQ(page->currentLevel(), 7);
    EXPECT_EQ(text("labLevel"), "(Lv.7)");
    // Level 7 of an iron field: command centre 7, 6400 iron and oil, 3200 copper.
    EXPECT_EQ(text("labNeedLv"), "Lv.7");
    EXPECT_EQ(text("labCurLv"), "Lv.10");
    EXPECT_EQ(text("labNeedI"), korvane::UtilTools::resFormat(6400));
    EXPECT_EQ(title("btnLevelup"), TT(korvane::txt::buildings::Upgrade2).text());
    // The stock of 50000 iron covers the 6400 needed, so the button for getting more iron stays
    // hidden.
    EXPECT_FALSE(shown("btnAddResI"));
    EXPECT_FALSE(shown("imgBarBg"));
    EXPECT_TRUE(shown("btnDelete"));
    EXPECT_NE(page->description().find("1400"), std::string::npos);  // yield 200 x 7
}

// The description's numbers take the styles of text 9134 (no markup shows); the storage keeps its text after
// an upgrade and changes only its capacity.
TEST_F(FactoryLayerTest, DescriptionNumbersTakeTheirStylesAndTheStorageChangesOnlyItsCapacity) {
    openField(101, 1, engine::Value(2));
    auto rich = description();
    ASSERT_NE(rich, nullptr);
    auto& area = rich->textArea();
    // The text pieces are grouped by style flag. The size is asserted first because the next lines
    // index the first piece.
    ASSERT_EQ(area._flags["1"].size(), 1u);
    EXPECT_EQ(area._flags["1"][0]->string, "400");  // yield 200 x 2
    EXPECT_EQ(area._flags["1"][0]->color, korvane::CLR::GREEN);
    ASSERT_EQ(area._flags["2"].size(), 1u);
    // Looks through every laid out piece, not only the flagged ones, for leftover markup
    // characters. Entries without an element are skipped.
    for (const auto& line : area.lines)
        for (const auto& e : line.entries)
            if (e.element) {
                EXPECT_EQ(e.element->string.find("@@"), std::string::npos) << e.element->string;
                EXPECT_EQ(e.element->string.find('`'), std::string::npos) << e.element->string;
            }
    LayerManager::removeLayer("FactoryLayer");

    openField(7, 11, engine::Value(3));
    rich = description();
    ASSERT_NE(rich, nullptr);
    ASSERT_EQ(rich->textArea()._flags["1"].size(), 1u);
    // Copied as a string, since the element's own text is expected to change under the same rich
    // text object.
    const std::string before = rich->textArea()._flags["1"][0]->string;
    building(7)->set_level(4);  // as the dispatcher does before the event
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {engine::Value(7), engine::Value(4), engine::Value(3)});
    // The same pointer means that the description was updated in place and not built again.
    EXPECT_EQ(description(), rich);
    // The expected number is worked out from the player's record, so it is right only because
    // level 4 was written above. The floor drops any fraction before the number is turned into
    // text.
    const auto capacity = static_cast<std::int64_t>(
        std::floor(korvane::PlayerRules::getResourceCapacity(Player::instance(), 7)));
    ASSERT_EQ(rich->textArea()._flags["1"].size(), 1u);
    EXPECT_EQ(rich->textArea()._flags["1"][0]->string, std::to_string(capacity));
    EXPECT_NE(rich->textArea()._flags["1"][0]->string, before);
}

// The level-up checks in their order; the first that fails ends the tap and nothing is sent.
TEST_F(FactoryLayerTest, LevelUpRefusalsComeInTheirOrder) {
    // Both seats busy and the top level: 401 comes first.
    busy(103, 100);
    // Together with 103 this fills both seats from SetUp, so a refusal for want of a builder would
    // also apply and the order of the checks decides which one shows.
    busy(7, 100);
    openField(101, 1, engine::Value(30));
    // At the top level there is no further level to ask for, so the need is shown as dashes.
    EXPECT_EQ(text("labNeedLv"), "Lv.--");
    press("btnLevelup");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::common::BuildingHighestLevel).text());
    EXPECT_TRUE(sent.empty());
    LayerManager::removeAllLayers();

    // Free builder; command centre and iron unmet: the 8001 box, whose confirmation opens the command centre.
    building(7)->set_upgradestarttime(0);
    // Zero start and end times make the storage idle again. Field 103 is still upgrading, so
    // exactly one of the two seats is free.
    building(7)->set_upgradeendtime(0);
    Player::instance().charInfo->set_ironres(10);
    // Level 12 is above the command centre's 10 and 10 iron is too little, so both needs are
    // marked as unmet at once.
    openField(101, 1, engine::Value(12));
    EXPECT_TRUE(shown("btnAddCLV"));
    EXPECT_TRUE(shown("btnAddResI"));
    // The count is kept to show that the box comes alone: the iron shortage, although also true,
    // must not add a notice.
    const auto notices = LayerManager::notices().size();
    press("btnLevelup");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), TT(korvane::txt::buildings::CommandCentreLevelToo).text());
    EXPECT_EQ(LayerManager::notices().size(), notices);
    EXPECT_TRUE(sent.empty());
    box()->confirm();
    step(0);
    ASSERT_NE(LayerManager::live("CommandLayer"), nullptr);
    LayerManager::removeAllLayers();

    // Only iron unmet: notice 9911.
    openField(101, 1, engine::Value(2));
    // The command centre's level 10 is enough for a level 2 field, which leaves the 10 iron set
    // earlier as the only obstacle.
    press("btnLevelup");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::buildings::NotEnoughResourcesUpgrade).text());
    EXPECT_TRUE(sent.empty());
    LayerManager::removeAllLayers();

    // All met: the mask and the start request with the instance.
    Player::instance().charInfo->set_ironres(50000);
    openField(101, 1, engine::Value(2));
    press("btnLevelup");
    EXPECT_TRUE(masked());
    // The list is never cleared in this test, so a single entry also shows that none of the
    // refused taps sent anything.
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_START_UPGRADE});
    EXPECT_EQ(sentValue(0), 101);
}

TEST_F(FactoryLayerTest, NoFreeBuilderOpensTheSeatOffer) {
    // Two running upgrades use up both seats. The field itself meets its other needs at level 2,
    // so the missing builder is the only reason for the box.
    busy(103, 100);
    busy(7, 100);
    openField(101, 1, engine::Value(2));
    press("btnLevelup");
    ASSERT_NE(box(), nullptr);  // VIP 2 allows a third seat
    EXPECT_TRUE(sent.empty());
    box()->confirm();
    // Confirming sends the seat purchase alone; the upgrade that was tapped is not sent along with
    // it.
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUY_BUILDING_WORKER_COUNT});
}

TEST_F(FactoryLayerTest, GoldUpgradePriceBoxAndItsRefusals) {
    // Level 2: 11 gold, 216 s all free at VIP 2. Exactly enough gold opens the box.
    Player::instance().charInfo->set_gold1(11);
    openField(101, 1, engine::Value(2));
    press("btnUpgradeUseGold");
    // The price box is registered as a modal under its own name, so box(), which searches the
    // page's children, is not used here.
    auto priceBox = std::dynamic_pointer_cast<korvane::MessageBox>(LayerManager::getModal("Popup11"));
    ASSERT_NE(priceBox, nullptr);
    priceBox->confirm();
    EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_UPGRADE_BUILDING_USE_GOLD});
    LayerManager::removeLoading();
    LayerManager::removeAllLayers();

    // Without this the request from the first scenario would still be in the list and the empty
    // check below would fail.
    sent.clear();
    // One gold below the price of 11, the other side of the boundary tested above.
    Player::instance().charInfo->set_gold1(10);
    openField(101, 1, engine::Value(2));
    press("btnUpgradeUseGold");
    EXPECT_NE(LayerManager::getModal("GoldNotEnoughLayer"), nullptr);
    EXPECT_TRUE(sent.empty());
    LayerManager::removeAllLayers();

    // At the command centre's level: 9912 however much gold there is.
    Player::instance().charInfo->set_gold1(100000);
    // The field's level equals the command centre's 10, so equality is already refused. The large
    // gold stock rules out the shortage popup as the cause.
    openField(101, 1, engine::Value(10));
    press("btnUpgradeUseGold");
    EXPECT_EQ(lastNotice(), TT(korvane::txt::buildings::OnlyBuildingsBelowCommand).text());
    EXPECT_TRUE(sent.empty());
}

// FactoryLayer's speed-up reads "free" only while less time is left than the free minutes (5 at VIP 0, 11 at
// VIP 2); at the boundary it costs nothing from VIP 1 on, so the free request still goes out.
TEST_F(FactoryLayerTest, FreeSpeedupBoundary) {
    // The VIP level and the seconds left are the input; the button's text id and whether a request
    // goes out at once are the expected results.
    struct Case {
        int vip;
        std::int64_t left;
        int text;
        bool freeRequest;
    };
    // At VIP 0 the limit is 5 x 60 = 300 s: 300 left is not below it and costs gold, 299 is free.
    // At VIP 2 it is 11 x 60 = 660 s: 660 still shows the paid text yet sends the request, and 659
    // shows the free one.
    for (const Case c :
         {Case{0, 300, 9110, false}, Case{0, 299, 9785, true}, Case{2, 660, 9110, true}, Case{2, 659, 9785, true}}) {
        // The seconds left differ in all four cases, so they are enough to tell which one failed.
        SCOPED_TRACE(c.left);
        sent.clear();
        Player::instance().charInfo->mutable_vip()->set_level(c.vip);
        // Must come before the page opens, because no start event is raised here and the page has
        // to find the running upgrade by itself. The total of 1000 exceeds every value in the
        // table, which keeps the start in the past.
        busy(101, c.left, 1000);
        openField(101, 1, engine::Value(2));
        EXPECT_TRUE(page->upgrading());
        EXPECT_TRUE(shown("btnGiveup"));
        EXPECT_FALSE(shown("btnLevelup"));
        EXPECT_FALSE(shown("btnDelete"));
        EXPECT_EQ(title("btnSpeedup"), TT(c.text).text());
        press("btnSpeedup");
        if (c.freeRequest) {
            EXPECT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_SPEEDUP_UPGRADE});
        } else {
            EXPECT_TRUE(sent.empty());
            // In the paid case the tap only opens a popup, so nothing may have been sent at this
            // point.
            EXPECT_NE(LayerManager::getModal("Popup02"), nullptr);
        }
        // Lifts the wait mask left by a sent request, so that the next case starts with a scene
        // that takes taps.
        LayerManager::removeLoadingEx("ack");
        LayerManager::removeAllLayers();
    }
}

TEST_F(FactoryLayerTest, ReactsOnlyToItsOwnBuildingsEvents) {
    openField(101, 1, engine::Value(2));
    // The page shows 101 while these three events name 103. A page that ignored the instance would
    // start upgrading, move to level 3 or close, which the checks after them would catch.
    raise(svr::S2C_BUILDING_UPGRADE_STARTED, {engine::Value(103), engine::Value(0), engine::Value(0)});
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {engine::Value(103), engine::Value(3), engine::Value(2)});
    raise(svr::S2C_BUILDING_REMOVED, {engine::Value(103)});
    EXPECT_FALSE(page->upgrading());
    EXPECT_EQ(page->currentLevel(), 2);
    EXPECT_NE(LayerManager::live("FactoryLayer"), nullptr);

    // The times are written before the event because the event's other two values are 0; the
    // positive end time checked below has to come from the record.
    busy(101, 200, 400);
    raise(svr::S2C_BUILDING_UPGRADE_STARTED, {engine::Value(101), engine::Value(0), engine::Value(0)});
    EXPECT_TRUE(page->upgrading());
    EXPECT_GT(page->endTime(), 0);
    raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {engine::Value(101), engine::Value(3), engine::Value(2)});
    EXPECT_FALSE(page->upgrading());
    // The test leaves the record of 101 at level 2; the expected 3 is the new level carried by the
    // event.
    EXPECT_EQ(page->currentLevel(), 3);
    EXPECT_EQ(text("labLevel"), "(Lv.3)");
    EXPECT_TRUE(shown("btnDelete"));
}

TEST_F(FactoryLayerTest, SiliconPlotWithoutAnInstanceIsBuiltAndCallsBack) {
    std::vector<engine::ValueList> calls;
    // The callback stores its arguments in the local list by reference, so the list has to outlive
    // the page that may call it.
    auto cb = engine::Value(engine::ValueCallable([&](const engine::ValueList& a) {
        calls.push_back(a);
        return engine::Value();
    }));
    // No instance id is passed. Together with level 0 this makes the page offer building on the
    // plot where it would otherwise offer an upgrade.
    open(engine::Value::record(
        {{"level", engine::Value(0)}, {"posId", engine::Value(4)}, {"id", engine::Value(4)}, {"callback", cb}}));
    EXPECT_EQ(title("btnLevelup"), TT(korvane::txt::homelayer::Build).text());
    press("btnLevelup");
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_ADD});
    korvane::proto::IntValuesProto v;
    ASSERT_TRUE(v.ParseFromString(sent[0].second));
    // The request carries two numbers. Plot and type are both 4 in this case, so both values are
    // expected to be 4.
    ASSERT_EQ(v.values_size(), 2);
    EXPECT_EQ(v.values(0), 4);
    EXPECT_EQ(v.values(1), 4);
    // The event holds the type, the new instance 300, a 0 and plot 9. The page accepts it although
    // its own plot is 4, unlike the field chooser, which waits for its own plot.
    raise(svr::S2C_BUILDING_ADDED, {engine::Value(4), engine::Value(300), engine::Value(0), engine::Value(9)});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at(0).asInt(), 4);
    EXPECT_EQ(calls[0].at(1).asInt(), 4);  // the page's position, not the event's
    EXPECT_EQ(LayerManager::live("FactoryLayer"), nullptr);
}

TEST_F(FactoryLayerTest, DeleteOnlyForIronCopperAndOilFields) {
    const std::pair<int, int> pages[] = {{105, 4}, {106, 5}, {7, 11}, {101, 1}, {103, 2}};
    // SetUp adds no building of type 5, so the second entry of the list needs this one before its
    // page can be opened.
    add(5, 106, 1, 1);
    for (const auto& [instId, type] : pages) {
        SCOPED_TRACE(type);
        openField(instId, type, engine::Value(1));
        // The expected value comes from the layer's own rule, so this checks that the button
        // follows canDemolish for each type, not which types the rule allows.
        EXPECT_EQ(shown("btnDelete"), FactoryLayer::canDemolish(type));
        LayerManager::removeAllLayers();
    }
}

// A page opened at level 0 while the first level is under way offers demolition once that upgrade ends,
// finished or given up; never for a field that cannot be demolished.
TEST_F(FactoryLayerTest, ALevelZeroPageOffersDemolitionOnceItsUpgradeEnds) {
    // The finishes flag picks the event that ends the upgrade, and deletable is the visibility
    // expected for the demolish button afterwards.
    struct Case {
        int instId, type;
        bool finishes;
        bool deletable;
    };
    add(1, 111, 0, 2);
    add(4, 115, 0, 3);
    // Field 111 runs twice, once for each way an upgrade can end. The silicon plot 115 finishes
    // too but must stay without the button.
    for (const Case c : {Case{111, 1, true, true}, Case{111, 1, false, true}, Case{115, 4, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.type << (c.finishes ? " finished" : " given up"));
        // Sets the times afresh on each pass, so the second run of 111 does not depend on what the
        // first one left behind.
        busy(c.instId, 200, 400);
        openField(c.instId, c.type, engine::Value(0));
        ASSERT_TRUE(page->upgrading());
        EXPECT_FALSE(shown("btnDelete"));
        // The finish event carries the new level 1 and the old level 0; the cancel event names
        // only the instance, so the page stays at level 0 and must still offer demolition.
        if (c.finishes)
            raise(svr::S2C_BUILDING_UPGRADE_FINISHED, {engine::Value(c.instId), engine::Value(1), engine::Value(0)});
        else raise(svr::S2C_BUILDING_UPGRADE_CANCELED, {engine::Value(c.instId)});
        EXPECT_FALSE(page->upgrading());
        EXPECT_EQ(shown("btnDelete"), c.deletable);
        LayerManager::removeAllLayers();
    }
}

TEST_F(FactoryLayerTest, DemolitionAsksThenRemovesAndCallsBack) {
    std::vector<engine::ValueList> calls;
    auto cb = engine::Value(engine::ValueCallable([&](const engine::ValueList& a) {
        calls.push_back(a);
        return engine::Value();
    }));
    openField(101, 1, engine::Value(2), cb);
    press("btnDelete");
    // The button is disabled while the question is open, so a second tap cannot stack another box.
    EXPECT_FALSE(page->child<engine::ui::Button>("btnDelete")->isEnabled());
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), TT(korvane::txt::buildings::RemoveFieldCannotUndone).text());
    box()->confirm();
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_REMOVE});
    EXPECT_EQ(sentValue(0), 101);
    // Confirming only sends the request. The callback and the closing of the page are checked
    // after the server's answer, and the callback gets the instance id, not type and plot as after
    // building.
    raise(svr::S2C_BUILDING_REMOVED, {engine::Value(101)});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at(0).asInt(), 101);
    EXPECT_EQ(LayerManager::live("FactoryLayer"), nullptr);
}

// The information popup shows the table's build time (no VIP or refine bonus) and no resource cost.
TEST_F(FactoryLayerTest, InformationPopupShowsTheNeedsAndTheRawTime) {
    // A high VIP level is set on purpose: if the popup applied the VIP bonus, its time would
    // differ from the table's 30 s.
    Player::instance().charInfo->mutable_vip()->set_level(9);
    // The popup gets a type and a plot but no instance. Plot 3 already holds a level 2 copper
    // field in the record, yet the level 0 row is shown.
    auto info = std::dynamic_pointer_cast<korvane::FactoryInfoLayer>(LayerManager::createModal(
        "FactoryInfoLayer", engine::Value::record({{"id", engine::Value(2)}, {"pos", engine::Value(3)}})));
    ASSERT_NE(info, nullptr);
    step(0);
    auto label = [&](const std::string& name) { return info->child<engine::ui::Text>(name)->getString(); };
    EXPECT_EQ(label("labTime"), korvane::UtilTools::formatTime(30));  // copper field, level 0 row
    for (const char* need : {"labNeedI", "labNeedO", "labNeedC"}) EXPECT_EQ(label(need), "0") << need;
    // The total is what the player owns, not a need, so it shows the full 50000 copper.
    EXPECT_EQ(label("labTotalCu"), korvane::UtilTools::resFormat(50000));
    EXPECT_EQ(label("labNeedLv"), "Lv.0");
    EXPECT_EQ(label("labCurLv"), "Lv.10");
    EXPECT_EQ(label("labCName"), TT(korvane::txt::things::CommandCentre).text());
    EXPECT_FALSE(info->child("labLevel")->isVisible());
    EXPECT_EQ(
        info->description(),
        korvane::TF(korvane::txt::buildings::ProducesProsperity, {TT(korvane::txt::things::Copper).text(), 2}).text());
    tap(*info->child("Panel_1"));
    // A closed popup is detached from its parent. The local pointer keeps the object alive, so it
    // can still be asked.
    EXPECT_EQ(info->getParent(), nullptr);
}

// The chooser builds only with a free builder, and takes only the answer for its own plot after its request.
TEST_F(FactoryLayerTest, FieldChooserChecksBuildersAndTakesItsOwnAnswer) {
    std::vector<engine::ValueList> calls;
    auto cb = engine::Value(engine::ValueCallable([&](const engine::ValueList& a) {
        calls.push_back(a);
        return engine::Value();
    }));
    // Hides the fixture's open within this test. It creates the field chooser for plot 9 and
    // leaves the fixture's page unset, so press and box() cannot be used here.
    auto open = [&] {
        auto c = std::dynamic_pointer_cast<korvane::BuildFieldLayer>(LayerManager::createLayer(
            "BuildFieldLayer", nullptr, engine::Value::record({{"posid", engine::Value(9)}, {"callback", cb}})));
        step(0);
        return c;
    };
    // Rows are counted from 1 and list items from 0, so row 2 is item 1. A row outside the list
    // throws.
    auto buildButton = [](const korvane::BuildFieldLayer& c, int row) {
        auto list = c.child<engine::ui::ListView>("lvBuildField");
        return std::dynamic_pointer_cast<engine::ui::Button>(
            list->getItems().at(static_cast<std::size_t>(row - 1))->findChildByName("btnBuild"));
    };
    // One seat, one upgrade running: the seat offer, nothing sent.
    Player::instance().charInfo->set_buildingworkercount(1);
    // The upgrade of 103 takes the only seat, so the build tap below has no free builder.
    busy(103, 100);
    auto chooser = open();
    ASSERT_NE(chooser, nullptr);
    // Before any build tap an added building changes nothing.
    raise(svr::S2C_BUILDING_ADDED, {engine::Value(1), engine::Value(300), engine::Value(0), engine::Value(9)});
    EXPECT_NE(LayerManager::live("BuildFieldLayer"), nullptr);
    tap(*buildButton(*chooser, 2));
    EXPECT_TRUE(sent.empty());
    // box() searches the fixture's page, so the chooser's children are searched here instead.
    std::shared_ptr<korvane::MessageBox> offer;
    for (const auto& child : chooser->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(child)) offer = p;
    ASSERT_NE(offer, nullptr);  // VIP 2 allows another seat
    offer->cancel();
    step(0.5f);

    // With 103 still upgrading, a second seat leaves exactly one builder free, and the same tap
    // now goes through.
    Player::instance().charInfo->set_buildingworkercount(2);
    tap(*buildButton(*chooser, 2));
    ASSERT_EQ(sentIds(), std::vector<int>{svr::C2S_BUILDING_ADD});
    // The row's button is disabled once its request is out, so the same build cannot be sent twice
    // while the answer is pending.
    EXPECT_FALSE(buildButton(*chooser, 2)->isEnabled());
    // Another plot's building is not this chooser's answer.
    raise(svr::S2C_BUILDING_ADDED, {engine::Value(2), engine::Value(300), engine::Value(0), engine::Value(4)});
    EXPECT_TRUE(calls.empty());
    // The type is the same as in the event before; only the last value, the plot, now matches the
    // chooser's 9.
    raise(svr::S2C_BUILDING_ADDED, {engine::Value(2), engine::Value(301), engine::Value(0), engine::Value(9)});
    ASSERT_EQ(calls.size(), 1u);
    // The callback receives the type and the plot, not the new instance 301.
    EXPECT_EQ(calls[0].at(0).asInt(), 2);
    EXPECT_EQ(calls[0].at(1).asInt(), 9);
    EXPECT_EQ(LayerManager::live("BuildFieldLayer"), nullptr);
}

}  // namespace
