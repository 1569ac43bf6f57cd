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
#include <optional>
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
        korvane::SDK::load();           // after the message layer: it routes the platform calls through the bridge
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
        std::fprintf(stderr,
                     "korvane: no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set);"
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
        return fmt::format(
            "{} frames: {} drawn whole, {} drawn in part, {} unchanged; {:.0f} pixels drawn a frame "
            "({:.1f} % of the screen); {:.2f} ms a frame, {:.0f} % of it visiting, {:.0f} % drawing",
            c.frames, c.whole, c.partial, c.unchanged, c.drawnShare / n * window.width * window.height,
            100.0 * c.drawnShare / n, ms, c.frameSeconds > 0 ? 100.0 * c.visitSeconds / c.frameSeconds : 0.0,
            c.frameSeconds > 0 ? 100.0 * c.rasterSeconds / c.frameSeconds : 0.0);
    };
    engine::log().info("frames of the run: {}", line(director.getFrameCounts()));
    engine::log().info("frames of the last scene: {}", line(director.getSceneFrameCounts()));
    if (rest.last().frames) engine::log().info("frames at rest: {}", line(rest.last()));
}

// The options that print and stop (--help, --version, --list-screens); the exit code when one was given.
std::optional<int> answerInfoOption(const korvane::AppOptions& opts) {
    if (opts.help) {
        std::fputs(korvane::appHelp().c_str(), stdout);
        return 0;
    }
    if (opts.version) {
        std::fputs(korvane::appVersion().c_str(), stdout);
        return 0;
    }
    if (opts.listScreens) {
        // One line per screen: name, class, layout file ("-" for one built in code).
        korvane::registerScreens();
        for (const auto& s : korvane::LayerManager::registeredScreens())
            std::printf("%s %s %s\n", s.name.c_str(), s.className.c_str(), s.layout.empty() ? "-" : s.layout.c_str());
        return 0;
    }
    return std::nullopt;
}

// False (with the reason on stderr) when the resource folder lacks the game's files.
bool gameFilesPresent(const korvane::AppOptions& opts) {
    if (opts.engineStartScreen) return true;
    auto missing = korvane::missingGameFiles(opts.resDir);
    if (missing.empty()) return true;
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    std::fprintf(stderr,
                 "korvane: '%s' does not hold the game's files (missing: %s); give the game's resource"
                 " folder with --res DIR\n",
                 opts.resDir.c_str(), list.c_str());
    return false;
}

// One run of the client: the window, the director's pollers, the first scene, the frame loop and the pictures
// asked for on the command line.
class ClientRun {
public:
    ClientRun(const korvane::AppOptions& opts, std::chrono::steady_clock::time_point started)
        : opts_(opts),
          started_(started),
          director_(engine::Director::instance()),
          shownSince_(opts.screenshotsAt.size(), -1) {}

    // Opens the display (or the offscreen target) and the renderer; false when neither can be had.
    bool openWindow();
    // Installs the pollers and shows the first scene; false (everything closed) when there is none to play.
    bool start();
    void loop();
    // Logs the run's figures, writes the last picture asked for and closes everything; the exit code.
    int finish();

private:
    void installPollers();
    bool showFirstScene();
    void requestScenePictures(bool last);
    void noteFrameDrawn();
    void pace();
    void shutDown();

    // --screenshot-at: each scene is pictured once it has shown for kSettleFrames frames (-1: not yet
    // shown, -2: pictured).
    static constexpr long kSettleFrames = 45;

    const korvane::AppOptions& opts_;
    std::chrono::steady_clock::time_point started_;
    engine::Director& director_;
    std::shared_ptr<engine::SdlRenderer> renderer_;
    engine::SdlInput input_;
    engine::FramePacer pacer_;
    std::vector<long> shownSince_;
    korvane::AutoLogin autoLogin_;
    std::shared_ptr<SteppedFrameClock> steppedClock_;
    long frame_ = 0;
    std::vector<std::pair<std::string, bool>> firstFrames_{{"LoginScene", false}, {"HomeScene", false}};
    Uint64 frameStart_ = 0;
    std::size_t pending_ = 0;
    bool failedShots_ = false;
    const engine::Scene* pacedScene_ = nullptr;
    long pacedFrames_ = 0;
    RestFrames restFrames_;
    long lastUnchanged_ = 0;
    double frameCpu_ = 0;
};

