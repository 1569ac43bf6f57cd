/*
 * Shows the recharge screen: the player's gold and VIP progress, the first-recharge preview and a
 * list of products whose price buttons pass the purchase to the SDK. The products come from a JSON
 * file per channel, read once and then kept. List item i shows rows_[i], and the event handlers
 * rely on that match to redraw single rows. Events arrive only between onEnter() and onExit();
 * each handler reads the new state from Player rather than from the event.
 */
#include "src/features/recharge/BuyCoinLayer.h"

#include <algorithm>
#include <map>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/config/Config.h"
#include "src/core/config/GameSettings.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/GotCoinLayer.h"

namespace korvane {
namespace {
// The screen's height above the product list while the first-recharge preview shows: title, header, preview.
constexpr float kBelowPreview = 454;

namespace ui = engine::ui;
using engine::Value;
constexpr TextId kBuyCoinTitle = txt::shop::Recharge2, kBuyCoinTip = txt::shop::EveryPurchaseRaisesVIP,
                 kFirst = txt::shop::FirstRechargeReward, kVipButton = txt::shop::VIP, kBonus = txt::shop::Bonus;
constexpr TextId kMonthlyLeft = txt::shop::MonthlyCardDaysLeft, kWeeklyLeft = txt::shop::WeeklyCardDaysLeft,
                 kWeeklyActive = txt::shop::WeeklyCardStillActive;
constexpr int kMonthlyCard = 7;

using viewnodes::under;

// A table text: a plain string, or {"text": id} with an optional "before".
std::string tableText(const nlohmann::json& v) {
    // Anything but a string or an object with a whole-number "text" ends as an empty string, so a
    // missing field is no error. {"before": "+", "text": 12} gives "+" followed by table text 12.
    // The id is resolved while the file loads, so a Product holds finished strings.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object() && v.contains("text") && v["text"].is_number_integer()) {
        const std::string before = v.contains("before") && v["before"].is_string() ? v["before"].get<std::string>()
                                                                                   : "";
        return before + TT(v["text"].get<int>()).text();
    }
    return {};
}

using viewnodes::setColour;

}  // namespace

// The returned reference stays good while other channels are added, because a std::map does not
// move its elements.
const std::vector<BuyCoinLayer::Product>& BuyCoinLayer::products(const std::string& channel) {
    static std::map<std::string, std::vector<Product>> loaded;
    if (auto it = loaded.find(channel); it != loaded.end()) return it->second;
    // Creates the cache entry before the file is read, so a failed load is remembered as an empty
    // list and not tried again.
    std::vector<Product>& rows = loaded[channel];
    const std::string file = "store/recharge/" + channel + ".json";
    const auto text = engine::FileUtils::instance().getStringFromFile(file);
    // A file that cannot be read becomes a null document, which the next test rejects along with
    // one of the wrong shape.
    const nlohmann::json doc = text ? engine::parseJson(*text) : nlohmann::json();
    if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array()) {
        engine::log().error("recharge centre: cannot read {}; no products", file);
        return rows;
    }
    for (const auto& r : doc["rows"]) {
        // The object test has to come first, since value() further down throws on anything that is
        // not an object. A skipped row leaves no gap: the products after it move up one index.
        if (!r.is_object() || !r.contains("id") || !r["id"].is_number_integer()) {
            engine::log().error("recharge centre: {} has a row without an id; skipped", file);
            continue;
        }
        // The values must stand in the order of Product's fields. A text field absent from the row
        // comes through as null and so as an empty string.
        rows.push_back({r["id"].get<int>(), static_cast<int>(shop::number(r, "itemType")),
                        tableText(r.value("price", nlohmann::json())), tableText(r.value("str1", nlohmann::json())),
                        tableText(r.value("str2", nlohmann::json())), tableText(r.value("icon", nlohmann::json()))});
    }
    return rows;
}

