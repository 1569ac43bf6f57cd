// The parts screen, the warehouse, the part card, the resolve preview, the shard card and the upgrade window
// through the screen registry: what they show from the model, the requests they send and how they follow the
// answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/platform/FileUtils.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsLayer.h"
#include "src/features/parts/PartsReinforceAndTransform.h"
#include "src/features/parts/PartsRules.h"
#include "src/features/parts/PartsViews.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/features/parts/PopupPartResolvePreview.h"
#include "src/features/parts/PopupPartShardShow.h"
#include "src/features/parts/PopupPartsInfo.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/event/EventDispatcher.h"
#include "support/TempDir.h"
#include "tests/src/features/parts/PartsFixture.h"

namespace {

using engine::Value;
using korvane::LayerManager;
using partstest::kindOf;
namespace P = korvane::parts;
namespace PartsIH = korvane::parts::InfoHelper;

// Drives the real screens through LayerManager and plays the server's side by hand. The helpers
// from dressed to itemChanged change the player model first and then dispatch the matching event,
// so a listener that reads the model on the event finds the new state. Requests pile up in the
// fixture's recorder and change nothing in the model until a test plays the answer.
class PartsScreensTest : public partstest::PartsTest {
protected:
    // Gives null if no layer of that name is live or it has another type. The 0.4 s pass before
    // the caller touches the screen.
    std::shared_ptr<korvane::PartsLayer> openParts() {
        LayerManager::createLayer("PartsLayer", nullptr, Value::record({}));
        advance(0.4f);
        return std::dynamic_pointer_cast<korvane::PartsLayer>(LayerManager::live("PartsLayer"));
    }
    // Beyond the 0.4 s this runs 20 more frames, enough for the step-wise filling to finish the
    // short lists used here. A test that wants to see a half-filled list has to create the layer
    // itself.
    std::shared_ptr<korvane::PartsWarehouseLayer> openWarehouse() {
        LayerManager::createLayer("PartsWarehouseLayer", nullptr, Value::record({}));
        advance(0.4f);
        for (int k = 0; k < 20; ++k) step(1.0f / 60);
        return std::dynamic_pointer_cast<korvane::PartsWarehouseLayer>(LayerManager::live("PartsWarehouseLayer"));
    }
    // Null stands both for no such child and for a child of another type, so callers check the
    // result before they use it.
    template <class T>
    static std::shared_ptr<T> popup(const engine::Node& host, const std::string& name) {
        return std::dynamic_pointer_cast<T>(host.getChildByName(name));
    }
    // Returns a copy, so a message built from it can be altered without touching the model. The
    // part must be owned: the lookup result is dereferenced unchecked.
    static korvane::proto::SparePartProto record(int instId) {
        return *korvane::Player::instance().findSparePartWithInstId(instId)->first;
    }
    // The model's update and the event, as the message layer runs them.
    static void dressed(int instId, int position) {
        // The answer is the owned record with a new slot position; level, star and kind stay as
        // they were.
        auto m = std::make_shared<korvane::proto::SparePartProto>(record(instId));
        m->set_equippedpositionid(position);
        korvane::Player::instance().parts.onDressed(*m);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_SPAREPART_DRESSED, {Value(engine::MessagePtr(m))});
    }
    // The message is a plain copy of the record, so it still names the slot the part sat in;
    // freeing that slot is left to onUnDressed.
    static void undressed(int instId) {
        auto m = std::make_shared<korvane::proto::SparePartProto>(record(instId));
        korvane::Player::instance().parts.onUnDressed(*m);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_SPAREPART_UNDRESSED, {Value(engine::MessagePtr(m))});
    }
    static void removed(int instId) {
        // The copy has to be taken before onRemoved, because afterwards the model no longer has
        // the record to copy from.
        auto m = std::make_shared<korvane::proto::SparePartProto>(record(instId));
        korvane::Player::instance().parts.onRemoved(*m);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_SPAREPART_REMOVED, {Value(engine::MessagePtr(m))});
    }
    // No position is set, so it reads as the proto default 0 and the new part arrives free, not
    // fitted.
    static void added(int instId, int staticId, int level = 0, int star = 0) {
        auto m = std::make_shared<korvane::proto::SparePartProto>();
        m->set_instid(instId), m->set_staticid(staticId), m->set_level(level), m->set_star(star);
        korvane::Player::instance().parts.onAdded(*m);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_SPAREPART_ADDED, {Value(engine::MessagePtr(m))});
    }
    // The level goes into both the model call and the event whatever success says, so a failed
    // attempt can carry a level the part did not reach.
    static void strengthened(int success, int instId, int level) {
        korvane::Player::instance().parts.onStrengthened(success, instId, level);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_SPAREPART_STRENGTHENED,
                                                  {Value(success), Value(instId), Value(level)});
    }
    // As the model applies a count change: an entry at 0 or less leaves the bag.
    static void itemChanged(int id, int num) {
        // hold rewrites an existing entry or appends one, even for 0, so the loop below has to
        // take an entry at 0 or less out again before the event goes out.
        hold(id, num);
        auto* items = info().mutable_items()->mutable_items();
        for (int k = 0; k < items->size(); ++k)
            if (items->Get(k).id() == id && num <= 0) items->DeleteSubrange(k, 1);
        korvane::globalDispatcher().dispatchEvent(svr::S2C_ITEM_NUM_CHANGE, {Value(id), Value(num), Value(0)});
    }
    // Calling back() on an empty list would be undefined, so an empty list gives a marker text
    // that shows up plainly in a failed comparison.
    static std::string lastNotice() {
        const auto& n = LayerManager::notices();
        return n.empty() ? std::string("<none>") : n.back();
    }
    static std::string text(int id) { return korvane::TT(id).text(); }
};

