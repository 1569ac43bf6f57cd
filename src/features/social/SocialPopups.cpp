/*
 * Builds two popups of player rows and changes those rows when server messages arrive. The
 * requests popup reads both its pages from Player, while the search popup takes its rows from the
 * reply handed to its constructor. A row's tag is its player's id, and that is how a later message
 * finds the row to change. A row's button only sends a request; its look changes when the matching
 * message arrives between onEnter and onExit. Both popups follow players through the same
 * cool-down check.
 */
#include "src/features/social/SocialPopups.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/layout_nodes/PopupFriendApprovals.h"
#include "src/net/requests/SocialRequests.h"
#include "src/ui/layout_nodes/PopupSocialSearchPlayerResult.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;
constexpr engine::Color4B kSocialPopupsGreen{40, 229, 40, 255}, kSocialPopupsGrey{128, 128, 128, 255};

using viewnodes::under;

// Finds a row by the tag it got when it was filled, and gives null when the list is missing or the
// player is not in it. The list owns the row, so the pointer must not be kept past a rebuild.
engine::ui::Widget* rowByTag(const std::shared_ptr<engine::ui::ListView>& list, int playerId) {
    if (!list) return nullptr;
    for (const auto& row : list->getItems())
        if (row && row->getTag() == playerId) return row.get();
    return nullptr;
}

// The player id is the message's first argument; with no arguments the result is 0.
int valueOf(const EventDispatcher::Args& a) { return a.empty() ? 0 : static_cast<int>(a[0].asInt()); }

}  // namespace

// Returns true when the request was sent. The end of the cool-down still counts as too early: with
// it at 1000, server time 1000 brings the notice and 1001 sends. The time is only read here, not
// moved on.
bool followWithCoolDown(int playerId) {
    Player& player = Player::instance();
    if (player.getServerTime() <= player.serverCoolDownTime.addConcernCoolDown) {
        LayerManager::createNotice({TT(txt::common::WaitMomentFollowingAgain)});
        return false;
    }
    ProtoBuilder::sendC2SSocialAddConcern(engine::Value(static_cast<std::int64_t>(playerId)));
    return true;
}

// ---- follow requests ------------------------------------------------------------------------------------

PopupFriendApprovals::PopupFriendApprovals(const engine::Value&) : ViewBase("PopupFriendApprovals.csb") {
    list_ = child<engine::ui::ListView>(nodes::PopupFriendApprovals::list);
    viewnodes::takeRowModel(list_.get(), "PopupFriendApprovals.csb", "list");
    onTap(nodes::PopupFriendApprovals::btnClose, [this] { removeFromParent(); });
    onTap(nodes::PopupFriendApprovals::btnAccepted, [this] { switchToPage(1); });
    onTap(nodes::PopupFriendApprovals::btnSent, [this] { switchToPage(2); });
    viewnodes::setText(child<engine::ui::Text>(nodes::PopupFriendApprovals::labTitle),
                       TT(txt::social::Requests).text());
    // Received must be pushed before sent, because switchToPage takes the tab at page - 1.
    if (auto b = child<engine::ui::Button>(nodes::PopupFriendApprovals::btnAccepted)) {
        b->setTitleText(TT(txt::social::Received).text());
        tabs_.push_back(b.get());
    }
    if (auto b = child<engine::ui::Button>(nodes::PopupFriendApprovals::btnSent)) {
        b->setTitleText(TT(txt::social::Sent).text());
        tabs_.push_back(b.get());
    }
}

// Each entry subscribes again and starts on the received page, with its rows built fresh from
// Player.
void PopupFriendApprovals::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_SOCIAL_REMOVE_FOLLOWER, &PopupFriendApprovals::onRemoved, this);
    events_.on(svr::S2C_SOCIAL_REMOVE_CONCERN, &PopupFriendApprovals::onRemoved, this);
    events_.on(svr::S2C_ADD_CONCERN_SUCCESS, &PopupFriendApprovals::onFollowed, this);
    events_.on(svr::S2C_SOCIAL_NEW_FOLLOWER, &PopupFriendApprovals::onNewFollower, this);
    switchToPage(1);
}

