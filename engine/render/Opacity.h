#pragma once
// Where a picture is fully opaque, learnt from its pixels when a back end uploads them. A frame uses it to
// tell a change that an opaque quad above hides (a base animating beneath a popup) from one the player sees.
#include "engine/render/Texture.h"

struct SDL_Surface;

namespace engine {

// Notes the opaque texels of `texture` from its decoded pixels (RGBA32); once per texture.
void noteOpacity(const Texture& texture, const SDL_Surface* pixels);
// The opaque core of the part [x0, x1) x [y0, y1) of `texture`: the part less the edges that are not fully
// opaque all along (rounded corners, a soft rim), when all that is left is fully opaque; false when nothing is,
// or its pixels were never noted.
bool opaqueCore(const Texture& texture, int& x0, int& y0, int& x1, int& y1);
// The texture is going: what was noted of it goes with it.
void forgetOpacity(const Texture& texture);

}  // namespace engine
