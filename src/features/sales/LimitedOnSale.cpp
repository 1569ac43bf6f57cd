/*
 * Shows one limited-time pack at a time, with tabs for the other activities on offer, and sells it
 * for gold or through the store. list_ is the activity on show and pack_ its first item;
 * refreshContent draws the screen from these two. A tapped tab shows the list the player model
 * holds or asks the server for it, and the reply comes in through onItemList. buy acts on the
 * verdict of sales::buyStep and greys the button, which stays so until a redraw or a refused store
 * start. The remaining time is redrawn about once a second from the server's clock.
 */
#include "src/features/sales/LimitedOnSale.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/sales/SaleIcons.h"
#include "src/features/sales/SaleRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/LimitedOnSale.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using engine::Value;

constexpr TextId kRestCaption = txt::sales::EndsIn, kExtraGold = txt::sales::Bonus, kGoldWord = txt::things::Gold,
                 kDiscount = txt::sales::N2g10Price;

constexpr TextId kFullPrice = txt::sales::FullPrice;
constexpr TextId kBought = txt::shop::Bought, kSaleBuy = txt::shop::Buy,
                 kFirstPurchase = txt::sales::FirstPurchasePackUnlocks, kEnded = txt::sales::SaleEnded,
                 kNotStarted = txt::homelayer::SaleNotBegunYet;
constexpr TextId kStoreRefused = txt::sales::StoreNotStartPurchase, kTooPoor = txt::dialogs::NotEnoughGold;
constexpr float kRoomRight = 185;  // the buy button's price and caption end here, from its left edge

using viewnodes::shownWidth;

// Switches taps and look together: false greys the button, true brings it back.
void grey(ui::Button& b, bool enabled) {
    b.setEnabled(enabled);
    b.setBright(enabled);
}

// The store's price text for the pack, else its product table's price, else "--"; never the product number.
std::string storePrice(std::int64_t value1) {
    // Here value1 is a product number, but in a gold pack the same field is the gold price, so
    // callers must settle the pack's type first.
    const ProductKey key(sales::productKey(value1));
    if (auto price = SDK::getStorePriceStrForProductId(key)) return *price;
    // Both the channel and its table row may be missing; either case falls through to the dashes.
    if (auto* channel = SDK::channel())
        if (const auto* row = channel->table().find(key)) return row->price;
    return "--";
}

using viewnodes::under;
}  // namespace

LimitedOnSale::LimitedOnSale(const Value& args) : ViewClass("LimitedOnSale") {
    openedId_ = static_cast<int>(args.asInt());
    if (auto held = Player::instance().activityList.getActivityDetail(openedId_)) {
        list_ = *held;
    } else {
        engine::log().warn("LimitedOnSale: no item list of activity {}", openedId_);
        // The empty list still carries the opened id, so onGotten can recognise this activity by
        // it.
        list_.set_id(openedId_);
    }
    // Without items pack_ stays a default message, and the drawing code below has to cope with
    // that.
    if (list_.items_size() > 0) pack_ = list_.items(0);

    if (auto t = child<ui::Text>(nodes::LimitedOnSale::labOldCaption)) t->setString(TT(kFullPrice).text());
    if (auto t = child<ui::Text>(nodes::LimitedOnSale::labRestCaption)) {
        t->setString(TT(kRestCaption).text());
        UtilTools::scaleInWidth(t, 150.0f);
    }
    viewnodes::show(child(nodes::LimitedOnSale::labExtraGold), false);

    tabList_ = child<ui::ListView>(nodes::LimitedOnSale::lvTabs);
    contents_ = child<ui::ListView>(nodes::LimitedOnSale::lvContents);
    if (contents_) {
        // The layout's own gap is saved now because addRewardRows overwrites the list's margin;
        // reading it later would carry one pack's gap into the next.
        layoutGap_ = contents_->getItemsMargin();
        // The sample row is copied before the list is cleared. If there is none, rowModel_ stays
        // null and no reward rows are added.
        if (!contents_->getItems().empty()) rowModel_ = contents_->getItems().front()->cloneWidget();
        contents_->removeAllItems();
    }
    for (auto node : {nodes::LimitedOnSale::btnClose, nodes::LimitedOnSale::btnTitle})
        onTap(node, [] { LayerManager::removeLayer("LimitedOnSale"); });
    onTap(nodes::LimitedOnSale::btnBuy, [this] { buy(); });
    initBtnList();
    refreshContent();
}

