/*
 * Turns tagged text into rich-text elements and holds sample cases for another text box. Three
 * finders each scan the whole text for one kind of tag; parseRichTags sorts their finds by
 * position, drops those that overlap an earlier one and fills the gaps with plain pieces.
 * CustomRichText::setText maps the resulting pieces to elements in the same order, then lays them
 * out and logs them. The sample cases use StyledRichText and do not pass through this parser.
 * loadRichTextDemo publishes factories for both classes through Test.
 */
#include "src/ui/widgets/RichTextDemo.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "src/ui/widgets/MarkupScan.h"
#include "src/ui/widgets/StyledRichText.h"

namespace korvane {

namespace {

constexpr float kSampleWidth = 200;

std::shared_ptr<StyledRichText> sampleBox() {
    StyledRichText::Options o;
    o.size = {kSampleWidth, 80};
    return StyledRichText::create(o);
}

engine::Color3B color3(Rgb c) { return {c.r, c.g, c.b}; }

// Digits of a tag attribute; long runs are cut so that the number stays in range.
int digits(std::string_view s) { return std::stoi(std::string(s.substr(0, 6))); }

std::optional<int> number(std::string_view tag, std::string_view name) {
    auto a = markup::findAttr(tag, name, markup::ValueKind::Digits, /*quoted=*/true);
    if (!a) return std::nullopt;
    // Six digits are the most that count: 12345678 reads as 123456.
    return digits(a->value);
}

// A tag's byte range in the text, with end one past its last byte. When shown is false the range
// is still taken out of the text, but no piece comes of it.
struct Found {
    std::size_t begin, end;
    RichTag tag;
    bool shown = true;
};

// Collects each font tag with its content. The first closing tag after the opening one ends it, so
// font tags do not nest.
void findFonts(const std::string& text, std::vector<Found>& out) {
    for (std::size_t from = 0;;) {
        std::size_t open = text.find("<font", from);
        if (open == std::string::npos) return;
        std::size_t gt = text.find('>', open), close = gt == std::string::npos ? gt : text.find("</font>", gt);
        // Without a closing tag from here on, no later font tag can be closed either, so the
        // search ends and the rest is left to the other finders and the plain runs.
        if (close == std::string::npos) return;
        // Attributes come from the opening tag only, so the content cannot restyle itself.
        const std::string opening = text.substr(open, gt + 1 - open);
        // The decoder sees the opening tag with an empty content and must return at least one
        // record, since front() is taken unchecked.
        const StringDecode::Record r = StringDecode::decode(opening + "</font>").front();
        RichTag t;
        t.kind = RichTag::Kind::Font;
        t.position = open;
        t.text = text.substr(gt + 1, close - gt - 1);
        // The decoded colour and size are used only if the tag names them; otherwise they stay
        // absent and the box's defaults apply later.
        if (markup::findAttr(opening, "color", markup::ValueKind::Name)) t.color = r.color;
        if (markup::findAttr(opening, "size", markup::ValueKind::Digits)) t.size = r.size;
        t.line = r.line;
        // The closing tag is 7 bytes long. With a 14-byte opening tag at 0 and the content "a",
        // the content is byte 14, the closing tag starts at 15 and the range ends at 22.
        out.push_back({open, close + 7, std::move(t)});
        from = close + 7;
    }
}

void findBreaks(const std::string& text, std::vector<Found>& out) {
    for (auto span = markup::findBreak(text, 0); span; span = markup::findBreak(text, span->end)) {
        RichTag t;
        t.kind = RichTag::Kind::LineBreak;
        t.position = span->begin;
        out.push_back({span->begin, span->end, std::move(t)});
    }
}

void findImages(const std::string& text, std::vector<Found>& out) {
    for (auto span = markup::findImage(text, 0); span; span = markup::findImage(text, span->end)) {
        const std::size_t at = span->begin;
        const std::string whole = text.substr(at, span->end - at);
        std::string tag = whole;
        std::optional<std::string> src;
        if (auto a = markup::findQuotedAttr(tag, "src")) {
            src = std::string(a->value);
            // Sizes are read outside the quoted name, which may hold "width=".
            tag.erase(a->begin, a->end - a->begin);
        }
        auto w = number(tag, "width"), h = number(tag, "height");
        // An empty src counts as missing, but a width or height of 0 counts as given, because the
        // test is for presence and not for the value.
        if (!src || src->empty() || !w || !h) {
            engine::log().warn("CustomRichText: image tag without src, width or height: {}", whole);
            // Still taken out of the text, so the broken tag is not shown as words.
            out.push_back({at, span->end, RichTag{}, false});
            continue;
        }
        RichTag t;
        t.kind = RichTag::Kind::Image;
        t.position = at;
        t.src = *src;
        t.width = *w;
        t.height = *h;
        out.push_back({at, span->end, std::move(t)});
    }
}

}  // namespace

// The finders know nothing of each other, so their ranges may overlap. Sorting by start and
// walking once with `at`, the end of what is already used, settles it: the tag that starts first
// wins.
std::vector<RichTag> parseRichTags(const std::string& text) {
    std::vector<Found> found;
    findFonts(text, found);
    findBreaks(text, found);
    findImages(text, found);
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.begin < b.begin; });
    std::vector<RichTag> out;
    auto plain = [&](std::size_t from, std::size_t to) {
        // Tags that touch, or a tag at either end of the text, leave an empty gap, which makes no
        // piece.
        if (to <= from) return;
        RichTag t;
        t.position = from;
        t.text = text.substr(from, to - from);
        out.push_back(std::move(t));
    };
    std::size_t at = 0;
    for (Found& f : found) {
        // A break at byte 15 inside a font tag that covers 0 to 27 is skipped here, and its
        // characters remain in the font piece's text.
        if (f.begin < at) continue;  // inside an earlier tag: that tag's content
        plain(at, f.begin);
        // Moves on for a tag that is not shown too; otherwise its characters would come back in
        // the next plain run.
        at = f.end;
        if (f.shown) out.push_back(std::move(f.tag));
    }
    plain(at, text.size());
    return out;
}

