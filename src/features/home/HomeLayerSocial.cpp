// The heads-up display's chat line, menu badges, little helper, activity icons and limited sale.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/FramePacing.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Special.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/FieldBubble.h"
#include "src/ui/layout_nodes/MainMenu.h"

namespace korvane {

namespace {

using engine::ui::Text;

constexpr float kChatFontSize = 20;
// Marks the frame loop on the sale icon, so that hideLimitedSale can pause it and showLimitedSale
// can find and resume it instead of starting a second one.
constexpr int kSaleAnimationTag = 100;
// Used on both the online gift label and the sale label. Actions are looked up on their own node,
// so the two counts do not disturb each other.
constexpr int kCountDownTag = 7;

struct Channel {
    int id;
    int text;
};
// The order here is the order of the buttons from top to bottom in showChannelSelection. The ids
// have a gap (there is no 3), so a lookup has to compare ids and must not use them as an index. -1
// is a filter for every channel and is turned into an empty optional before messages are asked
// for.
constexpr Channel kChannels[] = {{-1, txt::homelayer::All},
                                 {0, txt::homelayer::World},
                                 {1, txt::home::Legion},
                                 {2, txt::homelayer::Private},
                                 {4, txt::homelayer::System}};

using viewnodes::c4;

// A missing button is passed over, so the refresh methods can hand on the result of findButton
// unchecked.
void badgeHomeLayerSocial(const engine::NodePtr& button, std::int64_t count) {
    if (button)
        UtilTools::AddRedTipsWithNormalizedPos(button, count,
                                               {HomeRules::RED_TIP_NOR_POS_X, HomeRules::RED_TIP_NOR_POS_Y});
}

// Builds a fresh list on each call. Before any sale activities have been received the list is
// empty, which callers treat as no sale.
std::vector<HomeRules::Sale> sales() {
    std::vector<HomeRules::Sale> list;
    if (const auto& s = Player::instance().saleActivities)
        for (const auto& e : *s) list.push_back({e.id(), e.value()});
    return list;
}

// A count-down on a label: from `rest` to 0 in `rest` seconds, as a clock.
void countDown(const std::shared_ptr<Text>& label, std::int64_t rest) {
    // A count still running from an earlier call would go on writing its own time into the label,
    // so it is stopped before the new one starts.
    label->stopActionByTag(kCountDownTag);
    // The text is set at once, so the label already has its final look and size when this returns;
    // showLimitedSale measures it right afterwards.
    label->setString(UtilTools::formatTime(static_cast<double>(rest)));
    auto count = engine::ui::CountTo::create(static_cast<float>(rest), static_cast<double>(rest), 0,
                                             engine::ui::CountTo::Format::Clock);
    count->setTag(kCountDownTag);
    label->runAction(count);
    engine::markAmbient(label);  // a clock ticking once a second
}

}  // namespace

// Returns the first button with that name and skips null entries. Null means the layout has no
// such button, and callers have to expect it.
engine::NodePtr HomeLayer::findButton(const std::vector<engine::NodePtr>& list, const std::string& name) {
    for (const auto& b : list)
        if (b && b->getName() == name) return b;
    return nullptr;
}

// An id outside the table gives an empty string, so a message from channel 3 would be shown with
// the prefix "[]".
std::string HomeLayer::channelName(int channel) {
    for (const auto& c : kChannels)
        if (c.id == channel) return TT(c.text).text();
    return {};
}

// ---- chat line ------------------------------------------------------------------------------------------

void HomeLayer::buildChatLine() {
    // The label from the layout stays empty, because one message needs several labels with
    // different colours. Those are placed in chatLine instead.
    if (auto lab = child<Text>(nodes::MainMenu::labChatMsg)) lab->setString("");
    // setLatestChatMsg does nothing until this node exists, so the chat line has to be built
    // before the first message can be shown.
    chatLine = engine::Node::create();
    chatLine->setName("chatLine");
    if (auto panel = child(nodes::MainMenu::panelChatMsg)) panel->addChild(chatLine, 1);
    if (auto t = std::dynamic_pointer_cast<Text>(child(nodes::MainMenu::btnChatChannel)
                                                     ? child(nodes::MainMenu::btnChatChannel)->getChildByName("txt")
                                                     : nullptr))
        t->setString(channelName(channelFilterId));
}

// Rebuilds the whole line from the newest message that passes the channel filter. With no such
// message the line stays empty, since the old content is removed before the message is looked at.
void HomeLayer::setLatestChatMsg() {
    if (!chatLine) return;
    chatLine->removeAllChildren();
    // These strokes were children of chatLine and have just been removed with it, so the list must
    // not keep them.
    underlines.clear();
    const auto msg = Player::instance().talkMgr.getLatestChatMsg(
        channelFilterId == -1 ? std::nullopt : std::optional<int>(channelFilterId));
    if (!msg) return;
    auto panel = child(nodes::MainMenu::panelChatMsg);
    const float panelWidth = panel ? panel->getContentSize().width : 440;
    float x = 0;
    // Links are remembered here and underlined only after the line has been measured. Strokes
    // added earlier would count as children when the height is worked out.
    std::vector<std::shared_ptr<Text>> marked;
    // Places a label at the current end of the line and moves x on by its width, so labels must be
    // appended in reading order and with their final text and font size.
    auto append = [&](const std::shared_ptr<Text>& label) {
        label->setAnchorPoint({0, 0});
        label->setPosition(x, 0);
        chatLine->addChild(label);
        x += label->getContentSize().width;
    };
    auto prefix = Text::create(std::string("[").append(channelName(msg->channeltype())).append("]"), "", kChatFontSize);
    prefix->setTextColor(c4(CLR::BLUE));
    // The channel prefix and the sender's name are added at full width. Only the parts of the body
    // are fitted to the panel.
    append(prefix);
    append(Text::create(msg->sendplayername() + ":", "", kChatFontSize));
    // As received first; only texts of older writers need their backslashes removed.
    const auto chat = ChatHelper::jsonToTable(msg->msg());
    // A message that cannot be parsed still gives a line, with the placeholder text as its body.
    const auto body = chat ? chat->msg : ChatHelper::placeholderMessage().msg;
    for (const auto& e : body) {
        // Keeps 20 units free at the end. In a panel of 440 with x at 150 the room is 270: a part
        // 200 wide fits and moves x to 350, and the next part then has a room of 70.
        const float room = panelWidth - x - 20;
        auto label = Text::create(e.str, "", kChatFontSize);
        // Type 0 is plain white text. Other types are drawn green and underlined.
        const bool link = e.type != 0;
        label->setTextColor(c4(link ? CLR::GREEN : CLR::WHITE));
        const float width = label->getContentSize().width;
        if (width <= room) {
            append(label);
            if (link) marked.push_back(label);
            continue;
        }
        // The first part that is too wide is shortened and ends the line. Later parts are dropped
        // even if they are short, as text after the ellipsis would read as if nothing were
        // missing.
        label->setString(HomeRules::cutWithEllipsis(e.str, room, width));
        append(label);
        if (link) marked.push_back(label);
        break;
    }
    float height = 0;
    for (const auto& c : chatLine->getChildren()) height = std::max(height, c->getContentSize().height);
    chatLine->setContentSize({x, height});
    // Centres the line: with a panel of 440 and a line of 300 it starts at 70. The y value falls
    // as the line gets taller, so a height of 24 gives 19.
    chatLine->setPosition((panelWidth - x) / 2, 43 - height);
    for (const auto& label : marked) {
        auto stroke = engine::ui::DrawNode::create();
        const float w = label->getContentSize().width;
        stroke->drawSolidPolygon({{0, 0}, {w, 0}, {w, 2}, {0, 2}}, c4(CLR::GREEN));
        // Puts the stroke 6 below the label's own position. It is 2 high, so for a label at y 0 it
        // covers -6 to -4 and leaves a small gap under the text.
        stroke->setPosition(label->getPosition().x, label->getPosition().y - 4 - 2);
        chatLine->addChild(stroke);
        underlines.push_back(stroke);
    }
}

void HomeLayer::openChat() {
    // Asks without the filter, unlike the chat line, so the newest message of any channel goes
    // into the choice along with the filter.
    const auto latest = Player::instance().talkMgr.getLatestChatMsg();
    const auto target = HomeRules::chatTarget(channelFilterId,
                                              latest ? std::optional<int>(latest->channeltype()) : std::nullopt);
    auto world = LayerManager::live("GameWorldLayer");
    // Only the chat screen is given a channel. Other targets are opened with an empty record.
    if (target.screen == "ChatLayer") {
        LayerManager::createLayer(talkingName, world, engine::Value::record({{"channelType", target.channel}}));
    } else {
        LayerManager::createLayer(target.screen, world, engine::Value::record({}));
    }
}

void HomeLayer::showChannelSelection() {
    // The member doubles as the sign that the panel is open, so a second call does not stack
    // another panel on the first.
    if (channelSelection) return;
    auto panel = engine::ui::Layout::create();
    panel->setName("channelSelection");
    panel->setContentSize({100, 260});
    panel->setBackgroundImage("panel7.png");
    panel->setBackgroundImageScale9Enabled(true);
    panel->setTouchEnabled(true);
    panel->setPosition(4, 170);
    int k = 0;
    for (const auto& c : kChannels) {
        auto b = engine::ui::Button::create("button18.png", "button18.png", "button18.png");
        b->setName("chatChannelButton");
        b->setTag(c.id);
        b->setScale(0.5f);
        b->setTitleText(TT(c.text).text());
        b->setTitleFontSize(36);
        b->setTouchEnabled(true);
        // The content size does not include the scale, so the height on screen has to be halved by
        // hand to match setScale.
        const float h = b->getContentSize().height * 0.5f;
        // With a button 80 high, h is 40 and the rows are 50 apart, which puts the five buttons at
        // 230, 180, 130, 80 and 30.
        b->setPosition(50, 230 - static_cast<float>(k) * (h + 10));
        // The id is copied into the handler, so each button keeps its own channel after the loop
        // has moved on.
        tapOn(*b, [this, channel = c.id] { chooseChannel(channel); });
        panel->addChild(b);
        ++k;
    }
    addChild(panel, 40);
    channelSelection = panel;
    if (auto arrow = child<engine::ui::ImageView>(nodes::MainMenu::arrowIcon))
        arrow->loadTexture("arrow_up_yellow.png");
}

void HomeLayer::shutChannelSelection() {
    if (!channelSelection) return;
    channelSelection->removeFromParent();
    // Without this reset showChannelSelection would take the panel as still open and never show it
    // again.
    channelSelection.reset();
    if (auto arrow = child<engine::ui::ImageView>(nodes::MainMenu::arrowIcon))
        arrow->loadTexture("arrow_down_yellow.png");
}

// ---- menu badges and little helper ----------------------------------------------------------------------

void HomeLayer::refreshMailBadge() {
    badgeHomeLayerSocial(findButton(btnNames, "btnMail"), PlayerRules::getUnreadMailNum(Player::instance()));
}

void HomeLayer::refreshItemBadge() {
    badgeHomeLayerSocial(findButton(btnNames, "btnPackage"), PlayerRules::getCanUseItemNum(Player::instance()));
}

void HomeLayer::refreshTaskBadge() {
    badgeHomeLayerSocial(findButton(btnNames, "btnTask"), PlayerRules::getQuestFinishedNum(Player::instance()));
}

void HomeLayer::refreshFriendsBadge() {
    // A missing follower list counts as 0, and that 0 is still passed on so that the badge is
    // brought up to date.
    const auto followers = PlayerRules::getFollowerNotFriend(Player::instance());
    badgeHomeLayerSocial(findButton(btnNames, "btnFriends"),
                         followers ? static_cast<std::int64_t>(followers->size()) : 0);
}

void HomeLayer::refreshArmyBadge() {
    const auto& c = Player::instance().charInfo;
    // Adds tanks in the repair store and troops on the move, so 3 of the first and 2 of the second
    // show as 5. Before the character data has arrived the count is 0.
    const std::int64_t n = c ? c->tankstorepair().tanks_size() + c->movingtroopsqueue().movingtroops_size() : 0;
    if (auto b = findButton(btnNames, "btnArmy")) UtilTools::AddRedTipsWithNormalizedPos(b, n, {1, 1});
}

// Counts only the equips whose ownerpositionid is 0. Of 10 equips with 4 tied to a position, the
// badge shows 6.
void HomeLayer::equipCountChange() {
    const auto& c = Player::instance().charInfo;
    std::int64_t n = 0;
    if (c)
        for (const auto& e : c->equips().equips())
            if (e.ownerpositionid() == 0) ++n;
    if (auto b = findButton(btnNames, "btnEquip")) UtilTools::AddRedTipsWithNormalizedPos(b, n, {1, 1});
}

void HomeLayer::showLittleHelperBubble() {
    auto helper = child(nodes::MainMenu::btnLittleHelper);
    // The bubble is found by its name, so repeated calls leave the one already there alone. A
    // hidden helper button gets none.
    if (!helper || !helper->isVisible() || helper->getChildByName(FieldBubble::kName)) return;
    if (PlayerRules::getOutsideFreeFieldNum(Player::instance()) <= 0) return;
    // The bubble's handler holds only a weak pointer, so it neither keeps this view alive nor
    // calls into it after it is gone.
    std::weak_ptr<HomeLayer> self = std::static_pointer_cast<HomeLayer>(shared_from_this());
    auto bubble = BubbleFactory::instance().createBubble([self] {
        if (auto hud = self.lock()) hud->switchScene(SceneType::kOutSide, true);
    });
    bubble->setName(FieldBubble::kName);
    // Its lower-left corner on the button's lower-right corner: hanging lower, it would lie over the task bars.
    bubble->setPosition(helper->getContentSize().width, FieldBubble::kHeight / 2);
    helper->addChild(bubble, 5);
}

// ---- activity icons -------------------------------------------------------------------------------------

void HomeLayer::buildActivityIcons() {
    constexpr WordImage kIcons[] = {
        {"btnLoginDays", "giftName.png", "giftName_en.png", "giftName_tw.png"},
        {"btnActivity", "events.png", "events_en.png", "events_tw.png"},
        {"btnGetEquip", "takeEquipName.png", "takeEquipName_en.png", "takeEquipName_tw.png"},
        {"btnSearch", "findEquipName.png", "findEquipName_en.png", "findEquipName_tw.png"},
        {"btnOnlineGift", "", "", ""},
    };
    // Adds both pictures at a negative depth, which draws them behind the icon, and returns them
    // so that the caller can still hide them.
    auto underImages = [](const engine::NodePtr& icon, float scale) {
        const auto s = icon->getContentSize();
        auto under = decoration("icon_under.png");
        under->setName("under");
        auto outline = decoration("icon_under_outline.png");
        outline->setName("underOutline");
        for (auto& u : {under, outline}) {
            u->setPosition(s.width / 2, s.height / 2);
            u->setScale(scale);
            icon->addChild(u, -1);
        }
        // Turns 230 degrees each second, a full circle in about 1.6 seconds, without end.
        outline->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 230)));
        return std::make_pair(under, outline);
    };
    for (const auto& i : kIcons) {
        auto icon = node(i.name);
        if (!icon) continue;
        // The count and online gift methods search this list by name, so they find nothing until
        // the icons have been built. An icon absent from the layout is simply left out.
        btns.push_back(icon);
        // An empty name in the table means that the icon has no word image to swap for the
        // language.
        if (*i.cn) setImgLanguage(icon->getChildByName("ImageName"), i.cn, i.en, i.tw);
        auto [under, outline] = underImages(icon, 1);
        if (std::string(i.name) == "btnOnlineGift") {
            icon->setCascadeOpacityEnabled(true);
            // The online gift starts transparent. onOnlineActivity makes it opaque once there is
            // an online activity to show.
            icon->setOpacity(0);
            under->setVisible(false);
            outline->setVisible(false);
        }
    }
    if (auto up = child(nodes::MainMenu::btnUp)) up->setVisible(true);
    if (auto down = child(nodes::MainMenu::btnDown)) down->setVisible(false);
    if (auto first = child(nodes::MainMenu::btnFirstPay)) {
        underImages(first, 1.1f);
        setImgLanguage(first->getChildByName("ImageName"), "rewardName.png", "rewardName_en.png", "rewardName_tw.png");
    }
    if (auto cd = child(nodes::MainMenu::btnCDKey)) {
        setImgLanguage(cd->getChildByName("labCdKey"), "word_cdkey.png", "word_cdkey_en.png", "word_cdkey_tw.png");
        setBtnLanguage(cd, "cdkey.png", "cdkey_en.png", "cdkey_tw.png");
        underImages(cd, 1.1f);
    }
    if (auto shop = child(nodes::MainMenu::btnShop)) {
        auto effect = engine::Node::create();
        effect->setName("effectNode");
        effect->setPosition(shop->getContentSize().width / 2, shop->getContentSize().height / 2);
        auto particle = decoration("effect10.png");
        // The picture sits 35 away from the centre of the turning node, so it circles around the
        // middle of the shop button instead of spinning on the spot.
        particle->setPosition(35, 0);
        effect->addChild(particle);
        effect->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 230)));
        shop->addChild(effect, -1);
    }
    if (auto center = child(nodes::MainMenu::btnActivityCenter)) center->setVisible(false);
    // The sale icon: a transparent button holding its picture, time background and time label.
    if (auto sale = std::dynamic_pointer_cast<engine::ui::Button>(child(nodes::MainMenu::btnLimitedSale))) {
        // With cascading off, the zero opacity hides only the button's own image. The picture,
        // background and label added below would otherwise vanish with it.
        sale->setCascadeOpacityEnabled(false);
        sale->setOpacity(0);
        auto pic = engine::Sprite::createWithSpriteFrameName("saleAnimation0.png", {90, 90});
        pic->setName("saleIcon");
        pic->setPosition(50, 66);
        sale->addChild(pic);
        auto bg = engine::Scale9Sprite::createWithSpriteFrameName("textbg1.png");
        bg->setName("timeBg");
        bg->setPosition(40, 8);
        sale->addChild(bg);
        auto time = Text::create("", "", 20);
        time->setName("labTime");
        time->setTextColor(c4(CLR::GOLDEN));
        time->setPosition(40, 8);
        // Label and background share one position, so the higher depth is what keeps the text in
        // front.
        sale->addChild(time, 1);
    }
}