void LimitedOnSale::onEnter() {
    ViewClass::onEnter();
    // Starting at 1 makes the first update with a positive dt pass the limit, so the time is
    // refreshed at once and not after a second.
    tick_ = 1;
    scheduleUpdate();
    events_.on(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, &LimitedOnSale::onItemList, this);
    events_.on(svr::S2C_NORMAL_ACTIVITY_GOTTEN, &LimitedOnSale::onGotten, this);
    events_.on(svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME, &LimitedOnSale::onOperateTime, this);
    events_.on(svr::S2C_RMB_PURCHASES_CHANGED, &LimitedOnSale::onPurchases, this);
}

void LimitedOnSale::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void LimitedOnSale::update(float dt) {
    tick_ += dt;
    if (tick_ > 1) {
        refreshRestTime();
        // The remainder is dropped, so intervals run slightly over a second. No error builds up,
        // since the text is computed anew from the end time and not counted down.
        tick_ = 0;
    }
}

std::vector<std::shared_ptr<ui::Button>> LimitedOnSale::tabButtons() const {
    std::vector<std::shared_ptr<ui::Button>> out;
    if (!tabList_) return out;
    for (const auto& item : tabList_->getItems())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(item)) out.push_back(b);
    return out;
}

// Fills the tab bar from copies of the layout's first tab and marks the first one. That mark fits
// the pack on show only if tabOrder puts openedId_ in front.
void LimitedOnSale::initBtnList() {
    tabs_ = sales::tabOrder(Player::instance().activityList.getLimitedActives(), openedId_);
    if (!tabList_ || tabList_->getItems().empty()) {
        engine::log().warn("LimitedOnSale: the layout has no tab template");
        return;
    }
    auto model = tabList_->getItems().front()->cloneWidget();
    tabList_->removeAllItems();
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        auto tab = std::dynamic_pointer_cast<ui::Button>(model->cloneWidget());
        if (!tab) continue;
        tab->setName("btnTab" + std::to_string(i + 1));
        tab->setTitleText(sales::shownTitle(tabs_[i].title()));
        // The standard click is turned off because tapTab plays the sound itself; otherwise it
        // would be heard twice.
        korvane::onTap(*tab, [this, i] { tapTab(i); }, {.clickSound = false});
        tabList_->pushBackCustomItem(tab);
        // These are raw pointers to buttons the tab list owns, so code that empties tabList_ later
        // must empty tabGroup_ too.
        tabGroup_.push_back(tab.get());
    }
    if (!tabGroup_.empty()) switchTab(0);
}

// Changes only the marking, not the content. The index is not checked here; callers must pass one
// within tabGroup_.
void LimitedOnSale::switchTab(std::size_t index) {
    // The tabs keep the layout's size whatever their picture's.
    std::vector<std::string> fixed;
    for (const auto* tab : tabGroup_) fixed.push_back(tab->getName());
    ViewsHelper::labelBtnSwitch(*tabGroup_[index], tabGroup_, ViewsHelper::TabTextures{}, fixed);
}

// A held list is shown at once. Otherwise the tab is marked, and the content follows when
// onItemList accepts the reply.
void LimitedOnSale::tapTab(std::size_t index) {
    if (index >= tabs_.size() || index >= tabGroup_.size()) return;
    UtilTools::playSoundByName("click");
    switchTab(index);
    const auto& brief = tabs_[index];
    auto& p = Player::instance();
    if (auto held = p.activityList.getActivityDetail(brief.id())) {
        show(*held);
        return;
    }
    // A request needs more than one second since stamp_ and a sale that has begun. The start time
    // is in milliseconds and the server time in seconds: a start of 5000 is second 5, so second 5
    // is still refused and second 6 passes.
    const double now = static_cast<double>(p.getServerTime());
    if (now - stamp_ > 1 && static_cast<double>(brief.starttime()) / 1000 < now)
        ProtoBuilder::sendC2SNormalActivityGetItemList(brief.id());
}

