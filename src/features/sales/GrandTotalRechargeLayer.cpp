/*
 * Builds the reward rows of one activity from the item list the player model already holds, then
 * keeps them in step with claims. The constructor lays out the fixed parts, orders the steps and
 * builds the first rows; update adds the rest while the screen is entered. Entries at one index of
 * steps_, rows_ and cards_ belong together, so a row is redrawn from the step at its own place. A
 * claim goes to the server and returns through onGotten, which copies in the fresh steps. Ranking
 * activities hide progress and claiming, and ask for a standing instead.
 */
#include "src/features/sales/GrandTotalRechargeLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/features/sales/SaleIcons.h"
#include "src/features/sales/SaleRules.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/features/shop/ItemCells.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/GrandTotalRechargeLayer.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/SocialRequests.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using engine::Value;
using T = mdl::NormalActivityType::Value;

constexpr TextId kProgress = txt::task::Progress, kClaim = txt::task::Claim, kClaimed = txt::mail::Claimed,
                 kRankButton = txt::fightpower::Rankings;
constexpr TextId kNote1 = txt::sales::RewardsGivenServerEvent, kNote2 = txt::sales::ProgressCountedEventRuns;
// Icons stand kIconStep apart and their lines kLineStep apart; a reward's name sits kNameDrop
// below its icon's position.
constexpr float kTallRow = 220, kIconStep = 110, kLineStep = 150, kNameDrop = 75;

using viewnodes::under;
}  // namespace

// The order matters: type_ decides the title, the step order and the layout, so the brief is read
// first, and steps_ and rowModel_ must be set before the first rows are built. Without a brief id_
// and type_ stay 0 and the screen still opens.
GrandTotalRechargeLayer::GrandTotalRechargeLayer(const Value& args) : ViewBase("GrandTotalRechargeLayer.csb") {
    const auto brief = args.messageAs<proto::NormalActivityBriefProto>();
    if (brief) {
        id_ = brief->id();
        type_ = brief->type();
    } else {
        engine::log().warn("GrandTotalRechargeLayer: opened without an activity brief");
    }
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labScreenTitle)) {
        // A title fixed for the type wins over the brief's own; with neither, the label is
        // emptied.
        const auto title = sales::titleText(type_);
        t->setString(title ? TT(*title).text() : (brief ? brief->title() : std::string()));
    }
    // steps_ holds copies in display order, so later changes of the held list reach this screen
    // only through onGotten. Without a list it stays empty and no row is built.
    if (auto held = Player::instance().activityList.getActivityDetail(id_)) {
        steps_ = sales::stepOrder(type_, held->items());
    } else {
        engine::log().warn("GrandTotalRechargeLayer: no item list of activity {}", id_);
    }

    list_ = child<ui::ListView>(nodes::GrandTotalRechargeLayer::lvRewards);
    if (list_) {
        // The sample row must be cloned before the list is emptied, or nothing would be left to
        // copy. An empty list leaves rowModel_ null, which buildRow handles.
        if (!list_->getItems().empty()) rowModel_ = list_->getItems().front()->cloneWidget();
        list_->removeAllItems();
    }
    const bool ranking = sales::isRankingType(type_);
    auto body = child(nodes::GrandTotalRechargeLayer::pnlBody);
    const float bodyHeight = body ? body->getContentSize().height : 870;
    // Ranking screens give up 130 more for the rank panel: a body 870 high leaves a list of 590
    // there and 720 otherwise.
    if (list_) list_->setContentSize({list_->getContentSize().width, bodyHeight - (ranking ? 280.0f : 150.0f)});
    if (auto banner = child<ui::ImageView>(nodes::GrandTotalRechargeLayer::imgBanner)) {
        banner->setPositionY(bodyHeight - 70);
        // With no icon named in the brief, the banner keeps the layout's picture.
        if (brief && !brief->icon().empty())
            banner->loadTexture(ViewLang::getTex(brief->icon()), ui::ImageSource::Frame);
    }
    if (auto panel = child(nodes::GrandTotalRechargeLayer::pnlRank)) {
        panel->setVisible(ranking);
        panel->setPositionY(bodyHeight - 265);
    }
    if (ranking) {
        const bool players = type_ == T::playerPowerRank;
        if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labPowerCaption))
            t->setString(TT(players ? txt::sales::MyPower : txt::sales::LegionPower).text());
        if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labRankCaption))
            t->setString(TT(players ? txt::sales::MyRank : txt::sales::LegionRank).text());
        if (auto b = child<ui::Button>(nodes::GrandTotalRechargeLayer::btnRank))
            b->setTitleText(TT(kRankButton).text());
        // The dashes stand until a reply fills them in, and remain if the reply has no entry for
        // the player or legion.
        for (NodeName n : {nodes::GrandTotalRechargeLayer::labPower, nodes::GrandTotalRechargeLayer::labRank})
            if (auto t = child<ui::Text>(n)) t->setString("---");
        // The handlers for the answer are registered in onEnter, so the screen has to be entered
        // before the reply is dispatched.
        requestRank();
    }
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labNote1)) {
        t->setString(TT(kNote1).text());
        t->setVisible(false);
    }
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labNote2)) {
        t->setString(TT(kNote2).text());
        t->setVisible(false);
    }
    onTap(nodes::GrandTotalRechargeLayer::btnClose, [] { LayerManager::removeLayer("GrandTotalRechargeLayer"); });
    onTap(nodes::GrandTotalRechargeLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::GrandTotalRechargeLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("GrandTotalRechargeLayer");
    });
    onTap(nodes::GrandTotalRechargeLayer::btnRank, [this] { tapRankButton(); });
    while (rows_.size() < steps_.size() && rows_.size() < static_cast<std::size_t>(kRowsAtOnce)) buildRow();
}

void GrandTotalRechargeLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_NORMAL_ACTIVITY_GOTTEN, &GrandTotalRechargeLayer::onGotten, this);
    events_.on(svr::S2C_RANKING_LIST, &GrandTotalRechargeLayer::onRanking, this);
    events_.on(svr::S2C_GUILD_RANKING_LIST, &GrandTotalRechargeLayer::onGuildRanking, this);
    // With 10 steps the constructor has built 4, so six updates add one row each and the sixth
    // unschedules itself. Rows survive an exit, so entering again resumes where the building
    // stopped.
    if (rows_.size() < steps_.size()) scheduleUpdate();
}

void GrandTotalRechargeLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void GrandTotalRechargeLayer::update(float) {
    if (rows_.size() < steps_.size()) buildRow();
    if (rows_.size() >= steps_.size()) unscheduleUpdate();
}

// The two bounds checks also cover a row not built yet and one given up for want of a template,
// whose card list is empty.
Value GrandTotalRechargeLayer::card(std::size_t row, std::size_t icon) const {
    if (row >= cards_.size() || icon >= cards_[row].size()) return {};
    return cards_[row][icon];
}

// Appends the row of the first step that has none. Each call made while steps remain must lengthen
// rows_, because the constructor's loop and the scheduled update both stop on its size.
void GrandTotalRechargeLayer::buildRow() {
    const std::size_t index = rows_.size();
    if (index >= steps_.size() || !list_ || !rowModel_) {
        if (!rowModel_) engine::log().warn("GrandTotalRechargeLayer: the layout has no row template");
        // The missing places are filled at once with null rows and empty card lists. That ends the
        // building, and refreshRow and card both accept such entries.
        rows_.resize(steps_.size());  // nothing more to build
        cards_.resize(steps_.size());
        return;
    }
    const auto& step = steps_[index];
    auto row = rowModel_->cloneWidget();
    row->setName("row" + std::to_string(index + 1));
    const bool ranking = sales::isRankingType(type_);
    const bool tall = ranking || type_ == T::dailyOnlineTime;
    if (tall) row->setContentSize({630, kTallRow});
    // The height is read after the possible resize, since captions and icons are placed downwards
    // from the row's top edge.
    const float h = row->getContentSize().height;
    if (auto t = under<ui::Text>(*row, nodes::GrandTotalRechargeLayer::labTitle)) {
        // Types with a caption format show only the number taken from the step's title, put into
        // that format; the others show the title as it came.
        const auto format = sales::captionFormat(type_);
        t->setString(format ? TF(*format, {Value(sales::captionNumber(step.title()))}).text() : step.title());
        t->setPositionY(h - 25);
    }
    auto caption = under<ui::Text>(*row, nodes::GrandTotalRechargeLayer::labProgressCaption);
    auto cur = under<ui::Text>(*row, nodes::GrandTotalRechargeLayer::labCur);
    auto target = under<ui::Text>(*row, nodes::GrandTotalRechargeLayer::labTarget);
    auto get = under<ui::Button>(*row, nodes::GrandTotalRechargeLayer::btnGet);
    // Rank bands have no progress and nothing to claim, so these nodes are hidden. The casts bring
    // labels and button to one pointer type for the loop.
    for (const auto& n : {std::static_pointer_cast<engine::Node>(caption), std::static_pointer_cast<engine::Node>(cur),
                          std::static_pointer_cast<engine::Node>(target), std::static_pointer_cast<engine::Node>(get)})
        if (n) n->setVisible(!ranking);
    for (const auto& n : {caption, cur, target})
        if (n) n->setPositionY(h - 25);
    if (caption) caption->setString(TT(kProgress).text());
    if (get) {
        get->setTitleText(TT(kClaim).text());
        // The handler keeps the step's id and not a reference, because onGotten overwrites the
        // elements of steps_.
        const std::int64_t stepId = step.id();
        korvane::onTap(*get, [this, stepId] { claim(stepId); });
    }

    // The reward icons: copies of the template's slot, four to a line.
    auto model = under<ui::Button>(*row, nodes::GrandTotalRechargeLayer::btnIcon);
    std::vector<Value> cards;
    if (model) {
        const engine::Vec2 first{model->getPosition().x, h - 90};
        const auto looks = sales::rewardLooks(step.reward(), sales::Screen::Goal);
        // The activity type limits how many icons a row shows; rewards beyond the cap get neither
        // an icon nor a card.
        const std::size_t cap = static_cast<std::size_t>(sales::iconCap(type_));
        const float nameWidth = type_ == T::guildPowerRank ? 130.0f : 100.0f;
        for (std::size_t k = 0; k < looks.size() && k < cap; ++k) {
            const auto& look = looks[k];
            auto slot = std::dynamic_pointer_cast<ui::Button>(model->cloneWidget());
            if (!slot) continue;
            slot->setName("btnIcon" + std::to_string(k + 1));
            const engine::Vec2 at{first.x + kIconStep * static_cast<float>(k % 4),
                                  first.y - kLineStep * static_cast<float>(k / 4)};
            slot->setPosition(at);
            sales::showRewardIcon(*slot, look);
            // Gold is yellow, fixed rewards are white, and the rest take their quality's colour,
            // or white when the quality has none. The count and the name share it.
            const Rgb colour = look.gold    ? CLR::YELLOW
                               : look.fixed ? CLR::WHITE
                                            : UtilTools::TankQuality(look.quality).value_or(CLR::WHITE);
            UtilTools::createSpecsNode(UtilTools::resFormat(static_cast<double>(look.count)), colour, slot);
            if (!look.fixed && look.isEffect != 0) UtilTools::addEffectByType(static_cast<int>(look.quality), slot);
            auto name = UtilTools::getTextInFixedSize({look.name, 16, nameWidth, 70, colour});
            name->setWrapWidth(nameWidth);
            name->setPosition(at.x, at.y - kNameDrop);
            // The name is a child of the row and not of the slot, so it uses row coordinates; its
            // higher order draws it over the icon.
            row->addChild(name, 2);
            row->addChild(slot, 1);
            cards.push_back(look.card);
        }
        // The template slot served only as a pattern; left in the row it would remain as an extra
        // icon.
        model->removeFromParent();
    }
    // Row and cards are stored together to keep the indexes equal, and before refreshRow, which
    // finds the row through rows_.
    rows_.push_back(row);
    cards_.push_back(std::move(cards));
    list_->pushBackCustomItem(row);
    refreshRow(index);
}

