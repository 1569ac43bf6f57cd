#pragma once
// The director: the running scene, the frame loop, the design resolution and the services every
// node reaches (scheduler, actions, input). One per process; tests call reset().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

namespace engine {

class FrameRecord;

// A scene fills the screen; its origin is the screen's bottom-left corner.
class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    NodePtr createCloneInstance() const override { return create(); }
};

class Director {
public:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 960;

    static Director& instance();
    static bool alive();  // false once the process is tearing the director down
    ~Director();
    // Tests: drops the scenes, listeners, pollers, timers and actions; null renderer, 640x960 window.
    void reset();

    // --- scenes -----------------------------------------------------------------------------------
    void runWithScene(std::shared_ptr<Scene> scene);
    // The switch happens at the start of the next frame's drawing, as a scene may replace itself.
    void replaceScene(std::shared_ptr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }
    // Runs a scene switch (the old scene's exit, the new one's enter, which builds its screens from files).
    // The client hands its error handler in; by default an error is logged. Either way the frame loop goes
    // on with the new scene as far as it was built. reset() brings the default back.
    using Guard = std::function<void(const char* what, const std::function<void()>& body)>;
    void setGuard(Guard guard);
    std::shared_ptr<Scene> getRunningSceneShared() const { return running_; }
    // The child of the running scene that carries this view name ("LoginScene", "HomeScene").
    NodePtr findSceneView(const std::string& name) const;

    // --- screen -----------------------------------------------------------------------------------
    // The window in pixels; the design is 640 wide and the height follows the window's aspect.
    void setWindowSize(int width, int height);
    Size getWindowSize() const { return window_; }
    Size getVisibleSize() const { return visible_; }
    Size getWinSize() const { return visible_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    float getContentScale() const { return window_.width / visible_.width; }  // pixels per design unit
    // Eye distance of the default perspective camera (60 degree vertical field of view), design units.
    float getZEye() const;
    // Window pixels (y down) to screen points (design units, y up) and back.
    Vec2 convertToGL(Vec2 windowPixel) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    // --- services ---------------------------------------------------------------------------------
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    void setRenderer(std::shared_ptr<Renderer> renderer);
    Renderer& getRenderer() { return *renderer_; }
    void setClearColor(Color4B c) { clear_ = c; }

    // --- frame loop -------------------------------------------------------------------------------
    // Work polled once per frame before the scheduler, in stage order: input events, the network
    // module's pending events, finished HTTP transfers. Subsystems register their pollers by name.
    enum class Stage { Input = 0, Network = 1, Http = 2 };
    void addFramePoller(Stage stage, const std::string& name, std::function<void()> poll);
    void removeFramePoller(const std::string& name);

    // One frame with the time since the previous one, read from engine::Clock.
    void mainLoop();
    // The next mainLoop measures its time from now (the first frame and the one after resume()).
    void restartFrameClock();
    // One frame of exactly dt seconds (tests).
    void step(float dt);
    // Draws the running scene without advancing anything (a screenshot of the current state).
    void drawScene();
    long getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return lastDt_; }

    // Paused: frames still poll and draw, but timers and actions stand still.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Asks the loop to stop after this frame (window closed, quit button).
    void end() { quitting_ = true; }
    bool isQuitting() const { return quitting_; }

    void setCulling(bool on) { culling_ = on; }

    // On: a frame whose drawing would be the same as the last one drawn is not drawn again (a window at
    // rest keeps its picture). Off by default: every frame reaches the renderer.
    void setDrawOnlyOnChange(bool on);
    // The next frame is drawn whatever it holds (the window was exposed, a picture is wanted, a texture's
    // pixels changed outside the frame).
    void redrawNextFrame() { redraw_ = true; }
    long getSkippedFrames() const { return skipped_; }

    // What became of the frames: drawn whole, drawn only where they changed (over the last frame, which the
    // back end keeps), or unchanged and not drawn again; with the share of the screen their quads covered,
    // summed over the frames (an average of drawnShare / frames; overdraw counts).
    // Times in seconds: whole frames (mainLoop), their visit into the record, and the drawing of the record.
    struct FrameCounts {
        long frames = 0, whole = 0, partial = 0, unchanged = 0;
        double drawnShare = 0;
        double frameSeconds = 0, visitSeconds = 0, rasterSeconds = 0;
    };
    const FrameCounts& getFrameCounts() const { return counts_; }
    // The same since the running scene began.
    const FrameCounts& getSceneFrameCounts() const { return sceneCounts_; }

    // A file's picture that no frame drew for this long is unloaded (read again when next drawn).
    static constexpr double kTextureIdleSeconds = 20;

private:
    Director();
    void applyNextScene();

    std::shared_ptr<Scene> running_, next_;
    Guard guard_;
    std::shared_ptr<Renderer> renderer_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    struct Poller {
        Stage stage;
        std::string name;
        std::function<void()> poll;
        std::uint64_t order;
    };
    std::vector<Poller> pollers_;
    std::uint64_t pollerOrder_ = 0;
    Size window_{640, 960}, visible_{640, 960};
    Color4B clear_{0, 0, 0, 255};
    double lastTime_ = -1;
    float lastDt_ = 0;
    long frames_ = 0;
    bool paused_ = false, quitting_ = false, culling_ = true;
    std::unique_ptr<FrameRecord> lastFrame_, nextFrame_;  // set while drawing only on change
    bool redraw_ = true;
    long skipped_ = 0;
    FrameCounts counts_, sceneCounts_;
    const Scene* countedScene_ = nullptr;
    static constexpr double kTextureSweepSeconds = 5;
    double clockSeconds_ = 0, lastSweep_ = 0;  // time the frames advanced, for the texture cache's clock
};

}  // namespace engine
