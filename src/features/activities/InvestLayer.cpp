/*
 * Shows the growth fund: one list row per row of the "growthFund" table, with button states worked
 * out from the player's fund record and the command centre's level. Each row's tag holds its
 * building level, and that tag is how later updates find out which reward a row stands for. Buying
 * and claiming only send requests; the buttons change when the server's events arrive, which are
 * heard between onEnter and onExit. The row template has to be taken from the layout before the
 * rows are built.
 */
#include "src/features/activities/InvestLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/InvestLayer.h"
#include "src/net/requests/ItemRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using engine::Value;
constexpr TextId kInvestTitle = txt::signin::GrowthFund, kRecharge = txt::shop::Recharge,
                 kLevelLine = txt::signin::CommandCentreLevel, kNeedLine = txt::signin::ClaimableCommandCentreLevel,
                 kGoldName = txt::things::Gold, kGoldDesc = txt::campaign::GoldBuysSpeedUps;

// Null when there is no character info or it carries no fund. The pointer leads into the player's
// model and is not owned, so callers fetch it anew for each use and do not keep it.
const proto::GrowthFundProto* record() {
    const auto& c = Player::instance().charInfo;
    return c && c->has_growthfundation() ? &c->growthfundation() : nullptr;
}

void showState(ui::Button& button, const sign_in::ClaimButton& state) {
    button.setTitleText(TT(state.text).text());
    // Set together, so that a button that takes no taps also looks dimmed.
    button.setEnabled(state.enabled);
    button.setBright(state.enabled);
}

}  // namespace

InvestLayer::InvestLayer(const Value&) : ViewClass("InvestLayer") {
    if (auto t = child<ui::Text>(nodes::InvestLayer::labTitle)) {
        t->setString(TT(kInvestTitle).text());
        t->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
    }
    if (auto b = child<ui::Button>(nodes::InvestLayer::btnBuy)) b->setTitleText(TT(kRecharge).text());
    if (auto b = child<ui::Button>(nodes::InvestLayer::btnGetCoin)) b->setTitleText(TT(sign_in::kBuy).text());
    if (auto t = child<ui::Text>(nodes::InvestLayer::labPrice)) t->setString(std::to_string(sign_in::kFundPrice));
    list_ = child<ui::ListView>(nodes::InvestLayer::lvAward);
    ui::WidgetPtr model;
    // The layout's first row serves as the template. It is cloned before the list is emptied, and
    // the sample rows are then dropped so that they do not stand among the real ones. With an
    // empty list no model is set here.
    if (list_ && !list_->getItems().empty()) {
        model = list_->getItems().front()->cloneWidget();
        list_->removeAllItems();
        list_->setItemModel(model);
    }
    onTap(nodes::InvestLayer::btnClose, [] { LayerManager::removeLayer("InvestLayer"); });
    onTap(nodes::InvestLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::InvestLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("InvestLayer");
    });
    onTap(nodes::InvestLayer::btnBuy, [] { LayerManager::createLayer("BuyCoinLayer", nullptr, Value::record({})); });
    onTap(nodes::InvestLayer::btnGetCoin, [this] { buy(); });
    // Needs the item model set above.
    initRewardView();
    setLanguageImages();
}

void InvestLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_GET_GROWTH_FUND_REWARD_SUCCEED, &InvestLayer::successReward, this);
    events_.on(svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, &InvestLayer::onGrowthFundRewardGottenInfo, this);
    events_.on(svr::S2C_BUILDING_UPGRADE_FINISHED, &InvestLayer::onBuildingUpgradeFinished, this);
}

void InvestLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void InvestLayer::onLanguageChanged() { setLanguageImages(); }

