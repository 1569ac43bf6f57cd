/*
 * Shows HTML pages from local files, strings or the network as a scrolling widget, with litehtml
 * doing the parsing and layout. A page passes from open(), which checks it and reads or fetches
 * it, to show(), which parses it, and to relayout(), which fits it to the view and clamps the
 * scroll. During parsing, layout and drawing the library calls back into PageContainer, which
 * supplies fonts and pictures and turns document pixels (y down) into quads of the view (y up)
 * with the view's scale and scroll. Waiting and failure are shown as small pages built here.
 */
#include "engine/ui/WebView.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/Font.h"
#include "engine/render/PictureSize.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace engine::ui {
namespace {

// Our default look of HTML elements; pages add their own styles on top.
constexpr const char* kMasterCss = R"(
html, address, article, aside, blockquote, body, center, dd, div, dl, dt, fieldset, figure, footer, form,
h1, h2, h3, h4, h5, h6, header, hr, menu, nav, ol, p, pre, section, ul { display: block; }
li { display: list-item; }
head, link, meta, script, style, title, noscript, template { display: none; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 2px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
body { margin: 12px; color: #202020; line-height: 1.35; }
h1 { font-size: 1.6em; margin: 0.5em 0; font-weight: bold; }
h2 { font-size: 1.35em; margin: 0.6em 0; font-weight: bold; }
h3 { font-size: 1.15em; margin: 0.7em 0; font-weight: bold; }
h4, h5, h6 { margin: 0.8em 0; font-weight: bold; }
p, dl, blockquote, figure { margin: 0.6em 0; }
blockquote { margin-left: 30px; margin-right: 30px; }
ul, ol { margin: 0.6em 0; padding-left: 34px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
dd { margin-left: 30px; }
b, strong { font-weight: bold; }
i, em, cite { font-style: italic; }
u, ins { text-decoration: underline; }
s, del, strike { text-decoration: line-through; }
a { color: #1a5fd0; text-decoration: underline; }
img { display: inline-block; }
center { text-align: center; }
hr { border: 1px solid #b0b0b0; margin: 0.6em 0; }
pre { white-space: pre; }
small { font-size: 0.8em; }
big { font-size: 1.2em; }
sub { vertical-align: sub; font-size: 0.8em; }
sup { vertical-align: super; font-size: 0.8em; }
)";

constexpr int kDefaultFontSize = 24;  // design units: the help pages read at the design size
constexpr float kWheelStep = 60;      // design units per wheel notch
constexpr float kDragSlop = 8;        // a touch that moves less is a tap

// Makes text fit to stand inside the pages that open() and fail() put together, both between tags
// and in the double-quoted lang attribute. The input is walked once and the result is never
// rescanned, so the ampersand of an entity just written is not escaped again.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Compares the whole host, so a longer name that merely begins with localhost does not match. The
// IPv6 form keeps its brackets because hostOf() returns it with them.
bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// "http://host:port/path" → host ("" when the address has no host).
std::string hostOf(const std::string& url) {
    auto start = url.find("://");
    if (start == std::string::npos) return {};
    start += 3;
    auto end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Drops a user name and password before the host: "name:pw@host:80" becomes "host:80", and the
    // port goes below. This must come before the cut at ':', which would otherwise return "name".
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    // An IPv6 host has colons of its own, so it ends at its bracket: "[::1]:8080" gives "[::1]".
    // Without a closing bracket find() returns npos, npos + 1 wraps to 0 and the host comes out
    // empty.
    if (host.starts_with("[")) return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

bool isAddress(const std::string& s) { return s.find("://") != std::string::npos; }

// A link or image name against the page it appears on: addresses stay; "/x" is the address's root; plain
// names are next to the page.
std::string resolve(const std::string& href, const std::string& page) {
    if (href.empty() || isAddress(href)) return href;
    if (isAddress(page)) {
        const auto schemeEnd = page.find("://") + 3;
        const auto pathStart = page.find('/', schemeEnd);
        const std::string root = pathStart == std::string::npos ? page : page.substr(0, pathStart);
        if (href.front() == '/') return root + href;
        std::string dir = pathStart == std::string::npos ? root + "/" : page.substr(0, page.find_last_of('/') + 1);
        return dir + href;
    }
    // For a local page, "d.png" on "help/a.html" becomes "help/d.png"; a page name without a slash
    // has no folder, so the name stays as it is.
    const auto slash = page.find_last_of('/');
    return slash == std::string::npos ? href : page.substr(0, slash + 1) + href;
}

// A round white dot with a smooth edge: list bullets.
TexturePtr discTexture() {
    static const std::string key = "<page disc>";
    auto& cache = TextureCache::instance();
    if (auto t = cache.getTextureForKey(key)) return t;
    constexpr int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The distance from the pixel's centre to the centre of the picture. Up to 15 the
            // pixel is opaque and from 16 it is clear; between them alpha falls evenly, so 15.5
            // gives 0.5 * 255, stored as 127.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - n / 2.f, static_cast<float>(y) + 0.5f - n / 2.f);
            // Rows are stepped by pitch, since a surface may pad them. RGBA32 names the order of
            // the bytes in memory, so p[0] to p[3] are red, green, blue and alpha on either
            // endianness.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::clamp(n / 2.f - d, 0.f, 1.f) * 255);
        }
    auto t = std::make_shared<Texture>(s, key);
    cache.addTexture(key, t);
    return t;
}

// Pages from the network are not trusted: the layout recurses once per level of elements, so a page nested
// deeper than any real page is refused before it is parsed. Elements that close themselves or are closed by
// their next sibling (paragraphs, list items, cells) do not count.
constexpr std::size_t kMaxNesting = 256;
// 4 << 20 is 4194304 bytes (4 MiB). show() compares the HTML text with it before the nesting scan
// and the parse.
constexpr std::size_t kMaxPageBytes = 4 << 20;

// Estimates the depth by scanning tags, without building a tree: an opening tag adds one, a
// closing tag takes one away, and the highest value reached is returned. A div holding a paragraph
// that holds a bold word gives 2, since the paragraph is in kFlat. Elements left open keep
// counting.
std::size_t nestingDepth(const std::string& html) {
    static const char* const kFlat[] = {"area",   "base",  "br", "col",  "dd",    "dt",     "embed", "hr",
                                        "img",    "input", "li", "link", "meta",  "option", "p",     "param",
                                        "source", "td",    "th", "tr",   "track", "wbr"};
    std::size_t depth = 0, deepest = 0;
    for (std::size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
        if (html.compare(i, 4, "<!--") == 0) {
            i = html.find("-->", i);
            if (i == std::string::npos) break;
            continue;
        }
        std::size_t j = i + 1;
        const bool closing = j < html.size() && html[j] == '/';
        if (closing) ++j;
        std::string name;
        // The casts matter: a UTF-8 byte above 127 can be a negative char, for which isalnum and
        // tolower are undefined. The name is lowered because kFlat is in lower case.
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
        // A '<' with no letter or digit after it, as in a doctype or in "a < b", opens no element.
        if (name.empty()) continue;
        const auto end = html.find('>', j);
        if (end == std::string::npos) break;
        if (std::find_if(std::begin(kFlat), std::end(kFlat), [&](const char* f) { return name == f; }) !=
                std::end(kFlat) ||
            html[end - 1] == '/')
            continue;
        if (closing) {
            // A closing tag without a partner must not take the unsigned depth below zero, where
            // it would wrap to a huge value.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (name == "script" || name == "style") {
            i = html.find("</" + name, end);  // their text is not markup
            if (i == std::string::npos) break;
        } else {
            deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

// Without a '#' find() returns npos and substr() keeps the whole string; "help/a.html#top" becomes
// "help/a.html".
std::string stripFragment(const std::string& s) { return s.substr(0, s.find('#')); }

// Where an element lies in the document; an inline element is where its pieces of text and pictures are.
litehtml::position placement(const litehtml::element::ptr& el) {
    // Blocks and childless elements have a box of their own. For other inline elements the box is
    // the union of the children's boxes, found by recursion, so a link broken over two lines gets
    // a rectangle around both pieces.
    if (el->get_display() != litehtml::display_inline || el->get_children_count() == 0) return el->get_placement();
    // Starting from the opposite extremes lets the first child set all four edges. There is at
    // least one child here, so these values never reach the result.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (std::size_t i = 0; i < el->get_children_count(); ++i) {
        const litehtml::position p = placement(el->get_child(static_cast<int>(i)));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + p.width), y1 = std::max(y1, p.y + p.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// The page's drawing and measuring, in the document's pixels (1 pixel = 1 design unit before the scale).
// Final: it is deleted as itself, and its base (the library's) has no virtual destructor.
class PageContainer final : public litehtml::document_container {
public:
    // Runs while the view is still being constructed, so it may keep the reference but must not
    // use the view. The master sheet is loaded once into the context, which parse() hands to each
    // new document.
    explicit PageContainer(WebView& view) : view_(view) { context_.load_master_stylesheet(kMasterCss); }

    // What the drawing callbacks need from WebView::draw(). Its address travels through the
    // library as the hdc number and is cast back in each callback. It lives on the stack of
    // draw(), so it must not be kept after the drawing ends.
    struct DrawTarget {
        VisitState* st;
        Mat4 m;
        Color4B color;
    };

    // Replaces the page. The old document goes first, while the fonts it gives back through
    // delete_font() still exist. base_ and cjk_ must be set before the new document is created,
    // because the library asks for fonts, style sheets and pictures during that call. doc_ is
    // still null in those callbacks.
    void parse(const std::string& html, const std::string& base) {
        doc_.reset();
        base_ = base;
        textures_.clear();
        // Chinese pages take the Chinese font for every character, Latin ones included, so they read evenly.
        cjk_ = html.find("lang=\"zh") != std::string::npos || html.find("lang='zh") != std::string::npos ||
               html.find("lang=zh") != std::string::npos;
        doc_ = litehtml::document::createFromUTF8(html.c_str(), this, &context_);
    }
    const litehtml::document::ptr& doc() const { return doc_; }
    void clear() { doc_.reset(); }

    // --- fonts and text ---------------------------------------------------------------------------
    struct FontInfo {
        std::string file;
        int size = kDefaultFontSize;
        bool bold = false, italic = false;
        unsigned decoration = 0;
        litehtml::font_metrics fm;
    };

    TextStyle style(const FontInfo& f) const {
        TextStyle s;
        s.fontFile = f.file;
        s.fontSize = static_cast<float>(f.size);
        // Text is rendered white and coloured by the quad's tint, so one texture serves the same
        // words in any colour, for example a link and plain text.
        s.color = {255, 255, 255, 255};
        return s;
    }

    // The returned handle is the address of the FontInfo. fonts_ holds the objects through
    // unique_ptr, so the address stays the same when the vector grows; it is valid until
    // delete_font(). The face name asked for is ignored: the file depends only on whether the page
    // is Chinese.
    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto f = std::make_unique<FontInfo>();
        f->file = cjk_ ? Fonts::fallbackFontPath() : std::string();
        f->size = std::clamp(size, 4, 200);
        f->bold = weight >= 600;
        f->italic = italic == litehtml::fontStyleItalic;
        f->decoration = decoration;
        TTF_Font* ttf = Fonts::instance().font(f->file, f->size);
        if (ttf) {
            f->fm.ascent = TTF_FontAscent(ttf);
            // SDL_ttf gives the descent as a negative number below the baseline, while the layout
            // wants a positive distance.
            f->fm.descent = -TTF_FontDescent(ttf);
            f->fm.height = TTF_FontLineSkip(ttf);
        } else {
            // Without a font the layout still gets plausible figures: size 24 gives ascent 19,
            // descent 4 and height 28 in whole-number division.
            f->fm.ascent = f->size * 4 / 5;
            f->fm.descent = f->size / 5;
            f->fm.height = f->size * 6 / 5;
        }
        f->fm.x_height = f->fm.ascent / 2;
        if (fm) *fm = f->fm;
        auto handle = reinterpret_cast<litehtml::uint_ptr>(f.get());
        fonts_.push_back(std::move(f));
        return handle;
    }
    void delete_font(litehtml::uint_ptr h) override {
        std::erase_if(fonts_, [&](const auto& f) { return reinterpret_cast<litehtml::uint_ptr>(f.get()) == h; });
    }
    static const FontInfo& font(litehtml::uint_ptr h) { return *reinterpret_cast<const FontInfo*>(h); }

    int text_width(const char* text, litehtml::uint_ptr h) override {
        const FontInfo& f = font(h);
        std::string key = f.file + '\x1f' + std::to_string(f.size) + '\x1f' + text;
        if (auto it = widths_.find(key); it != widths_.end()) return it->second;
        int w = static_cast<int>(std::ceil(Fonts::instance().measure(text, style(f)).width)) + (f.bold ? 1 : 0);
        widths_.emplace(std::move(key), w);
        return w;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr h, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto& t = *reinterpret_cast<DrawTarget*>(hdc);
        const FontInfo& f = font(h);
        // Neither bold nor italic is part of the key, because both are made from the same texture
        // when it is drawn. The separator character keeps the file, size and text from running
        // into each other.
        const std::string key = f.file + '\x1f' + std::to_string(f.size) + '\x1f' + text;
        auto it = textures_.find(key);
        if (it == textures_.end()) {
            TexturePtr tex;
            // A renderer that does not draw pixels gets no texture. The null entry is still
            // stored, and the quad then takes its size from the measured width and the font's
            // height.
            if (t.st->renderer->drawsPixels())
                if (SDL_Surface* s = Fonts::instance().render(text, style(f)))
                    tex = std::make_shared<Texture>(s, "page text");
            it = textures_.emplace(key, tex).first;
        }
        const Color4B c = tint(color, t.color);
        const float w = it->second ? static_cast<float>(it->second->width()) : static_cast<float>(text_width(text, h));
        const float hgt = it->second ? static_cast<float>(it->second->height()) : static_cast<float>(f.fm.height);
        const float x = static_cast<float>(pos.x), y = static_cast<float>(pos.y);
        // Skewed for italics, drawn twice a pixel apart for bold: the engine's fonts have one face.
        const float skew = f.italic ? hgt * 0.2f : 0;
        for (int pass = 0; pass < (f.bold ? 2 : 1); ++pass)
            image(t, it->second.get(), x + static_cast<float>(pass), y, w, hgt, c, skew);
        // The baseline lies one ascent below the top of the text, and the underline two pixels
        // below that. The thickness is a sixteenth of the font size but at least 1, so size 24
        // gives 1.5. Both decorations may be set at once.
        if (f.decoration & litehtml::font_decoration_underline)
            fill(t, x, y + static_cast<float>(f.fm.ascent) + 2, w, std::max(1.f, static_cast<float>(f.size) / 16), c);
        if (f.decoration & litehtml::font_decoration_linethrough)
            fill(t, x, y + static_cast<float>(f.fm.ascent) * 0.65f, w, std::max(1.f, static_cast<float>(f.size) / 16),
                 c);
    }

    // Multiplies before dividing, so 12 pt gives 1152 / 72 = 16 px; dividing first would round 96
    // / 72 down to 1.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto& t = *reinterpret_cast<DrawTarget*>(hdc);
        const auto& p = marker.pos;
        // The mark takes 0.7 of the shorter side and is centred: in a box of 20 by 30 it is 14
        // across, starting 3 from the left and 8 from the top.
        const float s = static_cast<float>(std::min(p.width, p.height)) * 0.7f;
        const float x = static_cast<float>(p.x) + (static_cast<float>(p.width) - s) / 2;
        const float y = static_cast<float>(p.y) + (static_cast<float>(p.height) - s) / 2;
        const bool round = marker.marker_type == litehtml::list_style_type_disc ||
                           marker.marker_type == litehtml::list_style_type_circle;
        image(t, round ? discTexture().get() : nullptr, x, y, s, s, tint(marker.color, t.color), 0);
    }

    // --- images -----------------------------------------------------------------------------------
    std::string imageKey(const char* src, const char* baseurl) const {
        return resolve(src ? src : "", baseurl && *baseurl ? std::string(baseurl) : base_);
    }

    void load_image(const char* src, const char* baseurl, bool) override {
        const std::string key = imageKey(src, baseurl);
        if (key.empty() || images_.count(key)) return;
        // The null entry goes in before the loading starts, so a picture used several times on the
        // page is requested once. Until a texture replaces it, get_image_size() and
        // draw_background() treat the picture as absent.
        images_[key] = nullptr;
        if (isAddress(key)) {
            if (!WebView::isAllowed(key)) {
                log().warn("web view: image {} refused", key);
                return;
            }
            // The answer may come after the view is gone. The container belongs to the view, so
            // once the weak pointer has expired neither "this" nor view_ may be touched; the check
            // has to stay first in the callback.
            std::weak_ptr<Node> alive = view_.shared_from_this();
            imageRequests_.push_back(HttpClient::instance().get(key, [this, alive, key](const HttpResponse& r) {
                if (alive.expired()) return;
                if (!r.ok()) return;
                std::string why;
                SDL_Surface* s = decodePicture(r.responseText, "", &why);
                if (!s) {
                    log().warn("web view: image {} cannot be read: {}", key, why);
                    return;
                }
                images_[key] = std::make_shared<Texture>(s, key);
                // The page was laid out without the size of this picture, so it is laid out again.
                // The scroll position is kept, apart from being clamped to the new height.
                view_.relayout();
            }));
            return;
        }
        if (auto tex = TextureCache::instance().addImage(key)) images_[key] = tex;
    }
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        auto it = images_.find(imageKey(src, baseurl));
        // While there is no picture, sz keeps the value the library passed in.
        if (it == images_.end() || !it->second) return;
        sz.width = it->second->width();
        sz.height = it->second->height();
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto& t = *reinterpret_cast<DrawTarget*>(hdc);
        const auto& b = bg.clip_box;
        if (bg.color.alpha > 0)
            fill(t, static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                 static_cast<float>(b.height), tint(bg.color, t.color));
        if (bg.image.empty()) return;
        auto it = images_.find(resolve(bg.image, bg.baseurl.empty() ? base_ : bg.baseurl));
        if (it == images_.end() || !it->second) return;
        const Texture* tex = it->second.get();
        // A size given by the style wins over the picture's own. The check below matters because
        // both sizes are divisors and loop steps.
        const int iw = bg.image_size.width > 0 ? bg.image_size.width : tex->width();
        const int ih = bg.image_size.height > 0 ? bg.image_size.height : tex->height();
        if (iw <= 0 || ih <= 0) return;
        const Color4B white = tint(litehtml::web_color(255, 255, 255), t.color);
        const bool rx = bg.repeat == litehtml::background_repeat_repeat ||
                        bg.repeat == litehtml::background_repeat_repeat_x;
        const bool ry = bg.repeat == litehtml::background_repeat_repeat ||
                        bg.repeat == litehtml::background_repeat_repeat_y;
        int x0 = bg.position_x, y0 = bg.position_y;
        // Moves the first tile back by whole tiles until it starts left of the box. With the
        // position at 50, the box at 10 and tiles 30 wide, 40 / 30 + 1 = 2 tiles are taken off and
        // the row starts at -10. The next line does the same upwards.
        if (rx) x0 -= ((x0 - b.x) / iw + 1) * iw;
        if (ry) y0 -= ((y0 - b.y) / ih + 1) * ih;
        int drawn = 0;
        for (int y = y0; y < b.y + b.height && drawn < 4000; y += ih) {
            for (int x = x0; x < b.x + b.width && drawn < 4000; x += iw, ++drawn) {
                if (x + iw > b.x && y + ih > b.y)
                    image(t, tex, static_cast<float>(x), static_cast<float>(y), static_cast<float>(iw),
                          static_cast<float>(ih), white, 0);
                if (!rx) break;
            }
            if (!ry) break;
        }
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& p,
                      bool) override {
        auto& t = *reinterpret_cast<DrawTarget*>(hdc);
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
        // The sides are filled as plain strips whatever the visible style, so a dashed border
        // comes out solid. Left and right are drawn after top and bottom over the full height, so
        // their colour covers the corners.
        auto shown = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
        };
        if (shown(borders.top))
            fill(t, x, y, w, static_cast<float>(borders.top.width), tint(borders.top.color, t.color));
        if (shown(borders.bottom))
            fill(t, x, y + h - static_cast<float>(borders.bottom.width), w, static_cast<float>(borders.bottom.width),
                 tint(borders.bottom.color, t.color));
        if (shown(borders.left))
            fill(t, x, y, static_cast<float>(borders.left.width), h, tint(borders.left.color, t.color));
        if (shown(borders.right))
            fill(t, x + w - static_cast<float>(borders.right.width), y, static_cast<float>(borders.right.width), h,
                 tint(borders.right.color, t.color));
    }

    // --- the rest of the page's wishes ------------------------------------------------------------
    void set_caption(const char* caption) override { view_.title_ = caption ? caption : ""; }
    void set_base_url(const char* base) override {
        // A relative base is itself resolved against the current one; an empty one changes
        // nothing.
        if (base && *base) base_ = resolve(base, base_);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    // Only notes the link. Opening it here would replace the document while the library is still
    // inside one of its calls, so tapAt() follows it after those calls have returned.
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
        view_.pendingLink_ = url ? url : "";
    }
    void set_cursor(const char*) override {}
    // Works on single bytes, and "capitalize" changes just the first byte of the text passed in.
    // The casts keep UTF-8 bytes above 127 from reaching toupper and tolower as negative numbers.
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase)
            for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_lowercase)
            for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_capitalize && !text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    // Style sheets of local pages, next to the page; a web page's sheets are not fetched.
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
        const std::string file = resolve(url, baseurl.empty() ? base_ : baseurl);
        if (isAddress(file)) {
            log().info("web view: style sheet {} is not fetched", file);
            return;
        }
        if (auto css = FileUtils::instance().getStringFromFile(file)) {
            text = *css;
            // From here on, names inside the sheet are resolved against the sheet, not the page: a
            // picture named in "help/css/a.css" is looked for in "help/css/".
            baseurl = file;
        } else {
            log().warn("web view: style sheet {} is missing", file);
        }
    }
    // Elements with `overflow: hidden` (or scroll, auto) cut their content at their box while it is drawn;
    // an axis that is not cut spans the whole view. Rounded corners clip as the square box.
    void set_clip(const litehtml::position& p, const litehtml::border_radiuses&, bool validX, bool validY) override {
        if (!drawing_) return;
        const float s = view_.scale_, top = view_.getContentSize().height + view_.scroll_;
        const Size box = view_.getContentSize();
        const float x0 = validX ? static_cast<float>(p.x) * s : 0;
        const float x1 = validX ? static_cast<float>(p.x + p.width) * s : box.width;
        const float y1 = validY ? top - static_cast<float>(p.y) * s : box.height;
        const float y0 = validY ? top - static_cast<float>(p.y + p.height) * s : 0;
        const Rect local(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
        drawing_->st->renderer->pushClip(view_.screenBounds(*drawing_->st, drawing_->m, local));
        ++clips_;
    }
    void del_clip() override {
        // The count keeps a surplus call from popping a clip that set_clip() did not push, above
        // all the view's own clip from visit().
        if (!drawing_ || clips_ == 0) return;
        drawing_->st->renderer->popClip();
        --clips_;
    }
    // The drawing in progress (set_clip has no drawing context of its own); clips left open are closed.
    void beginDraw(DrawTarget* t) { drawing_ = t, clips_ = 0; }
    void endDraw() {
        while (clips_ > 0) del_clip();
        drawing_ = nullptr;
    }
    // The visible part of the page in document pixels, so the view's measures are divided by the
    // scale: a view 400 wide at scale 0.5 shows 800 pixels of the page, starting at the scroll
    // position.
    void get_client_rect(litehtml::position& client) const override {
        const Size s = view_.getContentSize();
        client = litehtml::position(0, static_cast<int>(view_.scroll_ / view_.scale_),
                                    static_cast<int>(s.width / view_.scale_),
                                    static_cast<int>(s.height / view_.scale_));
    }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null leaves the making of the element to the library.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        const Size s = view_.getContentSize();
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(s.width);
        media.height = media.device_height = static_cast<int>(s.height);
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = cjk_ ? "zh" : "en";
        culture.clear();
    }

    void cancelRequests() {
        for (auto id : imageRequests_) HttpClient::instance().cancel(id);
        imageRequests_.clear();
    }

private:
    // Multiplies the page's colour by the node's, so fading or tinting the node affects the whole
    // page. 255 leaves a channel unchanged, and 128 with 128 gives 16384 / 255 = 64.
    static Color4B tint(litehtml::web_color c, Color4B node) {
        auto mul = [](int a, int b) { return static_cast<std::uint8_t>(a * b / 255); };
        return {mul(c.red, node.r), mul(c.green, node.g), mul(c.blue, node.b), mul(c.alpha, node.a)};
    }
    // A document rectangle (y down) to a quad of the view (y up), scrolled and scaled.
    bool corners(const DrawTarget& t, float x, float y, float w, float h, float skew, Vec2 (&out)[4]) const {
        // "top" is where the document's y = 0 falls in the view. With a height of 600, a scroll of
        // 100 and scale 1 it is 700, so a box at y 150 that is 50 high covers 500 to 550 in the
        // view. tapAt() does the reverse and must change together with this.
        const float s = view_.scale_, top = view_.getContentSize().height + view_.scroll_;
        const float x0 = x * s, x1 = (x + w) * s, y1 = top - y * s, y0 = top - (y + h) * s;
        if (y0 > view_.getContentSize().height || y1 < 0) return false;  // wholly above or below the box
        out[0] = t.m.transform2({x0, y0}), out[1] = t.m.transform2({x1, y0});
        // Only the upper two corners move right, which leans the text while its foot stays in
        // place.
        out[2] = t.m.transform2({x1 + skew * s, y1}), out[3] = t.m.transform2({x0 + skew * s, y1});
        return true;
    }
    void fill(const DrawTarget& t, float x, float y, float w, float h, Color4B c) const {
        image(t, nullptr, x, y, w, h, c, 0);
    }
    void image(const DrawTarget& t, const Texture* tex, float x, float y, float w, float h, Color4B c,
               float skew) const {
        // Nothing visible would come of these quads, so they are not sent to the renderer.
        if (w <= 0 || h <= 0 || c.a == 0) return;
        Quad q;
        if (!corners(t, x, y, w, h, skew, q.pos)) return;
        q.color = c;
        q.source = &view_;
        t.st->renderer->drawQuad(tex, q);
    }

    WebView& view_;
    litehtml::context context_;
    litehtml::document::ptr doc_;
    std::string base_;
    bool cjk_ = false;
    std::vector<std::unique_ptr<FontInfo>> fonts_;
    std::unordered_map<std::string, int> widths_;
    // Rendered pieces of text of the current page; parse() empties it.
    std::unordered_map<std::string, TexturePtr> textures_;
    // Pictures by resolved name. Unlike the text textures they stay when the page changes, so a
    // page opened again finds them here. A null texture means that there is no picture to draw.
    std::unordered_map<std::string, TexturePtr> images_;
    std::vector<std::uint64_t> imageRequests_;
    DrawTarget* drawing_ = nullptr;
    int clips_ = 0;
};

// --- WebView --------------------------------------------------------------------------------------
WebView::WebView() : container_(std::make_unique<PageContainer>(*this)) {
    setTouchEnabled(true);
    setSwallowTouches(true);
    setAnchorPoint({0.5f, 0.5f});
}

WebView::~WebView() {
    // The callbacks of open requests hold a plain pointer to the view or its container, so the
    // requests are cancelled before either goes away.
    if (request_) HttpClient::instance().cancel(request_);
    container_->cancelRequests();
    // The document gives its fonts back through delete_font() as it is destroyed. fonts_ is
    // declared after doc_ and would be destroyed before it, so the document has to go while the
    // container is still whole.
    container_->clear();
}

namespace {
// One set of texts for all views, created at its first use. A change through setPageTexts() shows
// in notices built later, not in a page already on the screen.
WebView::PageTexts& texts() {
    static WebView::PageTexts t;
    return t;
}
}  // namespace

void WebView::setPageTexts(PageTexts t) { texts() = std::move(t); }

const WebView::PageTexts& WebView::pageTexts() { return texts(); }

bool WebView::isAllowed(const std::string& page) {
    if (page.empty()) return false;
    if (isAddress(page)) {
        // An https address needs a host; plain http is accepted just for this machine. Any other
        // scheme that has "://" ends in the return below as not allowed.
        if (page.starts_with("https://")) return !hostOf(page).empty();
        return page.starts_with("http://") && isLoopback(hostOf(page));
    }
    // A local page must be a relative name. The test for ':' also turns away drive letters and
    // schemes without slashes, such as "mailto:".
    if (page.front() == '/' || page.front() == '\\' || page.find(':') != std::string::npos) return false;
    // Whole path parts are compared, so "help/../a.html" is refused but "help/a..b.html" passes.
    for (const auto& part : std::filesystem::path(page))
        if (part == "..") return false;
    return true;
}

void WebView::loadURL(const std::string& url) { open(url, true); }

void WebView::loadFile(const std::string& file) { open(file, true); }

void WebView::loadHTMLString(const std::string& html, const std::string& page) {
    if (request_) HttpClient::instance().cancel(request_), request_ = 0;
    history_.push_back(page);
    current_ = page;
    show(html, page);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // The last entry is the page on show, so it is dropped and the one before it is opened. That
    // one is now the last entry itself, hence remember is false; the reference into history_ also
    // stays valid because nothing is pushed.
    history_.pop_back();
    log().info("web view: back to {}", history_.back());
    open(history_.back(), false);
}

void WebView::open(const std::string& page, bool remember) {
    // Cancelled first, so that a late answer for the previous page cannot replace the one being
    // opened.
    if (request_) HttpClient::instance().cancel(request_), request_ = 0;
    container_->cancelRequests();
    // The page is remembered before it is checked or read, so one that ends in a failure notice is
    // also an entry and goBack() returns from it to the page before.
    if (remember) history_.push_back(page);
    current_ = page;
    log().info("web view: open {}", page);
    if (!isAllowed(page)) return fail(page, texts().notAllowed);
    if (!isAddress(page)) {
        // The fragment is no part of the file's name; the page keeps it in current_ and as its
        // base.
        auto html = FileUtils::instance().getStringFromFile(stripFragment(page));
        if (!html) return fail(page, texts().missing);
        return show(*html, page);
    }
    // A notice fills the view until the answer comes. The page's name may come from a link, so it
    // is escaped like the other texts.
    container_->parse("<html lang=\"" + escapeHtml(texts().lang) + "\"><body><p style=\"color:#707070\">" +
                          escapeHtml(texts().loading) + "</p><p style=\"color:#a0a0a0;font-size:18px\">" +
                          escapeHtml(page) + "</p></body></html>",
                      page);
    title_.clear();
    scroll_ = 0;
    relayout();
    state_ = State::Loading;
    // shared_from_this() needs a view already held by a shared_ptr, so an address cannot be opened
    // from a constructor. The callback keeps its own copy of the page name, because the reference
    // passed in may be gone by then.
    std::weak_ptr<Node> alive = shared_from_this();
    request_ = HttpClient::instance().get(page, [this, alive, page](const HttpResponse& r) {
        if (alive.expired()) return;
        request_ = 0;
        if (r.ok()) return show(r.responseText, page);
        // Status 0 stands for no answer at all; otherwise the number and the server's words are
        // shown, such as "404 Not Found" after the text for a refusing server.
        fail(page, r.status ? texts().serverAnswered + " " + std::to_string(r.status) + " " + r.statusText
                            : texts().noAnswer + " " + r.statusText);
    });
}

void WebView::show(const std::string& html, const std::string& base) {
    // Both limits are checked before the parser sees the text, and they hold for local pages and
    // strings as well as for downloads.
    if (html.size() > kMaxPageBytes) return fail(base, texts().tooLarge);
    if (nestingDepth(html) > kMaxNesting) return fail(base, texts().tooDeep);
    failure_.clear();
    title_.clear();
    container_->parse(html, base);
    state_ = container_->doc() ? State::Shown : State::Failed;
    scroll_ = 0;
    relayout();
}

// Shows the reason as a page of its own, parsed directly and not through show(), whose limits can
// lead back here. The reason may contain words sent by a server, so it is escaped too.
void WebView::fail(const std::string& page, const std::string& why) {
    log().warn("web view: {} cannot be shown: {}", page, why);
    container_->parse("<html lang=\"" + escapeHtml(texts().lang) +
                          "\"><body style=\"background:#f4f4f4\"><h2 style=\"color:#b02020\">" +
                          escapeHtml(texts().cannotShow) + "</h2><p style=\"color:#404040\">" + escapeHtml(why) +
                          "</p><p style=\"color:#808080;font-size:18px\">" + escapeHtml(page) + "</p></body></html>",
                      {});
    state_ = State::Failed;
    failure_ = why;
    scroll_ = 0;
    relayout();
}

void WebView::relayout() {
    const auto& doc = container_->doc();
    if (!doc) return;
    // At least 1, so that a view without a size yet does not give a scale of 0, by which other
    // methods divide.
    const int width = std::max(1, static_cast<int>(size_.width));
    doc->render(width);
    // A page wider than the view (a fixed-width table, a large picture) shrinks to fit its width.
    scale_ = doc->width() > width ? static_cast<float>(width) / static_cast<float>(doc->width()) : 1.f;
    // The new layout may be shorter than the old one, so the offset is clamped again.
    setScrollOffset(scroll_);
}

void WebView::onSizeChanged() {
    // The old factor belongs to the old width. It is reset first so that get_client_rect(), if
    // asked during the layout, does not measure the new size with it.
    scale_ = 1;
    relayout();
}

float WebView::contentHeight() const {
    const auto& doc = container_->doc();
    return doc ? static_cast<float>(doc->height()) * scale_ : 0;
}

void WebView::setScrollOffset(float offset) {
    // Content 1000 high in a view of 600 scrolls from 0 to 400. The inner max keeps the upper
    // limit at 0 for a page shorter than the view, since clamp() needs its limits in order.
    scroll_ = std::clamp(offset, 0.f, std::max(0.f, contentHeight() - size_.height));
}

// The box is in the view's own coordinates (y up) with scale and scroll applied, so it may lie
// outside the view when the element is scrolled away. No document or no match gives nullopt.
std::optional<Rect> WebView::elementBox(const std::string& selector) const {
    const auto& doc = container_->doc();
    if (!doc || !doc->root()) return std::nullopt;
    auto el = doc->root()->select_one(selector);
    if (!el) return std::nullopt;
    const litehtml::position p = placement(el);
    const float top = size_.height + scroll_;
    return Rect(static_cast<float>(p.x) * scale_, top - static_cast<float>(p.y + p.height) * scale_,
                static_cast<float>(p.width) * scale_, static_cast<float>(p.height) * scale_);
}

std::string WebView::pageText() const {
    const auto& doc = container_->doc();
    if (!doc || !doc->root()) return {};
    litehtml::tstring text;
    doc->root()->get_text(text);
    return text;
}

void WebView::tapAt(Vec2 local) {
    const auto& doc = container_->doc();
    if (!doc) return;
    const int x = static_cast<int>(local.x / scale_);
    // The reverse of the mapping used for drawing: with a height of 600, a scroll of 100 and scale
    // 1, a tap at y 550 is document y 150.
    const int y = static_cast<int>((size_.height - local.y + scroll_) / scale_);
    litehtml::position::vector redraw;
    pendingLink_.clear();
    doc->on_lbutton_down(x, y, x, y, redraw);
    doc->on_lbutton_up(x, y, x, y, redraw);
    // follow() may replace the document that "doc" refers to, so nothing may use it after this.
    // The link is moved out first, which leaves pendingLink_ empty for the next tap.
    if (!pendingLink_.empty()) follow(std::exchange(pendingLink_, {}));
}

void WebView::follow(const std::string& href) {
    if (href.starts_with("#")) return;  // a place on this page
    if (href.starts_with("javascript:")) {
        log().info("web view: a script link is not run");
        return;
    }
    open(resolve(href, current_), true);
}

void WebView::onEnter() {
    Widget::onEnter();
    if (!wheel_ && Director::alive()) {
        wheel_ = EventListenerMouseWheel::create();
        // The listener holds a plain pointer to the view, so onExit() has to remove it. A positive
        // notch lowers the offset and so moves towards the top of the page; the event is stopped
        // to keep listeners after this one from scrolling too.
        wheel_->onWheel = [this](float notches, Vec2 at, Event& e) {
            if (!isVisibleInTree() || !hitTest(at)) return;
            scrollBy(-notches * kWheelStep);
            e.stopPropagation();
        };
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(wheel_, this);
    }
}

void WebView::onExit() {
    // The director may already be gone at shutdown; then there is no dispatcher to leave, and the
    // listener is just released. Resetting it lets onEnter() make a new one.
    if (wheel_ && Director::alive()) Director::instance().getEventDispatcher().removeEventListener(wheel_.get());
    wheel_.reset();
    Widget::onExit();
}

bool WebView::onTouchBegan(Touch& t) {
    if (!Widget::onTouchBegan(t)) return false;
    dragging_ = false;
    return true;
}

void WebView::onTouchMoved(Touch& t) {
    Widget::onTouchMoved(t);
    if (!holding_) return;
    // Once beyond the slop the touch stays a drag, even if the finger comes back to its starting
    // point, so its end does not follow a link.
    if (!dragging_ && t.getLocation().distance(t.getStartLocation()) > kDragSlop) dragging_ = true;
    if (!dragging_) return;
    // Dragging up moves the page up: the offset grows by the local distance moved.
    const Vec2 now = convertToNodeSpace(t.getLocation()), before = convertToNodeSpace(t.getPreviousLocation());
    scrollBy(now.y - before.y);
}

void WebView::onTouchEnded(Touch& t) {
    // Read before the base class ends the touch and before dragging_ is cleared, so both flags
    // still describe this touch.
    const bool tap = holding_ && !dragging_;
    Widget::onTouchEnded(t);
    dragging_ = false;
    if (tap) tapAt(convertToNodeSpace(t.getLocation()));
}

void WebView::visit(VisitState& st, const Mat4& parent, std::uint8_t op, Color3B col) {
    if (!visible_) return;
    if (!st.renderer) return Widget::visit(st, parent, op, col);
    // The view's rectangle on the screen bounds the page and the child nodes. The cull rectangle
    // is narrowed to it for the visit, then restored along with the clip so that nodes visited
    // later are not cut.
    const Rect clip = screenBounds(st, parent * getNodeToParentTransform(), Rect(0, 0, size_.width, size_.height));
    st.renderer->pushClip(clip);
    const Rect savedCull = st.cullRect;
    st.cullRect = st.cullRect.intersection(clip);
    Widget::visit(st, parent, op, col);
    st.cullRect = savedCull;
    st.renderer->popClip();
}

void WebView::draw(VisitState& st, const Mat4& m, Color4B color) {
    const auto& doc = container_->doc();
    if (!st.renderer || !doc) return;
    // A page without a background of its own is on white, as in any browser.
    Quad back;
    // The quad has the node's colour, which is plain white for an untinted node, and lies under
    // everything the document draws.
    back.pos[0] = m.transform2({0, 0}), back.pos[1] = m.transform2({size_.width, 0});
    back.pos[2] = m.transform2({size_.width, size_.height}), back.pos[3] = m.transform2({0, size_.height});
    back.color = {color.r, color.g, color.b, color.a};
    back.source = this;
    st.renderer->drawQuad(nullptr, back);
    PageContainer::DrawTarget target{&st, m, color};
    // The area to draw, in document pixels. The casts round down, so 1 is added to keep a partly
    // visible last row or column: a scroll of 10.5 and a height of 600 end at 610.5, and the clip
    // runs from 10 to 611.
    const litehtml::position clip(0, static_cast<int>(scroll_ / scale_), static_cast<int>(size_.width / scale_) + 1,
                                  static_cast<int>(size_.height / scale_) + 1);
    container_->beginDraw(&target);
    // The document is drawn at 0, 0 without the scroll, because corners() already applies it;
    // passing it here as well would move the page twice.
    doc->draw(reinterpret_cast<litehtml::uint_ptr>(&target), 0, 0, &clip);
    container_->endDraw();
}

}  // namespace engine::ui
