/*
 * Shows another player's card over the chat and runs its buttons. The constructor fills the layout
 * from the player's info, and the handlers then work from info_ and from blocked_, which is read
 * once when the card opens. The window holds the card weakly, so close() may destroy it. Handlers
 * that go on after closing therefore copy what they need first.
 */
#include "src/features/chat/ChatPlayerCard.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/chat/ChatLayer.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/SocialRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PopupChatPlayerInfo.h"

namespace korvane {

namespace {

constexpr engine::Color4B kGreen{40, 229, 40, 255};

}  // namespace

// Gives the bar's horizontal scale, from 0 to 36. Current is capped at the total: 50 of 200 gives
// 9, and 300 of 200 gives 36. A total of zero or less returns 0 before the division.
float ChatPlayerCard::prosperityScale(std::int64_t current, std::int64_t total) {
    if (total <= 0 || current <= 0) return 0;
    return 36.0f * static_cast<float>(std::min(current, total)) / static_cast<float>(total);
}

// The window pointer is not owned and may be null. ChatLayer passes itself and adds the card as
// its child.
ChatPlayerCard::ChatPlayerCard(std::shared_ptr<proto::OtherPlayerInfoProto> info, ChatLayer* window)
    : ViewBase("PopupChatPlayerInfo.csb"), info_(std::move(info)), window_(window) {
    onTap(nodes::PopupChatPlayerInfo::btnCloseCard, [this] { close(); });
    onTap(nodes::PopupChatPlayerInfo::btnWrite, &ChatPlayerCard::writeMail);
    onTap(nodes::PopupChatPlayerInfo::btnBlock, &ChatPlayerCard::toggleBlock);
    onTap(nodes::PopupChatPlayerInfo::btnFollow, &ChatPlayerCard::follow);
    onTap(nodes::PopupChatPlayerInfo::btnChat, &ChatPlayerCard::chatInPrivate);
    // Reads info_, because the info parameter has been moved from and is empty by now.
    const auto& p = *info_;
    // Kept in a member so that the button's caption and what toggleBlock does agree, even if the
    // black list changes while the card is open.
    blocked_ = Player::instance().isInBlackList(p.id());
    viewnodes::setText(child<engine::ui::Text>(nodes::PopupChatPlayerInfo::labHeading),
                       TT(txt::worldview::PlayerCard).text());
    auto name = child<engine::ui::Text>(nodes::PopupChatPlayerInfo::labName);
    viewnodes::setText(name, p.name());
    if (auto sex = child<engine::ui::ImageView>(nodes::PopupChatPlayerInfo::imgSex)) {
        sex->loadTexture(p.sex() == 1 ? "Female_V2.png" : "Male_V2.png", engine::ui::ImageSource::Frame);
        // Placed by the width of the name, so the name's text must be set first. With the name at
        // x 100 and 80 wide, an icon 30 wide goes to 100 + 80 + 10 + 15 = 205.
        if (name)
            sex->setPositionX(name->getPosition().x + name->getContentSize().width + 10 +
                              sex->getContentSize().width / 2);
    }
    if (auto head = child<engine::ui::ImageView>(nodes::PopupChatPlayerInfo::imgHead)) {
        head->loadTexture(fmt::format("big_{}.png", UtilTools::getRealPhotoId(p.photo())),
                          engine::ui::ImageSource::Frame);
        if (p.subphoto() > 0)
            if (auto frame = UtilTools::getSubPhoto(p.subphoto())) {
                auto deco = engine::ui::ImageView::create(*frame, engine::ui::ImageSource::Frame);
                const auto s = head->getContentSize();
                deco->setPosition(s.width / 2, s.height);
                head->addChild(deco);
            }
    }
    const std::pair<const char*, std::pair<int, std::string>> lines[] = {
        {"labLine1", {txt::worldview::Level, std::to_string(p.level())}},
        {"labLine2", {txt::worldview::Power, std::to_string(p.power())}},
        {"labLine3", {txt::personalinfo::Legion, p.guildname()}},
        {"labLine4", {txt::worldview::Position2, TT(txt::parts::Unknown).text()}},
    };
    for (const auto& [label, content] : lines) {
        auto l = child<engine::ui::Text>(label);
        if (!l) continue;
        l->setString(TT(content.first).text());
        // The value is a child of its caption, placed at the caption's width so that it follows
        // directly. The caption's text must be set before that width is read.
        auto value = engine::ui::Text::create(content.second, "", l->getFontSize());
        value->setTextColor(kGreen);
        value->setAnchorPoint({0, 0});
        value->setPosition(l->getContentSize().width, 0);
        l->addChild(value);
    }
    // Ranks count from 0 and positions from 1, so rank 0 reads position 1. Without a row the icon
    // is hidden and the label emptied.
    const auto* rank = tableRows<MilitaryRankConfigRow>().byPosition(static_cast<std::size_t>(p.militaryrank()) + 1);
    if (auto icon = child<engine::ui::ImageView>(nodes::PopupChatPlayerInfo::imgRank)) {
        icon->setVisible(rank != nullptr);
        if (rank) icon->loadTexture(rank->rankIcon, engine::ui::ImageSource::Frame);
    }
    if (auto label = child<engine::ui::Text>(nodes::PopupChatPlayerInfo::labRank)) {
        label->setString(rank ? stringAutoWrap(rank->rankName, 120, 1) : std::string());
        // Scaled after the text is set, as the fit depends on the width of that text.
        UtilTools::scaleInWidth(label, 60);
    }
    viewnodes::setText(child<engine::ui::Text>(nodes::PopupChatPlayerInfo::labProsperity),
                       std::to_string(p.curprosperity()) + "/" + std::to_string(p.totalprosperity()));
    if (auto bar = child(nodes::PopupChatPlayerInfo::imgBar))
        bar->setScaleX(prosperityScale(p.curprosperity(), p.totalprosperity()));
    const std::pair<NodeName, int> captions[] = {
        {nodes::PopupChatPlayerInfo::btnWrite, txt::mail::WriteMail2},
        {nodes::PopupChatPlayerInfo::btnChat, txt::social::Chat},
        {nodes::PopupChatPlayerInfo::btnBlock, blocked_ ? txt::social::Unblock : txt::social::Block},
        {nodes::PopupChatPlayerInfo::btnFollow, txt::social::Follow},
        {nodes::PopupChatPlayerInfo::btnCloseCard, txt::common::Cancel}};
    for (const auto& [button, id] : captions)
        if (auto b = child<engine::ui::Button>(button)) b->setTitleText(TT(id).text());
    // Has to come after the captions, because it fits the title that the loop has just set.
    UtilTools::btnTitleInWidth(child<engine::ui::Button>(nodes::PopupChatPlayerInfo::btnChat), 110);
}

void ChatPlayerCard::close() { removeFromParent(); }

void ChatPlayerCard::writeMail() {
    LayerManager::createLayer("MailComposeLayer", nullptr, engine::Value::list());
    close();
}

void ChatPlayerCard::toggleBlock() {
    const auto& p = *info_;
    const bool blocked = blocked_;
    // Copied before close(), which may free the card together with info_. The callback below
    // captures these copies and no member, so it can run long after the card is gone.
    const int id = p.id(), level = p.level(), photo = p.photo();
    const std::string who = p.name();
    close();
    auto box = LayerManager::createModal(
        "Popup11", engine::Value::record({{"str", TT(blocked ? txt::social::Unblock2 : txt::social::BlockChat).text() +
                                                      who + TT(txt::social::Question).text()},
                                          {"btnVisible", true}}));
    // The request waits for the player's confirmation. Its direction is the one shown in the
    // question, not looked up again.
    if (auto* confirm = dynamic_cast<MessageBox*>(box.get()))
        confirm->setSureCall([=] {
            if (blocked) ProtoBuilder::sendC2SRemoveFromBlackList(id);
            else ProtoBuilder::sendC2SAdd2BlockList(id, level, photo, who);
        });
}

// Friends and players already followed are turned away before the cooldown is looked at, so they
// get the more precise notice. The card stays open in every case.
void ChatPlayerCard::follow() {
    const auto& p = *info_;
    Player& player = Player::instance();
    if (PlayerRules::isFriend(player, p.id()))
        return void(LayerManager::createNotice({TT(txt::social::FriendsAlready)}));
    if (PlayerRules::isConcerned(player, p.id()))
        return void(LayerManager::createNotice({TT(txt::social::FollowPlayerAlready)}));
    // The time must be past the cooldown: at a cooldown of 100, time 100 still waits and 101
    // sends.
    if (player.getServerTime() > player.serverCoolDownTime.addConcernCoolDown) {
        LayerManager::createNotice({TT(txt::social::RequestSent)});
        ProtoBuilder::sendC2SSocialAddConcern(engine::Value(static_cast<std::int64_t>(p.id())));
    } else {
        LayerManager::createNotice({TT(txt::common::WaitMomentFollowingAgain)});
    }
}

void ChatPlayerCard::chatInPrivate() {
    const auto& p = *info_;
    // The window already shows this conversation, so closing the card is enough.
    if (window_ && window_->channelType() == mdl::TalkChannelType::PRIVATECHANNEL && window_->peerId() == p.id())
        return close();
    // An offline player gets a notice, and the card stays open for the other buttons.
    if (!p.ingame()) return void(LayerManager::createNotice({TT(txt::social::PlayerOffline)}));
    const std::string who = p.name();
    const int id = p.id();
    close();
    // The keys are those that ChatLayer's constructor reads. The copies above are needed because
    // the card may be gone by now.
    LayerManager::createLayer(
        "ChatLayer", nullptr,
        engine::Value::record(
            {{"name", who}, {"playerId", id}, {"channelType", mdl::TalkChannelType::PRIVATECHANNEL}}));
}

}  // namespace korvane
