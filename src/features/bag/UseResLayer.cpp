/*
 * Turns a buff kind and id into a list of offers and carries a tapped one through using or buying.
 * The constructor looks the offers up once and builds a row for each that has an item row; the
 * position in offers_ is the key that rows, buttons and counts_ share. tapUse() notes that
 * position in idx_ and the button in tempBtn_, then either sends the use at once or asks and sends
 * the purchase. The server's replies arrive as events, and onPurchased() and onConsumed() pick the
 * work up from those two members, so they do nothing before a tap.
 */
#include "src/features/bag/UseResLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/ItemRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/UseResLayer.h"
#include "src/ui/Taps.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using engine::Value;
constexpr TextId kUseResTitle = txt::shop::UseItems, kHeld = txt::dialogs::Count, kUse = txt::shop::Use,
                 kBuyUse = txt::dialogs::BuyUse, kAsk = txt::shop::Spend, kAskTail = txt::shop::Gold;
constexpr TextId kUseResBought = txt::shop::PurchaseComplete, kUsed = txt::shop::ItemUsed;
constexpr float kUseResRowWidth = 560, kUseResRowHeight = 200, kUseResDescWidth = 250, kTextHeight = 170;

int heldUseRes(int itemId) { return PlayerRules::getItemNum(Player::instance(), itemId); }

// An item with no shop row can only be used while one is held: the button is greyed otherwise.
bool actionable(const UseResLayer::Offer& o) { return o.refId != 0 || heldUseRes(o.itemId) != 0; }

}  // namespace

std::vector<UseResLayer::Offer> UseResLayer::offersFor(int bufftype, int buffid) {
    std::vector<Offer> out;
    const auto& indexes = GCfg("IndexesConfig");
    const nlohmann::json* row = nullptr;
    // Positions count from 1, and the loop stops at the first match, so a later row with the same
    // kind and id is not looked at.
    for (std::size_t i = 1; i <= indexes.size() && !row; ++i)
        if (const auto* r = indexes.byPosition(i);
            r && shop::number(*r, "type") == bufftype && shop::number(*r, "id") == buffid)
            row = r;
    if (!row) {
        engine::log().warn("UseResLayer: no IndexesConfig row for kind {} and id {}", bufftype, buffid);
        return out;
    }
    const auto& shop = GCfg("shopConfig");
    for (int j = 1; j <= 5; ++j) {
        const std::string key = "shopId" + std::to_string(j);
        const std::int64_t id = shop::number(*row, key.c_str());
        // The first zero ends the list: with ids 7, 0, 9 only item 7 is offered.
        if (id == 0) break;
        // refId and price stay 0 when no shop row sells the item; the rest of the popup reads
        // refId 0 as not for sale.
        Offer offer{static_cast<int>(id), 0, 0};
        for (std::size_t i = 1; i <= shop.size(); ++i)
            if (const auto* s = shop.byPosition(i); s && shop::number(*s, "itemId") == id) {
                offer.refId = static_cast<int>(shop::number(*s, "refId"));
                offer.price = shop::number(*s, "price");
                break;
            }
        out.push_back(offer);
    }
    return out;
}

UseResLayer::UseResLayer(const Value& args) : ViewBase("UseResLayer.csb") {
    if (auto t = child<ui::Text>(nodes::UseResLayer::labTitle)) t->setString(TT(kUseResTitle).text());
    onTap(nodes::UseResLayer::btnClose, [this] {
        // Holds the popup until the handler returns, since leaving the parent may drop its last
        // other reference.
        auto self = shared_from_this();
        removeFromParent();
    });
    offers_ = offersFor(static_cast<int>(args["bufftype"].asInt()), static_cast<int>(args["buffid"].asInt()));
    // Sized to the offers, not to the rows built, so an offer skipped below leaves a null entry
    // and the later positions still match.
    counts_.resize(offers_.size());
    auto list = child<ui::ListView>(nodes::UseResLayer::lvRes);
    const auto& items = tableRows<ItemConfigRow>();
    for (std::size_t i = 0; i < offers_.size() && list; ++i) {
        const auto* item = items.byKey(offers_[i].itemId);
        if (!item) {
            engine::log().warn("UseResLayer: item {} has no ItemConfig row", offers_[i].itemId);
            continue;
        }
        list->pushBackCustomItem(makeRow(i, *item));
    }
}

