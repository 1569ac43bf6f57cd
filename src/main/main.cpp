// The client's entry point: parses the command line, opens the window (or the offscreen target), sets up the
// director, runs wireClient() (every layer's ports, the screen list), then the start-up sequence (search paths,
// configuration and texts, core modules, error handler, main step, which runs "LoginScene"), and stops on window
// close, on quitting, or after --frames.
#include <SDL.h>
#include <semaphore.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/DecodeAhead.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/SdlInput.h"
#include "engine/scene/StartScreen.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "src/main/AppOptions.h"
#include "src/main/ClientWiring.h"
#include "src/main/WindowWatch.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/Startup.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/LoginScene.h"
#include "src/core/config/GameSettings.h"
#include "src/net/sdk/SDK.h"
#include "src/main/screens.h"
#include "src/net/MsgCenter.h"

namespace {

// Applies the command line to the platform services and logs what they found.
void startPlatformServices(const korvane::AppOptions& opts) {
    auto& files = engine::FileUtils::instance();
    if (!opts.writableDir.empty()) files.setWritablePath(opts.writableDir);
    auto& device = engine::Device::instance();
    if (!opts.platform.empty()) device.setPlatform(opts.platform);
    if (!opts.deviceLanguage.empty()) device.setLanguage(opts.deviceLanguage);
    if (!opts.deviceRegion.empty()) device.setRegion(opts.deviceRegion);
    engine::log().info("device: platform {}, language {}, region {}", device.platform(), device.language(),
                       device.region().empty() ? "unknown" : device.region());
    engine::log().info("writable folder: {}", files.getWritablePath());
    auto store = engine::UserDefault::instance().path();
    engine::log().info("store file: {}", store.empty() ? "none (in memory)" : store);
    auto& audio = engine::Audio::instance();
    engine::log().info("audio device: {}", audio.init() ? audio.deviceName() : "none (silent)");
}

// --layout NAME.csb: the layout alone, fitted to the screen, its first timeline playing looped.
std::shared_ptr<engine::Scene> makeLayoutScene(const std::string& name, engine::Size screen) {
    try {
        auto loaded = engine::ui::LayoutReader::loadWithTimeline(name);
        loaded.root->setContentSize(screen);
        engine::ui::doLayout(*loaded.root);
        auto scene = engine::Scene::create();
        scene->addChild(loaded.root);
        if (!loaded.timeline->ranges().empty()) {
            loaded.root->runAction(loaded.timeline);
            loaded.timeline->play(loaded.timeline->ranges().begin()->first, true);
        }
        engine::log().info("showing layout {}", name);
        return scene;
    } catch (const engine::ui::LayoutError& e) {
        engine::log().error("layout: {}", e.what());
        return nullptr;
    }
}

// --screenshot-at LoginScene pictures the scene itself: once the server list is in and no announcement
// lies over it; HomeScene once no chapter poster covers the main scene.
bool readyForPicture(const std::string& scene, engine::Node& view) {
    if (scene == "HomeScene") {
        auto guide = std::dynamic_pointer_cast<korvane::GuideView>(korvane::LayerManager::isGuideNode());
        return !(guide && guide->getPosterVisable());
    }
    if (scene != "LoginScene") return true;
    auto login = dynamic_cast<korvane::LoginScene*>(&view);
    auto announcement = view.getChildByName("AnnouncementLayer");
    return (!login || login->startEnabled()) && !(announcement && announcement->isVisible());
}

// The automatic login closes the announcement as the player's OK would.
void closeAnnouncement() {
    auto view = korvane::LayerManager::getCurrentScene();
    auto announcement = view ? view->getChildByName("AnnouncementLayer") : nullptr;
    if (!announcement || !announcement->isVisible()) return;
    engine::log().info("auto login: closing the announcement");
    announcement->removeFromParent();
}

// SIGTERM and SIGINT. SDL's own handlers only queue a quit event, which a frame that is still busy never
// reads: here the loop stops at its next frame, and a frame busy past the grace ends the process from a
// watcher thread (losing only settings not yet flushed: a process that answers nothing gets no better end).
constexpr auto kStopGrace = std::chrono::seconds(3);
std::atomic<int> stopSignal{0};
sem_t stopAsked;

extern "C" void onStopSignal(int signal) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, signal)) sem_post(&stopAsked);
}

