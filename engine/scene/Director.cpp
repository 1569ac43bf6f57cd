#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
bool g_alive = false;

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

// One frame's drawing as commands, made by visiting the scene against it; replayed to the real renderer only
// when it differs from the frame drawn last. Questions about the output go to the real renderer, and render
// targets are made by it.
class Director::FrameRecord : public Renderer {
public:
    enum class Op : std::uint8_t { Quad, PushClip, PopClip, BeginTarget, EndTarget };
    struct Command {
        Op op;
        const Texture* texture = nullptr;  // the quad's texture, or the target
        std::uint64_t serial = 0;          // the texture's, so a new texture where a freed one lay differs
        Quad quad{};
        Rect rect{};
        Color4B clear{};
        bool operator==(const Command& o) const {
            if (op != o.op || texture != o.texture || serial != o.serial) return false;
            switch (op) {
                case Op::Quad:
                    for (int i = 0; i < 4; ++i)
                        if (quad.pos[i] != o.quad.pos[i] || quad.uv[i] != o.quad.uv[i]) return false;
                    return quad.color == o.quad.color && quad.blend == o.quad.blend;
                case Op::PushClip:
                    return rect == o.rect;
                case Op::BeginTarget:
                    return clear == o.clear;
                default:
                    return true;
            }
        }
    };

    explicit FrameRecord(Renderer& real) : real_(&real) { designSize_ = real.designSize(); }
    Renderer* real() const { return real_; }
    void setDesignSize(Size size) override {
        designSize_ = size;
        real_->setDesignSize(size);
    }
    Size outputSize() const override { return real_->outputSize(); }
    bool drawsPixels() const override { return real_->drawsPixels(); }
    void beginFrame(Color4B clear) override {
        clear_ = clear;
        commands_.clear();
    }
    void endFrame() override {}
    void drawQuad(const Texture* texture, const Quad& quad) override {
        Command c{Op::Quad, texture, texture ? texture->serial() : 0};
        c.quad = quad;
        commands_.push_back(c);
    }
    void pushClip(const Rect& rect) override {
        Command c{Op::PushClip};
        c.rect = rect;
        commands_.push_back(c);
    }
    void popClip() override { commands_.push_back({Op::PopClip}); }
    TexturePtr createRenderTarget(int width, int height) override { return real_->createRenderTarget(width, height); }
    void beginTarget(Texture& target, Color4B clear) override {
        Command c{Op::BeginTarget, &target, target.serial()};
        c.clear = clear;
        commands_.push_back(c);
    }
    void endTarget() override { commands_.push_back({Op::EndTarget}); }

    bool sameAs(const FrameRecord& last) const { return clear_ == last.clear_ && commands_ == last.commands_; }
    void replay() const {
        real_->beginFrame(clear_);
        for (const auto& c : commands_) {
            switch (c.op) {
                case Op::Quad: real_->drawQuad(c.texture, c.quad); break;
                case Op::PushClip: real_->pushClip(c.rect); break;
                case Op::PopClip: real_->popClip(); break;
                case Op::BeginTarget: real_->beginTarget(*const_cast<Texture*>(c.texture), c.clear); break;
                case Op::EndTarget: real_->endTarget(); break;
            }
        }
        real_->endFrame();
    }
    void swap(FrameRecord& o) {
        std::swap(commands_, o.commands_);
        std::swap(clear_, o.clear_);
    }

private:
    Renderer* real_;
    Color4B clear_{};
    std::vector<Command> commands_;
};

void Director::setDrawOnlyOnChange(bool on) {
    lastFrame_.reset();
    nextFrame_.reset();
    if (on) {
        lastFrame_ = std::make_unique<FrameRecord>(*renderer_);
        nextFrame_ = std::make_unique<FrameRecord>(*renderer_);
    }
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
    lastFrame_.reset();
    nextFrame_.reset();
    redraw_ = true;
    skipped_ = 0;
    renderer_ = std::make_shared<NullRenderer>();
    setWindowSize(640, 960);
    clear_ = {0, 0, 0, 255};
    lastTime_ = -1;
    lastDt_ = 0;
    frames_ = 0;
    paused_ = quitting_ = false;
    culling_ = true;
}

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
    next_ = std::move(scene);
}

void Director::applyNextScene() {
    if (!next_) return;
    auto old = std::move(running_);
    running_ = std::move(next_);
    next_.reset();
    auto entering = running_;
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
    visible_ = Size(kDesignWidth, kDesignWidth * window_.height / window_.width);
    if (renderer_) renderer_->setDesignSize(visible_);
}

float Director::getZEye() const {
    // Eye distance for a 60 degree vertical field of view: (h / 2) / tan(30 degrees).
    return visible_.height / 2 / std::tan(30.f * 3.14159265f / 180.f);
}

Vec2 Director::convertToGL(Vec2 px) const {
    float s = visible_.width / window_.width;
    return {px.x * s, (window_.height - px.y) * s};
}

Vec2 Director::convertToUI(Vec2 gl) const {
    float s = window_.width / visible_.width;
    return {gl.x * s, window_.height - gl.y * s};
}

void Director::setRenderer(std::shared_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_shared<NullRenderer>();
    renderer_->setDesignSize(visible_);
}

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
    float dt = lastTime_ < 0 ? 0.f : static_cast<float>(std::max(0.0, now - lastTime_));
    lastTime_ = now;
    step(dt);
}

void Director::step(float dt) {
    lastDt_ = dt;
    auto pollers = pollers_;
    for (auto& p : pollers)
        if (p.poll) p.poll();
    TextureCache::instance().processAsync();
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
    }
    drawScene();
    ++frames_;
}

void Director::drawScene() {
    applyNextScene();
    if (lastFrame_ && lastFrame_->real() != renderer_.get()) setDrawOnlyOnChange(true);  // a new renderer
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
    if (!frame) return;
    if (!redraw_ && !renderer_->screenshotRequested() && frame->sameAs(*lastFrame_)) {
        ++skipped_;
        return;
    }
    redraw_ = false;
    frame->replay();
    lastFrame_->swap(*frame);
}

}  // namespace engine
