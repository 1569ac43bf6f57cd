// The client's busy screens as a player meets them, in one run: the client's own start-up and device login
// in this process, drawn by SDL's software renderer at 640x960 headless as a run without a GPU draws, against
// the built test server (real HTTP, a real socket). Only what the program itself does is left out: its frame
// pacing (the frames here run back to back, each a 1/60 s step of the game's clock).
//
// World map pan: the world view reached as the display's scene button reaches it, dragged by one finger in
// strokes that turn a little each time (so the map keeps showing new ground and asks the server for new areas).
// Battle: mission 1-1 fought at the test server, its playback played from the server's report as the mission
// screen opens it, and opened again from the same report whenever it ends.
// Each frame is paired with the bare cost of drawing the screen once (one 640x960 picture copied onto a software
// surface of its own), alternating. Counters: "ms_median" and "ms_p95" a frame, "fps" the frames a second the
// median allows (the aim: 60, 16.7 ms), "ratio" = the frame / the bare full-screen draw, "drawn_pct" the share of
// the screen drawn a frame.
//
// Floods: a mail list of 1,000 and 16,000 report briefs into the open mailbox, 100 and 1,000 chat lines of
// 4 KB into the open chat, each against the bare parse and draw (see flood below).
//
// Memory: every area's screen opened by its registered name (as the display and the areas' own buttons open
// them), shown for a second and closed, the base, outside and world views and the battle above included; then
// the main scene again; all of it for several rounds, as a long session visits the areas again and again.
// "rss_mb" right after the last round, "rss_idle_mb" once the pictures no screen drew for the director's idle
// time have been given back (the aim: under 160 MB), "rss_idle_first_mb" the same after the first round,
// "growth_mb_per_round" what each later round kept, "rss_home_mb" at the main scene before any visit,
// "textures_mb" the pictures' pixels still held then.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/Alternating.h"
#include "bench/src/main/BareScreen.h"
#include "bench/src/main/BenchPrograms.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "native/Msg.h"
#include "proto/MessageIds.h"
#include "src/main/ClientWiring.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/Startup.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/mail/MailLayer.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/SceneViews.h"
#include "src/features/login/LoginScene.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/net/MsgCenter.h"
#include "src/net/requests/TroopRequests.h"

namespace {

using korvane::LayerManager;
using korvanebench::Steady;

constexpr float kFrame = 1.0f / 60;

// The client of the whole run, logged in at its main scene; null when it could not get there (the reason logged).
class Client {
public:
    static Client* get() {
        static std::unique_ptr<Client> client = [] {
            auto c = std::unique_ptr<Client>(new Client);
            return c->start() ? std::move(c) : nullptr;
        }();
        return client.get();
    }

    // One frame of the game's clock, as the program's loop runs it (input, network, HTTP, timers, drawing).
    static void step() { engine::Director::instance().step(kFrame); }
    // Frames for `seconds` of the game's clock, kept to the wall clock (the server answers in real time).
    static void seconds(double s) {
        const auto start = Steady::now();
        const int n = static_cast<int>(s * 60);
        for (int i = 1; i <= n; ++i) {
            step();
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / 60));
        }
    }
    // Frames kept to the wall clock until `done`, for at most `most` seconds.
    static bool until(const std::function<bool()>& done, double most = 20) {
        const auto start = Steady::now();
        for (int i = 1; !done(); ++i) {
            if (korvanebench::since(start) > most) return false;
            step();
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / 60));
        }
        return true;
    }
    static std::shared_ptr<korvane::GameWorldLayer> world() {
        return std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    }
    // The main scene with nothing over it: the start-up popups, the guide and every stacked screen closed.
    static void quiet() {
        LayerManager::popChain().stop();
        for (const char* name : {"DailyBonusLayer", "FirstChargePop", "SecondDayLogin", "Popup11",
                                 "PopGetMonthlyCardReward", "PopGetWeeklyCardReward", "CrossWarPopupNotice"})
            if (auto popup = LayerManager::getModal(name)) popup->removeFromParent();
        for (const auto& name : std::vector<std::string>(LayerManager::stack()))
            if (name != "HomeLayer" && name != "GameWorldLayer") LayerManager::removeLayer(name);
        if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    }

    engine::SdlRenderer& renderer() { return *renderer_; }
    double homeResidentMb = 0;

