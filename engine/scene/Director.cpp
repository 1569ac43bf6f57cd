// The frame loop. While drawing only on change (setDrawOnlyOnChange, on in the client) each frame is visited
// into a FrameRecord (FrameRecord.cpp), which draws what changed.
#include "engine/scene/Director.h"
#include "engine/scene/FrameRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// Kept outside the Director so that alive() can still be asked once the static instance is
// destroyed.
bool g_alive = false;

// The default guard: whatever the body throws ends here as a log line, so a failing scene callback
// does not stop the frame.
void logFailure(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log().error("{} failed: {}", what, e.what());
    } catch (...) {
        log().error("{} failed: unknown error", what);
    }
}
}  // namespace

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getVisibleSize());
}

void Director::setDrawOnlyOnChange(bool on) {
    lastFrame_.reset();
    nextFrame_.reset();
    if (on) {
        std::tie(lastFrame_, nextFrame_) = FrameRecord::makePair(*renderer_);
    }
    // Fresh records hold no frame drawn before, so the next one has to be drawn whole.
    redraw_ = true;
}

Director& Director::instance() {
    static Director d;
    return d;
}

bool Director::alive() { return g_alive; }

Director::Director() : guard_(logFailure), renderer_(std::make_shared<NullRenderer>()) { g_alive = true; }

void Director::setGuard(Guard guard) { guard_ = guard ? std::move(guard) : Guard(logFailure); }

Director::~Director() {
    // Scenes go first, while the services their nodes unregister from still exist.
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    next_.reset();
    // Cleared last, so nodes leaving with the scenes above still find alive() true.
    g_alive = false;
}

void Director::reset() {
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    next_.reset();
    guard_ = logFailure;
    scheduler_.reset();
    actions_.reset();
    events_.reset();
    pollers_.clear();
    // Without records drawScene draws straight to the renderer: drawing only on change stays off
    // until it is set again.
    lastFrame_.reset();
    nextFrame_.reset();
    redraw_ = true;
    skipped_ = 0;
    counts_ = sceneCounts_ = {};
    countedScene_ = nullptr;
    clockSeconds_ = lastSweep_ = 0;
    renderer_ = std::make_shared<NullRenderer>();
    setWindowSize(640, 960);
    clear_ = {0, 0, 0, 255};
    lastTime_ = -1;
    lastDt_ = 0;
    frames_ = 0;
    paused_ = quitting_ = false;
    culling_ = true;
}

// The first scene enters at once and outside the guard, so an exception reaches the caller; with a
// scene running the call becomes a switch at the next draw.
void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (running_) return replaceScene(std::move(scene));
    running_ = std::move(scene);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    if (!running_) return runWithScene(std::move(scene));
    // A second call before the next frame overwrites the first, whose scene is dropped without
    // entering.
    next_ = std::move(scene);
}

void Director::applyNextScene() {
    if (!next_) return;
    // Both pointers move before any callback runs: a replaceScene from onEnter finds running_ set
    // and next_ free, and so waits for the following frame.
    auto old = std::move(running_);
    running_ = std::move(next_);
    next_.reset();
    auto entering = running_;
    // Leaving and entering are guarded apart: with a guard that swallows the error, a throw while
    // the old scene leaves still lets the new one enter.
    if (old)
        guard_("scene switch (leaving)", [&] {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        });
    guard_("scene switch", [&] {
        entering->onEnter();
        entering->onEnterTransitionDidFinish();
    });
}

NodePtr Director::findSceneView(const std::string& name) const {
    return running_ ? running_->getChildByName(name) : nullptr;
}

void Director::setWindowSize(int width, int height) {
    window_ = Size(static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height)));
    // A 1080x1920 window gives 640 x 1137.8 design units.
    visible_ = Size(kDesignWidth, kDesignWidth * window_.height / window_.width);
    if (renderer_) renderer_->setDesignSize(visible_);
}

// For a visible height of 960: 480 / 0.577, about 831 units.
float Director::getZEye() const {
    // Eye distance for a 60 degree vertical field of view: (h / 2) / tan(30 degrees).
    return visible_.height / 2 / std::tan(30.f * 3.14159265f / 180.f);
}

// In a 1280x1920 window s is 0.5, so pixel (100, 200) becomes (50, 860): y is flipped before
// scaling.
Vec2 Director::convertToGL(Vec2 px) const {
    float s = visible_.width / window_.width;
    return {px.x * s, (window_.height - px.y) * s};
}

Vec2 Director::convertToUI(Vec2 gl) const {
    float s = window_.width / visible_.width;
    return {gl.x * s, window_.height - gl.y * s};
}

// Null becomes a NullRenderer, so renderer_ can be dereferenced without a check. Records made for
// the old one are replaced at the next drawScene.
void Director::setRenderer(std::shared_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_shared<NullRenderer>();
    renderer_->setDesignSize(visible_);
}

