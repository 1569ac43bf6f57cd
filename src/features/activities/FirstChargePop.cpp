/*
 * Builds two login popups completely in their constructors: texts, panel image, reward cells and
 * button actions, with nothing refreshed afterwards. The first shows recharge rewards in cells the
 * layout already has, while the second clones its cells from a hidden model and starts a
 * countdown. Both use the same helpers for the panel image and for fitting names. Each tap handler
 * holds a shared pointer to its popup, because removing the popup may drop the last other
 * reference to it.
 */
#include "src/features/activities/FirstChargePop.h"

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/features/activities/ActivityRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/widgets/FitText.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/FirstChargePop.h"
#include "src/ui/layout_nodes/SecondDayLogin.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

// The panel's word image, stretched over the panel's box.
void showPanel(ViewBase& view, const std::string& texture, const float* insets) {
    auto panel = view.child<ui::Widget>("pnlPanel");
    auto image = view.child<ui::ImageView>("imgPanel");
    if (!panel || !image) return;
    image->loadTexture(ViewLang::getTex(texture));
    // A null `insets` leaves the nine-slice setting as the layout has it; otherwise the pointer
    // must lead to four floats, as kCapInsets does.
    if (insets) {
        image->setScale9Enabled(true);
        image->setCapInsets({insets[0], insets[1], insets[2], insets[3]});
    }
    image->setContentSize(panel->getContentSize());
}

// Long names take a second line in their cell; only a word wider than the cell shrinks.
void fitWidth(ui::Text& label, float width) {
    fitCaption(label, width);
    label.setTextHorizontalAlignment(engine::TextHAlign::Center);
}

}  // namespace

FirstChargePop::FirstChargePop(const engine::Value&) : ViewBase("FirstChargePop.csb") {
    if (auto b = child<ui::Button>(nodes::FirstChargePop::btnCharge))
        b->setTitleText(TT(txt::activityhub::Recharge).text());
    if (auto t = child<ui::Text>(nodes::FirstChargePop::labTitle))
        t->setString(TT(txt::shop::FirstRechargeReward).text());
    if (auto t = child<ui::Text>(nodes::FirstChargePop::labDesc))
        t->setString(TT(txt::shop::RechargeClaimFirstRecharge).text());
    showPanel(*this, "chargeFirstPanel.png", kCapInsets);
    const auto rewards = shop::firstRechargeRewards();
    // The layout's cells count from 1, so reward 0 fills cell 1 and labName1. Rewards past the
    // fourth are dropped, and with fewer than four this loop leaves the remaining cells untouched.
    for (std::size_t k = 0; k < rewards.size() && k < 4; ++k) {
        shop::showFirstRechargeCell(*this, static_cast<int>(k + 1), rewards[k]);
        if (auto name = child<ui::Text>("labName" + std::to_string(k + 1))) fitWidth(*name, kNameWidth);
    }
    onTap(nodes::FirstChargePop::btnClose, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        // Runs while the popup is still in place, before it is removed; a close function that was
        // not set is skipped.
        if (onClosed_) onClosed_();
        removeFromParent();
    });
    onTap(nodes::FirstChargePop::btnCharge, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        LayerManager::createLayer("BuyCoinLayer", nullptr, engine::Value::record());
        removeFromParent();
    });
}

SecondDayLogin::SecondDayLogin(const engine::Value&) : ViewBase("SecondDayLogin.csb") {
    if (auto b = child<ui::Button>(nodes::SecondDayLogin::btnGo)) b->setTitleText(TT(txt::activityhub::Go).text());
    if (auto t = child<ui::Text>(nodes::SecondDayLogin::labTitle))
        t->setString(TT(txt::activityhub::Day2Rewards).text());
    showPanel(*this, "secondDayLoginPanel.png", nullptr);
    showCells();
    showCountdown();
    onTap(nodes::SecondDayLogin::btnClose, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        if (onClosed_) onClosed_();
        removeFromParent();
    });
    onTap(nodes::SecondDayLogin::btnGo, [this] {
        auto self = shared_from_this();  // alive until the tap is handled
        LayerManager::createLayer("OpenServiceLayer", nullptr, engine::Value::record());
        removeFromParent();
    });
}

