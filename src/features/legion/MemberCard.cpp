/*
 * Shows one legion member and turns the card's buttons into mail, chat and rank requests. The
 * constructor fills the labels from the shared row and fixes which buttons are enabled. A tap on a
 * rank operation then checks its rule afresh, and a refusal ends in a notice or popup instead of a
 * request. Kicking, quitting and taking over ask for confirmation first; the other operations send
 * directly.
 */
#include "src/features/legion/MemberCard.h"

#include "engine/scene/Action.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/GuildMemberCheck.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
constexpr float kRemoveFollowUp = 0.2f, kRemoveMask = 5;

using viewnodes::setText;

// Gives 0 while no character is loaded, so callers can compare ids without a null check.
int ownCidMemberCard() {
    const auto& c = Player::instance().charInfo;
    return c ? c->cid() : 0;
}

// The player's own rank as the record holds it; absent when the player is not in it.
std::optional<int> ownRank() {
    const auto self = Player::instance().guildInfo.getMember(ownCidMemberCard());
    return self ? std::optional<int>(self->guildrank()) : std::nullopt;
}

// Looks in the player's current legion record, not in the row the card was opened with.
bool inRecord(int playerId) { return Player::instance().guildInfo.getMember(playerId) != nullptr; }

// The box becomes a child of `parent`, so the parent must stay in the scene until the question is
// answered. onSure runs when the player confirms; what it captures has to be valid at that moment.
void confirmOn(engine::Node& parent, int textId, std::function<void()> onSure) {
    MessageBox::Params params;
    params.str = engine::Value(textId);
    params.btnVisible = true;
    auto box = MessageBox::create(std::move(params));
    box->setSureCall(std::move(onSure));
    parent.addChild(box, 10);
}

}  // namespace

// `row` must not be null, as it is read at once. The card shares it with the member tab, so the
// taps read later changes, while the labels written here keep the values from opening.
LegionMemberCheck::LegionMemberCheck(legion::MemberRowPtr row) : ViewClass("GuildMemberCheck"), row_(std::move(row)) {
    const auto& m = row_->member;
    setText(child<ui::Text>(nodes::GuildMemberCheck::labTitle), TT(txt::legioninfo::Member).text());
    const std::pair<NodeName, int> titles[] = {{nodes::GuildMemberCheck::labNameTitle, txt::legioninfo::Name},
                                               {nodes::GuildMemberCheck::labRankNameTitle, txt::legioninfo::Title},
                                               {nodes::GuildMemberCheck::labSexTitle, txt::legioninfo::Sex},
                                               {nodes::GuildMemberCheck::labRankTitle, txt::legioninfo::Rank},
                                               {nodes::GuildMemberCheck::labLevelTitle, txt::legioninfo::Level},
                                               {nodes::GuildMemberCheck::labPowerTitle, txt::legioninfo::Power}};
    for (const auto& [name, id] : titles) setText(child<ui::Text>(name), TT(id).text() + ":");
    setText(child<ui::Text>(nodes::GuildMemberCheck::labContributionTitle), TT(txt::legioninfo::Contribution).text());
    setText(child<ui::Text>(nodes::GuildMemberCheck::labOnlineTitle), TT(txt::legioninfo::State).text());
    setText(child<ui::Text>(nodes::GuildMemberCheck::labContactTitle), TT(txt::legioninfo::Contact).text() + ":");
    setText(child<ui::Text>(nodes::GuildMemberCheck::labOperationTitle), TT(txt::legioninfo::Actions).text() + ":");
    setText(child<ui::Text>(nodes::GuildMemberCheck::labManageTitle), TT(txt::legioninfo::RankManagement).text());
    setText(child<ui::Text>(nodes::GuildMemberCheck::labName), m.playername());
    setText(child<ui::Text>(nodes::GuildMemberCheck::labRankName), TT(legion::rankNameText(m.guildrank())).text());
    setText(child<ui::Text>(nodes::GuildMemberCheck::labSex), "");
    setText(child<ui::Text>(nodes::GuildMemberCheck::labRank), std::to_string(m.guildrank()));
    setText(child<ui::Text>(nodes::GuildMemberCheck::labLevel), std::to_string(m.playerlevel()));
    setText(child<ui::Text>(nodes::GuildMemberCheck::labPower),
            UtilTools::resFormat(static_cast<double>(m.playerpower())));
    setText(child<ui::Text>(nodes::GuildMemberCheck::labContribution), std::to_string(m.contribution()));
    // The offline time is measured against server time, not the device's clock.
    setText(child<ui::Text>(nodes::GuildMemberCheck::labOnline),
            legion::onlineStateText(m.lastofflinetime(), Player::instance().getServerTime()));

    // The target's rank comes from the legion record and not from the row, so a member no longer
    // in the record counts as having no rank.
    const auto target = Player::instance().guildInfo.getMember(m.playerid());
    buttons_ = legion::cardButtons(m.playerid() == ownCidMemberCard(), ownRank(),
                                   target ? std::optional<int>(target->guildrank()) : std::nullopt,
                                   m.playerid() == row_->ownerId);
    const struct {
        const char* name;
        int title;
        bool on;
    } buttons[] = {{"btnMail", txt::mail::Mail, buttons_.mail},
                   {"btnChat", txt::social::Chat, buttons_.chat},
                   {"btnQuit", txt::legioninfo::LeaveLegion2, buttons_.quit},
                   {"btnKickOut", txt::legioninfo::KickMember, buttons_.kick},
                   {"btnTransfer", txt::legioninfo::TransferPresident, buttons_.transfer},
                   {"btnPromote", txt::legioninfo::PromoteRank, buttons_.promote},
                   {"btnDemote", txt::legioninfo::DemoteRank, buttons_.demote},
                   {"btnBecomeLeader", txt::legioninfo::Take, buttons_.takeOver}};
    // A button the layout lacks is skipped. Switched-off buttons stay visible but dimmed, and
    // onTap is bound for them as well, since their enabled state alone decides whether they react.
    for (const auto& b : buttons)
        if (auto button = child<ui::Button>(b.name)) {
            button->setTitleText(TT(b.title).text());
            button->setEnabled(b.on);
            button->setBright(b.on);
        }
    onTap(nodes::GuildMemberCheck::btnClose, &LegionMemberCheck::close);
    onTap(nodes::GuildMemberCheck::btnMail, &LegionMemberCheck::writeMail);
    onTap(nodes::GuildMemberCheck::btnChat, &LegionMemberCheck::chat);
    onTap(nodes::GuildMemberCheck::btnPromote, &LegionMemberCheck::promote);
    onTap(nodes::GuildMemberCheck::btnDemote, &LegionMemberCheck::demote);
    onTap(nodes::GuildMemberCheck::btnKickOut, &LegionMemberCheck::kick);
    onTap(nodes::GuildMemberCheck::btnTransfer, &LegionMemberCheck::transfer);
    onTap(nodes::GuildMemberCheck::btnQuit, &LegionMemberCheck::quit);
    onTap(nodes::GuildMemberCheck::btnBecomeLeader, &LegionMemberCheck::takeOver);
}

