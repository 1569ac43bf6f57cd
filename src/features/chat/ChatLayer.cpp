/*
 * Shows one chat channel as a list of bubbles and sends the line typed below it. The constructor
 * wires the widgets and fills the list from the player's talk manager, which stays the source of
 * truth. A stored message arrives through the hook set in installHooks, marks a sync as due and is
 * turned into bubbles by syncBubbles. list_ and bubbles_ hold the same bubbles in the same order,
 * so code that changes one must change the other. Taps on links go through listTouchEnded to
 * openLink, and server replies are matched against the awaited ids or the mail flag before
 * anything opens.
 */
#include "src/features/chat/ChatLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/chat/ChatPlayerCard.h"
#include "src/features/chat/ChatRules.h"
#include "src/features/chat/components/ChatBubble.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ChatBlockItemNode.h"
#include "src/ui/layout_nodes/TalkingLayer.h"
#include "src/net/requests/ChatRequests.h"
#include "src/net/requests/MailRequests.h"
#include "src/net/requests/SocialRequests.h"

namespace korvane {

namespace {

namespace TC = mdl::TalkChannelType;
namespace MT = mdl::MailType;
using engine::ui::TouchEventType;

// World and legion fall back to a translated title when no name was given, while a private chat
// shows the name as it is, even an empty one. An unknown channel gets the general chat title.
std::string titleOf(int channel, const std::string& name) {
    switch (channel) {
        case TC::WORLDCHANNEL: return name.empty() ? TT(txt::homelayer::World).text() : name;
        case TC::GUILDCHANNEL: return name.empty() ? TT(txt::home::Legion).text() : name;
        case TC::PRIVATECHANNEL: return name;
        default: return TT(txt::social::Chat2).text();
    }
}

// Maps a report type to the registry name of the screen that shows it. A type without a screen
// gives an empty string, which showSharedMail takes as nothing to open.
std::string mailScreen(int type) {
    switch (type) {
        case MT::AttackerMineReport:
        case MT::AttackerPlayerBaseReport:
        case MT::DefendMineReport:
        case MT::DefendPlayerBaseReport: return "MailReportLayer";
        case MT::SpyReport: return "MailSpyReportLayer";
        case MT::LadderPVPAttackerReport:
        case MT::LadderPVPDefenderReport: return "MailPVPBattleReportLayer";
        case MT::AttackCastleWarReport:
        case MT::DefendCastleWarReport: return "EmpireBldgReport";
        default: return {};
    }
}

// The point is moved into the node's own space, so the test is against a box that starts at 0,0.
// The edges count as inside: on a node 100 wide, a local x of 100 hits and 100.5 misses.
bool contains(const engine::Node& node, engine::Vec2 screenPoint) {
    const auto local = node.convertToNodeSpace(screenPoint);
    const auto s = node.getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

}  // namespace

// The arguments are optional: without them the window opens on the world channel with peer 0 and
// no name. The order below matters, because list_ and input_ must be looked up before the
// listeners and the first fill that use them.
ChatLayer::ChatLayer(const engine::Value& args) : ViewBase("TalkingLayer.csb") {
    channelType_ = static_cast<int>(args["channelType"].asInt(TC::WORLDCHANNEL));
    peerId_ = static_cast<int>(args["playerId"].asInt(0));
    name_ = args["name"].isText() ? args["name"].asText() : std::string();
    for (auto node : {nodes::TalkingLayer::btnClose, nodes::TalkingLayer::btnTitle})
        onTap(node, [this] { closeAll(); });
    // The handler captures nothing, so it does not depend on the window that it removes in its
    // last step.
    onTap(nodes::TalkingLayer::btnBack, [] {
        LayerManager::createLayer("ChooseChatLayer");
        LayerManager::removeLayer("ChatLayer");
    });
    onTap(nodes::TalkingLayer::btnBlackList, [this] { showBlackList(); });
    onTap(nodes::TalkingLayer::btnShut, [this] {
        if (auto panel = child(nodes::TalkingLayer::pnlBlackList)) panel->setVisible(false);
    });
    onTap(nodes::TalkingLayer::btnFace, [this] { setFacePanelShown(!facePanelShown()); });
    onTap(nodes::TalkingLayer::btnSend, [this] { send(); });
    // The token is copied into the handler because the loop's face reference is gone by the time
    // of a tap. input_ is read at the tap, which is why it may be looked up further down.
    for (const auto& face : ChatHelper::faceNames())
        onTap(NodeName{"TalkingLayer", face.button}, [this, token = face.token] {
            if (facePanelShown() && input_) input_->setString(input_->getString() + std::string(token));
        });
    list_ = child<engine::ui::ListView>(nodes::TalkingLayer::list);
    blackList_ = child<engine::ui::ListView>(nodes::TalkingLayer::blackList);
    if (blackList_) blackList_->removeAllItems();
    input_ = child<engine::ui::TextField>(nodes::TalkingLayer::inputBox);
    if (auto title = child(nodes::TalkingLayer::btnTitle))
        if (auto label = viewnodes::under<engine::ui::Text>(*title, nodes::TalkingLayer::Text_1))
            label->setString(titleOf(channelType_, name_));
    if (auto b = child<engine::ui::Button>(nodes::TalkingLayer::btnSend)) b->setTitleText(TT(txt::mail::Send).text());
    if (auto b = child<engine::ui::Button>(nodes::TalkingLayer::btnBlackList))
        b->setTitleText(TT(txt::social::BlackList).text());
    if (auto b = child<engine::ui::Button>(nodes::TalkingLayer::btnShut))
        b->setTitleText(TT(txt::common::Cancel).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::TalkingLayer::labBlackTitle), TT(txt::social::BlackList).text());
    if (input_) {
        input_->setPlaceHolder(TT(txt::social::TapType2).text());
        // Any event other than attach or detach copies the typed text to the echo label, but just
        // while that label is visible. onKeyboard decides when it is.
        input_->addEventListener([this](engine::ui::TextField*, engine::ui::TextField::EventType type) {
            using E = engine::ui::TextField::EventType;
            if (type == E::AttachWithIME) onKeyboard(true);
            else if (type == E::DetachWithIME) onKeyboard(false);
            else if (auto echo = child<engine::ui::Text>(nodes::TalkingLayer::labEcho); echo && echo->isVisible())
                echo->setString(input_->getString());
        });
    }
    // Every touch that ends on the list closes the keyboard and the face panel, away from the bubbles (an
    // empty list too); a bubble's own end, which comes first, may then act on its links.
    if (list_)
        korvane::onTap(*list_,
                       [this] {
                           if (input_) input_->detachWithIME();
                           setFacePanelShown(false);
                       },
                       {.clickSound = false});
    if (auto background = child<engine::ui::Widget>(nodes::TalkingLayer::Panel_1))
        background->addTouchEventListener([this](engine::ui::Widget*, TouchEventType type) {
            if (type == TouchEventType::Began) setFacePanelShown(false);
        });
    // A hardware keyboard's Enter sends, typing or not.
    auto keys = engine::EventListenerKeyboard::create();
    // Enter is stopped here so that listeners further down do not act on it too. Other keys pass
    // through untouched.
    keys->onKeyPressed = [this](engine::KeyCode key, engine::Event& event) {
        if (key != engine::KeyCode::Enter) return;
        event.stopPropagation();
        send();
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
    // The badge stays hidden until an unread event reaches recomputeBadge or setUnreadNum is
    // called, since the constructor computes no count for it.
    if (auto badge = child(nodes::TalkingLayer::imgUnread)) badge->setVisible(false);
    updateFromTalkManager();
    // Set after the first fill on purpose: finishUpdate clears this flag, so setting it earlier
    // would lose it. The next update therefore scrolls down as well, wherever the list then
    // stands.
    scrollToBottom_ = true;
    if (list_) list_->jumpToBottom();
}

// Subscriptions are made on entering and dropped in onExit, so a window that is off the scene gets
// no replies and one that enters again is not subscribed twice.
void ChatLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_OTHERPLAYERINFO, &ChatLayer::onPlayerInfo, this);
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &ChatLayer::onGuildBrief, this);
    events_.on(svr::S2C_SHARED_MAIL_REPORT_INFO, &ChatLayer::onSharedMail, this);
    events_.on(svr::S2C_TALK_FAILED, &ChatLayer::onTalkFailed, this);
    events_.on(EventChatUnreadNumChange, &ChatLayer::onUnread, this);
}

