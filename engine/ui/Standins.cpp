#include "engine/ui/Standins.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

// --- SkeletonFigure -------------------------------------------------------------------------------
SkeletonFigure::SkeletonFigure() {
    // The still frame: a box with the figure's name and its current animation.
    box_ = LayerColor::create({110, 80, 40, 170}, {120, 120});
    addRenderer(box_, -1);
    label_ = Label::createWithSystemFont("", 18);
    label_->setAnchorPoint({0.5f, 0.5f});
    addRenderer(label_);
    setContentSize({120, 120});
}

std::shared_ptr<SkeletonFigure> SkeletonFigure::create(const std::string& name, std::map<std::string, float> anims) {
    auto s = std::make_shared<SkeletonFigure>();
    s->name_ = name;
    s->lengths_ = std::move(anims);
    s->relabel();
    return s;
}

float SkeletonFigure::animationLength(const std::string& a) const {
    auto it = lengths_.find(a);
    return it == lengths_.end() ? 1.f : it->second;
}

void SkeletonFigure::relabel() {
    auto it = tracks_.find(0);
    label_->setString(name_ + (it == tracks_.end() ? "" : "\n" + it->second.animation));
    label_->setPosition(size_.width / 2, size_.height / 2);
    box_->setContentSize(size_);
}

void SkeletonFigure::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

void SkeletonFigure::setAnimation(int track, const std::string& animation, bool loop) {
    tracks_[track] = {animation, loop, 0, animationLength(animation)};
    relabel();
    auto self = shared_from_this();
    if (callback_) callback_(this, track, animation, EventType::Start);
}

void SkeletonFigure::clearTrack(int track) {
    tracks_.erase(track);
    relabel();
}

const SkeletonFigure::TrackEntry* SkeletonFigure::getCurrent(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
}

void SkeletonFigure::update(float dt) {
    auto self = shared_from_this();
    std::vector<std::pair<int, TrackEntry>> ended;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        TrackEntry& e = it->second;
        e.elapsed += dt * timeScale_;
        if (e.duration > 0 && e.elapsed >= e.duration) {
            if (e.loop) {
                e.elapsed = std::fmod(e.elapsed, e.duration);
                ended.emplace_back(it->first, e);
                ended.back().second.loop = true;
            } else {
                ended.emplace_back(it->first, e);
                it = tracks_.erase(it);
                continue;
            }
        }
        ++it;
    }
    if (!ended.empty()) relabel();
    for (auto& [track, e] : ended) {
        if (!callback_) break;
        callback_(this, track, e.animation, EventType::Complete);
        if (!e.loop) callback_(this, track, e.animation, EventType::End);
    }
}

void SkeletonFigure::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* s = dynamic_cast<const SkeletonFigure*>(&from);
    if (!s) return;
    name_ = s->name_;
    lengths_ = s->lengths_;
    timeScale_ = s->timeScale_;
    relabel();
}

// --- ParticleSystem -------------------------------------------------------------------------------
ParticleSystem::ParticleSystem() { setContentSize({0, 0}); }

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& name, float duration) {
    auto p = std::make_shared<ParticleSystem>();
    p->name_ = name;
    p->duration_ = duration;
    return p;
}

void ParticleSystem::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    carry_ = 0;
    born_.clear();
}

void ParticleSystem::stopSystem() { active_ = false; }

void ParticleSystem::update(float dt) {
    for (auto& age : born_) age += dt;
    std::erase_if(born_, [&](float age) { return age >= life_; });
    if (active_) {
        elapsed_ += dt;
        carry_ += rate_ * dt;
        while (carry_ >= 1) born_.push_back(0), carry_ -= 1;
        if (duration_ >= 0 && elapsed_ >= duration_) active_ = false;
    }
    if (!active_ && born_.empty() && (finished_ || autoRemove_)) {
        auto self = shared_from_this();
        auto cb = std::move(finished_);
        finished_ = nullptr;
        if (cb) cb(this);
        if (autoRemove_) removeFromParent();
    }
}

void ParticleSystem::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (!st.renderer) return;
    // Each particle drifts up and out along a fixed spiral of its birth order.
    for (std::size_t i = 0; i < born_.size(); ++i) {
        float age = born_[i], a = static_cast<float>(i) * 2.39996f;
        Vec2 at(std::cos(a) * age * 40, std::sin(a) * age * 40 + age * 30);
        Vec2 p = m.transform2(at);
        Quad q;
        q.pos[0] = p + Vec2(-3, -3), q.pos[1] = p + Vec2(3, -3), q.pos[2] = p + Vec2(3, 3), q.pos[3] = p + Vec2(-3, 3);
        q.color = {255, 200, 80, static_cast<std::uint8_t>(color.a * std::max(0.f, 1 - age / life_))};
        q.blend = BlendMode::Additive;
        q.source = this;
        st.renderer->drawQuad(nullptr, q);
    }
}

void ParticleSystem::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* p = dynamic_cast<const ParticleSystem*>(&from);
    if (!p) return;
    name_ = p->name_;
    duration_ = p->duration_;
    rate_ = p->rate_;
    life_ = p->life_;
    autoRemove_ = p->autoRemove_;
}

// --- WebView --------------------------------------------------------------------------------------
void WebView::open(const std::string& what) {
    history_.push_back(what);
    current_ = what;
    engine::log().info("web view: open {}", what);
}

void WebView::loadURL(const std::string& url) { open(url); }

void WebView::loadFile(const std::string& file) { open(file); }

void WebView::goBack() {
    if (!canGoBack()) return;
    history_.pop_back();
    current_ = history_.back();
    engine::log().info("web view: back to {}", current_);
}

// --- VideoPlayer ----------------------------------------------------------------------------------
VideoPlayer::VideoPlayer() {}

void VideoPlayer::send(EventType t) {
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
    unschedule("video");
    send(EventType::Completed);
}

}  // namespace engine::ui