// Sets the badge and also returns the number, which is 0 while there is no character data.
int HomeLayer::setCountOfCumulative() {
    const auto& c = Player::instance().charInfo;
    const int n = c ? c->contsign().cumulativerewardnum() : 0;
    UtilTools::AddRedTipsWithNormalizedPos(findButton(btns, "btnLoginDays"), n, {1, 1});
    return n;
}

int HomeLayer::setCountOfContinueLogin() {
    const int n = PlayerRules::unclaimedSignInDays(Player::instance());
    // This button is looked up in the layout because buildActivityIcons does not put it in btns,
    // so findButton would not find it there.
    UtilTools::AddRedTipsWithNormalizedPos(child(nodes::MainMenu::btnFirstPay), n, {1, 1});
    return n;
}

void HomeLayer::setTreasureCount() {
    const auto& c = Player::instance().charInfo;
    UtilTools::AddRedTipsWithNormalizedPos(findButton(btns, "btnSearch"), c ? c->freetreasuredrawtimes() : 0, {1, 1});
}

void HomeLayer::setEquipDrawCount() {
    UtilTools::AddRedTipsWithNormalizedPos(findButton(btns, "btnGetEquip"),
                                           PlayerRules::getCountOfEquips(Player::instance()), {1, 1});
}

void HomeLayer::onActivityRewardCountChanged() {
    const auto& p = Player::instance();
    // With no counts, or an empty list, badge and pulse stay as they were. The online gift is
    // refreshed in either case.
    if (p.activityRewardCounts && !p.activityRewardCounts->empty()) {
        const int n = PlayerRules::getActRewardNum(p, *p.activityRewardCounts);
        if (auto icon = findButton(btns, "btnActivity")) {
            UtilTools::AddRedTipsWithNormalizedPos(icon, n, {1, 1});
            // The icon may be stopped in the middle of a pulse, so its scale is put back to 1.
            // Without the stop, each new count would add one more pulse on top of the running
            // ones.
            icon->stopAllActions();
            icon->setScale(1);
            // Grows to 1.2 and shrinks back, one second each way, for as long as there is a reward
            // to collect.
            if (n > 0)
                icon->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::ScaleTo::create(1, 1.2f), engine::ScaleTo::create(1, 1))));
        }
    }
    onOnlineActivity();
}

