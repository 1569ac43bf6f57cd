#include "src/features/legion_economy/LegionStoreLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionEconomyRules.h"
#include "src/features/legion_economy/LegionEconomyViews.h"
#include "src/features/legion/LegionHeader.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/net/requests/ItemRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/LegionStoreLayer.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::setText;
using legion::under;
using nlohmann::json;

constexpr TextId kLegionStoreTabTexts[3] = {txt::legioneconomy::Goods, txt::legioneconomy::RareGoods,
                                            txt::legioneconomy::WarContribution};
constexpr float kTabWrap = 110, kTabFit = 135;
constexpr float kLegionStoreDescWidth = 408, kTallDesc = 106, kRowExtra = 44;
constexpr float kNoteWidth = 150;
constexpr TextId kPickerTitle = txt::legioneconomy::Exchange;
constexpr engine::Color3B kLegionStoreGreen{40, 229, 40}, kLegionStoreRed{254, 0, 0};

std::vector<json> entriesOf(int page) {
    switch (page) {
        case 1: return legion::InfoHelper::getStoreNormalItemsInfo();
        case 2: return legion::InfoHelper::getStoreAdvancedItemsInfo();
        case 3: return legion::InfoHelper::getStoreTenPageItemsInfo();
        default: return {};
    }
}

// Without a legion record the level counts as 0, so entries that open at level 1 or higher are
// drawn locked.
std::int64_t legionLevel() {
    const auto& info = Player::instance().guildInfo.fullInfo();
    return info ? info->level() : 0;
}

}  // namespace

LegionStoreLayer::LegionStoreLayer(const engine::Value&) : FullScreenPageBase("LegoinStoreLayer.csb") {
    for (int k = 1; k <= 3; ++k) {
        if (auto b = child<ui::Button>("btnLab" + std::to_string(k))) {
            const std::string& t = TT(kLegionStoreTabTexts[k - 1]).text();
            // The first two titles may break into lines at width 110; the third stays on one line
            // and is fitted to 135 instead.
            b->setTitleText(k < 3 ? stringAutoWrap(t, kTabWrap) : t);
            if (k == 3) UtilTools::btnTitleInWidth(b, kTabFit);
            tabs_.push_back(b.get());
        }
        auto list = child<ui::ListView>("list" + std::to_string(k));
        // A list is kept only if its row model could be taken. Otherwise its slot stays null,
        // list() returns null for that page and update() ends the page's fill without drawing.
        if (viewnodes::takeRowModel(list.get(), "LegoinStoreLayer.csb", "list" + std::to_string(k)))
            lists_[static_cast<std::size_t>(k - 1)] = list;
    }
    onTap(nodes::LegionStoreLayer::btnClose, [this] { close(); });
    onTap(nodes::LegionStoreLayer::btnLab1, [this] { switchToPage(1); });
    onTap(nodes::LegionStoreLayer::btnLab2, [this] { switchToPage(2); });
    onTap(nodes::LegionStoreLayer::btnLab3, [this] { switchToPage(3); });
    legion::bindTitle(
        *this, txt::legioneconomy::LegionStore, [this] { close(); }, legion::TitleSound::Click);
    showHelpButton();
}

// Entering selects page 1, so a caller that wants another page must call switchToPage() after this
// has run, or its choice is overwritten.
void LegionStoreLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on(svr::S2C_GUILD_CONTRIBUTION_CHANGED, &LegionStoreLayer::onContribution, this);
    events_.on(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, &LegionStoreLayer::onWarContribution, this);
    switchToPage(1);
    scheduleUpdate();
}

void LegionStoreLayer::onExit() {
    events_.clear();
    FullScreenPageBase::onExit();
}

void LegionStoreLayer::close() { LayerManager::removeLayer("LegoinStoreLayer"); }

std::shared_ptr<ui::ListView> LegionStoreLayer::list(int page) const {
    return page >= 1 && page <= 3 ? lists_[static_cast<std::size_t>(page - 1)] : nullptr;
}

// For a page outside 1 to 3 the reference is to a static empty vector, so it stays valid. For a
// real page it refers to the fill itself, whose contents the next refill() replaces.
const std::vector<json>& LegionStoreLayer::entries(int page) const {
    static const std::vector<json> none;
    return page >= 1 && page <= 3 ? fills_[static_cast<std::size_t>(page - 1)].entries : none;
}

bool LegionStoreLayer::filling(int page) const {
    return page >= 1 && page <= 3 && fills_[static_cast<std::size_t>(page - 1)].active;
}

// Each switch refills the page even if it was shown before, which brings in currency changes that
// arrived while another page was open. page_ must be set before showCurrency(), which reads it to
// pick the currency.
void LegionStoreLayer::switchToPage(int n) {
    if (n < 1 || n > 3) return;
    page_ = n;
    if (static_cast<std::size_t>(n) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(n - 1)], tabs_, ViewsHelper::TabTextures{},
                                    {"btnLab1", "btnLab2", "btnLab3"});
    for (int k = 1; k <= 3; ++k)
        if (auto l = list(k)) l->setVisible(k == n);
    refill(n);
    showCurrency();
}

