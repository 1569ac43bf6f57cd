// The client's entry point. Until the scene graph lands it opens its window and shows an empty frame.
#include <SDL.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/AppOptions.h"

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

void stopPlatformServices() {
    engine::Audio::instance().reset();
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
    bool running = true;
    long frame = 0;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frame;
        if (opts->frames && frame >= *opts->frames) running = false;
        if (!opts->headless) SDL_Delay(16);
    }
    stopPlatformServices();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
