#pragma once
// The bare cost of drawing the screen once: one 640x960 picture copied onto a headless software surface of its
// own, the baseline of the client's frames.
#include <SDL.h>

#include <memory>

#include "engine/render/SdlRenderer.h"

namespace korvanebench {

class BareScreen {
public:
    BareScreen() {
        engine::SdlRenderer::Options o;
        o.headless = true;
        renderer_ = engine::SdlRenderer::create(o);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 120, 60, 255));
        picture_ = std::make_unique<engine::Texture>(s, "bare");
        quad_.pos[0] = {0, 0};
        quad_.pos[1] = {640, 0};
        quad_.pos[2] = {640, 960};
        quad_.pos[3] = {0, 960};
    }
    bool ready() const { return renderer_ != nullptr; }
    void draw() {
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawQuad(picture_.get(), quad_);
        renderer_->endFrame();
    }

private:
    std::shared_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::Texture> picture_;
    engine::Quad quad_;
};

}  // namespace korvanebench