// The keyboard is detached here too, so that it does not stay attached to a text field whose
// window has left the scene.
void ChatLayer::onExit() {
    events_.clear();
    if (input_) input_->detachWithIME();
    ViewBase::onExit();
}

// The hook holds no window. It looks up the live one at each call, so a message stored while no
// chat is open does nothing here.
void ChatLayer::installHooks() {
    Player::instance().hooks.refreshChatScreen = [] {
        if (auto chat = std::dynamic_pointer_cast<ChatLayer>(LayerManager::live("ChatLayer")))
            chat->takeStoredMessages();
    };
}

// Reading the list also marks it as read, so call this just for a channel that is on screen. The
// world channel clears the system count as well, because both are shown together. Null means there
// is no list to show, and callers must check for it.
const ChatList* ChatLayer::channelMessages() {
    auto& talk = Player::instance().talkMgr;
    switch (channelType_) {
        case TC::WORLDCHANNEL:
            talk.cleanWorldUnread();
            talk.cleanSystemUnread();
            return &talk.getWorldChatList();
        case TC::GUILDCHANNEL: talk.cleanGuildUnread(); return &talk.getGuildChatList();
        case TC::PRIVATECHANNEL: {
            const ChatList* messages = talk.getPrivateChatList(peerId_);
            talk.cleanPrivateUnreadNum(peerId_);
            return messages;
        }
        default: return nullptr;
    }
}

