/*
 * Identifies a picture by its first bytes, reads the size its header claims and decodes it only if
 * both are acceptable. decodePicture asks refusedPicture first, which checks the format before the
 * size, so only PNG and JPEG data reach a decoder. The small readers at the top assemble numbers
 * byte by byte and check no bounds: their callers test the length first.
 */
#include "engine/render/PictureSize.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

namespace engine {

namespace {
std::uint32_t be32(std::string_view b, std::size_t at) {
    // Through unsigned char, since a plain char of 0x89 may be negative and would spread its sign
    // over the upper bits.
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}
std::uint32_t be16(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 | static_cast<unsigned char>(b[at]);
}
// Signed, because a BMP stores a negative height for rows kept top down; pictureHeaderSize takes
// the absolute value.
std::int32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::int32_t>(le16(b, at) | le16(b, at + 2) << 16);
}

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size; running out of bytes gives nothing.
std::optional<PictureSize> jpegSize(std::string_view b) {
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(b[i + 1]);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        const std::size_t length = be16(b, i + 2);
        // C4, C8 and CC lie in the range of the frame headers but carry no picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) return std::nullopt;
            // Height comes before width in a frame header.
            return PictureSize{be16(b, i + 7), be16(b, i + 5)};
        }
        // The length counts its own two bytes, so less than 2 is malformed. A segment at 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        if (length < 2) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}
}  // namespace

PictureFormat pictureFormat(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    return PictureFormat::Other;
}

std::optional<PictureSize> pictureHeaderSize(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR")
        return PictureSize{be32(b, 16), be32(b, 20)};
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8)
        return jpegSize(b);
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return PictureSize{le16(b, 6), le16(b, 8)};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") return PictureSize{std::llabs(le32(b, 18)), std::llabs(le32(b, 22))};
    return std::nullopt;
}

std::optional<std::string> refusedPicture(std::string_view bytes) {
    // Every other decoder stays unused: each reads its own header its own way, and some (portable maps,
    // pixmaps) allocate whatever size they claim.
    if (pictureFormat(bytes) == PictureFormat::Other) {
        std::string head;
        // At most four bytes in hex, fewer when the data is shorter: "GIF8" gives 47494638.
        for (unsigned char c : bytes.substr(0, 4)) head += fmt::format("{:02x}", c);
        return fmt::format("not a PNG or JPEG picture: it begins {}", head.empty() ? "with nothing" : head);
    }
    const auto size = pictureHeaderSize(bytes);
    if (!size) return std::string("its header is cut short");
    if (size->width <= kMaxPictureSide && size->height <= kMaxPictureSide) return std::nullopt;
    return fmt::format("claims {} x {}, larger than {} on a side", size->width, size->height, kMaxPictureSide);
}

SDL_Surface* decodePicture(std::string_view bytes, const std::string&, std::string* error) {
    if (auto why = refusedPicture(bytes)) {
        if (error) *error = "refused before decoding: " + *why;
        return nullptr;
    }
    // The stream reads the caller's bytes in place, and the loaders leave it open, so it is closed
    // here whether or not decoding succeeded.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = nullptr;
    if (rw) {
        s = pictureFormat(bytes) == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!s) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    // Checked again on the surface, since the decoder reads the size for itself.
    if (s->w > kMaxPictureSide || s->h > kMaxPictureSide) {
        if (error) *error = fmt::format("{} x {}, larger than {} on a side", s->w, s->h, kMaxPictureSide);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace engine