bool ClientRun::openWindow() {
    if (opts_.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) engine::log().warn("SDL events: {}", SDL_GetError());
    watchStopSignals();  // after SDL_Init, which puts its own handlers in
    if (!opts_.headless && !openDisplay()) {
        SDL_Quit();
        return false;
    }
    if (!opts_.headless) chooseRenderDriver();
    // Only a keyboard drawn over the screen needs fields moved out of its way.
    engine::ui::SoftKeyboard::instance().setOnScreen(SDL_HasScreenKeyboardSupport() == SDL_TRUE);
    engine::SdlRenderer::Options ro;
    ro.width = opts_.windowWidth;
    ro.height = opts_.windowHeight;
    ro.headless = opts_.headless;
    ro.vsync = !opts_.headless;
    renderer_ = engine::SdlRenderer::create(ro);
    if (!renderer_) {
        SDL_Quit();
        return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver()) engine::log().info("video driver: {}", driver);
    if (!opts_.headless) korvane::watchForLostWindow(renderer_->window());
    return true;
}

void ClientRun::installPollers() {
    director_.addFramePoller(engine::Director::Stage::Input, "sdl-input", [this] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            input_.handle(e);
            handleLifecycle(e);
            pacer_.noteLively(static_cast<double>(SDL_GetTicks64()) / 1000);
            if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_MOVED) director_.redrawNextFrame();
        }
    });
    director_.addFramePoller(engine::Director::Stage::Http, "http", [] { engine::HttpClient::instance().poll(); });
    if (!opts_.autoLogin.empty())
        director_.addFramePoller(engine::Director::Stage::Http, "auto-login", [this] {
            closeAnnouncement();
            // The login scene is pictured before the login leaves it.
            for (std::size_t i = 0; i < shownSince_.size(); ++i)
                if (opts_.screenshotsAt[i].first == "LoginScene" && shownSince_[i] != -2) return;
            autoLogin_.step();
        });
}

bool ClientRun::showFirstScene() {
    if (opts_.engineStartScreen) {
        engine::FileUtils::instance().addSearchPath(opts_.resDir);
        director_.runWithScene(engine::makeStartScene());
        return true;
    }
    if (opts_.layout.empty()) {
        korvane::wireClient();
        if (korvane::runStartup(startupOptions(opts_)) && director_.getRunningScene()) return true;
        // Nothing to play: the reason is in the log above.
        std::fprintf(stderr, "korvane: start-up failed; see the log above\n");
        return false;
    }
    // The layout is found through the same search paths as in the game, and so are its pictures and sheets.
    const auto options = startupOptions(opts_);
    korvane::startupPhase1(options);
    korvane::startupPhase2(options);
    const std::string language = korvane::GameSettings::LocaleLanguage();
    for (auto& path :
         korvane::resourceSearchPaths(korvane::HOT_UPDATE_ROOT(), "", language, options.resRoot, options.appRoot))
        engine::FileUtils::instance().addSearchPath(path);
    korvane::buildTextureIndex();
    auto scene = makeLayoutScene(opts_.layout, director_.getVisibleSize());
    if (!scene) return false;
    director_.runWithScene(scene);
    return true;
}

bool ClientRun::start() {
    // Pictures decode on workers while the screen that shows them is still being built and visited.
    engine::setPicturesDecodedAhead(true);
    startPlatformServices(opts_);
    director_.setWindowSize(opts_.windowWidth, opts_.windowHeight);
    director_.setRenderer(renderer_);
    // A window at rest keeps its picture instead of drawing the same frame again, and a frame that changed
    // only in places is drawn only there, over the kept canvas (a headless surface keeps its pixels anyway).
    renderer_->setKeepFrames(!opts_.headless);
    director_.setDrawOnlyOnChange(true);
    installPollers();
    if (!showFirstScene()) {
        shutDown();
        return false;
    }
    // Should anything end the process from within (a lost display connection), the scenes go down
    // before the services they unregister from, which were made during start-up, after the director.
    std::atexit([] {
        if (engine::Director::alive()) engine::Director::instance().reset();
    });
    if (opts_.frameTimeMs) {
        steppedClock_ = std::make_shared<SteppedFrameClock>(static_cast<double>(opts_.frameTimeMs) / 1000);
        engine::Clock::install(steppedClock_);
        director_.restartFrameClock();
        engine::log().info("every frame moves the clock by {} ms", opts_.frameTimeMs);
    }
    return true;
}

void ClientRun::requestScenePictures(bool last) {
    if (last && !opts_.screenshot.empty()) renderer_->requestScreenshot(opts_.screenshot);
    for (std::size_t i = 0; i < opts_.screenshotsAt.size() && !last; ++i) {
        auto& [scene, file] = opts_.screenshotsAt[i];
        if (shownSince_[i] == -2) continue;
        auto view = director_.findSceneView(scene);
        if (!view || !readyForPicture(scene, *view)) {
            shownSince_[i] = -1;
            continue;
        }
        if (shownSince_[i] < 0) shownSince_[i] = frame_;
        if (frame_ - shownSince_[i] < kSettleFrames) continue;
        renderer_->requestScreenshot(file);
        shownSince_[i] = -2;
        pending_ = i + 1;
        break;
    }
}

