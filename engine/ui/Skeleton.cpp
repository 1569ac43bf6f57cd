/*
 * Turns a skeleton's JSON and its atlas's JSON into checked, shared, read-only data, then plays
 * that data's animations on a figure and draws it as textured quads. Parsing validates names and
 * resolves them to indices, which posing later uses directly. A figure keeps the running tracks
 * and derives everything else from them: each pose starts from the setup pose, applies the tracks'
 * sampled keys and then multiplies the bones down from parent to child. Drawing reads only those
 * stored results, so a change to tracks or data must be followed by a new pose. A figure without
 * data shows a labelled box but still times its animations and sends events.
 */
#include "engine/ui/Skeleton.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine::ui {
namespace {

using json = nlohmann::json;
using Data = SkeletonData;

// A missing key gives the fallback, but a key of the wrong type, null included, throws. The throw
// is caught in parse(), which then rejects the whole skeleton.
float num(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return it->get<float>();
}

// A missing key and an empty text both give "", which the callers treat as "not given".
std::string text(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

// Three numbers leave out[3] untouched, so the caller must have set an alpha beforehand.
// Components are clamped to 0..1.
void colour(const json& j, float (&out)[4]) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw std::runtime_error("a colour is not 3 or 4 numbers");
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw std::runtime_error("a colour holds a non-number");
        out[i] = std::clamp(j[i].get<float>(), 0.f, 1.f);
    }
}

// Reads one timeline and raises `duration` to its latest key time. The caller passes the same
// variable for each timeline of an animation, so it ends up as the latest key of them all.
std::vector<Data::Key> keys(const json& list, Data::Property property, float& duration) {
    if (!list.is_array()) throw std::runtime_error("keys are not a list");
    std::vector<Data::Key> out;
    for (const auto& k : list) {
        if (!k.is_object()) throw std::runtime_error("a key is not an object");
        Data::Key key;
        // Negative times count as 0, so no key lies before the start of the animation.
        key.time = std::max(0.f, num(k, "time", 0));
        switch (property) {
            case Data::Property::Rotate: key.v[0] = num(k, "angle", 0); break;
            case Data::Property::Translate: key.v[0] = num(k, "x", 0), key.v[1] = num(k, "y", 0); break;
            // Scale keys multiply the setup scale, so a missing axis defaults to 1 and not to 0 as
            // for rotation and translation.
            case Data::Property::Scale: key.v[0] = num(k, "x", 1), key.v[1] = num(k, "y", 1); break;
            case Data::Property::Color:
                // Opaque white first: a key without a colour, or with three numbers only, then has
                // an alpha of 1.
                key.v[0] = key.v[1] = key.v[2] = key.v[3] = 1;
                if (k.contains("color")) colour(k["color"], key.v);
                break;
        }
        const std::string curve = text(k, "curve");
        if (curve == "stepped") key.curve = Data::Curve::Stepped;
        else if (!curve.empty() && curve != "linear") throw std::runtime_error("unknown curve \"" + curve + "\"");
        duration = std::max(duration, key.time);
        out.push_back(key);
    }
    // sample() needs ascending times. The sort must be stable because two keys at the same time
    // make a jump, and their order in the file tells which value comes first: with 10 and then 50
    // at 1 s, the value runs up to 10 and is 50 from 1 s on.
    std::stable_sort(out.begin(), out.end(), [](const Data::Key& a, const Data::Key& b) { return a.time < b.time; });
    return out;
}

// The timeline's value at `t`: before the first key the first, after the last the last.
void sample(const std::vector<Data::Key>& keys, float t, float (&out)[4]) {
    if (keys.empty()) return;
    // Ends on the first key later than `t`; a key exactly at `t` counts as passed.
    std::size_t next = 0;
    while (next < keys.size() && keys[next].time <= t) ++next;
    if (next == 0 || next == keys.size()) {
        const auto& k = keys[next == 0 ? 0 : keys.size() - 1];
        std::copy(std::begin(k.v), std::end(k.v), std::begin(out));
        return;
    }
    const auto &a = keys[next - 1], &b = keys[next];
    const float span = b.time - a.time;
    // The earlier key's curve rules the stretch up to the next key. With 0 at 0 s and 90 at 2 s, t
    // = 0.5 gives f = 0.25 and so 22.5; stepped holds 0 until 2 s.
    const float f = a.curve == Data::Curve::Stepped || span <= 0 ? 0 : (t - a.time) / span;
    // Plain interpolation for angles too, with no shortest way round: from 350 to 10 degrees the
    // bone turns back through 180.
    for (int i = 0; i < 4; ++i) out[i] = a.v[i] + (b.v[i] - a.v[i]) * f;
}

}  // namespace

