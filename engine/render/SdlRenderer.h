#pragma once
// The SDL2 back end: a window, or (headless) a software surface beside SDL's offscreen video driver.
// Upright rectangles go as copies (SDL_RenderCopyExF), everything else (skew, perspective, turned sheet frames) as
// geometry (SDL_RenderGeometry). Headless runs draw into the software surface, so pictures need no GPU. Where the
// machine has no GPU render node, src/main/main.cpp picks SDL's software renderer for the window too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/KeptLayer.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;

namespace engine {

class SdlRenderer : public Renderer, public LayerKeeper {
public:
    struct Options {
        std::string title = "Korvane";
        int width = 640;
        int height = 960;
        bool headless = false;  // no visible window; draws to an offscreen target
        bool vsync = false;
    };
    // nullptr with a log line when SDL cannot give a renderer.
    static std::unique_ptr<SdlRenderer> create(const Options& options);
    ~SdlRenderer() override;

    Size outputSize() const override;
    void beginFrame(Color4B clear) override;
    bool beginPartialFrame() override;
    void endFrame() override;
    void drawQuad(const Texture* texture, const Quad& quad) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    TexturePtr createRenderTarget(int width, int height) override;
    void beginTarget(Texture& target, Color4B clear) override;
    void endTarget() override;

    // Layers of still pictures, kept where our own loop blends into the frame's pixels (software drawing).
    std::shared_ptr<Layer> keepLayer(const std::function<void()>& draw) override;
    bool drawLayer(const Layer& layer, const Rect& where) override;

    // Writes the current target's pixels now (before present).
    bool savePng(const std::string& file);
    // Pixel of the current output (tests), y down from the top-left as in the PNG.
    Color4B readPixel(int x, int y);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // The SDL texture for ours, uploaded on first use (nullptr when it has no pixels).
    SDL_Texture* nativeTexture(const Texture& texture);
    void setWindowSize(int width, int height);
    // On: a window's frames are kept, so that a frame may be drawn in part (beginPartialFrame) and then shown
    // whole: on a canvas texture, or with software drawing in the window's own surface, which SDL keeps. A
    // headless surface keeps its frames by itself.
    void setKeepFrames(bool on);
    bool keepsFrames() const;
    // Whether SDL draws in software here (the window without a GPU, and every headless surface).
    bool software() const { return software_; }
    // Software drawing stretches (and turns) a picture afresh in every call, through a scratch copy. On (the
    // default where drawing is software): a stretched picture is stretched once to its drawn size and kept, a
    // turned one is turned once per few degrees at its own size and kept, and a draw is a plain copy of the
    // first or a stretched copy of the second. A clip that cuts a kept copy then cuts the same pixels as an
    // unclipped draw shows, so frames drawn in part equal whole frames. Render targets are never copied. Off: every
    // draw goes to SDL as it is.
    void setKeptCopies(bool on);
    struct KeptCopyStats {
        long made = 0, drawn = 0, evicted = 0;
        long blended = 0;  // of the drawn, those blended by our own loop (tinted, faded or added)
        std::size_t bytes = 0, count = 0;
    };
    KeptCopyStats keptCopyStats() const;
    // Quads of an opaque render target or colour (the world map's ground and water) drawn by our own triangle loop.
    long opaqueCopies() const { return opaqueCopies_; }
    // Turned copies are made per this many degrees: a picture turning slowly moves on in steps this small.
    static constexpr float kTurnStepDegrees = 2.f;
    // Bytes of kept copies; past them, those not drawn in the last frame give way.
    static constexpr std::size_t kKeptCopyBytes = 20u << 20;
    // A copy no frame drew for this many frames goes (checked once a second of frames).
    static constexpr long kKeptCopyFrames = 300;

private:
    SdlRenderer() = default;
    struct Target {
        SDL_Texture* texture;
        Size design;
        int width, height;
        std::vector<Rect> clips;
    };
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // software fallback
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<Target> targets_;
    int outW_ = 0, outH_ = 0;
    SDL_Texture* canvas_ = nullptr;  // the kept frame of a window
    int canvasW_ = 0, canvasH_ = 0;
    bool keepFrames_ = false, canvasValid_ = false, partial_ = false;
    bool drawnWhole_ = false;  // a whole frame was drawn at the current output size
    bool software_ = false, keptCopies_ = false;
    struct KeptCopies;
    std::unique_ptr<KeptCopies> kept_;
    struct KeptCopy;
    // Blends a kept copy stretched to `at` into the frame's own pixels with our loop; false where SDL draws it.
    bool blendCopy(KeptCopy& copy, const SDL_Rect& at, const Quad& q, bool linear);
    // Draws a turned picture from its kept turned copy; false when the copy cannot be had (drawn as before).
    // Draws an upright stretched or mirrored picture from its kept copy of the drawn size; false as above.
    bool drawStretched(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, int flip,
                       const Quad& q);
    bool drawTurned(const Texture& texture, SDL_Texture* tex, const SDL_Rect& src, const Vec2* corners, float w,
                    float h, double angle, int flip, const Quad& q);
    // The stretch itself: `from` (the picture, or a turned copy of its part `src`), its `part` (nullptr: all of
    // it, fromW x fromH), kept per picture, part, `step` and drawn size.
    bool drawStretchedCopy(std::uint64_t serial, const SDL_Rect& src, int step, SDL_Texture* from, const SDL_Rect* part,
                           int fromW, int fromH, const SDL_FRect& dst, int flip, const Quad& q);
    static constexpr int kTurnedStretchSteps = 1000;
    // An untinted render target drawn opaque, or an opaque colour, as a quad that SDL would cut into triangles
    // (turned, tilted): copied or filled into the frame's own pixels by our loop, pixel for pixel as SDL's
    // rasteriser; false where SDL draws it.
    bool copyOpaque(const Texture* texture, const Quad& q, const Vec2* p);
    long opaqueCopies_ = 0;
    SDL_Texture* frameCanvas();
    // The frame's own pixels when they are being drawn (not a render target's), in a format our loops blend into:
    // its channels read as readFormat, red in the high byte or not.
    SDL_Surface* framePixels(std::uint32_t& readFormat, bool& redHigh);
    // A render target's pixels into `out` (emptied when SDL cannot read them); drawing goes on into the frame.
    bool readTarget(SDL_Texture* target, int w, int h, std::uint32_t format, std::vector<std::uint32_t>& out);
    // `area` cut to the clip drawn under; false when nothing of it is left.
    bool clipped(SDL_Rect& area) const;
    struct LayerPixels;
    void applyClip();
    void startTarget(SDL_Texture* target, Color4B clear);  // select, unclip, clear
    Vec2 toPixels(Vec2 p) const;
};

}  // namespace engine
