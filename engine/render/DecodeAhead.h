#pragma once
// Pictures decoded ahead on a few worker threads, uploaded on the main thread as before. On, a picture read by
// TextureCache::addImage has its size from its header at once and its pixels decoded on a worker, and a file's
// picture without pixels (a sheet's, or one unloaded) starts decoding when a frame first records it, so the
// pictures of a frame decode side by side while the frame is still being visited. Texture::surface() waits for
// its picture (or decodes it there when no worker has taken it yet); what a decode gives, a fault included
// (the same log line; a picture read by addImage shows the labelled box of its size), is what decoding in place
// gives. Workers see only bytes read on the main thread and give back plain surfaces. Off by default (tests
// that draw nothing decode nothing); the client turns it on.
// The workers (one fewer than the cores, at most 4, one mutex-guarded queue) live in Texture.cpp. A screen's pictures
// are then held at once before their upload, a peak the allocator keeps once freed: the texture sweep trims after
// pixels were taken (about 18 MB at the main scene).
namespace engine {

void setPicturesDecodedAhead(bool on);
bool picturesDecodedAhead();

}  // namespace engine