// Scales first, then rotates, then moves. The first two numbers are the image of the x axis, the
// next two that of the y axis: 90 degrees with scale (2, 1) gives (0, 2) and (-1, 0).
Affine Affine::make(Vec2 at, float degrees, Vec2 scale) {
    const float r = degrees * std::numbers::pi_v<float> / 180.f, cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, at.x, at.y};
}

// A linear search, with -1 for an unknown name. While parse() is still adding bones it finds only
// those already read, and the parent check depends on that.
int SkeletonData::boneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns null when either file is missing or parse() rejects the content. The sheet's path is
// taken relative to the atlas's folder, not the skeleton's.
std::shared_ptr<const SkeletonData> SkeletonData::load(const std::string& skeletonFile, const std::string& atlasFile) {
    auto& files = FileUtils::instance();
    auto skeleton = files.getStringFromFile(skeletonFile);
    auto atlas = files.getStringFromFile(atlasFile);
    if (!skeleton || !atlas) {
        log().error("skeleton: missing file \"{}\"", skeleton ? atlasFile : skeletonFile);
        return nullptr;
    }
    return parse(*skeleton, *atlas, std::filesystem::path(atlasFile).parent_path().string(), skeletonFile);
}

// Everything wrong in the JSON throws, and the catch below turns it into one log line with
// `source` and a null result, so callers get complete data or none. The atlas is read first
// because slots are checked against its regions.
std::shared_ptr<const SkeletonData> SkeletonData::parse(const std::string& skeletonJson, const std::string& atlasJson,
                                                        const std::string& atlasFolder, const std::string& source) {
    auto data = std::make_shared<SkeletonData>();
    try {
        const json atlas = json::parse(atlasJson);
        if (!atlas.is_object()) throw std::runtime_error("the atlas is not an object");
        // The document is const, and operator[] on a const json must not be given an absent key,
        // hence a contains() before each lookup.
        if (atlas.contains("regions")) {
            if (!atlas["regions"].is_object()) throw std::runtime_error("the atlas's regions are not an object");
            for (const auto& [name, r] : atlas["regions"].items()) {
                if (!r.is_array() || r.size() != 4)
                    throw std::runtime_error("region \"" + name + "\" is not 4 numbers");
                for (const auto& n : r)
                    if (!n.is_number()) throw std::runtime_error("region \"" + name + "\" holds a non-number");
                data->regions[name].rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
            }
        }
        const std::string sheet = text(atlas, "sheet");

        const json j = json::parse(skeletonJson);
        if (!j.is_object()) throw std::runtime_error("the skeleton is not an object");
        if (j.contains("size")) {
            const auto& s = j["size"];
            if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
                throw std::runtime_error("\"size\" is not 2 numbers");
            data->size = {s[0].get<float>(), s[1].get<float>()};
        }
        if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) throw std::runtime_error("no bones");
        for (const auto& b : j["bones"]) {
            if (!b.is_object()) throw std::runtime_error("a bone is not an object");
            Bone bone;
            bone.name = text(b, "name");
            // Names must be unique because parents, slots and animations refer to bones by name.
            if (bone.name.empty() || data->boneIndex(bone.name) >= 0)
                throw std::runtime_error("a bone without a name or a second bone \"" + bone.name + "\"");
            const std::string parent = text(b, "parent");
            // Only earlier bones are in the list yet, so a parent always has a smaller index than
            // its child. This rules out cycles and lets pose() compute the world transforms in a
            // single pass; keep it if bones are ever reordered.
            bone.parent = parent.empty() ? -1 : data->boneIndex(parent);
            if (!parent.empty() && bone.parent < 0)
                throw std::runtime_error("bone \"" + bone.name + "\" names parent \"" + parent + "\" before it");
            bone.position = {num(b, "x", 0), num(b, "y", 0)};
            bone.rotation = num(b, "rotation", 0);
            bone.scale = {num(b, "scaleX", 1), num(b, "scaleY", 1)};
            data->bones.push_back(bone);
        }
        auto slotIndex = [&](const std::string& name) {
            for (std::size_t i = 0; i < data->slots.size(); ++i)
                if (data->slots[i].name == name) return static_cast<int>(i);
            return -1;
        };
        if (j.contains("slots")) {
            if (!j["slots"].is_array()) throw std::runtime_error("\"slots\" is not a list");
            for (const auto& s : j["slots"]) {
                if (!s.is_object()) throw std::runtime_error("a slot is not an object");
                Slot slot;
                slot.name = text(s, "name");
                slot.bone = data->boneIndex(text(s, "bone"));
                if (slot.name.empty() || slot.bone < 0)
                    throw std::runtime_error("slot \"" + slot.name + "\" has no bone");
                slot.image = text(s, "image");
                // draw() looks the region up with at(), which throws on an unknown name, so such a
                // slot is refused here. An empty image is allowed: the slot is then not drawn.
                if (!slot.image.empty() && !data->regions.count(slot.image))
                    throw std::runtime_error("slot \"" + slot.name + "\" shows \"" + slot.image +
                                             "\", not in the atlas");
                slot.offset = {num(s, "x", 0), num(s, "y", 0)};
                slot.rotation = num(s, "rotation", 0);
                slot.size = {num(s, "width", 0), num(s, "height", 0)};
                if (s.contains("color")) colour(s["color"], slot.color);
                // The order of the slots in the file is the order in which draw() submits them.
                data->slots.push_back(slot);
            }
        }
        if (j.contains("animations")) {
            if (!j["animations"].is_object()) throw std::runtime_error("\"animations\" is not an object");
            for (const auto& [name, a] : j["animations"].items()) {
                if (!a.is_object()) throw std::runtime_error("animation \"" + name + "\" is not an object");
                Animation anim;
                // Collects the latest key time over the bone and slot timelines below.
                float last = 0;
                if (a.contains("bones")) {
                    for (const auto& [boneName, props] : a["bones"].items()) {
                        const int bone = data->boneIndex(boneName);
                        // The index goes into the timeline and pose() uses it without a bounds
                        // check, so unknown names must stop here.
                        if (bone < 0 || !props.is_object())
                            throw std::runtime_error("animation \"" + name + "\" keys unknown bone \"" + boneName +
                                                     "\"");
                        for (const auto& [prop, list] : props.items()) {
                            Property p;
                            if (prop == "rotate") p = Property::Rotate;
                            else if (prop == "translate") p = Property::Translate;
                            else if (prop == "scale") p = Property::Scale;
                            else throw std::runtime_error("animation \"" + name + "\" keys unknown \"" + prop + "\"");
                            anim.timelines.push_back({p, bone, keys(list, p, last)});
                        }
                    }
                }
                if (a.contains("slots")) {
                    for (const auto& [slotName, props] : a["slots"].items()) {
                        const int slot = slotIndex(slotName);
                        if (slot < 0 || !props.is_object() || !props.contains("color"))
                            throw std::runtime_error("animation \"" + name + "\" keys slot \"" + slotName +
                                                     "\" wrongly");
                        anim.timelines.push_back({Property::Color, slot, keys(props["color"], Property::Color, last)});
                    }
                }
                // An explicit duration wins over the last key. With keys up to 1.2 s and a
                // duration of 2, the final values hold for 0.8 s before the animation completes or
                // loops.
                anim.duration = num(a, "duration", last);
                data->animations[name] = std::move(anim);
            }
        }
        if (!sheet.empty()) {
            const std::string file = atlasFolder.empty() ? sheet : atlasFolder + "/" + sheet;
            data->sheet = TextureCache::instance().addImage(file);
            // Unlike the errors above, an unreadable sheet does not reject the skeleton: it still
            // poses, animates and sends events, with a null sheet.
            if (!data->sheet) log().error("skeleton {}: the atlas's sheet \"{}\" cannot be read", source, file);
        }
    } catch (const std::exception& e) {
        log().error("skeleton {}: {}", source, e.what());
        return nullptr;
    }
    return data;
}