// Brings the icon in line with the player's data: without an online activity it is hidden,
// otherwise it is shown with the time left and its badge. It can be called again at any change,
// since it stops the old count itself.
void HomeLayer::onOnlineActivity() {
    auto icon = std::dynamic_pointer_cast<engine::ui::Widget>(findButton(btns, "btnOnlineGift"));
    if (!icon) return;
    auto time = std::dynamic_pointer_cast<Text>(icon->getChildByName("labTime"));
    auto timeBg = icon->getChildByName("imgTimeBg");
    const auto& p = Player::instance();
    const auto* brief = p.activityList.getOnlineActivityBrief();
    if (!brief) {
        // A transparent widget can still be tapped, so it is disabled as well as hidden.
        icon->setEnabled(false);
        icon->setOpacity(0);
        if (time) {
            time->stopActionByTag(kCountDownTag);
            time->setVisible(false);
        }
        if (timeBg) timeBg->setVisible(false);
        return;
    }
    icon->setEnabled(true);
    icon->setOpacity(255);
    // Stopped here too, because countDown runs only if time is left. Otherwise an old count would
    // go on in a label that is now hidden.
    if (time) time->stopActionByTag(kCountDownTag);
    const auto& c = p.charInfo;
    const auto online = HomeRules::onlineSeconds(c ? c->todayonlinetime() : 0, p.getServerTime(),
                                                 c ? c->currenttime() : 0);
    const auto rest = HomeRules::onlineGiftRest(online);
    // An empty rest means there is nothing to wait for, so label and background disappear
    // together.
    if (time) time->setVisible(rest.has_value());
    if (timeBg) timeBg->setVisible(rest.has_value());
    if (rest && time) countDown(time, *rest);
    if (p.activityRewardCounts)
        for (const auto& e : *p.activityRewardCounts)
            if (e.id() == brief->id()) {
                UtilTools::AddRedTipsWithNormalizedPos(icon, e.value(), {1, 1});
                break;
            }
}