// Redraws progress and button purely from steps_, so it can be repeated at will. Null rows and
// ranking rows are passed over.
void GrandTotalRechargeLayer::refreshRow(std::size_t index) {
    if (index >= rows_.size() || !rows_[index] || sales::isRankingType(type_)) return;
    const auto& row = *rows_[index];
    const auto progress = sales::progressOf(type_, steps_[index]);
    auto caption = under<ui::Text>(row, nodes::GrandTotalRechargeLayer::labProgressCaption);
    auto cur = under<ui::Text>(row, nodes::GrandTotalRechargeLayer::labCur);
    auto target = under<ui::Text>(row, nodes::GrandTotalRechargeLayer::labTarget);
    if (cur) {
        cur->setString(progress.current);
        viewnodes::setColour(cur.get(), progress.reached ? CLR::GREEN : CLR::RED);
        // Each label needs its new text before it is lined up: first the current value against the
        // caption, then the target against the current value.
        if (caption) UtilTools::resetLabelPos(caption, cur);
    }
    if (target) {
        target->setString("/" + progress.target);
        if (cur) UtilTools::resetLabelPos(cur, target);
    }
    if (auto get = under<ui::Button>(row, nodes::GrandTotalRechargeLayer::btnGet)) {
        // An unreached step shows a disabled Claim, a reached one an enabled Claim, and a reached
        // and gotten one a disabled Claimed.
        const bool claimable = progress.reached && !steps_[index].gotten();
        get->setTitleText(TT(progress.reached && steps_[index].gotten() ? kClaimed : kClaim).text());
        get->setEnabled(claimable);
        get->setBright(claimable);
    }
}

