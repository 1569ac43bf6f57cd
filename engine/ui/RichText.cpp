/*
 * Turns a flat list of styled elements (text, images, nodes, line breaks) into wrapped lines and
 * the renderers that draw them. A change to the list or to a layout setting ends in formatText(),
 * which drops the old renderers, breaks the elements into lines with RichLines, measures those
 * lines and places the pieces from the top down. The same pass records a rectangle for each piece;
 * a tap is looked up in these to find its element and call the run callback. Pieces refer to
 * elements by index, so they hold only until the list changes, and each change therefore lays out
 * again at once.
 */
#include "engine/ui/RichText.h"

#include <utf8.h>

#include <algorithm>

#include "engine/scene/Sprite.h"

namespace engine::ui {

RichElement RichElement::textRun(int tag, Color3B c, std::uint8_t opacity, std::string text, std::string font,
                                 float size) {
    RichElement e;
    e.kind = Kind::Text;
    e.tag = tag;
    e.color = c;
    e.opacity = opacity;
    e.text = std::move(text);
    e.font = std::move(font);
    e.fontSize = size;
    return e;
}

RichElement RichElement::image(int tag, Color3B c, std::uint8_t opacity, std::string file, Size size) {
    RichElement e;
    e.kind = Kind::Image;
    e.tag = tag;
    e.color = c;
    e.opacity = opacity;
    e.text = std::move(file);
    e.imageSize = size;
    return e;
}

RichElement RichElement::custom(int tag, NodePtr node) {
    RichElement e;
    e.kind = Kind::Custom;
    e.tag = tag;
    e.node = std::move(node);
    return e;
}

RichElement RichElement::newLine(int tag) {
    RichElement e;
    e.kind = Kind::NewLine;
    e.tag = tag;
    return e;
}

RichText::RichText() { setAnchorPoint({0.5f, 0.5f}); }

void RichText::pushBackElement(RichElement e) {
    elements_.push_back(std::move(e));
    formatText();
}

// An index past the end appends: the clamp keeps the iterator inside the vector, so 9 in a list of
// 3 inserts at 3.
void RichText::insertElement(RichElement e, std::size_t index) {
    elements_.insert(elements_.begin() + static_cast<long>(std::min(index, elements_.size())), std::move(e));
    formatText();
}

// Unlike insertElement(), an index out of range is ignored and nothing is laid out again.
void RichText::removeElement(std::size_t index) {
    if (index >= elements_.size()) return;
    elements_.erase(elements_.begin() + static_cast<long>(index));
    formatText();
}

void RichText::clearElements() {
    elements_.clear();
    formatText();
}

// A negative width becomes 0, which RichLines takes as no wrapping.
void RichText::setWrapWidth(float width) {
    wrap_ = std::max(0.f, width);
    formatText();
}

void RichText::setVerticalSpace(float space) {
    vspace_ = space;
    formatText();
}

void RichText::setHorizontalAlignment(TextHAlign a) {
    align_ = a;
    formatText();
}

namespace {
// Break points: after spaces, and around every wide (CJK) character.
std::vector<std::string> tokens(const std::string& text) {
    // A space stays at the end of its word, so its width counts with the word and the tokens
    // joined give the text back, less malformed bytes. "to be" gives "to " and "be".
    std::vector<std::string> out;
    std::string cur;
    auto it = text.begin();
    while (it != text.end()) {
        auto start = it;
        char32_t cp;
        try {
            cp = utf8::next(it, text.end());
        } catch (const utf8::exception&) {
            // utf8::next throws on a malformed sequence and leaves the iterator where it was.
            // Stepping one byte drops that byte and keeps the loop moving.
            ++it;
            continue;
        }
        std::string ch(start, it);
        if (cp >= 0x2E80) {
            // Close the word before a wide character, so that the line may break between the two.
            if (!cur.empty()) out.push_back(cur), cur.clear();
            out.push_back(ch);
        } else {
            cur += ch;
            if (cp == ' ') out.push_back(cur), cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::vector<std::string> chars(const std::string& text) {
    // Splits by code point, so a combining mark becomes a piece of its own. A malformed byte is
    // kept as a one-byte piece.
    std::vector<std::string> out;
    auto it = text.begin();
    while (it != text.end()) {
        auto start = it;
        try {
            utf8::next(it, text.end());
        } catch (const utf8::exception&) {
            ++it;
        }
        out.emplace_back(start, it);
    }
    return out;
}

// A piece laid on a line: a run of one element's text, or its node.
struct RichRun {
    // Index into elements_; the style is read back through it when the run is drawn.
    std::size_t element;
    std::string text;
    Size size;
    // Null for a run of text: formatText() tells the two sorts of piece apart by this.
    NodePtr node;
};

// The pieces broken into lines at newlines and, with a wrap width, by words; a word wider than the line breaks
// by letters.
struct RichLines {
    float wrap = 0;
    // Begins with one empty line, so lines.back() is valid before the first piece arrives.
    std::vector<std::vector<RichRun>> lines = std::vector<std::vector<RichRun>>(1);
    float x = 0;

    void newLine() {
        lines.emplace_back();
        x = 0;
    }

    void place(RichRun it) {
        // A node cannot be split, so one that would overrun goes to the next line. At x 0 it stays
        // and sticks out, since a new line would give it no more room and leave an empty one
        // above.
        if (wrap > 0 && x > 0 && x + it.size.width > wrap) newLine();
        x += it.size.width;
        lines.back().push_back(std::move(it));
    }

    void text(std::size_t i, const RichElement& e) {
        // "a\nb" puts a and b on two lines. The last part does not end its line, so the next
        // element goes on behind it; a text ending in a newline leaves an empty line open for
        // that.
        std::size_t start = 0;
        while (start <= e.text.size()) {
            std::size_t nl = e.text.find('\n', start);
            textLine(i, e, e.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            newLine();
            start = nl + 1;
        }
    }

    // One line of an element's text, wrapped.
    void textLine(std::size_t i, const RichElement& e, const std::string& part) {
        // Tokens gather in run and become one piece when the line ends, so a stretch of one style
        // needs one label and not one per word. runW, the sum of the token widths, serves only the
        // fit test; flush() measures the joined run, which may come out slightly different, and
        // moves x by that.
        std::string run;
        float runW = 0;
        auto flush = [&] {
            if (run.empty()) return;
            Size sz = Label::measure(run, e.fontSize, 0, e.font);
            x += sz.width;
            lines.back().push_back({i, run, sz, nullptr});
            run.clear();
            runW = 0;
        };
        for (auto& tok : tokens(part)) {
            float w = Label::measure(tok, e.fontSize, 0, e.font).width;
            // With wrap 100, x 40 from an earlier element, runW 30 and a word of 35, the sum of
            // 105 is too wide: the run is flushed and the word opens a new line.
            if (wrap > 0 && x + runW + w > wrap && (x + runW) > 0) {
                flush();
                if (x > 0) lines.emplace_back(), x = 0;
            }
            // Wider than a whole line, so filled in letter by letter: with wrap 50 and letters of
            // 20, two go on each line. What is left stays in run, and the next word follows it.
            if (wrap > 0 && w > wrap) {
                for (auto& c : chars(tok)) {
                    float cw = Label::measure(c, e.fontSize, 0, e.font).width;
                    if (x + runW + cw > wrap && (x + runW) > 0) {
                        flush();
                        if (x > 0) lines.emplace_back(), x = 0;
                    }
                    run += c;
                    runW += cw;
                }
                continue;
            }
            run += tok;
            runW += w;
        }
        flush();
    }
};

// An image element's sprite, scaled to the size asked for; the size it takes on the line.
NodePtr richImage(const RichElement& e, Size& size) {
    auto s = Sprite::create(e.text, e.imageSize);
    if (e.imageSize.width > 0 && !s->isPlaceholder()) {
        Size own = s->getContentSize();
        s->setScale(e.imageSize.width / own.width, e.imageSize.height / own.height);
    }
    // The width alone decides here: with a width of 0 the height asked for is ignored.
    size = e.imageSize.width > 0 ? e.imageSize : s->getContentSize();
    return s;
}

// Each line as tall as its tallest piece; the whole height with the spaces between lines.
struct RichLineSizes {
    std::vector<float> heights, widths;
    float total = 0, maxW = 0;
};

RichLineSizes measureRichLines(const std::vector<std::vector<RichRun>>& lines, float vspace) {
    RichLineSizes m;
    for (auto& line : lines) {
        float h = 0, w = 0;
        for (auto& it : line) h = std::max(h, it.size.height), w += it.size.width;
        if (line.empty()) {
            // An empty line is as tall as the text before it.
            h = m.heights.empty() ? 24 : m.heights.back();
        }
        m.heights.push_back(h);
        m.widths.push_back(w);
        m.total += h;
        m.maxW = std::max(m.maxW, w);
    }
    // Spaces lie between lines only: heights 24, 30 and 24 with a space of 4 give 78 + 8 = 86.
    if (!lines.empty()) m.total += vspace * static_cast<float>(lines.size() - 1);
    return m;
}
}  // namespace

void RichText::formatText() {
    // A custom node taken out of the runs may live on with its caller: it is no longer drawn here.
    for (auto& r : renderers_) Node::setLookOwner(*r.second, nullptr);
    renderers_.clear();
    lookChanged();
    pieces_.clear();
    RichLines broken{wrap_};
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const RichElement& e = elements_[i];
        switch (e.kind) {
            case RichElement::Kind::NewLine: broken.newLine(); break;
            case RichElement::Kind::Image: {
                Size sz;
                NodePtr s = richImage(e, sz);
                broken.place({i, e.text, sz, s});
                break;
            }
            case RichElement::Kind::Custom: {
                // A custom element without a node takes no room and breaks no line.
                if (!e.node) break;
                Rect bb = e.node->getBoundingBox();
                broken.place({i, "", bb.size, e.node});
                break;
            }
            case RichElement::Kind::Text: broken.text(i, e); break;
        }
    }
    // Lines top to bottom; each as tall as its tallest piece, pieces sitting on the line's base.
    const std::vector<std::vector<RichRun>>& lines = broken.lines;
    const RichLineSizes m = measureRichLines(lines, vspace_);
    // With a wrap width the box keeps it even if all lines are shorter, and alignment works
    // against it: a line of 120 in a box of 200 starts at 40 centred and at 80 to the right.
    float boxW = wrap_ > 0 ? wrap_ : m.maxW;
    float y = m.total;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float h = m.heights[l];
        float lx = align_ == TextHAlign::Left     ? 0
                   : align_ == TextHAlign::Center ? (boxW - m.widths[l]) / 2
                                                  : boxW - m.widths[l];
        // y is the line's upper edge and grows upwards. With a total of 86, a first line of 24 has
        // its base at 62, and after a space of 4 the next line hangs from 58.
        float base = y - h;
        for (auto& it : lines[l]) {
            const RichElement& e = elements_[it.element];
            Rect r(lx, base, it.size.width, it.size.height);
            if (it.node) {
                // Offsetting by the anchor puts the lower left corner at (lx, base) whatever
                // anchor the node has.
                Vec2 a = it.node->getAnchorPoint();
                it.node->setPosition(lx + a.x * it.size.width, base + a.y * it.size.height);
                if (e.kind == RichElement::Kind::Image) {
                    it.node->setColor(e.color);
                    it.node->setOpacity(e.opacity);
                }
                addRenderer(it.node, 0);
            } else {
                drawRun(e, it.text, it.size, {lx, base});
            }
            pieces_.push_back({it.element, static_cast<int>(l), r, it.text});
            lx += it.size.width;
        }
        y -= h + vspace_;
    }
    lines_ = static_cast<int>(lines.size());
    Widget::setContentSize({boxW, m.total});
    updateTouch();
}

// A run of text as a label on the line's base, with its underline and strike bars.
void RichText::drawRun(const RichElement& e, const std::string& text, Size size, Vec2 at) {
    auto label = Label::createWithSystemFont(text, e.fontSize);
    if (!e.font.empty()) label->setFontFile(e.font);
    label->setTextColor(Color4B(e.color, e.opacity));
    if (e.outlineSize > 0) label->enableOutline(e.outlineColor, e.outlineSize);
    label->setAnchorPoint({0, 0});
    label->setPosition(at.x, at.y);
    addRenderer(label, 0);
    // A sixteenth of the font size but at least one unit: size 24 gives 1.5, size 12 gives 1.
    float thick = std::max(1.f, e.fontSize / 16);
    if (e.underline) {
        auto bar = LayerColor::create(Color4B(e.color, e.opacity), {size.width, thick});
        bar->setPosition(at.x, at.y + thick);
        addRenderer(bar, 1);
    }
    if (e.strikethrough) {
        auto bar = LayerColor::create(Color4B(e.color, e.opacity), {size.width, thick});
        // Half the thickness comes off so that the middle of the bar, not its lower edge, lies at
        // half the height.
        bar->setPosition(at.x, at.y + size.height / 2 - thick / 2);
        addRenderer(bar, 1);
    }
}

void RichText::updateTouch() {
    // This only turns touch on; removing the last tagged element does not turn it off again.
    bool any = std::any_of(elements_.begin(), elements_.end(), [](auto& e) { return e.tag != 0; });
    if (any && !touchEnabled_) setTouchEnabled(true);
}

long RichText::elementAt(Vec2 screenPoint) const {
    Vec2 p = convertScreenToNodeSpace(screenPoint);
    // The first piece in layout order wins. A short piece on a tall line answers only within its
    // own rectangle, and the space between lines belongs to no piece.
    for (auto& piece : pieces_)
        if (piece.rect.containsPoint(p)) return static_cast<long>(piece.element);
    return -1;
}

void RichText::onTouchEnded(Touch& t) {
    // Read before the base call, which handles the end of the touch and may reset these flags.
    bool inside = highlighted_ && holding_;
    Widget::onTouchEnded(t);
    if (!inside) return;
    long e = elementAt(t.getLocation());
    if (e < 0 || elements_[static_cast<std::size_t>(e)].tag == 0) return;
    // Holds this text until the callback returns, even if that lets go of the last other
    // reference.
    auto self = shared_from_this();
    // Copy: the callback may change the elements.
    RichElement el = elements_[static_cast<std::size_t>(e)];
    if (runCallback_) runCallback_(this, el.tag, el);
}

void RichText::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* r = dynamic_cast<const RichText*>(&from);
    if (!r) return;
    // The copied elements still point at the source's nodes. They must be cloned before
    // formatText(), or this text would take the source's own nodes as its renderers.
    elements_ = r->elements_;
    for (auto& e : elements_)
        if (e.node) e.node = e.node->clone();
    wrap_ = r->wrap_;
    vspace_ = r->vspace_;
    align_ = r->align_;
    runCallback_ = r->runCallback_;
    formatText();
}

}  // namespace engine::ui