void HomeLayer::tapOnlineGift() {
    const auto* brief = Player::instance().activityList.getOnlineActivityBrief();
    if (!brief) return;
    // Only the id is used for the request. The reply handler searches the list of briefs again, as
    // that list may have changed in the meantime.
    const int id = brief->id();
    auto onReply = [this](EventDispatcher&, const EventDispatcher::Args& a) {
        LayerManager::removeLoading();
        onlineGiftWait_.reset();
        auto reply = a.empty() ? nullptr : a[0].messageAs<proto::NormalActivityItemsProto>();
        const auto* briefs = Player::instance().activityList.briefs();
        // The loading mask is already down at this point, so a reply without a usable message just
        // opens nothing.
        if (!reply || !briefs) return;
        for (const auto& b : *briefs)
            if (b.id() == reply->id()) {
                // The layer gets its own copy, which does not depend on how long the player's list
                // keeps this entry.
                auto copy = std::make_shared<proto::NormalActivityBriefProto>(b);
                LayerManager::createLayer("GrandTotalRechargeLayer", LayerManager::live("GameWorldLayer"),
                                          engine::Value(engine::MessagePtr(copy)));
                return;
            }
    };
    // Tapping again while a reply is awaited keeps the existing subscription, so one reply does
    // not open the layer twice.
    if (!onlineGiftWait_.active())
        onlineGiftWait_ = subscribe(globalDispatcher(), svr::S2C_NORMAL_ACTIVITY_ITEM_LIST,
                                    EventDispatcher::ListenerId::token("HomeLayer.onlineGift"), onReply, this);
    std::weak_ptr<HomeLayer> self = std::static_pointer_cast<HomeLayer>(shared_from_this());
    if (auto mask = LayerManager::showLoading())
        mask->setTimeOutCall([self] {
            // Once the mask has timed out the wait is dropped, so a late reply no longer opens a
            // layer the player has stopped waiting for.
            if (auto hud = self.lock()) hud->onlineGiftWait_.reset();
        });
    // Sent last, when listener and mask are both in place for the reply.
    ProtoBuilder::sendC2SNormalActivityGetItemList(id);
}

