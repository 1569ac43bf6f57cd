/*
 * Simulates video playback with a timer: play() schedules a tick that adds up time until the
 * length is reached, and a listener hears of each change through send().
 */
#include "engine/ui/Standins.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

// --- VideoPlayer ----------------------------------------------------------------------------------
VideoPlayer::VideoPlayer() {}

void VideoPlayer::send(EventType t) {
    // Holds a reference so the widget outlives a callback that drops its last owner.
    auto self = shared_from_this();
    if (callback_) callback_(this, t);
}

void VideoPlayer::play() {
    auto& files = FileUtils::instance();
    if (file_.empty() || !files.isFileExist(file_)) {
        engine::log().warn("video: {} is missing; reported as completed", file_);
        send(EventType::Completed);
        return;
    }
    length_ = 3;
    if (auto len = files.getStringFromFile(file_ + ".len")) {
        try {
            // A negative length becomes 0, so playback completes on the first tick.
            length_ = std::max(0.f, std::stof(*len));
        } catch (const std::exception&) {
            engine::log().warn("video: {}.len holds no length; playing 3 s", file_);
        }
    }
    playing_ = true;
    elapsed_ = 0;
    schedule([this](float dt) { update(dt); }, "video", 0);
    send(EventType::Playing);
}

void VideoPlayer::stop() {
    if (!playing_) return;
    playing_ = false;
    unschedule("video");
    send(EventType::Stopped);
}

void VideoPlayer::update(float dt) {
    if (!playing_) return;
    elapsed_ += dt;
    if (elapsed_ < length_) return;
    playing_ = false;
    // Unscheduled before the event goes out, so a listener that calls play() from it keeps its new
    // schedule.
    unschedule("video");
    send(EventType::Completed);
}

}  // namespace engine::ui
