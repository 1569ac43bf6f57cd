// The guide manager and its guides through the real screen registry: which screen openings start a guide, the
// step lists' overlays and touch rules, the world map's tour, and what an ended guide tells the server.
#include <gtest/gtest.h>

#include "engine/platform/UserDefault.h"
#include "src/core/app/GlobalHelpers.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Touch.h"
#include "src/core/app/TextIds.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideSteps.h"
#include "src/features/guide/GuideView.h"
#include "src/features/story/StoryDialog.h"
#include "src/core/app/TextTable.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Player.h"
#include "proto/MessageIds.h"
#include "src/net/ProtoBuilder.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::GuideManager;
using korvane::GuideView;
using korvane::LayerManager;

// The science centre with pages, as the guide's tap turns it.
class PagedTechnology : public korvane::StandInScreen, public korvane::PagedScreen {
public:
    explicit PagedTechnology(const engine::Value& args) : StandInScreen("TechnologyLayer", args) {}
    // Notes the page asked for instead of turning to it, so a test can see what the guide's tap
    // requested.
    void switchToPage(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// Runs guides against the real LayerManager, with one science centre in the player's record. A
// test starts a guide by opening its screen or through startGuide, walks it with completeStep, and
// checks the outcome in two places: finished, the types sent through the replaced transport, and
// recorded(), the list in the player's own record. The guide manager, WorldGuideMap and Player are
// globals, which is why TearDown clears them.
class GuideManagerTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        auto record = std::make_shared<korvane::CharInfoProto>();
        record->set_cid(42);
        auto* centre = record->mutable_buildings()->add_buildings();
        centre->set_id(7);
        // openTechnology passes this same instance id, so the screen it opens belongs to this
        // building.
        centre->set_instid(5);
        // At level 0 opening the science centre starts no guide; tests that want one raise the
        // level first.
        centre->set_level(0);
        korvane::Player::instance().charInfo = record;
        korvane::guideManager() = GuideManager::create(1);
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view> body) {
            // Other requests the screens make are dropped here, so finished holds nothing but
            // ended guides.
            if (id != svr::C2S_SUBGUIDE_FINISHED) return;
            korvane::proto::IntValueProto value;
            value.ParseFromString(std::string(body.value_or("")));
            finished.push_back(value.value());
        });
        // Puts the page-recording screen under the science centre's name, so createLayer makes it
        // and openTechnology's cast succeeds.
        LayerManager::add<PagedTechnology>("TechnologyLayer", "StandInScreen.csb");
    }
    void TearDown() override {
        korvane::ProtoBuilder::setTransport(nullptr);
        korvane::guideManager().reset();
        // Tests put lambdas here that capture their local variables by reference, so these must
        // not outlive the test.
        korvane::WorldGuideMap::instance() = {};
        korvane::Player::instance().reset();
        ViewsTest::TearDown();
    }
    static GuideManager& manager() { return *korvane::guideManager(); }
    // Null when there is no guide node, which is how the tests tell that no guide is showing.
    static std::shared_ptr<GuideView> guideNode() {
        return std::dynamic_pointer_cast<GuideView>(LayerManager::isGuideNode());
    }
    // The overlay the guide shows now (the guide node's last child).
    static engine::NodePtr overlay() {
        auto node = guideNode();
        if (!node || node->getChildren().empty()) return nullptr;
        return node->getChildren().back();
    }
    static std::string overlayName() {
        auto o = overlay();
        return o ? o->getName() : "";
    }
    static float top() { return engine::Director::instance().getVisibleSize().height; }
    // A touch that begins at one point and ends at another, in screen points.
    static void drag(engine::Vec2 from, engine::Vec2 to) {
        // Each drag takes a fresh id, the first being 101, so its beginning and end pair with each
        // other and not with an earlier touch.
        static int id = 100;
        auto& touches = engine::Director::instance().getEventDispatcher();
        ++id;
        touches.dispatchTouches(engine::TouchPhase::Began, {{id, from}});
        touches.dispatchTouches(engine::TouchPhase::Ended, {{id, to}});
    }
    // Completes the current step: a tap anywhere for a dialogue or rectangle, inside the port for a click.
    void completeStep() {
        auto o = overlay();
        // A failed assertion leaves only this helper; the calling test carries on after it.
        ASSERT_NE(o, nullptr);
        if (auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(o)) {
            tapAt(click->portCentre());
        } else {
            advance(0.1f);  // past the dialogue's touch delay
            tapAt({320, 480});
        }
    }
    // What the player's record remembers, as opposed to finished, which is what was sent: a replay
    // adds to the second but not to the first.
    static std::vector<int> recorded() {
        const auto& v = korvane::Player::instance().charInfo->subguidestats().values();
        return {v.begin(), v.end()};
    }
    static void setCentreLevel(int level) {
        // Index 0 is the science centre that SetUp added, so it has to stay the first building.
        korvane::Player::instance().charInfo->mutable_buildings()->mutable_buildings(0)->set_level(level);
    }
    static std::shared_ptr<PagedTechnology> openTechnology() {
        return std::dynamic_pointer_cast<PagedTechnology>(
            LayerManager::createLayer("TechnologyLayer", nullptr, engine::Value::record({{"instId", 5}})));
    }

    std::vector<std::int64_t> finished;  // the types of C2S_SUBGUIDE_FINISHED sent
};