// Slot numbers in taps start at 1 while the slots array starts at 0: slots[1] is slot 2, open from
// level 10, and slots[2] is slot 3, locked until 15 and therefore the one tapped below.
TEST_F(PartsScreensTest, SlotsLockBelowTheirLevelAndPagesFollowTheTypeOrder) {
    info().set_lv(12);  // slots 1 and 2 open (5, 10), 3 to 8 locked
    auto screen = openParts();
    ASSERT_NE(screen, nullptr);
    // Frames run before the count is checked, and the count is asserted before page(n) is read for
    // all four pages.
    for (int k = 0; k < 5; ++k) step(1.0f / 60);
    ASSERT_EQ(screen->builtPages(), 4u);
    // Page 1 shows tank type 2 and page 2 shows type 1, the same swap as pageToTankType; pages 3
    // and 4 match their types.
    const int types[] = {2, 1, 3, 4};
    for (std::size_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(screen->page(n).tankType, types[n - 1]);
        EXPECT_FALSE(screen->page(n).slots[1].locked);
        EXPECT_TRUE(screen->page(n).slots[2].locked);
    }
    // The tap on the locked slot answers with a notice that carries the slot's opening level, 15.
    screen->tapPart(3);
    EXPECT_EQ(lastNotice(), korvane::PartsView::textWith(1409, std::vector<int>{15}));
    // An empty page reads zeros.
    EXPECT_EQ(screen->page(1).atk, "+0%");
    EXPECT_EQ(screen->page(1).wreck, "+0");
    EXPECT_EQ(screen->page(1).score, text(1420) + "0");
}

TEST_F(PartsScreensTest, ArrowsTurnTheRingOfPages) {
    auto screen = openParts();
    for (int k = 0; k < 5; ++k) step(1.0f / 60);
    EXPECT_EQ(screen->currentPage(), 1);
    screen->turn(false);
    advance(0.2f);
    EXPECT_EQ(screen->currentPage(), 4);
    screen->turn(true);
    advance(0.2f);
    EXPECT_EQ(screen->currentPage(), 1);
}