// --- SkeletonFigure -------------------------------------------------------------------------------
SkeletonFigure::SkeletonFigure() {
    // The still frame: a box with the figure's name and its current animation.
    box_ = LayerColor::create({110, 80, 40, 170}, {120, 120});
    // Order -1 keeps the box behind the label.
    addRenderer(box_, -1);
    label_ = Label::createWithSystemFont("", 18);
    label_->setAnchorPoint({0.5f, 0.5f});
    addRenderer(label_);
    setContentSize({120, 120});
}

// `anims` gives the lengths in seconds by animation name, so that a figure without data still
// completes and loops on time.
std::shared_ptr<SkeletonFigure> SkeletonFigure::create(const std::string& name, std::map<std::string, float> anims) {
    auto s = std::make_shared<SkeletonFigure>();
    s->name_ = name;
    s->lengths_ = std::move(anims);
    s->relabel();
    return s;
}

// With null data the result is the labelled box, not null, so callers can use the figure either
// way.
std::shared_ptr<SkeletonFigure> SkeletonFigure::createWithData(const std::string& name,
                                                               std::shared_ptr<const SkeletonData> data) {
    auto s = create(name);
    if (!data) return s;
    s->data_ = std::move(data);
    // Copies the durations so that animationLength() has one place to look, with or without data.
    for (const auto& [anim, a] : s->data_->animations) s->lengths_[anim] = a.duration;
    s->removeRenderer(s->box_.get());
    s->removeRenderer(s->label_.get());
    s->setContentSize(s->data_->size);
    // Must come after the data and size are set: it gives the pose, colour and world arrays their
    // lengths, which draw() and the getters index without checking.
    s->pose();
    return s;
}