void LegionStoreLayer::showCurrency() {
    const auto& me = Player::instance().charInfo;
    const std::int64_t have = me ? legion::pageCurrency(page_, *me) : 0;
    const std::string line = page_ == 3 ? TT(txt::legioneconomy::WarContribution).text() + ":" + std::to_string(have)
                                        : TT(txt::legioneconomy::Contribution3).text() + std::to_string(have);
    setText(child<ui::Text>(nodes::LegionStoreLayer::labCurrency), line);
}

// Only the entries and the position are reset. The drawn looks are kept on purpose, since update()
// compares against them; clearing them would redraw each row. A refill during a running fill
// simply starts again from row 0.
void LegionStoreLayer::refill(int page) {
    if (page < 1 || page > 3) return;
    Fill& f = fills_[static_cast<std::size_t>(page - 1)];
    f.entries = entriesOf(page);
    f.next = 0;
    f.active = true;
}

// All three pages are served, so a page left half drawn goes on filling while hidden. Example with
// five entries where only row 2 changed: the first frame passes rows 0 and 1 and draws row 2, the
// next passes rows 3 and 4 and ends the fill.
void LegionStoreLayer::update(float) {
    for (int page = 1; page <= 3; ++page) {
        Fill& f = fills_[static_cast<std::size_t>(page - 1)];
        if (!f.active) continue;
        auto l = list(page);
        if (!l) {
            f.active = false;
            continue;
        }
        // Rows that would look as they do are passed over: a currency change redraws only the prices it turns.
        while (f.next < f.entries.size() && f.next < f.drawn.size() && f.next < l->getItems().size() &&
               f.drawn[f.next] == lookOf(page, f.entries[f.next]))
            ++f.next;
        if (f.next < f.entries.size()) drawRow(page, f.next++);
        // Surplus rows go only once the fill has reached its end: when a page shrinks from 8
        // entries to 6, the last two rows stay until then. The drawn looks are cut to the same
        // length so they keep matching the rows.
        if (f.next >= f.entries.size()) {
            while (l->getItems().size() > f.entries.size()) l->removeLastItem();
            if (f.drawn.size() > f.entries.size()) f.drawn.resize(f.entries.size());
            f.active = false;
        }
    }
}

// The look is the whole entry as text plus its state, so a change in either causes a redraw. With
// a price of 200, falling from 250 to 220 keeps "|paid" and the row is left alone, while falling
// to 150 gives "|short" and it is drawn again. Whatever else a row comes to depend on must be
// added here, or the row will go stale.
std::string LegionStoreLayer::lookOf(int page, const json& e) const {
    const auto& me = Player::instance().charInfo;
    const std::int64_t have = me ? legion::pageCurrency(page, *me) : 0;
    const bool locked = legionLevel() < legion::whole(e, "legionLevelOpen");
    return e.dump() + (locked ? "|locked" : have >= legion::whole(e, "price") ? "|paid" : "|short");
}