// Appends one bubble at the end of both list_ and bubbles_. The caller must have checked that
// list_ and the message are not null, and should call finishUpdate after the last one.
void ChatLayer::addBubble(const TalkMessagePtr& m) {
    const auto& info = Player::instance().charInfo;
    const int cid = info ? info->cid() : 0;
    // The player's own messages go to the right. Without character info the id compared is 0.
    const auto style = m->sendplayerid() == cid ? ChatBubble::Style::NormalRight : ChatBubble::Style::NormalLeft;
    auto bubble = ChatBubble::create(style, m);
    // Just notes whose card is awaited, so that onPlayerInfo accepts the reply. No request is sent
    // from this handler.
    bubble->onCardAsked = [this](int playerId) { awaitedCard_ = playerId; };
    bubble->setTouchEnabled(true);
    // The touch has to travel on to the list behind the bubble, whose own tap handler closes the
    // keyboard and the face panel.
    bubble->setSwallowTouches(false);
    // The listener is stored in the bubble itself, so capturing the shared pointer would make the
    // bubble own itself and keep it alive for good.
    auto* raw = bubble.get();
    // The panel hides as the touch begins, but the tap's end must still know it was there.
    bubble->addTouchEventListener([this, raw](engine::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Began) {
            touchBeganOverFacePanel_ = facePanelShown();
            setFacePanelShown(false);
        } else if (type == TouchEventType::Ended) {
            listTouchEnded(raw->getTouchEndPosition());
        } else if (type == TouchEventType::Cancelled) {
            // A cancelled touch does not reach listTouchEnded, which is where the flag is
            // otherwise reset.
            touchBeganOverFacePanel_ = false;
        }
    });
    list_->pushBackCustomItem(bubble);
    bubbles_.push_back(std::move(bubble));
}

// The list is laid out again before scrolling, so that the bottom it scrolls to includes the new
// bubbles. It follows new messages if the reader was already at the bottom or a scroll was asked
// for. That request is good for one update.
void ChatLayer::finishUpdate(bool atBottom) {
    list_->refreshView();
    if (scrollToBottom_ || atBottom) list_->scrollToBottom(0.1f);
    scrollToBottom_ = false;
}

