/*
 * Runs the legion welfare screen: page 1 shows the building's level, its upgrade and the day's
 * gift, page 2 the items a leader can hand out. The constructor sets the fixed texts, the leader
 * flag and the row window; onEnter then subscribes, draws page 1 from the player's data and asks
 * for the item list. Claiming and upgrading put up the loading cover and send a request, and the
 * matching answer handler takes the cover down and redraws. The taps on gifts and rows carry an
 * index into gifts_ or items_, so these lists must match what is drawn.
 */
#include "src/features/legion_welfare/LegionWelfareLayer.h"

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionHeader.h"
#include "src/features/legion_welfare/LegionWelfareGift.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/LegionRequests.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/LegionWelfareLayer.h"
#include "src/ui/layout_nodes/PopupDistributionMember.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::WelfareUpgrade;
using ui::TouchEventType;

constexpr float kLegionWelfareTabTitleWidth = 135;
constexpr float kLegionWelfareNameWidth = 280;
constexpr float kTipWidth = 450;
constexpr engine::Color4B kLegionWelfareGreen{0, 255, 0, 255}, kLegionWelfareRed{255, 0, 0, 255};

using viewnodes::under;

using viewnodes::setText;

using viewnodes::c4;

// Null while the legion's full information is absent. The raw pointer lives only as long as the
// player's guildInfo keeps that message, so callers fetch it for each use.
const proto::GuildFullInfoProto* legionLegionWelfare() { return Player::instance().guildInfo.fullInfo().get(); }

// Level 0 also stands for missing legion information, so the lookups by level must cope with 0.
std::int64_t buildingLevel() {
    const auto* g = legionLegionWelfare();
    return g ? g->detail().welfarebuildinglevel() : 0;
}

// Keeps a missing figure apart from a real zero: no value prints "--", 0 prints "0".
std::string figure(std::optional<std::int64_t> n) { return n ? std::to_string(*n) : std::string("--"); }

// The gifts of a table row drawn left to right into `holder`, replacing what it held.
void drawGifts(engine::Node& holder, const std::vector<legion::GiftInfo>& gifts, float spacing) {
    holder.removeAllChildren();
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        auto cell = legion::giftCell(gifts[i]);
        // Each cell sits in the middle of its own slot: with a spacing of 120 the first three
        // stand at x 60, 180 and 300.
        cell->setPosition(spacing / 2 + spacing * static_cast<float>(i), holder.getContentSize().height / 2);
        holder.addChild(cell);
    }
}

// Indexed by page number minus 1, in step with switchToPage.
constexpr NodeName kWelfarePages[2] = {nodes::LegionWelfareLayer::lay1, nodes::LegionWelfareLayer::lay2};

}  // namespace

// Defined here, where RowWindow is a complete type, as the unique_ptr in itemRows_ needs that to
// delete it.
LegionWelfareLayer::~LegionWelfareLayer() = default;