// Gives the text and the filled share of the bar towards the next level. With 150 points of 200
// that is "150/200" and 0.75; with 250 the text reads "250/200" and the fill stops at 1. At the
// top level there is no next row, so the bar is full and both numbers are that level's own
// requirement, whatever exp is.
BuyCoinLayer::VipBar BuyCoinLayer::vipBar(int level, std::int64_t exp) {
    level = std::clamp(level, 0, UtilTools::VIP::maxVipLevel);
    if (level >= UtilTools::VIP::maxVipLevel) {
        const int top = UtilTools::VIP::row(UtilTools::VIP::maxVipLevel).vipExp;
        return {std::to_string(top) + "/" + std::to_string(top), 1};
    }
    // The level is below the maximum here, so level + 1 is at most the top row.
    const int next = UtilTools::VIP::row(level + 1).vipExp;
    return {std::to_string(exp) + "/" + std::to_string(next),
            std::min(1.f, static_cast<float>(exp) / static_cast<float>(next))};
}

// Both end days count. A card bought on day 100 that expires on day 130 is active from 100 up to
// and including 130, and no longer on 131.
bool BuyCoinLayer::cardActive(bool has, std::int64_t buyDay, std::int64_t expireDay, std::int64_t today) {
    return has && buyDay <= today && expireDay - today >= 0;
}

BuyCoinLayer::BuyCoinLayer(const Value&)
    : ViewBase("GotCoinLayer.csb"), rows_(products(ControlConstants.RechargeCenterType)) {
    if (auto t = child<ui::Text>(nodes::GotCoinLayer::labTitle)) t->setString(TT(kBuyCoinTitle).text());
    // The layout's label only marks the place: a rich text takes over its position and the label
    // is hidden. The anchor at the top left lets further lines grow downwards from there.
    if (auto tip = child<ui::Text>(nodes::GotCoinLayer::labTip)) {
        auto rich = StyledRichText::create();
        rich->setLimitWidth(450);
        rich->setAnchorPoint({0, 1});
        rich->setPosition(tip->getPosition().x, tip->getPosition().y);
        rich->setName("richTip");
        rich->showStringSimpleStyle(TT(kBuyCoinTip).text());
        tip->getParent()->addChild(rich);
        tip->setVisible(false);
    }
    if (auto t = child<ui::Text>(nodes::GotCoinLayer::labFirst)) t->setString(TT(kFirst).text());
    if (auto b = child<ui::Button>(nodes::GotCoinLayer::btnVip)) b->setTitleText(TT(kVipButton).text());
    onTap(nodes::GotCoinLayer::btnClose, [this] { close(); });
    onTap(nodes::GotCoinLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::GotCoinLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::GotCoinLayer::btnVip, [] { LayerManager::createLayer("VipLayer"); });
    shop::playLayoutLoop(*this, "GotCoinLayer.csb");
    showGold();
    showVip();
    const auto rewards = shop::firstRechargeRewards();
    // The cells are numbered from 1 and there is room for four. Further rewards are left out; with
    // fewer, the remaining cells are not touched.
    for (std::size_t k = 0; k < rewards.size() && k < 4; ++k)
        shop::showFirstRechargeCell(*this, static_cast<int>(k + 1), rewards[k]);

    auto l = list();
    for (std::size_t i = 0; i < rows_.size() && l; ++i) {
        auto node = std::dynamic_pointer_cast<ui::Widget>(engine::ui::LayoutReader::tryLoad("BuyItemNode.csb"));
        // Ends the loop rather than skipping one row, so the list may hold fewer items than rows_
        // but never has them out of step.
        if (!node) break;
        node->setContentSize({590, 120});
        // The tap handler captures this copy, so it does not depend on rows_.
        const Product p = rows_[i];
        if (auto price = under<ui::Button>(*node, "btnPrice"))
            korvane::onTap(*price, [this, p] { buy(p); }, {.clickSound = false});
        // A tap on the row itself opens the weekly reward window, while its price button keeps its
        // own handler for buying.
        if (p.itemType == 3) {
            node->setName("weeklyCardItem");
            korvane::onTap(*node, [] { LayerManager::createModal("PopGetWeeklyCardReward", Value::record()); });
        }
        drawRow(*node, p);
        l->pushBackCustomItem(node);
    }
    showGold();
    // Comes after the rows are in place, so that the refreshView() inside it lays out the full
    // list.
    firstChargeRule();
}

void BuyCoinLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_GOLD1_CHANGE, &BuyCoinLayer::onGold, this);
    events_.on(svr::S2C_GOLD2_CHANGE, &BuyCoinLayer::onGold, this);
    events_.on(svr::S2C_VIP_CHANGE, &BuyCoinLayer::onVip, this);
    events_.on(svr::S2C_RMB_PURCHASES_CHANGED, &BuyCoinLayer::onPurchases, this);
    events_.on(svr::S2C_MONTHLY_CARD_CHANGED, &BuyCoinLayer::onMonthly, this);
    events_.on(svr::S2C_WEEKLY_CARD_CHANGED, &BuyCoinLayer::onWeekly, this);
}

void BuyCoinLayer::onExit() {
    // The handlers were registered with a plain this and must be gone before the layer can be
    // destroyed.
    events_.clear();
    ViewBase::onExit();
}

void BuyCoinLayer::showGold() {
    if (auto t = child<ui::Text>(nodes::GotCoinLayer::labGold)) {
        t->setString(std::to_string(PlayerRules::getGold(Player::instance())));
        setColour(t.get(), CLR::GOLDEN);
    }
}

// Before the character data has arrived, level and points count as 0, which shows "v0" and an
// empty bar.
void BuyCoinLayer::showVip() {
    const auto& c = Player::instance().charInfo;
    const int level = c ? c->vip().level() : 0;
    const VipBar bar = vipBar(level, c ? c->vip().exp() : 0);
    if (auto t = child<ui::Text>(nodes::GotCoinLayer::labVip)) t->setString("v" + std::to_string(level));
    if (auto t = child<ui::Text>(nodes::GotCoinLayer::labVipExp)) t->setString(bar.label);
    // The image is squeezed sideways to show the share, so a fill above 1 would stretch it past
    // its frame; vipBar() caps it.
    if (auto b = child<ui::Widget>(nodes::GotCoinLayer::imgVipBar)) b->setScaleX(bar.fill);
}

