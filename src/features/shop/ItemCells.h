#pragma once
// What the shop, bag, VIP and recharge screens draw alike: data-row fields, item frames with their glow,
// descriptions fitted to a box, taps that end with the click sound, and the first-recharge reward cells.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "engine/ui/Timeline.h"
#include "engine/ui/Widgets.h"

namespace korvane {
class ViewBase;
}

namespace korvane::shop {

std::string text(const nlohmann::json& row, const char* key);
std::int64_t number(const nlohmann::json& row, const char* key);

// Wrapped to `width`; taller than `maxHeight`, drawn at scale sqrt(maxHeight / height) and wrapped again to
// width / scale.
struct Fitted {
    std::string text;
    float scale = 1;
};
Fitted fitWrapped(const std::string& text, float width, float maxHeight, float fontSize);
void showFitted(engine::ui::Text& label, const std::string& text, float width, float maxHeight);

// The quality's frame on `bg` (glowing by quality when `glow`) and the icon frame on `icon`.
void showItem(engine::ui::ImageView* bg, engine::ui::ImageView* icon, std::int64_t quality, const std::string& iconName,
              bool glow);
void setColour(engine::ui::Text& label, std::int64_t quality);

// Plays the layout's "loop" timeline (frames 0 to 60) over and over on the view's layout, for as long as the
// view lives; returns it, or nullptr (logged) when the layout has none.
std::shared_ptr<engine::ui::Timeline> playLayoutLoop(ViewBase& view, const std::string& layout);

// The first-recharge reward: the general, items 9602, 1603 and 4101, as item-card records
// {iconBg, color, itemName, count, icon, desc, quality}.
std::vector<engine::Value> firstRechargeRewards();
// Fills cell k (1 to 4) of a view: "imgBg<k>", "imgIcon<k>", "labName<k>", the count badge, and "btnCell<k>"
// opening the item card.
void showFirstRechargeCell(ViewBase& view, int k, const engine::Value& reward);

}  // namespace korvane::shop
