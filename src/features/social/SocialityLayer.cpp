/*
 * Runs the friends page and the bookmarks page of one screen. Server messages arrive through the
 * table in listen(): friend changes are gathered by updateFriendLay and redrawn from Player two
 * updates later, while a bookmark list replaces all_, which the filter narrows to shown_. Row
 * handlers hold row numbers, so rowFriendIds_, shown_ and rowTags_ must stay in step with the rows
 * drawn. Replies to a search or for a player card are taken only while searching_ or awaitedCard_
 * is set.
 */
#include "src/features/social/SocialityLayer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/SocialityLayer.h"

namespace korvane {

namespace {

using engine::ui::TouchEventType;
constexpr std::uint8_t kDim = 125, kLit = 255;
// One limit for both directions: it is compared with the blessings collected and with those given,
// each on its own.
constexpr int kDailyBlessings = 20;

using viewnodes::under;

float decorationScale(int decoration) {
    if (decoration == 1 || decoration == 2) return 0.6f;
    return decoration == 3 ? 0.7f : 0.8f;
}

// A number below 1, or one without a frame, hides the image. Visibility is set both ways because
// rows are reused, and a row that had a decoration may now belong to someone without one.
void showDecoration(const std::shared_ptr<engine::ui::ImageView>& img, int decoration) {
    if (!img) return;
    const auto frame = decoration >= 1 ? UtilTools::getSubPhoto(decoration) : std::nullopt;
    img->setVisible(frame.has_value());
    if (!frame) return;
    img->loadTexture(*frame, engine::ui::ImageSource::Frame);
    img->setScale(decorationScale(decoration));
}

void prepareList(const std::shared_ptr<engine::ui::ListView>& list, const char* name) {
    viewnodes::takeRowModel(list.get(), "SocialityLayer.csb", name);
}

}  // namespace

// Picks a mine's icon by type and by bands of 20 levels: 1 to 20 give the first icon, 21 to 40 the
// second, 41 and above the third. Level 40 gives 39 / 20 = 1, the second; level 0 divides to 0 and
// stays in the first band. A type outside 1 to 5 gives an empty string, which tells
// fillFavoriteRow that the bookmark is no mine.
std::string SocialityLayer::mineIcon(int nodeType, int level) {
    static const char* const kIcons[5][3] = {{"worldIron0.png", "worldIron1.png", "worldIron2.png"},
                                             {"worldLead0.png", "worldLead1.png", "worldLead2.png"},
                                             {"worldOil0.png", "worldOil1.png", "worldOil2.png"},
                                             {"worldTitanium0.png", "worldTitanium1.png", "worldTitanium2.png"},
                                             {"worldCrys0.png", "worldCrys1.png", "worldCrys2.png"}};
    if (nodeType < 1 || nodeType > 5) return {};
    const int band = std::clamp((level - 1) / 20, 0, 2);
    return kIcons[nodeType - 1][band];
}

// RowWindow is a complete type in this file, which a unique_ptr to it needs when it is destroyed.
SocialityLayer::~SocialityLayer() = default;

// Binds the buttons and shows the friend count Player already holds. The friend rows are not
// filled here: they wait for a message that reaches updateFriendLay.
SocialityLayer::SocialityLayer(const engine::Value&) : ViewBase("SocialityLayer.csb") {
    if (auto title = child(nodes::SocialityLayer::btnTitle))
        viewnodes::setText(under<engine::ui::Text>(*title, nodes::SocialityLayer::Text_1),
                           TT(txt::social::Social).text());
    const std::pair<NodeName, int> captions[] = {{nodes::SocialityLayer::btnRelationManage, txt::social::Requests2},
                                                 {nodes::SocialityLayer::btnFriList, txt::social::Friends},
                                                 {nodes::SocialityLayer::btnColList, txt::mail::Bookmarks}};
    for (const auto& [name, id] : captions)
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(id).text());
    viewnodes::setText(child<engine::ui::Text>(nodes::SocialityLayer::labFriNumTitle),
                       TT(txt::social::Friends3).text());
    friends_ = child<engine::ui::ListView>(nodes::SocialityLayer::friendList);
    favorites_ = child<engine::ui::ListView>(nodes::SocialityLayer::favoriteList);
    prepareList(friends_, "friendList");
    prepareList(favorites_, "favoriteList");
    if (favorites_)
        favoriteRows_ = std::make_unique<RowWindow>(
            favorites_, [this](engine::ui::Widget& row, std::size_t i) { fillFavoriteRow(row, i); }, nullptr);
    onTap(nodes::SocialityLayer::btnClose, [this] { close(); });
    onTap(nodes::SocialityLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::SocialityLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::SocialityLayer::btnFriList, [this] { switchToPage(1); });
    onTap(nodes::SocialityLayer::btnColList, [this] { switchToPage(2); });
    onTap(nodes::SocialityLayer::btnBatchOperation, [this] { batchOperation(); });
    onTap(nodes::SocialityLayer::btnSearch, [this] { search(); });
    onTap(nodes::SocialityLayer::btnRelationManage, [] { LayerManager::createModal("PopupFriendApprovals"); });
    // Filter numbers are tag bits, which is why ally is 4 and not 3; 0 lets everything through.
    onTap(nodes::SocialityLayer::btnAll, [this] { setFilter(0); });
    onTap(nodes::SocialityLayer::btnResource, [this] { setFilter(1); });
    onTap(nodes::SocialityLayer::btnEnemy, [this] { setFilter(2); });
    onTap(nodes::SocialityLayer::btnAlly, [this] { setFilter(4); });
    // Friends come before bookmarks, and both before the call of switchToPage below, which takes
    // the tab at page - 1.
    for (NodeName name : {nodes::SocialityLayer::btnFriList, nodes::SocialityLayer::btnColList})
        if (auto b = child<engine::ui::Button>(name)) tabs_.push_back(b.get());
    updateLayBtm1();
    setFilter(0);
    switchToPage(1);
    if (auto glasses = child<engine::ui::ImageView>(nodes::SocialityLayer::imgGlasses))
        glasses->loadTexture(ViewLang::getTex("w_glasses.png"), engine::ui::ImageSource::Frame);
}

