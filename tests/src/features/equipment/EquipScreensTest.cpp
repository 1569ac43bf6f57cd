// The equipment screen, the choice list, the worn-item popup, the suit popup and the shard card through the
// screen registry: what they show from the model, the requests they send, and how they follow the answers.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/CheckEquipLayer.h"
#include "src/features/equipment/EquipLayer.h"
#include "src/features/equipment/EquipViewLayer.h"
#include "src/features/equipment/PopupEquipmentShardShow.h"
#include "src/features/equipment/SuitLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "tests/src/features/equipment/EquipFixture.h"

namespace {

using engine::Value;
using equiptest::Piece;
using korvane::LayerManager;

class EquipScreensTest : public equiptest::EquipTest {
protected:
    std::shared_ptr<korvane::EquipLayer> openEquip(const Value& args = Value::record({})) {
        LayerManager::createLayer("EquipLayer", nullptr, args);
        advance(0.4f);
        return std::dynamic_pointer_cast<korvane::EquipLayer>(LayerManager::live("EquipLayer"));
    }
    static engine::Vec2 centreOf(const engine::Node& n) {
        return n.convertToScreenSpace({n.getContentSize().width / 2, n.getContentSize().height / 2});
    }
    static void touch(engine::TouchPhase phase, engine::Vec2 at) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{0, at}});
    }
    void drag(engine::Vec2 from, engine::Vec2 to) {
        touch(engine::TouchPhase::Began, from);
        touch(engine::TouchPhase::Moved, from + (to - from) * 0.5f);
        touch(engine::TouchPhase::Moved, to);
        touch(engine::TouchPhase::Ended, to);
    }
    // Runs a server message's model update and event as the message layer does.
    static void dressed(int position, int instId) {
        korvane::Player::instance().equipment.onDressed(position, instId);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_POSITION_DRESSED_EQUIP, {Value(position), Value(instId)});
    }
    static void undressed(int position, int instId) {
        korvane::Player::instance().equipment.onUnDressed(position, instId);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_POSITION_UNDRESSED_EQUIP, {Value(position), Value(instId)});
    }
    static std::string text(const korvane::ViewBase& v, const std::string& name) {
        auto t = v.child<engine::ui::Text>(name);
        return t ? t->getString() : "<none>";
    }
};

TEST_F(EquipScreensTest, OpensOnPositionTwoBelowLevelFiveAndOnOneFromIt) {
    for (const auto& [level, position] : std::vector<std::pair<int, int>>{{4, 2}, {5, 1}}) {
        info().set_lv(level);
        auto screen = openEquip();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->selectedPosition(), position) << level;
        // The position is chosen when the screen opens, so the screen has to go before the next
        // level is tried.
        LayerManager::removeLayer("EquipLayer");
    }
}

TEST_F(EquipScreensTest, DrawsTheSelectedPositionCountsAndBestLabels) {
    // Three items are worn, one is unused and two are cards. Position 3 holds two items so that
    // its best label has something to compare.
    wear({{1001, 1, 2, 1}, {3002, 2, 3, 3}, {2003, 3, 1, 3}, {4001, 4}, {9001, 5}, {9002, 6}});
    auto screen = openEquip();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->selectedPosition(), 2);
    for (const auto& slot : screen->equipBgs()) EXPECT_FALSE(slot.occupied) << slot.buffType;
    EXPECT_EQ(text(*screen, "labUnused"), "Unused: 1 pcs");
    EXPECT_EQ(text(*screen, "labMaterial"), "Material: 2 pcs");
    // The total is six positions with six slots each, 36.
    EXPECT_EQ(text(*screen, "labEquipsCount"), "Worn\n3/36");
    const auto& buttons = screen->positionButtons();
    // Positions count from 1 and the buttons from 0, hence the offset.
    auto plate = [&](int position) {
        auto l = std::dynamic_pointer_cast<engine::ui::Text>(buttons[position - 1]->findChildByName("labPlate"));
        return l ? l->getString() : "<none>";
    };
    EXPECT_EQ(plate(1), "Best: Crit");
    EXPECT_EQ(plate(3), "Best: Life");  // life 60 beats attack 48
    EXPECT_EQ(plate(2), "");

    screen->selectPosition(3);
    // The slots keep a fixed order, with attack at index 1, while the attribute lines below are
    // sorted by value. That is why life 60 is the first line although attack 48 sits in an earlier
    // slot than it would suggest.
    ASSERT_EQ(screen->equipBgs()[1].buffType, 3);
    EXPECT_TRUE(screen->equipBgs()[1].occupied);
    EXPECT_EQ(screen->equipBgs()[1].instId, 2);
    EXPECT_EQ(screen->attributeViews()[0].value->getString(), "Life +60%");
    EXPECT_EQ(screen->attributeViews()[1].value->getString(), "Attack +48%");
    EXPECT_FALSE(screen->attributeViews()[2].occupied);
}

