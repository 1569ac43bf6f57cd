/*
 * Builds a list of chat channel rows and keeps them current from the talk manager held by Player.
 * The constructor makes the world and legion rows; refresh adds private rows as conversations turn
 * up, then redraws badges and latest messages, and every unread event runs it again. Two ways lead
 * on to ChatLayer: a tap on a row, and a name search whose reply arrives later as an event.
 * searching_ ties that reply to the request, so a reply this layer did not ask for is dropped.
 * Both event handlers are subscribed only between onEnter and onExit.
 */
#include "src/features/chat/ChooseChatLayer.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/chat/ChatRules.h"
#include "src/features/chat/components/ChatRichNode.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/SocialRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ChooseChatChannelNode.h"
#include "src/ui/layout_nodes/ChooseChatLayer.h"

namespace korvane {

namespace {

namespace TC = mdl::TalkChannelType;
using engine::ui::TouchEventType;

using viewnodes::under;

std::string clockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

// A count of 0 gives an empty text, which hides the image and with it the label beneath; 5 shows 5
// and 120 shows 99+. A row without the image is left alone.
void badge(const engine::ui::Widget& row, std::int64_t count) {
    auto img = under<engine::Node>(row, nodes::ChooseChatChannelNode::imgUnread);
    if (!img) return;
    const std::string text = ChatRules::badgeText(count);
    img->setVisible(!text.empty());
    if (auto label = under<engine::ui::Text>(*img, nodes::ChooseChatChannelNode::labUnread)) label->setString(text);
}

// Returns early for a null list, an empty one or a null last entry, and the row's texts then stay
// as they are. Private rows pass withSender as false and get an empty sender label, as their name
// label already carries the peer.
void showLatest(engine::ui::Widget& row, const ChatList* list, bool withSender) {
    if (!list || list->empty() || !list->back()) return;
    const auto& last = *list->back();
    if (auto sender = under<engine::ui::Text>(row, nodes::ChooseChatChannelNode::labSender))
        sender->setString(withSender ? last.sendplayername() + ":" : std::string());
    if (auto time = under<engine::ui::Text>(row, nodes::ChooseChatChannelNode::labTime)) time->setString(clockNow());
    auto slot = under<engine::Node>(row, nodes::ChooseChatChannelNode::pnlMsg);
    if (!slot) return;
    // refresh runs on every unread change, so the body drawn last time has to go first; otherwise
    // the new one would be laid over it.
    slot->removeAllChildren();
    const auto decoded = ChatHelper::jsonToTable(last.msg()).value_or(ChatHelper::placeholderMessage());
    auto rich = buildChatRichNode(ChatHelper::createChatRichText(decoded.msg));
    // Anchored by its top-left corner at the slot's full height, the body starts at the top edge
    // and grows downwards whatever its own height is.
    rich.node->setAnchorPoint({0, 1});
    rich.node->setPosition(0, slot->getContentSize().height);
    slot->addChild(rich.node);
}

}  // namespace

ChooseChatLayer::ChooseChatLayer(const engine::Value&) : ViewBase("ChooseChatLayer.csb") {
    onTap(nodes::ChooseChatLayer::btnClose, [this] { close(); });
    onTap(nodes::ChooseChatLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::ChooseChatLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::ChooseChatLayer::btnSearch, [this] { search(); });
    list_ = child<engine::ui::ListView>(nodes::ChooseChatLayer::list);
    input_ = child<engine::ui::TextField>(nodes::ChooseChatLayer::inputBox);
    if (input_) input_->setPlaceHolder(TT(txt::social::PlayerName).text());
    if (auto title = child(nodes::ChooseChatLayer::btnTitle))
        if (auto label = under<engine::ui::Text>(*title, nodes::ChooseChatLayer::Text_1))
            label->setString(TT(txt::social::ChatChannels).text());
    if (auto b = child<engine::ui::Button>(nodes::ChooseChatLayer::btnSearch))
        b->setTitleText(TT(txt::social::Search).text());
    if (list_) {
        // Any touch on the list closes the keyboard, below the rows too; a row's own touch closes it first.
        list_->addTouchEventListener([this](engine::ui::Widget*, TouchEventType) {
            if (input_) input_->detachWithIME();
        });
        // The two fixed rows go into an emptied list before refresh adds private ones, which keeps
        // world first, legion second and conversations after them.
        list_->removeAllItems();
        world_ = makeRow(TC::WORLDCHANNEL, 0);
        guild_ = makeRow(TC::GUILDCHANNEL, 0);
    }
    refresh();
}

void ChooseChatLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(EventChatUnreadNumChange, &ChooseChatLayer::onUnread, this);
    events_.on(svr::S2C_SEARCH_PLAYER_BY_NAME, &ChooseChatLayer::onSearch, this);
}

void ChooseChatLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Makes one row, appends it to the list and returns it; list_ must not be null. The layout sits in
// a cell of 620 by 130, so if it fails to load, an empty row of the same size still takes its
// place and still answers taps. peerId matters only for private rows; the fixed ones pass 0.
std::shared_ptr<engine::ui::Widget> ChooseChatLayer::makeRow(int channelType, int peerId) {
    auto content = engine::ui::LayoutReader::tryLoad("ChooseChatChannelNode.csb");
    auto cell = engine::ui::Layout::create();
    cell->setContentSize({620, 130});
    if (content) cell->addChild(content);
    auto& talk = Player::instance().talkMgr;
    auto icon = under<engine::ui::ImageView>(*cell, nodes::ChooseChatChannelNode::imgIcon);
    auto name = under<engine::ui::Text>(*cell, nodes::ChooseChatChannelNode::labName);
    if (channelType == TC::WORLDCHANNEL) {
        if (icon) icon->loadTexture("WorldChannelIcon.png", engine::ui::ImageSource::Frame);
        if (name) name->setString(TT(txt::homelayer::World).text());
    } else if (channelType == TC::GUILDCHANNEL) {
        if (icon) icon->loadTexture("GroupChannelIcon.png", engine::ui::ImageSource::Frame);
        if (name) name->setString(TT(txt::home::Legion).text());
    } else {
        int photo = 0, decoration = 0;
        // Zero counts as no stored photos: the head icon is used instead, or 0 without one, and
        // decoration stays 0, so no frame is drawn. Otherwise 203 splits into photo 3 and
        // decoration 2, whose frame is scaled to 0.8, while 304 gives photo 4 and decoration 3 at
        // full scale.
        if (const int photos = talk.getPrivateChatPhotos(peerId); photos != 0) {
            const auto parts = ChatRules::splitPhotos(photos);
            photo = parts.photo;
            decoration = parts.decoration;
        } else {
            photo = ChatRules::splitPhotos(talk.getPrivateChatHeadIcon(peerId).value_or(0)).photo;
        }
        if (icon) {
            icon->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(photo)) + ".png",
                              engine::ui::ImageSource::Frame);
            if (decoration > 0)
                if (auto frame = UtilTools::getSubPhoto(decoration)) {
                    auto deco = engine::ui::ImageView::create(*frame, engine::ui::ImageSource::Frame);
                    deco->setScale(decoration <= 2 ? 0.8f : 1.0f);
                    deco->setPosition(50, 100);
                    icon->addChild(deco);
                }
        }
        if (name) name->setString(talk.getPrivateChatName(peerId).value_or(""));
        // This entry tells refresh that the peer has its row; without it each refresh would append
        // another.
        privates_[peerId] = cell;
    }
    cell->setTouchEnabled(true);
    cell->setSwallowTouches(false);
    // Channel and peer are captured by value, so a tap opens the right chat wherever the row
    // stands in the list. The tap counts on Ended; Began already closes the keyboard.
    cell->addTouchEventListener([this, channelType, peerId](engine::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Began && input_) input_->detachWithIME();
        if (type == TouchEventType::Ended) openRow(channelType, peerId);
    });
    list_->pushBackCustomItem(cell);
    return cell;
}

