/*
 * Fills an item card from one display record and fits the record's texts to the layout. The
 * constructor does this in one pass: frame, description, icon, name, glow effects, count, and last
 * the tap that removes the card. The helpers before it turn loosely typed fields into a quality, a
 * colour or a frame name. A missing frame, icon or colour leaves the layout's look in place, while
 * a missing text becomes an empty string.
 */
#include "src/ui/NoticeLayer.h"

#include <cmath>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/NoticeLayer.h"

namespace korvane {
namespace {

// Qualities run from 1 to 6. Anything else, such as 0, 7 or a text, gives nullopt, so the callers
// go on to their next field.
std::optional<std::int64_t> qualityOf(const engine::Value& v) {
    if (v.isInteger() && v.asInt() >= 1 && v.asInt() <= 6) return v.asInt();
    return std::nullopt;
}

std::optional<Rgb> colourValue(const engine::Value& v) {
    if (v.isList() && v.asList().size() >= 3) {
        const auto& l = v.asList();
        return Rgb{static_cast<std::uint8_t>(l[0].asInt()), static_cast<std::uint8_t>(l[1].asInt()),
                   static_cast<std::uint8_t>(l[2].asInt())};
    }
    if (v.isRecord() && v["r"].isInteger())
        return Rgb{static_cast<std::uint8_t>(v["r"].asInt()), static_cast<std::uint8_t>(v["g"].asInt()),
                   static_cast<std::uint8_t>(v["b"].asInt())};
    // 1 to 6 is a quality and falls through to nullopt, for nameColour to look up. A larger
    // integer is packed red, green, blue: 0xFF8000 gives 255, 128, 0, as each cast keeps the low
    // eight bits.
    if (v.isInteger() && v.asInt() > 6) {
        const auto c = static_cast<std::uint32_t>(v.asInt());
        return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
    }
    return std::nullopt;
}

// An explicit colour wins over a quality. The quality order differs from frameOf: with color 5 and
// iconbg 3 the name takes the colour of quality 5, the frame that of quality 3.
std::optional<Rgb> nameColour(const engine::Value& info) {
    if (auto c = colourValue(info["color"])) return c;
    for (const char* field : {"color", "iconbg", "ColorLvl"})
        if (auto q = qualityOf(info[field])) return UtilTools::TankQuality(*q);
    return std::nullopt;
}

}  // namespace

NoticeLayer::FittedText NoticeLayer::fitDescription(const std::string& desc,
                                                    const std::function<float(const std::string&)>& heightOf) {
    FittedText out{stringAutoWrap(desc, kDescWidth), 1};
    const float height = heightOf(out.text);
    if (height > kDescHeight) {
        // Scaling shrinks the lines and also lets more text fit on each, so the height falls by
        // about the square of the scale. A height of 260 gives a scale of 0.707 and a wrap width
        // of 495; the text is then about 184 high, drawn at about 130.
        out.scale = std::sqrt(kDescHeight / height);
        out.text = stringAutoWrap(desc, kDescWidth / out.scale);
    }
    return out;
}

std::string NoticeLayer::frameOf(const engine::Value& info) {
    // `iconBg` holds a frame name as text, `iconbg` a quality number; the two keys differ by one
    // capital. A quality for which ItemBg has no frame does not end the search below.
    if (info["iconBg"].isText()) return info["iconBg"].asText();
    for (const char* field : {"iconbg", "color", "ColorLvl"})
        if (auto q = qualityOf(info[field]))
            if (auto frame = UtilTools::ItemBg(*q)) return std::string(*frame);
    return {};
}

NoticeLayer::NoticeLayer(const engine::Value& args)
    : ViewBase("NoticeLayer.csb"), info_(args["Info"].isRecord() ? args["Info"] : args) {
    adoptResourceChildren();
    const auto& info = info_;
    auto border = child<engine::ui::ImageView>(nodes::NoticeLayer::imgBorder);
    if (const auto frame = frameOf(info); border && !frame.empty())
        border->loadTexture(frame, engine::ui::ImageSource::Frame);

    if (auto desc = child<engine::ui::Text>(nodes::NoticeLayer::labDescribe)) {
        const float size = desc->getFontSize();
        // The height is measured at the label's own font size and without its scale, which is what
        // fitDescription needs to work out the scale.
        const auto fitted = fitDescription(
            info["desc"].isText() ? info["desc"].asText() : std::string(),
            [size](const std::string& t) { return engine::Label::measure(t, size).height; });
        desc->setString(fitted.text);
        desc->setScale(fitted.scale);
    }

    auto icon = child<engine::ui::ImageView>(nodes::NoticeLayer::imgSkillBook);
    const std::string iconName = info["icon"].isText() ? info["icon"].asText() : std::string();
    if (icon && info["isGeneral"].asBool()) {
        // Only the portrait's centre square, shown at the icon's size from the layout.
        if (auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(iconName)) {
            const auto full = frame->getOriginalSize();
            // A portrait of 150 x 200 gives a part that starts at (30, 55) and is 90 x 90.
            const engine::Rect part{(full.width - kGeneralCut) / 2, (full.height - kGeneralCut) / 2, kGeneralCut,
                                    kGeneralCut};
            auto square = engine::Sprite::createWithFramePart(frame, part);
            const auto box = icon->getContentSize();
            square->setScale(box.width / kGeneralCut, box.height / kGeneralCut);
            square->setPosition(box.width / 2, box.height / 2);
            square->setName("generalSquare");
            icon->addChild(square);
            // Hides the icon's own picture and not the icon, which is the parent of the square.
            // Without a cached frame this block is skipped and the layout's picture stays.
            icon->getImageRenderer()->setVisible(false);
        }
    } else if (icon && !iconName.empty()) {
        icon->loadTexture(iconName, engine::ui::ImageSource::Frame);
    }

    auto name = child<engine::ui::Text>(nodes::NoticeLayer::imgName);
    if (name) {
        const auto& text = info["itemName"].isText() ? info["itemName"] : info["name"];
        name->setString(stringAutoWrap(text.isText() ? text.asText() : std::string(), kNameWidth));
        if (auto c = nameColour(info)) name->setTextColor({c->r, c->g, c->b, 255});
    }

    const auto& effect = info["isEffect"];
    // A missing or non-integer isEffect counts as glow; an integer 0 turns it off. The icon's
    // effect below is stricter and needs exactly 1: with the field missing the border can glow,
    // the icon cannot.
    const bool glow = !(effect.isInteger() && effect.asInt() == 0);
    if (glow && border && info["etype"].isInteger())
        UtilTools::addEffectByType(static_cast<int>(info["etype"].asInt()), border);
    if (effect.isInteger() && effect.asInt() == 1 && icon && info["iconbg"].isInteger())
        UtilTools::addEffectByType(static_cast<int>(info["iconbg"].asInt()), icon);

    auto count = child<engine::ui::Text>(nodes::NoticeLayer::labCount);
    if (count) {
        // A count of 0 is still shown; a null one hides the label.
        const bool shown = !info["count"].isNull();
        count->setVisible(shown);
        const float iconY = icon ? icon->getPosition().y : 0.f;
        if (shown) {
            count->setString(TT(txt::dialogs::Count).text() + info["count"].toText());
            // Each label moves by half the other's height, so with centred anchors the pair stands
            // around the icon's middle. Name 30 high, count 20 high: the name goes up 10, the
            // count down 15, and they meet without overlap. The count's text is set first because
            // its height is read here.
            if (name) name->setPositionY(iconY + count->getContentSize().height / 2);
            count->setPositionY(iconY - (name ? name->getContentSize().height / 2 : 0.f));
        } else if (name) {
            name->setPositionY(iconY);
        }
    }

    if (auto panel = child<engine::ui::Widget>(nodes::NoticeLayer::Panel_1)) {
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended) return;
            // Keeps the card alive until the handler returns, as the parent may hold the last
            // other reference.
            auto self = shared_from_this();
            removeFromParent();
        });
    }
}

}  // namespace korvane
