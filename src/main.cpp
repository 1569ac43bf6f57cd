// The client's entry point: platform services from the command line, then the start-up sequence (search
// paths, configuration and texts, core modules, error handler, main step), then the frame loop.
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "native/Msg.h"
#include "src/AppOptions.h"
#include "src/app/AppHooks.h"
#include "src/app/ErrorHandler.h"
#include "src/app/Startup.h"
#include "src/app/views/Chat/ChatHelper.h"

namespace {

bool running = true;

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

void stopPlatformServices() {
    engine::Audio::instance().reset();
    engine::UserDefault::instance().flush();
}

// What the application core asks of the services above it.
void wireServices() {
    korvane::AppHooks.endApplication = [] { running = false; };
    korvane::ChatHelper::hooks().logInfomation2Server = [](const std::string& m) { korvane::logInfomation2Server(m); };
}

korvane::StartupOptions startupOptions(const korvane::AppOptions& opts) {
    korvane::StartupOptions o;
    std::filesystem::path res = std::filesystem::path(opts.resDir).lexically_normal();
    if (res.has_filename() == false) res = res.parent_path();
    o.resRoot = res.string();
    // The folder that holds res/ and the code folder.
    o.appRoot = res.has_parent_path() ? res.parent_path().string() + "/" : "";
    return o;
}

void handleLifecycle(const SDL_Event& e) {
    if (e.type == SDL_APP_DIDENTERBACKGROUND ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_MINIMIZED))
        korvane::applicationDidEnterBackground();
    if (e.type == SDL_APP_WILLENTERFOREGROUND ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESTORED))
        korvane::applicationWillEnterForeground();
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto opts = korvane::parseAppOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), korvane::appUsage().c_str());
        return 2;
    }
    if (opts->headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log().error("cannot start video: {}", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          opts->windowWidth, opts->windowHeight, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        engine::log().error("cannot open a window: {}", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    engine::log().info("video driver: {}", SDL_GetCurrentVideoDriver());
    startPlatformServices(*opts);
    wireServices();
    korvane::runStartup(startupOptions(*opts));

    long frame = 0;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            handleLifecycle(e);
        }
        native::msg().poll();
        engine::HttpClient::instance().poll();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frame;
        if (opts->frames && frame >= *opts->frames) running = false;
        // Headless runs keep real time too, so replies and timers arrive within the frames asked for.
        SDL_Delay(16);
    }
    stopPlatformServices();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