private:
    Client() = default;

    bool start() {
        const std::string server = korvanebench::service();
        if (server.empty()) return fail("the test server did not start");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_Init(SDL_INIT_EVENTS);
        engine::setConsoleLevel(spdlog::level::warn);
        engine::SdlRenderer::Options ro;
        ro.width = 640;
        ro.height = 960;
        ro.headless = true;
        renderer_ = engine::SdlRenderer::create(ro);
        if (!renderer_) return fail("no headless renderer");
        const auto folder = std::filesystem::temp_directory_path() / ("korvane-busy-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        engine::FileUtils::instance().setWritablePath(folder.string() + "/");
        auto& director = engine::Director::instance();
        director.setWindowSize(640, 960);
        director.setRenderer(renderer_);
        director.setDrawOnlyOnChange(true);
        director.addFramePoller(engine::Director::Stage::Http, "http", [] { engine::HttpClient::instance().poll(); });
        director.addFramePoller(engine::Director::Stage::Http, "auto-login", [this] {
            if (auto view = LayerManager::getCurrentScene())
                if (auto notice = view->getChildByName("AnnouncementLayer")) notice->removeFromParent();
            autoLogin_.step();
        });
        korvane::Global.serviceAddressOverride = server;
        // As the program starts from the source folder: "res/..." names find the shipped resources.
        korvane::StartupOptions o;
        o.resRoot = std::string(KORVANE_SOURCE_DIR) + "/res";
        o.appRoot = std::string(KORVANE_SOURCE_DIR) + "/";
        engine::FileUtils::instance().setPrefixFolder("res/", o.resRoot + "/");
        o.loadServices = [] {
            korvane::MsgCenter::load();
            LayerManager::init();
            korvane::SDK::load();
        };
        o.configureEngine = [] {
            auto size = engine::Director::instance().getVisibleSize();
            korvane::visibleScreen() = {size.width, size.height};
        };
        korvane::wireClient();
        if (!korvane::runStartup(o)) return fail("start-up failed");
        if (!until([] { return engine::Director::instance().findSceneView("HomeScene") != nullptr; }, 60))
            return fail("the device login did not reach the main scene");
        seconds(1.0);
        quiet();
        seconds(1.0);
        homeResidentMb = korvanebench::residentMb("self");
        return true;
    }
    bool fail(const std::string& why) {
        engine::log().error("busy screens benchmark: {}", why);
        return false;
    }

    std::shared_ptr<engine::SdlRenderer> renderer_;
    korvane::AutoLogin autoLogin_;
};

// Frame times of the path and the screen share it drew, to counters.
class FrameSamples {
public:
    void time(const std::function<void()>& frame) {
        const auto& counts = engine::Director::instance().getFrameCounts();
        const double drawn = counts.drawnShare;
        const auto t0 = Steady::now();
        frame();
        ms_.push_back(1000 * korvanebench::since(t0));
        drawn_ += counts.drawnShare - drawn;
    }
    void report(benchmark::State& state, const korvanebench::AlternatingTimes& times) const {
        if (ms_.empty()) return;
        auto sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        state.counters["ms_median"] = median;
        state.counters["ms_p95"] = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
        state.counters["ms_max"] = sorted.back();
        state.counters["fps"] = 1000 / median;
        state.counters["ratio"] = times.ratio();
        state.counters["bare_ms"] = 1000 * times.baselineSeconds / static_cast<double>(state.iterations());
        state.counters["drawn_pct"] = 100 * drawn_ / static_cast<double>(ms_.size());
    }

private:
    std::vector<double> ms_;
    double drawn_ = 0;
};

// One finger on the map in strokes of 30 frames of 14 px, each stroke turned 0.7 radians from the last: the map
// travels a loose circle and keeps bringing in ground it has not shown.
class Finger {
public:
    void frame() {
        auto& touches = engine::Director::instance().getEventDispatcher();
        if (frame_ == 0) {
            at_ = {320, 480};
            touches.dispatchTouches(engine::TouchPhase::Began, {{id_, at_}});
        }
        at_ += engine::Vec2(std::cos(angle_), std::sin(angle_)) * 14;
        touches.dispatchTouches(engine::TouchPhase::Moved, {{id_, at_}});
        if (++frame_ == kStroke) {
            touches.dispatchTouches(engine::TouchPhase::Ended, {{id_, at_}});
            frame_ = 0;
            ++id_;
            angle_ += 0.7f;
        }
    }

private:
    static constexpr int kStroke = 30;
    int frame_ = 0, id_ = 5000;
    float angle_ = 0;
    engine::Vec2 at_;
};

// A picture of the next frame into KORVANE_SHOT_DIR, when set, to look at what was timed.
void shoot(Client& client, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SHOT_DIR");
    if (!folder) return;
    client.renderer().requestScreenshot(std::string(folder) + "/" + name);
    Client::step();
}