// Everything is read on page 1 because that is where type 2 lives. Slot 3 has neither a fitted nor
// a free part, which makes it the unmarked control case.
TEST_F(PartsScreensTest, FittedPartsSumOnTheirTypesPageWithTheirMarks) {
    // Type 2, slot 1: a fitted quality-3 part and a better free quality-4 one; slot 2 empty with a part for it.
    own({{2, kindOf(2, 1, 4), 2, 0, 0}, {1, kindOf(2, 1, 3), 1, 0, 1}, {3, kindOf(2, 2, 2), 0, 0, 0}});
    auto screen = openParts();
    const auto& page = screen->page(1);
    EXPECT_EQ(page.slots[0].instId, 1);
    EXPECT_TRUE(page.slots[0].marked);
    EXPECT_FALSE(page.slots[1].instId);
    EXPECT_TRUE(page.slots[1].marked);
    EXPECT_FALSE(page.slots[2].marked);
    const auto fitted = *PartsIH::getPartsDetail(player(), 1);
    // Part 1 is the one fitted part of this type, so the page's sum equals its own values; the
    // better free part 2 must not be counted. atkAdd is a fraction and is shown times 100.
    EXPECT_EQ(page.atk, "+" + P::numberText(fitted.atkAdd * 100) + "%");
    EXPECT_EQ(page.score, text(1420) + P::numberText(fitted.score));
}

// Walks one part through a full round: fit request, answer, take-off request, answer. The card
// closes on the answers, since both events are played after the taps.
TEST_F(PartsScreensTest, FittingFromTheCardAndTakingOff) {
    own({{1, kindOf(2, 1, 3), 1, 0, 0}});
    auto screen = openParts();
    screen->tapBackground(1);  // the best part for the empty slot: fit
    auto card = popup<korvane::PopupPartsInfo>(*screen, "PopupPartsInfo");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->undressMode());
    // A card opened from the parts screen offers no resolve even for a free part; opened from the
    // warehouse, the same kind of card does.
    EXPECT_FALSE(card->canResolve());
    tap(*card->child("btnDress"));
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_DRESS), (std::vector<std::vector<int>>{{1}}));
    dressed(1, 1);
    EXPECT_FALSE(screen->getChildByName("PopupPartsInfo"));
    EXPECT_EQ(screen->page(1).slots[0].instId, 1);
    EXPECT_EQ(lastNotice(), text(1421));
    screen->tapPart(1);  // now a fitted part: take-off
    card = popup<korvane::PopupPartsInfo>(*screen, "PopupPartsInfo");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->undressMode());
    EXPECT_FALSE(card->hasExchange());  // no strictly better part
    tap(*card->child("btnResolve"));    // greyed: nothing
    EXPECT_TRUE(screen->getChildByName("PopupPartsInfo"));
    tap(*card->child("btnDress"));
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_UNDRESS), (std::vector<std::vector<int>>{{1}}));
    // Taking a part off gives no notice. Comparing the count proves that, whereas the last notice
    // would still be the one from fitting.
    const auto notices = LayerManager::notices().size();
    undressed(1);
    EXPECT_FALSE(screen->getChildByName("PopupPartsInfo"));
    EXPECT_FALSE(screen->page(1).slots[0].instId);
    EXPECT_EQ(LayerManager::notices().size(), notices);
}

TEST_F(PartsScreensTest, AnEmptySlotWithoutPartsAsksNothingAndShowsTheBox) {
    auto screen = openParts();
    screen->tapBackground(2);
    EXPECT_FALSE(screen->getChildByName("PopupPartsInfo"));
    EXPECT_FALSE(screen->page(1).slots[1].marked);
    bool box = false;
    // The box is looked for by type among the screen's direct children, and once found the flag
    // stays true for the rest of the loop.
    for (const auto& c : screen->getChildren()) box = box || std::dynamic_pointer_cast<korvane::MessageBox>(c);
    EXPECT_TRUE(box);
}

