#pragma once
// The one drawing interface. The scene graph submits quads in design units (y up, origin bottom-left,
// already projected by the camera); a back end maps them to its output.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/Types.h"

namespace engine {

// Corners in the order bottom-left, bottom-right, top-right, top-left. Texture coordinates are
// 0..1 with v growing downwards through the image (row 0 is the top of the picture).
struct Quad {
    Vec2 pos[4];
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Color4B color;
    BlendMode blend = BlendMode::Alpha;
    const void* source = nullptr;  // the node that drew it (tests and debugging)
};

// A quad with its texture, as a still subtree's record keeps it.
struct TexturedQuad {
    const Texture* texture;
    Quad quad;
};

struct RenderStats {
    long quads = 0;
    long replayed = 0;  // of the quads, those sent again from a still subtree's record (drawQuads)
    long frames = 0;
    long partialFrames = 0;  // of the frames, those drawn in part over the one before
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Design size of the screen (640 wide, height by the window's aspect).
    virtual void setDesignSize(Size size) { designSize_ = size; }
    Size designSize() const { return designSize_; }
    // Output size in pixels (the window, or the offscreen surface).
    virtual Size outputSize() const { return designSize_; }
    // False for back ends that only count: nodes skip rasterising text and placeholder boxes.
    virtual bool drawsPixels() const { return true; }

    virtual void beginFrame(Color4B clear) = 0;
    // Starts a frame over the last one's pixels, nothing cleared, for drawing only where it changed (under
    // clips); false when the back end does not keep its last frame, and then beginFrame is called instead.
    virtual bool beginPartialFrame() { return false; }
    virtual void endFrame() = 0;
    // Null texture draws a solid quad in the quad's colour.
    virtual void drawQuad(const Texture* texture, const Quad& quad) = 0;
    // The same for quads in a row, as drawQuad would take them one by one.
    virtual void drawQuads(const TexturedQuad* quads, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) drawQuad(quads[i].texture, quads[i].quad);
    }

    // Clip rectangles are in design units of the current target; nested ones intersect.
    virtual void pushClip(const Rect& rect) = 0;
    virtual void popClip() = 0;

    // Render to texture: draws between beginTarget and endTarget land in the texture (1 unit = 1 pixel).
    virtual TexturePtr createRenderTarget(int width, int height);
    virtual void beginTarget(Texture& target, Color4B clear) = 0;
    virtual void endTarget() = 0;

    // Writes a PNG of the frame that the next endFrame finishes. Null back end: nothing is written.
    virtual void requestScreenshot(const std::string& file) { screenshot_ = file; }
    bool lastScreenshotOk() const { return screenshotOk_; }
    bool screenshotRequested() const { return !screenshot_.empty(); }

    const RenderStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

protected:
    Size designSize_{640, 960};
    RenderStats stats_;
    std::string screenshot_;
    bool screenshotOk_ = false;
};

// Draws nothing; keeps counts and, when asked, the quads of the last frame (tests).
class NullRenderer : public Renderer {
public:
    bool drawsPixels() const override { return false; }
    void beginFrame(Color4B clear) override;
    bool beginPartialFrame() override;
    void endFrame() override;
    void drawQuad(const Texture* texture, const Quad& quad) override;
    void drawQuads(const TexturedQuad* quads, std::size_t count) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    void beginTarget(Texture& target, Color4B clear) override;
    void endTarget() override;

    void setRecording(bool on) { recording_ = on; }
    struct Submitted {
        const Texture* texture;
        Quad quad;
        Rect clip;  // the clip in force (zero size: none)
        bool toTarget;
    };
    const std::vector<Submitted>& submitted() const { return submitted_; }
    const std::vector<Rect>& clipStack() const { return clips_; }

private:
    bool recording_ = false, partial_ = false;
    std::vector<Submitted> submitted_;
    std::vector<Rect> clips_;
    int targets_ = 0;
};

}  // namespace engine