void ChatLayer::updateFromTalkManager() {
    if (!list_) return;
    // A sync that is already scheduled finds the flag cleared and does nothing, as this rebuild
    // covers its messages.
    syncDue_ = false;
    // Measured before the items go, since clearing the list loses the scroll position. An empty
    // list counts as being at the bottom, and 99.9 leaves room for rounding.
    const bool atBottom = list_->getItems().empty() || list_->getScrolledPercentVertical() >= 99.9f;
    list_->removeAllItems();
    bubbles_.clear();
    const ChatList* messages = channelMessages();
    if (!messages) return;
    for (const auto& m : *messages)
        if (m) addBubble(m);
    finishUpdate(atBottom);
}

void ChatLayer::takeStoredMessages() {
    if (!list_) return;
    // The channel's unread count is cleared at once, as the window shows the channel; the bubbles follow
    // once before the next frame is drawn, however many messages came meanwhile.
    channelMessages();
    if (syncDue_) return;
    syncDue_ = true;
    // The flag above keeps this to one pending call. If bubbles() syncs earlier, the scheduled
    // call returns at once.
    scheduleOnce([this](float) { syncBubbles(); }, "takeStoredMessages", 0);
}

const std::vector<std::shared_ptr<ChatBubble>>& ChatLayer::bubbles() {
    syncBubbles();
    return bubbles_;
}

// Brings the bubbles in line with the store without rebuilding those still shown. It does nothing
// unless takeStoredMessages has marked a sync as due.
void ChatLayer::syncBubbles() {
    if (!syncDue_ || !list_) return;
    syncDue_ = false;
    const bool atBottom = list_->getItems().empty() || list_->getScrolledPercentVertical() >= 99.9f;
    const ChatList* messages = channelMessages();
    // Without a stored list the full rebuild is used, which empties list_ and bubbles_ and stops
    // there.
    if (!messages) return updateFromTalkManager();
    // The store only appends and drops its oldest: the bubbles shown are a run of it that may have lost its
    // head. Those that went are removed, the messages after the last shown get bubbles; the rest stay built.
    std::vector<TalkMessagePtr> stored;
    for (const auto& m : *messages)
        if (m) stored.push_back(m);
    // Finds the smallest number of leading bubbles to drop so that the rest match the start of the
    // store. With bubbles A B C and stored B C D, gone 0 fails as A is not B, and gone 1 matches B
    // C. A is then removed and D added. If nothing matches, gone ends at the bubble count and the
    // whole list is built anew.
    std::size_t gone = 0;
    for (; gone < bubbles_.size(); ++gone) {
        const std::size_t kept = bubbles_.size() - gone;
        // More bubbles than stored messages cannot match, and skipping them also keeps stored[j]
        // in range.
        if (kept > stored.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < kept && same; ++j) same = bubbles_[gone + j]->message() == stored[j];
        if (same) break;
    }
    // Removing index 0 moves the next item to the front, so the same index serves for the whole
    // run. The erase below must drop the same number from bubbles_.
    for (std::size_t k = 0; k < gone; ++k) list_->removeItem(0);
    bubbles_.erase(bubbles_.begin(), bubbles_.begin() + static_cast<long>(gone));
    for (std::size_t j = bubbles_.size(); j < stored.size(); ++j) addBubble(stored[j]);
    finishUpdate(atBottom);
}

void ChatLayer::setUnreadNum(std::int64_t count) {
    auto badge = child(nodes::TalkingLayer::imgUnread);
    if (!badge) return;
    // The rule returns the text to show, and an empty text hides the badge.
    const std::string text = ChatRules::badgeText(count);
    badge->setVisible(!text.empty());
    if (auto label = viewnodes::under<engine::ui::Text>(*badge, nodes::TalkingLayer::labUnread)) label->setString(text);
}

// The peer's own count goes in beside the total of all private chats, so the rule can tell this
// conversation from the others.
void ChatLayer::recomputeBadge() {
    const auto& t = Player::instance().talkMgr;
    ChatRules::Unread u{t.getWorldUnreadNum(), t.getGuildUnreadNum(), t.getAllPrivateUnreadNum(),
                        t.getPrivateUnreadNum(peerId_)};
    setUnreadNum(ChatRules::windowBadge(channelType_, u));
}

