#include "src/features/world_map/WorldCards.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/GlobalHelpers.h"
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
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/UtilFormats.h"

namespace korvane {

namespace {

using engine::ui::Button;
using engine::ui::ImageView;
using engine::ui::Text;

void setTextWorldCards(const ViewBase& v, const std::string& name, const std::string& text) {
    if (auto t = v.child<Text>(name)) t->setString(text);
}

void setTitleWorldCards(const ViewBase& v, const std::string& name, int text) {
    if (auto b = v.child<Button>(name)) b->setTitleText(TT(text).text());
}

void setImage(const ViewBase& v, const std::string& name, const std::string& image) {
    if (auto i = v.child<ImageView>(name)) i->loadTexture(image);
}

void showWorldCards(const ViewBase& v, const std::string& name, bool on) {
    if (auto n = v.child(name)) n->setVisible(on);
}

using viewnodes::c4;

std::string place(int x, int y) { return UtilTools::tileText(x, y); }

// Confirm box over a card: text 8003, the price, then the card's own words.
void confirmSpy(engine::Node& parent, int cost, int tailText, std::function<void()> onConfirm) {
    MessageBox::Params params;
    params.str = engine::Value(TT(8003).text() + std::to_string(cost) + TT(tailText).text());
    params.btnVisible = true;
    params.sureCall = std::move(onConfirm);
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    parent.addChild(box, 100);
}

}  // namespace

// ---- PlayerScanPop ------------------------------------------------------------------------------------

PlayerScanPop::PlayerScanPop(const engine::Value& args) : ViewClass("PlayerScanPop") {
    if (auto m = args["info"].messageAs<proto::OtherPlayerInfoProto>()) info_ = *m;
    if (args["x"].isNumber() && args["y"].isNumber()) {
        x_ = static_cast<int>(args["x"].asInt());
        y_ = static_cast<int>(args["y"].asInt());
    }
    if (auto t = args["tiledata"].messageAs<proto::MapNodeProto>()) tiledata_ = std::make_shared<proto::MapNodeProto>(*t);
    ownProtection_ = args["isInNoWarProtection"].asBool();
    isFriend_ = info_.isfriend();

    setTextWorldCards(*this, "labHeader", TT(9457).text());
    setTextWorldCards(*this, "labLevelCaption", TT(9458).text());
    setTextWorldCards(*this, "labPowerCaption", TT(9459).text());
    setTextWorldCards(*this, "labGuildCaption", TT(9451).text());
    setTextWorldCards(*this, "labPosCaption", TT(9460).text());
    for (const auto& [button, text] : std::initializer_list<std::pair<const char*, int>>{
             {"btnAddFriend", 9461}, {"btnChat", 9276}, {"btnWrite", 9366}, {"btnCollection", 9364},
             {"btnSpy", 9462}, {"btnAtk", 9043}, {"btnEnterGuild", 9305}, {"btnEnterBase", 9463}})
        setTitleWorldCards(*this, button, text);
    for (const char* b : {"btnAddFriend", "btnChat"})
        if (auto button = child<Button>(b)) UtilTools::btnTitleInWidth(button, 120);

    setTextWorldCards(*this, "labName", info_.name());
    const int n = world_map::realPhotoId(info_.photo());
    setImage(*this, "imgHead", "big_" + std::to_string(n) + ".png");
    if (const auto frame = world_map::subPhoto(info_.subphoto())) {
        setImage(*this, "imgSubPhoto", *frame);
        showWorldCards(*this, "imgSubPhoto", true);
    } else {
        showWorldCards(*this, "imgSubPhoto", false);
    }
    setImage(*this, "imgSex", n == 0 || n == 1 || n == 4 ? "Female_V2.png" : "Male_V2.png");
    setTextWorldCards(*this, "labLevel", std::to_string(info_.level()));
    setTextWorldCards(*this, "labPower", std::to_string(info_.power()));
    setTextWorldCards(*this, "labGuild", info_.guildname());
    setTextWorldCards(*this, "labPos", x_ ? place(*x_, *y_) : TT(1419).text());

    // The rank row by position: rank 0 is the first row.
    if (const auto* rank = GCfg("MilitaryRankConfig").byPosition(static_cast<std::size_t>(info_.militaryrank()) + 1)) {
        setImage(*this, "imgRank", rank->value("rankIcon", std::string("rank_0.png")));
        if (auto t = child<Text>("labRank")) {
            t->setString(stringAutoWrap(rank->value("rankName", std::string()), 120));
            t->setTextColor(c4(CLR::GREEN));
            UtilTools::scaleInWidth(t, 60);
        }
    }
    setTextWorldCards(*this, "labProsperity", std::to_string(info_.curprosperity()));
    setTextWorldCards(*this, "labProsperityTotal", "/" + std::to_string(info_.totalprosperity()));
    UtilTools::resetLabelPos(child("labProsperity"), child("labProsperityTotal"));
    setImage(*this, "imgBase", world_map::worldPlayerPicture(info_.level()));
    const double r = world_map::prosperityRatio(info_.curprosperity(), info_.totalprosperity());
    if (auto bar = child<ImageView>("imgBlood")) {
        bar->loadTexture(world_map::cardBarImage(r));
        bar->setScaleX(static_cast<float>(r));  // the bar picture is the full bar's width
    }
    const auto& own = Player::instance().charInfo;
    const bool ownBase = own && x_ && *x_ == own->basex() && *y_ == own->basey();
    setShowType(args["showType"].isNumber() ? static_cast<int>(args["showType"].asInt()) : ownBase ? 1 : 2);
    bindButtons();
}

void PlayerScanPop::setShowType(int type) {
    showType_ = type;
    showWorldCards(*this, "laySelfBoard", type == 1);
    showWorldCards(*this, "layOtherBoard", type != 1);
    // A card without the base's tile and record offers no bookmark, spy or attack.
    const bool onMap = type == 2 && canActOnBase();
    for (const char* b : {"btnCollection", "btnSpy", "btnAtk"}) showWorldCards(*this, b, onMap);
    if (type == 2) {
        if (isFriend_)
            setFollowState(2);
        else if (PlayerRules::isConcerned(Player::instance(), info_.id()))
            setFollowState(3);
    }
}

void PlayerScanPop::setFollowState(int state) {
    followState_ = state;
    auto b = child<Button>("btnAddFriend");
    if (!b) return;
    b->setTitleText(TT(state == 1 ? 9461 : state == 2 ? 10059 : 10060).text());
    b->setEnabled(state != 3);
    b->setBright(state != 3);
}

void PlayerScanPop::onEnter() {
    ViewClass::onEnter();
    auto& bus = globalDispatcher();
    bus.addEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PlayerScanPop::onAddConcern, this);
    bus.addEventListener(svr::S2C_ADD_CONCERN_FAIL, &PlayerScanPop::onAddConcernFail, this);
    bus.addEventListener(svr::S2C_SOCIAL_REMOVE_CONCERN, &PlayerScanPop::onRemoveConcern, this);
    bus.addEventListener(svr::S2C_SOCIAL_BECOME_FRIEND, &PlayerScanPop::onBecomeFriend, this);
}

