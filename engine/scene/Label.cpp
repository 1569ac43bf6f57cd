/*
 * Turns a string into something to draw by one of two routes: a list of glyph quads cut from a
 * bitmap page, or a single texture rasterised by Fonts. The factories fill in the style and the
 * font and then lay the text out once, and later changes of text, font or box are stored and lead
 * to relayout(). That step sets the content size and marks the old picture stale; draw() places
 * the prepared glyphs, or makes the texture when it is first needed. The kind together with a
 * loaded bitmap font decides the route, so a label whose bitmap files failed to load goes on as a
 * system font label.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
void logFallbackOnce(const std::string& file, const char* what) {
    // Lives as long as the program and is keyed by the file name alone, so many labels with one
    // missing font give a single warning.
    static std::set<std::string> logged;
    if (logged.insert(file).second) log().warn("{} '{}' cannot be read; using the system font", what, file);
}

std::u32string toUtf32(const std::string& s) {
    // The checked utf8to32 throws on a malformed sequence, so bad bytes are replaced before the
    // conversion.
    std::string valid = utf8::replace_invalid(s);
    std::u32string out;
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

// `key=value` pairs of one line of a ".fnt" file (values may be quoted).
std::map<std::string, std::string> fntFields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::size_t v = eq + 1, end;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            end = line.find('"', v + 1);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v + 1, end - v - 1);
            // Steps over the closing quote. Where the quote was missing, this puts `end` one past
            // the line's size, which ends the outer loop.
            ++end;
        } else {
            end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
        }
        // The first key still carries the line's leading word: "char id=65" gives the key "char
        // id", cut here at its last space to "id".
        auto sp = key.find_last_of(' ');
        if (sp != std::string::npos) key = key.substr(sp + 1);
        out[key] = value;
        i = end;
    }
    return out;
}

// A missing key and a value that is not a number both read as 0, so callers can't tell them from a
// written 0.
int asInt(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : std::atoi(it->second.c_str());
}
}  // namespace

Label::Label() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text, float size, Size box, TextHAlign h,
                                                   TextVAlign v) {
    auto l = std::make_shared<Label>();
    l->style_.fontSize = size;
    l->style_.box = box;
    l->style_.hAlign = h;
    l->style_.vAlign = v;
    l->text_ = text;
    l->relayout();
    return l;
}

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, Size box,
                                            TextHAlign h, TextVAlign v) {
    // The label is laid out once with the system font and again by setFontFile(), which looks the
    // file up at the font size stored here. The kind stays TTF even if the file can't be used and
    // its name is cleared.
    auto l = createWithSystemFont(text, size, box, h, v);
    l->kind_ = Kind::TTF;
    l->setFontFile(fontFile);
    return l;
}

std::shared_ptr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlign h,
                                               float maxLineWidth) {
    auto l = std::make_shared<Label>();
    l->style_.hAlign = h;
    l->style_.wrapWidth = maxLineWidth;
    l->text_ = text;
    // The kind changes only after a successful load. On failure it stays System, and relayout()
    // below draws the same text with the system font.
    if (l->loadBMFont(fntFile)) {
        l->kind_ = Kind::BMFont;
    } else {
        logFallbackOnce(fntFile, "bitmap font");
    }
    l->relayout();
    return l;
}

std::shared_ptr<Label> Label::createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                                int startChar) {
    auto l = std::make_shared<Label>();
    if (l->loadCharMap(imageFile, itemWidth, itemHeight, startChar)) {
        l->kind_ = Kind::CharMap;
    } else {
        logFallbackOnce(imageFile, "char map");
        l->style_.fontSize = static_cast<float>(std::max(8, itemHeight));
    }
    l->relayout();
    return l;
}

Size Label::measure(const std::string& text, float fontSize, float wrapWidth, const std::string& fontFile) {
    TextStyle s;
    s.fontSize = fontSize;
    s.wrapWidth = wrapWidth;
    s.fontFile = fontFile;
    return Fonts::instance().renderSize(text, s);
}

bool Label::loadBMFont(const std::string& file) {
    auto content = FileUtils::instance().getStringFromFile(file);
    if (!content) return false;
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(*content);
    std::string line, page;
    while (std::getline(in, line)) {
        // getline removes only the "\n"; in a file with CRLF line ends the "\r" would otherwise
        // stay on an unquoted last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto f = fntFields(line);
        // rfind with position 0 tests the start of the line only. The space in each tag matters:
        // it keeps a "chars count=..." line from being read as a "char " line.
        if (line.rfind("common ", 0) == 0) {
            font->lineHeight = static_cast<float>(asInt(f, "lineHeight"));
        } else if (line.rfind("page ", 0) == 0 && asInt(f, "id") == 0) {
            // Only the page with id 0 is used, and a page line without an id counts as 0 too.
            page = f["file"];
        } else if (line.rfind("char ", 0) == 0) {
            Glyph g;
            g.src = Rect(static_cast<float>(asInt(f, "x")), static_cast<float>(asInt(f, "y")),
                         static_cast<float>(asInt(f, "width")), static_cast<float>(asInt(f, "height")));
            g.xOffset = asInt(f, "xoffset");
            g.yOffset = asInt(f, "yoffset");
            g.advance = asInt(f, "xadvance");
            font->glyphs[static_cast<char32_t>(asInt(f, "id"))] = g;
        }
    }
    // bitmap_ is assigned at the very end, so a failure at any check leaves the label without a
    // half-filled font.
    if (page.empty() || font->glyphs.empty() || font->lineHeight <= 0) return false;
    auto slash = file.find_last_of('/');
    // The page name is relative to the folder of the font file: "fonts/a.fnt" with the page
    // "a.png" gives "fonts/a.png".
    std::string pagePath = slash == std::string::npos ? page : file.substr(0, slash + 1) + page;
    font->page = TextureCache::instance().addImage(pagePath);
    if (!font->page) return false;
    bitmap_ = font;
    return true;
}

bool Label::loadCharMap(const std::string& file, int w, int h, int start) {
    if (w <= 0 || h <= 0) return false;
    auto tex = TextureCache::instance().addImage(file);
    if (!tex) return false;
    auto font = std::make_shared<BitmapFont>();
    font->page = tex;
    font->lineHeight = static_cast<float>(h);
    // Integer division leaves out a partial cell at the right or bottom edge: an image 100 wide
    // with cells of 16 has 6 columns, and the last 4 pixels are unused.
    int cols = tex->width() / w, rows = tex->height() / h;
    for (int i = 0; i < cols * rows; ++i) {
        Glyph g;
        // With 6 columns, cell 8 lies in column 2 of row 1. If `start` is 48, it is stored as
        // character 56.
        g.src = Rect(static_cast<float>((i % cols) * w), static_cast<float>((i / cols) * h), static_cast<float>(w),
                     static_cast<float>(h));
        g.advance = w;
        font->glyphs[static_cast<char32_t>(start + i)] = g;
    }
    bitmap_ = font;
    return true;
}

// Needs bitmap_ to be set. The first pass splits the text into lines and sums their advances; the
// second can then align each line against the widest and turn its characters into source and
// target rectangles.
void Label::layoutGlyphs() {
    placed_.clear();
    // Lines at "\n", and at spaces once a line passes the wrap width.
    std::vector<std::u32string> lines(1);
    std::vector<float> widths(1, 0.f);
    auto advance = [&](char32_t c) {
        auto it = bitmap_->glyphs.find(c);
        return it == bitmap_->glyphs.end() ? 0.f : static_cast<float>(it->second.advance);
    };
    auto cps = toUtf32(text_);
    if (cps.size() > kMaxChars) cps.resize(kMaxChars);  // glyph quads drawn every frame: bounded too
    for (char32_t c : cps) {
        if (c == U'\n') {
            lines.emplace_back();
            widths.push_back(0);
            continue;
        }
        // The line breaks only at a space, which is dropped. With a wrap width of 50 and advances
        // of 10, "aaaa bbbb cc" keeps its first space (40 + 10 is not above 50), runs on to 90 and
        // breaks at the second, so a line may be wider than the wrap width.
        if (style_.wrapWidth > 0 && widths.back() + advance(c) > style_.wrapWidth && c == U' ') {
            lines.emplace_back();
            widths.push_back(0);
            continue;
        }
        lines.back() += c;
        widths.back() += advance(c);
    }
    float maxW = *std::max_element(widths.begin(), widths.end());
    float lh = bitmap_->lineHeight;
    float height = lh * static_cast<float>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float x = 0;
        // Lines are aligned within the widest one: at a widest of 100, a line of 60 starts at 20
        // when centred and at 40 when set right.
        if (style_.hAlign == TextHAlign::Center) x = (maxW - widths[i]) / 2;
        if (style_.hAlign == TextHAlign::Right) x = maxW - widths[i];
        // y points up, so the first line has the highest top: three lines of height 20 have their
        // tops at 60, 40 and 20.
        float top = height - lh * static_cast<float>(i);
        for (char32_t c : lines[i]) {
            auto it = bitmap_->glyphs.find(c);
            // A character the font lacks takes no room here either, in step with the width of 0
            // that `advance` gave it above.
            if (it == bitmap_->glyphs.end()) continue;
            const Glyph& g = it->second;
            // A glyph without an area, often the space, moves x but adds no quad. The y offset
            // counts down from the top of the line: top 60, offset 4 and height 10 put the quad's
            // lower edge at 46.
            if (g.src.size.width > 0 && g.src.size.height > 0)
                placed_.push_back({g.src, Rect(x + static_cast<float>(g.xOffset),
                                               top - static_cast<float>(g.yOffset) - g.src.size.height,
                                               g.src.size.width, g.src.size.height)});
            x += static_cast<float>(g.advance);
        }
    }
    Node::setContentSize(Size(maxW, height));
}

namespace {
std::string utf8Of(const std::u32string& cps, std::size_t count) {
    std::string out;
    utf8::utf32to8(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(std::min(count, cps.size())),
                   std::back_inserter(out));
    return out;
}

// The longest start of `line` that, with the ellipsis after it, is at most `width` wide.
std::string cutToWidth(const std::string& line, float width, const TextStyle& style) {
    TextStyle one = style;
    // Wrapping is turned off so that the start and its ellipsis are measured as one line.
    one.wrapWidth = 0;
    auto& fonts = Fonts::instance();
    const auto cps = toUtf32(line);
    std::size_t lo = 0, hi = cps.size();
    while (lo < hi) {
        // Rounds up so that `lo = mid` always moves on: with lo 3 and hi 4, rounding down would
        // give 3 again and never end. If not even one character fits, lo stays 0 and the ellipsis
        // is returned alone.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fonts.measure(utf8Of(cps, mid) + Label::kEllipsis, one).width <= width) lo = mid;
        else hi = mid - 1;
    }
    return utf8Of(cps, lo) + Label::kEllipsis;
}
}  // namespace

std::string Label::fitText() const {
    std::string text = text_;
    // One place is left for the ellipsis: of a longer text 2047 characters stay, which makes 2048
    // with it.
    if (const auto cps = toUtf32(text); cps.size() > kMaxChars) text = utf8Of(cps, kMaxChars - 1) + kEllipsis;
    auto& fonts = Fonts::instance();
    const float outline = 2.f * static_cast<float>(std::max(0, style_.outlineSize));
    const float shadowX = style_.shadow ? std::abs(style_.shadowOffset.x) : 0;
    const float shadowY = style_.shadow ? std::abs(style_.shadowOffset.y) : 0;
    const float limitW = style_.box.width > 0 ? std::min(style_.box.width, kMaxSide) : kMaxSide;
    const float limitH = style_.box.height > 0 ? std::min(style_.box.height, kMaxSide) : kMaxSide;
    const Size whole = fonts.measure(text, style_);  // outline included
    // Half a pixel of slack keeps a text that is over the limit by a mere fraction from being cut.
    if (whole.width + shadowX <= limitW + 0.5f && whole.height + shadowY <= limitH + 0.5f) return text;
    // Whole lines while they fit the height (at least one), each cut to the width; an ellipsis where text
    // was left out. A cut line stays within the wrap width, so laying the result out again keeps its lines.
    float width = std::max(0.f, limitW - outline - shadowX);
    if (style_.wrapWidth > 0) width = std::min(width, style_.wrapWidth);
    const float lh = fonts.lineHeight(style_);
    const auto lines = fonts.layoutLines(text, style_);
    // A limit of 100 less an outline of 4 and a shadow of 2 leaves 94; at a line height of 30 that
    // is 3 whole lines.
    const auto fitting = static_cast<std::size_t>(std::max(0.f, limitH - outline - shadowY) / lh);
    const std::size_t keep = std::min(lines.size(), std::max<std::size_t>(1, fitting));
    std::string out;
    for (std::size_t i = 0; i < keep; ++i) {
        if (i) out += '\n';
        // The last line kept gets an ellipsis when lines after it were left out, even if it fits
        // the width by itself; cutToWidth() adds one in any case.
        const bool more = i + 1 == keep && keep < lines.size();
        out += lines[i].width > width + 0.5f || more ? cutToWidth(lines[i].text, width, style_) : lines[i].text;
    }
    return out;
}

// Every change of text, font or style comes through here or setTextColor: the picture is made again on the
// next draw, so a recorded subtree above must draw afresh.
void Label::relayout() {
    textureDirty_ = true;
    lookChanged();
    // Both tests are needed: layoutGlyphs() reads bitmap_ without checking it. This route does not
    // shorten shown_; the limit on characters is applied to the glyphs.
    if ((kind_ == Kind::BMFont || kind_ == Kind::CharMap) && bitmap_) {
        shown_ = text_;
        return layoutGlyphs();
    }
    shown_ = text_.empty() ? text_ : fitText();
    // An empty text takes no space unless a box width was set; draw() returns at once for a size
    // of zero.
    Node::setContentSize(text_.empty() && style_.box.width <= 0 ? Size(0, 0)
                                                                : Fonts::instance().renderSize(shown_, style_));
}

void Label::setString(const std::string& text) {
    // An unchanged text keeps its texture, and the ancestors keep their recorded quads. Callers
    // may therefore set the same string each frame at little cost.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    style_.fontSize = size;
    relayout();
}

void Label::setFontFile(const std::string& file) {
    style_.fontFile = file;
    if (!file.empty() && !Fonts::instance().font(file, static_cast<int>(std::lround(style_.fontSize))))
        style_.fontFile.clear();  // the system font stands in (the font cache logged it)
    relayout();
}

void Label::setTextColor(Color4B c) {
    // A colour can't change the layout, so only the picture is marked stale. This colour is
    // rasterised into the texture; glyph quads don't use it and take only the node's colour passed
    // to draw().
    if (style_.color == c) return;
    style_.color = c;
    textureDirty_ = true;
    lookChanged();
}

void Label::enableOutline(Color4B color, int size) {
    style_.outlineColor = color;
    style_.outlineSize = std::max(0, size);
    relayout();
}

void Label::enableShadow(Color4B color, Vec2 offset) {
    style_.shadow = true;
    style_.shadowColor = color;
    style_.shadowOffset = offset;
    relayout();
}

void Label::disableEffects() {
    style_.shadow = false;
    style_.outlineSize = 0;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlign a) {
    style_.hAlign = a;
    relayout();
}

void Label::setVerticalAlignment(TextVAlign a) {
    style_.vAlign = a;
    relayout();
}

void Label::setDimensions(float width, float height) {
    style_.box = Size(width, height);
    relayout();
}

void Label::setMaxLineWidth(float width) {
    style_.wrapWidth = width;
    relayout();
}

// Tests for the exact type, since a subclass may draw from state whose changes never reach
// lookChanged(). Such a class must override this to be recorded.
bool Label::isReplayable() const { return typeid(*this) == typeid(Label); }

std::vector<TextLine> Label::getLines() { return Fonts::instance().layoutLines(shown_, style_); }

void Label::copyProperties(const Node& from) {
    Node::copyProperties(from);
    if (auto* l = dynamic_cast<const Label*>(&from)) {
        // The kind and the bitmap font must be in place before relayout(), which picks its route
        // by them. The font is shared with the source label, while the texture is not copied: this
        // label makes its own on its next draw.
        kind_ = l->kind_;
        text_ = l->text_;
        shown_ = l->shown_;
        style_ = l->style_;
        bitmap_ = l->bitmap_;
        relayout();
    }
}

void Label::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (size_.width <= 0 || size_.height <= 0) return;
    if ((kind_ == Kind::BMFont || kind_ == Kind::CharMap) && bitmap_) {
        float tw = static_cast<float>(bitmap_->page->width()), th = static_cast<float>(bitmap_->page->height());
        for (auto& p : placed_) {
            Quad q;
            if (!projectQuad(st, m, p.dst, q.pos)) continue;
            // Source pixels become 0 to 1 of the page: x 32 and width 16 on a page 256 wide give
            // 0.125 and 0.1875. Corner 0 is the lower left, and v grows downwards, so it takes v1.
            float u0 = p.src.minX() / tw, u1 = p.src.maxX() / tw, v0 = p.src.minY() / th, v1 = p.src.maxY() / th;
            q.uv[0] = {u0, v1};
            q.uv[1] = {u1, v1};
            q.uv[2] = {u1, v0};
            q.uv[3] = {u0, v0};
            q.color = color;
            q.source = this;
            st.renderer->drawQuad(bitmap_->page.get(), q);
        }
        return;
    }
    Quad q;
    if (!projectQuad(st, m, Rect(0, 0, size_.width, size_.height), q.pos)) return;
    // Reached only when the label is inside the culled area, so text off screen is not rasterised.
    // With a renderer that draws no pixels the mark stays set, and the picture is still made once
    // one that does is used.
    if (textureDirty_ && st.renderer->drawsPixels()) {
        SDL_Surface* s = Fonts::instance().render(shown_, style_);
        texture_ = s ? std::make_shared<Texture>(s, "label") : nullptr;
        if (texture_) texture_->setKeepSurface(true);
        textureDirty_ = false;
    }
    // Mirrors the picture by exchanging texture corners; the quad keeps its place.
    if (flipX_) {
        std::swap(q.uv[0], q.uv[1]);
        std::swap(q.uv[2], q.uv[3]);
    }
    if (flipY_) {
        std::swap(q.uv[0], q.uv[3]);
        std::swap(q.uv[1], q.uv[2]);
    }
    q.color = color;
    q.source = this;
    // A failed rasterisation leaves no texture and no quad is sent. A renderer that draws no
    // pixels still gets the quad, with whatever texture there is, possibly null.
    if (texture_ || !st.renderer->drawsPixels()) st.renderer->drawQuad(texture_.get(), q);
}

}  // namespace engine
