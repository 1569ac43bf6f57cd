// The legion base in the game-world container: its buildings open their screens from a tap, a drag pans and
// opens nothing, the level badges follow the legion's messages, the welfare building waits for the legion's
// record, the war building counts unread legion mails, and leaving the legion returns to the base.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/legion/LegionLayer.h"
#include "src/net/MsgCenter.h"
#include "src/net/ProtoBuilder.h"
#include "tests/src/features/game_world/GameWorldFixture.h"

namespace {

using korvane::LayerManager;
using korvane::LegionLayer;
using korvane::SceneType;
using korvane::TT;
namespace proto = korvane::proto;

// Drives the legion base with raw touches, serialized server messages and direct calls, then
// checks what the layer shows or opens. SetUp gives the player legion 12, switches to the legion
// scene and takes the layer from the world, so the tests start in a live scene that has received
// no legion record yet. They act through touch or feed, and advance the clock before looking for a
// screen, because buildings open only after a blink. A small second fixture at the end checks how
// the FieldTrials page opens and closes.
class LegionLayerTest : public gameworldtest::GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // Installed before the world is entered, so requests made on the way in are recorded by id
        // as well.
        korvane::ProtoBuilder::setTransport([this](int id, std::optional<std::string_view>) { sent.push_back(id); });
        enter(record(13));
        korvane::Player::instance().charInfo->set_guildid(12);
        LayerManager::changeScene(SceneType::kLegion);
        legion = std::dynamic_pointer_cast<LegionLayer>(world->legionLayer);
        ASSERT_NE(legion, nullptr);
        step(0);
    }
    void TearDown() override {
        legion.reset();
        // The transport lambda holds this, so it is taken out before the fixture goes; a later
        // send would otherwise push into a destroyed vector.
        korvane::ProtoBuilder::setTransport(nullptr);
        GameWorldTest::TearDown();
    }
    static void feed(int id, const google::protobuf::Message& m) {
        korvane::MsgCenter::instance().processServerMessage(id, m.SerializeAsString());
    }
    // The id 12 matches the one SetUp gave the player. The hall badge reads the record's level,
    // the science badge the tech building level inside the detail.
    static void fullInfo(int level, int science) {
        proto::GuildFullInfoProto f;
        f.set_guildid(12);
        f.set_name("Iron");
        f.set_level(level);
        f.mutable_detail()->set_techbuildinglevel(science);
        feed(svr::S2C_GUILD_FULL_INFO, f);
    }
    // The message is two bare integers, so their order matters: type first, then level. The badge
    // test shows type 0 to be the hall and type 1 the science building.
    static void upgrade(int type, int level) {
        proto::IntValuesProto v;
        v.add_values(type);
        v.add_values(level);
        feed(svr::S2C_GUILD_UPGRADE_BLDG, v);
    }
    // The screen point of a spot in the building's own coordinates.
    engine::Vec2 on(const std::string& building, engine::Vec2 local) const {
        return legion->buildingNode(building)->convertToWorldSpace(local);
    }
    void touch(engine::TouchPhase phase, int id, engine::Vec2 at) {
        engine::Director::instance().getEventDispatcher().dispatchTouches(phase, {{id, at}});
    }
    static bool noticed(const std::string& text) {
        const auto& n = LayerManager::notices();
        return std::find(n.begin(), n.end(), text) != n.end();
    }
    std::shared_ptr<LegionLayer> legion;
    std::vector<int> sent;
};

TEST_F(LegionLayerTest, ATapOpensTheBuildingAndADragOnlyPans) {
    const engine::Vec2 hall = on("btnHall", {190, 125});
    touch(engine::TouchPhase::Began, 1, hall);
    // The offset is sqrt(144 + 256) = 20 points long, a jitter that must still count as a tap.
    touch(engine::TouchPhase::Moved, 1, hall + engine::Vec2(12, 16));  // 20 points
    touch(engine::TouchPhase::Ended, 1, hall + engine::Vec2(12, 16));
    advance(0.3f);  // the blink
    EXPECT_NE(LayerManager::live("LegoinHallLayer"), nullptr);
    LayerManager::removeLayer("LegoinHallLayer");
    // The hall's request for the legion's record would be answered, which lifts its wait mask.
    LayerManager::removeLoading();
    advance(0.1f);

    const engine::Vec2 start = legion->scroll()->getInnerContainer()->getPosition();
    const engine::Vec2 science = on("btnScience", {190, 120});
    touch(engine::TouchPhase::Began, 2, science);
    touch(engine::TouchPhase::Moved, 2, science + engine::Vec2(30, 0));
    // The drag covers 60 points in two moves of 30, but the container is expected to end only 30
    // from its start.
    touch(engine::TouchPhase::Moved, 2, science + engine::Vec2(60, 0));
    touch(engine::TouchPhase::Ended, 2, science + engine::Vec2(60, 0));
    advance(0.3f);
    // The wait before this check is as long as the one that let the hall open, so a screen on its
    // way would be found.
    EXPECT_EQ(LayerManager::live("LegoinScienceLayer"), nullptr);
    EXPECT_FLOAT_EQ(legion->scroll()->getInnerContainer()->getPosition().x, start.x + 30);

    // Outside the building's touch rectangle the tap pans instead.
    touch(engine::TouchPhase::Began, 3, on("btnScience", {20, 120}));
    // The mode is read while the finger is still down, since it describes the gesture in progress.
    EXPECT_EQ(legion->touch()->mode(), korvane::legion::LegionTouch::Mode::Move);
    touch(engine::TouchPhase::Ended, 3, on("btnScience", {20, 120}));
}