void BM_WorldMapPan(benchmark::State& state) {
    auto* client = Client::get();
    if (!client) return state.SkipWithError("the client did not reach its main scene (see the log)");
    Client::quiet();
    LayerManager::changeScene(korvane::SceneType::kOutSide);
    Client::seconds(0.5);
    LayerManager::changeScene(korvane::SceneType::kWorld);
    auto world = Client::world();
    auto view = world ? world->worldLayer : nullptr;
    if (!view || !Client::until([&] { return view->isVisible() && view->cellCount() > 0 && view->queuedNodes() == 0; }))
        return state.SkipWithError("the world map showed no area");
    Client::seconds(1.0);
    if (auto* scene = engine::Director::instance().getRunningScene()) scene->removeChildByName("guideNode");
    Finger finger;
    for (int i = 0; i < 120; ++i) {  // its first strokes: the tiles' pictures decoded, the pools filled
        finger.frame();
        Client::step();
    }
    korvanebench::BareScreen bare;
    FrameSamples samples;
    const auto times = korvanebench::alternating(
        state,
        [&] {
            samples.time([&] {
                finger.frame();
                Client::step();
            });
        },
        [&] { bare.draw(); });
    samples.report(state, times);
    shoot(*client, "busy_world_pan.png");
    state.counters["cells"] = static_cast<double>(view->cellCount());
    Client::seconds(1.0);  // the glide ends, the last areas come in
    LayerManager::changeScene(korvane::SceneType::kBase);
    Client::seconds(0.5);
}
BENCHMARK(BM_WorldMapPan)->Iterations(600)->Unit(benchmark::kMillisecond);

std::shared_ptr<korvane::BattleLayer> battle() {
    return std::dynamic_pointer_cast<korvane::BattleLayer>(LayerManager::live("BattleLayer"));
}

void BM_BattlePlayback(benchmark::State& state) {
    auto* client = Client::get();
    if (!client) return state.SkipWithError("the client did not reach its main scene (see the log)");
    Client::quiet();
    // The report as the mission screen receives it, and the playback it opens.
    engine::Value report;
    const auto token = korvane::EventDispatcher::ListenerId::token("busy-bench-battle");
    korvane::globalDispatcher().addEventListener(
        svr::S2C_INSTANCE_BATTLE_FINISHED, token,
        [&](korvane::EventDispatcher&, const korvane::EventDispatcher::Args& a) {
            if (!a.empty()) report = a[0];
        });
    korvane::ProtoBuilder::sendC2SEnterInstance(10101, true, {{0, 100001, 24}, {1, 100101, 15}}, {});
    const bool answered = Client::until([&] { return !report.isNull(); });
    korvane::globalDispatcher().removeEventListener(svr::S2C_INSTANCE_BATTLE_FINISHED, token);
    if (!answered) return state.SkipWithError("the test server sent no battle report");
    const auto& player = korvane::Player::instance();
    const std::string attacker = player.charInfo ? player.charInfo->name() : std::string();
    auto open = [&] {
        LayerManager::exitBattle();
        LayerManager::showBattle(report, attacker, "1-1");
    };
    open();
    if (!battle()) return state.SkipWithError("the battle playback did not open");
    // A first playback to its end: its pictures decoded; and its length in frames.
    int length = 0;
    while (battle() && !battle()->battleEnded() && length < 60 * 120) {
        Client::step();
        ++length;
    }
    open();
    korvanebench::BareScreen bare;
    FrameSamples samples;
    int replays = 0;
    const auto times = korvanebench::alternating(
        state,
        [&] {
            if (!battle() || battle()->battleEnded()) {
                open();
                ++replays;
            }
            samples.time(&Client::step);
        },
        [&] { bare.draw(); });
    samples.report(state, times);
    shoot(*client, "busy_battle.png");
    state.counters["length_frames"] = length;
    state.counters["replays"] = replays;
    LayerManager::exitBattle();
    LayerManager::removeLayer("ResultLayer");
    Client::seconds(0.5);
}
BENCHMARK(BM_BattlePlayback)->Iterations(1500)->Unit(benchmark::kMillisecond);