void ClientRun::noteFrameDrawn() {
    for (auto& [scene, seen] : firstFrames_) {
        if (seen || !director_.findSceneView(scene)) continue;
        seen = true;
        engine::log().info("first frame of {} drawn {:.0f} ms after start", scene,
                           1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count());
    }
    if (!pending_) return;
    const auto& [scene, file] = opts_.screenshotsAt[pending_ - 1];
    if (renderer_->lastScreenshotOk()) {
        engine::log().info("screenshot of {} written to {}", scene, file);
    } else {
        engine::log().error("screenshot {} could not be written", file);
        failedShots_ = true;
    }
    pending_ = 0;
}

// vsync paces the loop where the driver has it; this keeps to about 60 frames otherwise. Headless runs keep real
// time too, so server replies and timers arrive within the frames asked for. A window at rest, where only endless
// loops move, is drawn at half that pace or less, as its frames' cost asks, and one where nothing changed for a while
// is only looked at now and then (headless runs count frames, so they keep theirs).
void ClientRun::pace() {
    Uint64 now = SDL_GetTicks64();
    const double seconds = static_cast<double>(now) / 1000;
    if (director_.getRunningScene() != pacedScene_) {
        pacedScene_ = director_.getRunningScene();
        pacer_.noteLively(seconds);
    }
    const long unchanged = director_.getFrameCounts().unchanged;
    const double cpu = threadCpuSeconds();
    pacer_.noteFrame(seconds, engine::ambientMarks() == 0 || engine::livelyActionsStepped() > 0, cpu - frameCpu_,
                     unchanged == lastUnchanged_);
    lastUnchanged_ = unchanged;
    const auto interval = static_cast<Uint64>(opts_.headless ? engine::FramePacer::kBusyIntervalMs
                                                             : pacer_.intervalMs(seconds));
    if (interval > engine::FramePacer::kBusyIntervalMs) ++pacedFrames_;
    restFrames_.frame(pacer_.ambient(seconds), director_.getSceneFrameCounts());
    if (now - frameStart_ < interval) SDL_Delay(static_cast<Uint32>(interval - (now - frameStart_)));
    frameStart_ = SDL_GetTicks64();
    frameCpu_ = threadCpuSeconds();
}

void ClientRun::loop() {
    frameStart_ = SDL_GetTicks64();
    frameCpu_ = threadCpuSeconds();
    while (!director_.isQuitting()) {
        if (korvane::windowLost()) break;
        if (const int signal = stopSignal.load()) {
            engine::log().info("signal {}: stopping", signal);
            break;
        }
        const bool last = opts_.frames && frame_ + 1 >= *opts_.frames;
        requestScenePictures(last);
        if (steppedClock_) steppedClock_->nextFrame();
        director_.mainLoop();
        noteFrameDrawn();
        ++frame_;
        if (last) break;
        pace();
    }
}

void ClientRun::shutDown() {
    stopPlatformServices();
    director_.reset();
    renderer_.reset();
    korvane::flushWindowErrors();
    SDL_Quit();
}

int ClientRun::finish() {
    logFrameCounts(director_, restFrames_);
    if (steppedClock_) engine::Clock::install(nullptr);
    if (pacedFrames_) engine::log().info("{} frames paced as a screen at rest", pacedFrames_);
    if (const auto kept = renderer_->keptCopyStats(); kept.made)
        engine::log().info("kept copies of stretched and turned pictures: {} made, {} drawn, {} held ({:.1f} MB)",
                           kept.made, kept.drawn, kept.count, static_cast<double>(kept.bytes) / (1 << 20));
    int rc = failedShots_ ? 1 : 0;
    for (std::size_t i = 0; i < opts_.screenshotsAt.size(); ++i) {
        if (shownSince_[i] == -2) continue;
        const auto& [scene, file] = opts_.screenshotsAt[i];
        engine::log().error("{} {}; no picture written to {}", scene,
                            shownSince_[i] < 0 ? "never showed" : "did not show long enough", file);
        rc = 1;
    }
    if (!opts_.screenshot.empty()) {
        if (!opts_.frames || *opts_.frames == 0) {
            // Closed by the window (or asked for no frames): picture the state as it stands.
            renderer_->requestScreenshot(opts_.screenshot);
            director_.drawScene();
        }
        if (renderer_->lastScreenshotOk()) {
            engine::log().info("screenshot written to {}", opts_.screenshot);
        } else {
            rc = 1;
        }
    }
    shutDown();
    return rc;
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
    if (auto rc = answerInfoOption(*opts)) return *rc;
    engine::setConsoleLevel(opts->debugLog ? spdlog::level::debug : spdlog::level::info);
    if (!gameFilesPresent(*opts)) return 1;
    if (!applyServerAddress(*opts)) return 2;
    ClientRun run(*opts, started);
    if (!run.openWindow() || !run.start()) return 1;
    run.loop();
    return run.finish();
}