void InvestLayer::setLanguageImages() {
    // The image names are fixed, but their paths are asked from ViewLang on each call, which is
    // why a language change can simply run this again.
    const std::pair<NodeName, const char*> images[] = {
        {nodes::InvestLayer::imgBg, "underBg.png"},  {nodes::InvestLayer::imgCommand, "commandTop.png"},
        {nodes::InvestLayer::imgFund, "fund.png"},   {nodes::InvestLayer::imgCoin, "thrCoin.png"},
        {nodes::InvestLayer::imgTip, "develop.png"}, {nodes::InvestLayer::imgVIP, "VIP2.png"}};
    for (const auto& [node, image] : images)
        if (auto img = child<ui::ImageView>(node)) img->loadTexture(ViewLang::getTex(image));
}

// Builds the rows in table order, appending each to the list. It does not clear the list first, so
// it is meant to run once, from the constructor; later changes go through refreshList(), which
// only touches buttons.
void InvestLayer::initRewardView() {
    auto* model = list_ ? list_->getItemModel() : nullptr;
    if (!model) {
        engine::log().warn("InvestLayer: the layout has no reward row");
        return;
    }
    const auto* fund = record();
    const int centre = PlayerRules::getCommandCenterLevel(Player::instance());
    // The buy button is changed only for a bought fund; otherwise it keeps the caption the
    // constructor gave it.
    if (fund && sign_in::fundBought(fund))
        if (auto b = child<ui::Button>(nodes::InvestLayer::btnGetCoin)) showState(*b, {sign_in::kBought, false});
    for (const auto& data : GCfg("growthFund")) {
        const int level = static_cast<int>(shop::number(data, "buildLevel"));
        auto row = model->cloneWidget();
        // The tag is the level itself and not the row's position: a row for level 10 has tag 10
        // wherever it stands. refreshList() and successReward() rely on this.
        row->setTag(level);
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::InvestLayer::labLevel)))
            t->setString(formatText(TT(kLevelLine).text(), {Value(level)}));
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::InvestLayer::labNeed)))
            t->setString(formatText(TT(kNeedLine).text(), {Value(level)}));
        if (auto t = std::dynamic_pointer_cast<ui::Text>(viewnodes::under(*row, nodes::InvestLayer::labReward))) {
            t->setString(TT(kGoldName).text());
            t->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
        }
        if (auto award = std::dynamic_pointer_cast<ui::Widget>(viewnodes::under(*row, nodes::InvestLayer::btnAward))) {
            const std::int64_t gold = shop::number(data, "gold");
            UtilTools::createSpecsNode(std::to_string(gold), CLR::GOLDEN, award);
            const Rgb white = UtilTools::TankQuality(1).value_or(CLR::WHITE);
            // What the notice shows when the reward icon is tapped: the same gold amount as on the
            // icon, with the colour passed as a list of three numbers. It is put together here and
            // captured by value, so the tap needs nothing from the table row.
            const Value card = Value::record(
                {{"itemName", Value(TT(kGoldName).text())},
                 {"count", Value(gold)},
                 {"desc", Value(TT(kGoldDesc).text())},
                 {"iconBg", Value(std::string("gWhite.png"))},
                 {"icon", Value(std::string("jinbi1.png"))},
                 {"color", Value(engine::ValueList{Value(white.r), Value(white.g), Value(white.b)})},
                 {"isEffect", Value(0)}});
            // The qualified name is needed: inside a member function the plain name would find the
            // view's own onTap, which takes a node name and hides the free function.
            korvane::onTap(*award, [card] {
                LayerManager::createModal("NoticeLayer", Value::record({{"Info", card}}));
            });
        }
        if (auto get = std::dynamic_pointer_cast<ui::Button>(viewnodes::under(*row, nodes::InvestLayer::btnGet))) {
            // `fund` may be null here, for a player without a fund record; fundRow() still
            // supplies the button's text and state.
            showState(*get, sign_in::fundRow(level, fund, centre));
            korvane::onTap(*get, [this, level] { claim(level); });
        }
        list_->pushBackCustomItem(row);
    }
}