TEST_F(GuideManagerTest, TheScienceCentreGuideRunsFromLevelOneInOrderAndIsRecordedOnce) {
    openTechnology();
    EXPECT_EQ(guideNode(), nullptr);  // level 0: no guide
    EXPECT_EQ(manager().getStatus(), "idle");
    // The guide is decided when the screen opens, so the screen is closed here and opened anew
    // after the level rises.
    LayerManager::removeLayer("TechnologyLayer");

    setCentreLevel(1);
    auto screen = openTechnology();
    ASSERT_EQ(manager().getStatus(), "busying");
    ASSERT_EQ(*manager().runningGuide(), "TechnologyLayer");
    // D 20131, D 20132, C 20133 (the research tab), D 20134, D 20135, D 20136.
    const std::vector<std::string> kinds = {"GuideDialogAssembly", "GuideDialogAssembly", "GuideClickLayer",
                                            "GuideDialogAssembly", "GuideDialogAssembly", "GuideDialogAssembly"};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(overlayName(), kinds[i]);
        EXPECT_EQ(guideNode()->getChildrenCount(), 1u);  // one overlay at a time
        if (i == 2) {
            auto click = std::dynamic_pointer_cast<korvane::GuideClickLayer>(overlay());
            // The port is measured down from the top edge, so its y follows the visible height: a
            // height of 960 would give 797.
            EXPECT_EQ(click->portCentre(), (engine::Vec2{242, top() - 163}));
            EXPECT_EQ(click->portSize(), (engine::Size{150, 150}));
        }
        completeStep();
        if (i == 2) {
            // Tapping the port also acted on the screen beneath, which was asked for page 2
            // exactly once.
            EXPECT_EQ(screen->pages, (std::vector<int>{2}));
        }
    }
    // The sixth tap takes the guide node away along with its last overlay.
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
    EXPECT_EQ(finished, (std::vector<std::int64_t>{8}));
    EXPECT_EQ(recorded(), (std::vector<int>{8}));
}

TEST_F(GuideManagerTest, AFinishedGuideStartsNoMoreButItsHelpButtonReplaysItAndRecordsItOnce) {
    setCentreLevel(1);
    // 8 is the type the science centre's guide sends when it ends, so having it in the record
    // marks that guide as finished.
    korvane::Player::instance().charInfo->mutable_subguidestats()->add_values(8);
    openTechnology();
    EXPECT_EQ(guideNode(), nullptr);
    korvane::ViewHooks::instance().runGuide("TechnologyLayer");  // what the help button does
    ASSERT_EQ(overlayName(), "GuideDialogAssembly");
    // Six taps, one for each step of the list. The replay sends 8 again, but the record, which
    // already had it, does not gain a second one.
    for (int i = 0; i < 6; ++i) completeStep();
    EXPECT_EQ(finished, (std::vector<std::int64_t>{8}));
    EXPECT_EQ(recorded(), (std::vector<int>{8}));
}

TEST_F(GuideManagerTest, AStartWhileAGuideRunsIsDroppedWithOneLogLine) {
    manager().startGuide("FactoryLayer");
    // Capturing begins after the first start, so the one line counted comes from the refused
    // start.
    engine::LogCapture log;
    manager().startGuide("ChapterEnded", engine::Value::record({{"chapterId", 2}}));
    EXPECT_EQ(log.count("ChapterEnded"), 1u);
    EXPECT_EQ(*manager().runningGuide(), "FactoryLayer");
    EXPECT_EQ(overlayName(), "GuideDialogAssembly");
    // The legion activity's blank status blocks a start the same way.
    completeStep();
    // The factory's list has two steps, so this second tap ends it and leaves the manager idle
    // before the blank status is tried.
    completeStep();
    EXPECT_EQ(manager().getStatus(), "idle");
    manager().setStatus("");
    manager().startGuide("ArmyGroupLayer");
    EXPECT_EQ(guideNode(), nullptr);
}