void ChatLayer::send() {
    setFacePanelShown(false);
    const std::string line = input_ ? input_->getString() : std::string();
    const auto& info = Player::instance().charInfo;
    // Without character info the level counts as 0.
    const auto outcome = ChatRules::sendOutcome(channelType_, line, info ? info->lv() : 0);
    // An empty line leaves before the field is touched. The other outcomes run on to the end,
    // where the field is cleared and the keyboard closed.
    if (outcome == ChatRules::SendOutcome::Empty) {
        LayerManager::createNotice({TT(txt::social::TypeSomethingFirst)});
        return;
    }
    // The target is the legion's id, the peer's id, or 0 for other channels.
    int target = 0;
    if (channelType_ == TC::GUILDCHANNEL) target = info ? info->guildid() : 0;
    else if (channelType_ == TC::PRIVATECHANNEL) target = peerId_;
    const std::string message = ChatHelper::handleSendMsg(line);
    // No bubble is added here: the message shows once the store files it. The flag then scrolls it
    // into view even if the reader had scrolled up.
    scrollToBottom_ = true;
    if (outcome == ChatRules::SendOutcome::LevelTooLow)
        LayerManager::createNotice({TT(txt::common::ReachCommanderLevel15)});
    else ProtoBuilder::sendC2STalk(channelType_, message, target);
    if (input_) {
        input_->setString("");
        input_->detachWithIME();
    }
}

void ChatLayer::listTouchEnded(engine::Vec2 at) {
    if (input_) input_->detachWithIME();
    // A tap that closes the face panel must not open a link as well. With the panel open, the
    // touch's beginning sets the flag and hides the panel, so at the end facePanelShown() is false
    // and the flag alone stops the tap.
    const bool panelWasShown = facePanelShown() || touchBeganOverFacePanel_;
    touchBeganOverFacePanel_ = false;
    if (panelWasShown) {
        setFacePanelShown(false);
        return;
    }
    // Uses bubbles_ rather than bubbles(), so the hit test runs on what is on screen and does not
    // sync in the middle of a touch. Records and nodes are paired by index, up to the shorter of
    // the two.
    for (const auto& bubble : bubbles_) {
        const auto records = bubble->getChatButtonTextButtons();
        const auto& nodes = bubble->linkNodes();
        for (std::size_t i = 0; i < records.size() && i < nodes.size(); ++i)
            if (nodes[i] && contains(*nodes[i], at)) openLink(records[i].msg);
    }
}

void ChatLayer::requestPlayerCard(int playerId) {
    // The id is noted before the request goes out, because onPlayerInfo drops a reply that nobody
    // awaits. That handler also takes the loading sign away.
    awaitedCard_ = playerId;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetOtherPlayerInfo(playerId);
}

void ChatLayer::openLink(const ChatHelper::ChatElement& element) {
    using K = ChatHelper::LinkTarget::Kind;
    const auto target = ChatHelper::linkTarget(element);
    switch (target.kind) {
        case K::Player: requestPlayerCard(static_cast<int>(target.id)); break;
        case K::Mail: {
            // A report already held is shown at once. Otherwise the flag lets onSharedMail open
            // the reply.
            if (auto mail = Player::instance().mailMgr.getSharedMail(target.id)) {
                showSharedMail(mail);
            } else {
                waitingForMail_ = true;
                ProtoBuilder::sendC2SGetSharedMailDetailInfo(target.id);
            }
            break;
        }
        case K::Plane: {
            auto args = engine::Value::record({{"count", 0}, {"from", "ChatLayer"}, {"id", target.id}});
            if (target.attrInc) {
                // The list is passed on when the link carries one. Without it the key is left out
                // altogether.
                auto list = engine::Value::list();
                for (double v : *target.attrInc) list.push(v);
                args["attrInc"] = list;
            }
            LayerManager::createModal("TankDetailLayer", args);
            break;
        }
        case K::General: {
            // The id comes from a chat message, so it is looked up first. An id with no row is
            // logged and opens no card.
            if (!GConfig::getConfig("GeneralConfig").byKey(target.id)) {
                engine::log().info("ChatLayer: general link {} names no general", target.id);
                break;
            }
            auto card = LayerManager::createModal("GeneralPropertyLayer", engine::Value(target.id));
            // The card is put in a mode without operations, as it was reached through a chat link
            // and not from the player's own generals.
            if (auto* general = dynamic_cast<generals::GeneralPropertyLayer*>(card.get())) general->setCannotOperate();
            break;
        }
        case K::GuildWanted:
            awaitedGuild_ = static_cast<int>(target.id);
            LayerManager::showLoading();
            Player::instance().guildInfo.requestGuildBrifByGuildId(static_cast<int>(target.id));
            break;
        case K::None: break;
    }
}