void PopupFriendApprovals::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Rebuilds the whole list from what Player holds, without asking the server. Numbers other than 1
// and 2 leave the page and its rows as they were.
void PopupFriendApprovals::switchToPage(int page) {
    if (page != 1 && page != 2) return;
    page_ = page;
    if (static_cast<std::size_t>(page) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(page - 1)], tabs_);
    if (!list_) return;
    // Cleared before the entries are checked, so a page without entries ends up empty and does not
    // keep the other page's rows.
    list_->removeAllItems();
    const auto entries = page == 1 ? PlayerRules::getFollowerNotFriend(Player::instance())
                                   : PlayerRules::getConcernerNotFriend(Player::instance());
    if (!entries) return;
    for (const auto& p : *entries) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (!row) continue;
        row->setTag(p.id());
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::PopupFriendApprovals::labName),
                           p.name() + " Lv." + std::to_string(p.level()));
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::PopupFriendApprovals::labGuild),
                           p.has_guildname() ? p.guildname() : TT(txt::generals::NoneText).text());
        // The result text stays hidden until markRow shows it in place of the buttons.
        if (auto result = under<engine::ui::Text>(*row, nodes::PopupFriendApprovals::labResult))
            result->setVisible(false);
        auto accept = under<engine::ui::Button>(*row, nodes::PopupFriendApprovals::btnAccept);
        auto deny = under<engine::ui::Button>(*row, nodes::PopupFriendApprovals::btnDeny);
        // The handlers keep a copy of the id, because the loop's reference is gone by the time of
        // a tap.
        const int id = p.id();
        if (accept) {
            accept->setTitleText(TT(txt::legioninfo::Accept).text());
            accept->setVisible(page == 1);
            // Accepting means following back, so it passes the same cool-down as the search
            // popup's button. korvane:: names the free function; onTap alone would find the member
            // used in the constructor.
            if (page == 1) korvane::onTap(*accept, [id] { followWithCoolDown(id); });
        }
        if (deny) {
            // A received request is refused; a sent one is withdrawn.
            deny->setTitleText(TT(page == 1 ? txt::legioninfo::Deny : txt::social::Cancel).text());
            const engine::Value target(static_cast<std::int64_t>(id));
            korvane::onTap(*deny, [page, target] {
                if (page == 1) ProtoBuilder::sendC2SSocialDenyConcern(target);
                else ProtoBuilder::sendC2SSocialRemoveConcern(target);
            });
        }
    }
    list_->refreshView();
}

engine::ui::Widget* PopupFriendApprovals::rowOf(int playerId) const { return rowByTag(list_, playerId); }

// Settles one row without a rebuild: both buttons go and the result text appears. A player who is
// not on the current page is skipped. The row itself stays until the next switchToPage.
void PopupFriendApprovals::markRow(int playerId, int text) {
    auto* row = rowOf(playerId);
    if (!row) return;
    for (NodeName name : {nodes::PopupFriendApprovals::btnAccept, nodes::PopupFriendApprovals::btnDeny})
        if (auto b = under(*row, name)) b->setVisible(false);
    if (auto result = under<engine::ui::Text>(*row, nodes::PopupFriendApprovals::labResult)) {
        result->setVisible(true);
        result->setString(TT(text).text());
    }
}

// Handles the removal of a follower and of a followed player alike. The loading sign goes even if
// no row matches.
void PopupFriendApprovals::onRemoved(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    markRow(valueOf(a), txt::social::Done);
}

void PopupFriendApprovals::onFollowed(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    markRow(valueOf(a), txt::social::Friends2);
}

// Only the received page is rebuilt, and rows already marked there are rebuilt with it.
void PopupFriendApprovals::onNewFollower(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ == 1) switchToPage(1);
}

// ---- search results -------------------------------------------------------------------------------------

