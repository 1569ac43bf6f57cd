#pragma once
// The size a picture file claims in its header, read before anything is decoded: a small file can claim a
// surface of gigabytes, so a picture larger than the largest the client draws is refused unread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine {

// The largest picture the client draws, on either side.
inline constexpr int kMaxPictureSide = 4096;

struct PictureSize {
    long long width = 0, height = 0;
};

// Width and height from a PNG, JPEG, GIF or BMP header; nothing for other formats or a header cut short.
std::optional<PictureSize> pictureHeaderSize(std::string_view bytes);

// Why these bytes must not be decoded (a claimed size past kMaxPictureSide); nothing when they may be.
std::optional<std::string> refusedPicture(std::string_view bytes);

// Decodes the bytes (the type hint is the file's extension, as SDL_image takes it) after the header check;
// a decoded picture past the bound (a format whose header is not read) is freed too. nullptr with the
// reason in `error`.
SDL_Surface* decodePicture(std::string_view bytes, const std::string& typeHint, std::string* error);

}  // namespace engine