TEST_F(LegionLayerTest, APinchOpensNothingWhenTheFingersLift) {
    const float before = legion->scroll()->getInnerContainer()->getScale();
    const engine::Vec2 hall = on("btnHall", {150, 125});
    touch(engine::TouchPhase::Began, 1, hall);
    // The second finger lands 100 screen points from the first, and its move to 150 spreads the
    // pair by half.
    touch(engine::TouchPhase::Began, 2, hall + engine::Vec2(100, 0));
    EXPECT_EQ(legion->touch()->mode(), korvane::legion::LegionTouch::Mode::Zoom);
    touch(engine::TouchPhase::Moved, 2, hall + engine::Vec2(150, 0));
    touch(engine::TouchPhase::Ended, 2, hall + engine::Vec2(150, 0));
    // This finger lifts exactly where it came down on the hall, so taken alone it would look like
    // a tap.
    touch(engine::TouchPhase::Ended, 1, hall);
    advance(0.3f);
    EXPECT_EQ(LayerManager::live("LegoinHallLayer"), nullptr);
    EXPECT_LE(legion->scroll()->getInnerContainer()->getScale(), 2.5f);
    EXPECT_GT(legion->scroll()->getInnerContainer()->getScale(), before);
}

TEST_F(LegionLayerTest, LevelBadgesFollowTheLegionsMessages) {
    // Before any record arrives, a building with a badge shows dashes, while one without a badge
    // gives an empty text.
    EXPECT_EQ(legion->levelText("btnHall"), "--");
    EXPECT_EQ(legion->levelText("btnScience"), "--");
    EXPECT_EQ(legion->levelText("btnShop"), "");
    fullInfo(3, 2);
    EXPECT_EQ(legion->levelText("btnHall"), "3");
    EXPECT_EQ(legion->levelText("btnScience"), "2");
    upgrade(2, 5);  // the welfare building has no badge
    EXPECT_EQ(legion->levelText("btnHall"), "3");
    EXPECT_EQ(legion->levelText("btnScience"), "2");
    // An upgrade message alone moves a badge; no new full record is fed.
    upgrade(1, 4);
    upgrade(0, 6);
    EXPECT_EQ(legion->levelText("btnScience"), "4");
    EXPECT_EQ(legion->levelText("btnHall"), "6");
}

TEST_F(LegionLayerTest, TheWelfareBuildingWaitsForTheLegionsRecord) {
    const int welfare = 2;
    // The test opens the building by its index, so a reordered table stops it here instead of
    // letting it check another building.
    ASSERT_EQ(LegionLayer::buildings()[welfare].node, "btnWelfare");
    legion->openBuilding(welfare);
    advance(0.3f);
    EXPECT_TRUE(noticed(TT(korvane::txt::legion::LegionInformationNotArrived).text()));
    EXPECT_EQ(LayerManager::live("LegoinWelfareLayer"), nullptr);
    fullInfo(3, 2);
    legion->openBuilding(welfare);
    advance(0.3f);
    EXPECT_NE(LayerManager::live("LegoinWelfareLayer"), nullptr);
}

TEST_F(LegionLayerTest, TheWarBuildingCountsUnreadLegionMailsAndTheNewsMarkPulses) {
    // Feeds the new counts for mailbox 5 and then an empty list for the same box. The total stays
    // at 4, so only the unread number differs between the two calls.
    auto mails = [](int unread) {
        proto::MailNumProto n;
        n.set_mailboxid(5);
        n.set_totalnum(4);
        n.set_unreadnum(unread);
        feed(svr::S2C_MAIL_NUM_CHANGE, n);
        proto::MailListProto l;
        l.set_mailboxid(5);
        feed(svr::S2C_MAIL_LIST, l);
    };
    auto war = legion->buildingNode("btnInstance");
    mails(2);
    ASSERT_NE(war->getChildByName(korvane::UtilTools::kRedBadgeName), nullptr);
    mails(0);
    EXPECT_EQ(war->getChildByName(korvane::UtilTools::kRedBadgeName), nullptr);

    EXPECT_FALSE(legion->newsMarkShown());
    proto::VariableValueProto read;
    // Id 2 is the entry the news mark follows here: value 1 shows the mark and value 0 takes it
    // away.
    read.set_id(2);
    read.set_value(1);
    feed(svr::S2C_GUILD_MILICIVI_READ_INFO, read);
    EXPECT_TRUE(legion->newsMarkShown());
    read.set_value(0);
    feed(svr::S2C_GUILD_MILICIVI_READ_INFO, read);
    EXPECT_FALSE(legion->newsMarkShown());
}

TEST_F(LegionLayerTest, LeavingTheLegionReturnsToTheBase) {
    proto::IntValueProto v;
    v.set_value(0);
    feed(svr::S2C_LEFT_GUILD, v);
    EXPECT_EQ(LayerManager::showSceneType(), SceneType::kBase);
    // The fixture still holds its own pointer to the layer, so this checks that the world has let
    // go of it, not that the layer is destroyed.
    EXPECT_EQ(world->legionLayer, nullptr);
}

}  // namespace

namespace {

class FieldTrialsTest : public viewstest::ViewsTest {};

TEST_F(FieldTrialsTest, TheEmptyPageStartsAtTheBottomAndCloses) {
    auto page = LayerManager::createLayer("FieldTrials");
    ASSERT_NE(page, nullptr);
    auto scroll = page->child<engine::ui::ScrollView>("scroll");
    ASSERT_NE(scroll, nullptr);
    // Checked before the clock advances: the page has to start at 100 percent, the bottom, without
    // needing a frame.
    EXPECT_FLOAT_EQ(scroll->getScrolledPercentVertical(), 100.0f);
    advance(0.1f);
    tap(*page->child("btnClose"));
    advance(0.1f);
    EXPECT_EQ(LayerManager::live("FieldTrials"), nullptr);
}

}  // namespace
