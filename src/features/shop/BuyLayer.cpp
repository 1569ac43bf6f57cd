/*
 * Fills the dialog from one shop entry and keeps its figures in step with the slider and the
 * player's gold. The constructor copies the entry, reads the price once and wires the buttons;
 * after that the slider is the sole holder of the count, and show() writes the labels again from
 * it. Gold arrives through events held between onEnter() and onExit(). A buy tap ends either in
 * the gold prompt with the dialog still open, or in a confirmation box that outlives the dialog
 * and sends the request itself.
 */
#include "src/features/shop/BuyLayer.h"

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/layout_nodes/BuyLayer.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/layout_nodes/NoticeLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
constexpr TextId kBuyTitle = txt::shop::BuyItem, kTotal = txt::shop::Total, kGold = txt::shop::GoldHeld,
                 kBuy = txt::shop::Buy2;
constexpr TextId kPrice = txt::shop::Price, kCount = txt::shop::Count;
// The confirmation joins head, sum and tail with nothing between them, so any spacing has to come
// from the two texts.
constexpr TextId kConfirmHead = txt::shop::Spend2, kConfirmTail = txt::shop::Gold;

}  // namespace

BuyLayer::BuyLayer(const engine::Value& args) : ViewBase("BuyLayer.csb"), entry_(args["Info"]) {
    price_ = entry_["price"].asInt();
    gold_ = PlayerRules::getGold(Player::instance());
    const std::pair<const char*, int> texts[] = {{"labTitle", kBuyTitle},
                                                 {"labPriceT", kPrice},
                                                 {"labTotalT", kTotal},
                                                 {"labCountT", kCount},
                                                 {"labGoldT", kGold}};
    // A label the layout lacks is skipped, as with the other child lookups here.
    for (const auto& [name, id] : texts)
        if (auto t = child<ui::Text>(name)) t->setString(TT(id).text());
    if (auto b = child<ui::Button>(nodes::BuyLayer::btnBuy)) b->setTitleText(TT(kBuy).text());
    onTap(nodes::BuyLayer::btnClose, [this] {
        // Removing the dialog from its parent may drop the last reference to it while its own tap
        // handler is still running, hence the local one.
        auto self = shared_from_this();  // alive until the tap is handled
        removeFromParent();
    });
    onTap(nodes::BuyLayer::btnSub, [this] { step(-1); });
    onTap(nodes::BuyLayer::btnAdd, [this] { step(1); });
    onTap(nodes::BuyLayer::btnBuy, [this] {
        // buy() can end in removeFromParent(), so the same hold is needed here.
        auto self = shared_from_this();  // alive until the tap is handled
        buy();
    });
    if (auto name = child<ui::Text>(nodes::BuyLayer::labName)) {
        name->setString(entry_["itemName"].asText());
        // The colour is a list of red, green and blue; with fewer than three entries the name
        // keeps the layout's colour.
        if (entry_["color"].isList() && entry_["color"].asList().size() >= 3) {
            const auto& c = entry_["color"].asList();
            name->setTextColor({static_cast<std::uint8_t>(c[0].asInt()), static_cast<std::uint8_t>(c[1].asInt()),
                                static_cast<std::uint8_t>(c[2].asInt()), 255});
        }
    }
    if (auto desc = child<ui::Text>(nodes::BuyLayer::labDesc))
        shop::showFitted(*desc, entry_["desc"].asText(), 360, 120);
    auto bg = child<ui::ImageView>(nodes::BuyLayer::imgBg);
    // An empty frame name leaves the layout's own picture in place; the same goes for the icon
    // below.
    if (bg && entry_["iconBg"].isText() && !entry_["iconBg"].asText().empty())
        bg->loadTexture(entry_["iconBg"].asText(), ui::ImageSource::Frame);
    if (bg && entry_["isEffect"].asInt() != 0)
        UtilTools::addEffectByType(static_cast<int>(entry_["etype"].asInt()), bg);
    if (auto icon = child<ui::ImageView>(nodes::BuyLayer::imgIcon); icon && !entry_["icon"].asText().empty())
        icon->loadTexture(entry_["icon"].asText(), ui::ImageSource::Frame);
    if (auto tap = child<ui::Widget>(nodes::BuyLayer::btnIcon)) {
        // The handler captures its own copy of the entry and not the dialog, so the item card does
        // not depend on the dialog's members.
        const engine::Value entry = entry_;
        korvane::onTap(*tap, [entry] {
            LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", entry}}));
        });
    }
    if (auto slider = child<ui::Slider>(nodes::BuyLayer::slider)) {
        // Starts at a count of 1. The listener is added afterwards, and show() at the end of the
        // constructor fills the labels for the first time.
        slider->setPercent(1);
        slider->addEventListener([this](ui::Slider*, ui::Slider::EventType t) {
            if (t == ui::Slider::EventType::PercentChanged) show();
        });
    }
    show();
}

