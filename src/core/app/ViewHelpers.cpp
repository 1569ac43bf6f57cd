/*
 * Turns quality numbers, glow kinds and HSL values into colours and frame names, and builds or
 * adjusts the small decorations that screens hang on their nodes. The glow, the red count badge
 * and the level badge keep no record here: each is a named child of its parent, and a later call
 * finds it by that name to update, remove or leave it. Badge text is set before the background is
 * fitted, because the background's size is read from the label. The gift node combines these
 * pieces, taking its frame and colour from the quality tables and its count from the level badge.
 */
#include "src/core/app/ViewHelpers.h"

#include <stdexcept>

#include <cmath>

#include <fmt/format.h>

#include "engine/platform/Audio.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "src/core/app/AudioHelper.h"

namespace korvane::UtilTools {

namespace {
// Shifts a quality counted from 1 to an index counted from 0, so quality 4 reads entry 3. The
// range test runs on the full 64-bit value before the cast, so zero, negative and huge qualities
// all come back absent instead of indexing outside the table.
template <class T, std::size_t N>
std::optional<T> byQuality(const std::array<T, N>& table, std::int64_t quality) {
    if (quality < 1 || quality > static_cast<std::int64_t>(N)) return std::nullopt;
    return table[static_cast<std::size_t>(quality - 1)];
}
}  // namespace

std::optional<Rgb> TankQuality(std::int64_t quality) {
    static constexpr std::array<Rgb, 6> table{ColorConfig::WHITE,  ColorConfig::GREEN,  ColorConfig::BLUE,
                                              ColorConfig::PURPLE, ColorConfig::ORANGE, ColorConfig::RED};
    return byQuality(table, quality);
}

// The returned views point at string literals, so they stay valid after the call.
std::optional<std::string_view> ItemBg(std::int64_t quality) {
    static constexpr std::array<std::string_view, 6> table{"gWhite.png",  "gGreen.png",  "gBlue.png",
                                                           "gPurple.png", "gOrange.png", "gRed.png"};
    return byQuality(table, quality);
}

std::optional<std::string_view> GeneralQuality2NameOutTex(std::int64_t quality) {
    static constexpr std::array<std::string_view, 5> table{"generalQualityFrame1.png", "generalQualityFrame3.png",
                                                           "generalQualityFrame2.png", "generalQualityFrame4.png",
                                                           "generalQualityFrame5.png"};
    return byQuality(table, quality);
}

// Kind 3 reads sheetNumber[2], which is 1, and so gives "BtnEffect1_1_V2.png" to
// "BtnEffect1_6_V2.png". The first entry of the number table is only a filler that keeps kind - 1
// usable as the index.
std::vector<std::string> effectFrameNames(int kind) {
    std::vector<std::string> names;
    if (kind < 1 || kind > 6) return names;
    // Kind 1 has seven frames of its own name; kinds 2 to 6 six frames each, with the sheet's numbering.
    static constexpr std::array<int, 6> sheetNumber{0, 2, 1, 3, 4, 5};
    const int frames = kind == 1 ? 7 : 6;
    for (int n = 1; n <= frames; ++n)
        names.push_back(kind == 1 ? fmt::format("BtnEffect{}_V2.png", n)
                                  : fmt::format("BtnEffect{}_{}_V2.png", sheetNumber[kind - 1], n));
    return names;
}

// A role without a file gives 0 before the audio engine is touched.
std::uint64_t playSoundByName(std::string_view role) {
    auto file = _AN::file(role);
    if (!file) return 0;
    return engine::Audio::instance().playEffect(std::string(*file), false);
}

// One colour channel as a function of hue: it climbs from p to q over the first sixth of the
// circle, holds q up to the half, falls back to p by two thirds and stays there. The hue is
// wrapped by one turn at most, which is enough for the third that hsl2rgbid adds or subtracts.
double hue2rgb(double p, double q, double h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (6 * h < 1) return p + (q - p) * 6 * h;
    if (2 * h < 1) return q;
    if (3 * h < 2) return p + (q - p) * (2.0 / 3.0 - h) * 6;
    return p;
}

// Inputs must lie within 0 to 1 so that each channel fits its eight bits. Hue 0, saturation 1 and
// lightness 0.5 give q = 1 and p = 0, hence red 255, green 0, blue 0 and the id 16711680.
std::uint32_t hsl2rgbid(double hue, double saturation, double lightness) {
    // Adding 0.5 before the floor rounds to the nearest step: 0.5 becomes 128.
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::floor(v * 255 + 0.5)); };
    std::uint32_t r, g, b;
    // Without saturation the hue has no effect, and all three channels equal the lightness.
    if (saturation == 0) {
        r = g = b = channel(lightness);
    } else {
        const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                         : lightness + saturation - saturation * lightness;
        const double p = 2 * lightness - q;
        r = channel(hue2rgb(p, q, hue + 1.0 / 3.0));
        g = channel(hue2rgb(p, q, hue));
        b = channel(hue2rgb(p, q, hue - 1.0 / 3.0));
    }
    return r * 65536 + g * 256 + b;
}

}  // namespace korvane::UtilTools