// ---- limited sale ---------------------------------------------------------------------------------------

void HomeLayer::onSaleActivities() {
    if (Player::instance().hasSaleActivities()) {
        showLimitedSale();
    } else {
        hideLimitedSale();
    }
}

void HomeLayer::showLimitedSale() {
    auto button = child(nodes::MainMenu::btnLimitedSale);
    if (!button) return;
    auto pic = button->getChildByName("saleIcon");
    if (pic) {
        // A loop that is still on the picture was only paused, so it goes on from where it
        // stopped. Otherwise it is built from the pictures 0 to 14, with a second of rest after
        // each round.
        if (pic->getActionByTag(kSaleAnimationTag)) {
            pic->resumeActionsByTag(kSaleAnimationTag);
        } else {
            std::vector<std::string> frames;
            for (int i = 0; i <= 14; ++i) frames.push_back("saleAnimation" + std::to_string(i) + ".png");
            auto loop = engine::RepeatForever::create(
                engine::Sequence::create(frameAnimation(frames, 0.13f), engine::DelayTime::create(1)));
            loop->setTag(kSaleAnimationTag);
            pic->runAction(loop);
        }
    }
    button->setVisible(true);
    const auto pick = HomeRules::saleToCountDown(sales(), Player::instance().getServerTime());
    if (!pick || (shownSale && shownSale->id == pick->id && shownSale->end == pick->end)) return;
    shownSale = pick;
    // The end is in milliseconds and the server time in seconds: an end of 90500 at server time 60
    // leaves 30. A sale that is already over gives 0 and not a negative time.
    const auto rest = std::max<std::int64_t>(pick->end / 1000 - Player::instance().getServerTime(), 0);
    auto time = std::dynamic_pointer_cast<Text>(button->getChildByName("labTime"));
    if (!time) return;
    countDown(time, rest);
    // Measured after countDown has set the text, so the background is 6 higher than the label as
    // it is shown.
    if (auto bg = button->getChildByName("timeBg")) bg->setContentSize({100, time->getContentSize().height + 6});
}