// The level drops after the card is open, which shows that the slot's level is checked again at
// the tap on exchange. At level 39 slot 8 is closed: the card goes, a notice names level 40 and no
// request is sent.
TEST_F(PartsScreensTest, ExchangeToTheBestPartAndItsClosedSlot) {
    own({{2, kindOf(2, 8, 4), 0, 0, 0}, {1, kindOf(2, 8, 3), 0, 0, 8}});
    info().set_lv(40);
    auto screen = openParts();
    screen->tapPart(8);
    auto card = popup<korvane::PopupPartsInfo>(*screen, "PopupPartsInfo");
    ASSERT_TRUE(card && card->hasExchange());
    EXPECT_EQ(card->best()->instId, 2);
    info().set_lv(39);  // the slot opens at 40
    tap(*card->child("btnExchange"));
    EXPECT_FALSE(screen->getChildByName("PopupPartsInfo"));
    EXPECT_EQ(sentCount(svr::C2S_SPAREPART_DRESS), 0u);
    EXPECT_EQ(lastNotice(), korvane::PartsView::textWith(1448, std::vector<int>{40}));
}

TEST_F(PartsScreensTest, TheCardsLinesAndItsEvolutionButton) {
    own({{1, kindOf(1, 2, 4), 2, 3},
         {2, kindOf(1, 2, 4), 2, 4},
         {3, kindOf(1, 2, 5), 2, 10},
         {4, kindOf(1, 3, 2), 0, 0}});
    // Part 1 has star 3, one short of the 4 that evolution needs; part 2 meets it; part 3 has star
    // 10 but is quality 5, which has no evolution target.
    struct Case {
        int instId;
        bool evolution;
    } cases[] = {{1, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        auto card = std::make_shared<korvane::PopupPartsInfo>(0, c.instId, false);
        EXPECT_EQ(card->hasEvolution(), c.evolution) << c.instId;
    }
    auto plain = std::make_shared<korvane::PopupPartsInfo>(0, 4, false);
    EXPECT_FALSE(plain->child("imgStarBg1")->isVisible());  // star 0: no badge
    const auto lines = plain->lines(1);
    const auto d = *PartsIH::getPartsDetail(player(), 4);
    // Five lines are the least that lets both ends be read: score and attack at the front, three
    // closing lines at the back. It also keeps size() - 3 from wrapping below zero.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], text(1414) + ":" + P::numberText(d.score));
    EXPECT_EQ(lines[1], text(1401) + ":" + P::numberText(d.atkAdd * 100) + "%");
    EXPECT_EQ(lines[lines.size() - 3], text(1451) + ":" + text(1410));
    EXPECT_EQ(lines.back(), text(1418) + ":0");
}

// Each tab has its own order: parts as the model lists them, shards by rising bagArrange,
// materials from last to first in the bag.
TEST_F(PartsScreensTest, WarehouseListsFreePartsShardsByArrangeAndMaterialsReversed) {
    own({{1, kindOf(1, 1, 2), 0, 0, 1}, {2, kindOf(1, 1, 3), 0, 0, 0}, {3, kindOf(1, 2, 2), 0, 0, 0}});
    for (const int id : {9404, 9406, 9405}) hold(id, 3);  // bagArrange 3, 1, 2
    for (const int id : {9108, 9110, 9109}) hold(id, 5);  // materials in bag order
    auto w = openWarehouse();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->placed(1), (std::vector<int>{2, 3}));  // the fitted part is not listed
    // Switching a tab does not by itself complete its list, so a fill step follows. Three entries
    // fit in one step, which places up to ten.
    w->showTab(2);
    w->fillStep();
    EXPECT_EQ(w->placed(2), (std::vector<int>{9406, 9405, 9404}));
    w->showTab(3);
    w->fillStep();
    EXPECT_EQ(w->placed(3), (std::vector<int>{9109, 9110, 9108}));
    // Taking the fitted part off lists it again on the rebuilt parts tab.
    w->showTab(1);
    undressed(1);
    for (int k = 0; k < 3; ++k) w->fillStep();
    EXPECT_EQ(w->placed(1), (std::vector<int>{1, 2, 3}));
}

