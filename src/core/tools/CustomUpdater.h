#pragma once
// Turns a per-frame call into a call every `interval` seconds of wall-clock time.
#include <functional>

namespace korvane {

struct CustomUpdater {
    // The returned function is called every frame (its frame time is not used). It runs `fn` with the
    // wall time once the due time is strictly past; each period counts from the frame that ran it, so missed
    // periods are not made up.
    static std::function<void(float)> create(double interval, std::function<void(double now)> fn);
};

}  // namespace korvane