// Adds or drops all subscriptions together. The shared handlers are named after what they redraw:
// Rows the friend list, Batch the count and the batch button, Badge the mark on the requests
// button.
void SocialityLayer::listen(bool on) {
    if (!on) return events_.clear();
    using M = void (SocialityLayer::*)(EventDispatcher&, const EventDispatcher::Args&);
    const std::pair<int, M> table[] = {
        {svr::S2C_RELATION_INFO, &SocialityLayer::onRowsBadge},
        {svr::S2C_SOCIAL_REMOVE_FOLLOWER, &SocialityLayer::onRowsBadge},
        {svr::S2C_CONCERNS_INFO, &SocialityLayer::onRowsBatchBadge},
        {svr::S2C_ADD_CONCERN_SUCCESS, &SocialityLayer::onRowsBatchBadge},
        {svr::S2C_SOCIAL_BECOME_FRIEND, &SocialityLayer::onRowsBatchBadge},
        {svr::S2C_SOCIAL_REMOVE_CONCERN, &SocialityLayer::onRowsBatch},
        {svr::S2C_SOCIAL_BECOME_CONCERN, &SocialityLayer::onRowsBatch},
        {svr::S2C_SOCIAL_RECEIVE_BLESS, &SocialityLayer::onRowsBatch},
        {svr::S2C_SOCIAL_GET_BLESS_SUCCEED, &SocialityLayer::onRowsBatch},
        {svr::S2C_SOCIAL_NEW_FOLLOWER, &SocialityLayer::onBadge},
        {svr::S2C_SOCIAL_BLESS_SUCCEED, &SocialityLayer::onBlessSucceed},
        {svr::S2C_SOCIAL_BLESS_FAILED, &SocialityLayer::onBlessFailed},
        {svr::S2C_SOCIAL_BLESS_BATCH, &SocialityLayer::onBlessBatch},
        {svr::S2C_SOCIAL_GET_BLESS_BATCH, &SocialityLayer::onGetBlessBatch},
        {svr::S2C_SEARCH_PLAYER_BY_NAME, &SocialityLayer::onSearch},
        {svr::S2C_OTHERPLAYERINFO, &SocialityLayer::onPlayerInfo},
        {svr::S2C_FAVORITE_LIST, &SocialityLayer::onFavorites},
    };
    for (const auto& [id, method] : table) events_.on(id, method, this);
}