// An offer's row: the item's frame, name and description, its price, the count held and the use button.
std::shared_ptr<ui::Widget> UseResLayer::makeRow(std::size_t i, const ItemConfigRow& item) {
    const Offer& o = offers_[i];
    const int position = static_cast<int>(i);
    auto row = ui::Layout::create();
    row->setContentSize({kUseResRowWidth, kUseResRowHeight});
    row->setBackgroundImage("panel3.png");
    row->setBackgroundImageScale9Enabled(true);
    const std::int64_t q = item.iconbg;
    auto bg = ui::ImageView::create("gWhite.png", ui::ImageSource::Frame);
    bg->setPosition(75, kUseResRowHeight / 2);
    auto icon = ui::ImageView::create("gWhite.png", ui::ImageSource::Frame);
    icon->setPosition(75, kUseResRowHeight / 2);
    shop::showItem(bg.get(), icon.get(), q, item.icon, item.isEffect != 0);
    row->addChild(bg);
    row->addChild(icon);

    auto name = ui::Text::create(item.name, "", 24);
    name->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
    name->setAnchorPoint({0, 1});
    name->setName("labName");
    auto desc = ui::Text::create("", "", 20);
    desc->setAnchorPoint({0, 1});
    desc->setName("labDesc");
    const std::string& text = item.desc;
    std::string wrapped = stringAutoWrap(text, kUseResDescWidth);
    const float nameH = name->getContentSize().height;
    float descH = engine::Label::measure(wrapped, 20).height;
    float scale = 1;
    // A smaller scale also lets the text wrap wider, so the drawn height falls with about the
    // square of the scale; hence the root. With a name 30 high and a description of 280, the scale
    // is sqrt(140 / 280), about 0.71, the wrap width grows from 250 to about 354, and some 198 of
    // height drawn at 0.71 fills the 140 left. Whole lines make this approximate.
    if (nameH + descH > kTextHeight) {
        scale = std::sqrt((kTextHeight - nameH) / descH);
        wrapped = stringAutoWrap(text, kUseResDescWidth / scale);
        descH = engine::Label::measure(wrapped, 20).height * scale;
    }
    desc->setString(wrapped);
    desc->setScale(scale);
    // For heights 30 and 140 the top is 100 + 85 = 185: the name hangs from 185 and the
    // description from 155, down to 15.
    const float top = kUseResRowHeight / 2 + (nameH + descH) / 2;  // name and description centred together
    name->setPosition(140, top);
    desc->setPosition(140, top - nameH);
    row->addChild(name);
    row->addChild(desc);

    auto coin = ui::ImageView::create("goldcoin.png", ui::ImageSource::Frame);
    coin->setPosition(420, 160);
    row->addChild(coin);
    auto price = ui::Text::create(std::to_string(o.price), "", 22);
    price->setAnchorPoint({0, 0.5f});
    price->setPosition(442, 160);
    price->setName("labPrice");
    row->addChild(price);
    const int have = heldUseRes(o.itemId);
    auto count = ui::Text::create(TT(kHeld).text() + std::to_string(have), "", 20);
    count->setAnchorPoint({0, 0.5f});
    count->setPosition(410, 120);
    count->setName("labCount");
    row->addChild(count);
    counts_[i] = count;

    auto use = ui::Button::create("button9.png", "", "", ui::ImageSource::Frame);
    use->setScale9Enabled(true);
    use->setContentSize({150, 64});
    use->setTitleText(TT(have != 0 ? kUse : kBuyUse).text());
    use->setTitleFitWidth(140);
    use->setName("btnUse");
    use->setTag(position);
    use->setPosition(480, 55);
    // The button keeps this handler, so a shared pointer inside it would keep the button alive for
    // ever.
    std::weak_ptr<ui::Button> weak = use;
    korvane::onTap(*use, [this, position, weak] { tapUse(position, weak.lock()); });
    use->setEnabled(actionable(o));
    if (!actionable(o)) engine::log().warn("UseResLayer: item {} has no shop row; it cannot be bought", o.itemId);
    row->addChild(use);
    return row;
}

