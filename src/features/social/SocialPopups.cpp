#include "src/features/social/SocialPopups.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/SocialRequests.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;
constexpr engine::Color4B kSocialPopupsGreen{40, 229, 40, 255}, kSocialPopupsGrey{128, 128, 128, 255};

using viewnodes::under;

void setTextSocialPopups(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
    if (label) label->setString(text);
}

std::shared_ptr<engine::ui::ListView> templateListSocialPopups(const ViewBase& view, const char* file) {
    auto list = view.child<engine::ui::ListView>("list");
    viewnodes::takeRowModel(list.get(), file, "list");
    return list;
}

engine::ui::Widget* rowByTag(const std::shared_ptr<engine::ui::ListView>& list, int playerId) {
    if (!list) return nullptr;
    for (const auto& row : list->getItems())
        if (row && row->getTag() == playerId) return row.get();
    return nullptr;
}

void onTapSocialPopups(const std::shared_ptr<engine::ui::Widget>& w, bool sound, std::function<void()> call) {
    if (!w) return;
    w->addTouchEventListener([sound, call = std::move(call)](engine::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        if (sound) UtilTools::playSoundByName("click");
        call();
    });
}

int valueOf(const EventDispatcher::Args& a) { return a.empty() ? 0 : static_cast<int>(a[0].asInt()); }

}  // namespace

bool followWithCoolDown(int playerId) {
    Player& player = Player::instance();
    if (player.getServerTime() <= player.serverCoolDownTime.addConcernCoolDown) {
        LayerManager::createNotice({TT(9862)});
        return false;
    }
    ProtoBuilder::sendC2SSocialAddConcern(engine::Value(static_cast<std::int64_t>(playerId)));
    return true;
}

// ---- follow requests ------------------------------------------------------------------------------------

PopupFriendApprovals::PopupFriendApprovals(const engine::Value&) : ViewBase("PopupFriendApprovals.csb") {
    list_ = templateListSocialPopups(*this, "PopupFriendApprovals.csb");
    bindButtons();
    setTextSocialPopups(child<engine::ui::Text>("labTitle"), TT(2803).text());
    if (auto b = child<engine::ui::Button>("btnAccepted")) {
        b->setTitleText(TT(10101).text());
        tabs_.push_back(b.get());
    }
    if (auto b = child<engine::ui::Button>("btnSent")) {
        b->setTitleText(TT(10102).text());
        tabs_.push_back(b.get());
    }
}

void PopupFriendApprovals::onEnter() {
    ViewBase::onEnter();
    auto& bus = globalDispatcher();
    bus.addEventListener(svr::S2C_SOCIAL_REMOVE_FOLLOWER, &PopupFriendApprovals::onRemoved, this);
    bus.addEventListener(svr::S2C_SOCIAL_REMOVE_CONCERN, &PopupFriendApprovals::onRemoved, this);
    bus.addEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PopupFriendApprovals::onFollowed, this);
    bus.addEventListener(svr::S2C_SOCIAL_NEW_FOLLOWER, &PopupFriendApprovals::onNewFollower, this);
    switchToPage(1);
}

void PopupFriendApprovals::onExit() {
    auto& bus = globalDispatcher();
    bus.removeEventListener(svr::S2C_SOCIAL_REMOVE_FOLLOWER, &PopupFriendApprovals::onRemoved, this);
    bus.removeEventListener(svr::S2C_SOCIAL_REMOVE_CONCERN, &PopupFriendApprovals::onRemoved, this);
    bus.removeEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PopupFriendApprovals::onFollowed, this);
    bus.removeEventListener(svr::S2C_SOCIAL_NEW_FOLLOWER, &PopupFriendApprovals::onNewFollower, this);
    ViewBase::onExit();
}

void PopupFriendApprovals::switchToPage(int page) {
    if (page != 1 && page != 2) return;
    page_ = page;
    if (static_cast<std::size_t>(page) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(page - 1)], tabs_);
    if (!list_) return;
    list_->removeAllItems();
    const auto entries = page == 1 ? PlayerRules::getFollowerNotFriend(Player::instance())
                                   : PlayerRules::getConcernerNotFriend(Player::instance());
    if (!entries) return;
    for (const auto& p : *entries) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (!row) continue;
        row->setTag(p.id());
        setTextSocialPopups(under<engine::ui::Text>(*row, "labName"), p.name() + " Lv." + std::to_string(p.level()));
        setTextSocialPopups(under<engine::ui::Text>(*row, "labGuild"), p.has_guildname() ? p.guildname() : TT(1711).text());
        if (auto result = under<engine::ui::Text>(*row, "labResult")) result->setVisible(false);
        auto accept = under<engine::ui::Button>(*row, "btnAccept");
        auto deny = under<engine::ui::Button>(*row, "btnDeny");
        const int id = p.id();
        if (accept) {
            accept->setTitleText(TT(29990).text());
            accept->setVisible(page == 1);
            if (page == 1) onTapSocialPopups(accept, true, [id] { followWithCoolDown(id); });
        }
        if (deny) {
            // A received request is refused; a sent one is withdrawn.
            deny->setTitleText(TT(page == 1 ? 29991 : 9129).text());
            const engine::Value target(static_cast<std::int64_t>(id));
            onTapSocialPopups(deny, true, [page, target] {
                if (page == 1) ProtoBuilder::sendC2SSocialDenyConcern(target);
                else ProtoBuilder::sendC2SSocialRemoveConcern(target);
            });
        }
    }
    list_->refreshView();
}