void SocialityLayer::onEnter() {
    ViewBase::onEnter();
    // Subscribed before the two requests go out, so their replies find a handler.
    listen(true);
    ProtoBuilder::sendC2SGetFavoriteList();
    ProtoBuilder::sendC2SGetRelation();
    refreshFollowersNumTip();
}

void SocialityLayer::onExit() {
    listen(false);
    // A redraw still waiting is cancelled here. Without the reset of pending_, updateFriendLay
    // would return early after the next entry, and the friend rows would no longer be redrawn.
    unscheduleUpdate();
    pending_ = false;
    ViewBase::onExit();
}

// Every number but 1 counts as the bookmarks page. Both lists keep their rows; only visibility
// changes, each list together with its own bottom panel.
void SocialityLayer::switchToPage(int page) {
    const int shown = page == 1 ? 1 : 2;
    page_ = shown;
    if (static_cast<std::size_t>(shown) <= tabs_.size())
        ViewsHelper::labelBtnSwitch(*tabs_[static_cast<std::size_t>(shown - 1)], tabs_);
    const std::pair<NodeName, int> parts[] = {{nodes::SocialityLayer::friendList, 1},
                                              {nodes::SocialityLayer::pnlBottom1, 1},
                                              {nodes::SocialityLayer::favoriteList, 2},
                                              {nodes::SocialityLayer::pnlBottom2, 2}};
    for (const auto& [name, owner] : parts)
        if (auto n = child(name)) n->setVisible(owner == shown);
}

// ---- friends --------------------------------------------------------------------------------------------

void SocialityLayer::updateFriendLay() {
    // Several messages before the redraw cost one rebuild. A call while one is pending does not
    // restart the count, so a steady stream of messages cannot put the redraw off.
    if (pending_) return;
    pending_ = true;
    frames_ = 0;
    scheduleUpdate();
}

void SocialityLayer::update(float dt) {
    ViewBase::update(dt);
    // The first update after the call makes frames_ 1 and waits; the second makes it 2 and
    // redraws.
    if (!pending_ || ++frames_ < 2) return;
    unscheduleUpdate();
    pending_ = false;
    refreshFriendRows();
}

void SocialityLayer::refreshFriendRows() {
    ++rebuilds_;
    if (!friends_) return;
    const auto& info = Player::instance().charInfo;
    const bool any = info && info->has_relation();
    // The conditional makes a temporary copy of the friends, or an empty list, and the const
    // reference keeps it alive to the end of the function.
    const auto& list = any ? info->relation().friends() : google::protobuf::RepeatedPtrField<proto::BriefPlayerProto>();
    // Rows are reused, and just the difference is added or removed: with 12 rows and 10 friends,
    // two rows go and the other ten are filled again.
    const std::size_t want = static_cast<std::size_t>(list.size());
    while (friends_->getItems().size() > want) friends_->removeLastItem();
    while (friends_->getItems().size() < want) friends_->pushBackDefaultItem();
    rowFriendIds_.clear();
    for (std::size_t i = 0; i < want; ++i) {
        // The id must be pushed before the row is filled, because fillFriendRow takes its index as
        // the size minus one.
        rowFriendIds_.push_back(list[static_cast<int>(i)].id());
        if (auto* row = friends_->getItem(i)) fillFriendRow(*row, list[static_cast<int>(i)]);
    }
    friends_->refreshView();
}

