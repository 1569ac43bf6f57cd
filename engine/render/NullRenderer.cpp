/*
 * Takes a frame's calls without drawing: it counts quads and frames and, while recording, keeps
 * each quad with the clip and target state in force. Beginning a frame empties the record and the
 * clips, so the last frame's quads can be read until the next one begins. The base class's plain
 * render target is made here too, with no pixels behind it.
 */
#include "engine/render/Renderer.h"

namespace engine {

TexturePtr Renderer::createRenderTarget(int width, int height) {
    auto t = std::make_shared<Texture>(width, height, "render-target");
    t->renderTarget = true;
    return t;
}

void NullRenderer::beginFrame(Color4B) {
    submitted_.clear();
    clips_.clear();
    partial_ = false;
}

bool NullRenderer::beginPartialFrame() {
    beginFrame({});
    // Set after beginFrame, which clears it.
    partial_ = true;
    return true;
}

void NullRenderer::endFrame() {
    ++stats_.frames;
    if (partial_) ++stats_.partialFrames;
    if (!screenshot_.empty()) {
        // No picture is written, so a requested screenshot reports failure and the request is
        // dropped.
        screenshotOk_ = false;
        screenshot_.clear();
    }
}

void NullRenderer::drawQuad(const Texture* texture, const Quad& quad) {
    ++stats_.quads;
    if (texture) texture->markUsed();
    if (recording_) submitted_.push_back({texture, quad, clips_.empty() ? Rect() : clips_.back(), targets_ > 0});
}

void NullRenderer::drawQuads(const TexturedQuad* quads, std::size_t count) {
    stats_.quads += static_cast<long>(count);
    stats_.replayed += static_cast<long>(count);
    const Texture* stamped = nullptr;  // quads in a row mostly share their texture: one stamp does for them
    for (std::size_t i = 0; i < count; ++i) {
        const Texture* t = quads[i].texture;
        if (t && t != stamped) {
            t->markUsed();
            stamped = t;
        }
        if (recording_) submitted_.push_back({t, quads[i].quad, clips_.empty() ? Rect() : clips_.back(), targets_ > 0});
    }
}

void NullRenderer::pushClip(const Rect& rect) {
    // Stores the intersection with the clips around it, so the top entry alone is the clip in
    // force.
    clips_.push_back(clips_.empty() ? rect : clips_.back().intersection(rect));
}

void NullRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void NullRenderer::beginTarget(Texture&, Color4B) { ++targets_; }

void NullRenderer::endTarget() {
    if (targets_ > 0) --targets_;
}

}  // namespace engine