void HomeLayer::hideLimitedSale() {
    auto button = child(nodes::MainMenu::btnLimitedSale);
    if (!button || !button->isVisible()) return;
    // Paused and not stopped, so the tag can still be found and showLimitedSale resumes the same
    // loop.
    if (auto pic = button->getChildByName("saleIcon")) pic->pauseActionsByTag(kSaleAnimationTag);
    if (auto time = button->getChildByName("labTime")) time->stopActionByTag(kCountDownTag);
    button->setVisible(false);
}

void HomeLayer::tapLimitedSale() {
    const auto list = sales();
    if (list.empty()) return;
    // The mask goes up before a sale is picked, so the ways out below that do not wait for a reply
    // have to take it down themselves.
    LayerManager::showLoading(10);
    const auto pick = HomeRules::saleToOpen(list);
    if (!pick || pick->id <= 0) {
        // No sale to open: the mask must not stay up until its time-out.
        LayerManager::removeLoading();
        return;
    }
    const int id = static_cast<int>(pick->id);
    auto& p = Player::instance();
    // Run when the reply has come, so it reads the details anew. If they are still absent, nothing
    // opens.
    auto openIfBegun = [this, id] {
        const auto detail = Player::instance().activityList.getActivityDetail(id);
        if (!detail) return;
        // Milliseconds against seconds again, and the comparison is strict: a start of 100000
        // opens at server time 101, while at 100 the notice is shown.
        if (detail->starttime() / 1000 < Player::instance().getServerTime()) {
            LayerManager::createLayer("LimitedOnSale", LayerManager::live("GameWorldLayer"), engine::Value(id));
        } else {
            LayerManager::createNotice({TT(txt::homelayer::SaleNotBegunYet), "word", shared_from_this()});
        }
    };
    // Kept as a function because it is run either at once or after a short delay.
    auto request = [this, openIfBegun] {
        // Held by the view: a view that goes first takes the wait (and its pointer to the view) with it.
        if (!saleWait_.active())
            saleWait_ = subscribe(globalDispatcher(), svr::S2C_NORMAL_BATCH_ACTIVITY_ITEMS,
                                  EventDispatcher::ListenerId::token("HomeLayer.sale"),
                                  [this, openIfBegun](EventDispatcher&, const EventDispatcher::Args&) {
                                      saleWait_.reset();
                                      LayerManager::removeLoading();
                                      openIfBegun();
                                  });
        std::weak_ptr<HomeLayer> self = std::static_pointer_cast<HomeLayer>(shared_from_this());
        if (auto mask = LayerManager::showLoading(10))
            mask->setTimeOutCall([self] {
                // Ends the wait together with the mask, and through a weak pointer, as the mask
                // may outlast this view.
                if (auto hud = self.lock()) hud->saleWait_.reset();
            });
        ProtoBuilder::sendC2SNormalBatchActivityItems(
            {mdl::NormalActivityType::sale, mdl::NormalActivityType::limitTimeConsume});
    };
    const double last = p.activityList.getNormalActivityOperateTimeInSecond();
    const double since = static_cast<double>(p.getServerTime()) - last;
    if (last < 10 || since < 1) {
        if (p.activityList.getActivityDetail(id)) {
            // The details are already at hand and no reply is awaited, so the mask is removed
            // here.
            LayerManager::removeLoading();
            LayerManager::createLayer("LimitedOnSale", LayerManager::live("GameWorldLayer"), engine::Value(id));
        } else {
            // The wait is at most one second, so a since of 5000 still gives 1. The delay runs as
            // an action of this view and ends with it, and the mask stays up in the meantime.
            runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(std::min(since, 1.0))),
                                               engine::CallFunc::create(request)));
        }
        return;
    }
    request();
}

}  // namespace korvane