void SocialityLayer::fillFriendRow(engine::ui::Widget& row, const proto::BriefPlayerProto& f) {
    viewnodes::setText(under<engine::ui::Text>(row, nodes::SocialityLayer::labName), f.name());
    if (auto head = under<engine::ui::ImageView>(row, nodes::SocialityLayer::imgHead))
        head->loadTexture(fmt::format("small_{}.png", UtilTools::getRealPhotoId(f.photo())),
                          engine::ui::ImageSource::Frame);
    showDecoration(under<engine::ui::ImageView>(row, nodes::SocialityLayer::imgDecoration), f.subphoto());
    // The handlers keep this index and not the friend, and look the id up in rowFriendIds_ when
    // tapped.
    const std::size_t index = rowFriendIds_.size() - 1;
    if (auto bless = under<engine::ui::Button>(row, nodes::SocialityLayer::btnBless)) {
        // "toGet" means a blessing to collect and "toGive" one that can be given. Without a status
        // there is nothing to do for this friend, so the button is greyed and disabled.
        const auto status = PlayerRules::getBlessStatus(Player::instance(), f.id());
        if (status == "toGet") {
            bless->setTitleText(TT(txt::task::Claim).text());
            bless->loadTextures("button16.png", "button16.png", "button16.png", engine::ui::ImageSource::Frame);
        } else if (status == "toGive") {
            bless->setTitleText(TT(txt::social::Bless).text());
            bless->loadTextures("button9.png", "button9.png", "button9.png", engine::ui::ImageSource::Frame);
        } else {
            bless->setTitleText(TT(txt::social::Blessed).text());
        }
        bless->setEnabled(status.has_value());
        bless->setBright(status.has_value());
        bless->setColor(status ? engine::Color3B{255, 255, 255} : engine::Color3B{128, 128, 128});
        korvane::onTap(*bless, [this, index] { blessRow(index); });
    }
    row.setSwallowTouches(false);
    korvane::onTap(row, [this, index] { openFriendCard(index); });
}

// Opens nothing by itself. It remembers whose card is wanted, and onPlayerInfo opens it when that
// player's data arrives; a tap on another friend before then replaces the wanted id.
void SocialityLayer::openFriendCard(std::size_t row) {
    if (row >= rowFriendIds_.size()) return;
    awaitedCard_ = rowFriendIds_[row];
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetOtherPlayerInfo(rowFriendIds_[row]);
}

void SocialityLayer::blessRow(std::size_t row) {
    if (row >= rowFriendIds_.size()) return;
    const int id = rowFriendIds_[row];
    // Asked again at the tap, as the status may have changed since the row was filled; without one
    // nothing is sent.
    const auto status = PlayerRules::getBlessStatus(Player::instance(), id);
    const engine::Value target(static_cast<std::int64_t>(id));
    if (status == "toGet") ProtoBuilder::sendC2SSocialGetBless(target);
    else if (status == "toGive") ProtoBuilder::sendC2SSocialBless(target);
}

// The caption uses the same test as batchOperation, so it names what a tap is for: collecting
// while blessings are waiting, otherwise giving. Without relation data the count is 0.
void SocialityLayer::updateLayBtm1() {
    Player& player = Player::instance();
    const bool collect = PlayerRules::getReceivedBlessingNum(player) > 0;
    if (auto b = child<engine::ui::Button>(nodes::SocialityLayer::btnBatchOperation))
        b->setTitleText(TT(collect ? txt::social::Collect : txt::social::Bless2).text());
    const auto& info = player.charInfo;
    const int count = info && info->has_relation() ? info->relation().friends_size() : 0;
    viewnodes::setText(child<engine::ui::Text>(nodes::SocialityLayer::labFriNum),
                       std::to_string(count) + "/" + std::to_string(KVC::friendsMax));
}

void SocialityLayer::refreshFollowersNumTip() {
    const auto& info = Player::instance().charInfo;
    const int count = info && info->has_relation() ? info->relation().followers_size() : 0;
    UtilTools::AddRedTipsWithNormalizedPos(child(nodes::SocialityLayer::btnRelationManage), count, {1.0f, 0.85f});
}