PopupSocialSearchPlayerResult::PopupSocialSearchPlayerResult(const engine::Value& args)
    : ViewBase("PopupSocialSearchPlayerResult.csb") {
    list_ = child<engine::ui::ListView>(nodes::PopupSocialSearchPlayerResult::list);
    viewnodes::takeRowModel(list_.get(), "PopupSocialSearchPlayerResult.csb", "list");
    // The popup's close button plays no sound: it is bound on its own.
    if (auto close = child<engine::ui::Button>(nodes::PopupSocialSearchPlayerResult::btnClose))
        korvane::onTap(*close, [this] { removeFromParent(); }, {.clickSound = false});
    viewnodes::setText(child<engine::ui::Text>(nodes::PopupSocialSearchPlayerResult::labTitle),
                       TT(txt::social::SearchResults).text());
    auto reply = args.messageAs<proto::SearchPlayerResultsProto>();
    // The title and the close button are set up before this, so the popup can still be closed when
    // there is no readable reply.
    if (!reply || !list_) return;
    Player& player = Player::instance();
    // Used to spot the player's own row; 0 stands in while charInfo is missing.
    const int cid = player.charInfo ? player.charInfo->cid() : 0;
    for (const auto& p : reply->players()) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (!row) continue;
        row->setTag(p.playerid());
        if (auto head = under<engine::ui::ImageView>(*row, nodes::PopupSocialSearchPlayerResult::imgHead))
            head->loadTexture(fmt::format("small_{}.png", UtilTools::getRealPhotoId(p.photo())),
                              engine::ui::ImageSource::Frame);
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::PopupSocialSearchPlayerResult::labName),
                           p.name() + "(Lv." + std::to_string(p.level()) + ")");
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::PopupSocialSearchPlayerResult::labGuild),
                           TT(txt::mail::Legion).text() + ":" +
                               (p.has_guildname() ? p.guildname() : TT(txt::generals::NoneText).text()));
        if (auto online = under<engine::ui::Text>(*row, nodes::PopupSocialSearchPlayerResult::labOnline)) {
            online->setString(TT(p.ingame() ? txt::social::Online : txt::social::Offline).text());
            online->setTextColor(p.ingame() ? kSocialPopupsGreen : kSocialPopupsGrey);
        }
        auto add = under<engine::ui::Button>(*row, nodes::PopupSocialSearchPlayerResult::btnAddFriend);
        if (!add) continue;
        add->setTitleText(TT(txt::social::Request).text());
        const int id = p.playerid();
        // Three cases: the player's own row hides the button, someone already a friend or followed
        // gets a disabled one captioned with that state, and anybody else can be followed.
        if (id == cid) {
            add->setVisible(false);
        } else if (PlayerRules::isFriend(player, id) || PlayerRules::isConcerned(player, id)) {
            // Friend is tested first, so someone who is both a friend and followed is captioned as
            // a friend.
            add->setTitleText(
                TT(PlayerRules::isFriend(player, id) ? txt::mail::Friends : txt::worldview::Followed2).text());
            add->setEnabled(false);
            add->setBright(false);
        } else {
            // The tap leaves the button as it is; onFollowed changes it once the server confirms.
            korvane::onTap(*add, [id] { followWithCoolDown(id); }, {.clickSound = false});
        }
    }
    list_->refreshView();
}

void PopupSocialSearchPlayerResult::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_ADD_CONCERN_SUCCESS, &PopupSocialSearchPlayerResult::onFollowed, this);
}

void PopupSocialSearchPlayerResult::onExit() {
    events_.clear();
    ViewBase::onExit();
}

engine::ui::Widget* PopupSocialSearchPlayerResult::rowOf(int playerId) const { return rowByTag(list_, playerId); }

// Gives the row the look the constructor gives someone already followed. Whether the caption says
// friend or followed depends on Player at that moment. A follow of someone who is not in these
// results changes nothing.
void PopupSocialSearchPlayerResult::onFollowed(EventDispatcher&, const EventDispatcher::Args& a) {
    const int id = valueOf(a);
    auto* row = rowOf(id);
    if (!row) return;
    if (auto add = under<engine::ui::Button>(*row, nodes::PopupSocialSearchPlayerResult::btnAddFriend)) {
        add->setTitleText(
            TT(PlayerRules::isFriend(Player::instance(), id) ? txt::mail::Friends : txt::worldview::Followed2).text());
        add->setEnabled(false);
        add->setBright(false);
    }
}

}  // namespace korvane