void LimitedOnSale::show(const proto::NormalActivityItemsProto& list) {
    list_ = list;
    // The time of this display also holds back tapTab's next request.
    stamp_ = static_cast<double>(Player::instance().getServerTime());
    // An empty list resets pack_, so the previous pack's price and rewards do not linger under the
    // new list.
    pack_ = list_.items_size() > 0 ? list_.items(0) : proto::NormalActivityItemProto();
    refreshContent();
}

// Runs again for each new pack and purchase change, so optional nodes are both shown and hidden
// here and the contents are cleared before being refilled.
void LimitedOnSale::refreshContent() {
    using T = mdl::NormalActivityType::Value;
    if (auto t = child<ui::Text>(nodes::LimitedOnSale::labTitle)) t->setString(sales::shownTitle(pack_.title()));
    if (contents_) contents_->removeAllItems();
    if (auto t = child<ui::Text>(nodes::LimitedOnSale::labDiscount)) {
        const auto arg = sales::discountArgument(pack_.value1(), pack_.value2());
        t->setVisible(arg.has_value());
        if (arg) t->setString(TF(kDiscount, {Value(*arg)}).text());
    }
    refreshRestTime();

    // For a gold pack value1 is the present price and value2 the struck-out one; otherwise the
    // old-price line is hidden and value1 leads to a store price.
    const bool gold = pack_.type() == T::limitTimeConsume;
    auto oldPrice = child<ui::Text>(nodes::LimitedOnSale::labOldPrice);
    for (NodeName n : {nodes::LimitedOnSale::labOldCaption, nodes::LimitedOnSale::imgOldGold,
                       nodes::LimitedOnSale::labOldPrice, nodes::LimitedOnSale::imgStrike})
        viewnodes::show(child(n), gold);
    viewnodes::show(child(nodes::LimitedOnSale::imgOldRmb), false);
    if (gold && oldPrice) {
        oldPrice->setString(std::to_string(pack_.value2()));
        // Caption, gold icon and amount centred as one line, struck through across its width.
        const std::vector<engine::NodePtr> line{child(nodes::LimitedOnSale::labOldCaption),
                                                child(nodes::LimitedOnSale::imgOldGold), oldPrice};
        // Each part takes its width plus 4. Widths of 60, 30 and 50 give 152, so x starts at -76
        // and the parts go to -76, -12 and 22; the strike is 152 long and also starts at -76.
        float width = 0;
        for (const auto& n : line) width += shownWidth(n) + 4;
        float x = -width / 2;
        for (const auto& n : line) {
            if (!n) continue;
            n->setPosition(x, 0);
            x += shownWidth(n) + 4;
        }
        if (auto strike = child<ui::ImageView>(nodes::LimitedOnSale::imgStrike)) {
            strike->setContentSize({width, strike->getContentSize().height});
            strike->setPosition(-width / 2, 0);
        }
    }
    auto price = child<ui::Text>(nodes::LimitedOnSale::labPrice);
    if (price) price->setString(gold ? std::to_string(pack_.value1()) : storePrice(pack_.value1()));
    if (auto sign = child<ui::Text>(nodes::LimitedOnSale::labSign)) {
        sign->setString("$");
        // The separate sign appears only beside a store price on iOS; elsewhere it is hidden, and
        // fitBuyButton then reserves no room for it.
        sign->setVisible(!gold && engine::Device::instance().isIOS());
    }
    viewnodes::show(child(nodes::LimitedOnSale::imgGold), gold);

    auto buyButton = child<ui::Button>(nodes::LimitedOnSale::btnBuy);
    auto caption = child<ui::Text>(nodes::LimitedOnSale::labCaption);
    if (caption) caption->setString(TT(pack_.gotten() ? kBought : kSaleBuy).text());
    if (buyButton) grey(*buyButton, !pack_.gotten());
    viewnodes::show(price, !pack_.gotten());
    // This must follow the price text, the caption and the visibility of sign and gold icon,
    // because it measures all of them.
    fitBuyButton(pack_.gotten());

    if (auto extra = child<ui::Text>(nodes::LimitedOnSale::labExtraGold)) {
        const std::int64_t bonus = pack_.reward().gold();
        extra->setVisible(bonus > 0);
        if (bonus > 0)
            extra->setString(TT(kExtraGold).text() + " " + std::to_string(bonus) + " " + TT(kGoldWord).text());
    }
    // Players who have never paid get a hint row ahead of the rewards of a sale pack. It takes the
    // list's first place, so there list positions run one ahead of the reward numbers.
    if (contents_ && pack_.type() == T::sale && !PlayerRules::isPaidPlayer(Player::instance())) {
        auto hint = ui::Widget::create();
        hint->setName("hintRow");
        hint->setContentSize({contents_->getContentSize().width, 40});
        auto label = ui::Text::create(TT(kFirstPurchase).text(), "", 22);
        const Rgb c = CLR::GOLDEN;
        label->setTextColor({c.r, c.g, c.b, 255});
        label->setPosition({contents_->getContentSize().width / 2, 20});
        hint->addChild(label);
        contents_->pushBackCustomItem(hint);
    }
    addRewardRows(layoutGap_);
}