void BuyLayer::onEnter() {
    ViewBase::onEnter();
    // Both gold messages lead to the same handler, since the dialog only cares about the resulting
    // sum.
    events_.on(svr::S2C_GOLD1_CHANGE, &BuyLayer::onGold, this);
    events_.on(svr::S2C_GOLD2_CHANGE, &BuyLayer::onGold, this);
}

void BuyLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

int BuyLayer::count() const {
    auto slider = child<ui::Slider>(nodes::BuyLayer::slider);
    // Without a slider in the layout the count is 1, so the total is the price of one item.
    return countOfPercent(slider ? slider->getPercent() : 1);
}

void BuyLayer::show() {
    if (auto t = child<ui::Text>(nodes::BuyLayer::labPrice)) t->setString(std::to_string(price_));
    if (auto t = child<ui::Text>(nodes::NoticeLayer::labCount)) t->setString(std::to_string(count()));
    if (auto t = child<ui::Text>(nodes::BuyLayer::labTotal)) t->setString(std::to_string(total()));
    if (auto t = child<ui::Text>(nodes::BuyLayer::labGold)) t->setString(std::to_string(gold_));
}

void BuyLayer::onGold(EventDispatcher&, const EventDispatcher::Args&) {
    // The event's arguments are ignored; the amount is read again from the player model.
    gold_ = PlayerRules::getGold(Player::instance());
    show();
}

void BuyLayer::step(int by) {
    auto slider = child<ui::Slider>(nodes::BuyLayer::slider);
    if (!slider) return;
    if (by < 0) {
        // Stops at 1, so the minus button never takes the slider to 0.
        if (slider->getPercent() > 1) slider->setPercent(slider->getPercent() - 1);
    } else {
        // A slider at 0 already reads as 1, so it is moved to 1 before adding: one tap then shows
        // 2, where 0 + 1 would seem to do nothing.
        if (slider->getPercent() == 0) slider->setPercent(1);
        if (slider->getPercent() < kMaxCount) slider->setPercent(slider->getPercent() + 1);
    }
    show();
}

void BuyLayer::buy() {
    auto button = child<ui::Button>(nodes::BuyLayer::btnBuy);
    // Disabled at once so that a second tap cannot start another purchase; only the
    // too-little-gold path enables it again, because there the dialog stays open.
    if (button) button->setEnabled(false);
    gold_ = PlayerRules::getGold(Player::instance());
    show();
    const std::int64_t sum = total();
    // Gold equal to the sum is enough: 4 items at 30 cost 120, so 120 gold goes on to the
    // confirmation and 119 opens the prompt.
    if (sum > gold_) {
        if (button) button->setEnabled(true);
        LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record());
        return;
    }
    const int refId = static_cast<int>(entry_["refId"].asInt());
    const int n = count();
    MessageBox::Params p;
    p.str = engine::Value(TT(kConfirmHead).text() + std::to_string(sum) + TT(kConfirmTail).text());
    p.btnVisible = true;
    // The id and count are captured by value because the dialog is removed below, before the
    // player answers. Nothing is sent until the player confirms, and the request carries no price.
    p.sureCall = [refId, n] { ProtoBuilder::sendC2SBuyItem(refId, n); };
    auto box = MessageBox::create(std::move(p));
    // The box must hang on something other than this dialog, or it would go away with it: the shop
    // if its handler is found, else the current scene.
    if (auto shop = LayerManager::layerHandler("shopLayer")) {
        shop->addChild(box, 10);
    } else if (auto scene = LayerManager::getCurrentScene()) {
        scene->addChild(box, LayerManager::kModalZOrder);
    }
    removeFromParent();
}

}  // namespace korvane