// Creates the layer directly, as openWarehouse would run enough frames to finish the list before
// it could be measured.
TEST_F(PartsScreensTest, WarehouseFillsTenAFrame) {
    for (int k = 1; k <= 35; ++k) own({{k, kindOf(1, 1 + k % 8, 2), 0, 0, 0}});
    LayerManager::createLayer("PartsWarehouseLayer", nullptr, Value::record({}));
    auto w = std::dynamic_pointer_cast<korvane::PartsWarehouseLayer>(LayerManager::live("PartsWarehouseLayer"));
    ASSERT_NE(w, nullptr);
    // Creating the layer may already have placed some entries, so the step is measured against
    // this count and not against zero. The five further steps cover up to 50 more, well past 35.
    const std::size_t before = w->placed(1).size();
    w->fillStep();
    EXPECT_EQ(w->placed(1).size(), before + 10);
    for (int k = 0; k < 5; ++k) w->fillStep();
    EXPECT_EQ(w->placed(1).size(), 35u);
    EXPECT_FALSE(w->filling());
}

// The counts follow the sample rows for quality 3, level 2, star 1: 3 x 2 = 6 diamonds, then 1 x 1
// and 1 x 2 of the two materials. A part is resolved whole, hence the hidden slider.
TEST_F(PartsScreensTest, ResolvingAFreePartFromItsCard) {
    own({{1, kindOf(1, 1, 3), 2, 1, 0}});
    auto w = openWarehouse();
    w->tapPart(1);
    auto card = popup<korvane::PopupPartsInfo>(*w, "PopupPartsInfo");
    ASSERT_TRUE(card && card->canResolve());
    tap(*card->child("btnResolve"));
    EXPECT_FALSE(w->getChildByName("PopupPartsInfo"));
    auto preview = popup<korvane::PopupPartResolvePreview>(*w, "PopupPartResolvePreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->counts(), (std::vector<std::string>{"+6", "+1", "+2"}));
    EXPECT_FALSE(preview->child("slider")->isVisible());
    // Three entries: two rows, the window one row taller; the second and third entries at x 390 and 150.
    const auto at = preview->positions();
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[1].x, 390);
    EXPECT_EQ(at[2].x, 150);
    EXPECT_EQ(at[2].y, at[0].y - 120);
    // The request goes out and the preview closes at once, but the part leaves the list and the
    // notice appears after the removal is played.
    preview->resolve();
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_DECOMPOSE_PART), (std::vector<std::vector<int>>{{1}}));
    EXPECT_FALSE(w->getChildByName("PopupPartResolvePreview"));
    removed(1);
    EXPECT_EQ(lastNotice(), text(1435));
    for (int k = 0; k < 2; ++k) w->fillStep();
    EXPECT_TRUE(w->placed(1).empty());
}

// The slider works on at most 100 shards and rounds up: 50% of 7 is 3.5 and gives 4, 1% of 7 gives
// 1. Each shard pays 5, so 100 chosen of 250 owned read +500.
TEST_F(PartsScreensTest, ShardResolveFollowsTheSliderUpToAHundred) {
    struct Case {
        int owned, percent, chosen;
        const char* count;
    } cases[] = {{250, 100, 100, "+500"}, {250, 50, 50, "+250"}, {7, 50, 4, "+20"}, {7, 1, 1, "+5"}, {7, 0, 0, "+0"}};
    for (const auto& c : cases) {
        auto preview = std::make_shared<korvane::PopupPartResolvePreview>(*P::itemDetail(9405, c.owned));
        preview->setPercent(c.percent);  // the shard's extendProp is 5
        EXPECT_EQ(preview->chosen(), c.chosen) << c.owned << " " << c.percent;
        EXPECT_EQ(preview->counts(), (std::vector<std::string>{c.count}));
    }
    hold(9405, 7);
    auto w = openWarehouse();
    w->showPopupShardResolvePreview(*P::itemDetail(9405, 7));
    auto preview = popup<korvane::PopupPartResolvePreview>(*w, "PopupPartResolvePreview");
    // With nothing chosen, resolve gives a notice and sends no request.
    preview->setPercent(0);
    preview->resolve();
    EXPECT_EQ(sentCount(svr::C2S_SPAREPART_DECOMPOSE_SHARD), 0u);
    EXPECT_EQ(lastNotice(), text(1446));
    // A new preview whose slider is left alone sends the whole stock of 7, so it opens at the full
    // amount.
    w->showPopupShardResolvePreview(*P::itemDetail(9405, 7));
    popup<korvane::PopupPartResolvePreview>(*w, "PopupPartResolvePreview")->resolve();
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_DECOMPOSE_SHARD), (std::vector<std::vector<int>>{{9405, 7}}));
}