std::string describeRichTags(const std::vector<RichTag>& tags) {
    std::string out;
    for (const RichTag& t : tags) {
        // The line feed goes before each piece but the first, so the result has none at its end
        // and is empty for no pieces.
        if (!out.empty()) out += '\n';
        switch (t.kind) {
            case RichTag::Kind::Text: out += "text \"" + t.text + "\""; break;
            case RichTag::Kind::Font:
                out += "font \"" + t.text + "\"";
                if (t.color)
                    out += " color=" + std::to_string(t.color->r) + "," + std::to_string(t.color->g) + "," +
                           std::to_string(t.color->b);
                if (t.size) out += " size=" + std::to_string(*t.size);
                if (t.line) out += " line=" + std::to_string(*t.line);
                break;
            case RichTag::Kind::LineBreak: out += "br"; break;
            case RichTag::Kind::Image:
                out += "img " + t.src + " " + std::to_string(t.width) + "x" + std::to_string(t.height);
                break;
        }
    }
    return out;
}

CustomRichText::CustomRichText(const Options& options) : options_(options) {
    // A width of 0 or less sets no wrap width and leaves the base class's own setting.
    if (options_.width > 0) setWrapWidth(options_.width);
}

std::shared_ptr<CustomRichText> CustomRichText::create(const Options& options) {
    return std::make_shared<CustomRichText>(options);
}

void CustomRichText::setText(const std::string& text) {
    text_ = text;
    clearElements();
    const std::vector<RichTag> tags = parseRichTags(text);
    for (const RichTag& t : tags) {
        switch (t.kind) {
            case RichTag::Kind::Text:
                pushBackElement(engine::ui::RichElement::textRun(0, color3(options_.color), 255, t.text, "",
                                                                 static_cast<float>(options_.size)));
                break;
            case RichTag::Kind::Font:
                if (t.line) pushBackElement(engine::ui::RichElement::custom(0, underlined(t)));
                else
                    pushBackElement(
                        engine::ui::RichElement::textRun(0, color3(t.color.value_or(options_.color)), 255, t.text, "",
                                                         static_cast<float>(t.size.value_or(options_.size))));
                break;
            case RichTag::Kind::LineBreak: pushBackElement(engine::ui::RichElement::custom(0, lineBreak())); break;
            case RichTag::Kind::Image: pushBackElement(engine::ui::RichElement::custom(0, image(t))); break;
        }
    }
    // Laid out once, after the last piece is in.
    formatText();
    engine::log().info("CustomRichText components:\n{}", describeRichTags(tags));
}