// A name is held once: adding it again replaces the poller and moves it to the end of its stage,
// as order comes from a growing counter. Input a, Network b, Input c are polled as a, c, b.
void Director::addFramePoller(Stage stage, const std::string& name, std::function<void()> poll) {
    removeFramePoller(name);
    pollers_.push_back({stage, name, std::move(poll), pollerOrder_++});
    std::stable_sort(pollers_.begin(), pollers_.end(), [](const Poller& a, const Poller& b) {
        return a.stage != b.stage ? a.stage < b.stage : a.order < b.order;
    });
}

void Director::removeFramePoller(const std::string& name) {
    std::erase_if(pollers_, [&](const Poller& p) { return p.name == name; });
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    paused_ = false;
    restartFrameClock();  // the time spent paused is not a frame
}

void Director::restartFrameClock() { lastTime_ = Clock::current().monotonicSeconds(); }

void Director::mainLoop() {
    double now = Clock::current().monotonicSeconds();
    // A negative lastTime_ marks a clock not yet started, so the first frame gets 0; a clock that
    // steps back gives 0 too.
    float dt = lastTime_ < 0 ? 0.f : static_cast<float>(std::max(0.0, now - lastTime_));
    lastTime_ = now;
    const auto start = std::chrono::steady_clock::now();
    step(dt);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    counts_.frameSeconds += took;
    // A scene switched in during step() has cleared these counts by now, so the whole frame is
    // booked to the new scene.
    sceneCounts_.frameSeconds += took;
}

void Director::step(float dt) {
    lastDt_ = dt;
    // A copy, as a poll may add or remove pollers while the loop runs; one removed this way is
    // still polled in this frame.
    auto pollers = pollers_;
    for (auto& p : pollers)
        if (p.poll) p.poll();
    auto& textures = TextureCache::instance();
    clockSeconds_ += dt;
    textures.setTime(clockSeconds_);
    textures.processAsync();
    // A sweep at 25 s unloads what was last drawn before 5 s, so a picture goes some 20 to 25 s
    // after its last draw.
    if (clockSeconds_ - lastSweep_ >= kTextureSweepSeconds) {
        // Pictures that no screen drew for a while give their memory back; a draw reads them again.
        lastSweep_ = clockSeconds_;
        if (int n = textures.unloadUnusedSince(clockSeconds_ - kTextureIdleSeconds))
            log().debug("textures: {} not drawn for {} s unloaded", n, kTextureIdleSeconds);
    }
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
    }
    drawScene();
    ++frames_;
}

void Director::drawScene() {
    applyNextScene();
    if (running_.get() != countedScene_) {
        countedScene_ = running_.get();
        sceneCounts_ = {};
    }
    if (lastFrame_ && lastFrame_->real() != renderer_.get()) setDrawOnlyOnChange(true);  // a new renderer
    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    FrameRecord* frame = nextFrame_.get();
    Renderer& r = frame ? static_cast<Renderer&>(*frame) : *renderer_;
    r.setDesignSize(visible_);
    r.beginFrame(clear_);
    if (running_) {
        VisitState st;
        st.renderer = &r;
        st.cullRect = Rect(0, 0, visible_.width, visible_.height);
        st.culling = culling_;
        st.eyeDistance = getZEye();
        st.eyeCenter = {visible_.width / 2, visible_.height / 2};
        running_->visit(st, Mat4::identity(), 255, Color3B::white());
    }
    r.endFrame();
    const auto visited = Steady::now();
    const float screen = visible_.width * visible_.height;
    // `kind` picks the counter to raise, so the totals of the run and of the scene move in step.
    auto count = [&](long FrameCounts::*kind, float area) {
        const auto end = Steady::now();
        // Without a record the visit draws as it goes: all of it is drawing.
        const double visit = frame ? std::chrono::duration<double>(visited - start).count() : 0;
        const double raster = std::chrono::duration<double>(end - (frame ? visited : start)).count();
        for (FrameCounts* c : {&counts_, &sceneCounts_}) {
            ++c->frames;
            ++(c->*kind);
            c->drawnShare += area / screen;
            c->visitSeconds += visit;
            c->rasterSeconds += raster;
        }
    };
    if (!frame) {
        count(&FrameCounts::whole, screen);
        return;
    }
    // Read after the visit, so a redraw asked for during it is met by this frame; cleared before
    // present(), so a later one stands for the next.
    const bool forced = redraw_ || renderer_->screenshotRequested();
    redraw_ = false;
    float area = 0;
    // When the frame differs, present() swaps the two records: lastFrame_ then holds this one and
    // nextFrame_ is free to be filled again.
    switch (frame->present(*lastFrame_, forced, area)) {
        case FrameRecord::Drawn::Unchanged:
        case FrameRecord::Drawn::Hidden:
            ++skipped_;
            count(&FrameCounts::unchanged, 0);
            break;
        case FrameRecord::Drawn::Partial: count(&FrameCounts::partial, area); break;
        case FrameRecord::Drawn::Whole: count(&FrameCounts::whole, area); break;
    }
}

}  // namespace engine