// An unknown animation counts as 1 second, so a one-shot still completes and code waiting for its
// event goes on. The warning is only for figures with data, where the name should be known.
float SkeletonFigure::animationLength(const std::string& a) const {
    auto it = lengths_.find(a);
    if (it != lengths_.end()) return it->second;
    if (data_) log().warn("skeleton {}: no animation \"{}\"", name_, a);
    return 1.f;
}

// Shows the name and the animation on track 0 only; other tracks do not appear. With data the box
// and label have been removed, so there is nothing to update.
void SkeletonFigure::relabel() {
    if (data_) return;
    auto it = tracks_.find(0);
    label_->setString(name_ + (it == tracks_.end() ? "" : "\n" + it->second.animation));
    label_->setPosition(size_.width / 2, size_.height / 2);
    box_->setContentSize(size_);
}

// Tracks advance in update(), which has to be scheduled; an animation set before the figure enters
// the scene starts moving from here.
void SkeletonFigure::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

// Replaces whatever runs on the track, without an End event for it, and starts from time 0. The
// pose is renewed before the Start event, so a listener already sees the first frame.
void SkeletonFigure::setAnimation(int track, const std::string& animation, bool loop) {
    tracks_[track] = {animation, loop, 0, animationLength(animation)};
    relabel();
    pose();
    // Keeps the figure alive if the listener drops the last other reference to it. It requires
    // that a shared_ptr owns the figure.
    auto self = shared_from_this();
    if (callback_) callback_(this, track, animation, EventType::Start);
}

// Sends no event. The properties this track had keyed fall back to the other tracks or to the
// setup pose.
void SkeletonFigure::clearTrack(int track) {
    tracks_.erase(track);
    relabel();
    pose();
}

// The pointer is into the track table, so it is good only until that track is cleared or its
// one-shot ends.
const SkeletonFigure::TrackEntry* SkeletonFigure::getCurrent(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
}