TEST_F(EquipScreensTest, DraggingPositionOneOntoThreeSendsTheDressesInOrder) {
    wear({{1001, 11, 1, 1}, {3001, 12, 1, 1}, {2001, 13, 1, 3}});
    auto screen = openEquip();
    ASSERT_NE(screen, nullptr);
    // The buttons are held by their own pointers, since the drag reorders the list and an index
    // would then give a different button.
    const auto one = screen->positionButtons()[0], three = screen->positionButtons()[2];
    const std::string oneName = one->getName(), threeName = three->getName();
    drag(centreOf(*one), centreOf(*three));
    // Position 1's items go first, in their stored order, then position 3's item goes back to 1.
    // Each request holds the instance id and the target position.
    EXPECT_EQ(sentInts(svr::C2S_DRESS_EQUIP), (std::vector<std::vector<int>>{{11, 3}, {12, 3}, {13, 1}}));
    // The buttons traded places and names: place k still stands for position k.
    EXPECT_EQ(screen->positionButtons()[0], three);
    EXPECT_EQ(three->getName(), oneName);
    EXPECT_EQ(one->getName(), threeName);
    advance(0.3f);
    // A drag doesn't select: the screen still shows position 2, where it opened at level 1.
    EXPECT_EQ(screen->selectedPosition(), 2);
    // The answers come after the slide; the selected position follows them.
    screen->selectPosition(3);
    // The requests are out but unanswered, so the model still has item 11 at position 1 and the
    // slot stays empty.
    EXPECT_FALSE(screen->equipBgs()[3].occupied);  // crit
    // The take-off from the old position is played before the dress at the new one, so the item is
    // never at two positions at once.
    undressed(1, 11);
    dressed(3, 11);
    EXPECT_TRUE(screen->equipBgs()[3].occupied);
    EXPECT_EQ(screen->equipBgs()[3].instId, 11);

    // A tap selects; a drag dropped on no button sends nothing.
    LayerManager::removeLoadingEx("ack");  // the requests' wait mask, lifted by the server's answers
    // Cleared so that the last check covers only the tap and the failed drop, not the swap's three
    // requests.
    sent.clear();
    tap(*screen->positionButtons()[3]);
    EXPECT_EQ(screen->selectedPosition(), 4);
    // The release point is 300 units below the button, away from the row of buttons.
    drag(centreOf(*screen->positionButtons()[4]), centreOf(*screen->positionButtons()[4]) + engine::Vec2{0, -300});
    EXPECT_TRUE(sent.empty());
}

TEST_F(EquipScreensTest, AutoDressWithOnlyExpCardsSendsNothing) {
    // The only real equipment is already worn at the selected position, and cards can't be worn,
    // so there is nothing to dress.
    wear({{9001, 1}, {9002, 2}, {1001, 3, 1, 2}});
    auto screen = openEquip();
    ASSERT_NE(screen, nullptr);
    tap(*screen->getAutoWearButton());
    EXPECT_EQ(sentCount(svr::C2S_AUTO_DRESS_EQUIP_4_TROOP), 0u);

    // One unused item is enough for the request, which carries only the selected position and
    // leaves the choice of items to the server.
    wear({{4002, 4}});
    tap(*screen->getAutoWearButton());
    EXPECT_EQ(sentInts(svr::C2S_AUTO_DRESS_EQUIP_4_TROOP), (std::vector<std::vector<int>>{{2}}));
    // The wait mask stays up from the request until the answer's own event; the item is dressed
    // before that.
    EXPECT_NE(scene().getChildByName("LoadingLayer"), nullptr);
    dressed(2, 4);
    // This event ends the wait. The slot itself is filled by the dress message before it.
    korvane::globalDispatcher().dispatchEvent(svr::S2C_AUTO_DRESS_EQUIP_4_TROOP, {Value(2)});
    EXPECT_EQ(scene().getChildByName("LoadingLayer"), nullptr);
    EXPECT_TRUE(screen->equipBgs()[2].occupied);  // hit
}