// Leaving the parent can release the last reference to the card, so the methods here call this as
// their final step.
void LegionMemberCheck::close() { removeFromParent(true); }

// shared_from_this() needs the card to be owned by a shared_ptr already, so this can't be called
// from the constructor.
void LegionMemberCheck::notice(int textId) {
    LayerManager::createNotice(LayerManager::Notice(TT(textId), "word", shared_from_this()));
}

// The compose layer takes a list of recipients; here it has one entry, whose `senderid` and
// `senderName` keys carry the member being written to.
void LegionMemberCheck::writeMail() {
    const auto& m = row_->member;
    engine::Value to = engine::Value::list();
    engine::Value r = engine::Value::record();
    r["senderid"] = m.playerid();
    r["senderName"] = m.playername();
    to.push(r);
    LayerManager::createLayer("MailComposeLayer", nullptr, to);
    close();
}

void LegionMemberCheck::chat() {
    const auto& m = row_->member;
    // Online is 1; 0 and a time are offline; the values between mean nothing here.
    if (m.lastofflinetime() == 0 || m.lastofflinetime() > 10) return notice(txt::legioninfo::PlayerOffline);
    // A value of 5, for example, passes the check above and ends here without a notice; from 11 up
    // it is taken as a time and reported as offline.
    if (m.lastofflinetime() != 1) return;
    engine::Value a = engine::Value::record();
    a["name"] = m.playername();
    a["playerId"] = m.playerid();
    a["channelType"] = static_cast<int>(mdl::TalkChannelType::PRIVATECHANNEL);
    LayerManager::createLayer("ChatLayer", nullptr, a);
    close();
}

// The own rank is read at the tap, so a change since the card opened counts even though the button
// states do not follow it. Without an own rank nothing is sent and the card stays open. A refusal
// is a text id, and 0 means the promotion may go out.
void LegionMemberCheck::promote() {
    const auto own = ownRank();
    if (!own) return;
    if (const int refusal = legion::promoteRefusal(*own, row_->member.guildrank())) return notice(refusal);
    ProtoBuilder::sendC2SIncreaseGuildRank(row_->member.playerid());
    close();
}

