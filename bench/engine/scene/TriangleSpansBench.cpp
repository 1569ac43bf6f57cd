// The world map's ground as a pan frame draws it in software: opaque 256-pixel pieces of the plane, each drawn as a
// quad under the ground's tilt and the camera's perspective, over a 640x960 frame. Our span loop
// (engine/render/TriangleSpans.h) paired with SDL's triangle rasteriser drawing the same quads, alternating.
// Counters: "ns_px" our loop a filled pixel, "sdl_ns_px" SDL's, "vs_sdl" ours / SDL's.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/Alternating.h"
#include "engine/render/TriangleSpans.h"

namespace {

constexpr int kWidth = 640, kHeight = 960, kPiece = 256;

struct Corner {
    float x, y, u, v;
};

// A plane point seen through the camera: the plane leans back 30 degrees from the screen's bottom edge, the eye
// 831 points before the screen's centre.
Corner seen(float px, float py, float u, float v) {
    const float lean = 30 * 3.14159265f / 180, eye = 831.4f;
    const float depth = py * std::sin(lean), f = eye / (eye + depth);
    return {320 + (px - 320) * f, 960 - (py * std::cos(lean)) * f, u, v};
}

void BM_TiltedGround(benchmark::State& state) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) return state.SkipWithError("no software renderer");
    std::mt19937 random(69);
    std::vector<std::vector<std::uint32_t>> pixels;
    std::vector<SDL_Texture*> textures;
    // Pieces 358 plane units on a side (256 pixels at 1.4), offset as a pan leaves them, over the part of the plane
    // the screen shows.
    std::vector<std::array<Corner, 4>> quads;
    const float span = kPiece * 1.4f;
    for (int row = -1; row < 6; ++row)
        for (int col = -2; col < 4; ++col) {
            const float x0 = col * span - 97, y0 = row * span - 41;
            quads.push_back({seen(x0, y0, 0, 1), seen(x0 + span, y0, 1, 1), seen(x0 + span, y0 + span, 1, 0),
                             seen(x0, y0 + span, 0, 0)});
            std::vector<std::uint32_t> p(kPiece * kPiece);
            for (auto& texel : p) texel = random() | 0xff000000u;
            SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPiece,
                                               kPiece);
            SDL_UpdateTexture(t, nullptr, p.data(), kPiece * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            pixels.push_back(std::move(p));
            textures.push_back(t);
        }
    auto* out = static_cast<std::uint32_t*>(frame->pixels);
    auto ours = [&] {
        for (std::size_t i = 0; i < quads.size(); ++i)
            for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                float xy[3][2], uv[3][2];
                for (int k = 0; k < 3; ++k) {
                    const Corner& c = quads[i][static_cast<std::size_t>(t[static_cast<std::size_t>(k)])];
                    xy[k][0] = c.x, xy[k][1] = c.y, uv[k][0] = c.u, uv[k][1] = c.v;
                }
                engine::spans::copyTriangle(out, frame->pitch, kWidth, kHeight, {0, 0, kWidth, kHeight},
                                            pixels[i].data(), kPiece, kPiece, kPiece,
                                            engine::spans::fromFloats(xy, uv, kPiece, kPiece));
            }
        benchmark::DoNotOptimize(out);
    };
    auto sdl = [&] {
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        for (std::size_t i = 0; i < quads.size(); ++i) {
            SDL_Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                const Corner& c = quads[i][static_cast<std::size_t>(k)];
                v[k] = SDL_Vertex{{c.x, c.y}, {255, 255, 255, 255}, {c.u, c.v}};
            }
            SDL_RenderGeometry(renderer, textures[i], v, 4, indices, 6);
        }
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(out);
    };
    // The pixels a frame fills (once our loop drew on a cleared frame).
    std::fill(out, out + kWidth * kHeight, 0u);
    ours();
    long filled = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) filled += out[i] != 0;
    const auto times = korvanebench::alternating(state, ours, sdl);
    const double n = static_cast<double>(state.iterations());
    state.counters["filled_px"] = static_cast<double>(filled);
    state.counters["ns_px"] = times.pathSeconds / n / static_cast<double>(filled) * 1e9;
    state.counters["sdl_ns_px"] = times.baselineSeconds / n / static_cast<double>(filled) * 1e9;
    state.counters["vs_sdl"] = times.ratio();
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
}
BENCHMARK(BM_TiltedGround)->Unit(benchmark::kMillisecond)->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace
