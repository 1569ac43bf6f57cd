#pragma once
// The platform widgets the game names: skeletal figures, particle systems and the page widget (each in its
// own header), and the video player, still a stand-in that keeps the events and timing the game relies on.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Particles.h"
#include "engine/ui/Skeleton.h"
#include "engine/ui/WebView.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Plays a video file: "playing", then "completed" after the file's length (at once when the file is
// missing); stop() reports "stopped". Lengths come from a sidecar "<file>.len" holding seconds, else 3 s.
class VideoPlayer : public Widget {
public:
    enum class EventType { Playing, Paused, Stopped, Completed };
    using Callback = std::function<void(VideoPlayer*, EventType)>;
    VideoPlayer();
    static std::shared_ptr<VideoPlayer> create() { return std::make_shared<VideoPlayer>(); }
    void setFileName(const std::string& file) { file_ = file; }
    const std::string& getFileName() const { return file_; }
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    float length() const { return length_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }
    void update(float dt) override;
    NodePtr createCloneInstance() const override { return create(); }

private:
    void send(EventType t);
    std::string file_;
    bool playing_ = false;
    float elapsed_ = 0, length_ = 0;
    Callback callback_;
};

}  // namespace engine::ui
