#pragma once
// Skeletal figures: bones with parents, slots showing atlas images on bones, and animations keyed on bone
// rotation, translation and scale and on slot colour (linear or stepped between keys). Figures read two
// JSON files of our own: the skeleton (".json") and its atlas (".atlas": one sheet and its named regions).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Translation, then rotation (degrees, counter-clockwise), then scale.
    static Affine make(Vec2 at, float degrees, Vec2 scale);
};

struct SkeletonData {
    struct Bone {
        std::string name;
        int parent = -1;  // parents come before their children
        Vec2 position;
        float rotation = 0;
        Vec2 scale{1, 1};
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string image;  // region of the atlas; empty: nothing drawn
        Vec2 offset;        // the image's centre in the bone's space
        float rotation = 0;
        Size size;  // zero: the region's size
        float color[4] = {1, 1, 1, 1};
    };
    enum class Curve { Linear, Stepped };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0};    // rotation: v[0]; translation and scale: v[0], v[1]; colour: all four
        Curve curve = Curve::Linear;  // how the value goes on to the next key
    };
    enum class Property { Rotate, Translate, Scale, Color };
    struct Timeline {
        Property property;
        int target;             // bone index, or slot index for colour
        std::vector<Key> keys;  // by time
    };
    struct Animation {
        float duration = 0;
        std::vector<Timeline> timelines;
    };
    struct Region {
        Rect rect;  // pixels of the sheet, y down from its top-left corner
    };

    Size size;  // the figure's box; the root bone stands at its bottom centre, scaled to fit the node's box
    std::vector<Bone> bones;
    std::vector<Slot> slots;  // in draw order
    std::map<std::string, Animation> animations;
    TexturePtr sheet;
    std::map<std::string, Region> regions;

    int boneIndex(const std::string& name) const;
    // Reads both files through the search paths; nullptr with a log line naming the fault.
    static std::shared_ptr<const SkeletonData> load(const std::string& skeletonFile, const std::string& atlasFile);
    // From texts already read (tests); `atlasFolder` is where the sheet's file name is looked for.
    static std::shared_ptr<const SkeletonData> parse(const std::string& skeletonJson, const std::string& atlasJson,
                                                     const std::string& atlasFolder, const std::string& source);
};

// A figure playing named animations on tracks, once or looped; its end (each loop's end when looped) is
// reported. Without data it is a still frame: a box with its name, whose animations last 1 s unless told.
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
    static std::shared_ptr<SkeletonFigure> create(const std::string& name,
                                                  std::map<std::string, float> animations = {});
    // A figure of loaded data; the animations' lengths come from the data.
    static std::shared_ptr<SkeletonFigure> createWithData(const std::string& name,
                                                          std::shared_ptr<const SkeletonData> data);
    const std::string& getFigureName() const { return name_; }
    bool hasData() const { return data_ != nullptr; }
    void setAnimationLength(const std::string& animation, float seconds) { lengths_[animation] = seconds; }
    float animationLength(const std::string& animation) const;
    void setAnimation(int track, const std::string& animation, bool loop);
    void clearTrack(int track);
    const TrackEntry* getCurrent(int track = 0) const;
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void setEventListener(Callback cb) { callback_ = std::move(cb); }

    // The pose of the current time: a bone's local values and its transform in the figure's box.
    struct BonePose {
        Vec2 position;
        float rotation = 0;
        Vec2 scale{1, 1};
    };
    std::optional<BonePose> bonePose(const std::string& bone) const;
    std::optional<Affine> boneWorld(const std::string& bone) const;
    // A slot's colour now (0..1), or none for an unknown slot.
    std::optional<std::array<float, 4>> slotColor(const std::string& slot) const;

    void update(float dt) override;
    void onEnter() override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<SkeletonFigure>(); }
    void copyProperties(const Node& from) override;

protected:
    void onSizeChanged() override {
        relabel();
        pose();
    }

private:
    void relabel();
    void pose();
    std::string name_;
    std::map<std::string, float> lengths_;
    std::map<int, TrackEntry> tracks_;
    float timeScale_ = 1;
    Callback callback_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<LayerColor> box_;
    std::shared_ptr<const SkeletonData> data_;
    std::vector<BonePose> poses_;
    std::vector<Affine> world_;
    std::vector<std::array<float, 4>> colors_;
};

}  // namespace engine::ui