TEST_F(EquipScreensTest, CloseCallsTheOpenersCallbackOnce) {
    int calls = 0;
    // The callable holds a reference to the counter, so the counter has to be declared first and
    // live as long as the screen.
    auto func = Value(engine::ValueCallable([&](const engine::ValueList&) {
        ++calls;
        return Value();
    }));
    auto screen = openEquip(Value::record({{"func", func}}));
    ASSERT_NE(screen, nullptr);
    tap(*screen->child("btnClose"));
    // Exactly one call: closing must not notify the opener again while the layer is being removed.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(LayerManager::isShowing("EquipLayer"));
}

TEST_F(EquipScreensTest, SlotsOpenTheChoiceListOrTheWornItemPopup) {
    wear({{3002, 7, 1, 2}});
    auto screen = openEquip();
    ASSERT_NE(screen, nullptr);
    // An empty slot goes straight to the choice list, which then has no current item.
    tap(*screen->equipBgs()[0].btn);  // de-crit, empty
    auto list = std::dynamic_pointer_cast<korvane::EquipViewLayer>(LayerManager::live("EquipViewLayer"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->currentItem());
    // The list is removed so that the lookup after the change button can only find a newly opened
    // one.
    LayerManager::removeLayer("EquipViewLayer");
    advance(0.1f);

    tap(*screen->equipBgs()[1].btn);  // attack, worn
    // The popup is a modal and not a layer, so it is found with getModal() instead of live().
    auto popup = std::dynamic_pointer_cast<korvane::CheckEquipLayer>(LayerManager::getModal("CheckEquipLayer"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->instId(), 7);
    EXPECT_EQ(text(*popup, "labValue"), "+40%");
    ASSERT_NE(popup->btnUp, nullptr);
    // The change button closes the popup and opens the list with the worn item as its current one,
    // so item 7 must be passed on.
    tap(*popup->child("btnChange"));
    list = std::dynamic_pointer_cast<korvane::EquipViewLayer>(LayerManager::live("EquipViewLayer"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem(), 7);
    EXPECT_EQ(LayerManager::getModal("CheckEquipLayer"), nullptr);
}

TEST_F(EquipScreensTest, ChoiceListDressesTakesOffAndFollowsTheMessages) {
    // Item 1 sits in the slot being edited, item 2 is worn elsewhere, item 3 is unused, and item 4
    // is of another type and must not be listed.
    wear({{3002, 1, 1, 2}, {3004, 2, 1, 4}, {3001, 3}, {1001, 4}});
    int refreshed = 0;
    auto func = Value(engine::ValueCallable([&](const engine::ValueList&) {
        ++refreshed;
        return Value();
    }));
    // The type and position say which slot is edited, and the instance id in data says what it
    // holds now. The function is the opener's refresh.
    LayerManager::createLayer(
        "EquipViewLayer", nullptr,
        Value::record(
            {{"eId", Value(3)}, {"posId", Value(2)}, {"func", func}, {"data", Value::record({{"instId", Value(1)}})}}));
    advance(0.4f);
    auto list = std::dynamic_pointer_cast<korvane::EquipViewLayer>(LayerManager::live("EquipViewLayer"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows(), (std::vector<int>{2, 3}));  // the worn one is above, the one of position 4 listed
    EXPECT_EQ(text(*list, "labPosition"), "2nd Tank");
    // Finds the row through its dress button, so the label read belongs to the same row as the
    // button that is tapped.
    auto mark = [&](std::size_t row) {
        auto row0 = list->dressButton(row)->getParent();
        auto l = std::dynamic_pointer_cast<engine::ui::Text>(row0->getChildByName("labPos"));
        return l ? l->getString() : "<none>";
    };
    EXPECT_EQ(mark(0), "4th Tank");  // its own position, not the list's
    EXPECT_EQ(mark(1), "");

    // Dressing the item of position 4 replaces the slot's item: its take-off comes first.
    tap(*list->dressButton(0));
    // One request covers the whole exchange: instance 2 to position 2. The two take-offs are not
    // requested; they arrive as messages.
    EXPECT_EQ(sentInts(svr::C2S_DRESS_EQUIP), (std::vector<std::vector<int>>{{2, 2}}));
    undressed(4, 2);
    undressed(2, 1);
    dressed(2, 2);
    EXPECT_EQ(list->currentItem(), 2);
    // Item 1 has left the slot and is listed again, above item 3 by quality, while item 2 has
    // moved from the rows to the panel.
    EXPECT_EQ(list->rows(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(list->child("pnlCurrent")->isVisible());
    // One refresh for each of the three messages, so the opener follows the steps in between as
    // well.
    EXPECT_EQ(refreshed, 3);

    // Taking it off lists it again and empties the panel.
    tap(*list->child("btnDown"));
    // A take-off needs only the instance id, unlike a dress, which also names the position.
    EXPECT_EQ(sentInts(svr::C2S_UNDRESS_EQUIP), (std::vector<std::vector<int>>{{2}}));
    undressed(2, 2);
    // Nothing is in the slot now, so all three attack items are listed, by quality: 3004, 3002,
    // 3001.
    EXPECT_EQ(list->rows(), (std::vector<int>{2, 1, 3}));
    EXPECT_FALSE(list->child("pnlCurrent")->isVisible());
    EXPECT_TRUE(list->child("labTip")->isVisible());
}

TEST_F(EquipScreensTest, ChoiceListWithNothingToChooseShowsTheWaysToGetSome) {
    wear({{9001, 1}, {1001, 2}});
    // Neither data nor a callback is given, so the list has to open without a current item and
    // without an opener to refresh.
    LayerManager::createLayer("EquipViewLayer", nullptr, Value::record({{"eId", Value(3)}, {"posId", Value(1)}}));
    advance(0.4f);
    auto list = std::dynamic_pointer_cast<korvane::EquipViewLayer>(LayerManager::live("EquipViewLayer"));
    ASSERT_NE(list, nullptr);
    // A card and a crit item are owned, but neither fits the attack slot, so the list is empty
    // although the storage is not.
    EXPECT_TRUE(list->rows().empty());
    for (const char* name : {"btnAdd", "btnMiss", "labEmpty", "labTip"})
        EXPECT_TRUE(list->child(name)->isVisible()) << name;
    EXPECT_FALSE(list->child("pnlCurrent")->isVisible());
    EXPECT_EQ(text(*list, "labEmpty"), "You own no equipment of this kind.");
    tap(*list->child("btnAdd"));
    ASSERT_NE(LayerManager::live("ExtractEquipLayer"), nullptr);
    // A draw hands the list its item; the draw screen's callback builds the rows once per answer.
    wear({{3003, 9}});
    // The answer is played twice to show that the rows are rebuilt and not appended to, which
    // would give 9 twice.
    for (int answer = 0; answer < 2; ++answer)
        korvane::globalDispatcher().dispatchEvent(svr::S2C_EQUIP_DRAWED, {Value(engine::ValueList{})});
    EXPECT_EQ(list->rows(), (std::vector<int>{9}));
}

TEST_F(EquipScreensTest, SuitPopupNamesTheFormedSuit) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        const char* blue;
        const char* purple;
        const char* active;
        bool more;
    } cases[] = {
        {"six purple", {1004, 2004, 3004, 4004, 5004, 6004}, "0", "6", "Purple Suit", true},
        {"five purple and one blue", {1004, 2004, 3004, 4004, 5004, 6003}, "1", "5", "None", false},
        {"nothing", {}, "0", "0", "None", false},
    };
    for (const auto& c : cases) {
        info().clear_equips();
        int inst = 0;
        // The items go to position 6, the one the popup is opened for; each gets its own instance
        // id.
        for (int id : c.ids) wear({{id, ++inst, 1, 6}});
        auto popup = LayerManager::createModal("SuitLayer", Value::record({{"posId", Value(6)}}));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(text(*popup, "labBlueCount"), c.blue) << c.what;
        EXPECT_EQ(text(*popup, "labPurCount"), c.purple) << c.what;
        // A formed suit is named in one label and "None" stands in another, so the case decides
        // which of the two is read.
        EXPECT_EQ(text(*popup, c.more ? "labHaveName" : "labHave1"), c.active) << c.what;
        EXPECT_EQ(popup->child("labHaveBonus")->isVisible(), c.more) << c.what;
        // The popup is taken down before the next case, so each one is built from its own record.
        popup->removeFromParent();
    }
}

TEST_F(EquipScreensTest, ShardCardCombinesOrRefuses) {
    struct Case {
        const char* what;
        int num;
        const char* prop1;
        int capacity;
        bool sends;
        const char* notice;
    } cases[] = {
        {"exactly the need", 4, "3001:4", 10, true, nullptr},
        {"one less", 3, "3001:4", 10, false, "Not enough shards."},
        {"an empty prop1", 9, "", 10, false, "Not enough shards."},
        {"a full storage", 4, "3001:4", 1, false, "Equipment storage is full; combining is not possible."},
    };
    // With this one item a capacity of 1 is full, which the last case needs.
    wear({{1001, 1}});
    for (const auto& c : cases) {
        sent.clear();
        info().set_maxequipcount(c.capacity);
        // Notices pile up over the cases, so the check compares with the count from before the
        // tap.
        const auto before = LayerManager::notices().size();
        auto card = std::dynamic_pointer_cast<korvane::PopupEquipmentShardShow>(LayerManager::createModal(
            "PopupEquipmentShardShow", Value::record({{"id", Value(9301)},
                                                      {"num", Value(c.num)},
                                                      {"prop1", Value(c.prop1)},
                                                      {"iconbg", Value(1)},
                                                      {"name", Value("White Equipment Shard")},
                                                      {"icon", Value("equip_shard_1.png")}})));
        ASSERT_NE(card, nullptr);
        tap(*card->child("btnGet"));
        // A refusal has to stop the request itself, not only show the notice.
        EXPECT_EQ(sentInts(svr::C2S_COMBINE_EQUIPMENT).size(), c.sends ? 1u : 0u) << c.what;
        if (c.notice) {
            ASSERT_EQ(LayerManager::notices().size(), before + 1) << c.what;
            EXPECT_EQ(LayerManager::notices().back(), c.notice) << c.what;
        }
        if (c.sends) {
            // The request carries the shard's id, 9301, while the success message names the
            // finished item, 3001, taken from the recipe. The card has to compare the message with
            // the latter.
            EXPECT_EQ(sentInts(svr::C2S_COMBINE_EQUIPMENT)[0], std::vector<int>{9301});
            // Another kind's success leaves the card; its own closes it.
            korvane::globalDispatcher().dispatchEvent(svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED, {Value(5005)});
            EXPECT_EQ(card->combining(), 3001);
            EXPECT_NE(LayerManager::getModal("PopupEquipmentShardShow"), nullptr);
            korvane::globalDispatcher().dispatchEvent(svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED, {Value(3001)});
            EXPECT_EQ(LayerManager::getModal("PopupEquipmentShardShow"), nullptr);
            EXPECT_EQ(LayerManager::notices().back(), "Combined into a new item.");
        } else {
            // A refused card stays open and is removed by hand; after a success the card has
            // already closed itself.
            card->removeFromParent();
        }
    }
}

TEST_F(EquipScreensTest, ShardCardsGetMoreLeavesOnlyTheCampaignScreen) {
    LayerManager::createLayer("EquipLayer");
    LayerManager::createLayer("EquipStorageLayer");
    advance(0.4f);
    // Only the id, count and recipe are given, so the card must also open without a name, icon or
    // frame.
    auto card = LayerManager::createModal(
        "PopupEquipmentShardShow", Value::record({{"id", Value(9301)}, {"num", Value(1)}, {"prop1", Value("3001:4")}}));
    ASSERT_NE(card, nullptr);
    tap(*card->child("btnResolve"));
    // Both open layers are gone, not just the top one, and the campaign screen is the only entry
    // left.
    EXPECT_EQ(LayerManager::stack(), std::vector<std::string>{"ChapterLayer"});
    EXPECT_EQ(LayerManager::getModal("PopupEquipmentShardShow"), nullptr);
}

}  // namespace