void PlayerScanPop::onExit() {
    auto& bus = globalDispatcher();
    bus.removeEventListener(svr::S2C_ADD_CONCERN_SUCCESS, &PlayerScanPop::onAddConcern, this);
    bus.removeEventListener(svr::S2C_ADD_CONCERN_FAIL, &PlayerScanPop::onAddConcernFail, this);
    bus.removeEventListener(svr::S2C_SOCIAL_REMOVE_CONCERN, &PlayerScanPop::onRemoveConcern, this);
    bus.removeEventListener(svr::S2C_SOCIAL_BECOME_FRIEND, &PlayerScanPop::onBecomeFriend, this);
    ViewClass::onExit();
}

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
    LayerManager::removeLoading();
    const int id = args.empty() ? 0 : static_cast<int>(args[0].asInt());
    const bool mine = id == info_.id();
    if (event == svr::S2C_ADD_CONCERN_SUCCESS) {
        notice(10055);
        if (mine) {
            isFriend_ = PlayerRules::isFriend(Player::instance(), id);
            setFollowState(isFriend_ ? 2 : 3);
        }
    } else if (event == svr::S2C_ADD_CONCERN_FAIL) {
        notice(10056);
    } else if (event == svr::S2C_SOCIAL_REMOVE_CONCERN) {
        notice(10057);
        if (mine) {
            isFriend_ = false;
            setFollowState(1);
        }
    } else {
        notice(10058);
        if (mine) {
            isFriend_ = true;
            setFollowState(2);
        }
    }
}