// Lays the rewards out in a grid of four columns and two rows. dayRewardCells() returns at most
// eight cells, which is what keeps the row index at 0 or 1.
void SecondDayLogin::showCells() {
    auto box = child<ui::Widget>(nodes::SecondDayLogin::pnlCells);
    auto model = child<ui::Widget>(nodes::SecondDayLogin::cellModel);
    if (!box || !model) return;
    // Hidden before the table is read, so the bare model does not show when the row is missing.
    // Clones are made from the hidden model and therefore have to be made visible one by one.
    model->setVisible(false);
    const auto* day2 = GCfg("cumulativeRewards").byPosition(2);
    if (!day2) {
        engine::log().warn("SecondDayLogin: no second row in cumulativeRewards");
        return;
    }
    const auto size = model->getContentSize();
    const auto boxSize = box->getContentSize();
    // The free space is split evenly: five gaps across for four columns, three down for two rows.
    // A box 640 wide with cells 120 wide gives (640 - 480) / 5 = 32, so the columns start at 32,
    // 184, 336 and 488 and the last ends 32 short of the edge.
    const float gapX = (boxSize.width - 4 * size.width) / 5, gapY = (boxSize.height - 2 * size.height) / 3;
    const auto cells = activities::dayRewardCells(*day2);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& c = cells[i];
        auto cell = std::dynamic_pointer_cast<ui::Widget>(model->clone());
        if (!cell) continue;
        cell->setName("cell" + std::to_string(i + 1));
        cell->setVisible(true);
        const int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        cell->setAnchorPoint({0, 0});
        // With the anchor at the lower left corner, y is measured up from the box's bottom, so the
        // first row gets the larger y. For a box 330 high and cells 150 high gapY is 10: row 0
        // sits at 170 and row 1 at 10. Cell index 5 lands in column 1 of row 1.
        cell->setPosition({gapX + col * (size.width + gapX), boxSize.height - (row + 1) * (size.height + gapY)});
        auto bg = std::dynamic_pointer_cast<ui::ImageView>(cell->findChildByName("imgBg"));
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(cell->findChildByName("imgIcon"));
        auto name = std::dynamic_pointer_cast<ui::Text>(cell->findChildByName("labName"));
        // Quality 0, or a quality without a frame, keeps the background the model came with.
        if (bg && c.quality > 0)
            if (auto frame = UtilTools::ItemBg(c.quality)) bg->loadTexture(std::string(*frame), ui::ImageSource::Frame);
        if (icon && !c.icon.empty()) icon->loadTexture(c.icon, ui::ImageSource::Frame);
        if (name) {
            name->setString(c.name);
            name->setTextColor({c.colour.r, c.colour.g, c.colour.b, 255});
            // Comes after setString, since the fit is given only the label and has to work from
            // the text in it.
            fitWidth(*name, FirstChargePop::kNameWidth);
        }
        if (bg) UtilTools::createSpecsNode(std::to_string(c.amount), c.colour, bg);
        box->addChild(cell);
    }
}

// Works the remaining time out once from the server time and the sign-in record. Without character
// info the protobuf default instance stands in, so both counters are 0 and secondDayCountdown()
// still decides whether there is anything to show.
void SecondDayLogin::showCountdown() {
    auto label = child<ui::Text>(nodes::SecondDayLogin::labTime);
    if (!label) return;
    const auto& info = Player::instance().charInfo;
    const auto& sign = info ? info->contsign() : proto::ContSignProto::default_instance();
    const auto rest = activities::secondDayCountdown(Player::instance().getServerTime(), sign.cumulativenum(),
                                                     sign.cumulativerewardnum());
    label->setVisible(rest.has_value());
    // No value means the label has just been hidden; `*rest` may not be read past this point
    // without this check.
    if (!rest) return;
    // The starting time is written at once, so the label does not show the layout's text until the
    // action first updates it. The action then runs from `rest` to 0 in `rest` seconds, one unit
    // per second: 3600 starts at an hour and reaches 0 after an hour.
    label->setString(ui::CountTo::formatValue(static_cast<double>(*rest), ui::CountTo::Format::Clock, false));
    label->runAction(
        ui::CountTo::create(static_cast<float>(*rest), static_cast<double>(*rest), 0, ui::CountTo::Format::Clock));
}

}  // namespace korvane
