/*
 * Lays out and rasterises text with SDL_ttf. The work passes through three stages: layoutLines
 * cuts the text into lines, segments cuts each line into runs by font, and drawRun blends those
 * runs into a surface. Measuring and rendering both go through layoutLines, so they agree on the
 * line breaks. Fonts owns the open fonts, the paths that failed and the measured widths, and reset
 * drops them together because the widths depend on the fonts.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
std::string g_systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string g_fallbackFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Malformed bytes become replacement characters first, because the checked utf8to32 throws on
// invalid input.
std::vector<char32_t> codepoints(const std::string& text) {
    std::string valid = utf8::replace_invalid(text);
    std::vector<char32_t> out;
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

// Encodes the half-open range [from, to); equal bounds give an empty string.
std::string toUtf8(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
    std::string out;
    utf8::utf32to8(cps.begin() + static_cast<std::ptrdiff_t>(from), cps.begin() + static_cast<std::ptrdiff_t>(to),
                   std::back_inserter(out));
    return out;
}

// Ideographs and kana may break anywhere; other scripts break at spaces.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}
}  // namespace

Fonts& Fonts::instance() {
    static Fonts f;
    return f;
}

Fonts::~Fonts() { reset(); }

// Pointers handed out by font() dangle after this. Failed paths are forgotten too, so a file that
// was missing is tried again.
void Fonts::reset() {
    for (auto& [k, f] : open_) TTF_CloseFont(f);
    open_.clear();
    failed_.clear();
    widths_.clear();
}

// The reset is needed because a style with an empty fontFile caches its widths under the empty
// name, which would go on returning the old font's widths.
void Fonts::setSystemFontPaths(std::string primary, std::string fallback) {
    g_systemFont = std::move(primary);
    g_fallbackFont = std::move(fallback);
    instance().reset();
}
const std::string& Fonts::systemFontPath() { return g_systemFont; }
const std::string& Fonts::fallbackFontPath() { return g_fallbackFont; }

// The failure is logged once, but SDL_ttf is started again at the next call, so a later success
// still takes effect.
bool Fonts::ttfReady() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        static bool logged = false;
        if (!logged) log().error("fonts: cannot start SDL_ttf: {}", TTF_GetError());
        logged = true;
        return false;
    }
    return true;
}

namespace {
// Compares the extension without regard to case: "fonts/Title.TTF" passes, "Arial" does not. A dot
// followed by a slash belongs to a folder, as in "v1.2/Title", and does not count.
bool isFontFileName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}
}  // namespace

// Looks among the open fonts, then among the failed paths, and only then touches the disk. The
// returned font stays owned by Fonts: callers must not close it or keep it across a reset.
TTF_Font* Fonts::font(const std::string& file, int size, int outline) {
    if (!ttfReady()) return nullptr;
    // A font named rather than given as a file ("Helvetica", "Arial") is a system font: ours.
    const std::string& path = file.empty() || !isFontFileName(file) ? g_systemFont : file;
    // Clamped before the lookup, so that the key stored below matches the next request for size 0.
    size = std::max(1, size);
    // Every measurement asks: numbers first, the path only when they match, no key built.
    for (auto& [k, f] : open_)
        if (k.size == size && k.outline == outline && k.file == path) return f;
    // Failures are kept by path alone: one that failed at size 24 is not tried at size 30 until a
    // reset.
    if (std::find(failed_.begin(), failed_.end(), path) != failed_.end()) return nullptr;
    std::string full = path;
    if (!path.empty() && path[0] != '/') full = FileUtils::instance().fullPathForFilename(path);
    TTF_Font* f = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), size);
    if (!f) {
        log().warn("fonts: cannot open font '{}': {}", path, full.empty() ? "not found" : TTF_GetError());
        failed_.push_back(path);
        return nullptr;
    }
    // The outline is a state of the SDL_ttf font itself, so each outline width gets its own open
    // font and is part of the key.
    if (outline > 0) TTF_SetFontOutline(f, outline);
    // The key holds the path as asked for, not the resolved one, so a hit needs no file search.
    open_.emplace_back(Key{path, size, outline}, f);
    return f;
}

namespace {
struct Segment {
    std::string text;
    TTF_Font* font;
};
}  // namespace

// Splits a line into runs that the primary font can draw and runs for the fallback font.
static std::vector<Segment> segments(Fonts& fonts, const std::string& text, const TextStyle& style, int outline) {
    int size = static_cast<int>(std::lround(style.fontSize));
    TTF_Font* primary = fonts.font(style.fontFile, size, outline);
    // A style font that will not open gives way to the system font.
    if (!primary && !style.fontFile.empty()) primary = fonts.font("", size, outline);
    TTF_Font* fallback = fonts.font(Fonts::fallbackFontPath(), size, outline);
    std::vector<Segment> out;
    // Without a font there are no runs: the text measures 0 wide and nothing is drawn.
    if (!primary && !fallback) return out;
    auto cps = codepoints(text);
    std::size_t start = 0;
    TTF_Font* current = nullptr;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // The fallback is taken only for a character that the primary lacks and the fallback has.
        // One that neither has stays with the primary, which draws its missing-glyph shape.
        TTF_Font* f = primary;
        if (!f || (fallback && !TTF_GlyphIsProvided32(primary, cps[i]) && TTF_GlyphIsProvided32(fallback, cps[i])))
            f = fallback;
        // The test i > start keeps the first character from closing an empty run. For "ab中c" with
        // 中 only in the fallback, runs close at i = 2 ("ab") and i = 3 ("中"), and "c" is added
        // after the loop.
        if (f != current && i > start) {
            out.push_back({toUtf8(cps, start, i), current});
            start = i;
        }
        current = f;
    }
    if (start < cps.size()) out.push_back({toUtf8(cps, start, cps.size()), current});
    return out;
}

// Width of one line without breaks or outline, from the cache when the same font name, rounded
// size and text were measured before.
float Fonts::runWidth(const std::string& text, const TextStyle& style) {
    constexpr std::size_t kKeptWidths = 16384;
    const int size = static_cast<int>(std::lround(style.fontSize));
    // The key is built in a member string whose capacity is reused, so a cache hit seldom
    // allocates. The zero byte ends the font name and the size takes a fixed number of bytes, so
    // the three parts cannot run into each other.
    widthKey_.assign(style.fontFile);
    widthKey_.push_back('\0');
    widthKey_.append(reinterpret_cast<const char*>(&size), sizeof size);
    widthKey_.append(text);
    if (auto it = widths_.find(widthKey_); it != widths_.end()) return it->second;
    float w = 0;
    for (auto& s : segments(*this, text, style, 0)) {
        int sw = 0, sh = 0;
        if (TTF_SizeUTF8(s.font, s.text.c_str(), &sw, &sh) == 0) w += static_cast<float>(sw);
    }
    // A full cache is emptied whole; the widths are returned by value, so no caller holds on to an
    // entry.
    if (widths_.size() >= kKeptWidths) widths_.clear();
    widths_.emplace(widthKey_, w);
    return w;
}

// Taken from the primary font alone, so lines with fallback characters keep the same spacing.
// Without a font, size 24 gives 24 * 1.2 = 28.8.
float Fonts::lineHeight(const TextStyle& style) {
    TTF_Font* f = font(style.fontFile, static_cast<int>(std::lround(style.fontSize)));
    if (!f && !style.fontFile.empty()) f = font("", static_cast<int>(std::lround(style.fontSize)));
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : style.fontSize * 1.2f;
}

// Each "\n" ends a paragraph, which is then wrapped by itself. Empty text gives one empty line,
// and a trailing "\n" adds another, so the result is never empty.
std::vector<TextLine> Fonts::layoutLines(const std::string& text, const TextStyle& style) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (true) {
        std::size_t nl = text.find('\n', pos);
        std::string para = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (style.wrapWidth <= 0) {
            lines.push_back({para, runWidth(para, style)});
        } else {
            // Greedy: the longest line that is not too wide, then back to the last allowed place. The sum of
            // the characters' own widths finds the end, the line's measured width corrects it by a character
            // or two: measuring every longer prefix would make one long word quadratic.
            auto cps = codepoints(para);
            // Each distinct character of the paragraph is measured once, however often it occurs.
            std::unordered_map<char32_t, float> own;
            auto charWidth = [&](std::size_t i) {
                auto [it, added] = own.try_emplace(cps[i], 0.f);
                if (added) it->second = runWidth(toUtf8(cps, i, i + 1), style);
                return it->second;
            };
            // A single character always fits, however narrow the wrap width; without this the loop
            // below could not move on.
            auto fits = [&](std::size_t from, std::size_t to) {
                return to == from + 1 || runWidth(toUtf8(cps, from, to), style) <= style.wrapWidth;
            };
            std::size_t lineStart = 0;
            while (lineStart < cps.size()) {
                std::size_t end = lineStart;
                for (float sum = 0; end < cps.size(); ++end) {
                    sum += charWidth(end);
                    if (sum > style.wrapWidth && end > lineStart) break;
                }
                while (end > lineStart + 1 && !fits(lineStart, end)) --end;
                while (end < cps.size() && fits(lineStart, end + 1)) ++end;
                // A break at i means that the line ends before character i. With room for five
                // equal characters, "aaa bbb" first gets end = 5; the break after the space is 4,
                // so the line shows "aaa" and the next begins at "bbb". A word with no break
                // inside is cut where it stops fitting.
                std::size_t lastBreak = std::string::npos;
                for (std::size_t i = lineStart + 1; i <= end; ++i)
                    if (cps[i - 1] == U' ' || breaksAnywhere(cps[i - 1]) || (i < cps.size() && breaksAnywhere(cps[i])))
                        lastBreak = i;
                if (end < cps.size() && lastBreak != std::string::npos && lastBreak > lineStart) end = lastBreak;
                std::size_t shown = end;
                while (shown > lineStart && cps[shown - 1] == U' ') --shown;  // trailing spaces take no room
                std::string s = toUtf8(cps, lineStart, shown);
                lines.push_back({s, runWidth(s, style)});
                lineStart = end;
                while (lineStart < cps.size() && cps[lineStart] == U' ') ++lineStart;
            }
            // A blank paragraph still takes up a line of height.
            if (cps.empty()) lines.push_back({"", 0});
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// Counts the outline on both sides but not the shadow, which only renderSize and render include.
Size Fonts::measure(const std::string& text, const TextStyle& style) {
    auto lines = layoutLines(text, style);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    float pad = 2.f * static_cast<float>(style.outlineSize);
    return {std::ceil(w + pad), std::ceil(lineHeight(style) * static_cast<float>(lines.size()) + pad)};
}

// Here x and y are the top left corner of the plain glyphs. The outlined picture is larger by the
// outline on each side, so it is placed that much up and left, and the fill drawn later lands in
// its middle.
void Fonts::drawRun(SDL_Surface* target, const std::string& text, const TextStyle& style, int x, int y, Color4B color,
                    int outline) {
    SDL_Color c{color.r, color.g, color.b, color.a};
    // Glyph choice does not depend on the outline, so both splits line up; advance by the plain width.
    auto plain = segments(*this, text, style, 0);
    auto drawn = outline > 0 ? segments(*this, text, style, outline) : plain;
    // Bounded by both lists, since the outlined fonts may fail to open where the plain ones did.
    for (std::size_t i = 0; i < plain.size() && i < drawn.size(); ++i) {
        if (plain[i].text.empty()) continue;
        if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(drawn[i].font, drawn[i].text.c_str(), c)) {
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{x - outline, y - outline, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, target, &dst);
            SDL_FreeSurface(glyphs);
        }
        int w = 0, h = 0;
        if (TTF_SizeUTF8(plain[i].font, plain[i].text.c_str(), &w, &h) == 0) x += w;
    }
}

namespace {
// The content is the text with its outline and shadow; the box is the fixed size where the style
// sets one, else the content.
struct Extent {
    float textW, lh, contentW, contentH, boxW, boxH;
};
}  // namespace

static Extent extentOf(const std::vector<TextLine>& lines, float lh, const TextStyle& style) {
    Extent e{};
    for (auto& l : lines) e.textW = std::max(e.textW, l.width);
    e.lh = lh;
    float outline = static_cast<float>(std::max(0, style.outlineSize));
    float shadowX = style.shadow ? std::abs(style.shadowOffset.x) : 0;
    float shadowY = style.shadow ? std::abs(style.shadowOffset.y) : 0;
    // Text 100 wide with an outline of 2 and a shadow offset of -3 needs 100 + 4 + 3 = 107: the
    // shadow takes room on whichever side it falls.
    e.contentW = e.textW + 2 * outline + shadowX;
    e.contentH = lh * static_cast<float>(lines.size()) + 2 * outline + shadowY;
    e.boxW = style.box.width > 0 ? style.box.width : e.contentW;
    e.boxH = style.box.height > 0 ? style.box.height : e.contentH;
    return e;
}

Size Fonts::renderSize(const std::string& text, const TextStyle& style) {
    Extent e = extentOf(layoutLines(text, style), lineHeight(style), style);
    return {std::ceil(e.boxW), std::ceil(e.boxH)};
}

// The caller owns the returned surface and frees it.
SDL_Surface* Fonts::render(const std::string& text, const TextStyle& style) {
    auto lines = layoutLines(text, style);
    Extent e = extentOf(lines, lineHeight(style), style);
    float textW = e.textW, lh = e.lh, contentW = e.contentW, contentH = e.contentH, boxW = e.boxW, boxH = e.boxH;
    int outline = std::max(0, style.outlineSize);
    int w = std::max(1, static_cast<int>(std::ceil(boxW)));
    int h = std::max(1, static_cast<int>(std::ceil(boxH)));
    if (text.empty() && style.box.width <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
    float top = 0;
    if (style.vAlign == TextVAlign::Center) top = (boxH - contentH) / 2;
    if (style.vAlign == TextVAlign::Bottom) top = boxH - contentH;
    // Shadow offset points up-right in design space; surfaces grow downwards.
    int sdx = style.shadow ? static_cast<int>(style.shadowOffset.x) : 0;
    int sdy = style.shadow ? static_cast<int>(-style.shadowOffset.y) : 0;
    // A shadow to the left or upwards pushes the text away from that edge to stay inside: with an
    // outline of 2 and sdx = -3 the text starts at 5 and its shadow at 2.
    int baseX = outline + (sdx < 0 ? -sdx : 0), baseY = outline + (sdy < 0 ? -sdy : 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Spare width in the box, negative when the content is wider. For a box of 200, text 80
        // wide, an outline of 2 and a line of 60, avail is 116; centred, lx = 10 + 58 = 68, so x =
        // 70 and the line ends at 130, equally far from both sides.
        float avail = boxW - contentW;
        float lx = 0;
        if (style.hAlign == TextHAlign::Center) lx = (textW - lines[i].width) / 2 + avail / 2;
        if (style.hAlign == TextHAlign::Right) lx = (textW - lines[i].width) + avail;
        int x = baseX + static_cast<int>(std::lround(lx));
        int y = baseY + static_cast<int>(std::lround(top + lh * static_cast<float>(i)));
        // The order matters: the shadow lies beneath the outline, and the fill covers the inner
        // part of the outline.
        if (style.shadow) drawRun(out, lines[i].text, style, x + sdx, y + sdy, style.shadowColor, 0);
        if (outline > 0) drawRun(out, lines[i].text, style, x, y, style.outlineColor, outline);
        drawRun(out, lines[i].text, style, x, y, style.color, 0);
    }
    return out;
}

}  // namespace engine
