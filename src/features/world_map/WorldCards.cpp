/*
 * Builds the cards that open over the world map: one for a player's base, one for a mine, one for
 * an NPC city, and a bookmark form with colour tags. A constructor unpacks a record of arguments,
 * fills the layout's named children and binds the taps; the tap handlers then send a request or
 * hand a new record to another layer. The player card also listens for social events while it is
 * on stage, and its follow button changes on those answers, not on the tap. Spying and scouting
 * share one confirm box, and its callback checks the diamonds before anything is sent.
 */
#include "src/features/world_map/WorldCards.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/features/world_map/WorldRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/layout_nodes/NpcCityLayer.h"
#include "src/ui/layout_nodes/PlayerScanPop.h"
#include "src/ui/layout_nodes/TargetInfoLayer.h"
#include "src/ui/layout_nodes/Popup12.h"

namespace korvane {

namespace {

using engine::ui::Button;
using engine::ui::ImageView;
using engine::ui::Text;

using viewnodes::c4;
using viewnodes::setImage;
using viewnodes::setText;
using viewnodes::show;

std::string place(int x, int y) { return UtilTools::tileText(x, y); }

// Confirm box over a card: text 8003, the price, then the card's own words.
void confirmSpy(engine::Node& parent, int cost, int tailText, std::function<void()> onConfirm) {
    // Nothing is checked or charged here. Both callers compare the price with the player's
    // diamonds inside onConfirm, so the balance that counts is the one at the moment of
    // confirming.
    MessageBox::Params params;
    params.str = engine::Value(TT(txt::shop::Spend).text() + std::to_string(cost) + TT(tailText).text());
    params.btnVisible = true;
    params.sureCall = std::move(onConfirm);
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    // The box is a child of the card, so it leaves the scene together with it.
    parent.addChild(box, 100);
}

}  // namespace

// ---- PlayerScanPop ------------------------------------------------------------------------------------

PlayerScanPop::PlayerScanPop(const engine::Value& args) : ViewClass("PlayerScanPop") {
    // The message is copied, so the card does not depend on the sender's object. Without one,
    // info_ keeps its default values.
    if (auto m = args["info"].messageAs<proto::OtherPlayerInfoProto>()) info_ = *m;
    // Both coordinates are set together or not at all. The rest of the class relies on this: it
    // tests x_ alone and then dereferences y_ too.
    if (args["x"].isNumber() && args["y"].isNumber()) {
        x_ = static_cast<int>(args["x"].asInt());
        y_ = static_cast<int>(args["y"].asInt());
    }
    // Stays null when no tile was passed. spy() and attack() dereference it, which is why they
    // start with canActOnBase().
    if (auto t = args["tiledata"].messageAs<proto::MapNodeProto>())
        tiledata_ = std::make_shared<proto::MapNodeProto>(*t);
    ownProtection_ = args["isInNoWarProtection"].asBool();
    isFriend_ = info_.isfriend();

    // Order matters: setCaptions() gives the follow button its plain "Follow" title, and
    // setShowType() further down may replace it. setShowType() also reads isFriend_, the
    // coordinates and the tile, so these have to be filled in by then.
    setCaptions();
    showPlayer();
    const auto& own = Player::instance().charInfo;
    // The card is the player's own when its tile is the own base's tile. Testing x_ first keeps
    // the dereferences valid for a card without a place.
    const bool ownBase = own && x_ && *x_ == own->basex() && *y_ == own->basey();
    // A showType from the caller wins over the guess by position. Type 1 is the own board and 2
    // another player's base with its map actions; another number, say 3, shows the other board
    // without them.
    setShowType(args["showType"].isNumber() ? static_cast<int>(args["showType"].asInt()) : ownBase ? 1 : 2);
    onTap(nodes::PlayerScanPop::btnClose, [this] { close(); });
    onTap(nodes::PlayerScanPop::btnWrite, &PlayerScanPop::writeMail);
    onTap(nodes::PlayerScanPop::btnChat, &PlayerScanPop::chatInPrivate);
    onTap(nodes::PlayerScanPop::btnCollection, &PlayerScanPop::bookmarkPlayer);
    onTap(nodes::PlayerScanPop::btnSpy, [this] { spy(); });
    onTap(nodes::PlayerScanPop::btnAtk, [this] { attack(); });
    onTap(nodes::PlayerScanPop::btnAddFriend, [this] { follow(); });
    onTap(nodes::PlayerScanPop::btnEnterBase, [this] {
        LayerManager::changeScene(SceneType::kBase);
        close();
    });
    onTap(nodes::PlayerScanPop::btnEnterGuild, [this] {
        const auto& own = Player::instance().charInfo;
        // Legion id 0 means no legion. The early return leaves the card open under the notice.
        if (!own || own->guildid() == 0) return notice(txt::worldview::NotInLegion);
        LayerManager::changeScene(SceneType::kLegion);
        close();
    });
}

void PlayerScanPop::setCaptions() {
    namespace N = nodes::PlayerScanPop;
    const std::pair<NodeName, TextId> captions[] = {{N::labHeader, txt::worldview::PlayerCard},
                                                    {N::labLevelCaption, txt::worldview::Level},
                                                    {N::labPowerCaption, txt::worldview::Power},
                                                    {N::labGuildCaption, txt::personalinfo::Legion},
                                                    {N::labPosCaption, txt::worldview::Position2},
                                                    {N::btnAddFriend, txt::social::Follow},
                                                    {N::btnChat, txt::social::Chat},
                                                    {N::btnWrite, txt::mail::WriteMail2},
                                                    {N::btnCollection, txt::mail::Bookmarks},
                                                    {N::btnSpy, txt::worldview::Spy},
                                                    {N::btnAtk, txt::equipment::Attack},
                                                    {N::btnEnterGuild, txt::worldview::GoLegion},
                                                    {N::btnEnterBase, txt::worldview::GoBase}};
    for (const auto& [node, text] : captions) setText(child(node).get(), TT(text).text());
    for (NodeName b : {N::btnAddFriend, N::btnChat})
        if (auto button = child<Button>(b)) UtilTools::btnTitleInWidth(button, 120);
}

// The player's face, rank, level, power, legion, place and prosperity.
void PlayerScanPop::showPlayer() {
    setText(child(nodes::PlayerScanPop::labName).get(), info_.name());
    // The mapped face number, not the raw photo id, picks both the portrait and the sex icon
    // below.
    const int n = world_map::realPhotoId(info_.photo());
    setImage(child(nodes::PlayerScanPop::imgHead), "big_" + std::to_string(n) + ".png");
    if (const auto frame = world_map::subPhoto(info_.subphoto())) {
        setImage(child(nodes::PlayerScanPop::imgSubPhoto), *frame);
        show(child(nodes::PlayerScanPop::imgSubPhoto), true);
    } else {
        // Hidden rather than left alone, so the layout's own placeholder does not show for a
        // player without a frame.
        show(child(nodes::PlayerScanPop::imgSubPhoto), false);
    }
    // The icon is derived from the face number: 0, 1 and 4 are female, and other numbers fall to
    // male. A new female face has to be added to this test.
    setImage(child(nodes::PlayerScanPop::imgSex), n == 0 || n == 1 || n == 4 ? "Female_V2.png" : "Male_V2.png");
    setText(child(nodes::PlayerScanPop::labLevel).get(), std::to_string(info_.level()));
    setText(child(nodes::PlayerScanPop::labPower).get(), std::to_string(info_.power()));
    setText(child(nodes::PlayerScanPop::labGuild).get(), info_.guildname());
    setText(child(nodes::PlayerScanPop::labPos).get(), x_ ? place(*x_, *y_) : TT(txt::parts::Unknown).text());

    // The rank row by position: rank 0 is the first row.
    const auto& ranks = tableRows<MilitaryRankConfigRow>();
    // byPosition counts from 1, hence the + 1: rank 3 reads the fourth row. When no row is found,
    // the icon and the label stay as the layout made them.
    if (const auto* rank = ranks.byPosition(static_cast<std::size_t>(info_.militaryrank()) + 1)) {
        setImage(child(nodes::PlayerScanPop::imgRank), rank->rankIcon.empty() ? "rank_0.png" : rank->rankIcon);
        if (auto t = child<Text>(nodes::PlayerScanPop::labRank)) {
            t->setString(stringAutoWrap(rank->rankName, 120));
            t->setTextColor(c4(CLR::GREEN));
            UtilTools::scaleInWidth(t, 60);
        }
    }
    setText(child(nodes::PlayerScanPop::labProsperity).get(), std::to_string(info_.curprosperity()));
    setText(child(nodes::PlayerScanPop::labProsperityTotal).get(), "/" + std::to_string(info_.totalprosperity()));
    // Called once both labels hold their text, since a later change of text would alter the widths
    // it has to work with.
    UtilTools::resetLabelPos(child(nodes::PlayerScanPop::labProsperity),
                             child(nodes::PlayerScanPop::labProsperityTotal));
    setImage(child(nodes::PlayerScanPop::imgBase), world_map::worldPlayerPicture(info_.level()));
    // One ratio drives both the choice of bar picture and its width: 0.25 leaves a quarter of the
    // full picture.
    const double r = world_map::prosperityRatio(info_.curprosperity(), info_.totalprosperity());
    if (auto bar = child<ImageView>(nodes::PlayerScanPop::imgBlood)) {
        bar->loadTexture(world_map::cardBarImage(r));
        bar->setScaleX(static_cast<float>(r));  // the bar picture is the full bar's width
    }
}

void PlayerScanPop::setShowType(int type) {
    showType_ = type;
    show(child(nodes::PlayerScanPop::laySelfBoard), type == 1);
    show(child(nodes::PlayerScanPop::layOtherBoard), type != 1);
    // A card without the base's tile and record offers no bookmark, spy or attack.
    const bool onMap = type == 2 && canActOnBase();
    // These three need a tile to act on, so they are hidden for the own board and for types other
    // than 2 as well.
    for (NodeName b : {nodes::PlayerScanPop::btnCollection, nodes::PlayerScanPop::btnSpy, nodes::PlayerScanPop::btnAtk})
        show(child(b), onMap);
    if (type == 2) {
        // Friendship is tested before a one-sided follow, so a friend gets the unfollow title.
        // With neither, nothing is called and the "Follow" title from setCaptions() stands.
        if (isFriend_) setFollowState(2);
        else if (PlayerRules::isConcerned(Player::instance(), info_.id())) setFollowState(3);
    }
}

// State 1 offers to follow, 2 offers to unfollow a friend, 3 marks a one-sided follow and turns
// the button off. The tap itself goes by isFriend_, not by this state, so callers must keep the
// two in step: true with 2, false with 1 and 3.
void PlayerScanPop::setFollowState(int state) {
    followState_ = state;
    auto b = child<Button>(nodes::PlayerScanPop::btnAddFriend);
    // The state is recorded even if the layout has no such button.
    if (!b) return;
    b->setTitleText(TT(state == 1   ? txt::social::Follow
                       : state == 2 ? txt::worldview::Unfollow
                                    : txt::worldview::Followed2)
                        .text());
    b->setEnabled(state != 3);
    b->setBright(state != 3);
}

void PlayerScanPop::onEnter() {
    ViewClass::onEnter();
    // Subscribed on entering and dropped in onExit(), so a card off the stage gets no events and
    // one that enters again does not handle each event twice.
    events_.on(svr::S2C_ADD_CONCERN_SUCCESS, &PlayerScanPop::onAddConcern, this);
    events_.on(svr::S2C_ADD_CONCERN_FAIL, &PlayerScanPop::onAddConcernFail, this);
    events_.on(svr::S2C_SOCIAL_REMOVE_CONCERN, &PlayerScanPop::onRemoveConcern, this);
    events_.on(svr::S2C_SOCIAL_BECOME_FRIEND, &PlayerScanPop::onBecomeFriend, this);
}

void PlayerScanPop::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// The handlers are not told which event fired, so each of these four passes its own id on to
// onConcern(), where the shared work is done.
void PlayerScanPop::onAddConcern(EventDispatcher&, const EventDispatcher::Args& args) {
    onConcern(svr::S2C_ADD_CONCERN_SUCCESS, args);
}
void PlayerScanPop::onAddConcernFail(EventDispatcher&, const EventDispatcher::Args& args) {
    onConcern(svr::S2C_ADD_CONCERN_FAIL, args);
}
void PlayerScanPop::onRemoveConcern(EventDispatcher&, const EventDispatcher::Args& args) {
    onConcern(svr::S2C_SOCIAL_REMOVE_CONCERN, args);
}
void PlayerScanPop::onBecomeFriend(EventDispatcher&, const EventDispatcher::Args& args) {
    onConcern(svr::S2C_SOCIAL_BECOME_FRIEND, args);
}

void PlayerScanPop::onConcern(int event, const EventDispatcher::Args& args) {
    // Takes down the loading screen that follow() put up. It comes before the branches so that a
    // failed request frees the screen too.
    LayerManager::removeLoading();
    const int id = args.empty() ? 0 : static_cast<int>(args[0].asInt());
    // The event may be about a player other than the one shown. The notice appears either way, but
    // the button and isFriend_ change for this card's player only.
    const bool mine = id == info_.id();
    if (event == svr::S2C_ADD_CONCERN_SUCCESS) {
        notice(txt::worldview::Followed);
        if (mine) {
            // Following someone who already follows back can make a friend at once, so the state
            // is read anew: 2 for a friend, 3 for a one-sided follow. The player model must hold
            // the new relation before this event is handled.
            isFriend_ = PlayerRules::isFriend(Player::instance(), id);
            setFollowState(isFriend_ ? 2 : 3);
        }
    } else if (event == svr::S2C_ADD_CONCERN_FAIL) {
        // The button and isFriend_ are left as they were, so the player can try again.
        notice(txt::worldview::NotFollow);
    } else if (event == svr::S2C_SOCIAL_REMOVE_CONCERN) {
        notice(txt::worldview::Unfollowed);
        if (mine) {
            isFriend_ = false;
            setFollowState(1);
        }
    } else {
        notice(txt::worldview::Friends);
        if (mine) {
            isFriend_ = true;
            setFollowState(2);
        }
    }
}

// shared_from_this() needs a card that a shared_ptr already owns, so this must not be called from
// the constructor; the tap handlers run later and may use it.
void PlayerScanPop::notice(int text) { LayerManager::createNotice({TT(text), "word", shared_from_this()}); }

void PlayerScanPop::close() {
    // Leaving the parent can drop the last reference to the card while one of its own button
    // handlers is still running. This copy holds it until close() returns, so callers make close()
    // their last step and touch no member afterwards.
    auto self = shared_from_this();
    removeFromParent();
}

void PlayerScanPop::writeMail() {
    // The compose layer takes a list of records even for one recipient, and the player shown goes
    // in under the sender keys.
    engine::Value to = engine::Value::list();
    engine::Value r = engine::Value::record();
    r["senderid"] = info_.id();
    r["senderName"] = info_.name();
    to.push(r);
    LayerManager::createLayer("MailComposeLayer", nullptr, to);
    close();
}

void PlayerScanPop::chatInPrivate() {
    engine::Value a = engine::Value::record();
    a["name"] = info_.name();
    a["playerId"] = info_.id();
    a["channelType"] = static_cast<int>(mdl::TalkChannelType::PRIVATECHANNEL);
    LayerManager::createLayer("ChatLayer", nullptr, a);
    close();
}

void PlayerScanPop::bookmarkPlayer() {
    engine::Value a = engine::Value::record();
    a["name"] = info_.name();
    // The place is left out of the record when it is unknown, rather than sent as 0, 0.
    if (x_) {
        a["x"] = *x_;
        a["y"] = *y_;
    }
    // A numeric photo is what makes the bookmark popup draw a face and its frame instead of a
    // plain picture.
    a["photo"] = info_.photo();
    a["subphoto"] = info_.subphoto();
    LayerManager::createModal("Popup12", a);
    close();
}

void PlayerScanPop::spy() {
    if (!canActOnBase()) return;
    if (tiledata_->isinnowarprotection()) return notice(txt::worldview::BaseUnderProtectionCannot);
    const int cost = world_map::spyCost(info_.level());
    // The card owns the box and the box holds the callback. A strong pointer in it would close a
    // cycle and keep the card alive for good.
    std::weak_ptr<engine::Node> self = shared_from_this();
    // Copied now, together with the price, so the request and the check use the very values the
    // player was shown.
    const int x = *x_, y = *y_;
    confirmSpy(*this, cost, txt::worldview::DiamondsSpyOnBase, [self, cost, x, y] {
        auto card = std::static_pointer_cast<PlayerScanPop>(self.lock());
        if (!card) return;
        const auto& own = Player::instance().charInfo;
        // Tested at confirmation because diamonds may have changed while the box was open. A
        // balance equal to the price is enough: 50 diamonds pay for a price of 50.
        if (!own || cost > own->diamondres()) return card->notice(txt::worldview::NotEnoughDiamonds);
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetMapNodeSpyReport(x, y);
        card->close();
    });
}

void PlayerScanPop::attack() {
    if (!canActOnBase()) return;
    const auto& own = Player::instance().charInfo;
    // The refusals below go from the tile's state to the owner's, and the first that applies gives
    // its notice and keeps the card open.
    if (tiledata_->isinnowarprotection()) return notice(txt::mail::TroopReachedTileButUnder);
    // The > 0 test matters: players without a legion have id 0, and two of them would otherwise
    // count as members of the same one.
    if (tiledata_->playerguildid() > 0 && own && tiledata_->playerguildid() == own->guildid())
        return notice(txt::worldview::CannotAttackMemberOwn);
    if (PlayerRules::isFriend(Player::instance(), tiledata_->playerid())) {
        LayerManager::createNotice({TT(txt::worldview::CannotAttackFriend), "word", nullptr});
        return;
    }
    // Level 12 is still refused; 13 is the first that can be attacked.
    if (tiledata_->playerlevel() <= 12) return notice(txt::worldview::BasesCommandersLevel12);
    // No march starts here. The army layer gets the target, the tile and the id of its button's
    // text, and the player goes on from there.
    engine::Value a = engine::Value::record();
    a["targetType"] = std::string(ArmTgtTyp::WorldPos);
    engine::Value pos = engine::Value::record();
    pos["x"] = *x_;
    pos["y"] = *y_;
    a["pos"] = pos;
    a["target"] = info_.name();
    a["btnName"] = txt::army::Attack.id();
    a["isInNoWarProtection"] = ownProtection_;
    LayerManager::createLayer("ArmyLayer", nullptr, a);
    close();
}

void PlayerScanPop::follow() {
    auto& player = Player::instance();
    // Only a new follow is held back by the cooldown, and the server time must be past it, not
    // equal to it. Unfollowing goes straight out. The title does not change here: onConcern() does
    // that when the answer arrives.
    if (!isFriend_) {
        if (player.getServerTime() > player.serverCoolDownTime.addConcernCoolDown) {
            LayerManager::showLoading();
            ProtoBuilder::sendC2SSocialAddConcern(engine::Value(info_.id()));
        } else {
            LayerManager::createNotice({TT(txt::common::WaitMomentFollowingAgain), "word", nullptr});
        }
        return;
    }
    LayerManager::showLoading();
    ProtoBuilder::sendC2SSocialRemoveConcern(engine::Value(info_.id()));
}

// ---- BookmarkPopup ------------------------------------------------------------------------------------------

BookmarkPopup::BookmarkPopup(const engine::Value& args) : ViewClass("Popup12") {
    x_ = static_cast<int>(args["x"].asInt());
    y_ = static_cast<int>(args["y"].asInt());
    setText(child(nodes::Popup12::labTitle).get(), TT(txt::mail::Bookmarks).text());
    setText(child(nodes::Popup12::labTags).get(), TT(txt::worldview::Tags).text());
    setText(child(nodes::Popup12::btnSave).get(), TT(txt::worldview::Save).text());
    setText(child(nodes::Popup12::labExplain).get(), TT(txt::worldview::BookmarksAppearInBookmark).text());
    setText(child(nodes::Popup12::labPlace).get(), args["name"].asText() + place(x_, y_));
    // Two kinds of caller meet here: a player card sends photo and subphoto, a mine card sends a
    // picture name as resImg. The presence of a numeric photo tells them apart.
    if (args["photo"].isNumber()) {
        setImage(child(nodes::Popup12::imgHead),
                 "small_" + std::to_string(world_map::realPhotoId(static_cast<int>(args["photo"].asInt()))) + ".png");
        const int sub = static_cast<int>(args["subphoto"].asInt());
        if (const auto frame = world_map::subPhoto(sub)) {
            setImage(child(nodes::Popup12::imgSubPhoto), *frame);
            // The frame pictures need different scales to fit the small portrait: up to 2 takes
            // 0.6, 3 takes 0.7 and higher ones 0.8.
            if (auto f = child(nodes::Popup12::imgSubPhoto)) f->setScale(sub <= 2 ? 0.6f : sub == 3 ? 0.7f : 0.8f);
        } else {
            show(child(nodes::Popup12::imgSubPhoto), false);
        }
    } else {
        // Without a picture name the layout's own image stays. The frame belongs to portraits, so
        // it is hidden in either case.
        if (!args["resImg"].asText().empty()) setImage(child(nodes::Popup12::imgHead), args["resImg"].asText());
        show(child(nodes::Popup12::imgSubPhoto), false);
    }
    // Each tag says what it marks under its colour; the caption dims with its tag while the tag is off.
    for (const auto& [b, word] : {std::pair{nodes::Popup12::btnRes, txt::worldview::Resource},
                                  std::pair{nodes::Popup12::btnEnemy, txt::worldview::Enemy},
                                  std::pair{nodes::Popup12::btnAlly, txt::worldview::Ally}})
        if (auto n = child(b)) {
            // The same dim value toggleTag() uses for a tag that is off; change both together.
            n->setOpacity(125);
            auto caption = engine::ui::Text::create(TT(word).text(), "", 18);
            caption->setName("labTagName");
            caption->setPosition({n->getContentSize().width / 2, -12});
            n->addChild(caption);
        }
    // One bit per tag, so a choice fits in one number: resource and ally together give 1 + 4 = 5.
    // A further tag would need the next free bit, 8.
    const std::pair<NodeName, int> tags[] = {
        {nodes::Popup12::btnRes, 1}, {nodes::Popup12::btnEnemy, 2}, {nodes::Popup12::btnAlly, 4}};
    // The handler is stored with the tag itself, so it captures a plain pointer; a shared one
    // would make the tag own itself. The korvane:: prefix is needed because the class's own onTap
    // hides the free function.
    for (const auto& [node, bit] : tags)
        if (auto tag = child<engine::ui::Widget>(node))
            korvane::onTap(*tag, [this, tag = tag.get(), bit = bit] { toggleTag(*tag, bit); });
    onTap(nodes::Popup12::btnSave, [this] {
        // Saving works with no tag on as well, which sends 0. The popup closes at once without
        // waiting for an answer, and the self copy keeps it alive until its own button's handler
        // has finished.
        ProtoBuilder::sendC2SAddOrUpdateFavorite(x_, y_, tags_);
        auto self = shared_from_this();
        removeFromParent();
    });
    onTap(nodes::Popup12::btnClose, [this] {
        auto self = shared_from_this();
        removeFromParent();
    });
}

void BookmarkPopup::toggleTag(engine::ui::Widget& tag, int bit) {
    // Flips just this tag's bit: from 1, tapping 4 gives 5, and tapping 1 then leaves 4. The
    // opacity is read back from the result, so the look follows the stored bits.
    tags_ ^= bit;
    tag.setOpacity(tags_ & bit ? 255 : 125);
}

// ---- TargetInfoLayer ----------------------------------------------------------------------------------

TargetInfoLayer::TargetInfoLayer(const engine::Value& args) : ViewClass("TargetInfoLayer") {
    x_ = static_cast<int>(args["x"].asInt());
    y_ = static_cast<int>(args["y"].asInt());
    // The mine's level arrives under the key "prop". It sets the picture's band, the shown name
    // and the price of scouting.
    level_ = static_cast<int>(args["prop"].asInt());
    const int type = static_cast<int>(args["type"].asInt());
    image_ = args["image"].asText();
    // A picture chosen by the caller wins; otherwise it is worked out from the mine's type and
    // level band.
    if (image_.empty()) image_ = world_map::mineFrame(type, world_map::mineBand(level_));
    // Built once and kept, since the name label, the army layer's target and the bookmark's name
    // all use this text.
    targetName_ = std::to_string(level_) + TT(txt::production::LevelSuffix).text() +
                  TT(world_map::mineNameText(type)).text();
    setText(child(nodes::TargetInfoLayer::labTitle).get(), TT(txt::worldview::Mine).text());
    setText(child(nodes::TargetInfoLayer::btnCollect).get(), TT(txt::mail::Bookmarks).text());
    setText(child(nodes::TargetInfoLayer::btnScout).get(), TT(txt::worldview::Scout).text());
    setText(child(nodes::TargetInfoLayer::btnAttack).get(), TT(txt::equipment::Attack).text());
    setText(child(nodes::TargetInfoLayer::labPos).get(), TT(txt::worldview::Position).text() + " " + place(x_, y_));
    setText(child(nodes::TargetInfoLayer::labName).get(), targetName_);
    setText(child(nodes::TargetInfoLayer::labLevel).get(), UtilTools::levelText(level_));
    if (!image_.empty()) setImage(child(nodes::TargetInfoLayer::imgMine), image_);
    onTap(nodes::TargetInfoLayer::btnClose, [this] { close(); });
    onTap(nodes::TargetInfoLayer::btnAttack, &TargetInfoLayer::attackTarget);
    onTap(nodes::TargetInfoLayer::btnScout, &TargetInfoLayer::scout);
    onTap(nodes::TargetInfoLayer::btnCollect, &TargetInfoLayer::bookmarkTarget);
}

void TargetInfoLayer::close() {
    // Keeps the card alive while its own button's handler is still on the stack, as in the player
    // card.
    auto self = shared_from_this();
    removeFromParent();
}

void TargetInfoLayer::attackTarget() {
    engine::Value a = engine::Value::record();
    a["targetType"] = std::string(ArmTgtTyp::WorldPos);
    // The record has the same shape as the player card's, with the composed mine name in place of
    // a player's name.
    a["target"] = targetName_;
    engine::Value pos = engine::Value::record();
    pos["x"] = x_;
    pos["y"] = y_;
    a["pos"] = pos;
    a["btnName"] = txt::army::Attack.id();
    LayerManager::createLayer("ArmyLayer", nullptr, a);
    close();
}

void TargetInfoLayer::scout() {
    // Same price rule as for spying on a base, but fed with the mine's level instead of a
    // player's.
    const int cost = world_map::spyCost(level_);
    // Weak for the same reason as in PlayerScanPop::spy(): the callback lives in a box that this
    // card owns.
    std::weak_ptr<engine::Node> self = shared_from_this();
    const int x = x_, y = y_;
    confirmSpy(*this, cost, txt::worldview::DiamondsScoutMine, [self, cost, x, y] {
        auto card = std::static_pointer_cast<TargetInfoLayer>(self.lock());
        if (!card) return;
        const auto& own = Player::instance().charInfo;
        if (!own || cost > own->diamondres()) {
            // The card stays open after this notice; it closes only once the request has been
            // sent.
            LayerManager::createNotice({TT(txt::worldview::NotEnoughDiamonds), "word", card});
            return;
        }
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetMapNodeSpyReport(x, y);
        card->close();
    });
}

void TargetInfoLayer::bookmarkTarget() {
    engine::Value a = engine::Value::record();
    a["x"] = x_;
    a["y"] = y_;
    a["name"] = targetName_;
    // No photo is put in the record, so the popup takes its plain picture branch and shows the
    // mine.
    a["resImg"] = image_;
    auto popup = LayerManager::makeScreen("Popup12", a);
    // The popup goes to the card's parent, as a child of the card would vanish with it in close().
    // For the same reason this comes before close(), after which getParent() has nothing to
    // return. With no parent or no popup the card just closes.
    if (auto parent = getParent(); parent && popup) {
        popup->setName("Popup12");
        parent->addChild(popup, LayerManager::kModalZOrder);
    }
    close();
}

// ---- NpcCityLayer -------------------------------------------------------------------------------------

NpcCityLayer::NpcCityLayer(const engine::Value& args) : ViewClass("NpcCityLayer") {
    const int id = static_cast<int>(args["npcCityId"].asInt());
    const int x = static_cast<int>(args["x"].asInt()), y = static_cast<int>(args["y"].asInt());
    const auto* row = tableRows<NpcCityRow>().byKey(static_cast<std::int64_t>(id));
    // An unknown city is logged but still gets a card: the name and level stay blank and the
    // garrison is empty.
    if (!row) engine::log().warn("NpcCityLayer: no NpcCity row {}", id);
    const std::string name = row ? row->name : std::string();
    const std::string level = row ? std::to_string(row->level) : std::string();
    if (auto title = child<Text>(nodes::NpcCityLayer::labTitle)) {
        title->setString(name);
        title->setTextColor(c4(CLR::GOLDEN));
    }
    setText(child(nodes::NpcCityLayer::labSub1).get(), TT(txt::worldview::City).text());
    setText(child(nodes::NpcCityLayer::labNameCaption).get(), TT(txt::worldview::City).text() + ":");
    setText(child(nodes::NpcCityLayer::labLevelCaption).get(), TT(txt::worldview::Level2).text());
    setText(child(nodes::NpcCityLayer::labPosCaption).get(), TT(txt::worldview::Position3).text());
    setText(child(nodes::NpcCityLayer::labName).get(), name);
    setText(child(nodes::NpcCityLayer::labLevel).get(), level);
    setText(child(nodes::NpcCityLayer::labPos).get(), place(x, y));
    setText(child(nodes::NpcCityLayer::labSub2).get(), TT(txt::worldview::Garrison).text());
    std::vector<proto::TroopUnitProto> units;
    if (row) {
        // The troop id is stored as text in the table. atoi gives 0 for an empty or non-numeric
        // entry, and an id that finds no troop leaves the unit list empty.
        const int troop = std::atoi(row->NpcTroop.c_str());
        if (auto found = UtilTools::getTroopInfoWithStaticId(troop)) units = *found;
    }
    if (auto box = child(nodes::NpcCityLayer::troopInfoContainer)) {
        // Created even for an empty list, so the garrison box has its view in every case. The
        // centre anchor and half the box's size put it in the middle.
        auto troops = createTroopsView(units);
        troops->setName("troopsView");
        troops->setAnchorPoint({0.5f, 0.5f});
        troops->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
        box->addChild(troops);
    }
    // Closes by layer name and captures nothing, so it depends on the card having been opened
    // through LayerManager under exactly this name.
    onTap(nodes::NpcCityLayer::btnClose, [] { LayerManager::removeLayer("NpcCityLayer"); });
}

}  // namespace korvane