LegionWelfareLayer::LegionWelfareLayer(const engine::Value&) : ViewClass("LegoinWelfareLayer") {
    tabs_ = legion::makeTabs(*this, {txt::legionwelfare::Gift, txt::legionwelfare::LegionItems},
                             kLegionWelfareTabTitleWidth);
    // The rules tab, its page and the news button are not offered.
    for (const char* hidden : {"btnLab3", "lay3", "btnNews"})
        if (auto n = child(hidden)) n->setVisible(false);
    const std::pair<const char*, int> titles[] = {{"labLevelTitle", txt::legionwelfare::WelfareBuilding},
                                                  {"labScoreTitle", txt::legionwelfare::ExperienceUpgrade},
                                                  {"labExpTitle", txt::legionwelfare::LegionExperience},
                                                  {"labContribTitle", txt::legioninfo::Contribution},
                                                  {"labDedicateTitle", txt::legionwelfare::ContributionNeeded},
                                                  {"labGiftTitle", txt::legionwelfare::TodayGift}};
    for (const auto& [name, id] : titles) setText(child<ui::Text>(name), TT(id).text());
    if (auto b = child<ui::Button>(nodes::LegionWelfareLayer::btnAllGift))
        b->setTitleText(TT(txt::legionwelfare::Gifts).text());
    if (auto b = child<ui::Button>(nodes::LegionWelfareLayer::btnUpgrade))
        b->setTitleText(TT(txt::legioneconomy::Upgrade).text());
    if (auto tip = child<ui::Text>(nodes::LegionWelfareLayer::labTip)) {
        tip->setWrapWidth(kTipWidth);
        tip->setString(TT(txt::legionwelfare::ItemsLegionOwnsLeader).text());
    }
    itemList_ = child<ui::ListView>(nodes::LegionWelfareLayer::list2);
    // If no row model can be taken from the layout, itemRows_ stays null and fillItems stores the
    // items without drawing rows.
    if (viewnodes::takeRowModel(itemList_.get(), "LegoinWelfareLayer.csb", "list2"))
        itemRows_ = std::make_unique<RowWindow>(
            itemList_, [this](ui::Widget& row, std::size_t i) { fillItemRow(row, i); }, nullptr);
    onTap(nodes::LegionWelfareLayer::btnClose, [this] { close(); });
    onTap(nodes::LegionWelfareLayer::btnLab1, [this] { switchToPage(1); });
    onTap(nodes::LegionWelfareLayer::btnLab2, [this] { switchToPage(2); });
    onTap(nodes::LegionWelfareLayer::btnAllGift, [] { LayerManager::createModal("Popup09"); });
    onTap(nodes::LegionWelfareLayer::btnClaim, [this] { claim(); });
    onTap(nodes::LegionWelfareLayer::btnUpgrade, [this] { upgrade(); });
    legion::bindTitle(
        *this, txt::legionwelfare::LegionWelfare, [this] { close(); }, legion::TitleSound::None);
    // Decided once: the leadership does not change while the page is open.
    leader_ = PlayerRules::isLeader(Player::instance());
    // Besides this button, leader_ decides the hand-out buttons and the width of the item
    // descriptions; upgrade() tests it again.
    if (auto b = child(nodes::LegionWelfareLayer::btnUpgrade)) b->setVisible(leader_);
    // The page still opens in this case, showing level 0 and experience 0.
    if (!legionLegionWelfare()) engine::log().warn("LegoinWelfareLayer: opened without the legion's full information");
    showHelpButton();
    // Needs tabs_, so it must follow makeTabs.
    switchToPage(1);
}

void LegionWelfareLayer::onEnter() {
    ViewClass::onEnter();
    // Subscribed before the item request at the end, whose answer goes to onItems. Page 1 does not
    // wait for it and is drawn at once from what the player holds.
    events_.on(svr::S2C_GUILD_UPGRADE_BLDG, &LegionWelfareLayer::onUpgraded, this);
    events_.on(svr::S2C_GUILD_WELFARE_CLAIMED, &LegionWelfareLayer::onClaimed, this);
    events_.on(svr::S2C_GUILD_CONTRIBUTION_CHANGED, &LegionWelfareLayer::onContribution, this);
    events_.on(svr::S2C_GUILD_GET_GUILD_ITEMS, &LegionWelfareLayer::onItems, this);
    updateView();
    ProtoBuilder::sendC2SGetGuildItems();
}

void LegionWelfareLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void LegionWelfareLayer::switchToPage(int n) {
    // Other numbers are dropped before page_ changes, so page_, the chosen tab and the visible
    // page stay in agreement.
    if (n != 1 && n != 2) return;
    page_ = n;
    legion::chooseTab(n, tabs_);
    for (int k = 1; k <= 2; ++k)
        if (auto lay = child(kWelfarePages[k - 1])) lay->setVisible(k == n);
}

// ---- page 1 ---------------------------------------------------------------------------------------------

void LegionWelfareLayer::updateView() {
    // Redraws the whole of page 1 from the player's data. Missing legion or player data shows as
    // zeros.
    const auto* g = legionLegionWelfare();
    const std::int64_t level = buildingLevel();
    setText(child<ui::Text>(nodes::LegionWelfareLayer::labLevel), UtilTools::levelText(level));
    setText(child<ui::Text>(nodes::LegionWelfareLayer::labExp), std::to_string(g ? g->exp() : 0));
    const auto& me = Player::instance().charInfo;
    setText(child<ui::Text>(nodes::LegionWelfareLayer::labContrib), std::to_string(me ? me->guildcontribution() : 0));
    setBtnVisibleAndEnable();
    initCurrentGift();
    setWelfareClaimBtn();
}

