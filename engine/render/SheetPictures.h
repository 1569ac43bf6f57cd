#pragma once
// Pictures that a sheet not read yet names. TextureCache::addImage of such a picture reads the sheet first,
// which gives the picture as a texture decoded when first drawn where the sheet states its size: a preload
// by picture name then decodes nothing a frame has not drawn.
#include <functional>
#include <string>

namespace engine {

void statePictureOfSheet(const std::string& picture, std::function<void()> readSheet);

}  // namespace engine