void PlayerScanPop::notice(int text) { LayerManager::createNotice({TT(text), "word", shared_from_this()}); }

void PlayerScanPop::close() {
    auto self = shared_from_this();
    removeFromParent();
}

void PlayerScanPop::onButton(const std::string& name) {
    if (name == "btnClose") {
        close();
    } else if (name == "btnWrite") {
        engine::Value to = engine::Value::list();
        engine::Value r = engine::Value::record();
        r["senderid"] = info_.id();
        r["senderName"] = info_.name();
        to.push(r);
        LayerManager::createLayer("MailComposeLayer", nullptr, to);
        close();
    } else if (name == "btnChat") {
        engine::Value a = engine::Value::record();
        a["name"] = info_.name();
        a["playerId"] = info_.id();
        a["channelType"] = static_cast<int>(mdl::TalkChannelType::PRIVATECHANNEL);
        LayerManager::createLayer("ChatLayer", nullptr, a);
        close();
    } else if (name == "btnCollection") {
        engine::Value a = engine::Value::record();
        a["name"] = info_.name();
        if (x_) {
            a["x"] = *x_;
            a["y"] = *y_;
        }
        a["photo"] = info_.photo();
        a["subphoto"] = info_.subphoto();
        LayerManager::createModal("Popup12", a);
        close();
    } else if (name == "btnSpy") {
        spy();
    } else if (name == "btnAtk") {
        attack();
    } else if (name == "btnAddFriend") {
        follow();
    } else if (name == "btnEnterBase") {
        LayerManager::changeScene(SceneType::kBase);
        close();
    } else if (name == "btnEnterGuild") {
        const auto& own = Player::instance().charInfo;
        if (!own || own->guildid() == 0) return notice(2104);
        LayerManager::changeScene(SceneType::kLegion);
        close();
    }
}

void PlayerScanPop::spy() {
    if (!canActOnBase()) return;
    if (tiledata_->isinnowarprotection()) return notice(2101);
    const int cost = world_map::spyCost(info_.level());
    std::weak_ptr<engine::Node> self = shared_from_this();
    const int x = *x_, y = *y_;
    confirmSpy(*this, cost, 2100, [self, cost, x, y] {
        auto card = std::static_pointer_cast<PlayerScanPop>(self.lock());
        if (!card) return;
        const auto& own = Player::instance().charInfo;
        if (!own || cost > own->diamondres()) return card->notice(2102);
        LayerManager::showLoading();
        ProtoBuilder::sendC2SGetMapNodeSpyReport(x, y);
        card->close();
    });
}

void PlayerScanPop::attack() {
    if (!canActOnBase()) return;
    const auto& own = Player::instance().charInfo;
    if (tiledata_->isinnowarprotection()) return notice(2103);
    if (tiledata_->playerguildid() > 0 && own && tiledata_->playerguildid() == own->guildid()) return notice(2125);
    if (PlayerRules::isFriend(Player::instance(), tiledata_->playerid())) {
        LayerManager::createNotice({TT(10061), "word", nullptr});
        return;
    }
    if (tiledata_->playerlevel() <= 12) return notice(2126);
    engine::Value a = engine::Value::record();
    a["targetType"] = std::string(ArmTgtTyp::WorldPos);
    engine::Value pos = engine::Value::record();
    pos["x"] = *x_;
    pos["y"] = *y_;
    a["pos"] = pos;
    a["target"] = info_.name();
    a["btnName"] = 1844;
    a["isInNoWarProtection"] = ownProtection_;
    LayerManager::createLayer("ArmyLayer", nullptr, a);
    close();
}

