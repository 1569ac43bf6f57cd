/*
 * Draws an equipment item into layout nodes that are looked up by name, so the same code serves
 * popups, list rows and slots. drawItem handles a whole block and hands the frame part to
 * drawFrame, which slots also call directly. Both do nothing for an item without a config row, and
 * a child missing from the layout is skipped.
 */
#include "src/features/equipment/EquipItemView.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/UtilFormats.h"

namespace korvane::EquipView {
namespace {

using viewnodes::under;

// A missing or non-string field gives an empty string, so an incomplete row does not throw here.
std::string text(const nlohmann::json& row, const char* field) {
    const auto it = row.find(field);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void drawFrame(const engine::NodePtr& frame, const std::string& icon, const EquipRules::Item& item) {
    if (!frame || !item.row) return;
    // A row without a quality is drawn as quality 1; drawItem uses the same fallback, which keeps
    // frame and name in matching colours.
    const int q = EquipRules::qualityOf(*item.row).value_or(1);
    if (auto b = std::dynamic_pointer_cast<engine::ui::Button>(frame))
        b->loadTextureNormal(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")));
    if (auto i = under<engine::ui::ImageView>(*frame, icon)) i->loadTexture(text(*item.row, "icon"));
    const auto effect = item.row->find("isEffect");
    const bool glow = effect != item.row->end() && effect->is_number() && effect->get<double>() != 0;
    // Called without a glow too, passing nullopt, the same call that EquipLayer::drawPosition
    // makes when it resets a slot.
    UtilTools::addEffectByType(glow ? std::optional<int>(q) : std::nullopt, frame);
    UtilTools::createSpecsNode(UtilTools::levelText(item.level), UtilTools::TankQuality(q).value_or(CLR::WHITE), frame);
}

void drawItem(engine::Node& block, const EquipRules::Item& item, float descWidth) {
    if (!item.row) return;
    drawFrame(block.findChildByName("imgFrame"), "imgIcon", item);
    const int q = EquipRules::qualityOf(*item.row).value_or(1);
    if (auto name = under<engine::ui::Text>(block, "labName")) {
        name->setString(text(*item.row, "name"));
        name->setTextColor(color4(UtilTools::TankQuality(q).value_or(CLR::WHITE)));
    }
    const auto value = EquipRules::valueOf(item);
    const auto buffText = EquipRules::buffNameText(EquipRules::buffTypeOf(*item.row));
    auto buff = under<engine::ui::Text>(block, "labBuff");
    auto shown = under<engine::ui::Text>(block, "labValue");
    // An unknown buff writes an empty text, so a reused block does not keep the previous item's
    // buff name.
    if (buff) buff->setString(buffText ? TT(*buffText).text() : std::string());
    if (shown) {
        shown->setString(value ? value->text : std::string());
        shown->setTextColor(color4(CLR::GREEN));
        if (buff) UtilTools::resetLabelPos(buff, shown);
    }
    if (auto desc = under<engine::ui::Text>(block, "labDesc"))
        desc->setString(stringAutoWrap(text(*item.row, "desc"), descWidth));
}

}  // namespace korvane::EquipView
