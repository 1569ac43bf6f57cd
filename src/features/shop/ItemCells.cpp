/*
 * Reads loosely typed data rows as text and numbers and draws items from them: frame, glow, icon,
 * quality colour and a description shrunk to its box. The first-recharge part works in two steps:
 * firstRechargeRewards builds one record per reward, and showFirstRechargeCell draws one record
 * into the numbered widgets of a view. A missing field reads as empty or 0, and a missing widget
 * is skipped. No state is kept here, but cut portraits stay in the engine's shared frame cache.
 */
#include "src/features/shop/ItemCells.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewBase.h"
#include "src/core/config/Config.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/Taps.h"

namespace korvane::shop {

// An integer comes back as decimal text, so 12 reads as "12"; a missing key, a fraction, a boolean
// or null gives an empty string.
std::string text(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Fractions are cut toward zero, so 2.9 gives 2. Integers pass through a double too and are exact
// only up to 2^53 in size.
std::int64_t number(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    if (it->is_string()) {
        try {
            // stoll takes the leading digits and ignores what follows, so "12a" gives 12; text
            // without a leading number, or one out of range, throws and ends as 0.
            return std::stoll(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// Shrinking the text also lets more of it onto a line, so the height falls with the square of the
// scale, hence the root. Text 160 high for a maxHeight of 90 gets sqrt(0.5625) = 0.75; a width of
// 330 then wraps at 440, for about 120 of height drawn as 90.
Fitted fitWrapped(const std::string& text, float width, float maxHeight, float fontSize) {
    Fitted out{stringAutoWrap(text, width), 1};
    const float height = engine::Label::measure(out.text, fontSize).height;
    if (height > maxHeight) {
        out.scale = std::sqrt(maxHeight / height);
        out.text = stringAutoWrap(text, width / out.scale);
    }
    return out;
}

// Measures with the label's present font size, so that must be set first. The scale is written
// even when it is 1, which clears the shrink left by an earlier, longer text.
void showFitted(engine::ui::Text& label, const std::string& text, float width, float maxHeight) {
    const Fitted f = fitWrapped(text, width, maxHeight, label.getFontSize());
    label.setString(f.text);
    label.setScale(f.scale);
}

void showItem(engine::ui::ImageView* bg, engine::ui::ImageView* icon, std::int64_t quality, const std::string& iconName,
              bool glow) {
    if (bg) {
        // A quality without a frame leaves the picture that the background already has.
        if (auto frame = UtilTools::ItemBg(quality))
            bg->loadTexture(std::string(*frame), engine::ui::ImageSource::Frame);
        // Without glow the call is still made, with an empty type. shared_from_this requires that
        // a shared_ptr already owns the widget.
        UtilTools::addEffectByType(glow ? std::optional<int>(static_cast<int>(quality)) : std::nullopt,
                                   bg->shared_from_this());
    }
    if (icon && !iconName.empty()) icon->loadTexture(iconName, engine::ui::ImageSource::Frame);
}

std::shared_ptr<engine::ui::Timeline> playLayoutLoop(ViewBase& view, const std::string& layout) {
    auto root = view.getResourceNode();
    auto loop = root ? engine::ui::LayoutReader::createTimeline(layout) : nullptr;
    // A view without a layout root ends here as well, with the same warning.
    if (!loop || !loop->ranges().contains("loop")) {
        engine::log().warn("{}: no loop to play", layout);
        return nullptr;
    }
    root->runAction(loop);
    loop->play("loop", true);
    return loop;
}

// A quality without a colour of its own is drawn white.
void setColour(engine::ui::Text& label, std::int64_t quality) {
    const Rgb c = UtilTools::TankQuality(quality).value_or(UtilTools::ColorConfig::WHITE);
    label.setTextColor({c.r, c.g, c.b, 255});
}

// The general comes first, then the items in the order listed. A row missing from its table is
// logged and left out, so the result can be shorter than four and later rewards move up a place.
// The text colour is added only when a cell is drawn.
std::vector<engine::Value> firstRechargeRewards() {
    using engine::Value;
    std::vector<Value> out;
    if (const auto* g = GCfg("GeneralConfig").byKey(ControlConstants.FirstChargeGeneral)) {
        const std::int64_t q = number(*g, "quality");
        out.push_back(Value::record({{"iconBg", Value(std::string(UtilTools::ItemBg(q).value_or("")))},
                                     {"quality", Value(q)},
                                     {"itemName", Value(text(*g, "name"))},
                                     {"count", Value(1)},
                                     {"icon", Value(text(*g, "icon"))},
                                     {"isGeneral", Value(true)},
                                     {"desc", Value(text(*g, "propertyDec"))}}));
    } else {
        engine::log().error("first recharge reward: no GeneralConfig row {}", ControlConstants.FirstChargeGeneral);
    }
    for (auto [id, count] : {std::pair{9602, 100}, std::pair{1603, 1}, std::pair{4101, 100}}) {
        const auto* row = GCfg("ItemConfig").byKey(id);
        if (!row) {
            engine::log().error("first recharge reward: no ItemConfig row {}", id);
            continue;
        }
        const std::int64_t q = number(*row, "iconbg");
        out.push_back(Value::record({{"iconBg", Value(std::string(UtilTools::ItemBg(q).value_or("")))},
                                     {"quality", Value(q)},
                                     {"itemName", Value(text(*row, "name"))},
                                     {"count", Value(count)},
                                     {"icon", Value(text(*row, "icon"))},
                                     {"desc", Value(text(*row, "desc"))}}));
    }
    return out;
}

// The general's portrait takes its own path, so showItem gets no icon here and draws only the
// frame.
void showFirstRechargeCell(ViewBase& view, int k, const engine::Value& reward) {
    const std::string n = std::to_string(k);
    auto bg = view.child<engine::ui::ImageView>("imgBg" + n);
    auto icon = view.child<engine::ui::ImageView>("imgIcon" + n);
    const std::int64_t q = reward["quality"].asInt();
    showItem(bg.get(), nullptr, q, "", false);
    const std::string iconName = reward["icon"].asText();
    if (icon && reward["isGeneral"].asBool()) {
        // The portrait's central square, kept in the frame cache for the item card.
        auto& cache = engine::SpriteFrameCache::instance();
        const std::string cut = "generalIcon_" + iconName;
        // Cut only once per portrait. A 200 by 300 frame at (10, 20) gives a 90 by 90 square at
        // (65, 125). A rotated frame is not cut, because its picture lies turned in the texture
        // and the sum would pick the wrong area.
        if (!cache.getSpriteFrameByName(cut))
            if (auto frame = cache.getSpriteFrameByName(iconName); frame && !frame->isRotated()) {
                const engine::Rect r = frame->getRect();
                cache.addSpriteFrame(
                    engine::SpriteFrame::create(frame->getTexture(), {r.origin.x + (r.size.width - 90) / 2,
                                                                      r.origin.y + (r.size.height - 90) / 2, 90, 90}),
                    cut);
            }
        // Looked up again because the cut may not have been made; the icon then keeps its layout
        // picture.
        if (cache.getSpriteFrameByName(cut)) {
            icon->loadTexture(cut, engine::ui::ImageSource::Frame);
            icon->setContentSize({100, 100});
        }
    } else if (icon && !iconName.empty()) {
        icon->loadTexture(iconName, engine::ui::ImageSource::Frame);
    }
    const Rgb c = UtilTools::TankQuality(q).value_or(UtilTools::ColorConfig::WHITE);
    if (auto name = view.child<engine::ui::Text>("labName" + n)) {
        name->setString(reward["itemName"].asText());
        setColour(*name, q);
    }
    if (bg) UtilTools::createSpecsNode(reward["count"].toText(), c, bg->shared_from_this());
    if (auto tap = view.child<engine::ui::Widget>("btnCell" + n)) {
        engine::Value card = reward;
        // The card names the cut square, so it shows the same picture as the cell.
        if (reward["isGeneral"].asBool()) card["icon"] = engine::Value("generalIcon_" + iconName);
        card["color"] = engine::Value(engine::ValueList{engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)});
        onTap(*tap, [card] { LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", card}})); });
    }
}

}  // namespace korvane::shop
