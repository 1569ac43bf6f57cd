/*
 * Runs the legion hall screen, where members donate resources and the legion's owner can upgrade
 * the hall. The constructor sets captions and tap handlers; onEnter subscribes to three server
 * events and requests the legion record. Taps only send requests: the figures are redrawn by
 * showLegion() and showDonations() when an event arrives, from the Player model and not from the
 * event's arguments. rows_ holds the donation rows last drawn, and donate() judges a tap by them.
 * Requests put up the loading cover, and the event handlers take it down.
 */
#include "src/features/legion_economy/LegionHallLayer.h"

#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionEconomyViews.h"
#include "src/features/legion/LegionHeader.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/layout_nodes/LegionHallLayer.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::setText;
using legion::under;

constexpr int kHallTarget = 0;
// Shown where a rule table has no row, so that a missing price is not mistaken for 0.
constexpr const char* kNoValue = "--";
constexpr float kRowWidth = 640;  // the column titles' row: the screen's width

// Row indices start at 0 in code and at 1 in the layout: index 0 is the node "row1".
std::shared_ptr<engine::Node> rowNode(const ViewBase& view, std::size_t row) {
    return view.child("row" + std::to_string(row + 1));
}

}  // namespace

LegionHallLayer::LegionHallLayer(const engine::Value&) : FullScreenPageBase("LegoinHallLayer.csb") {
    const std::pair<NodeName, int> captions[] = {
        {nodes::LegionHallLayer::labNameTitle, txt::legion::Name2},
        {nodes::LegionHallLayer::labLevelTitle, txt::legioneconomy::Level},
        {nodes::LegionHallLayer::labNeedTitle, txt::legioneconomy::NeededExp},
        {nodes::LegionHallLayer::labExpTitle, txt::legioneconomy::LegionExp},
        {nodes::LegionHallLayer::labDonateTitle, txt::legioneconomy::DailyDonations}};
    for (const auto& [name, id] : captions) setText(child<ui::Text>(name), TT(id).text());
    // The order is that of the columns: the first entry goes to labHead1, the last to labHead6.
    const int heads[] = {txt::buildings::Kind,
                         txt::buildings::Needed,
                         txt::buildings::Owned,
                         txt::legioninfo::Experience,
                         txt::legioneconomy::Contribution2,
                         txt::legioninfo::Action};
    std::vector<std::shared_ptr<ui::Text>> row;
    for (int i = 0; i < 6; ++i) {
        auto head = child<ui::Text>("labHead" + std::to_string(i + 1));
        setText(head, TT(heads[i]).text());
        row.push_back(head);
    }
    // The heads are fitted together, after their texts are set, because the fit depends on the
    // final wording.
    fitColumnHeads(row, kRowWidth);
    legion::setTitle(child<ui::Button>(nodes::LegionHallLayer::btnUpgrade), txt::legioneconomy::Upgrade);
    for (std::size_t i = 0; i < legion::kDonationRows; ++i)
        if (auto row = rowNode(*this, i)) {
            const auto& kind = legion::donationKinds()[i];
            setText(under<ui::Text>(*row, nodes::LegionHallLayer::labName), TT(kind.nameText).text());
            if (auto icon = under<ui::ImageView>(*row, nodes::LegionHallLayer::imgIcon))
                icon->loadTexture(kind.icon, ui::ImageSource::Frame);
            legion::setTitle(under<ui::Button>(*row, nodes::LegionHallLayer::btnDonate), legion::kDonateText);
            if (auto b = under<ui::Button>(*row, nodes::LegionHallLayer::btnDonate)) {
                // Gives each donate button its own name, so the third row's becomes "btnDonate3".
                // From here on the layout's shared name no longer finds it, which is why the title
                // is set before this and showDonations() looks up the numbered name.
                b->setName("btnDonate" + std::to_string(i + 1));
                korvane::onTap(*b, [this, i] { donate(i); });
            }
        }
    onTap(nodes::LegionHallLayer::btnClose, [this] { close(); });
    onTap(nodes::LegionHallLayer::btnUpgrade, [this] { upgrade(); });
    legion::bindTitle(
        *this, txt::legioneconomy::LegionHall, [this] { close(); }, legion::TitleSound::Click);
    // Hidden until a full legion record shows whether the player is the owner.
    if (auto panel = child(nodes::LegionHallLayer::pnlUpgrade)) panel->setVisible(false);
    showHelpButton();
}

void LegionHallLayer::onEnter() {
    FullScreenPageBase::onEnter();
    // The handlers are in place before the request goes out, so its reply cannot be missed.
    events_.on(svr::S2C_GUILD_FULL_INFO, &LegionHallLayer::onFullInfo, this);
    events_.on(svr::S2C_GUILD_EXP_LEVEL_CHANGED, &LegionHallLayer::onExpLevel, this);
    events_.on(svr::S2C_GUILD_CONTRIB_INFO, &LegionHallLayer::onContribInfo, this);
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetSelfGuildFullInfo();
    // Donations depend on the player's own record, so they can be drawn without waiting for the
    // legion's.
    showDonations();
}