// One button for two jobs. Waiting blessings come first: even when the limit for collecting is
// reached, the notice ends the call and nothing is given. Giving starts only when none are
// waiting.
void SocialityLayer::batchOperation() {
    Player& player = Player::instance();
    const auto& info = player.charInfo;
    const bool hasBlessings = info && info->has_blessings();
    if (PlayerRules::getReceivedBlessingNum(player) > 0) {
        // At 19 collected the request still goes out; at 20 the notice comes instead. Without a
        // blessings record there is no count to compare, and the request is sent.
        if (hasBlessings && info->blessings().gotcount() >= kDailyBlessings) {
            LayerManager::createNotice({TT(txt::social::Collected20BlessingsToday), "word", shared_from_this()});
            return;
        }
        ProtoBuilder::sendC2SSocialGetBlessBatch();
        return;
    }
    // Here a missing record stops the call just as a spent limit does, which also guarantees that
    // info is there for the loop below.
    if (!hasBlessings || info->blessings().sentcount() >= kDailyBlessings) {
        LayerManager::createNotice({TT(txt::social::Gave20BlessingsToday), "word", shared_from_this()});
        return;
    }
    bool anyLeft = false;
    if (info->has_relation())
        for (const auto& f : info->relation().friends()) {
            const auto& given = info->blessings().given();
            // A friend is left when no entry in given has the same id: with friends 1, 2, 3 and
            // entries 1, 3, friend 2 is left and the batch goes out. With no friends at all the
            // notice is shown.
            if (std::none_of(given.begin(), given.end(), [&](const auto& g) { return g.id() == f.id(); }))
                anyLeft = true;
        }
    if (anyLeft) ProtoBuilder::sendC2SSocialBlessBatch();
    else LayerManager::createNotice({TT(txt::social::EveryFriendBlessedAlready), "word", shared_from_this()});
}

void SocialityLayer::search() {
    auto input = child<engine::ui::TextField>(nodes::SocialityLayer::inputBox);
    const std::string text = input ? input->getString() : std::string();
    if (text.empty()) {
        LayerManager::createNotice({TT(txt::social::TypeNameSearch2), "word", shared_from_this()});
        return;
    }
    searching_ = true;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSearchPlayerByName(text, false);
}

// ---- bookmarks ------------------------------------------------------------------------------------------

void SocialityLayer::setFilter(int filter) {
    filter_ = filter;
    const std::pair<NodeName, int> buttons[] = {{nodes::SocialityLayer::btnAll, 0},
                                                {nodes::SocialityLayer::btnResource, 1},
                                                {nodes::SocialityLayer::btnEnemy, 2},
                                                {nodes::SocialityLayer::btnAlly, 4}};
    if (auto bottom = child(nodes::SocialityLayer::pnlBottom2))
        for (const auto& [name, bit] : buttons)
            if (auto b = bottom->getChildByName(std::string(name.name))) b->setOpacity(bit == filter ? kLit : kDim);
    updateFavoriteList();
}

void SocialityLayer::updateFavoriteList() {
    // shown_ holds copies of the bookmarks that pass the filter. A tag of 5 has bits 1 and 4, so
    // it passes as resource and as ally but not as enemy; a tag of 0 is seen only with filter 0.
    shown_.clear();
    for (const auto& f : all_)
        if (filter_ == 0 || (f.tag() & filter_) != 0) shown_.push_back(f);
    // A row's toggles show its tag as changed on the page, so a row filled again keeps what was tapped.
    rowTags_.clear();
    // Keeps the three tag bits used here, in the order of shown_, so one index serves both. Both
    // must be complete before show(), as the fill callback reads them.
    for (const auto& f : shown_) rowTags_.push_back(f.tag() & 7);
    // However many bookmarks there are, rows exist for those in sight.
    if (favoriteRows_) favoriteRows_->show(shown_.size());
}