// Appends one row per reward and expects the caller to have cleared the list. The final gap is
// worked out from the list's height, the number of rewards and the layout's original gap.
void LimitedOnSale::addRewardRows(float layoutGap) {
    if (!contents_ || !rowModel_) return;
    const auto looks = sales::rewardLooks(pack_.reward(), sales::Screen::Sale);
    for (std::size_t k = 0; k < looks.size(); ++k) {
        const auto& look = looks[k];
        auto row = rowModel_->cloneWidget();
        row->setName("row" + std::to_string(k + 1));
        if (auto slot = under<ui::Button>(*row, nodes::LimitedOnSale::btnIcon)) sales::showRewardIcon(*slot, look);
        if (auto name = under<ui::Text>(*row, nodes::LimitedOnSale::labName)) {
            name->setString(look.name);
            name->setWrapWidth(260);
        }
        if (auto count = under<ui::Text>(*row, nodes::LimitedOnSale::labCount))
            count->setString("X" + std::to_string(look.count));
        contents_->pushBackCustomItem(row);
    }
    contents_->setItemsMargin(
        sales::rowGap(contents_->getContentSize().height, static_cast<int>(looks.size()), layoutGap));
}

// Centres price and caption between the visible sign or icon and kRoomRight. An icon at 10 that is
// 30 wide gives left 44 and room 141; a price of 60 and a caption of 50 need 116 with the gap, so
// the price starts at 56.5 and the caption at 122.5.
void LimitedOnSale::fitBuyButton(bool bought) {
    auto price = child<ui::Text>(nodes::LimitedOnSale::labPrice);
    auto caption = child<ui::Text>(nodes::LimitedOnSale::labCaption);
    if (!price || !caption) return;
    float left = 10;
    for (NodeName n : {nodes::LimitedOnSale::labSign, nodes::LimitedOnSale::imgGold})
        if (auto node = child(n); node && node->isVisible())
            left = std::max(left, node->getPosition().x + shownWidth(node) + 4);
    const float room = kRoomRight - left;
    // An earlier call may have shrunk the price or hidden the caption, so both are restored before
    // anything is measured.
    price->setScale(1);
    caption->setVisible(true);
    // The price is hidden once the pack is bought, so the caption is centred alone.
    if (bought) {
        caption->setPosition(left + (room - shownWidth(caption)) / 2, caption->getPosition().y);
        return;
    }
    const float pw = shownWidth(price), cw = shownWidth(caption), gap = 6;
    // When both do not fit, the caption gives way first. With room 141, a price of 100 and a
    // caption of 50 need 156: the caption is hidden and the price keeps its size, as it is scaled
    // only when wider than the room by itself.
    if (pw + gap + cw > room) {
        caption->setVisible(false);
        if (pw > room) UtilTools::scaleInWidth(price, room);
        price->setPosition(left + (room - shownWidth(price)) / 2, price->getPosition().y);
    } else {
        const float start = left + (room - pw - gap - cw) / 2;
        price->setPosition(start, price->getPosition().y);
        caption->setPosition(start + pw + gap, caption->getPosition().y);
    }
}