// Shard 9402 needs 10. With 6 + 3 = 9 the card shows the venture title, with 6 + 4 = 10 it asks
// before spending universal shards, and 12 combine directly. The second value sent is 1 when
// universal shards are used and 0 when not; it is not their number, which would be 4.
TEST_F(PartsScreensTest, ShardCardCombinesWithOrWithoutUniversalShards) {
    struct Case {
        int own, universal;
        int title;
        std::vector<std::vector<int>> sent;  // after the tap (and the confirm, when asked)
    } cases[] = {{6, 3, 9498, {}}, {6, 4, 1447, {{9402, 1}}}, {12, 0, 1447, {{9402, 0}}}};
    for (const auto& c : cases) {
        // The recorder and the player record live for the whole test, so the requests of the
        // previous case are dropped and both counts are set anew.
        sent.clear();
        hold(9402, c.own);
        hold(P::COMMON_SHARD_ID, c.universal);
        auto w = openWarehouse();
        w->tapShard(9402);
        auto card = popup<korvane::PopupPartShardShow>(*w, "PopupPartShardShow");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getTitle(), text(c.title)) << c.own << " " << c.universal;
        EXPECT_TRUE(card->universalLineShown());
        card->get();
        // A universal count of 4 marks the one case that asks. Nothing may be sent before the
        // confirm is tapped.
        if (c.universal == 4) {
            std::shared_ptr<korvane::MessageBox> ask;
            for (const auto& n : card->getChildren())
                if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) ask = p;
            ASSERT_NE(ask, nullptr);
            EXPECT_TRUE(sentInts(svr::C2S_SPAREPART_COMBINE).empty());
            tap(*ask->findChildByName("btnSure"));
        }
        EXPECT_EQ(sentInts(svr::C2S_SPAREPART_COMBINE), c.sent);
        // The layers of this case have to go, or the next openWarehouse could meet the old
        // warehouse and its open card.
        LayerManager::removeAllLayers();
        advance(0.1f);
    }
    // The universal shard's card offers no combine and no universal line.
    auto universal = std::make_shared<korvane::PopupPartShardShow>(*P::itemDetail(P::COMMON_SHARD_ID, 50));
    EXPECT_EQ(universal->getTitle(), text(9498));
    EXPECT_FALSE(universal->universalLineShown());
}

// The count goes from 3 to 1, so the shard is still owned: the change itself closes the card, not
// the shard running out.
TEST_F(PartsScreensTest, AShardCountChangeClosesTheShardCard) {
    hold(9402, 3);
    auto w = openWarehouse();
    w->tapShard(9402);
    ASSERT_TRUE(w->getChildByName("PopupPartShardShow"));
    itemChanged(9402, 1);
    EXPECT_FALSE(w->getChildByName("PopupPartShardShow"));
    // 9108 was not in the bag when the warehouse opened, so seeing it on tab 3 proves the list was
    // rebuilt from the model.
    itemChanged(9108, 4);  // a material: no card to close, the material list rebuilds
    w->showTab(3);
    w->fillStep();
    EXPECT_EQ(w->placed(3), (std::vector<int>{9108}));
}