// Updates the buttons of the existing rows without rebuilding them, so the list's content stays in
// place. A null `given` falls back on the model's record, and with neither there is nothing to
// update.
void InvestLayer::refreshList(const proto::GrowthFundProto* given) {
    const auto* fund = given ? given : record();
    if (!fund) return;
    if (sign_in::fundBought(fund))
        if (auto b = child<ui::Button>(nodes::InvestLayer::btnGetCoin)) showState(*b, {sign_in::kBought, false});
    if (!list_) return;
    const int centre = PlayerRules::getCommandCenterLevel(Player::instance());
    // The tag gives back the building level that initRewardView() stored.
    for (const auto& row : list_->getItems())
        if (auto get = std::dynamic_pointer_cast<ui::Button>(viewnodes::under(*row, nodes::InvestLayer::btnGet)))
            showState(*get, sign_in::fundRow(row->getTag(), record(), centre));
}

void InvestLayer::buy() {
    const auto& p = Player::instance();
    // An absent VIP record is passed on as no value and not as level 0, leaving buyStep() to judge
    // it.
    const auto vip = p.charInfo && p.charInfo->has_vip() ? std::optional<int>(p.charInfo->vip().level()) : std::nullopt;
    switch (sign_in::buyStep(vip, PlayerRules::getGold(p))) {
        case sign_in::BuyStep::VipLow: LayerManager::createNotice({TT(sign_in::kVipLow)}); return;
        case sign_in::BuyStep::GoldShort: LayerManager::createModal("GoldNotEnoughLayer", Value::record({})); return;
        case sign_in::BuyStep::Confirm: {
            MessageBox::Params ask;
            ask.str = Value(formatText(TT(sign_in::kAskBuy).text(), {Value(sign_in::kFundPrice)}));
            ask.btnVisible = true;
            // The request goes out only when the player confirms. The call captures nothing, so it
            // does not depend on this layer still being there. The buy button is not changed here;
            // it turns to bought in refreshList().
            ask.sureCall = [] { ProtoBuilder::sendC2SBuyGrowthFund(); };
            addChild(MessageBox::create(std::move(ask)), 30);
            return;
        }
    }
}

// `buildLevel` is the row's tag value, and it is what tells the server which reward is meant. The
// overlay raised here is taken down by successReward().
void InvestLayer::claim(int buildLevel) {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetGrowthFunReward(buildLevel);
}

void InvestLayer::successReward(EventDispatcher&, const EventDispatcher::Args& args) {
    // Comes before the list is checked, so the overlay goes even when there is no list to update.
    LayerManager::removeLoading();
    // The event's first argument is the claimed building level; an event without arguments counts
    // as level 0.
    const int level = args.empty() ? 0 : static_cast<int>(args[0].asInt());
    if (!list_) return;
    for (const auto& row : list_->getItems())
        if (row->getTag() == level) {
            // Marks the row as claimed directly, without consulting the fund record: a reply with
            // 15 changes the row tagged 15. The search ends at the first match, so one row per
            // level is assumed.
            if (auto get = std::dynamic_pointer_cast<ui::Button>(viewnodes::under(*row, nodes::InvestLayer::btnGet)))
                showState(*get, {sign_in::kClaimed, false});
            return;
        }
}

void InvestLayer::onGrowthFundRewardGottenInfo(EventDispatcher&, const EventDispatcher::Args& args) {
    // Held in a local until refreshList() returns, because only the raw pointer is handed on. An
    // event without arguments passes null, which makes refreshList() use the model's record.
    const auto given = args.empty() ? nullptr : args[0].messageAs<proto::GrowthFundProto>();
    refreshList(given.get());
}

void InvestLayer::onBuildingUpgradeFinished(EventDispatcher&, const EventDispatcher::Args& args) {
    // Which rewards are open depends on the command centre's level, so the end of another
    // building's upgrade changes nothing here and is ignored.
    if (!args.empty() && args[0].asInt() == PlayerRules::getCommandCenterInstId()) refreshList(nullptr);
}

}  // namespace korvane
