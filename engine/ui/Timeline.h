#pragma once
// Named timelines of a layout file: frame ranges at 60 frames a second over keyframes of position,
// scale, rotation, opacity, visibility and frame images. Run it on the layout's root, then play a range.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/Node.h"

namespace engine::ui {

class Timeline : public Action, public PacedAction {
public:
    static constexpr float kFramesPerSecond = 60;

    enum class Property { Position, Scale, Rotation, Opacity, Visible, Image };
    enum class Ease { Linear, In, Out, InOut, Step };
    struct Key {
        int frame = 0;
        float a = 0, b = 0;  // number(s): x and y, sx and sy, degrees, opacity, visible (0 or 1)
        std::string image;   // Image keys
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string nodePath;  // names from the root joined by "/" ("" is the root itself)
        Property property;
        std::vector<Key> keys;  // by frame
        Node* node = nullptr;   // resolved when the timeline starts on a root
    };
    struct Range {
        int start = 0, end = 0;  // frames, both included
    };

    static std::shared_ptr<Timeline> create() { return std::make_shared<Timeline>(); }
    ActionPtr clone() const override;

    void addRange(const std::string& name, Range r) { ranges_[name] = r; }
    const std::map<std::string, Range>& ranges() const { return ranges_; }
    void addTrack(Track t);
    const std::vector<Track>& tracks() const { return tracks_; }
    int lastFrame() const;

    // Plays a named range once or looped; false (with a log line) when there is no such range.
    bool play(const std::string& name, bool loop);
    // Plays frames from..to.
    void playFrames(int from, int to, bool loop);
    void gotoFrameAndPause(int frame);
    void pausePlayback() { playing_ = false; }
    void resumePlayback() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    float getCurrentFrame() const { return frame_; }
    const std::string& currentRange() const { return rangeName_; }
    // Called when a range played once reaches its end (and at each loop's end when looped).
    void setEndCallback(std::function<void(const std::string& range)> cb) { endCallback_ = std::move(cb); }

    void startWithTarget(Node* target) override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    // A looped or stopped timeline leaves a frame at rest; a range played once is followed to its end.
    bool livelyStep() const override { return playing_ && !loop_; }

private:
    void apply(float frame);
    static Node* resolve(Node* root, const std::string& path);
    std::map<std::string, Range> ranges_;
    std::vector<Track> tracks_;
    std::function<void(const std::string&)> endCallback_;
    std::string rangeName_;
    int from_ = 0, to_ = 0;
    float frame_ = 0;
    bool playing_ = false, loop_ = false;
};

}  // namespace engine::ui
