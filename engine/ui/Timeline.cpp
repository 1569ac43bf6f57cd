/*
 * Plays keyframed tracks onto a node tree. startWithTarget() binds each track to a node, play() or
 * playFrames() picks the frames, step() turns seconds into a frame position, and apply() writes
 * that frame's values to the nodes. Until the binding is done apply() skips the tracks, so frames
 * chosen earlier move the position but change no node.
 */
#include "engine/ui/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

ActionPtr Timeline::clone() const {
    auto t = create();
    t->ranges_ = ranges_;
    t->tracks_ = tracks_;
    // The copy must not drive the source's nodes; startWithTarget() binds it again.
    for (auto& tr : t->tracks_) tr.node = nullptr;
    t->endCallback_ = endCallback_;
    return t;
}

void Timeline::addTrack(Track t) {
    // apply() finds keys by binary search, so they must be in order; of two on one frame, the one
    // added last wins.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    tracks_.push_back(std::move(t));
}

int Timeline::lastFrame() const {
    int last = 0;
    for (auto& t : tracks_)
        if (!t.keys.empty()) last = std::max(last, t.keys.back().frame);
    for (auto& [n, r] : ranges_) last = std::max(last, r.end);
    return last;
}

Node* Timeline::resolve(Node* root, const std::string& path) {
    Node* n = root;
    std::size_t start = 0;
    while (n && start < path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        auto c = n->getChildByName(part);
        // A missing child ends the loop with nullptr, while an empty path never enters it and
        // yields the root.
        n = c.get();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return n;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& t : tracks_) {
        t.node = resolve(target, t.nodePath);
        if (!t.node) engine::log().warn("timeline: no node \"{}\" under the layout root", t.nodePath);
    }
}

bool Timeline::play(const std::string& name, bool loop) {
    auto it = ranges_.find(name);
    if (it == ranges_.end()) {
        engine::log().warn("timeline: no range \"{}\"", name);
        return false;
    }
    playFrames(it->second.start, it->second.end, loop);
    // Set after playFrames(), which clears the name.
    rangeName_ = name;
    return true;
}

void Timeline::playFrames(int from, int to, bool loop) {
    rangeName_.clear();
    from_ = from;
    to_ = std::max(from, to);
    loop_ = loop;
    frame_ = static_cast<float>(from);
    playing_ = true;
    apply(frame_);
}

void Timeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    frame_ = static_cast<float>(frame);
    apply(frame_);
}

void Timeline::step(float dt) {
    if (!playing_) return;
    frame_ += dt * kFramesPerSecond;
    auto end = static_cast<float>(to_);
    if (frame_ < end) return apply(frame_);
    // Copied because the end callback may start another range and change the name.
    std::string range = rangeName_;
    if (loop_ && to_ > from_) {
        // For frames 10 to 20 and a position of 23, play goes on at 13; a range of one frame is
        // not looped, as fmod by 0 gives NaN.
        frame_ = static_cast<float>(from_) + std::fmod(frame_ - end, end - static_cast<float>(from_));
        // Shows the end frame first, so a key placed there is not skipped by the jump back.
        apply(end);
        apply(frame_);
    } else {
        frame_ = end;
        playing_ = false;
        apply(end);
    }
    if (endCallback_) endCallback_(range);
}

namespace {
float eased(float t, Timeline::Ease e) {
    switch (e) {
        case Timeline::Ease::In: return t * t;
        case Timeline::Ease::Out: return 1 - (1 - t) * (1 - t);
        case Timeline::Ease::InOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // Holds the key's value until the next key.
        case Timeline::Ease::Step: return 0;
        case Timeline::Ease::Linear: break;
    }
    return t;
}
}  // namespace

void Timeline::apply(float frame) {
    for (auto& t : tracks_) {
        if (!t.node || t.keys.empty()) continue;
        // The key at or before the frame, and the next one.
        auto next = std::upper_bound(t.keys.begin(), t.keys.end(), frame,
                                     [](float f, const Key& k) { return f < static_cast<float>(k.frame); });
        // Before the first key or after the last, both ends are the same key, so its value holds.
        const Key& k0 = next == t.keys.begin() ? *next : *(next - 1);
        const Key& k1 = next == t.keys.end() ? k0 : *next;
        float span = static_cast<float>(k1.frame - k0.frame);
        float u = span > 0 ? std::clamp((frame - static_cast<float>(k0.frame)) / span, 0.f, 1.f) : 0.f;
        // The earlier key's easing rules the span: from 0 at frame 0 to 100 at frame 10, frame 5
        // gives 50 with Linear and 25 with In.
        u = eased(u, k0.ease);
        float a = k0.a + (k1.a - k0.a) * u, b = k0.b + (k1.b - k0.b) * u;
        Node& n = *t.node;
        switch (t.property) {
            case Property::Position: n.setPosition(a, b); break;
            case Property::Scale: n.setScale(a, b); break;
            case Property::Rotation: n.setRotation(a); break;
            case Property::Opacity:
                n.setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(a), 0L, 255L)));
                break;
            case Property::Visible: n.setVisible(k0.a != 0); break;
            case Property::Image:
                if (auto* iv = dynamic_cast<ImageView*>(&n)) {
                    // apply() runs on each step while playing, so the image is loaded only when it
                    // differs.
                    if (iv->getImage() != k0.image) iv->loadTexture(k0.image, iv->getImageSource());
                } else if (auto* s = dynamic_cast<Sprite*>(&n)) {
                    s->setSpriteFrame(k0.image);
                }
                break;
        }
    }
}

}  // namespace engine::ui
