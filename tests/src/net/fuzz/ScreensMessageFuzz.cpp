// Fuzz entry for the message dispatcher with the client as a player has it: after one valid enter-game the
// main scene is up (game world, heads-up display, world map, legion and cross-war views) with screens of every
// area open over it, so that their handlers run too. The first two bytes choose a server message id of the
// id table and the rest is its body. Any error that reaches the global error handler counts as a fault, as
// does anything the sanitizers see.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "proto/MessageIds.h"
#include "src/core/app/ErrorHandler.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/HomeScene.h"
#include "src/ui/LayerManager.h"
#include "src/net/MsgCenter.h"
#include "tests/src/net/fuzz/MessageInput.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

// A few screens of each area, opened one over the other as a player opens them.
constexpr const char* kScreens[] = {
    "CommandLayer",       "TechnologyLayer",   "WarehouseLayer",      "TankFactoryLayer", "ArmyLayer",
    "EnemyStrikeLayer",   "NearbyLayer",       "ChapterLayer",        "ArenaLayer",       "EquipLayer",
    "PartsLayer",         "PersonalInfoLayer", "MilitarySchoolLayer", "TaskLayer",        "MailLayer",
    "ChatLayer",          "SocialityLayer",    "RankingLayer",        "LegoinHallLayer",  "LegoinInfoLayer",
    "LegoinWelfareLayer", "GuildWarLayer",     "DominionWar",         "CrossWarLayer",    "ActivityLayer",
    "ShopLayer",          "VipLayer",          "PackageLayer",
};

void frames(int n) {
    for (int i = 0; i < n; ++i) {
        servertest::clock().advance(1.0 / 60);
        engine::Director::instance().step(1.0f / 60);
    }
}

// The main scene for the entered player, and the screens over it. A screen that cannot open in this state
// is left out: the fuzzing is about the messages, and the errors of opening are counted apart.
void openTheClient() {
    servertest::resetMessageLayer();
    servertest::enterGame();
    auto* scene = engine::Director::instance().getRunningScene();
    if (auto bare = scene->getChildByName("HomeScene")) bare->removeFromParent();
    auto home = korvane::game_world::HomeScene::create();
    home->playMusic = [](const std::string&) {};
    scene->addChild(home);
    frames(40);
    korvane::LayerManager::popChain().stop();
    if (auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(
            korvane::LayerManager::live("GameWorldLayer"))) {
        korvane::runGuarded("fuzz legion view", [&] { world->showLegionLayer(); });
        korvane::runGuarded("fuzz cross-war view", [&] { world->showCrossWarLayer(); });
    }
    for (const char* name : kScreens) korvane::runGuarded(name, [&] { korvane::LayerManager::createLayer(name); });
    frames(10);
    std::fprintf(stderr, "screens fuzz: %zu screens open over the main scene, %d failed to open\n",
                 korvane::LayerManager::stack().size(), korvane::guardedErrorCount());
    korvane::resetErrorHandler();  // what the messages then cause is what counts
    servertest::sent().clear();
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setConsoleLevel(spdlog::level::off);
    google::protobuf::SetLogHandler(nullptr);  // invalid UTF-8 in random strings is expected here
    engine::log().set_level(spdlog::level::warn);
    openTheClient();
    // The scenes leave before the process's other objects go (their listener tables among them).
    std::atexit([] { engine::Director::instance().reset(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUpOnce();
    if (!fuzzinput::deliver(data, size)) return 0;
    engine::Director::instance().step(1.0f / 60);  // what the handlers scheduled runs too
    if (korvane::guardedErrorCount() != 0) std::abort();
    servertest::sent().clear();
    // Screens close and popups pile up: open everything again now and then.
    static unsigned runs = 0;
    if (++runs % 2048 == 0) openTheClient();
    return 0;
}