void watchStopSignals() {
    if (sem_init(&stopAsked, 0, 0) != 0) return;
    std::thread([] {
        while (sem_wait(&stopAsked) != 0) {}
        std::this_thread::sleep_for(kStopGrace);
        std::fprintf(stderr, "korvane: still busy %lld s after signal %d; ending now\n",
                     static_cast<long long>(kStopGrace.count()), stopSignal.load());
        std::_Exit(128 + stopSignal.load());
    }).detach();
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

void stopPlatformServices() {
    engine::Audio::instance().reset();
    engine::UserDefault::instance().flush();
}

korvane::StartupOptions startupOptions(const korvane::AppOptions& opts) {
    korvane::StartupOptions o;
    std::filesystem::path res = std::filesystem::path(opts.resDir).lexically_normal();
    if (!res.has_filename()) res = res.parent_path();
    o.resRoot = res.string();
    // The folder that holds res/ and the code folder.
    o.appRoot = res.has_parent_path() ? res.parent_path().string() + "/" : "";
    // Names such as "res/GameConfig.json" find the folder whatever it is called.
    engine::FileUtils::instance().setPrefixFolder("res/", o.resRoot + "/");
    // The message layer: schema, event bus, ids, request builders, player model, network entry points.
    o.loadServices = [] {
        korvane::MsgCenter::load();
        korvane::LayerManager::init();  // the start-up popup queue
        korvane::SDK::load();  // after the message layer: it routes the platform calls through the bridge
    };
    o.configureEngine = [] {
        auto size = engine::Director::instance().getVisibleSize();
        korvane::visibleScreen() = {size.width, size.height};
    };
    return o;
}

// The platform's move to the background and back: the phone's own events, and minimising on a desktop.
void handleLifecycle(const SDL_Event& e) {
    const bool window = e.type == SDL_WINDOWEVENT;
    if (e.type == SDL_APP_DIDENTERBACKGROUND || (window && e.window.event == SDL_WINDOWEVENT_MINIMIZED))
        korvane::applicationDidEnterBackground();
    if (e.type == SDL_APP_WILLENTERFOREGROUND || (window && e.window.event == SDL_WINDOWEVENT_RESTORED))
        korvane::applicationWillEnterForeground();
}

// Video drivers that show nothing: a run without --headless that gets one of them would run invisible.
bool invisibleVideoDriver(const char* driver) {
    const std::string_view d = driver ? driver : "";
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

// Opens the video subsystem for a window. False, with the reason on stderr, when no display can be opened.
bool openDisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const auto named = [](const char* variable) {
        const char* v = std::getenv(variable);
        return v && *v;
    };
    if (!asked && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "korvane: no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set);"
                             " run with --headless to draw offscreen\n");
        return false;
    }
    // Without a Wayland display SDL's Wayland probe would only print a line of its own before ours.
    if (!asked && !named("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "korvane: no display can be opened (%s); run with --headless to draw offscreen\n",
                     SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (invisibleVideoDriver(driver) && !(asked && driver && std::string_view(asked) == driver)) {
        std::fprintf(stderr,
                     "korvane: no display can be opened (DISPLAY and WAYLAND_DISPLAY name none that answers);"
                     " run with --headless to draw offscreen\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// Without a GPU, OpenGL is Mesa's software rasteriser: a thread per core, about 100 MB more and most of a
// core at rest. SDL's own software renderer draws the same frames on the main thread. A render driver named
// in SDL_RENDER_DRIVER is left as it is.
void chooseRenderDriver() {
    if (std::getenv("SDL_RENDER_DRIVER")) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return;  // a GPU's render node
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // present without a GL texture as well
    engine::log().info("no GPU render node: drawing with SDL's software renderer");
}

// The address of the account service from --server or the environment; false on a bad environment value.
bool applyServerAddress(const korvane::AppOptions& opts) {
    const char* env = std::getenv(korvane::kServerEnvironmentVariable);
    const std::string address = korvane::serverAddress(opts, env);
    if (opts.server.empty() && env && *env && !korvane::isServerAddress(address)) {
        std::fprintf(stderr, "korvane: %s takes an http:// or https:// address, not '%s'\n",
                     korvane::kServerEnvironmentVariable, env);
        return false;
    }
    korvane::Global.serviceAddressOverride = address;
    if (!address.empty()) engine::log().info("account service: {}", address);
    return true;
}

// The processor time of this thread: what a frame cost, however busy the machine is with other work.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// --frame-time: the frames' clock moves by the same step each frame, however long the frame took, as the tests'
// manual clock does; the wall clock stays the system's.
class SteppedFrameClock : public engine::Clock {
public:
    explicit SteppedFrameClock(double step) : step_(step) {}
    double monotonicSeconds() const override { return now_; }
    double wallSeconds() const override { return system_.wallSeconds(); }
    void nextFrame() { now_ += step_; }

private:
    engine::SystemClock system_;
    double step_, now_ = 0;
};

// The frames of the last stretch at rest (nothing but endless loops moving, nothing touched for a moment).
class RestFrames {
public:
    using Counts = engine::Director::FrameCounts;
    void frame(bool atRest, const Counts& now) {
        if (!atRest) {
            resting_ = false;
            return;
        }
        if (!resting_) start_ = now;  // this frame ends the last lively one
        resting_ = true;
        last_ = minus(now, start_);
    }
    const Counts& last() const { return last_; }

private:
    static Counts minus(Counts a, const Counts& b) {
        a.frames -= b.frames;
        a.whole -= b.whole;
        a.partial -= b.partial;
        a.unchanged -= b.unchanged;
        a.drawnShare -= b.drawnShare;
        a.frameSeconds -= b.frameSeconds;
        a.visitSeconds -= b.visitSeconds;
        a.rasterSeconds -= b.rasterSeconds;
        return a;
    }
    bool resting_ = false;
    Counts start_, last_;
};

// What the frames cost, for the whole run, for the scene that ran last and for its last stretch at rest.
void logFrameCounts(const engine::Director& director, const RestFrames& rest) {
    const auto window = director.getWindowSize();
    auto line = [&](const engine::Director::FrameCounts& c) {
        const double n = c.frames ? static_cast<double>(c.frames) : 1.0;
        const double ms = 1000.0 * c.frameSeconds / n;
        return fmt::format("{} frames: {} drawn whole, {} drawn in part, {} unchanged; {:.0f} pixels drawn a frame "
                           "({:.1f} % of the screen); {:.2f} ms a frame, {:.0f} % of it visiting, {:.0f} % drawing",
                           c.frames, c.whole, c.partial, c.unchanged, c.drawnShare / n * window.width * window.height,
                           100.0 * c.drawnShare / n, ms, c.frameSeconds > 0 ? 100.0 * c.visitSeconds / c.frameSeconds : 0.0,
                           c.frameSeconds > 0 ? 100.0 * c.rasterSeconds / c.frameSeconds : 0.0);
    };
    engine::log().info("frames of the run: {}", line(director.getFrameCounts()));
    engine::log().info("frames of the last scene: {}", line(director.getSceneFrameCounts()));
    if (rest.last().frames) engine::log().info("frames at rest: {}", line(rest.last()));
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto opts = korvane::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), korvane::appUsage().c_str());
        return 2;
    }
    if (opts->help) {
        std::fputs(korvane::appHelp().c_str(), stdout);
        return 0;
    }
    if (opts->version) {
        std::fputs(korvane::appVersion().c_str(), stdout);
        return 0;
    }
    if (opts->listScreens) {
        // One line per screen: name, class, layout file ("-" for one built in code).
        korvane::registerScreens();
        for (const auto& s : korvane::LayerManager::registeredScreens())
            std::printf("%s %s %s\n", s.name.c_str(), s.className.c_str(), s.layout.empty() ? "-" : s.layout.c_str());
        return 0;
    }
    engine::setConsoleLevel(opts->debugLog ? spdlog::level::debug : spdlog::level::info);
    if (!opts->engineStartScreen) {
        auto missing = korvane::missingGameFiles(opts->resDir);
        if (!missing.empty()) {
            std::string list;
            for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
            std::fprintf(stderr,
                         "korvane: '%s' does not hold the game's files (missing: %s); give the game's resource"
                         " folder with --res DIR\n",
                         opts->resDir.c_str(), list.c_str());
            return 1;
        }
    }
    if (!applyServerAddress(*opts)) return 2;

    if (opts->headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) engine::log().warn("SDL events: {}", SDL_GetError());
    watchStopSignals();  // after SDL_Init, which puts its own handlers in
    if (!opts->headless && !openDisplay()) {
        SDL_Quit();
        return 1;
    }
    if (!opts->headless) chooseRenderDriver();
    // Only a keyboard drawn over the screen needs fields moved out of its way.
    engine::ui::SoftKeyboard::instance().setOnScreen(SDL_HasScreenKeyboardSupport() == SDL_TRUE);
    engine::SdlRenderer::Options ro;
    ro.width = opts->windowWidth;
    ro.height = opts->windowHeight;
    ro.headless = opts->headless;
    ro.vsync = !opts->headless;
    std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::create(ro);
    if (!renderer) {
        SDL_Quit();
        return 1;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver()) engine::log().info("video driver: {}", driver);
    if (!opts->headless) korvane::watchForLostWindow(renderer->window());
    // Pictures decode on workers while the screen that shows them is still being built and visited.
    engine::setPicturesDecodedAhead(true);
    startPlatformServices(*opts);

    auto& director = engine::Director::instance();
    director.setWindowSize(opts->windowWidth, opts->windowHeight);
    director.setRenderer(renderer);
    // A window at rest keeps its picture instead of drawing the same frame again, and a frame that changed
    // only in places is drawn only there, over the kept canvas (a headless surface keeps its pixels anyway).
    renderer->setKeepFrames(!opts->headless);
    director.setDrawOnlyOnChange(true);
    engine::SdlInput input;
    engine::FramePacer pacer;
    director.addFramePoller(engine::Director::Stage::Input, "sdl-input", [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            input.handle(e);
            handleLifecycle(e);
            pacer.noteLively(static_cast<double>(SDL_GetTicks64()) / 1000);
            if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_MOVED) director.redrawNextFrame();
        }
    });
    director.addFramePoller(engine::Director::Stage::Http, "http", [] { engine::HttpClient::instance().poll(); });
    // --screenshot-at: each scene is pictured once it has shown for kSettleFrames frames (-1: not yet
    // shown, -2: pictured).
    constexpr long kSettleFrames = 45;
    std::vector<long> shownSince(opts->screenshotsAt.size(), -1);
    korvane::AutoLogin autoLogin;
    if (!opts->autoLogin.empty())
        director.addFramePoller(engine::Director::Stage::Http, "auto-login", [&] {
            closeAnnouncement();
            // The login scene is pictured before the login leaves it.
            for (std::size_t i = 0; i < shownSince.size(); ++i)
                if (opts->screenshotsAt[i].first == "LoginScene" && shownSince[i] != -2) return;
            autoLogin.step();
        });
    if (opts->engineStartScreen) {
        engine::FileUtils::instance().addSearchPath(opts->resDir);
        director.runWithScene(engine::makeStartScene());
    } else if (opts->layout.empty()) {
        korvane::wireClient();
        const bool started = korvane::runStartup(startupOptions(*opts));
        if (!started || !director.getRunningScene()) {
            // Nothing to play: the reason is in the log above.
            std::fprintf(stderr, "korvane: start-up failed; see the log above\n");
            stopPlatformServices();
            director.reset();
            renderer.reset();
            korvane::flushWindowErrors();
            SDL_Quit();
            return 1;
        }
    } else {
        // The layout is found through the same search paths as in the game, and so are its pictures and sheets.
        const auto options = startupOptions(*opts);
        korvane::startupPhase1(options);
        korvane::startupPhase2(options);
        const std::string language = korvane::GameSettings::LocaleLanguage();
        for (auto& path : korvane::resourceSearchPaths(korvane::HOT_UPDATE_ROOT(), "", language, options.resRoot,
                                                       options.appRoot))
            engine::FileUtils::instance().addSearchPath(path);
        korvane::buildTextureIndex();
        if (auto scene = makeLayoutScene(opts->layout, director.getVisibleSize())) {
            director.runWithScene(scene);
        } else {
            director.reset();
            renderer.reset();
            korvane::flushWindowErrors();
            stopPlatformServices();
            SDL_Quit();
            return 1;
        }
    }

    // Should anything end the process from within (a lost display connection), the scenes go down
    // before the services they unregister from, which were made during start-up, after the director.
    std::atexit([] {
        if (engine::Director::alive()) engine::Director::instance().reset();
    });

    std::shared_ptr<SteppedFrameClock> steppedClock;
    if (opts->frameTimeMs) {
        steppedClock = std::make_shared<SteppedFrameClock>(static_cast<double>(opts->frameTimeMs) / 1000);
        engine::Clock::install(steppedClock);
        director.restartFrameClock();
        engine::log().info("every frame moves the clock by {} ms", opts->frameTimeMs);
    }
    long frame = 0;
    std::vector<std::pair<std::string, bool>> firstFrames{{"LoginScene", false}, {"HomeScene", false}};
    Uint64 frameStart = SDL_GetTicks64();
    std::size_t pending = 0;
    bool failedShots = false;
    const engine::Scene* pacedScene = nullptr;
    long pacedFrames = 0;
    RestFrames restFrames;
    long lastUnchanged = 0;
    double frameCpu = threadCpuSeconds();
    while (!director.isQuitting()) {
        if (korvane::windowLost()) break;
        if (const int signal = stopSignal.load()) {
            engine::log().info("signal {}: stopping", signal);
            break;
        }
        bool last = opts->frames && frame + 1 >= *opts->frames;
        if (last && !opts->screenshot.empty()) renderer->requestScreenshot(opts->screenshot);
        for (std::size_t i = 0; i < opts->screenshotsAt.size() && !last; ++i) {
            auto& [scene, file] = opts->screenshotsAt[i];
            if (shownSince[i] == -2) continue;
            auto view = director.findSceneView(scene);
            if (!view || !readyForPicture(scene, *view)) {
                shownSince[i] = -1;
                continue;
            }
            if (shownSince[i] < 0) shownSince[i] = frame;
            if (frame - shownSince[i] < kSettleFrames) continue;
            renderer->requestScreenshot(file);
            shownSince[i] = -2;
            pending = i + 1;
            break;
        }
        if (steppedClock) steppedClock->nextFrame();
        director.mainLoop();
        for (auto& [scene, seen] : firstFrames) {
            if (seen || !director.findSceneView(scene)) continue;
            seen = true;
            engine::log().info("first frame of {} drawn {:.0f} ms after start", scene,
                               1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        if (pending) {
            const auto& file = opts->screenshotsAt[pending - 1].second;
            if (renderer->lastScreenshotOk()) {
                engine::log().info("screenshot of {} written to {}", opts->screenshotsAt[pending - 1].first, file);
            } else {
                engine::log().error("screenshot {} could not be written", file);
                failedShots = true;
            }
            pending = 0;
        }
        ++frame;
        if (last) break;
        // vsync paces the loop where the driver has it; this keeps to about 60 frames otherwise. Headless
        // runs keep real time too, so server replies and timers arrive within the frames asked for.
        // A window at rest, where only endless loops move, is drawn at half that pace or less, as its frames'
        // cost asks, and one where nothing changed for a while is only looked at now and then (headless runs count
        // frames, so they keep theirs).
        Uint64 now = SDL_GetTicks64();
        const double seconds = static_cast<double>(now) / 1000;
        if (director.getRunningScene() != pacedScene) {
            pacedScene = director.getRunningScene();
            pacer.noteLively(seconds);
        }
        const long unchanged = director.getFrameCounts().unchanged;
        const double cpu = threadCpuSeconds();
        pacer.noteFrame(seconds, engine::ambientMarks() == 0 || engine::livelyActionsStepped() > 0, cpu - frameCpu,
                        unchanged == lastUnchanged);
        lastUnchanged = unchanged;
        const auto interval = static_cast<Uint64>(opts->headless ? engine::FramePacer::kBusyIntervalMs
                                                                 : pacer.intervalMs(seconds));
        if (interval > engine::FramePacer::kBusyIntervalMs) ++pacedFrames;
        restFrames.frame(pacer.ambient(seconds), director.getSceneFrameCounts());
        if (now - frameStart < interval) SDL_Delay(static_cast<Uint32>(interval - (now - frameStart)));
        frameStart = SDL_GetTicks64();
        frameCpu = threadCpuSeconds();
    }
    logFrameCounts(director, restFrames);
    if (steppedClock) engine::Clock::install(nullptr);
    if (pacedFrames) engine::log().info("{} frames paced as a screen at rest", pacedFrames);
    if (const auto kept = renderer->keptCopyStats(); kept.made)
        engine::log().info("kept copies of stretched and turned pictures: {} made, {} drawn, {} held ({:.1f} MB)",
                           kept.made, kept.drawn, kept.count, static_cast<double>(kept.bytes) / (1 << 20));
    int rc = failedShots ? 1 : 0;
    for (std::size_t i = 0; i < opts->screenshotsAt.size(); ++i) {
        if (shownSince[i] == -2) continue;
        const auto& [scene, file] = opts->screenshotsAt[i];
        engine::log().error("{} {}; no picture written to {}", scene,
                            shownSince[i] < 0 ? "never showed" : "did not show long enough", file);
        rc = 1;
    }
    if (!opts->screenshot.empty()) {
        if (!opts->frames || *opts->frames == 0) {
            // Closed by the window (or asked for no frames): picture the state as it stands.
            renderer->requestScreenshot(opts->screenshot);
            director.drawScene();
        }
        if (renderer->lastScreenshotOk()) {
            engine::log().info("screenshot written to {}", opts->screenshot);
        } else {
            rc = 1;
        }
    }
    stopPlatformServices();
    director.reset();
    renderer.reset();
    korvane::flushWindowErrors();
    SDL_Quit();
    return rc;
}