engine::ui::Widget* PopupFriendApprovals::rowOf(int playerId) const { return rowByTag(list_, playerId); }

void PopupFriendApprovals::markRow(int playerId, int text) {
    auto* row = rowOf(playerId);
    if (!row) return;
    for (const char* name : {"btnAccept", "btnDeny"})
        if (auto b = row->findChildByName(name)) b->setVisible(false);
    if (auto result = under<engine::ui::Text>(*row, "labResult")) {
        result->setVisible(true);
        result->setString(TT(text).text());
    }
}

void PopupFriendApprovals::onButton(const std::string& name) {
    if (name == "btnClose") removeFromParent();
    else if (name == "btnAccepted") switchToPage(1);
    else if (name == "btnSent") switchToPage(2);
}

void PopupFriendApprovals::onRemoved(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    markRow(valueOf(a), 10077);
}

void PopupFriendApprovals::onFollowed(EventDispatcher&, const EventDispatcher::Args& a) {
    LayerManager::removeLoading();
    markRow(valueOf(a), 10078);
}

void PopupFriendApprovals::onNewFollower(EventDispatcher&, const EventDispatcher::Args&) {
    if (page_ == 1) switchToPage(1);
}

// ---- search results -------------------------------------------------------------------------------------

PopupSocialSearchPlayerResult::PopupSocialSearchPlayerResult(const engine::Value& args)
    : ViewBase("PopupSocialSearchPlayerResult.csb") {
    list_ = templateListSocialPopups(*this, "PopupSocialSearchPlayerResult.csb");
    // The popup's close button plays no sound: it is bound on its own.
    if (auto close = child<engine::ui::Button>("btnClose"))
        onTapSocialPopups(close, false, [this] { removeFromParent(); });
    setTextSocialPopups(child<engine::ui::Text>("labTitle"), TT(10107).text());
    auto reply = args.messageAs<proto::SearchPlayerResultsProto>();
    if (!reply || !list_) return;
    Player& player = Player::instance();
    const int cid = player.charInfo ? player.charInfo->cid() : 0;
    for (const auto& p : reply->players()) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        if (!row) continue;
        row->setTag(p.playerid());
        if (auto head = under<engine::ui::ImageView>(*row, "imgHead"))
            head->loadTexture(fmt::format("small_{}.png", UtilTools::getRealPhotoId(p.photo())),
                              engine::ui::ImageSource::Frame);
        setTextSocialPopups(under<engine::ui::Text>(*row, "labName"), p.name() + "(Lv." + std::to_string(p.level()) + ")");
        setTextSocialPopups(under<engine::ui::Text>(*row, "labGuild"),
                TT(9057).text() + ":" + (p.has_guildname() ? p.guildname() : TT(1711).text()));
        if (auto online = under<engine::ui::Text>(*row, "labOnline")) {
            online->setString(TT(p.ingame() ? 1715 : 1716).text());
            online->setTextColor(p.ingame() ? kSocialPopupsGreen : kSocialPopupsGrey);
        }
        auto add = under<engine::ui::Button>(*row, "btnAddFriend");
        if (!add) continue;
        add->setTitleText(TT(9426).text());
        const int id = p.playerid();
        if (id == cid) {
            add->setVisible(false);
        } else if (PlayerRules::isFriend(player, id) || PlayerRules::isConcerned(player, id)) {
            add->setTitleText(TT(PlayerRules::isFriend(player, id) ? 9378 : 10060).text());
            add->setEnabled(false);
            add->setBright(false);
        } else {
            onTapSocialPopups(add, false, [id] { followWithCoolDown(id); });
        }
    }
    list_->refreshView();
}

void PopupSocialSearchPlayerResult::onEnter() {
    ViewBase::onEnter();
    globalDispatcher().addEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PopupSocialSearchPlayerResult::onFollowed, this);
}

void PopupSocialSearchPlayerResult::onExit() {
    globalDispatcher().removeEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PopupSocialSearchPlayerResult::onFollowed,
                                           this);
    ViewBase::onExit();
}

engine::ui::Widget* PopupSocialSearchPlayerResult::rowOf(int playerId) const { return rowByTag(list_, playerId); }

void PopupSocialSearchPlayerResult::onButton(const std::string&) {}

void PopupSocialSearchPlayerResult::onFollowed(EventDispatcher&, const EventDispatcher::Args& a) {
    const int id = valueOf(a);
    auto* row = rowOf(id);
    if (!row) return;
    if (auto add = under<engine::ui::Button>(*row, "btnAddFriend")) {
        add->setTitleText(TT(PlayerRules::isFriend(Player::instance(), id) ? 9378 : 10060).text());
        add->setEnabled(false);
        add->setBright(false);
    }
}

}  // namespace korvane