// A server message that fills an open screen's list, through the client's entry point, and the frame after
// it, against the bare cost of the same: protobuf's parse of the bodies and the full-screen draw. Each
// iteration first gives the screen an empty list (untimed), so every timed delivery fills it anew.
// Counters: "ms" a delivery and its frame, "bare_ms", "ratio", "us_per_row" (flat when a row costs the same
// however many come), "rows_built" the row nodes the list holds after it.
struct FloodTimes {
    double pathSeconds = 0, bareSeconds = 0;
    void report(benchmark::State& state, double rows, double built) const {
        const auto n = static_cast<double>(state.iterations());
        state.counters["ms"] = 1000 * pathSeconds / n;
        state.counters["bare_ms"] = 1000 * bareSeconds / n;
        state.counters["ratio"] = pathSeconds / bareSeconds;
        state.counters["us_per_row"] = 1e6 * pathSeconds / n / rows;
        state.counters["rows_built"] = built;
    }
};

template <class Empty, class Path, class Bare>
FloodTimes flood(benchmark::State& state, Empty&& empty, Path&& path, Bare&& bare) {
    FloodTimes t;
    bool pathFirst = true;
    for (auto _ : state) {
        empty();
        for (int k = 0; k < 2; ++k) {
            const bool runPath = (k == 0) == pathFirst;
            const auto t0 = Steady::now();
            if (runPath) path();
            else bare();
            (runPath ? t.pathSeconds : t.bareSeconds) += korvanebench::since(t0);
        }
        pathFirst = !pathFirst;
    }
    return t;
}

void deliver(int id, const std::string& body) { korvane::MsgCenter::instance().processServerMessage(id, body); }

