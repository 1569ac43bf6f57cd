// The main scene built in-process for the test server's default player: the enter-game record of the
// default scenario enters the model, the home scene opens the game world on the base, and a headless
// screenshot of it is taken to look at.
#include <gtest/gtest.h>

#include "support/Screenshot.h"

#include <SDL_image.h>

#include <filesystem>
#include <map>

#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/Startup.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/home/HomeLayer.h"
#include "src/core/model/Enums.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "testserver/Scenario.h"
#include "tests/src/features/game_world/GameWorldFixture.h"
#include "tests/e2e/PictureChecks.h"

namespace {

using e2etest::busyShare;
using korvane::LayerManager;
using OutSidePlot = korvane::game_world::OutSideLayer::Plot;

// The default scenario's enter-game record, as the server would send it to a player named "Steel".
std::shared_ptr<korvane::CharInfoProto> defaultRecord() {
    const auto scenario = testserver::Scenario::load(testserver::Scenario::defaultFile());
    testserver::Account account;
    account.passport = "e2e";
    account.character = testserver::Character{1001, "Steel", 1};
    for (const auto& rule : scenario.requests.at("C2S_LOGIN"))
        for (const auto& m : rule.reply)
            if (m.message == "S2C_ENTERGAMERET") {
                korvane::proto::EnterGameRetProto ret;
                if (!ret.ParseFromString(testserver::encodeScenarioMessage(m, account).body)) return nullptr;
                return std::make_shared<korvane::CharInfoProto>(ret.entergamechar());
            }
    return nullptr;
}

engine::Rect screenBox(const engine::Node& n) {
    const auto a = n.convertToWorldSpace({0, 0});
    const auto b = n.convertToWorldSpace({n.getContentSize().width, n.getContentSize().height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// At the design size and on a taller phone.
class HomeSceneE2ETest : public gameworldtest::GameWorldTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        engine::Director::instance().setWindowSize(640, GetParam());  // after the fixture's reset of the director
        // The game's own pictures and sheets, found as the client finds them, so the pictures show the art.
        const std::string res = (testsupport::sourceDir() / "res").string();
        for (const auto& path : korvane::resourceSearchPaths(korvane::HOT_UPDATE_ROOT(), "", "en", res))
            engine::FileUtils::instance().addSearchPath(path);
        korvane::buildTextureIndex();
        const auto size = engine::Director::instance().getVisibleSize();
        korvane::visibleScreen() = {size.width, size.height};
    }
    void TearDown() override {
        GameWorldTest::TearDown();
        engine::Director::instance().setWindowSize(640, 960);
    }
    static std::string shot(const std::string& name) { return name + "_640x" + std::to_string(GetParam()) + ".png"; }
};

TEST_P(HomeSceneE2ETest, MainSceneShowsTheBaseWithItsSites) {
    auto record = defaultRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->buildings().buildings_size(), 9);
    // The nine base buildings come first, each on the site that takes its type.
    const int siteTypes[9] = {6, 8, 8, 9, 7, 10, 11, 11, 12};
    for (int i = 0; i < 9; ++i) {
        const auto& b = record->buildings().buildings(i);
        EXPECT_EQ(b.positionid(), i + 1) << b.instid();
        EXPECT_EQ(b.id(), siteTypes[i]) << b.instid();
    }
    // A legion holding the protected super castle while the cross-server war runs: beside the march button the
    // castle bonus stands in the tip column, and the cross-war badge shows.
    record->set_guildid(12);
    record->mutable_empiremainbldginfo()->set_status(korvane::mdl::EmpireBldgStatus::Protected);
    record->mutable_empiremainbldginfo()->set_lastwinnerguildid(12);
    record->set_crosswaractive(korvane::mdl::CrossWarStatus::STARTED);
    korvane::Player::instance().onEnterGameRet(record);

    const auto r = e2etest::useHeadlessRenderer(GetParam());
    ASSERT_NE(r, nullptr);

    // The home scene takes the fixture's scene view's place.
    view->removeFromParent();
    auto home = korvane::game_world::HomeScene::create();
    home->playMusic = [](const std::string&) {};
    scene().addChild(home);
    advance(0.7f);
    LayerManager::removeLoadingEx("ack");
    // The start-up popups are not what this picture is about.
    LayerManager::popChain().stop();
    LayerManager::removeAllLayers();
    for (auto& c : std::vector<engine::NodePtr>(home->getChildren()))
        if (c->getLocalZOrder() == LayerManager::kModalZOrder) c->removeFromParent();
    advance(0.1f);
    auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->baseLayer->isVisible());
    EXPECT_EQ(world->baseLayer->sites().size(), 14u);
    for (int i = 0; i < 8; ++i) {
        const auto& site = world->baseLayer->site(i + 1);
        const auto& b = record->buildings().buildings(i);
        EXPECT_EQ(site.instId, b.instid());
        if (site.level) {
            EXPECT_EQ(site.level->getString(), std::to_string(b.level())) << site.name;
        }
    }
    // Every row of tanks shows the player's tanks of its type with their counts; entry 6 the best special one.
    std::map<int, std::int64_t> atBase;
    for (const auto& t : record->tanksatbase().tanks()) atBase[t.id()] = t.count();
    const auto& rows = world->baseLayer->tankRows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        int shownInRow = 0;
        for (const auto& e : rows[row]) {
            ASSERT_NE(e.img, nullptr) << e.name;
            const bool held = e.id != 0 && atBase.count(e.id) && atBase.at(e.id) > 0;
            EXPECT_EQ(e.img->isVisible(), held) << e.name;
            if (!held) continue;
            ++shownInRow;
            EXPECT_EQ(e.labNum->getString(), std::to_string(atBase.at(e.id))) << e.name;
        }
        EXPECT_GT(shownInRow, 0) << "row " << row + 1;
    }
    const int specials[4] = {100007, 0, 100206, 0};  // the ace outranks the elite beside it in row 1
    for (std::size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(rows[row].back().id, specials[row]) << row + 1;
    // Every outside building stands on an open plot of its kind.
    const auto& out = *world->outSideLayer;
    int outside = 0, shown = 0;
    for (const auto& b : record->buildings().buildings()) outside += b.id() >= 1 && b.id() <= 5 ? 1 : 0;
    auto count = [&](const OutSidePlot& p) { shown += p.build && p.btn->isVisible() ? 1 : 0; };
    for (const auto& p : out.fields()) count(p);
    for (const auto& p : out.sis()) count(p);
    count(out.gem());
    EXPECT_GT(outside, 0);
    EXPECT_EQ(shown, outside);
    // The tip column and the badge keep clear of the display's activity icons.
    auto hud = std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer);
    ASSERT_NE(hud, nullptr);
    const auto tips = home->tipButtons->getButtons();
    ASSERT_EQ(tips.size(), 2u) << "the march button and the castle bonus";
    std::vector<engine::NodePtr> beside = tips;
    if (auto cross = hud->btnCrossWar ? hud->btnCrossWar->getChildByName("btnCrossWar") : nullptr) {
        ASSERT_TRUE(cross->isVisible());
        beside.push_back(cross);
    }
    for (const auto& b : beside)
        for (const auto& icon : hud->btns) {
            if (!icon->isVisible()) continue;
            const auto overlap = screenBox(*b).intersection(screenBox(*icon));
            EXPECT_FALSE(overlap.size.width > 0 && overlap.size.height > 0) << b->getName() << " / " << icon->getName();
        }
    step(0.016f);

    const std::string file = testsupport::shootFrame(*r, shot("home_scene_base"), [&] { step(0.016f); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, GetParam());
    EXPECT_GT(busyShare(s), 0.2);  // ground, roads and site blocks, not one flat colour
    SDL_FreeSurface(s);

    // The right-hand part of the base, the legion, the arena and the parts factory in the middle.
    world->baseLayer->scroll().jumpToPercentBothDirection({70, 50});
    step(0.016f);
    const std::string right = testsupport::shootFrame(*r, shot("home_scene_base_right"), [&] { step(0.016f); });
    EXPECT_FALSE(right.empty());

    // The outside fields where the view opens, on the first plots.
    LayerManager::changeScene(korvane::SceneType::kOutSide);
    advance(0.3f);
    const std::string outsideFile = testsupport::shootFrame(*r, shot("home_scene_outside"), [&] { step(0.016f); });
    ASSERT_FALSE(outsideFile.empty());
    s = IMG_Load(outsideFile.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_GT(busyShare(s), 0.05);  // the first plots and their buildings on the ground
    SDL_FreeSurface(s);
    home->removeFromParent();
    engine::Director::instance().reset();
}

INSTANTIATE_TEST_SUITE_P(Screens, HomeSceneE2ETest, testing::Values(960, 1136),
                         [](const testing::TestParamInfo<int>& i) { return "640x" + std::to_string(i.param); });

}  // namespace