void LegionHallLayer::onExit() {
    // Unsubscribes before the base exit, so that later events do not reach a screen that has left.
    events_.clear();
    FullScreenPageBase::onExit();
}

void LegionHallLayer::close() { LayerManager::removeLayer("LegoinHallLayer"); }

// Draws level, experience and the upgrade state; without a record it leaves the screen unchanged.
// The flags let a mere experience change skip the name and the decision on who sees the upgrade
// panel.
void LegionHallLayer::showLegion(bool withName, bool decidePanel) {
    const auto& info = Player::instance().guildInfo.fullInfo();
    if (!info) return;
    if (withName) setText(child<ui::Text>(nodes::LegionHallLayer::labName), info->name());
    setText(child<ui::Text>(nodes::LegionHallLayer::labLevel), UtilTools::levelText(info->level()));
    setText(child<ui::Text>(nodes::LegionHallLayer::labExp), std::to_string(info->exp()));
    const auto need = legion::hallNeedScore(info->level());
    // Equal experience is enough: with 1000 needed, 1000 shows green and enables the button, while
    // 999 does neither.
    const auto state = legion::hallUpgrade(info->level(), info->exp());
    auto needLabel = child<ui::Text>(nodes::LegionHallLayer::labNeed);
    setText(needLabel, need ? std::to_string(*need) : kNoValue);
    legion::setColour(needLabel, state.enough ? legion::kBrightGreen : legion::kBrightRed);
    if (decidePanel)
        if (auto panel = child(nodes::LegionHallLayer::pnlUpgrade))
            panel->setVisible(info->ownerhumanid() == Player::instance().charInfo->cid());
    legion::setActive(child<ui::Button>(nodes::LegionHallLayer::btnUpgrade), state.enabled);
}

// Recomputes the rows for the current server day, so donations recorded on an earlier day no
// longer count. The results are stored in rows_ before drawing, which keeps donate() in line with
// what the player sees.
void LegionHallLayer::showDonations() {
    const auto& me = Player::instance().charInfo;
    if (!me) return;
    rows_ = legion::donationRows(*me, kHallTarget, Player::instance().getServerDay());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto row = rowNode(*this, i);
        if (!row) continue;
        const auto& r = rows_[i];
        setText(under<ui::Text>(*row, nodes::LegionHallLayer::labPrice),
                r.priced ? UtilTools::resFormat(static_cast<double>(r.price)) : kNoValue);
        setText(under<ui::Text>(*row, nodes::LegionHallLayer::labOwned),
                UtilTools::resFormat(static_cast<double>(r.owned)));
        setText(under<ui::Text>(*row, nodes::LegionHallLayer::labScore),
                r.priced ? legion::plusNumber(r.score) : kNoValue);
        setText(under<ui::Text>(*row, nodes::LegionHallLayer::labContribute),
                r.priced ? legion::plusNumber(r.contribute) : kNoValue);
        // At a price of 500, owning 500 gives the tick and 499 the cross with a disabled button. A
        // row without a price also gets the cross. The day's limit plays no part here; donate()
        // answers that on the tap.
        const bool tick = r.affordable();
        if (auto n = under(*row, nodes::LegionHallLayer::imgTick)) n->setVisible(tick);
        if (auto n = under(*row, nodes::LegionHallLayer::imgCross)) n->setVisible(!tick);
        legion::setActive(under<ui::Button>(*row, "btnDonate" + std::to_string(i + 1)), tick);
    }
}

// rows_ keeps its former content when there is no player record, so index and record are both
// checked before use.
void LegionHallLayer::donate(std::size_t row) {
    if (row >= rows_.size()) return;
    const auto& me = Player::instance().charInfo;
    if (!me) return;
    // The refusal is finished text and not a text id, hence the TextEntry. It returns before the
    // loading cover goes up, since no reply would come to remove it.
    if (auto refusal = legion::hallDonateRefusal(row, rows_[row], me->vip().level())) {
        LayerManager::createNotice({TextEntry(*refusal)});
        return;
    }
    LayerManager::showLoading();
    // Sends the resource's number from the kind table, not the row index. Price and stock are not
    // sent.
    ProtoBuilder::sendC2SMakeGuildContrib(kHallTarget, legion::donationKinds()[row].material);
}

// Makes no check of its own; the button's enabled state and the owner-only panel decide who gets
// here.
void LegionHallLayer::upgrade() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGuildUpgradeBuilding(static_cast<int>(mdl::GuildBLDGType::GuildHall));
}

void LegionHallLayer::onFullInfo(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    showLegion(true, true);
}

// Name and panel visibility stay as the last full record left them, since this event concerns only
// experience and level.
void LegionHallLayer::onExpLevel(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    showLegion(false, false);
}

// Redraws all rows, because a donation can change the stock, the day's count and the next price
// together.
void LegionHallLayer::onContribInfo(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    showDonations();
}

}  // namespace korvane