TEST_F(GuideManagerTest, WhetherAGuideIsDueByName) {
    auto& stats = *korvane::Player::instance().charInfo->mutable_subguidestats();
    // 18 is the type the world tour sends at its end, so World is no longer due, while OutSide,
    // whose type is 19, still is.
    stats.add_values(18);
    stats.add_values(6);
    struct Case {
        const char* name;
        bool due;
    };
    const std::vector<Case> cases = {
        {"World", false},          {"OutSide", true},        {"Novice", true},
        {"Chapter", true},         {"LittleHelper", true},   {"ChapterEnded", false},
        {"MailLayer", false},      {"EquipLayer", false},    {"PartsLayer", true},
        {"LegoinHallLayer", true}, {"ArmyGroupLayer", true}, {"TechnologyLayer", false},  // not open
        {"CommandLayer", false},                                                          // no command centre
    };
    for (const Case& c : cases) EXPECT_EQ(manager().isNecessaryToStartGuide(c.name), c.due) << c.name;
    // A guide can be asked for by its type or by its name, and both look at the same finished
    // list.
    EXPECT_TRUE(manager().isSubguideFinished(6));
    EXPECT_TRUE(manager().isSubguideFinished("World"));
    EXPECT_FALSE(manager().isSubguideFinished("Novice"));
}

TEST_F(GuideManagerTest, AClickStepGoesOnOnlyForATapThatBeginsAndEndsInItsPort) {
    struct Case {
        engine::Vec2 from, to;
        bool completes;
    };
    // The port is centred on 256, 798 and 150 wide and high, so it reaches 75 each way: x from 181
    // to 331 and y from 723 to 873. The point 330, 870 is inside, 340 is 84 from the centre and so
    // outside, and 331 lies on the edge, which counts as inside.
    const std::vector<Case> cases = {
        {{256, 798}, {330, 870}, true},   // corner of the port
        {{256, 798}, {340, 798}, false},  // ends outside
        {{340, 798}, {256, 798}, false},  // begins outside
        {{331, 798}, {331, 798}, true},   // 75 right of the centre: on the edge
    };
    for (const Case& c : cases) {
        auto click = korvane::GuideClickLayer::create();
        click->showFocus({{256, 798}, {150, 150}});
        int done = 0;
        click->setTouchCallback([&] { ++done; });
        view->addChild(click);
        drag(c.from, c.to);
        // The callback must run exactly once: two calls would make done == 1 false and fail a
        // completing case.
        EXPECT_EQ(done == 1, c.completes) << c.from.x << "," << c.from.y << " to " << c.to.x;
        // A completed click takes its own layer away, while a refused one leaves it up for another
        // try.
        EXPECT_EQ(click->getParent() == nullptr, c.completes);
        // A refused layer is still in the view and would otherwise receive the next case's
        // touches.
        click->removeFromParent();
    }
    // A new size keeps the focus mark as it was.
    auto click = korvane::GuideClickLayer::create();
    click->showFocus({{100, 100}, {100, 100}});
    const float scale = click->focusMark()->getScale();
    click->setFocusSize({200, 80});
    EXPECT_EQ(click->portSize(), (engine::Size{200, 80}));
    EXPECT_EQ(click->focusMark()->getScale(), scale);
    // A one-word hint: the plate's least size plus 40 each way.
    click->setGuideString("Go");
    auto img = click->textNode()->getChildByName("img");
    // Taking off the 40 leaves 150 by 40, the plate's least size, which a word this short does not
    // exceed.
    EXPECT_EQ(img->getContentSize(), (engine::Size{190, 80}));
}

TEST_F(GuideManagerTest, TheDialogueIgnoresTapsForItsFirstMoment) {
    auto dialog = korvane::GuideDialogAssembly::create("Hello");
    int done = 0;
    dialog->setTouchCallback([&] { ++done; });
    view->addChild(dialog);
    // The two steps bracket the delay: at 0.05 seconds the tap is ignored, at 0.1 it counts. That
    // is why completeStep waits 0.1 before it taps.
    step(0.05f);
    tapAt({320, 480});
    EXPECT_EQ(done, 0);
    EXPECT_NE(dialog->getParent(), nullptr);
    step(0.05f);
    tapAt({320, 480});
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dialog->getParent(), nullptr);
    // A tall text keeps its top edge at 260.
    auto tall = korvane::GuideDialogAssembly::create(std::string(40, 'x') + std::string(30, '\n') + "x");
    const auto label = tall->label();
    const float height = label->getContentSize().height;
    // Makes sure the 31 lines really are taller than 260, since the check below is meant for that
    // case alone.
    ASSERT_GT(height, 260);
    // The position is the label's centre. With a height of 300 it would be 260 - 150 = 110, which
    // puts the top edge at 110 + 150 = 260 and lets the extra text run off below.
    EXPECT_FLOAT_EQ(label->getPosition().y, 260 - height / 2);
}