void LegionStoreLayer::drawRow(int page, std::size_t k) {
    auto l = list(page);
    Fill& fill = fills_[static_cast<std::size_t>(page - 1)];
    const json& e = fill.entries[k];
    ++draws_;
    if (fill.drawn.size() <= k) fill.drawn.resize(k + 1);
    fill.drawn[k] = lookOf(page, e);
    if (l->getItems().size() <= k) {
        l->pushBackDefaultItem();
        if (auto b = under<ui::Button>(*l->getItem(k), nodes::LegionStoreLayer::btnBuy))
            korvane::onTap(*b, [this, k] { buy(k); });
    }
    ui::Widget* row = l->getItem(k);
    const std::int64_t quality = legion::whole(e, "iconbg");
    if (auto frame = under<ui::ImageView>(*row, nodes::LegionStoreLayer::imgFrame)) {
        frame->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), ui::ImageSource::Frame);
        if (auto icon = under<ui::ImageView>(*frame, nodes::LegionStoreLayer::imgIcon)) {
            icon->loadTexture(legion::textOf(e, "icon"), ui::ImageSource::Frame);
            UtilTools::addEffectByType(
                legion::whole(e, "isEffect") == 1 ? std::optional<int>(static_cast<int>(quality)) : std::nullopt,
                icon->shared_from_this());
        }
    }
    auto title = under<ui::Text>(*row, nodes::LegionStoreLayer::labTitle);
    setText(title, legion::textOf(e, "name") + " x" + std::to_string(legion::whole(e, "rewardCount")));
    const Rgb c = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
    legion::setColour(title, {c.r, c.g, c.b});
    auto desc = under<ui::Text>(*row, nodes::LegionStoreLayer::labDesc);
    float height = row->getContentSize().height;
    if (desc) {
        desc->setWrapWidth(kLegionStoreDescWidth);
        desc->setString(legion::textOf(e, "desc"));
        const float h = desc->getContentSize().height;
        const float want = h > kTallDesc ? h + kRowExtra : height;
        if (want != row->getContentSize().height) {
            // Everything in the row keeps its distance from the row's top.
            const float dy = want - row->getContentSize().height;
            for (const auto& node : row->getChildren())
                node->setPosition(node->getPosition().x, node->getPosition().y + dy);
            row->setContentSize({row->getContentSize().width, want});
            if (auto bg = under<ui::ImageView>(*row, nodes::LegionStoreLayer::imgRowBg)) {
                bg->setContentSize({bg->getContentSize().width, want - 2});
                bg->setPosition(bg->getPosition().x, want / 2);
            }
        }
        height = want;
    }
    const auto& me = Player::instance().charInfo;
    const std::int64_t have = me ? legion::pageCurrency(page, *me) : 0;
    const std::int64_t price = legion::whole(e, "price");
    setText(under<ui::Text>(*row, nodes::LegionStoreLayer::labPriceTitle),
            TT(page == 3 ? txt::legioneconomy::WarContribution2 : txt::legioneconomy::Contribution).text() + ":");
    auto priceLabel = under<ui::Text>(*row, nodes::LegionStoreLayer::labPrice);
    setText(priceLabel, std::to_string(price));
    legion::setColour(priceLabel, have >= price ? kLegionStoreGreen : kLegionStoreRed);
    auto buyButton = under<ui::Button>(*row, nodes::LegionStoreLayer::btnBuy);
    legion::setTitle(buyButton, txt::battle::Exchange);
    const std::int64_t open = legion::whole(e, "legionLevelOpen");
    const bool locked = legionLevel() < open;
    for (NodeName name :
         {nodes::LegionStoreLayer::labPriceTitle, nodes::LegionStoreLayer::labPrice, nodes::LegionStoreLayer::btnBuy})
        if (auto n = viewnodes::under(*row, name)) n->setVisible(!locked);
    setText(under<ui::Text>(*row, nodes::LegionStoreLayer::labNote),
            locked ? stringAutoWrap(TT(txt::legioneconomy::OpensLegionLevel).text() + std::to_string(open), kNoteWidth)
                   : std::string());
    // A long name shrinks to the room left of the price line, which shares its line.
    if (auto priceTitle = under<ui::Text>(*row, nodes::LegionStoreLayer::labPriceTitle); title && priceTitle) {
        const float end = locked ? row->getContentSize().width - 10
                                 : priceTitle->getPosition().x - priceTitle->getContentSize().width - 12;
        UtilTools::scaleInWidth(title, end - title->getPosition().x);
    }
    l->refreshView();
}

// The index refers to the page shown now. Nothing happens if the entry is gone after a refill or
// the player's record is absent.
void LegionStoreLayer::buy(std::size_t row) {
    const auto& f = fills_[static_cast<std::size_t>(page_ - 1)];
    const auto& me = Player::instance().charInfo;
    if (row >= f.entries.size() || !me) return;
    // A copy, so that a refill replacing the page's entries cannot change what is being bought.
    const json entry = f.entries[row];
    const auto step = legion::storeBuy(page_, entry, *me);
    using K = legion::BuyStep::Kind;
    switch (step.kind) {
        case K::Nothing: return;
        case K::Notice: LayerManager::createNotice({TextEntry(step.notice)}); return;
        case K::Buy: buyCount(entry, step.count); return;
        case K::Picker: {
            engine::Value args = engine::Value::record();
            args["title"] = TT(kPickerTitle).text();
            args["itemData"] = engine::Value::fromJson(entry);
            args["maxNum"] = step.count;
            // The picker sits on the scene, outside this screen: it buys only while the store is open.
            std::weak_ptr<engine::Node> self = shared_from_this();
            // The callback holds the store weakly and the entry by value: once the store is gone
            // the lock yields null and nothing is sent. A call without arguments passes 0, which
            // buyCount() drops.
            args["call"] = engine::Value(engine::ValueCallable([self, entry](const engine::ValueList& a) {
                if (auto store = std::dynamic_pointer_cast<LegionStoreLayer>(self.lock()))
                    store->buyCount(entry, a.empty() ? 0 : a[0].asInt());
                return engine::Value();
            }));
            LayerManager::createModal("PopExchange", args);
            return;
        }
    }
}

// Both the direct purchase and the picker end here. The loading screen goes up before the request
// and is taken down by the contribution handlers below.
void LegionStoreLayer::buyCount(const json& entry, std::int64_t count) {
    if (count < 1) return;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SBuyItem(static_cast<int>(legion::whole(entry, "refId")), count);
}

// Pages 1 and 2 are redrawn for this currency; on page 3 only the loading screen is removed.
void LegionStoreLayer::onContribution(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ == 1 || page_ == 2) {
        showCurrency();
        refill(page_);
    }
    LayerManager::removeLoading();
}

// On another page this change is ignored, and page 3 picks it up from the refill in
// switchToPage().
void LegionStoreLayer::onWarContribution(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ != 3) return;
    showCurrency();
    refill(3);
    LayerManager::removeLoading();
}

}  // namespace korvane