// Server replies are heard only between onEnter() and onExit(), as both handlers work on the
// popup's rows and show notices over it.
void UseResLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_ITEM_PURCHASED, &UseResLayer::onPurchased, this);
    events_.on(svr::S2C_ITEM_CONSUMED, &UseResLayer::onConsumed, this);
}

void UseResLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void UseResLayer::tapUse(int position, const std::shared_ptr<ui::Button>& button) {
    if (position < 0 || position >= static_cast<int>(offers_.size())) return;
    idx_ = position;
    tempBtn_ = button;
    // A copy, because the confirmation below answers later and must charge the price it showed.
    const Offer o = offers_[static_cast<std::size_t>(position)];
    if (heldUseRes(o.itemId) != 0) {
        ProtoBuilder::sendC2SUseItem(o.itemId, 1);
        return;
    }
    if (o.refId == 0) {
        // Nothing to buy it with: the shop has no row for this item.
        engine::log().warn("UseResLayer: item {} has no shop row; it cannot be bought", o.itemId);
        if (button) button->setEnabled(false);
        return;
    }
    MessageBox::Params p;
    p.str = Value(TT(kAsk).text() + std::to_string(o.price) + TT(kAskTail).text());
    p.btnVisible = true;
    std::weak_ptr<Node> weak = shared_from_this();
    // The box may answer after the popup is gone, so weak is tested before a member is touched.
    p.sureCall = [this, weak, o] {
        if (weak.expired()) return;
        const auto& c = Player::instance().charInfo;
        // Both gold amounts count towards the price: 50 and 80 pay for 120. Without character data
        // the sum is 0.
        const std::int64_t gold = c ? c->gold1() + c->gold2() : 0;
        if (gold >= o.price) {
            // Set before the request goes out, so that the purchase event finds it and goes on to
            // the use.
            buying_ = true;
            ProtoBuilder::sendC2SBuyItem(o.refId, 1);
        } else {
            LayerManager::createModal("GoldNotEnoughLayer", Value::record());
        }
    };
    addChild(MessageBox::create(std::move(p)), 10);
}

// Does nothing for a position outside the list or for an offer whose row was not built.
void UseResLayer::showCount(int position) {
    if (position < 0 || position >= static_cast<int>(counts_.size()) || !counts_[static_cast<std::size_t>(position)])
        return;
    counts_[static_cast<std::size_t>(position)]->setString(
        TT(kHeld).text() + std::to_string(heldUseRes(offers_[static_cast<std::size_t>(position)].itemId)));
}

// Only this popup's own purchase goes on to the use.
void UseResLayer::onPurchased(EventDispatcher&, const EventDispatcher::Args&) {
    if (!buying_ || idx_ < 0) return;
    // Cleared first, so one purchase leads to one use; a further purchase event returns above.
    buying_ = false;
    LayerManager::createNotice({TT(kUseResBought), "word", shared_from_this()});
    showCount(idx_);
    ProtoBuilder::sendC2SUseItem(offers_[static_cast<std::size_t>(idx_)].itemId, 1);
    // Greyed while the use is on its way, so a second tap cannot send another; onConsumed() sets
    // it again.
    if (auto b = tempBtn_.lock()) b->setEnabled(false);
}

void UseResLayer::onConsumed(EventDispatcher&, const EventDispatcher::Args&) {
    if (idx_ < 0) return;
    // Decided anew from the count: an item without a shop row whose last piece was used stays
    // greyed, while one the shop sells is live again.
    if (auto b = tempBtn_.lock()) b->setEnabled(actionable(offers_[static_cast<std::size_t>(idx_)]));
    tempBtn_.reset();
    LayerManager::createNotice({TT(kUsed), "word", shared_from_this()});
    showCount(idx_);
}

}  // namespace korvane
