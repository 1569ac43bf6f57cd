#pragma once
// Stand-ins that keep the names, events and timing the game relies on: skeletal figures and particle
// systems (drawn as a still frame), a web view (absent on the desktop) and a video player.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A named figure with named animations of known lengths. An animation plays on a track, once or
// looped; its end (each loop's end when looped) is reported.
class SkeletonFigure : public Widget {
public:
    struct TrackEntry {
        std::string animation;
        bool loop = false;
        float elapsed = 0, duration = 0;
    };
    enum class EventType { Start, End, Complete };  // Complete: each loop; End: a one-shot finished
    using Callback = std::function<void(SkeletonFigure*, int track, const std::string& animation, EventType)>;

    SkeletonFigure();
    // `name` names the figure ("tank_gold"); `animations` maps names to seconds. Unknown names play 1 s.
    static std::shared_ptr<SkeletonFigure> create(const std::string& name, std::map<std::string, float> animations = {});
    const std::string& getFigureName() const { return name_; }
    void setAnimationLength(const std::string& animation, float seconds) { lengths_[animation] = seconds; }
    float animationLength(const std::string& animation) const;
    void setAnimation(int track, const std::string& animation, bool loop);
    void clearTrack(int track);
    const TrackEntry* getCurrent(int track = 0) const;
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void setEventListener(Callback cb) { callback_ = std::move(cb); }

    void update(float dt) override;
    void onEnter() override;
    NodePtr createCloneInstance() const override { return std::make_shared<SkeletonFigure>(); }
    void copyProperties(const Node& from) override;

protected:
    void onSizeChanged() override { relabel(); }

private:
    void relabel();
    std::string name_;
    std::map<std::string, float> lengths_;
    std::map<int, TrackEntry> tracks_;
    float timeScale_ = 1;
    Callback callback_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<LayerColor> box_;
};

// A named particle system with a duration (-1: forever), an emission rate and a life per particle.
// Particles are simulated as counts and drawn as dots about the emitter.
class ParticleSystem : public Widget {
public:
    ParticleSystem();
    static std::shared_ptr<ParticleSystem> create(const std::string& name, float duration = -1);
    const std::string& getSystemName() const { return name_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float perSecond) { rate_ = perSecond; }
    void setLife(float seconds) { life_ = seconds; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    std::size_t particleCount() const { return born_.size(); }
    void setFinishedCallback(std::function<void(ParticleSystem*)> cb) { finished_ = std::move(cb); }

    void update(float dt) override;
    void onEnter() override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<ParticleSystem>(); }
    void copyProperties(const Node& from) override;

private:
    std::string name_;
    float duration_ = -1, rate_ = 20, life_ = 1, elapsed_ = 0, carry_ = 0;
    bool active_ = true, autoRemove_ = false;
    std::vector<float> born_;  // ages
    std::function<void(ParticleSystem*)> finished_;
};

// A web page. The desktop has none: the view keeps its state and logs the address it was asked to open.
class WebView : public Widget {
public:
    static std::shared_ptr<WebView> create() { return std::make_shared<WebView>(); }
    static bool isSupported() { return false; }
    void loadURL(const std::string& url);
    void loadFile(const std::string& file);
    bool canGoBack() const { return history_.size() > 1; }
    void goBack();
    const std::string& currentPage() const { return current_; }
    NodePtr createCloneInstance() const override { return create(); }

private:
    void open(const std::string& what);
    std::vector<std::string> history_;
    std::string current_;
};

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
