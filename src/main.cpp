// The client's entry point: opens the window (or the offscreen target), runs the director with the
// engine's start screen, and stops on window close or after --frames.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/SdlInput.h"
#include "engine/scene/StartScreen.h"
#include "src/AppOptions.h"

namespace {

// Applies the command line to the platform services and logs what they found.
void startPlatformServices(const korvane::AppOptions& opts) {
    auto& files = engine::FileUtils::instance();
    files.addSearchPath(opts.resDir);
    // Empty options are skipped here and below, so the services keep their own values. The folder
    // is set before this function logs it or asks the store for its path.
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
    // A failed init is only logged, and the client runs on without sound.
    engine::log().info("audio device: {}", audio.init() ? audio.deviceName() : "none (silent)");
}

void stopPlatformServices() {
    engine::Audio::instance().reset();
    // Writes out the store's pending settings; main calls this on the normal way out, before SDL
    // shuts down.
    engine::UserDefault::instance().flush();
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto opts = korvane::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), korvane::appUsage().c_str());
        return 2;
    }
    if (!opts->layout.empty()) engine::log().warn("--layout {}: no layout reader yet; showing the start screen", opts->layout);

    // SDL reads this hint when its video part starts, so it must be set before the renderer is
    // created. SDL_Init below asks for events only.
    if (opts->headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) engine::log().warn("SDL events: {}", SDL_GetError());
    engine::SdlRenderer::Options ro;
    ro.width = opts->windowWidth;
    ro.height = opts->windowHeight;
    ro.headless = opts->headless;
    // Offscreen runs are not paced: no vsync here and no delay in the loop, so frames follow each
    // other as fast as they are drawn.
    ro.vsync = !opts->headless;
    std::shared_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::create(ro);
    if (!renderer) {
        // Only SDL is up at this point; the platform services start later and need no stopping
        // here.
        SDL_Quit();
        return 1;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver()) engine::log().info("video driver: {}", driver);
    startPlatformServices(*opts);

    auto& director = engine::Director::instance();
    director.setWindowSize(opts->windowWidth, opts->windowHeight);
    director.setRenderer(renderer);
    engine::SdlInput input;
    // The poller holds input by reference, so input must live as long as the director may run a
    // frame; as a local of main it outlasts the loop.
    director.addFramePoller(engine::Director::Stage::Input, "sdl-input", [&] { input.poll(); });
    director.runWithScene(engine::makeStartScene());

    long frame = 0;
    Uint64 frameStart = SDL_GetTicks64();
    while (!director.isQuitting()) {
        // frame counts the finished frames, so with --frames 3 the pass that starts at frame 2 is
        // the last.
        bool last = opts->frames && frame + 1 >= *opts->frames;
        // Requested before the frame is drawn, so that this very frame is the one pictured.
        if (last && !opts->screenshot.empty()) renderer->requestScreenshot(opts->screenshot);
        director.mainLoop();
        ++frame;
        if (last) break;
        if (!opts->headless) {
            // vsync paces the loop where the driver has it; this keeps to about 60 frames otherwise.
            Uint64 now = SDL_GetTicks64();
            // A frame that took 5 ms waits 11 more. The comparison comes first because the times
            // are unsigned and a longer frame would wrap the subtraction round to a huge delay.
            if (now - frameStart < 16) SDL_Delay(static_cast<Uint32>(16 - (now - frameStart)));
            frameStart = SDL_GetTicks64();
        }
    }
    // From here on, only a picture that was asked for and not written makes the run fail.
    int rc = 0;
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
    // The director was given the renderer, so it lets go first, then main drops its own reference.
    // SDL_Quit comes last, as windows and textures must be released while SDL still runs.
    director.reset();
    renderer.reset();
    SDL_Quit();
    return rc;
}