void LegionMemberCheck::demote() {
    const int refusal = legion::demoteRefusal(ownRank(), row_->member.guildrank());
    // Negative means refused without a word. This has to come before the next test, which would
    // treat -1 as true and look it up as a text id.
    if (refusal < 0) return;
    if (refusal) return notice(refusal);
    ProtoBuilder::sendC2SDecreaseGuildRank(row_->member.playerid());
    close();
}

// Only the target's rank is passed to the rule; the own rank had its say in the button's state.
void LegionMemberCheck::kick() {
    if (const int refusal = legion::kickRefusal(row_->member.guildrank())) return notice(refusal);
    // The card owns the box and the box owns this callback, so a shared pointer here would form a
    // cycle that keeps both alive. With the weak one, a card that is already gone simply sends
    // nothing.
    std::weak_ptr<engine::Node> self = shared_from_this();
    confirmOn(*this, txt::legioninfo::RemoveMemberLegion, [self] {
        if (auto card = std::dynamic_pointer_cast<LegionMemberCheck>(self.lock())) card->removeMember();
    });
}

void LegionMemberCheck::removeMember() {
    LayerManager::showLoading(kRemoveMask);
    ProtoBuilder::sendC2SRemoveGuildMember(row_->member.playerid());
    // The full record is requested a moment after the removal and not together with it. The action
    // runs on the card, so the card has to stay in the scene until then and closes only in the
    // callback.
    runAction(engine::Sequence::create(engine::DelayTime::create(kRemoveFollowUp), engine::CallFunc::create([this] {
                                           Player::instance().guildInfo.requestSelfGuildFullInfo();
                                           close();
                                       })));
}

// The row can outlast the member's place in the legion, so the record is checked again before the
// request. The card stays open afterwards.
void LegionMemberCheck::transfer() {
    if (!inRecord(row_->member.playerid())) return;
    ProtoBuilder::sendC2SGuildLeaderTransfer(row_->member.playerid());
}

void LegionMemberCheck::quit() {
    Player& p = Player::instance();
    const auto& info = p.guildInfo.fullInfo();
    // Unlike the page's quit, the card does not look at troops on the move.
    const int refusal = legion::quitRefusal(false, info && info->ownerhumanid() == ownCidMemberCard(),
                                            info ? info->membercount() : 0);
    // A refusal appears as a modal popup, and the card stays open behind it.
    if (refusal) {
        LayerManager::createModal("Popup11", engine::Value::record({{"str", refusal}}));
        return;
    }
    // The box hangs on the card's parent because the card closes right below and would take a
    // child box with it. The callback captures nothing of the card and reads the legion id when
    // the player confirms.
    auto page = getParent();
    confirmOn(page ? *page : *this, txt::legioninfo::LeaveLegion, [] {
        const auto& c = Player::instance().charInfo;
        ProtoBuilder::sendC2SQuitGuild(c ? c->guildid() : 0);
    });
    close();
}

// The leader's state is tested before the gold, so the price is only mentioned when the leader can
// be replaced. Only TakeOver::Price gets past the switch; the other steps return.
void LegionMemberCheck::takeOver() {
    const auto& guild = Player::instance().guildInfo;
    switch (legion::takeOverStep(guild.getLeaderOfflineTime(), guild.canReplaceLeader())) {
        case legion::TakeOver::Nothing: return;
        case legion::TakeOver::Online: return notice(txt::legioninfo::LeaderOnline);
        case legion::TakeOver::Wait:
            // This notice is put together from two texts with the remaining wait between them, so
            // it passes a finished TextEntry and can't use notice(), which takes a text id.
            LayerManager::createNotice(
                LayerManager::Notice(TextEntry(TT(txt::legioninfo::TakeIn).text() +
                                               UtilTools::formatTime(guild.getReplaceLeaderRestWaitTime()) +
                                               TT(txt::legioninfo::Dot).text()),
                                     "word", shared_from_this()));
            return;
        case legion::TakeOver::Price: break;
    }
    if (const int refusal = legion::takeOverPriceRefusal(PlayerRules::getGold(Player::instance())))
        return notice(refusal);
    // The card stays open under the box, which is its child. The request needs no data from the
    // card.
    confirmOn(*this, txt::legioninfo::Pay100GoldTake, [] { ProtoBuilder::sendC2SQuestBecomeLeader(); });
}

}  // namespace korvane