TEST_F(PartsScreensTest, ExchangeItemsAreUsedWholeAfterAConfirm) {
    // The sample data has no exchange item among the parts' items: shard 9406 becomes one here.
    const auto res = testsupport::sourceDir() / "res";
    std::ifstream in(res / "configEN" / "ItemConfig.json");
    auto doc = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    for (auto& row : doc["ItemConfig"])
        if (row["Id"] == 9406) row["Type"] = P::kExchangeType;
    // The temporary folder is deleted with this object, so it is declared at test scope and
    // outlives the table loading below.
    testsupport::TempDir patched;
    patched.write("ItemConfig.json", doc.dump());
    // The patched folder stands first in the search order, so its ItemConfig.json hides the
    // shipped one while the other tables are still found in the later folders.
    engine::FileUtils::instance().setSearchPaths(
        {patched.str() + "/", (res / "configEN").string() + "/", res.string() + "/"});
    // SetUp has already loaded the tables, so they are dropped and read again for the patched row
    // to count. TearDown resets them too, which keeps the change out of later tests.
    korvane::GConfig::reset();
    korvane::GConfig::_init();
    hold(9406, 7);
    auto w = openWarehouse();
    w->tapShard(9406);
    EXPECT_FALSE(w->getChildByName("PopupPartShardShow"));
    std::shared_ptr<korvane::MessageBox> ask;
    for (const auto& n : w->getChildren())
        if (auto p = std::dynamic_pointer_cast<korvane::MessageBox>(n)) ask = p;
    ASSERT_NE(ask, nullptr);
    tap(*ask->findChildByName("btnSure"));
    // This request carries 64-bit values, so it is decoded here as LongValuesProto; sentInts reads
    // the int messages.
    std::vector<std::vector<std::int64_t>> used;
    for (const auto& [id, body] : sent) {
        korvane::proto::LongValuesProto v;
        if (id == svr::C2S_USE_ITEM && v.ParseFromString(body)) used.emplace_back(v.values().begin(), v.values().end());
    }
    EXPECT_EQ(used, (std::vector<std::vector<std::int64_t>>{{9406, 7}}));
    // Sending the request does not touch the bag: the item stays listed until the count change to
    // 0 is played.
    w->showTab(2);
    w->fillStep();
    EXPECT_EQ(w->placed(2), (std::vector<int>{9406}));
    itemChanged(9406, 0);
    w->fillStep();
    EXPECT_TRUE(w->placed(2).empty());
}

// Each luck item adds 5 points, so 8 of them lift 60 to 100 and the ninth plus is refused with a
// notice. The bag holds 20, so the rate is the limit here and not the stock; without a VIP record
// the bonus starts at +0.
TEST_F(PartsScreensTest, ReinforceTabWithLuckItemsAndTheAnswer) {
    own({{1, kindOf(1, 1, 4), 0, 0, 0}});  // rate 60, 80 diamonds
    hold(P::KEEP_MATERIAL_ID, 20);
    info().set_diamondres(100);
    auto window = std::make_shared<korvane::PartsReinforceAndTransform>(*PartsIH::getPartsDetail(player(), 1));
    EXPECT_EQ(window->rateLine(), text(1407) + "60 +0");
    for (int k = 0; k < 9; ++k) window->plus();
    EXPECT_EQ(window->luckChosen(), 8);
    EXPECT_EQ(lastNotice(), text(1440));
    EXPECT_EQ(window->rateLine(), text(1407) + "60 +40");
    window->reinforce();
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_STRENGTHEN), (std::vector<std::vector<int>>{{1, 8}}));
    // The choice outlives the request: it is still 8 after sending and can be lowered before any
    // answer comes.
    window->minus();
    EXPECT_EQ(window->luckChosen(), 7);
}

