/*
 * Fills the popup once, in its constructor, from the text table, the player's data and the
 * first-recharge rewards. The close button removes the popup; the buy button first opens the layer
 * registered as BuyCoinLayer and then removes it. Nothing refreshes the values afterwards.
 */
#include "src/features/vip/GoldNotEnoughLayer.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/GoldNotEnoughLayer.h"

namespace korvane {

GoldNotEnoughLayer::GoldNotEnoughLayer(const engine::Value&) : ViewBase("GoldNotEnoughLayer.csb") {
    namespace ui = engine::ui;
    const std::pair<NodeName, int> texts[] = {
        {nodes::GoldNotEnoughLayer::labTitle, txt::shop::NotEnoughGold},
        {nodes::GoldNotEnoughLayer::labMsg1, txt::shop::NotEnoughGold2},
        {nodes::GoldNotEnoughLayer::labMsg2, txt::shop::RechargeClaimFirstRecharge},
        {nodes::GoldNotEnoughLayer::labFirst, txt::shop::FirstRechargeReward}};
    // A node the layout lacks is skipped, here and for the other labels, so a changed layout costs
    // a text and not the popup.
    for (const auto& [name, id] : texts)
        if (auto t = child<ui::Text>(name)) t->setString(TT(id).text());
    if (auto b = child<ui::Button>(nodes::GoldNotEnoughLayer::btnBuy)) b->setTitleText(TT(txt::shop::Recharge).text());
    const auto& c = Player::instance().charInfo;
    // Both gold amounts are added into one figure; without player data the gold and the VIP level
    // show 0.
    if (auto t = child<ui::Text>(nodes::GoldNotEnoughLayer::labGold))
        t->setString(std::to_string(c ? c->gold1() + c->gold2() : 0));
    if (auto t = child<ui::Text>(nodes::GoldNotEnoughLayer::labVip))
        t->setString("v" + std::to_string(c ? c->vip().level() : 0));
    onTap(nodes::GoldNotEnoughLayer::btnClose, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        removeFromParent();
    });
    onTap(nodes::GoldNotEnoughLayer::btnBuy, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        LayerManager::createLayer("BuyCoinLayer", nullptr, engine::Value::record());
        removeFromParent();
    });
    shop::playLayoutLoop(*this, "GoldNotEnoughLayer.csb");
    const auto rewards = shop::firstRechargeRewards();
    // The layout's cells count from 1, so reward 0 goes to cell 1; rewards after the fourth are
    // not shown.
    for (std::size_t k = 0; k < rewards.size() && k < 4; ++k)
        shop::showFirstRechargeCell(*this, static_cast<int>(k + 1), rewards[k]);
}

}  // namespace korvane