void ChatLayer::showSharedMail(const std::shared_ptr<proto::MailProto>& mail) {
    // onSharedMail passes null when the reply carries no mail.
    if (!mail) return;
    const std::string screen = mailScreen(mail->type());
    if (screen.empty()) {
        engine::log().info("ChatLayer: shared mail {} of type {} opens nothing", mail->mailid(), mail->type());
        return;
    }
    auto view = LayerManager::createLayer(screen, nullptr, engine::Value(engine::MessagePtr(mail)));
    // A shared report is somebody's: its operations are greyed. A view still to come logs it.
    if (auto* report = dynamic_cast<SharedReportView*>(view.get())) report->setOperateButtonsDisable();
    else engine::log().debug("ChatLayer: shared mail {} shown in {}", mail->mailid(), screen);
}

// Rebuilds the rows from the character info at each opening. Without a black list the panel still
// opens, just empty.
void ChatLayer::showBlackList() {
    setFacePanelShown(false);
    auto panel = child(nodes::TalkingLayer::pnlBlackList);
    if (!panel || !blackList_) return;
    blackList_->removeAllItems();
    const auto& info = Player::instance().charInfo;
    if (info && info->has_blacklist()) {
        for (const auto& blocked : info->blacklist().blockedplayers()) {
            // The cell gives the list a fixed size to lay out, with the loaded row as its child.
            // If the row fails to load, the cell is dropped and the loop goes on with the next
            // player.
            auto cell = engine::ui::Layout::create();
            cell->setContentSize({635, 130});
            auto row = engine::ui::LayoutReader::tryLoad("ChatBlockItemNode.csb");
            if (!row) continue;
            cell->addChild(row);
            if (auto head = viewnodes::under<engine::ui::ImageView>(*row, nodes::ChatBlockItemNode::imgHead))
                head->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(blocked.playericon())) + ".png",
                                  engine::ui::ImageSource::Frame);
            if (auto name = viewnodes::under<engine::ui::Text>(*row, nodes::ChatBlockItemNode::labName))
                name->setString(blocked.name() + "[lv" + std::to_string(blocked.level()) + "]");
            if (auto cancel = viewnodes::under<engine::ui::Button>(*row, nodes::ChatBlockItemNode::btnCancel)) {
                cancel->setTitleText(TT(txt::social::Cancel).text());
                // Id and name are copied, since the entry belongs to the character info and may
                // have changed by the time the button is tapped.
                const int id = blocked.playerid();
                const std::string who = blocked.name();
                korvane::onTap(*cancel, [this, id, who] {
                    if (auto p = child(nodes::TalkingLayer::pnlBlackList)) p->setVisible(false);
                    auto box = LayerManager::createModal(
                        "Popup11", engine::Value::record({{"str", TT(txt::social::Unblock2).text() + who +
                                                                      TT(txt::social::Question).text()},
                                                          {"btnVisible", true}}));
                    // Nothing is sent until the player confirms. The callback holds just the id,
                    // so it does not need this window to be open still.
                    if (auto* confirm = dynamic_cast<MessageBox*>(box.get()))
                        confirm->setSureCall([id] { ProtoBuilder::sendC2SRemoveFromBlackList(id); });
                });
            }
            blackList_->pushBackCustomItem(cell);
        }
    }
    blackList_->refreshView();
    blackList_->scrollToBottom(0.1f);
    panel->setVisible(true);
}

