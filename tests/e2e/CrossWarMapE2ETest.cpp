// The war map after a device login against the cross-war scenario (an active war, its status and one room):
// the start-up popups closed (the season notice among them), the display's cross-war button, fast entry into
// the only room by the real room list, the map drawn headless with its forts and the mini-map in their holders'
// colours, and the fort details, troop list and war news it opens, filled for its room and fort.
#include <SDL.h>

#include <filesystem>

#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarLegionColorManager.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarMilitaryBase.h"
#include "src/features/cross_war/CrossWarThumbnail.h"
#include "src/features/cross_war/CrossWarTroopList.h"
#include "src/core/model/Player.h"
#include "support/Screenshot.h"
#include "tests/e2e/DeviceLogin.h"

namespace {

using korvane::LayerManager;

class CrossWarMapE2ETest : public e2etest::DeviceLoginTest {
protected:
    testserver::TestServerOptions serverOptions() override {
        auto o = DeviceLoginTest::serverOptions();
        o.scenarioFile = testsupport::sourceDir() / "testserver/scenarios/crosswar.json";
        return o;
    }
    // Closes whatever the start-up queue shows until it has shown everything; true when the season notice was
    // among them.
    static bool closeStartupPopups() {
        bool notice = false;
        for (int round = 0; round < 30; ++round) {
            for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "Popup11",
                                     "PopGetMonthlyCardReward", "PopGetWeeklyCardReward", "CrossWarPopupNotice"}) {
                if (auto popup = LayerManager::getModal(name)) {
                    notice = notice || std::string(name) == "CrossWarPopupNotice";
                    popup->removeFromParent();
                    LayerManager::popChainResume();
                } else if (LayerManager::isShowing(name)) {
                    LayerManager::removeLayer(name);
                }
            }
            seconds(0.1f);
        }
        return notice;
    }
};

engine::Color3B pixelAt(const std::string& file, engine::Vec2 at) {
    SDL_Surface* loaded = engine::loadSurfaceFromFile(file);
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto visible = engine::Director::instance().getVisibleSize();
    const int x = static_cast<int>(at.x * static_cast<float>(s->w) / visible.width);
    const int y = s->h - 1 - static_cast<int>(at.y * static_cast<float>(s->h) / visible.height);
    engine::Color3B c;
    if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        c = {p[0], p[1], p[2]};
    }
    SDL_FreeSurface(s);
    return c;
}

engine::Color3B colourOf(std::uint32_t id) {
    return {static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8 & 0xFF),
            static_cast<std::uint8_t>(id & 0xFF)};
}