// Used for the first drawing and for every later refresh of a row, so it must cope with what an
// earlier call left behind. Type 1 is a gold pack with a bonus, type 2 the monthly card, and any
// other type is handled as the weekly card.
void BuyCoinLayer::drawRow(ui::Widget& row, const Product& p) {
    auto offer = under<ui::Text>(row, "labOffer");
    auto stamp = under<ui::ImageView>(row, "imgStamp");
    auto gold1 = under<ui::Widget>(row, "imgGold1");
    auto gold2 = under<ui::Widget>(row, "imgGold2");
    auto bonusT = under<ui::Text>(row, "labBonusT");
    auto bonus = under<ui::Text>(row, "labBonus");
    // Undoes what a card row may have had before: an active card leaves a large font and perhaps a
    // reduced scale, an inactive one a wrap width.
    if (offer) {
        offer->setString(p.str1);
        offer->setScale(1);
        offer->setFontSize(26);
        offer->setWrapWidth(0);
    }
    const auto& c = Player::instance().charInfo;
    if (p.itemType == 1) {
        // Purchases are looked up by the id as text, hence the conversion.
        const bool bought = PlayerRules::hasPurchasedProductId(Player::instance(), std::to_string(p.id));
        // The first-purchase stamp shows until this product has been bought once.
        if (stamp) {
            stamp->loadTexture(ViewLang::getTex("doubleForFirst.png"));
            stamp->setScale(0.8f);
            stamp->setVisible(!bought);
        }
        if (bonusT) bonusT->setString(TT(kBonus).text());
        if (bonus) {
            // After the first purchase the bonus is str2 as written. Before it, the bonus is str1
            // and str2 added: "500" and "50" give 550, in green. Both must start with plain
            // digits, because atoll stops at the first character that is not part of a number and
            // gives 0 if there is none.
            if (bought) {
                bonus->setString(p.str2);
                setColour(bonus.get(), Rgb{255, 209, 0});
            } else {
                bonus->setString(std::to_string(std::atoll(p.str1.c_str()) + std::atoll(p.str2.c_str())));
                setColour(bonus.get(), CLR::GREEN);
            }
        }
        // str1, a coin, the bonus text, the bonus, a second coin, side by side.
        float x = offer ? offer->getPosition().x + offer->getContentSize().width + 4 : 200;
        // Each widget is anchored at its left edge, and x moves on by its width plus a gap of 4,
        // so the texts had to be set beforehand. With str1 at 20 and 60 wide, the first coin
        // stands at 84, and if that is 40 wide the next widget stands at 128. A missing widget
        // takes up no room.
        for (const auto& w : std::vector<std::shared_ptr<ui::Widget>>{gold1, bonusT, bonus, gold2}) {
            if (!w) continue;
            w->setVisible(true);
            w->setAnchorPoint({0, 0.5f});
            w->setPosition(x, 60);
            x += w->getContentSize().width + 4;
        }
    } else {
        for (const auto& w : std::vector<std::shared_ptr<ui::Widget>>{gold1, bonusT, bonus, gold2})
            if (w) w->setVisible(false);
        const bool monthly = p.itemType == 2;
        // Both cards use the same message type, so one pointer serves for either. It is null
        // without character data or without the card.
        const proto::MonthlyCardProto* card = c ? (monthly ? (c->has_monthlycard() ? &c->monthlycard() : nullptr)
                                                           : (c->has_weeklycard() ? &c->weeklycard() : nullptr))
                                                : nullptr;
        const std::int64_t today = Player::instance().getServerDay();
        // Being active implies that card is not null, which the days-left text below relies on.
        const bool active = card && cardActive(true, card->buyday(), card->expireday(), today);
        if (stamp) {
            stamp->loadTexture(ViewLang::getTex("rebateStamp.png"));
            stamp->setScale(0.55f);
            stamp->setVisible(!active);
        }
        // An active card shows its remaining days in place of the offer: expiring on day 130, it
        // shows 5 on day 125 and 0 on its last day. The large font is then scaled down if the text
        // would be wider than 400.
        if (offer && active) {
            offer->setString(formatText(TT(monthly ? kMonthlyLeft : kWeeklyLeft).text(),
                                        {Value(static_cast<std::int64_t>(card->expireday() - today))}));
            offer->setFontSize(36);
            UtilTools::scaleInWidth(offer, 400);
        } else if (offer && monthly) {
            // Without an active card the offer text from the table stays and is wrapped at 300
            // instead of being scaled.
            offer->setFontSize(24);
            offer->setWrapWidth(300);
        } else if (offer) {
            offer->setFontSize(GameSettings::LocaleLanguage() == "en" ? 20 : 26);
            offer->setTextHorizontalAlignment(engine::TextHAlign::Left);
            offer->setWrapWidth(300);
        }
    }
    drawBadgeAndPrice(row, p);
}

void BuyCoinLayer::drawBadgeAndPrice(ui::Widget& row, const Product& p) {
    if (auto badge = under<ui::ImageView>(row, "imgBadge")) {
        badge->setVisible(!p.icon.empty());
        if (!p.icon.empty()) badge->loadTexture(p.icon, ui::ImageSource::Frame);
    }
    if (auto price = under<ui::Button>(row, "btnPrice")) {
        // The store's own price comes before the one in the table, which serves only when the SDK
        // has none for this id. On iOS the store text gets a dollar sign in front: "4.99" becomes
        // "$ 4.99".
        const auto store = SDK::getStorePriceStrForProductId(p.id);
        if (!store) {
            price->setTitleText(p.price);
        } else {
            price->setTitleText(engine::Device::instance().isIOS() ? "$ " + *store : *store);
        }
    }
}

// A second weekly card is refused while one is active; every other product goes straight to the
// SDK. Nothing on screen changes here: the rows are redrawn when the purchase and card events come
// in.
void BuyCoinLayer::buy(const Product& p) {
    if (p.id == kWeeklyCard) {
        const auto& c = Player::instance().charInfo;
        if (c && c->has_weeklycard() &&
            cardActive(true, c->weeklycard().buyday(), c->weeklycard().expireday(),
                       Player::instance().getServerDay())) {
            MessageBox::Params params;
            params.str = Value(TT(kWeeklyActive).text());
            // The message goes on the current scene at the modal height, or on this layer when
            // there is no scene.
            if (auto scene = LayerManager::getCurrentScene()) {
                scene->addChild(MessageBox::create(std::move(params)), LayerManager::kModalZOrder);
            } else {
                addChild(MessageBox::create(std::move(params)), 10);
            }
            return;
        }
    }
    SDK::payForId(ProductKey(p.id));
}