// Builds text and bar as one node, so that they move together in the element list. The tag must
// have its line value, which is read without a check; setText calls this only when it is there.
engine::NodePtr CustomRichText::underlined(const RichTag& tag) const {
    const Rgb c = tag.color.value_or(options_.color);
    auto label = engine::Label::createWithSystemFont(tag.text, static_cast<float>(tag.size.value_or(options_.size)));
    label->setTextColor({c.r, c.g, c.b, 255});
    label->setAnchorPoint({0, 0});
    const engine::Size ls = label->getContentSize();
    // The bar lies along the label's bottom edge, inside the 5 px the node adds below it.
    constexpr float kBelow = 5;
    const auto thickness = static_cast<float>(*tag.line);
    auto node = std::make_shared<engine::Node>();
    node->setContentSize({ls.width, ls.height + kBelow});
    label->setPosition(0, kBelow);
    auto bar = engine::LayerColor::create({c.r, c.g, c.b, 255}, {ls.width, thickness});
    // A thickness of 2 puts the bar at 5 - 2 = 3, with its top at the label's foot. One above 5
    // stays at 0 and reaches up into the label.
    bar->setPosition(0, std::max(0.0f, kBelow - thickness));
    node->addChild(bar);
    node->addChild(label);
    return node;
}

// The break works by width: a piece as wide as the wrap width leaves no room beside it, so what
// follows goes below.
engine::NodePtr CustomRichText::lineBreak() const {
    auto node = std::make_shared<engine::Node>();
    node->setContentSize({options_.width, 1});
    return node;
}

engine::NodePtr CustomRichText::image(const RichTag& tag) {
    const auto w = static_cast<float>(tag.width), h = static_cast<float>(tag.height);
    auto node = std::make_shared<engine::Node>();
    // The extra 5 px are space around the picture, 2.5 on each side, since the sprite is centred.
    // A 40 by 30 image gets a 45 by 30 node and sits at (22.5, 15).
    node->setContentSize({w + 5, h});
    auto sprite = engine::Sprite::create(tag.src, {w, h});
    // A placeholder was already asked for at the tag's size and is not scaled. A real picture of
    // 80 by 60 shown at 40 by 30 gets a scale of 0.5 both ways; the size check keeps an empty one
    // from dividing by zero.
    if (!sprite->isPlaceholder()) {
        const engine::Size own = sprite->getContentSize();
        if (own.width > 0 && own.height > 0) sprite->setScale(w / own.width, h / own.height);
    }
    sprite->setPosition((w + 5) / 2, h / 2);
    node->addChild(sprite);
    return node;
}

void StyledRichTextTest::case1() {
    const float centre = engine::Director::instance().getVisibleSize().width / 2;
    auto simple = sampleBox();
    simple->showStringSimpleStyle(
        "Plain words `red run@@color=red` between `green\nrun@@color=green` and `blue run@@color=blue` at the end");
    simple->setPosition(centre, 500);
    addChild(simple);

    // The numbers count from 1 into the colour list. With RED as its one entry, only the first run
    // is shown.
    auto second = sampleBox();
    second->showStringSimpleStyle2("shown in red@@1`dropped: no colour entry@@2`dropped: no number", {CLR::RED});
    second->setPosition(centre, 300);
    addChild(second);
}

void StyledRichTextTest::case2() {
    std::string text;
    // Twelve times eight letters make 96 characters without a space, so the label has no word
    // boundary to wrap at.
    for (int i = 0; i < 12; ++i) text += "Wrapping";
    auto label = engine::Label::createWithSystemFont(text, 30);
    label->setPosition(320, 500);
    addChild(label);
    auto button = engine::ui::Button::create("button9.png");
    button->setPosition({320, 100});
    // The button's handler holds the label weakly, so it does not keep the label alive, and a
    // click after the label is gone does nothing.
    std::weak_ptr<engine::Label> weak = label;
    button->addClickEventListener([weak](engine::ui::Widget*) {
        if (auto l = weak.lock()) l->setMaxLineWidth(150);
    });
    addChild(button);
}

// Covers plain text in two scripts, named colours, three sizes, a line feed inside a tag, an
// underline of 2 and a break in one string.
void StyledRichTextTest::case4() {
    auto box = sampleBox();
    box->showStringHtmlStyle(
        "普通文字 and plain Latin <font color=GOLDEN size=28>golden</font>"
        "<font color=RED size=32>red\nsecond line</font>"
        "<font color=GREEN size=24 line=2>green</font> plain <br> text");
    box->setPosition(engine::Director::instance().getVisibleSize().width / 2, 500);
    addChild(box);
}

void loadRichTextDemo() {
    // Test is empty before this assignment, so its users must check it first. A second call only
    // puts equal factories in place.
    Test = RichTextTestModule{
        [] { return StyledRichTextTest::create(); },
        [](const CustomRichText::Options& o) { return CustomRichText::create(o); },
    };
}

}  // namespace korvane