TEST_F(GuideManagerTest, TheWorldTourWaitsForTheCastleAndEndsSendingEighteenOnce) {
    int gotos = 0;
    engine::Value detail;
    korvane::WorldGuideMap::instance().gotoTile = [&](int, int) { ++gotos; };
    // Answers for the one tile 40, 40 and reads detail by reference, so the value assigned further
    // down is seen the next time the tour asks.
    korvane::WorldGuideMap::instance().cellDetail = [&](int x, int y) {
        return x == 40 && y == 40 ? detail : engine::Value();
    };
    manager().startGuide("World");
    auto node = guideNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->worldStep(), 1);
    // The first step has already moved the map once by the time startGuide returns.
    EXPECT_EQ(gotos, 1);
    // The story dialogue without a talk row, the secretary speaking.
    auto first = std::dynamic_pointer_cast<korvane::GuideDialogLayer>(overlay());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), korvane::GuideDialogLayer::kSecretary);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(first->label())->getString(),
              korvane::TT(korvane::txt::guide::CommanderWorldMapBase).text());
    while (node->worldStep() < 17) completeStep();
    // No detail yet: behind the wait mask, looked for again every second.
    EXPECT_NE(engine::Director::instance().getRunningScene()->getChildByName("LoadingLayer"), nullptr);
    // Step 17 has no overlay while it waits, so completeStep cannot carry the tour past it; only
    // the castle's detail can.
    EXPECT_EQ(node->getChildrenCount(), 0u);
    // Long enough for two more looks, at one and two seconds, both finding nothing.
    advance(2.5f);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    detail = engine::Value::record({{"castleId", 1}});
    // The next look falls at three seconds, inside this span from 2.5 to 3.5. It finds the detail,
    // lifts the mask and opens the castle's screen.
    advance(1.0f);
    EXPECT_EQ(engine::Director::instance().getRunningScene()->getChildByName("LoadingLayer"), nullptr);
    EXPECT_TRUE(LayerManager::isShowing("SuperCastleLayer"));
    EXPECT_EQ(overlayName(), "GuideClickLayer");
    while (guideNode()) completeStep();
    // The test's own pointer keeps the node alive after the guide has ended, so its last step can
    // still be read.
    EXPECT_EQ(node->worldStep(), 27);
    EXPECT_EQ(finished, (std::vector<std::int64_t>{18}));
    EXPECT_EQ(recorded(), (std::vector<int>{18}));
    EXPECT_EQ(manager().getStatus(), "idle");
    // The tour has to close the screens it opened itself, or the player would be left with them on
    // top of the map.
    for (const char* screen : {"PersonalInfoLayer", "DominionWar", "SuperCastleLayer"})
        EXPECT_FALSE(LayerManager::isShowing(screen)) << screen;
}

// Step 6 opens the commander page under its pointer; step 7, the rectangle, brings the prosperity explanation.
TEST_F(GuideManagerTest, TheWorldTourExplainsProsperityAtItsRectangleStep) {
    korvane::WorldGuideMap::instance().gotoTile = [](int, int) {};
    // Counts the message boxes directly on the commander page, giving 0 when the page is not open,
    // so the same check works before and after the rectangle step.
    const auto explanations = [] {
        std::size_t n = 0;
        if (auto page = LayerManager::live("PersonalInfoLayer"))
            for (const auto& c : page->getChildren()) n += std::dynamic_pointer_cast<korvane::MessageBox>(c) != nullptr;
        return n;
    };
    manager().startGuide("World");
    auto node = guideNode();
    ASSERT_NE(node, nullptr);
    while (node->worldStep() < 6) completeStep();
    EXPECT_TRUE(LayerManager::isShowing("PersonalInfoLayer"));
    // Opening the page does not bring the explanation by itself; it comes only once the click on
    // step 6 is completed.
    EXPECT_EQ(explanations(), 0u);
    EXPECT_EQ(overlayName(), "GuideClickLayer");
    completeStep();
    ASSERT_EQ(node->worldStep(), 7);
    EXPECT_EQ(explanations(), 1u);
}