// Sizes the list for players with and without the preview. On a screen 960 high the frame is 506
// for a player who has not paid and 640 for one who has. Once the paid layout has been set,
// previewHidden_ makes further calls return at once.
void BuyCoinLayer::firstChargeRule() {
    if (previewHidden_) return;
    const bool paid = PlayerRules::isPaidPlayer(Player::instance());
    const float h = engine::Director::instance().getVisibleSize().height;
    // Under the preview the list reaches up to it (on a taller screen too); without it, up to the header.
    const float frameHeight = paid ? h - 320 : h - kBelowPreview;
    if (auto frame = child<ui::Widget>(nodes::GotCoinLayer::pList)) {
        frame->setContentSize({600, frameHeight});
        // Anchored at the bottom centre, so a greater height extends the frame upwards only.
        frame->setAnchorPoint({0.5f, 0});
        frame->setPosition(frame->getParent() ? frame->getParent()->getContentSize().width / 2 : 320, 4);
    }
    if (auto l = list()) {
        // Leaves 10 above and below and 5 on each side within the 600-wide frame. The refresh must
        // follow, as the items are laid out for the new size.
        l->setContentSize({590, frameHeight - 20});
        l->setPosition(5, 10);
        l->refreshView();
    }
    // Until the first payment the flag stays unset, so a later purchase event can still switch the
    // layout.
    if (!paid) return;
    previewHidden_ = true;
    if (auto first = child<ui::Widget>(nodes::GotCoinLayer::pFirst)) first->setVisible(false);
}

void BuyCoinLayer::onGold(EventDispatcher&, const EventDispatcher::Args&) { showGold(); }
void BuyCoinLayer::onVip(EventDispatcher&, const EventDispatcher::Args&) { showVip(); }

void BuyCoinLayer::onPurchases(EventDispatcher&, const EventDispatcher::Args&) {
    // Comes first because this purchase may be the one that makes the player a paying one.
    firstChargeRule();
    auto l = list();
    if (!l) return;
    // Only gold packs depend on past purchases, so the card rows are left to their own events. The
    // index is checked against both lists, as the layout may have yielded fewer items than there
    // are products.
    for (std::size_t i = 0; i < rows_.size() && i < l->getItems().size(); ++i)
        if (rows_[i].itemType == 1) drawRow(*l->getItems()[i], rows_[i]);
}

namespace {
// The card must be running, end days included, and the last claim must lie at least one day back.
// Claimed on day 125, it can be claimed again on 126 but not on 125.
bool claimable(const proto::MonthlyCardProto& c, std::int64_t today) {
    return c.buyday() <= today && today <= c.expireday() && today - c.lastclaimedday() >= 1;
}
}  // namespace

void BuyCoinLayer::onMonthly(EventDispatcher&, const EventDispatcher::Args&) {
    auto l = list();
    // Takes the second row for the monthly card, as onWeekly() takes the first for the weekly one,
    // so the product file has to keep these two in that order at its head.
    if (l && l->getItems().size() > 1 && rows_.size() > 1) drawRow(*l->getItems()[1], rows_[1]);
    const auto& c = Player::instance().charInfo;
    // has_monthlycard() need not be asked: for an unset card protobuf returns a default message,
    // and with its days at 0 the expiry test fails on any later day.
    if (c && claimable(c->monthlycard(), Player::instance().getServerDay()))
        LayerManager::createModal("PopGetMonthlyCardReward", Value::record());
}

void BuyCoinLayer::onWeekly(EventDispatcher&, const EventDispatcher::Args&) {
    auto l = list();
    if (l && !l->getItems().empty() && !rows_.empty()) drawRow(*l->getItems()[0], rows_[0]);
    const auto& c = Player::instance().charInfo;
    // The reward window opens by itself as soon as a card event shows something to claim, for
    // instance right after the card was bought.
    if (c && claimable(c->weeklycard(), Player::instance().getServerDay()))
        LayerManager::createModal("PopGetWeeklyCardReward", Value::record());
}

void BuyCoinLayer::close() { LayerManager::removeLayer("BuyCoinLayer"); }

}  // namespace korvane