// Report briefs into the open mailbox's report tab, in one mail list (the server sends a box whole).
void BM_MailListIntoOpenMailbox(benchmark::State& state) {
    auto* client = Client::get();
    if (!client) return state.SkipWithError("the client did not reach its main scene (see the log)");
    Client::quiet();
    const int rows = static_cast<int>(state.range(0));
    korvane::proto::MailListProto list, none;
    list.set_mailboxid(2);
    none.set_mailboxid(2);
    for (int i = 0; i < rows; ++i) {
        auto* b = list.add_mailbriefs();
        b->set_mailid(900000000 + i);
        b->set_type(4);  // a report on an attacked base
        b->set_status(i % 3 == 0 ? 0 : 1);
        b->set_time(1'790'000'000'000 - 60'000LL * i);
        b->set_extraparam1(std::to_string(1 + i % 30));
        b->set_extraparam2("Commander " + std::to_string(i));
    }
    const std::string body = list.SerializeAsString(), empty = none.SerializeAsString();
    auto mailbox = std::dynamic_pointer_cast<korvane::MailLayer>(
        LayerManager::createLayer("MailLayer", nullptr, engine::Value::record({})));
    if (!mailbox) return state.SkipWithError("the mailbox did not open");
    Client::seconds(1.0);
    mailbox->switchToPage(korvane::MailLayer::REP_LIST);
    korvanebench::BareScreen bare;
    const double before = korvanebench::residentMb("self");
    const auto times = flood(
        state,
        [&] {
            deliver(svr::S2C_MAIL_LIST, empty);
            Client::step();
        },
        [&] {
            deliver(svr::S2C_MAIL_LIST, body);
            Client::step();
        },
        [&] {
            korvane::proto::MailListProto parsed;
            parsed.ParseFromString(body);
            benchmark::DoNotOptimize(parsed.mailbriefs_size());
            bare.draw();
        });
    shoot(*client, "busy_mailbox_flood.png");
    auto shown = mailbox->child<engine::ui::ListView>("list");
    times.report(state, rows, shown ? static_cast<double>(shown->getItems().size()) : 0);
    state.counters["rss_added_mb"] = korvanebench::residentMb("self") - before;
    LayerManager::removeLayer("MailLayer");
    Client::seconds(0.5);
}
BENCHMARK(BM_MailListIntoOpenMailbox)->Arg(1000)->Arg(16000)->Iterations(3)->Unit(benchmark::kMillisecond);

// World chat lines of about 4 KB each into the open chat, all before one frame (as a busy server sends
// them), and then that frame.
void BM_ChatLinesIntoOpenChat(benchmark::State& state) {
    auto* client = Client::get();
    if (!client) return state.SkipWithError("the client did not reach its main scene (see the log)");
    Client::quiet();
    const int lines = static_cast<int>(state.range(0));
    std::string words;
    while (words.size() < 4000) words += "armour column north of the iron mine, hold until the second wave ";
    std::vector<std::string> bodies;
    for (int i = 0; i < lines; ++i) {
        korvane::proto::S2CTalkProto talk;
        talk.set_channeltype(0);
        talk.set_sendplayerid(600000 + i % 50);
        talk.set_recvplayerid(0);
        talk.set_sendplayername("Commander " + std::to_string(i % 50));
        talk.set_msg(R"({"vip":2,"icon":3,"msg":[{"type":0,"str":")" + std::to_string(i) + " " + words + R"("}]})");
        bodies.push_back(talk.SerializeAsString());
    }
    auto chat = std::dynamic_pointer_cast<korvane::ChatLayer>(
        LayerManager::createLayer("ChatLayer", nullptr, engine::Value::record({{"channelType", 0}})));
    if (!chat) return state.SkipWithError("the chat did not open");
    Client::seconds(1.0);
    korvanebench::BareScreen bare;
    const auto times = flood(
        state, [] { Client::step(); },
        [&] {
            for (const auto& b : bodies) deliver(svr::S2C_TALK, b);
            Client::step();
        },
        [&] {
            for (const auto& b : bodies) {
                korvane::proto::S2CTalkProto parsed;
                parsed.ParseFromString(b);
                benchmark::DoNotOptimize(parsed.msg().size());
            }
            bare.draw();
        });
    shoot(*client, "busy_chat_flood.png");
    times.report(state, lines, static_cast<double>(chat->bubbles().size()));
    LayerManager::removeLayer("ChatLayer");
    Client::seconds(0.5);
}
BENCHMARK(BM_ChatLinesIntoOpenChat)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every area's screen, opened with the arguments the display or the area's own buttons give it.
struct AreaScreen {
    const char* name;
    bool record;  // a record of arguments (empty) or none
};
constexpr AreaScreen kAreaScreens[] = {
    {"ChapterLayer", true},
    {"ArmyLayer", true},
    {"EquipLayer", true},
    {"MilitarySchoolLayer", false},
    {"MailLayer", true},
    {"PackageLayer", true},
    {"TaskLayer", true},
    {"SocialityLayer", true},
    {"BufferLayer", true},
    {"RankingLayer", true},
    {"SettingLayer", true},
    {"ShopLayer", true},
    {"VipLayer", true},
    {"ActivityLayer", true},
    {"PersonalInfoLayer", true},
    {"LegoinLayer", true},
    {"PartsLayer", true},
    {"ArenaLayer", true},
    {"TechnologyLayer", true},
    {"ChatLayer", true},
    {"CrossWarSelectRoom", true},
    {"DominionWar", false},
    {"PopupLittleHelper", true},
    {"AttackFortressLayer", true},
    {"GeneralRecruitLayer", true},
    {"EquipStorageLayer", true},
    {"BuyCoinLayer", true},
};

void BM_ResidentAfterEveryArea(benchmark::State& state) {
    auto* client = Client::get();
    if (!client) return state.SkipWithError("the client did not reach its main scene (see the log)");
    const int rounds = static_cast<int>(state.range(0));
    double after = 0, idle = 0, firstIdle = 0, textures = 0;
    int opened = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Client::quiet();
            for (auto type : {korvane::SceneType::kOutSide, korvane::SceneType::kWorld, korvane::SceneType::kBase}) {
                LayerManager::changeScene(type);
                Client::seconds(1.0);
            }
            for (const auto& screen : kAreaScreens) {
                if (!LayerManager::isRegistered(screen.name)) continue;
                const auto args = screen.record ? engine::Value::record({}) : engine::Value();
                if (LayerManager::createLayer(screen.name, LayerManager::live("GameWorldLayer"), args)) ++opened;
                Client::seconds(1.0);
                Client::quiet();
                Client::seconds(0.2);
            }
            Client::seconds(2.0);
            after = korvanebench::residentMb("self");
            // The director's idle time on the main scene, run unpaced: its frames are mostly unchanged.
            for (int i = 0; i < static_cast<int>((engine::Director::kTextureIdleSeconds + 6) * 60); ++i) Client::step();
            Client::seconds(1.0);
            idle = korvanebench::residentMb("self");
            if (round == 0) firstIdle = idle;
        }
        textures = static_cast<double>(engine::TextureCache::instance().residentBytes()) / (1 << 20);
    }
    state.counters["textures_mb"] = textures;

    state.counters["rss_home_mb"] = client->homeResidentMb;
    state.counters["rss_mb"] = after;
    state.counters["rss_idle_mb"] = idle;
    state.counters["rss_idle_first_mb"] = firstIdle;
    // What each round after the first kept: near 0 when closed screens give back what they held.
    state.counters["growth_mb_per_round"] = rounds > 1 ? (idle - firstIdle) / (rounds - 1) : 0.0;
    state.counters["screens"] = opened;
    state.counters["kept_copies_mb"] = static_cast<double>(client->renderer().keptCopyStats().bytes) / (1 << 20);
}
BENCHMARK(BM_ResidentAfterEveryArea)->ArgName("rounds")->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