TEST_F(GuideManagerTest, ANameWithoutAListAndAStoryWithoutItsChapterRowEndTheGuide) {
    manager().startGuide("LittleHelper");  // busy, with no node
    // getGuideNode hands over a node even though the start made none, unlike the lookup behind
    // guideNode(), which would give null here.
    auto node = std::dynamic_pointer_cast<GuideView>(LayerManager::getGuideNode());
    // No step list exists under this name, so the guide ends at once: the node goes and the
    // manager, busy until now, is idle again.
    node->showGuideDialogAssembly("MailLayer");
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
    // Paused beforehand so that finding the chain alive afterwards shows the failed story set it
    // going again. Left paused, it would hold up whatever waits in it.
    LayerManager::popChain().pause();
    manager().startGuide("Chapter", engine::Value::record({{"chapterId", 1}}));
    EXPECT_EQ(manager().getStatus(), "idle");
    EXPECT_EQ(guideNode(), nullptr);
    EXPECT_EQ(LayerManager::popChain().status(), korvane::PopChain::ALIVE);
    // Neither of these endings counts as finishing a guide, so the server is told nothing.
    EXPECT_TRUE(finished.empty());
}

TEST_F(GuideManagerTest, AnEnterGameLeavesAFreshIdleManager) {
    manager().startGuide("FactoryLayer");
    // A separate copy of the record, as a login would deliver, rather than the object the player
    // already holds.
    auto record = std::make_shared<korvane::CharInfoProto>(*korvane::Player::instance().charInfo);
    korvane::Player::instance().onEnterGameRet(record);
    ASSERT_NE(korvane::guideManager(), nullptr);
    EXPECT_EQ(manager().getStatus(), "idle");
    // 42 is the character id from SetUp, so the key belongs to one character. Only its beginning
    // is compared.
    EXPECT_TRUE(manager().storageKey().starts_with("SaveGuideIndex_42_")) << manager().storageKey();
}

// The manager reads the account's own world-guide flag when made: 0 when nothing is stored.
TEST_F(GuideManagerTest, ReadsTheAccountsWorldGuideFlagWhenMade) {
    EXPECT_EQ(manager().worldGuide(), 0);
    auto& store = engine::UserDefault::instance();
    // The user id is a global shared with other tests, so it is kept here and put back at the end.
    const std::string before = korvane::UtilTools::userid;
    korvane::UtilTools::userid = "p_other";
    // The key depends on the current user id, so the id has to be switched before the flag is
    // stored. The value 3 is then found under p_other and not under p_mine.
    store.setIntegerForKey(korvane::_KK("WorldGuide"), 3);
    EXPECT_EQ(GuideManager::create(1)->worldGuide(), 3);
    korvane::UtilTools::userid = "p_mine";
    EXPECT_EQ(GuideManager::create(1)->worldGuide(), 0);  // another account's flag is not ours
    korvane::UtilTools::userid = before;
}

TEST_F(GuideManagerTest, TheAlertFrameIsOneAndGoesWithItsSound) {
    auto node = std::dynamic_pointer_cast<GuideView>(LayerManager::getGuideNode());
    node->removeAlertFrame();  // nothing to remove
    node->showAlertFrame();
    // A second call must keep the existing frame; with two of them, the single removal below would
    // leave one behind.
    node->showAlertFrame();
    EXPECT_EQ(node->getChildrenCount(), 1u);
    node->removeAlertFrame();
    // Both the node's reference to the frame and the child itself have to be gone.
    EXPECT_EQ(node->alertFrame(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(GuideManagerTest, TheOutsideListTakesATapAnywhereOnItsRectanglesAndEndsSendingNineteen) {
    manager().startGuide("OutSide");
    int rectangles = 0;
    // Runs until the guide takes its node away, so the steps need no count here; rectangles get
    // their own checks and the rest go through completeStep.
    while (guideNode()) {
        if (auto rect = std::dynamic_pointer_cast<korvane::GuideRectangleLayer>(overlay())) {
            ++rectangles;
            ASSERT_TRUE(rect->rect());
            ASSERT_NE(rect->outline(), nullptr);
            // The outline is drawn at exactly the size of the rectangle it marks, although the tap
            // need not fall within it.
            EXPECT_EQ(rect->outline()->getContentSize(), rect->rect()->size);
            tapAt({5, 5});  // far from the outline
        } else {
            completeStep();
        }
    }
    // Proves that the rectangle branch was really taken, and once for each of the list's three
    // rectangles.
    EXPECT_EQ(rectangles, 3);
    EXPECT_EQ(finished, (std::vector<std::int64_t>{19}));
    EXPECT_EQ(manager().getStatus(), "idle");
}

}  // namespace