void ChatLayer::setFacePanelShown(bool shown) {
    if (auto panel = child(nodes::TalkingLayer::pnlFace)) panel->setVisible(shown);
}
// A layout without the panel counts as not shown.
bool ChatLayer::facePanelShown() const {
    auto panel = child(nodes::TalkingLayer::pnlFace);
    return panel && panel->isVisible();
}
bool ChatLayer::blackListShown() const {
    auto panel = child(nodes::TalkingLayer::pnlBlackList);
    return panel && panel->isVisible();
}

// The window is removed after its last use of a member. What follows is a static call, so it is
// fine for the window to be destroyed by then.
void ChatLayer::closeAll() {
    if (input_) input_->detachWithIME();
    LayerManager::removeLayer("ChatLayer");
    LayerManager::removeLayer("ChooseChatLayer");
}

void ChatLayer::onKeyboard(bool shown) {
    auto echo = child<engine::ui::Text>(nodes::TalkingLayer::labEcho);
    if (shown) {
        // The resting height is saved before the move so that hiding can restore it. With a rest
        // of 0 and a keyboard 300 high, the window goes to 300 and back to 0. When no keyboard is
        // on screen the window stays put.
        restY_ = getPosition().y;
        const auto& kb = engine::ui::SoftKeyboard::instance();
        if (kb.onScreen()) setPositionY(restY_ + kb.height());
        if (input_) input_->setPlaceHolder("|");
        // On Android a separate label repeats the typed text. Making it visible here is what lets
        // the field's listener keep it up to date.
        if (echo && UtilTools::getTargetPlatform().value_or("") == "android") {
            echo->setVisible(true);
            echo->setString(input_ ? input_->getString() : "");
        }
    } else {
        setPositionY(restY_);
        if (input_) input_->setPlaceHolder(TT(txt::social::TapType).text());
        if (echo) echo->setVisible(false);
    }
}

void ChatLayer::onPlayerInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    auto info = a.empty() ? nullptr : a[0].messageAs<proto::OtherPlayerInfoProto>();
    // Only the card this window asked for: another screen's reply never opens one here.
    if (!info || !awaitedCard_ || info->id() != *awaitedCard_) return;
    // Cleared at once, so a second reply with the same id opens nothing.
    awaitedCard_.reset();
    LayerManager::removeLoading();
    // One card at a time: a card still open gives way to the new one.
    if (auto old = card_.lock()) old->removeFromParent();
    auto card = std::make_shared<ChatPlayerCard>(std::make_shared<proto::OtherPlayerInfoProto>(*info), this);
    addChild(card, 20);
    // The scene tree owns the card and this is a weak reference, so card() gives null once the
    // card has been closed and freed.
    card_ = card;
}

void ChatLayer::onGuildBrief(EventDispatcher&, const EventDispatcher::Args& a) {
    auto brief = a.empty() ? nullptr : a[0].messageAs<proto::GuildBriefInfoProto>();
    // Matched by the legion id noted in openLink, in the same way as the player card.
    if (!brief || !awaitedGuild_ || brief->guildid() != *awaitedGuild_) return;
    awaitedGuild_.reset();
    LayerManager::removeLoading();
    LayerManager::createModal(
        "OtherGuildScan",
        engine::Value::record(
            {{"guildInfo", engine::Value(engine::MessagePtr(std::make_shared<proto::GuildBriefInfoProto>(*brief)))}}));
}

void ChatLayer::onSharedMail(EventDispatcher&, const EventDispatcher::Args& a) {
    // Matched by a flag and not by an id. It is lowered before the report opens, so later replies
    // are ignored until another link asks.
    if (!waitingForMail_) return;
    waitingForMail_ = false;
    showSharedMail(a.empty() ? nullptr : a[0].messageAs<proto::MailProto>());
}

void ChatLayer::onTalkFailed(EventDispatcher&, const EventDispatcher::Args&) {
    // Other channels show no notice for a failed message.
    if (channelType_ == TC::PRIVATECHANNEL) LayerManager::createNotice({TT(txt::social::MessageNotSent)});
}

void ChatLayer::onUnread(EventDispatcher&, const EventDispatcher::Args&) { recomputeBadge(); }

}  // namespace korvane
