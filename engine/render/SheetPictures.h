#pragma once
// Pictures that a sheet not read yet names. TextureCache::addImage of such a picture reads the sheet first,
// which gives the picture as a texture decoded when first drawn where the sheet states its size: a preload
// by picture name then decodes nothing a frame has not drawn.
#include <functional>
#include <string>
#include <vector>

namespace engine {

void statePictureOfSheet(const std::string& picture, std::function<void()> readSheet);

// The frames a sheet not read yet holds, from an index of the sheets (the client's "ResPlist.json"): a frame
// asked for by name then reads its own sheet only, and a name that no stated sheet holds reads none of them.
// The first sheet stated to hold a name keeps it (the sheets are read in their index order otherwise).
void stateFramesOfSheet(const std::string& plist, const std::vector<std::string>& frames);
// The sheet stated to hold `frame` ("" when none), and whether the frames of `plist` were stated.
const std::string& sheetOfFrame(const std::string& frame);
bool sheetFramesStated(const std::string& plist);

}  // namespace engine