void PlayerScanPop::follow() {
    auto& player = Player::instance();
    if (!isFriend_) {
        if (player.getServerTime() > player.serverCoolDownTime.addConcernCoolDown) {
            LayerManager::showLoading();
            ProtoBuilder::sendC2SSocialAddConcern(engine::Value(info_.id()));
        } else {
            LayerManager::createNotice({TT(9862), "word", nullptr});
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
    setTextWorldCards(*this, "labTitle", TT(9364).text());
    setTextWorldCards(*this, "labTags", TT(9490).text());
    setTitleWorldCards(*this, "btnSave", 9491);
    setTextWorldCards(*this, "labExplain", TT(11010).text());
    setTextWorldCards(*this, "labPlace", args["name"].asText() + place(x_, y_));
    if (args["photo"].isNumber()) {
        setImage(*this, "imgHead", "small_" + std::to_string(world_map::realPhotoId(static_cast<int>(args["photo"].asInt()))) +
                                       ".png");
        const int sub = static_cast<int>(args["subphoto"].asInt());
        if (const auto frame = world_map::subPhoto(sub)) {
            setImage(*this, "imgSubPhoto", *frame);
            if (auto f = child("imgSubPhoto")) f->setScale(sub <= 2 ? 0.6f : sub == 3 ? 0.7f : 0.8f);
        } else {
            showWorldCards(*this, "imgSubPhoto", false);
        }
    } else {
        if (!args["resImg"].asText().empty()) setImage(*this, "imgHead", args["resImg"].asText());
        showWorldCards(*this, "imgSubPhoto", false);
    }
    // Each tag says what it marks under its colour; the caption dims with its tag while the tag is off.
    for (const auto& [b, word] : {std::pair{"btnRes", 42006}, std::pair{"btnEnemy", 42007}, std::pair{"btnAlly", 42008}})
        if (auto n = child(b)) {
            n->setOpacity(125);
            auto caption = engine::ui::Text::create(TT(word).text(), "", 18);
            caption->setName("labTagName");
            caption->setPosition({n->getContentSize().width / 2, -12});
            n->addChild(caption);
        }
    bindButtons();
}

void BookmarkPopup::onButton(const std::string& name) {
    const int bit = name == "btnRes" ? 1 : name == "btnEnemy" ? 2 : name == "btnAlly" ? 4 : 0;
    if (bit) {
        tags_ ^= bit;
        if (auto n = child(name)) n->setOpacity(tags_ & bit ? 255 : 125);
        return;
    }
    if (name == "btnSave") ProtoBuilder::sendC2SAddOrUpdateFavorite(x_, y_, tags_);
    if (name == "btnSave" || name == "btnClose") {
        auto self = shared_from_this();
        removeFromParent();
    }
}

// ---- TargetInfoLayer ----------------------------------------------------------------------------------

TargetInfoLayer::TargetInfoLayer(const engine::Value& args) : ViewClass("TargetInfoLayer") {
    x_ = static_cast<int>(args["x"].asInt());
    y_ = static_cast<int>(args["y"].asInt());
    level_ = static_cast<int>(args["prop"].asInt());
    const int type = static_cast<int>(args["type"].asInt());
    image_ = args["image"].asText();
    if (image_.empty()) image_ = world_map::mineFrame(type, world_map::mineBand(level_));
    targetName_ = std::to_string(level_) + TT(1824).text() + TT(world_map::mineNameText(type)).text();
    setTextWorldCards(*this, "labTitle", TT(9401).text());
    setTitleWorldCards(*this, "btnCollect", 9364);
    setTitleWorldCards(*this, "btnScout", 9579);
    setTitleWorldCards(*this, "btnAttack", 9043);
    setTextWorldCards(*this, "labPos", TT(2123).text() + " " + place(x_, y_));
    setTextWorldCards(*this, "labName", targetName_);
    setTextWorldCards(*this, "labLevel", UtilTools::levelText(level_));
    if (!image_.empty()) setImage(*this, "imgMine", image_);
    bindButtons();
}

void TargetInfoLayer::close() {
    auto self = shared_from_this();
    removeFromParent();
}

void TargetInfoLayer::onButton(const std::string& name) {
    if (name == "btnClose") {
        close();
    } else if (name == "btnAttack") {
        engine::Value a = engine::Value::record();
        a["targetType"] = std::string(ArmTgtTyp::WorldPos);
        a["target"] = targetName_;
        engine::Value pos = engine::Value::record();
        pos["x"] = x_;
        pos["y"] = y_;
        a["pos"] = pos;
        a["btnName"] = 1844;
        LayerManager::createLayer("ArmyLayer", nullptr, a);
        close();
    } else if (name == "btnScout") {
        const int cost = world_map::spyCost(level_);
        std::weak_ptr<engine::Node> self = shared_from_this();
        const int x = x_, y = y_;
        confirmSpy(*this, cost, 2122, [self, cost, x, y] {
            auto card = std::static_pointer_cast<TargetInfoLayer>(self.lock());
            if (!card) return;
            const auto& own = Player::instance().charInfo;
            if (!own || cost > own->diamondres()) {
                LayerManager::createNotice({TT(2102), "word", card});
                return;
            }
            LayerManager::showLoading();
            ProtoBuilder::sendC2SGetMapNodeSpyReport(x, y);
            card->close();
        });
    } else if (name == "btnCollect") {
        engine::Value a = engine::Value::record();
        a["x"] = x_;
        a["y"] = y_;
        a["name"] = targetName_;
        a["resImg"] = image_;
        auto popup = LayerManager::makeScreen("Popup12", a);
        if (auto parent = getParent(); parent && popup) {
            popup->setName("Popup12");
            parent->addChild(popup, LayerManager::kModalZOrder);
        }
        close();
    }
}

// ---- NpcCityLayer -------------------------------------------------------------------------------------

NpcCityLayer::NpcCityLayer(const engine::Value& args) : ViewClass("NpcCityLayer") {
    const int id = static_cast<int>(args["npcCityId"].asInt());
    const int x = static_cast<int>(args["x"].asInt()), y = static_cast<int>(args["y"].asInt());
    const auto* row = GCfg("NpcCity").byKey(static_cast<std::int64_t>(id));
    if (!row) engine::log().warn("NpcCityLayer: no NpcCity row {}", id);
    const std::string name = row ? row->value("name", std::string()) : std::string();
    const std::string level = row && row->contains("level") ? row->at("level").dump() : std::string();
    if (auto title = child<Text>("labTitle")) {
        title->setString(name);
        title->setTextColor(c4(CLR::GOLDEN));
    }
    setTextWorldCards(*this, "labSub1", TT(10097).text());
    setTextWorldCards(*this, "labNameCaption", TT(10097).text() + ":");
    setTextWorldCards(*this, "labLevelCaption", TT(10098).text());
    setTextWorldCards(*this, "labPosCaption", TT(10099).text());
    setTextWorldCards(*this, "labName", name);
    setTextWorldCards(*this, "labLevel", level);
    setTextWorldCards(*this, "labPos", place(x, y));
    setTextWorldCards(*this, "labSub2", TT(9407).text());
    std::vector<proto::TroopUnitProto> units;
    if (row) {
        int troop = 0;
        const auto it = row->find("NpcTroop");
        if (it != row->end()) {
            if (it->is_number()) troop = it->get<int>();
            if (it->is_string()) troop = std::atoi(it->get<std::string>().c_str());
        }
        if (auto found = UtilTools::getTroopInfoWithStaticId(troop)) units = *found;
    }
    if (auto box = child("troopInfoContainer")) {
        auto troops = createTroopsView(units);
        troops->setName("troopsView");
        troops->setAnchorPoint({0.5f, 0.5f});
        troops->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
        box->addChild(troops);
    }
    bindButtons();
}

void NpcCityLayer::onButton(const std::string& name) {
    if (name == "btnClose") LayerManager::removeLayer("NpcCityLayer");
}

}  // namespace korvane