void LegionWelfareLayer::setBtnVisibleAndEnable() {
    const auto* g = legionLegionWelfare();
    const std::int64_t level = buildingLevel();
    const auto score = legion::getScoreByLevel(level);
    auto label = child<ui::Text>(nodes::LegionWelfareLayer::labScore);
    setText(label, figure(score));
    const auto state = legion::welfareUpgrade(level, g ? g->level() : 0, g ? g->exp() : 0,
                                              score.value_or(std::numeric_limits<std::int64_t>::max()));
    // Red marks a lack of experience only. When the upgrade is refused for another reason the
    // figure stays green, though the button is off.
    if (label) label->setTextColor(state == WelfareUpgrade::ShortOfExp ? kLegionWelfareRed : kLegionWelfareGreen);
    if (auto b = child<ui::Button>(nodes::LegionWelfareLayer::btnUpgrade)) {
        const bool on = state == WelfareUpgrade::Allowed;
        // Two separate switches: the first stops the taps, the second changes the look.
        b->setEnabled(on);
        b->setBright(on);
    }
}

void LegionWelfareLayer::initCurrentGift() {
    const std::int64_t level = buildingLevel();
    const auto* row = legion::giftRowForLevel(level);
    if (!row) engine::log().warn("LegoinWelfareLayer: legionGiftConfig has no row for welfare level {}", level);
    // The type is tested before the get, which would throw on anything but a string. A missing row
    // or field leaves gifts_ empty, and drawGifts then just clears the holder.
    gifts_ = row && row->contains("gift") && (*row)["gift"].is_string()
                 ? legion::parseGift((*row)["gift"].get<std::string>())
                 : std::vector<legion::GiftInfo>{};
    setText(child<ui::Text>(nodes::LegionWelfareLayer::labDedicate), figure(legion::getDedicateByLevel(level)));
    if (auto holder = child(nodes::LegionWelfareLayer::pnlGift)) drawGifts(*holder, gifts_, kGiftSpacing);
}

void LegionWelfareLayer::setWelfareClaimBtn() {
    auto b = child<ui::Button>(nodes::LegionWelfareLayer::btnClaim);
    if (!b) return;
    const auto& me = Player::instance().charInfo;
    // Compares the server's day with the day of the last claim, so the device clock plays no part.
    // Without player data the button reads as claimed and is off.
    const bool open = me && legion::welfareClaimable(Player::instance().getServerDay(), me->lastclaimguildwelfareday());
    b->setTitleText(TT(open ? txt::legionwelfare::Claim : txt::mail::Claimed).text());
    b->setEnabled(open);
    b->setBright(open);
}

void LegionWelfareLayer::openGiftCard(std::size_t index) const {
    // The index belongs to the gifts drawn last; one beyond the current list is ignored.
    if (index >= gifts_.size()) return;
    LayerManager::createModal("NoticeLayer", engine::Value::record({{"Info", gifts_[index].card()}}));
}

void LegionWelfareLayer::claim() {
    const auto& me = Player::instance().charInfo;
    // Checked before the loading cover goes up, since no answer would come to take it down.
    // Missing player data ends in the same popup as too little contribution.
    if (!me || me->guildcontribution() < legion::kClaimContribution) {
        LayerManager::createModal("Popup11",
                                  engine::Value::record({{"str", txt::legionwelfare::NeedLeast5Legion.id()}}));
        return;
    }
    LayerManager::showLoading();
    ProtoBuilder::sendC2SClaimGuildWelfareReward();
}

void LegionWelfareLayer::upgrade() {
    if (!leader_) return;
    LayerManager::showLoading();
    // onUpgraded accepts only this same number 2, so the two must change together.
    ProtoBuilder::sendC2SGuildUpgradeBuilding(2);
}

// ---- page 2 ---------------------------------------------------------------------------------------------

void LegionWelfareLayer::fillItems(const proto::ItemsProto& items) {
    // Stored before show, because the row filler reads items_ by index.
    items_ = legion::sortedLegionItems(items);
    // However many items the legion holds, rows exist for those in sight.
    if (itemRows_) itemRows_->show(items_.size());
}

