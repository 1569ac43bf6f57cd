#pragma once
// Headless pictures for tests: where they go (KORVANE_SHOT_DIR, else the working folder) and one frame
// drawn into a PNG file.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/SdlRenderer.h"

namespace testsupport {

inline std::string shotPath(const std::string& name) {
    const char* dir = std::getenv("KORVANE_SHOT_DIR");
    return (std::filesystem::path(dir ? dir : ".") / name).string();
}

// Asks the renderer for a picture, lets `drawFrame` run one frame, and answers the file, or empty when the
// picture was not written.
inline std::string shootFrame(engine::SdlRenderer& renderer, const std::string& name,
                              const std::function<void()>& drawFrame) {
    const std::string file = shotPath(name);
    renderer.requestScreenshot(file);
    drawFrame();
    return renderer.lastScreenshotOk() ? file : std::string();
}

}  // namespace testsupport