// Rows are reused, so each branch sets what the other one may have left behind: name, icon, scale
// and decoration.
void SocialityLayer::fillFavoriteRow(engine::ui::Widget& rowNode, std::size_t i) {
    if (i >= shown_.size()) return;
    auto* row = &rowNode;
    const auto& f = shown_[i];
    auto icon = under<engine::ui::ImageView>(*row, nodes::SocialityLayer::imgIcon);
    auto deco = under<engine::ui::ImageView>(*row, nodes::SocialityLayer::imgDecoration);
    const std::string mine = mineIcon(f.nodetype(), f.level());
    if (!mine.empty()) {
        static const TextId kNames[5] = {txt::things::IronMine, txt::things::CopperMine, txt::things::OilWell,
                                         txt::things::SiliconMine, txt::things::DiamondMine};
        viewnodes::setText(
            under<engine::ui::Text>(*row, nodes::SocialityLayer::labName),
            TT(kNames[f.nodetype() - 1]).text() + std::to_string(f.level()) + TT(txt::production::LevelSuffix).text());
        if (icon) {
            icon->loadTexture(mine, engine::ui::ImageSource::Frame);
            icon->setScale(1);
            // Fits the icon into 65 by 65 and keeps its proportions: 130 by 100 takes the smaller
            // of 0.5 and 0.65. Smaller icons are enlarged, and one without a size stays at scale
            // 1.
            const auto s = icon->getContentSize();
            if (s.width > 0 && s.height > 0) icon->setScale(std::min(65 / s.width, 65 / s.height));
        }
        if (deco) deco->setVisible(false);
    } else {
        // A row carried from another bookmark must not keep that one's name.
        viewnodes::setText(under<engine::ui::Text>(*row, nodes::SocialityLayer::labName),
                           f.has_name() ? f.name() + "(Lv." + std::to_string(f.level()) + ")" : std::string());
        if (icon) {
            icon->loadTexture(fmt::format("small_{}.png", UtilTools::getRealPhotoId(f.playericon())),
                              engine::ui::ImageSource::Frame);
            icon->setScale(1);
        }
        showDecoration(deco, f.subphoto());
    }
    viewnodes::setText(under<engine::ui::Text>(*row, nodes::SocialityLayer::labPos), UtilTools::tileText(f.x(), f.y()));
    for (const auto& [name, bit] : {std::pair<const char*, int>{"btnRes", 1}, {"btnEnemy", 2}, {"btnAlly", 4}}) {
        auto b = under<engine::ui::Button>(*row, name);
        if (!b) continue;
        // Read from rowTags_ and not from the tag in shown_, which a tap does not change.
        b->setOpacity((rowTags_[i] & bit) != 0 ? kLit : kDim);
        korvane::onTap(*b, [this, i, bit = bit] { toggleTag(i, bit); });
    }
    if (auto w = under<engine::ui::Button>(*row, nodes::SocialityLayer::btnDel))
        korvane::onTap(*w, [this, i] { deleteFavorite(i); });
    if (auto w = under<engine::ui::Button>(*row, nodes::SocialityLayer::btnCheck))
        korvane::onTap(*w, [this, i] { gotoFavorite(i); });
}

// Flips one bit and sends the whole set: a tag of 5 with bit 1 tapped becomes 4, and another tap
// makes it 5 again. The button changes at once, without waiting for the server. If rowOf gives no
// widget, the tag still changes and is still sent.
void SocialityLayer::toggleTag(std::size_t row, int bit) {
    if (row >= shown_.size()) return;
    rowTags_[row] ^= bit;
    if (auto* r = favoriteRows_ ? favoriteRows_->rowOf(row) : nullptr) {
        const char* name = bit == 1 ? "btnRes" : bit == 2 ? "btnEnemy" : "btnAlly";
        if (auto b = under<engine::ui::Button>(*r, name)) b->setOpacity((rowTags_[row] & bit) ? kLit : kDim);
    }
    ProtoBuilder::sendC2SAddOrUpdateFavorite(shown_[row].x(), shown_[row].y(), rowTags_[row]);
}

void SocialityLayer::deleteFavorite(std::size_t row) {
    if (row >= shown_.size()) return;
    ProtoBuilder::sendC2SRemoveFromFavorite(shown_[row].x(), shown_[row].y());
    // The row goes at once; the kept copy changes with the next bookmark list.
    shown_.erase(shown_.begin() + static_cast<long>(row));
    // Must go together with the entry in shown_, or the rows after it would show and send a
    // neighbour's tags.
    rowTags_.erase(rowTags_.begin() + static_cast<long>(row));
    if (favoriteRows_) favoriteRows_->show(shown_.size());
}

void SocialityLayer::gotoFavorite(std::size_t row) {
    if (row >= shown_.size()) return;
    const auto f = shown_[row];
    // Without a live world layer the scene still changes, only without the jump to the tile.
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get()))
        world->gotoTile(f.x(), f.y());
    LayerManager::changeScene(SceneType::kWorld);
    close();
}

// ---- buttons and events ---------------------------------------------------------------------------------

void SocialityLayer::close() { LayerManager::removeLayer("SocialityLayer"); }