// Rebuilds everything from the setup pose each time, so nothing accumulates between frames and a
// removed track leaves no trace.
void SkeletonFigure::pose() {
    if (!data_) return;
    const auto& bones = data_->bones;
    poses_.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) poses_[i] = {bones[i].position, bones[i].rotation, bones[i].scale};
    colors_.resize(data_->slots.size());
    for (std::size_t i = 0; i < data_->slots.size(); ++i)
        std::copy(std::begin(data_->slots[i].color), std::end(data_->slots[i].color), colors_[i].begin());
    // Tracks in order: a later track's keys win over an earlier one's.
    for (const auto& [track, e] : tracks_) {
        auto it = data_->animations.find(e.animation);
        // The data may lack the animation; the track is still timed and sends its events but moves
        // nothing.
        if (it == data_->animations.end()) continue;
        // Matters for a duration of 0, where update() never ends the track: elapsed keeps growing
        // while the pose stays at time 0.
        const float t = std::min(e.elapsed, e.duration);
        for (const auto& tl : it->second.timelines) {
            float v[4] = {0, 0, 0, 0};
            sample(tl.keys, t, v);
            const auto& setup = bones[static_cast<std::size_t>(tl.target)];
            switch (tl.property) {
                // Keys are relative to the setup pose, not to an earlier track's result. With a
                // setup rotation of 10, 20 on track 0 and 5 on track 1 give 15, not 35.
                case SkeletonData::Property::Rotate: poses_[tl.target].rotation = setup.rotation + v[0]; break;
                case SkeletonData::Property::Translate:
                    poses_[tl.target].position = setup.position + Vec2(v[0], v[1]);
                    break;
                case SkeletonData::Property::Scale:
                    poses_[tl.target].scale = {setup.scale.x * v[0], setup.scale.y * v[1]};
                    break;
                case SkeletonData::Property::Color: std::copy(v, v + 4, colors_[tl.target].begin()); break;
            }
        }
    }
    world_.resize(bones.size());
    // The root stands at the box's bottom centre; a box set smaller or larger than the figure's own fits it.
    float fit = 1;
    // One factor for both axes keeps the proportions, and the smaller one makes the figure fit: a
    // 200 x 400 figure in a 100 x 100 box gets min(0.5, 0.25) = 0.25. If either size is not
    // positive the scale stays 1, which also avoids dividing by zero.
    if (data_->size.width > 0 && data_->size.height > 0 && size_.width > 0 && size_.height > 0)
        fit = std::min(size_.width / data_->size.width, size_.height / data_->size.height);
    const Affine box = Affine::make({size_.width / 2, 0}, 0, {fit, fit});
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Affine local = Affine::make(poses_[i].position, poses_[i].rotation, poses_[i].scale);
        // The parent's entry is already this frame's, because parents come before their children
        // in the list.
        world_[i] = (bones[i].parent < 0 ? box : world_[static_cast<std::size_t>(bones[i].parent)]) * local;
    }
}

// The bone's pose relative to its parent, as of the last pose(). Empty without data or for an
// unknown bone.
std::optional<SkeletonFigure::BonePose> SkeletonFigure::bonePose(const std::string& bone) const {
    const int i = data_ ? data_->boneIndex(bone) : -1;
    if (i < 0) return std::nullopt;
    return poses_[static_cast<std::size_t>(i)];
}

// "World" ends at the figure: the result is in the figure's own coordinates, with the fit to its
// box included. draw() still applies the node's transform on top.
std::optional<Affine> SkeletonFigure::boneWorld(const std::string& bone) const {
    const int i = data_ ? data_->boneIndex(bone) : -1;
    if (i < 0) return std::nullopt;
    return world_[static_cast<std::size_t>(i)];
}

std::optional<std::array<float, 4>> SkeletonFigure::slotColor(const std::string& slot) const {
    if (!data_) return std::nullopt;
    for (std::size_t i = 0; i < data_->slots.size(); ++i)
        if (data_->slots[i].name == slot) return colors_[i];
    return std::nullopt;
}

