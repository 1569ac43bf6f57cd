/*
 * Turns one day's reward row into item-card records and into the widgets that show it. Both halves
 * count slots the same way: gold is 0, experience is 1 and item entry k is k + 2. The caller
 * passes the records from cardsOf to showRewards, which ties each slot's tap to the record at the
 * same index. Missing item data therefore leaves a gap in both instead of moving later entries.
 * The counts on the badges are read from the row again, not from the records.
 */
#include "src/features/sign_in/SignInRewards.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/data/GConfig.h"
#include "src/ui/Taps.h"

namespace korvane::sign_in {
namespace {

namespace ui = engine::ui;
using engine::Value;
constexpr TextId kGoldName = txt::things::Gold, kGoldDesc = txt::campaign::GoldBuysSpeedUps,
                 kExpName = txt::things::RankExperience, kExpDesc = txt::signin::RaisesCommanderRank;

// The list holds red, green and blue in that order.
Value colourOf(Rgb c) { return Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)}); }

// Gold and experience have no ItemConfig row, so their record is built here with the same keys as
// an item's: quality 1 gives the colour, and isEffect is 0.
Value fixedCard(int name, std::int64_t count, int desc, const char* icon) {
    return Value::record({{"itemName", Value(TT(name).text())},
                          {"count", Value(count)},
                          {"desc", Value(TT(desc).text())},
                          {"iconBg", Value(std::string("gWhite.png"))},
                          {"icon", Value(std::string(icon))},
                          {"color", colourOf(UtilTools::TankQuality(1).value_or(CLR::WHITE))},
                          {"isEffect", Value(0)}});
}

// The empty array is static because the function returns a reference, which has to outlive the
// call. A row without "items", or with something other than an array there, reads as no items.
const nlohmann::json& itemsOf(const nlohmann::json& row) {
    static const nlohmann::json none = nlohmann::json::array();
    const auto it = row.find("items");
    return it != row.end() && it->is_array() ? *it : none;
}

// Puts the name box's centre nameDrop below the slot's: with the default 80, a slot at y 200 gets
// its name at y 120. The label is a child of the row, not of the slot.
void nameUnder(ui::Widget& row, const engine::Vec2& at, const std::string& text, Rgb colour, const SlotLook& look) {
    auto label = UtilTools::getTextInFixedSize({text, 16, look.nameWidth, look.nameHeight, colour});
    label->setWrapWidth(look.nameWidth);  // long names take two lines in the box
    label->setPosition(at.x, at.y - look.nameDrop);
    row.addChild(label, 2);
}

// The handler keeps its own Value, since the tap can come long after the caller's list of cards is
// gone.
void opensCard(ui::Widget& slot, const Value& card) {
    korvane::onTap(slot, [card] { LayerManager::createModal("NoticeLayer", Value::record({{"Info", card}})); });
}

}  // namespace

