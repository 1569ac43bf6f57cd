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
// (Only PNG and JPEG are decoded; the others' sizes are read for the log line of their refusal.)
std::optional<PictureSize> pictureHeaderSize(std::string_view bytes);

// The formats the game's art ships in, told by the file's first bytes (its name says nothing).
enum class PictureFormat { Png, Jpeg, Other };
PictureFormat pictureFormat(std::string_view bytes);

// Why these bytes must not be decoded: not a PNG or JPEG, a header cut short, or a claimed size past
// kMaxPictureSide. Nothing when they may be.
std::optional<std::string> refusedPicture(std::string_view bytes);

// Decodes the bytes after that check, with the decoder of the format the bytes show (the type hint, the
// file's extension, chooses nothing); a decoded picture past the bound is freed too. nullptr with the
// reason in `error`.
SDL_Surface* decodePicture(std::string_view bytes, const std::string& typeHint, std::string* error);

}  // namespace engine