// The row does not change here. The loading cover stays up until onGotten receives the answer for
// this activity.
void GrandTotalRechargeLayer::claim(std::int64_t stepId) {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SNormalActivityGetReward(id_, stepId);
}

// The awaited board is noted before sending, so the reply finds the mark set. Other types send
// nothing and leave it at Nothing, which makes both ranking handlers ignore whatever arrives.
void GrandTotalRechargeLayer::requestRank() {
    if (type_ == T::playerPowerRank) {
        awaiting_ = Awaiting::Players;
        ProtoBuilder::sendC2SGetRankingList(2, 0, 1);
    } else if (type_ == T::guildPowerRank) {
        awaiting_ = Awaiting::Legions;
        ProtoBuilder::sendC2SGetGuildRankingListByPower(0, 1);
    }
}

void GrandTotalRechargeLayer::onGotten(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.empty() || a[0].asInt() != id_) return;
    // The cover goes before the lookup, so a missing item list cannot leave it standing.
    LayerManager::removeLoading();
    auto held = Player::instance().activityList.getActivityDetail(id_);
    if (!held) return;
    // Steps are matched by id because the held list need not be in display order. Steps without a
    // match keep their old state, and none are added, so the row indexes stay valid.
    for (auto& step : steps_)
        for (const auto& fresh : held->items())
            if (fresh.id() == step.id()) {
                step = fresh;
                break;
            }
    // Rows still to be built need no refresh here; buildRow will read the updated step.
    for (std::size_t i = 0; i < rows_.size(); ++i) refreshRow(i);
}

// The replies name no board: only the one answering this screen's own request is taken.
void GrandTotalRechargeLayer::onRanking(EventDispatcher&, const EventDispatcher::Args& a) {
    if (awaiting_ != Awaiting::Players) return;
    // The wait ends before the reply is examined, so an unusable answer also uses it up and later
    // ranking replies are ignored.
    awaiting_ = Awaiting::Nothing;
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::RankListProto>();
    if (!reply || !reply->has_playerentry()) return;
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labPower))
        t->setString(UtilTools::resFormat(static_cast<double>(reply->playerentry().rankvalue())));
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labRank))
        t->setString(sales::rankText(reply->playerentry().rank()));
}

// Works as onRanking does, but for the legion's own entry, whose power is the figure for all
// members together.
void GrandTotalRechargeLayer::onGuildRanking(EventDispatcher&, const EventDispatcher::Args& a) {
    if (awaiting_ != Awaiting::Legions) return;
    awaiting_ = Awaiting::Nothing;
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::GuildRankListProto>();
    if (!reply || !reply->has_selfentry()) return;
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labPower))
        t->setString(UtilTools::resFormat(static_cast<double>(reply->selfentry().guildinfo().allmemberpower())));
    if (auto t = child<ui::Text>(nodes::GrandTotalRechargeLayer::labRank))
        t->setString(sales::rankText(reply->selfentry().rank()));
}

void GrandTotalRechargeLayer::tapRankButton() {
    if (type_ == T::playerPowerRank) {
        LayerManager::createLayer("RankingLayer", nullptr, Value::record({{"fromPage", Value(std::string("power"))}}));
    } else if (type_ == T::guildPowerRank) {
        // Missing character data counts as having no legion and leads to the legion list.
        const auto& c = Player::instance().charInfo;
        if (c && c->guildid() > 0) {
            openOnPage("LegoinInfoLayer", 4, Value::record({}));
            return;
        }
        // No first-visit guide may start while the legion list opens alone.
        if (auto& guide = guideManager()) guide->setStatus("");
        auto screen = LayerManager::createLayer("ArmyGroupLayer", nullptr, Value::record({}));
        if (auto legions = std::dynamic_pointer_cast<LegionListLayer>(screen)) {
            legions->onlyShowOneLab();
            legions->hideHelpButton(true);
        } else if (auto& guide = guideManager()) {
            // The expected list did not open, so the status blanked above is set to idle; when it
            // does open, the status is left blank.
            guide->setStatus(GuideManager::kIdle);
        }
    }
}

}  // namespace korvane