TEST_F(PartsScreensTest, AFailedReinforcementResetsTheLuckItems) {
    own({{1, kindOf(1, 1, 4), 0, 0, 0}});
    hold(P::KEEP_MATERIAL_ID, 2);
    auto screen = openParts();
    auto window = std::make_shared<korvane::PartsReinforceAndTransform>(*PartsIH::getPartsDetail(player(), 1));
    // The window is attached to the live screen before the answers are played, unlike in the test
    // above, which needs no event.
    screen->addChild(window);
    window->plus();
    window->plus();
    window->plus();  // no more in the bag than chosen
    EXPECT_EQ(lastNotice(), text(1431));
    // The failed answer carries level 1, yet the part stays at 0 and the two chosen luck items go
    // back to none. The successful one with the same level does raise it.
    strengthened(0, 1, 1);
    EXPECT_EQ(lastNotice(), text(1425));
    EXPECT_EQ(window->luckChosen(), 0);
    EXPECT_EQ(window->part().level, 0);
    strengthened(1, 1, 1);
    EXPECT_EQ(lastNotice(), text(1424));
    EXPECT_EQ(window->part().level, 1);
}

// Rows read needed/owned, with -- where the star's row does not ask for the material. Level 2 is
// too low to transform without the guarantee, so the first try gives a notice and the second, with
// the box on, is sent.
TEST_F(PartsScreensTest, TransformTabRowsAndChecks) {
    own({{1, kindOf(1, 1, 3), 2, 0, 0}});  // star 0 of quality 3: 1 x 9108, 2 x 9109, the others not asked
    hold(9108, 1);
    hold(9109, 5);
    hold(9113, 5);
    auto window = std::make_shared<korvane::PartsReinforceAndTransform>(*PartsIH::getPartsDetail(player(), 1));
    window->switchTab(2);
    EXPECT_EQ(window->rowText("mat1"), "1/1");
    EXPECT_EQ(window->rowText("mat3"), "--/0");
    EXPECT_EQ(window->rowText("mat5"), "5/5");  // the guarantee row always shows 5
    window->transform();
    EXPECT_EQ(lastNotice(), text(1443));
    window->setGuarantee(true);
    window->transform();
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_INCREASE_STAR), (std::vector<std::vector<int>>{{1, 5}}));
}

TEST_F(PartsScreensTest, EvolutionTabIsRefusedBelowStarFourAndClosesOnTheNewPart) {
    own({{1, kindOf(1, 2, 4), 2, 3, 0}, {2, kindOf(1, 2, 4), 2, 4, 0}});
    {
        // Star 3 is below the required 4, so the switch is refused with a notice and the window
        // stays on tab 1.
        auto window = std::make_shared<korvane::PartsReinforceAndTransform>(*PartsIH::getPartsDetail(player(), 1));
        window->switchTab(3);
        EXPECT_EQ(window->tab(), 1);
        EXPECT_EQ(lastNotice(), text(1428));
    }
    auto w = openWarehouse();
    auto window = std::make_shared<korvane::PartsReinforceAndTransform>(*PartsIH::getPartsDetail(player(), 2));
    // The parent matters for the end of the test: closing is checked by the window no longer
    // having one.
    w->addChild(window);
    window->switchTab(3);
    EXPECT_EQ(window->tab(), 3);
    EXPECT_EQ(window->rowText("cost1"), "40/0");
    // The first missing cost is the one named: 40 of shard 9404 are needed and none is owned. Once
    // both costs are in the bag the same call sends the request with the part's id.
    window->evolve();
    EXPECT_EQ(lastNotice(), korvane::PartsView::textWith(1445, std::vector<std::string>{P::itemDetail(9404, 0)->name}));
    hold(9404, 40);
    hold(P::COMMON_SHARD_ID, 4);
    window->evolve();
    EXPECT_EQ(sentInts(svr::C2S_SPAREPART_TRANSFORM), (std::vector<std::vector<int>>{{2}}));
    // The answer comes as two events: the old part leaves and a new one arrives with its own id,
    // 9, at quality 5 with level and star kept. After both, the window is closed and the last
    // notice is the one for evolution, not the one for resolving.
    removed(2);
    added(9, kindOf(1, 2, 5), 2, 4);
    EXPECT_FALSE(window->getParent());
    EXPECT_EQ(lastNotice(), text(1427));
}

}  // namespace