void LimitedOnSale::refreshRestTime() {
    if (auto t = child<ui::Text>(nodes::LimitedOnSale::labRestTime))
        t->setString(sales::restText(list_.endtime(), static_cast<double>(Player::instance().getServerTime())));
}

void LimitedOnSale::disableBuy() {
    if (auto b = child<ui::Button>(nodes::LimitedOnSale::btnBuy)) grey(*b, false);
}

// The verdict uses server time and the gold held at the moment of the tap, not what was true when
// the pack was drawn.
void LimitedOnSale::buy() {
    auto& p = Player::instance();
    const double now = static_cast<double>(p.getServerTime());
    switch (sales::buyStep(list_, pack_, now, PlayerRules::getGold(p))) {
        // Outside the sale's time the button is greyed after the notice, so the same tap cannot be
        // repeated until the content is redrawn.
        case sales::Buy::Ended:
            LayerManager::createNotice({TT(kEnded), "word", shared_from_this()});
            disableBuy();
            break;
        case sales::Buy::NotStarted:
            LayerManager::createNotice({TT(kNotStarted), "word", shared_from_this()});
            disableBuy();
            break;
        case sales::Buy::Store:
            // The button is greyed before the store is called, so a second tap cannot start
            // another purchase. Only a refused start enables it again here.
            disableBuy();
            if (!SDK::payForId(ProductKey(sales::productKey(pack_.value1())), list_.id())) {
                LayerManager::createModal("Popup11", Value::record({{"str", Value(TT(kStoreRefused).text())}}));
                if (auto b = child<ui::Button>(nodes::LimitedOnSale::btnBuy)) grey(*b, true);
            }
            break;
        // The button stays enabled, so the player can try again after getting more gold.
        case sales::Buy::TooPoor: LayerManager::createNotice({TT(kTooPoor), "word", shared_from_this()}); break;
        case sales::Buy::Gold:
            // The cover is taken down by onGotten when the answer names the activity on show.
            LayerManager::showLoading();
            ProtoBuilder::sendC2SBuyLimitedTimeGiftPack(list_.id());
            disableBuy();
            break;
        case sales::Buy::Nothing: engine::log().warn("LimitedOnSale: pack type {} has no price", pack_.type()); break;
    }
}

void LimitedOnSale::onItemList(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::NormalActivityItemsProto>();
    // Replies may belong to other activities; only a list that fits the tabs or the opened id, as
    // showsArrivingList judges, replaces the content.
    if (!reply || !sales::showsArrivingList(reply->id(), tabs_, openedId_)) return;
    show(*reply);
}

void LimitedOnSale::onGotten(EventDispatcher&, const EventDispatcher::Args& a) {
    // The comparison is with the activity on show, which after a tab change need not be openedId_.
    if (a.empty() || a[0].asInt() != list_.id()) return;
    LayerManager::removeLoading();
    auto held = Player::instance().activityList.getActivityDetail(list_.id());
    if (!held) return;
    // The fresh list brings the new gotten state. It is copied here without going through show, so
    // stamp_ keeps its value and tab requests are not held back.
    list_ = *held;
    pack_ = list_.items_size() > 0 ? list_.items(0) : proto::NormalActivityItemProto();
    refreshContent();
}

void LimitedOnSale::onOperateTime(EventDispatcher&, const EventDispatcher::Args& a) {
    // The value must be in server seconds, because tapTab subtracts it from the server time to
    // space its requests.
    if (!a.empty()) stamp_ = a[0].asReal();
}

// A purchase can remove the first-purchase hint, so everything is redrawn. pack_ is not read again
// here, so a pack not yet marked gotten has its button enabled once more.
void LimitedOnSale::onPurchases(EventDispatcher&, const EventDispatcher::Args&) { refreshContent(); }

}  // namespace korvane