// Missing private rows are made first, so the badge and message loops over privates_ also cover
// the ones just added. Existing rows are reused, not rebuilt.
void ChooseChatLayer::refresh() {
    if (!list_) return;
    auto& talk = Player::instance().talkMgr;
    Player& player = Player::instance();
    if (world_) badge(*world_, talk.getWorldUnreadNum());
    if (guild_) badge(*guild_, talk.getGuildUnreadNum());
    for (const auto& [peer, chat] : talk.getPrivateArray()) {
        if (!chat.name && !chat.headIcon && !chat.playerId) continue;
        // Blocked peers and peers that already have a row are passed over. makeRow inserts into
        // privates_, not into the array walked here.
        if (player.isInBlackList(peer) || privates_.contains(peer)) continue;
        makeRow(TC::PRIVATECHANNEL, peer);
    }
    for (const auto& [peer, row] : privates_) badge(*row, talk.getPrivateUnreadNum(peer));
    if (world_) showLatest(*world_, &talk.getWorldChatList(), true);
    if (guild_) showLatest(*guild_, &talk.getGuildChatList(), true);
    for (const auto& [peer, row] : privates_) showLatest(*row, talk.getPrivateChatList(peer), false);
    list_->refreshView();
}

void ChooseChatLayer::openRow(int channelType, int peerId) {
    const auto& info = Player::instance().charInfo;
    if (channelType == TC::GUILDCHANNEL && (!info || info->guildid() == 0)) {
        LayerManager::createNotice({TT(txt::task::JoinLegionFirst)});
        return;
    }
    UtilTools::playSoundByName("click");
    engine::Value args;
    if (channelType == TC::WORLDCHANNEL)
        args = engine::Value::record({{"name", TT(txt::homelayer::World).text()}, {"channelType", TC::WORLDCHANNEL}});
    else if (channelType == TC::GUILDCHANNEL)
        args = engine::Value::record({{"name", TT(txt::home::Legion).text()}, {"channelType", TC::GUILDCHANNEL}});
    else
        args = engine::Value::record({{"name", Player::instance().talkMgr.getPrivateChatName(peerId).value_or("")},
                                      {"playerId", peerId},
                                      {"channelType", TC::PRIVATECHANNEL}});
    LayerManager::createLayer("ChatLayer", nullptr, args);
}

// An empty name, or a missing input, ends in a notice before any request. Otherwise the loading
// cover goes up and searching_ is set; onSearch undoes both when the reply comes.
void ChooseChatLayer::search() {
    const std::string name = input_ ? input_->getString() : std::string();
    if (name.empty()) {
        LayerManager::createNotice({TT(txt::social::TypeNameSearch)});
        return;
    }
    if (input_) input_->detachWithIME();
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSearchPlayerByName(name, true);
    searching_ = true;
}

void ChooseChatLayer::close() {
    if (input_) input_->detachWithIME();
    LayerManager::removeLayer("ChooseChatLayer");
}

void ChooseChatLayer::onUnread(EventDispatcher&, const EventDispatcher::Args&) { refresh(); }

void ChooseChatLayer::onSearch(EventDispatcher&, const EventDispatcher::Args& a) {
    if (!searching_) return;
    // The flag and the loading cover are cleared before the reply is examined, so no early return
    // below can leave them behind.
    searching_ = false;
    LayerManager::removeLoading();
    // An event without arguments gives a null reply and ends like an empty result, in the
    // no-player notice. Only the first player found is used, and a chat opens only if that player
    // is in game.
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::SearchPlayerResultsProto>();
    if (!reply || reply->players_size() == 0) {
        LayerManager::createNotice({TT(txt::social::NoPlayer)});
        return;
    }
    const auto& found = reply->players(0);
    if (!found.ingame()) {
        LayerManager::createNotice({TT(txt::social::PlayerNotInGame)});
        return;
    }
    LayerManager::createLayer(
        "ChatLayer", nullptr,
        engine::Value::record(
            {{"name", found.name()}, {"playerId", found.playerid()}, {"channelType", TC::PRIVATECHANNEL}}));
}

}  // namespace korvane