std::vector<Value> cardsOf(const nlohmann::json& row, bool glowType) {
    std::vector<Value> out{fixedCard(kGoldName, shop::number(row, "gold"), kGoldDesc, "jinbi1.png"),
                           fixedCard(kExpName, shop::number(row, "experience"), kExpDesc, "shengwang.png")};
    for (const auto& entry : itemsOf(row)) {
        // An entry that is not an object is treated like an unknown item, so the lookup sees
        // objects only.
        const auto* item = entry.is_object() ? GCfg("ItemConfig").byKey(shop::number(entry, "itemId")) : nullptr;
        if (!item) {
            engine::log().warn("sign-in: no item {} for a reward slot", entry.dump());
            // The null record holds the place: without it, every later card would open from the
            // slot before its own.
            out.emplace_back();
            continue;
        }
        const std::int64_t quality = shop::number(*item, "iconbg");
        auto card = Value::record({{"itemName", Value(shop::text(*item, "name"))},
                                   {"count", Value(shop::number(entry, "num"))},
                                   {"desc", Value(shop::text(*item, "desc"))},
                                   {"iconBg", Value(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")))},
                                   {"icon", Value(shop::text(*item, "icon"))},
                                   {"color", colourOf(UtilTools::TankQuality(quality).value_or(CLR::WHITE))},
                                   {"isEffect", Value(shop::number(*item, "isEffect"))}});
        // The type is the quality number and is set even when isEffect is 0, so a reader of the
        // card has both values.
        if (glowType) card["etype"] = Value(quality);
        out.push_back(std::move(card));
    }
    return out;
}

// Needs all three template buttons and draws nothing if one is missing. Gold and experience are
// drawn before the items are looked at, so a row without an item array still shows those two.
void showRewards(ui::Widget& row, const nlohmann::json& data, const std::vector<Value>& cards, const SlotLook& look) {
    auto gold = std::dynamic_pointer_cast<ui::Button>(row.findChildByName("btnReward1"));
    auto exp = std::dynamic_pointer_cast<ui::Button>(row.findChildByName("btnExp"));
    auto second = row.findChildByName("btnReward2");
    if (!gold || !exp || !second) {
        engine::log().warn("sign-in: the row template lacks its reward buttons");
        return;
    }
    const engine::Vec2 first = gold->getPosition(), line2 = second->getPosition();
    // Slots 0 to 3 run from the gold button, 4 to 7 from the second line's start. With a step of
    // 100, slot 3 is at first.x + 300 and slot 4 at line2.x.
    auto slotAt = [&](int k) {  // k from 0
        return k < 4 ? engine::Vec2{first.x + look.step * static_cast<float>(k), first.y}
                     : engine::Vec2{line2.x + look.step * static_cast<float>(k - 4), line2.y};
    };
    // The copy has to be taken before the gold slot gets its badge and its tap below, or the item
    // slots would start from a slot already filled in.
    auto model = gold->cloneWidget();  // the item slots are copies of the bare gold slot
    const Rgb golden = CLR::GOLDEN, white = CLR::WHITE;
    UtilTools::createSpecsNode(std::to_string(shop::number(data, "gold")), golden, gold);
    nameUnder(row, slotAt(0), TT(kGoldName).text(), golden, look);
    if (!cards.empty()) opensCard(*gold, cards[0]);
    exp->setPosition(slotAt(1));
    UtilTools::createSpecsNode(std::to_string(shop::number(data, "experience")), white, exp);
    nameUnder(row, slotAt(1), TT(kExpName).text(), white, look);
    if (cards.size() > 1) opensCard(*exp, cards[1]);
    const auto items = data.find("items");
    if (items == data.end() || !items->is_array()) return;
    // Entries past kItemSlots are not drawn, although cardsOf still makes records for them.
    for (std::size_t k = 0; k < items->size() && k < static_cast<std::size_t>(kItemSlots); ++k) {
        const auto* item = GCfg("ItemConfig").byKey(shop::number((*items)[k], "itemId"));
        if (!item || !model) continue;  // no data row: the slot stays empty
        const std::int64_t quality = shop::number(*item, "iconbg");
        auto slot = std::dynamic_pointer_cast<ui::Button>(model->cloneWidget());
        if (!slot) continue;
        slot->setName("btnItem" + std::to_string(k + 1));
        slot->setPosition(slotAt(static_cast<int>(k) + 2));
        slot->loadTextureNormal(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), ui::ImageSource::Frame);
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(slot->findChildByName("imgIcon")))
            icon->loadTexture(shop::text(*item, "icon"), ui::ImageSource::Frame);
        // Only the first item can glow, and only if its data row has isEffect set; otherwise the
        // empty optional asks for no effect.
        if (look.glowFirstItem && k == 0)
            UtilTools::addEffectByType(
                shop::number(*item, "isEffect") != 0 ? std::optional<int>(static_cast<int>(quality)) : std::nullopt,
                slot);
        const Rgb c = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
        UtilTools::createSpecsNode(std::to_string(shop::number((*items)[k], "num")), c, slot);
        nameUnder(row, slot->getPosition(), shop::text(*item, "name"), c, look);
        // Item k has its card at k + 2, after gold and experience. A short list or a null record
        // leaves the slot without a tap.
        if (k + 2 < cards.size() && !cards[k + 2].isNull()) opensCard(*slot, cards[k + 2]);
        row.addChild(slot, 1);
    }
}

}  // namespace korvane::sign_in