int distance2(engine::Color3B a, engine::Color3B b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

TEST_F(CrossWarMapE2ETest, TheCrossWarButtonEntersTheOnlyRoomAndTheMapShowsItsHolders) {
    const e2etest::MissingArt missing;  // the map asks for no art that nothing provides
    const auto r = e2etest::useHeadlessRenderer();
    ASSERT_NE(r, nullptr);
    ASSERT_NO_FATAL_FAILURE(deviceLoginToHome());
    EXPECT_TRUE(closeStartupPopups());  // the season notice opened: the war is active
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    korvane::LayerManager::removeLoadingEx("ack");
    ASSERT_NE(korvane::Player::instance().charInfo->crosswaractive(), 0);

    ASSERT_TRUE(tapDisplayButton("btnCrossWar", 1.0f));
    // The room list enters its only room at once on the server's list and closes itself.
    auto gw = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    ASSERT_NE(gw, nullptr);
    ASSERT_TRUE(frames([&] { return gw->crossWarLayer && !LayerManager::isShowing("CrossWarSelectRoom"); }));
    auto map = std::dynamic_pointer_cast<korvane::CrossWarLayer>(gw->crossWarLayer);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isVisible());
    ASSERT_TRUE(map->roomId().has_value());
    // The whole-map brief names the holders.
    ASSERT_TRUE(frames([&] { return !map->scoreRows().empty(); }));
    seconds(0.6f);
    korvane::LayerManager::removeLoadingEx("ack");

    // The map centred on a held fort, with the mini-map and the score list beside it.
    int held = -1;
    for (const auto& [id, base] : map->militaryBases())
        if (base->guideInfo() && base->guideInfo()->lastwinnerguildid() > 0 && held < 0) held = id;
    ASSERT_GE(held, 0);
    map->moveToCrossWarMilitaryBaseById(held);
    seconds(0.7f);
    const std::string file = testsupport::shootFrame(*r, "crosswar_map.png",
                                                     [] { engine::Director::instance().step(0.016f); });
    ASSERT_FALSE(file.empty());
    const std::string path = std::filesystem::absolute(file).string();
    EXPECT_GT(e2etest::colours(path), 50u);

    // Every held fort's mini-map mark shows its holder's colour.
    auto colours = korvane::CrossWarLegionColorManager::create();
    int checked = 0;
    for (const auto& [id, base] : map->militaryBases()) {
        const auto& info = base->guideInfo();
        const auto mark = map->thumbnail()->mark(id);
        if (!info || !mark || info->lastwinnerguildid() <= 0) continue;
        const auto want = colourOf(
            colours->getColorWithColoridFromServer(info->colorid(), info->lastwinnerguildid()).value_or(0xFFFFFF));
        const auto seen = pixelAt(
            path, mark->convertToWorldSpace({mark->getContentSize().width / 2, mark->getContentSize().height / 2}));
        EXPECT_LT(distance2(seen, want), 40 * 40 * 3)
            << "fort " << id << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b) << " seen "
            << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // The screens the map opens get its room and fort, and read the holder from its fort button. Fort 32 is
    // the own legion's, held by the player's troop.
    constexpr int kOwnFort = 32;
    map->onFortTapped(kOwnFort);
    auto fort = std::dynamic_pointer_cast<korvane::CrossWarMilitaryBaseInfoLayer>(
        LayerManager::live("CrossWarMilitaryBaseInfoLayer"));
    ASSERT_NE(fort, nullptr);
    EXPECT_EQ(fort->roomId(), *map->roomId());
    EXPECT_EQ(fort->fortId(), kOwnFort);
    ASSERT_NE(map->fortBrief(kOwnFort), nullptr);
    auto holder = fort->child<engine::ui::Text>("labCurGuild");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getString(), korvane::CrossWarMilitaryBaseInfoLayer::holderText(map->fortBrief(kOwnFort)));
    EXPECT_NE(holder->getString(), korvane::TT(korvane::txt::generals::NoneText).text());
    EXPECT_TRUE(frames([&] { return !fort->rows().empty(); }));
    LayerManager::removeLayer("CrossWarMilitaryBaseInfoLayer");

    map->openTroopList();
    auto troops = std::dynamic_pointer_cast<korvane::CrossWarTroopList>(LayerManager::live("CrossWarTroopList"));
    ASSERT_NE(troops, nullptr);
    EXPECT_TRUE(frames([&] { return !troops->troops().empty(); }));
    LayerManager::removeLayer("CrossWarTroopList");

    // The war news asks once for the room's news and once for the battle mails; the answers (and the mail
    // counts they bring) ask nothing more.
    server->game().clearReceived();
    map->openNews();
    auto news = std::dynamic_pointer_cast<korvane::CrossWarMilitaryLayer>(LayerManager::live("CrossWarMilitaryLayer"));
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(frames([&] { return !news->newsList()->getItems().empty() && !news->mails().empty(); }));
    seconds(1.5f);
    EXPECT_EQ(server->game().received("C2S_MAIL_GET_LIST").size(), 1u);
    EXPECT_EQ(server->game().received("C2S_CROSS_ROOM_GET_MILITARY_INFO").size(), 1u);
    EXPECT_FALSE(
        testsupport::shootFrame(*r, "crosswar_news.png", [] { engine::Director::instance().step(0.016f); }).empty());
    tap(*news->child("btnTab2"));
    EXPECT_EQ(news->tab(), 2);
    EXPECT_TRUE(news->mailList()->isVisible());
    EXPECT_EQ(news->mailList()->getItems().size(), news->mails().size());
    seconds(0.3f);
    EXPECT_FALSE(testsupport::shootFrame(*r, "crosswar_battle_mails.png", [] {
                     engine::Director::instance().step(0.016f);
                 }).empty());
    tap(*news->child("btnReturn"));
    EXPECT_TRUE(frames([] { return !LayerManager::isShowing("CrossWarMilitaryLayer"); }, 60));
    EXPECT_EQ(missing.lines(), std::vector<std::string>{});
    engine::Director::instance().setRenderer(nullptr);
}

}  // namespace