void SocialityLayer::onRowsBatch(EventDispatcher&, const EventDispatcher::Args&) {
    updateFriendLay();
    updateLayBtm1();
}
void SocialityLayer::onRowsBatchBadge(EventDispatcher&, const EventDispatcher::Args&) {
    updateFriendLay();
    updateLayBtm1();
    refreshFollowersNumTip();
}
void SocialityLayer::onRowsBadge(EventDispatcher&, const EventDispatcher::Args&) {
    updateFriendLay();
    refreshFollowersNumTip();
}
void SocialityLayer::onBadge(EventDispatcher&, const EventDispatcher::Args&) { refreshFollowersNumTip(); }

// The notice needs the friend's name, so it is left out for an id not found among the friends; the
// rows and the batch button are refreshed either way.
void SocialityLayer::onBlessSucceed(EventDispatcher&, const EventDispatcher::Args& a) {
    auto r = a.empty() ? nullptr : a[0].messageAs<proto::BlessResultProto>();
    if (r)
        if (const auto* f = PlayerRules::getFriendBaseInfo(Player::instance(), r->id()))
            LayerManager::createNotice({TF(txt::social::Blessed2, {f->name()}), "word", shared_from_this()});
    updateFriendLay();
    updateLayBtm1();
}

void SocialityLayer::onBlessFailed(EventDispatcher&, const EventDispatcher::Args& a) {
    auto r = a.empty() ? nullptr : a[0].messageAs<proto::BlessResultProto>();
    if (r)
        if (const auto* f = PlayerRules::getFriendBaseInfo(Player::instance(), r->id()))
            LayerManager::createNotice({TF(txt::social::BlessingFailed, {f->name()}), "word", shared_from_this()});
}

// The rows and the notice need a readable reply, but the batch button and the count are refreshed
// in any case.
void SocialityLayer::onBlessBatch(EventDispatcher&, const EventDispatcher::Args& a) {
    if (!a.empty() && a[0].messageAs<proto::BlessingsProto>()) {
        updateFriendLay();
        LayerManager::createNotice({TT(txt::social::FriendsBlessed), "word", shared_from_this()});
    }
    updateLayBtm1();
}

void SocialityLayer::onGetBlessBatch(EventDispatcher&, const EventDispatcher::Args& a) {
    if (!a.empty() && a[0].messageAs<proto::BlessingsProto>()) {
        updateFriendLay();
        LayerManager::createNotice({TT(txt::social::BlessingsCollected), "word", shared_from_this()});
    }
    updateLayBtm1();
}

void SocialityLayer::onSearch(EventDispatcher&, const EventDispatcher::Args& a) {
    // Only this screen's own search: the chat's channel list searches too.
    if (!searching_) return;
    // Reset before the reply is checked, so an unreadable one does not leave the flag set for
    // somebody else's search.
    searching_ = false;
    LayerManager::removeLoading();
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::SearchPlayerResultsProto>();
    if (!reply) return;
    LayerManager::createModal("PopupSocialSearchPlayerResult", engine::Value(engine::MessagePtr(reply)));
}

void SocialityLayer::onPlayerInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    auto info = a.empty() ? nullptr : a[0].messageAs<proto::OtherPlayerInfoProto>();
    // Only the awaited player's data passes. Anything else leaves the loading sign and the wait in
    // place.
    if (!info || !awaitedCard_ || info->id() != *awaitedCard_) return;
    awaitedCard_.reset();
    LayerManager::removeLoading();
    // The world map's card, without its bookmark, scout and attack buttons (show type 3).
    LayerManager::createModal(
        "PlayerScanPop",
        engine::Value::record(
            {{"info", engine::Value(engine::MessagePtr(std::make_shared<proto::OtherPlayerInfoProto>(*info)))},
             {"showType", 3}}));
}

void SocialityLayer::onFavorites(EventDispatcher&, const EventDispatcher::Args& a) {
    auto list = a.empty() ? nullptr : a[0].messageAs<proto::MapFavoritesProto>();
    // Each list replaces the old one whole, so a message without a readable list empties the page.
    // The current filter stays in force.
    all_.clear();
    if (list) all_.assign(list->favorites().begin(), list->favorites().end());
    updateFavoriteList();
}

}  // namespace korvane