namespace korvane::UtilTools {

namespace {

constexpr float kBadgeFontSize = 24;

engine::Color4B color4(Rgb c) { return {c.r, c.g, c.b, 255}; }

// Gives null for a null node, for a missing child and for a child of that name that is not a
// label, so callers need a single test.
std::shared_ptr<engine::Label> labelOf(const engine::NodePtr& node, const char* name) {
    return node ? std::dynamic_pointer_cast<engine::Label>(node->getChildByName(name)) : nullptr;
}

// The red badge's background hugs its label; the label sits in its middle.
void fitRedBadge(const engine::NodePtr& badge, std::int64_t count) {
    auto label = labelOf(badge, kRedBadgeLabel);
    if (!label) return;
    label->setString(std::to_string(count));
    // Measured after the new text is set, since the badge follows the label's current size: a
    // label of 30 by 28 gives a badge of 34 by 22.
    auto size = label->getContentSize();
    badge->setContentSize({size.width + 4, size.height - 6});
    label->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
}

// Only the width follows the text; the height stays 26. The node must not be null, and this has to
// run again after each text change or the background keeps its old width.
void fitLevelBadge(const engine::NodePtr& node) {
    auto label = labelOf(node, kLevelLabel);
    auto image = node->getChildByName(kLevelImage);
    if (label && image) image->setContentSize({label->getContentSize().width + 8, 26});
}

}  // namespace

engine::NodePtr addEffectByType(std::optional<int> kind, const engine::NodePtr& parent) {
    if (!parent) return parent;
    if (!kind) {
        parent->removeChildByName(kGlowName);
        return parent;
    }
    // A glow already present is kept whatever its kind, so switching kinds takes a call without a
    // kind first.
    if (parent->getChildByName(kGlowName)) return parent;
    auto names = effectFrameNames(*kind);
    if (names.empty()) return parent;
    auto& cache = engine::SpriteFrameCache::instance();
    // The sheet is loaded before the frames are looked up by name below.
    cache.addSpriteFramesWithFile(std::string(kEffectSheet));
    auto animation = std::make_shared<engine::Animation>();
    animation->delayPerUnit = kEffectFrameSeconds;
    // Frames missing from the cache are skipped, which shortens the loop instead of stopping it.
    for (auto& n : names)
        if (auto frame = cache.getSpriteFrameByName(n)) animation->frames.push_back(frame);
    auto sprite = engine::Sprite::createWithSpriteFrameName(names.front());
    if (!animation->frames.empty())
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    auto size = parent->getContentSize();
    sprite->setPosition(size.width / 2, size.height / 2);
    sprite->setName(kGlowName);
    parent->addChild(sprite);
    return parent;
}

// The position counts only when the badge is created; later calls change the number and leave the
// badge where it is.
void AddRedTips(const engine::NodePtr& parent, std::int64_t count, engine::Vec2 position) {
    if (!parent) return;
    auto badge = parent->getChildByName(kRedBadgeName);
    if (count <= 0) {
        if (badge) parent->removeChild(badge.get());
        return;
    }
    if (!badge) {
        badge = engine::Scale9Sprite::createWithSpriteFrameName("gNumPool.png");
        // Anchored at the middle of its right edge, the badge grows to the left as the number gets
        // longer.
        badge->setAnchorPoint({1, 0.5f});
        badge->setPosition(position);
        auto label = engine::Label::createWithSystemFont("", kBadgeFontSize);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setName(kRedBadgeLabel);
        badge->addChild(label);
        parent->addChild(badge, 10, kRedBadgeName);
    }
    fitRedBadge(badge, count);
}

// An absent count acts as 0 and removes the badge. Unlike AddRedTips, this places the badge again
// on each call, so it follows a resized parent: 100 by 80 with (1, 0.5) gives (100, 40).
void AddRedTipsWithNormalizedPos(const engine::NodePtr& parent, std::optional<std::int64_t> count,
                                 engine::Vec2 normalized) {
    if (!parent) return;
    // The zero position is temporary and is replaced just below.
    AddRedTips(parent, count.value_or(0), {0, 0});
    if (auto badge = parent->getChildByName(kRedBadgeName)) {
        auto size = parent->getContentSize();
        badge->setPosition(size.width * normalized.x, size.height * normalized.y);
    }
}

engine::NodePtr createSpecsNode(const std::string& text, Rgb colour, const engine::NodePtr& parent, bool centred) {
    // An existing badge takes only the new text and colour; it keeps its place and alignment, and
    // `centred` is not looked at.
    if (auto node = parent ? parent->getChildByName(kLevelNodeName) : nullptr) {
        if (auto label = labelOf(node, kLevelLabel)) {
            label->setString(text);
            label->setTextColor(color4(colour));
        }
        fitLevelBadge(node);
        return node;
    }
    auto node = engine::Node::create();
    auto image = engine::Scale9Sprite::createWithSpriteFrameName("gNumBg.png");
    image->setName(kLevelImage);
    auto label = engine::Label::createWithSystemFont(text, kBadgeFontSize);
    label->setTextColor(color4(colour));
    label->setName(kLevelLabel);
    if (centred) {
        image->setAnchorPoint({0.5f, 0.5f});
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(0, 0);
    } else {
        image->setAnchorPoint({1, 0.5f});
        label->setAnchorPoint({1, 0.5f});
        // The background is 8 wider than the label, so ending the label 4 before the right edge
        // leaves 4 on both sides.
        label->setPosition(-4, 0);
    }
    node->addChild(image);
    node->addChild(label);
    node->setName(kLevelNodeName);
    // Fitting finds both parts by name, so it must follow the naming and adding of the children.
    fitLevelBadge(node);
    // Without a parent the badge is returned unattached and unplaced, for the caller to add.
    if (parent) {
        auto size = parent->getContentSize();
        node->setPosition(centred ? size.width / 2 : size.width - 2, 16);
        parent->addChild(node);
    }
    return node;
}

// Leaves the text colour as it was; createSpecsNode is the call that changes both.
void changeLevelNode(const std::string& text, const engine::NodePtr& parent) {
    auto node = parent ? parent->getChildByName(kLevelNodeName) : nullptr;
    if (!node) return;
    if (auto label = labelOf(node, kLevelLabel)) label->setString(text);
    fitLevelBadge(node);
}

engine::NodePtr createGiftNode(const GiftRecord& gift) {
    auto node = engine::Node::create();
    node->setName("giftNode");
    auto frame = engine::Sprite::createWithSpriteFrameName(std::string(ItemBg(gift.color).value_or("")));
    frame->setName("itemBg");
    node->addChild(frame);
    auto frameSize = frame->getContentSize();
    auto icon = engine::Sprite::createWithSpriteFrameName(gift.icon);
    icon->setName("item");
    icon->setPosition(frameSize.width / 2, frameSize.height / 2);
    frame->addChild(icon);
    // A quality outside 1 to 6 falls back to white for both the name and the count.
    const Rgb colour = TankQuality(gift.color).value_or(ColorConfig::WHITE);
    auto name = engine::Label::createWithSystemFont(gift.name, kBadgeFontSize, {120, 0}, engine::TextHAlign::Center);
    name->setTextColor(color4(colour));
    // Anchored at its top middle, the name hangs down from half the frame's height below the
    // node's origin: a frame 100 high puts it at -50.
    name->setAnchorPoint({0.5f, 1});
    name->setPosition(0, -frameSize.height / 2);
    name->setName("itemName");
    node->addChild(name);
    // The count goes on the frame, not on the outer node, because its corner position is worked
    // out from the parent's size.
    createSpecsNode(gift.count, colour, frame);
    return node;
}

// Suits an A anchored at its left edge: at x 10 and 50 wide, it puts B at 62. B's anchor is
// changed to its left middle.
void resetLabelPos(const engine::NodePtr& a, const engine::NodePtr& b) {
    if (!a || !b) return;
    b->setAnchorPoint({0, 0.5f});
    b->setPositionX(a->getPosition().x + a->getContentSize().width + 2);
}

// For an A at x 100 and 50 wide, B starts at 127.
void resetLabelHalfPos(const engine::NodePtr& a, const engine::NodePtr& b) {
    if (!a || !b) return;
    b->setAnchorPoint({0, 0.5f});
    b->setPositionX(a->getPosition().x + a->getContentSize().width / 2 + 2);
}

// The clock is moved first because the time label is placed from the clock's new position. With
// the name at 0 and 80 wide, the clock goes to 100, and if that is 24 wide the time goes to 126.
// If one of the three is null, nothing moves.
void resetLabnamePos(const engine::NodePtr& name, const engine::NodePtr& clock, const engine::NodePtr& time) {
    if (!name || !clock || !time) return;
    clock->setAnchorPoint({0, 0.5f});
    clock->setPositionX(name->getPosition().x + name->getContentSize().width + 20);
    time->setAnchorPoint({0, 0.5f});
    time->setPositionX(clock->getPosition().x + clock->getContentSize().width + 2);
}

// A label 200 wide in a width of 150 gets scale 0.75. One that fits is set back to 1, which undoes
// an earlier shrink when the text becomes shorter.
float scaleInWidth(const engine::NodePtr& label, std::optional<float> width) {
    if (!label) return 1;
    const float w = label->getContentSize().width;
    if (width && w > *width) {
        label->setScale(*width / w);
        return *width / w;
    }
    label->setScale(1);
    return 1;
}

// Scales only the title, not the button, and returns the same pointer it was given, null included.
std::shared_ptr<engine::ui::Button> btnTitleInWidth(const std::shared_ptr<engine::ui::Button>& button,
                                                    std::optional<float> width) {
    auto* title = button ? button->getTitleRenderer() : nullptr;
    if (!title) return button;
    const float w = title->getContentSize().width;
    title->setScale(width && w > *width ? *width / w : 1.0f);
    return button;
}

engine::NodePtr getUnderLine(Rgb colour, float width, float height) {
    auto bar = engine::LayerColor::create(color4(colour), {width, height});
    // Makes the centre anchor below count when the bar is positioned.
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setAnchorPoint({0.5f, 0.5f});
    return bar;
}

// A null widget throws here, where most helpers above simply return. The text area and the widget
// get the same size, so a longer text does not change the box.
std::shared_ptr<engine::ui::Text> setTextToFixedSize(const std::shared_ptr<engine::ui::Text>& text,
                                                     const FixedSizeText& params) {
    if (!text) throw std::invalid_argument("setTextToFixedSize: no text widget");
    text->setFontSize(params.fontSize);
    text->setTextAreaSize({params.width, params.height});
    text->setSize({params.width, params.height});
    text->setTextHorizontalAlignment(engine::TextHAlign::Center);
    text->setTextVerticalAlignment(engine::TextVAlign::Center);
    text->setTextColor({params.color.r, params.color.g, params.color.b, 255});
    text->setString(params.text);
    return text;
}

// Starts from an empty widget and leaves the styling to setTextToFixedSize, so new and reused
// texts look alike.
std::shared_ptr<engine::ui::Text> getTextInFixedSize(const FixedSizeText& params) {
    return setTextToFixedSize(engine::ui::Text::create("", "", params.fontSize), params);
}

}  // namespace korvane::UtilTools