void LegionWelfareLayer::fillItemRow(ui::Widget& row, std::size_t index) {
    // The index is not checked here: it must lie below the count last given to show, which is the
    // size of items_.
    const legion::LegionItem& item = items_[index];
    const ItemConfigRow* cfg = tableRows<ItemConfigRow>().byKey(std::to_string(item.id));
    if (!cfg) engine::log().warn("LegoinWelfareLayer: ItemConfig has no item {}", item.id);
    // An unknown item is drawn from this empty row, so its line still appears with its count and
    // frame; the icon is left alone. The quality comes from the item itself, not from the config.
    const ItemConfigRow none;
    const ItemConfigRow& thing = cfg ? *cfg : none;
    const Rgb colour = UtilTools::TankQuality(item.quality).value_or(CLR::WHITE);
    if (auto name = under<ui::Text>(row, nodes::LegionWelfareLayer::labName)) {
        name->setString(thing.name);
        name->setTextColor(c4(colour));
        UtilTools::scaleInWidth(name, kLegionWelfareNameWidth);
    }
    setText(under<ui::Text>(row, nodes::LegionWelfareLayer::labCount),
            TT(txt::dialogs::Owned).text() + ":" + std::to_string(item.num));
    if (auto frame = under<ui::ImageView>(row, nodes::LegionWelfareLayer::imgFrame))
        if (const auto bg = UtilTools::ItemBg(item.quality))
            frame->loadTexture(std::string(*bg), ui::ImageSource::Frame);
    if (auto icon = under<ui::ImageView>(row, nodes::LegionWelfareLayer::imgIcon); icon && !thing.icon.empty())
        icon->loadTexture(thing.icon, ui::ImageSource::Frame);
    if (auto desc = under<ui::Text>(row, nodes::LegionWelfareLayer::labDesc)) {
        // Leaders' rows also show the hand-out button, so their descriptions have a width of their
        // own.
        const float width = leader_ ? kDescWidthLeader : kDescWidthMember;
        // Scale and wrap are set back before measuring, as a row filled earlier may still carry
        // the shrink of a longer text.
        desc->setScale(1);
        desc->setWrapWidth(width);
        desc->setString(thing.desc);
        const float height = desc->getContentSize().height;
        if (height > kDescHeight) {
            // Shrinking also allows a wider wrap, so the height falls with the square of the
            // scale, hence the root. With a limit of 64, a text 100 high and 400 wide gets scale
            // 0.8 and wraps at 500: drawn, it is again 400 wide, and about 100 * 0.8 * 0.8 = 64
            // high. Whole lines make this approximate.
            const float scale = std::sqrt(kDescHeight / height);
            desc->setWrapWidth(width / scale);
            desc->setScale(scale);
        }
    }
    if (auto b = under<ui::Button>(row, nodes::LegionWelfareLayer::btnDistribute)) {
        b->setTitleText(TT(txt::legionwelfare::HandOut).text());
        b->setVisible(leader_);
        // Qualified because the class's own onTap, which takes a node name, would hide the free
        // function. The tap keeps the row's index, not the item.
        korvane::onTap(*b, [this, index] { handOut(index); });
    }
}

void LegionWelfareLayer::handOut(std::size_t row) const {
    // The list may have become shorter since the row was bound, so a stale index does nothing.
    if (row >= items_.size()) return;
    LayerManager::createModal("PopupDistributionMember",
                              engine::Value::record({{"id", items_[row].id}, {"num", items_[row].num}}));
}

// ---- events ---------------------------------------------------------------------------------------------

void LegionWelfareLayer::onUpgraded(EventDispatcher&, const EventDispatcher::Args& a) {
    // Taken down before the test, so an upgrade answer for another building also ends the loading.
    LayerManager::removeLoading();
    // A first argument that is not a number reads as -1 and is ignored like any other building.
    if (a.empty() || a[0].asInt(-1) != 2) return;
    setText(child<ui::Text>(nodes::LegionWelfareLayer::labLevel), UtilTools::levelText(buildingLevel()));
    setBtnVisibleAndEnable();
    initCurrentGift();
}

void LegionWelfareLayer::onClaimed(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    // The message's arguments are not read: the claim button changes only if charInfo already
    // holds the new claim day.
    updateView();
}

void LegionWelfareLayer::onContribution(EventDispatcher&, const EventDispatcher::Args&) {
    const auto& me = Player::instance().charInfo;
    setText(child<ui::Text>(nodes::PopupDistributionMember::labContrib),
            std::to_string(me ? me->guildcontribution() : 0));
}

void LegionWelfareLayer::onItems(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    const auto items = a.empty() ? nullptr : a[0].messageAs<proto::ItemsProto>();
    // The loading cover is already gone at this point, and the rows keep the list they had.
    if (!items) {
        engine::log().warn("LegoinWelfareLayer: the legion item list came without its items");
        return;
    }
    fillItems(*items);
}

// ---- buttons --------------------------------------------------------------------------------------------

void LegionWelfareLayer::close() { LayerManager::removeLayer("LegoinWelfareLayer"); }

}  // namespace korvane