// Advances the tracks, renews the pose and only then sends the events. They are collected first
// because a listener may set or clear tracks, which would disturb the loop over them.
void SkeletonFigure::update(float dt) {
    auto self = shared_from_this();
    std::vector<std::pair<int, TrackEntry>> ended;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        TrackEntry& e = it->second;
        e.elapsed += dt * timeScale_;
        // A track of length 0 never completes and stays until it is replaced or cleared.
        if (e.duration > 0 && e.elapsed >= e.duration) {
            if (e.loop) {
                // Carries the overshoot into the next round so that loops keep time: 1.25 s into a
                // 1 s animation goes on at 0.25 s. A step spanning several rounds still sends a
                // single Complete.
                e.elapsed = std::fmod(e.elapsed, e.duration);
                ended.emplace_back(it->first, e);
                ended.back().second.loop = true;
            } else {
                // Copied before the erase, since the events below need the animation's name.
                ended.emplace_back(it->first, e);
                // A finished one-shot leaves its last pose on the other tracks' way.
                it = tracks_.erase(it);
                continue;
            }
        }
        ++it;
    }
    if (!ended.empty()) relabel();
    pose();
    for (auto& [track, e] : ended) {
        if (!callback_) break;
        callback_(this, track, e.animation, EventType::Complete);
        // A loop sends Complete after each round but no End; a one-shot sends Complete and then
        // End.
        if (!e.loop) callback_(this, track, e.animation, EventType::End);
    }
}

void SkeletonFigure::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (!data_) return Widget::draw(st, m, color);
    if (!st.renderer) return;
    const Texture* sheet = data_->sheet.get();
    // Without a sheet, 1 merely keeps the divisions below valid.
    const float sw = sheet ? static_cast<float>(sheet->width()) : 1,
                sh = sheet ? static_cast<float>(sheet->height()) : 1;
    for (std::size_t i = 0; i < data_->slots.size(); ++i) {
        const auto& slot = data_->slots[i];
        if (slot.image.empty()) continue;
        const auto& c = colors_[i];
        if (c[3] <= 0) continue;
        const Rect& r = data_->regions.at(slot.image).rect;
        // The width decides for both dimensions: a slot without one takes its region's size in the
        // sheet.
        const Size size = slot.size.width > 0 ? slot.size : r.size;
        const Affine at = world_[static_cast<std::size_t>(slot.bone)] *
                          Affine::make(slot.offset, slot.rotation, {1, 1});
        const float w = size.width / 2, h = size.height / 2;
        const Vec2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        Quad q;
        // Corners go from slot to bone to figure through `at`, then through the node's matrix.
        for (int k = 0; k < 4; ++k) q.pos[k] = m.transform2(at.apply(corners[k]));
        const float u0 = r.minX() / sw, u1 = r.maxX() / sw, v0 = r.minY() / sh, v1 = r.maxY() / sh;
        // The corners at -h take the larger v, so the region's minY edge lies along the slot's +h
        // edge.
        q.uv[0] = {u0, v1}, q.uv[1] = {u1, v1}, q.uv[2] = {u1, v0}, q.uv[3] = {u0, v0};
        // Multiplies the slot's colour by the node's and rounds to the nearest: 0.5 of 255 is
        // 127.5 and becomes 128.
        auto byte = [](float f, std::uint8_t k) {
            return static_cast<std::uint8_t>(std::clamp(f, 0.f, 1.f) * k + 0.5f);
        };
        q.color = {byte(c[0], color.r), byte(c[1], color.g), byte(c[2], color.b), byte(c[3], color.a)};
        q.source = this;
        st.renderer->drawQuad(sheet, q);
    }
}

// Shares the read-only data instead of copying it. Running tracks and the listener are not taken
// over here.
void SkeletonFigure::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* s = dynamic_cast<const SkeletonFigure*>(&from);
    if (!s) return;
    name_ = s->name_;
    lengths_ = s->lengths_;
    timeScale_ = s->timeScale_;
    // Only a figure that had no data still has the box and label to remove.
    if (s->data_ && !data_) {
        data_ = s->data_;
        removeRenderer(box_.get());
        removeRenderer(label_.get());
        setContentSize(data_->size);
    }
    relabel();
    // Gives the arrays their lengths for the data just taken over, before anything draws or asks
    // for a bone.
    pose();
}

}  // namespace engine::ui
