/*
 * Runs the main scene: it builds the game-world container, keeps a column of tip buttons in step
 * with the player's state, and drives the countdown, the music and the popup queue. Entering the
 * scene subscribes to the server events, and leaving it drops them. The views are built when the
 * entry transition has finished, and the per-frame update is scheduled last, so a failed build
 * leaves it unscheduled. The button handlers mostly read Player afresh instead of the event's
 * arguments, so they can be repeated and called outside an event.
 */
#include "src/features/game_world/HomeScene.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/game_world/BaseRules.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/SharedAnimations.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/army/ArmyLayer.h"
#include "src/ui/ViewHooks.h"
#include "src/core/app/ViewLang.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane::game_world {

namespace {
namespace TS = mdl::TroopStatus;
namespace TT_ = mdl::MovingTroopType;

bool empireType(int t) { return t == TT_::TopEmpire || t == TT_::LocalEmpire; }

// Ranks a troop for the march button, 1 being the most urgent and 8 the rest. The first match
// wins, so the order of the tests is part of the rule: an empire troop waiting for battle is taken
// by group 1, and a waiting troop of another type falls through to group 4.
int marchGroup(const proto::MovingTroopProto& m) {
    const int t = m.type(), s = m.status();
    if (empireType(t) && s == TS::OnHoldInNodeWait4Battle) return 1;
    if (empireType(t) && s == TS::OnWay2Target) return 2;
    if (t == TT_::Normal && s == TS::CollectFull) return 3;
    if ((t == TT_::Normal && s == TS::CollectingResource) || s == TS::OnHoldInNodeWait4Battle) return 4;
    if (t == TT_::Normal && s == TS::OnWay2Target) return 5;
    if (s == TS::OnWayBackBase) return 6;
    if (s == TS::TroopIsFighting) return 7;
    return 8;
}

// Picks the icon by the same first-match method as the ranking, but with its own cases. A null
// troop and a state that no test names both get the attack icon.
std::string marchIcon(const proto::MovingTroopProto* m) {
    if (!m) return "l_worldAttack.png";
    const int t = m->type(), s = m->status();
    if (t == TT_::TopEmpire && s == TS::OnHoldInNodeWait4Battle) return "l_worldHold_gold.png";
    // A local-empire troop keeps the hold icon while it fights or collects; a top-empire troop
    // that fights drops to the attack icon at the end.
    if (t == TT_::LocalEmpire &&
        (s == TS::OnHoldInNodeWait4Battle || s == TS::TroopIsFighting || s == TS::CastleCollecting))
        return "l_worldHold_gold.png";
    if (empireType(t) && s == TS::OnWay2Target) return "goldenAim.png";
    if (t == TT_::Normal && (s == TS::CollectFull || s == TS::CollectingResource)) return "l_worldHold.png";
    if (s == TS::OnWayBackBase) return "l_worldBack.png";
    return "l_worldAttack.png";
}

// Points into the player's own data, so use the result at once and don't keep it. It is null when
// there is no character or no troop queue yet; a queue without troops gives an empty list instead.
const google::protobuf::RepeatedPtrField<proto::MovingTroopProto>* troops() {
    auto& c = Player::instance().charInfo;
    return c && c->has_movingtroopsqueue() ? &c->movingtroopsqueue().movingtroops() : nullptr;
}

constexpr engine::Color4B kGold{255, 215, 0, 255}, kWhite{255, 255, 255, 255};
constexpr float kMarchOutline = 3;  // the march time's outline width

// The column stands near the right edge: the march time, centred under its button, moves in as far as it
// would run past the edge (its outline included).
void keepMarchTimeInside(engine::Node& button, engine::Node& lab) {
    // Back to the centre first: the shift below is measured from there, so repeated calls don't
    // push the text further left each time.
    lab.setPositionX(button.getContentSize().width / 2);
    const float right = lab.convertToWorldSpace({lab.getContentSize().width, 0}).x + kMarchOutline;
    const float over = right - engine::Director::instance().getVisibleSize().width;
    // The world length of one unit inside the button. The overrun is in world units and must be
    // divided by it: 12 too far at a scale of 0.5 moves the text 24 units left. A scale of zero or
    // less skips the move, which also avoids a division by zero.
    const float scale = button.convertToWorldSpace({1, 0}).x - button.convertToWorldSpace({0, 0}).x;
    if (over > 0 && scale > 0) lab.setPositionX(lab.getPosition().x - over / scale);
}

// A weak pointer, so that being the current scene doesn't keep the scene alive; once it is
// destroyed, current() gives null.
std::weak_ptr<HomeScene>& currentHome() {
    static std::weak_ptr<HomeScene> home;
    return home;
}

// A guide asked of the guide manager through the player's hook; without one (no enter-game yet) nothing starts.
void startGuide(const std::string& name, const engine::Value& params = engine::Value::record({})) {
    if (const auto& start = Player::instance().hooks.startGuide) {
        start(name, params);
    } else {
        engine::log().warn("HomeScene: no guide manager to start {}", name);
    }
}

}  // namespace

// The text start-up shows for a file it cannot read, and the box's place over everything of the scene.
constexpr TextId kHomeSceneUnreadableFileText = txt::files::CannotReadInstallGame;
constexpr int kHomeSceneWayBackZOrder = 10000;

// A scene made directly with the constructor is not registered, and current() would not find it.
std::shared_ptr<HomeScene> HomeScene::create() {
    auto home = std::make_shared<HomeScene>();
    currentHome() = home;
    return home;
}

std::shared_ptr<HomeScene> HomeScene::current() { return currentHome().lock(); }

// Finds the lowest group and, within it, the earliest end time, in one pass. With group 5 ending
// at 900, group 2 at 800 and group 2 at 700, the last is chosen. On a full tie the earlier entry
// stays, and an empty list gives null.
const proto::MovingTroopProto* getMarchButtonShowTroopData(
    const google::protobuf::RepeatedPtrField<proto::MovingTroopProto>& list) {
    const proto::MovingTroopProto* best = nullptr;
    // One above the worst group, so the first troop is taken whatever its group, and best is set
    // before its end time is compared.
    int bestGroup = 9;
    for (const auto& m : list) {
        const int g = marchGroup(m);
        if (g < bestGroup || (g == bestGroup && m.endtime() < best->endtime())) {
            best = &m;
            bestGroup = g;
        }
    }
    return best;
}

// The column must exist before statusChanges runs, since that removes and adds buttons in it. The
// sound hooks get their defaults here and can be replaced afterwards.
HomeScene::HomeScene() : ViewBase("", "HomeScene") {
    setName("HomeScene");
    setContentSize(engine::Director::instance().getVisibleSize());
    playMusic = [](const std::string& file) { engine::Audio::instance().playMusic(file, true); };
    stopMusic = [] { engine::Audio::instance().stopMusic(); };
    playSound = [](const std::string& role) { korvane::playSoundByName(role); };
    game_world::putSharedAnimations();
    UtilTools::setTankBuildConfig();
    tipButtons = TipButtonsStack::create();
    tipButtons->setPosition(590, 300);
    addChild(tipButtons, 1);
    statusChanges();
}

// Builds a round button with the icon centred on it, but doesn't attach it; the caller pushes it
// into the column under the same key. The tap handler holds a plain pointer to the scene, so a
// button must not outlive it.
engine::NodePtr HomeScene::makeTipButton(const std::string& key, const std::string& icon, float iconScale,
                                         void (HomeScene::*action)()) {
    auto b = engine::ui::Button::create("btnCycle1.png", "btnCycle1.png", "btnCycle1.png",
                                        engine::ui::ImageSource::Frame);
    // updateTime finds the march button by this name.
    b->setName(key);
    b->setTouchEnabled(true);
    auto i = engine::Sprite::createWithSpriteFrameName(icon);
    i->setScale(iconScale);
    const auto size = b->getContentSize();
    i->setPosition(size.width / 2, size.height / 2);
    b->addChild(i);
    // The scene's own sound hook plays the click, so that it can be checked.
    korvane::onTap(*b,
                   [this, action] {
                       playSound("click");
                       (this->*action)();
                   },
                   {.clickSound = false});
    return b;
}

// Rebuilds the march button from nothing, so its icon and troop id match the current choice. The
// old button goes before the list is checked, so a player whose last troop is gone is left without
// one.
void HomeScene::statusChanges() {
    const auto* list = troops();
    tipButtons->removeButton("btnMarch");
    if (!list || list->empty()) return;
    const auto* shown = getMarchButtonShowTroopData(*list);
    auto b = makeTipButton("btnMarch", marchIcon(shown), 0.5f, &HomeScene::openMarchingTroops);
    // A placeholder until the next updateTime writes the real state.
    auto lab = engine::ui::Text::create(UtilTools::formatTime(0), "Helvetica", 26);
    lab->setName("labTime");
    lab->enableOutline({0, 0, 0, 255}, static_cast<int>(kMarchOutline));
    lab->setPosition(b->getContentSize().width / 2, -10);
    b->addChild(lab);
    // The troop's id is kept, not its address, because the troop list can change while the button
    // stands; updateTime looks the troop up again by this id.
    b->userObject = std::make_shared<std::int64_t>(shown ? shown->uniqid() : 0);
    tipButtons->pushButton(b, "btnMarch", 1);
    // After the push, because the check works in world coordinates and needs the button in its
    // place in the column.
    keepMarchTimeInside(*b, *lab);
}

// Writes the state of the march button's troop: a word, a countdown or a percentage. A troop that
// is no longer found hides the text, and the button itself stays until statusChanges. Empire
// troops are shown in gold, the others in white, except that a troop on its way back is white
// whatever its type.
void HomeScene::updateTime() {
    for (auto& b : tipButtons->getButtons()) {
        if (b->getName() != "btnMarch") continue;
        auto lab = std::dynamic_pointer_cast<engine::ui::Text>(b->getChildByName("labTime"));
        auto id = std::static_pointer_cast<std::int64_t>(b->userObject);
        const auto* m = id ? Player::instance().findMovingTroopWithId(*id) : nullptr;
        if (!lab) continue;
        lab->setVisible(m != nullptr);
        if (!m) continue;
        const auto now = Player::instance().getServerTime();
        // Troop times are in milliseconds and the server time in seconds: an end time of 90000 at
        // second 30 leaves 60 seconds.
        const std::string countdown = UtilTools::formatTime(static_cast<double>(m->endtime() / 1000 - now));
        const int t = m->type(), s = m->status();
        if (t == TT_::TopEmpire && s == TS::OnHoldInNodeWait4Battle) {
            lab->setString(TT(txt::homescene::AwaitingBattle).text());
            lab->setTextColor(kGold);
        } else if (t == TT_::LocalEmpire && (s == TS::OnHoldInNodeWait4Battle || s == TS::CastleCollecting)) {
            lab->setString(TT(txt::homescene::Stationed).text());
            lab->setTextColor(kGold);
        } else if (empireType(t) && s == TS::OnWay2Target) {
            lab->setString(countdown);
            lab->setTextColor(kGold);
        } else if (t == TT_::Normal && s == TS::CollectFull) {
            lab->setString("100%");
            lab->setTextColor(kWhite);
        } else if (t == TT_::Normal && s == TS::CollectingResource) {
            // Guards the division: without a positive duration the text stays as it was. With
            // start 10000, end 50000 and now 30, the share is 20000 / 40000, shown as 50%. The
            // clamp keeps a clock slightly outside the span within 0 and 100.
            if (m->endtime() > m->starttime()) {
                const double p = static_cast<double>(now * 1000 - m->starttime()) /
                                 static_cast<double>(m->endtime() - m->starttime());
                const int pct = std::clamp(static_cast<int>(std::lround(p * 100)), 0, 100);
                lab->setString(std::to_string(pct) + "%");
            }
            lab->setTextColor(kWhite);
        } else if ((t == TT_::Normal && s == TS::OnWay2Target) || s == TS::OnWayBackBase) {
            lab->setString(countdown);
            lab->setTextColor(kWhite);
        }
        // The new text can have another width, so it is scaled first and then placed by the width
        // it ends up with.
        UtilTools::scaleInWidth(lab, 100.f);
        keepMarchTimeInside(*b, *lab);
    }
}

// Serves both the attack event and the legion event, and is also called once after the views are
// built. Each button is added only when missing, so repeated events don't stack copies.
void HomeScene::attackIsComing() {
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    if (p.charInfo->attackiscoming()) {
        if (!tipButtons->isButtonExist("btnAttacked"))
            tipButtons->pushButton(makeTipButton("btnAttacked", "l_worldAlert.png", 0.5f, &HomeScene::askComingAttacks),
                                   "btnAttacked", 3);
    } else {
        tipButtons->removeButton("btnAttacked");
    }
    // The legion's alarm is judged only once the full legion data is there.
    if (p.charInfo->guildid() > 0 && p.guildInfo.fullInfo()) {
        if (p.guildInfo.getAttackComing()) {
            if (!tipButtons->isButtonExist("btnGuildAttacked"))
                tipButtons->pushButton(
                    makeTipButton("btnGuildAttacked", "l_worldAlert1.png", 0.5f, &HomeScene::openLegionDefence),
                    "btnGuildAttacked", 3);
        } else {
            tipButtons->removeButton("btnGuildAttacked");
        }
    }
}

// Shows the bonus button when the player's legion holds the protected castle or when the world map
// reports a castle buff at the base's tile. The column is touched only when the wanted and present
// states differ.
void HomeScene::refreshTipButtons() {
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    const auto& c = *p.charInfo;
    // A player in no legion has guild id 0, as has the winner of a castle nobody has won yet.
    const bool castle = c.guildid() > 0 && c.has_empiremainbldginfo() &&
                        c.empiremainbldginfo().status() == mdl::EmpireBldgStatus::Protected &&
                        c.empiremainbldginfo().lastwinnerguildid() == c.guildid();
    // Null until the world map has been made; the legion's castle alone decides then.
    const auto& world = currentWorldLayer();
    const bool wanted = castle || (world && world->getCastleBuff(c.guildid(), c.basex(), c.basey()));
    const bool present = tipButtons->isButtonExist("btnCastleIncrease");
    if (wanted && !present) {
        tipButtons->pushButton(makeTipButton("btnCastleIncrease", ViewLang::getTex("goldenIncrease.png"), 0.8f,
                                             &HomeScene::openCastleBonus),
                               "btnCastleIncrease", 4);
    } else if (!wanted && present) {
        tipButtons->removeButton("btnCastleIncrease");
    }
}

// Step 0 or 1 starts the novice guide at once, step 2 or 3 asks whether to continue or skip it,
// and from step 4 on the popup queue is resumed instead. A character without a step does none of
// these.
void HomeScene::checkForQuestGuide() {
    const auto& p = Player::instance();
    if (!p.charInfo || !p.charInfo->has_guidestep()) return;
    const int step = p.charInfo->guidestep();
    if (step > 1 && step < 4) {
        auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createModal(
            "Popup11", engine::Value::record(
                           {{"align", 1}, {"btnVisible", true}, {"str", TT(txt::home::LikeContinueTutorial).text()}})));
        if (!box) return;
        if (box->btnSure) box->btnSure->setTitleText(TT(txt::home::Start).text());
        if (box->btnQuit) box->btnQuit->setTitleText(TT(txt::home::Skip).text());
        box->setSureCall([] { startGuide("Novice"); });
        box->setCancelCall([] { ViewHooks::instance().skipNovice(); });
    } else if (step <= 1) {
        startGuide("Novice");
    } else {
        LayerManager::popChainResume();
    }
}

void HomeScene::showEmpireMainBldgNotice(int status, int lastWinnerGuildId) {
    // The old notice goes before any check, so it is removed even when no new one follows.
    if (auto scene = LayerManager::getCurrentScene()) scene->removeChildByName("PopupGuildWarNotice");
    const auto& p = Player::instance();
    if (!p.charInfo) return;
    const auto key = warNoticeKey(status, p.charInfo->guildid(), lastWinnerGuildId, p.charInfo->lv());
    // The key is tested first because it can be empty; only then is the day's turn for it taken,
    // and a refused turn opens nothing.
    if (key && takeWarNoticeDay(*key, p.getServerDay())) LayerManager::createModal("PopupGuildWarNotice");
}

// The tip buttons' actions.
void HomeScene::openMarchingTroops() {
    auto army = LayerManager::live("ArmyLayer");
    // An army layer already on the screen is left as it is, on whatever page it shows.
    if (!army || !army->getParent()) {
        auto opened = std::dynamic_pointer_cast<ArmyLayer>(
            LayerManager::createLayer("ArmyLayer", nullptr, engine::Value::record({})));
        if (opened) opened->pageAtIndex(2);
    }
}

// The loading cover stays until the answer arrives; the handler of S2C_COMING_ATTACK_TROOPS takes
// it away and opens the list.
void HomeScene::askComingAttacks() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetComingAttackTroops();
}

void HomeScene::openCastleBonus() { LayerManager::createModal("PopupSuperCastleIncrease"); }

void HomeScene::openLegionDefence() { LayerManager::createModal("AttackFortressLayer"); }

// Subscribes anew at each entry, matching the clear in onExit.
void HomeScene::onEnter() {
    ViewBase::onEnter();
    UtilTools::initKeyPadForAndroid();
    auto on = [&](EventDispatcher::Key e, const char* token, std::function<void(const EventDispatcher::Args&)> f) {
        events_.on(
            e, EventDispatcher::ListenerId::token(token),
            [f](EventDispatcher&, const EventDispatcher::Args& a) { f(a); }, this);
    };
    on(svr::S2C_TROOP_STATUS_CHANGED, "home.troop", [this](const auto&) { statusChanges(); });
    on(svr::S2C_TROOP_SENT_OUT, "home.sent", [this](const auto&) { statusChanges(); });
    on(svr::S2C_ATTACK_IS_COMING, "home.attack", [this](const auto&) { attackIsComing(); });
    on(svr::S2C_GUILD_FULL_INFO, "home.guild", [this](const auto&) { attackIsComing(); });
    on(svr::S2C_COMING_ATTACK_TROOPS, "home.troops", [this](const EventDispatcher::Args& a) {
        // First of all, so that an empty or unreadable answer also frees the screen.
        LayerManager::removeLoading();
        auto m = a.empty() ? nullptr : a[0].messageAs<proto::MovingTroopsProto>();
        // Emptied before the copy, so troops of an earlier answer don't remain. The entries are
        // copies and don't depend on the message after the handler ends.
        attackInfo.clear();
        if (m)
            for (const auto& t : m->movingtroops()) attackInfo.push_back(std::make_shared<proto::MovingTroopProto>(t));
        if (attackInfo.empty()) return;
        engine::ValueList list;
        for (const auto& t : attackInfo) list.push_back(engine::Value(engine::MessagePtr(t)));
        LayerManager::createModal("EnemyStrikeLayer", engine::Value::record({{"info", engine::Value(list)}}));
    });
    on(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, "home.castle", [this](const EventDispatcher::Args& a) {
        auto m = a.empty() ? nullptr : a[0].messageAs<proto::EmpireMainBldgNodeProto>();
        // Other castles' messages are ignored; only id 37 concerns the button and the notice.
        if (!m || m->castleid() != 37) return;
        refreshTipButtons();
        const int s = m->status();
        // The notice needs a second argument that is true, besides one of the three stages; the
        // button above is refreshed either way.
        if (a.size() > 1 && a[1].asBool() &&
            (s == mdl::EmpireBldgStatus::Preparing || s == mdl::EmpireBldgStatus::OpenNoBattle ||
             s == mdl::EmpireBldgStatus::OpenInBattle))
            showEmpireMainBldgNotice(s, m->lastwinnerguildid());
    });
    on(svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, "home.nodes", [this](const auto&) { refreshTipButtons(); });
    on(svr::S2C_JOINED_GUILD, "home.joined", [this](const auto&) { refreshTipButtons(); });
    on(svr::S2C_LEFT_GUILD, "home.left", [this](const auto&) { refreshTipButtons(); });
    // Put off by a moment, so the buff is looked up after the event's handling and not in the
    // middle of it.
    on(svr::S2C_PLAYER_BASE_MOVED, "home.moved",
       [this](const auto&) { scheduleOnce([this](float) { refreshTipButtons(); }, "baseMoved", 0.01f); });
    on(svr::S2C_STORY_QUEST_NEW_CHAPTER, "home.chapter", [](const auto&) {
        const auto& p = Player::instance();
        if (!p.charInfo || !p.charInfo->storyquests().has_storychapterstatus()) return;
        const auto& status = p.charInfo->storyquests().storychapterstatus();
        if (status.value() == 0) startGuide("Chapter", engine::Value::record({{"chapterId", status.id()}}));
    });
    // The hooks stay in a singleton after this scene has exited. A weak pointer neither keeps the
    // scene alive through them nor lets them call a destroyed one.
    std::weak_ptr<HomeScene> self = std::static_pointer_cast<HomeScene>(shared_from_this());
    // The world map silences the music while it shows and brings it back when left.
    ViewHooks::instance().startMusicTimer = [self] {
        if (auto s = self.lock()) s->startMusicTimer();
    };
    ViewHooks::instance().stopMusic = [self] {
        if (auto s = self.lock()) s->stopMusic();
    };
    // Fills the march text at once; otherwise the placeholder would stand until the first
    // one-second tick.
    updateTime();
}

void HomeScene::onEnterTransitionDidFinish() {
    ViewBase::onEnterTransitionDidFinish();
    engine::Audio::instance().preloadMusic(kMusic);
    // A reconnect's reset emptied the queue after its enter-game had queued the chapter story.
    Player::instance().requeueDroppedChapterStory();
    // The container must exist before the scene is switched to the base. An exception from either
    // call skips everything below the block, including the guide, the popup queue and the update.
    try {
        LayerManager::createLayer("GameWorldLayer", shared_from_this(), engine::Value::record({}));
        LayerManager::changeScene(SceneType::kBase);
    } catch (const std::exception& e) {
        offerWayBack(e.what());
        throw;  // the scene is not built; the error goes on to the error handler
    }
    LayerManager::preloadLayers();
    scheduleOnce([this](float) { refreshTipButtons(); }, "castleBuff", 0.02f);
    attackIsComing();
    checkForQuestGuide();
    LayerManager::initPopChains();
    scheduleUpdate();
}

void HomeScene::offerWayBack(const std::string& error) {
    // The error names its file first ("layouts/BaseLayer.json: ..." or "BaseLayer.csb: ..."); the player is
    // told that file, as start-up tells of a file it cannot read, and led back to the login scene.
    std::string file = error.substr(0, error.find(": "));
    // With no slash the search gives npos, and adding 1 wraps to 0, so the whole name stays.
    // "layouts/BaseLayer.json: bad" becomes "BaseLayer.json".
    file = file.substr(file.find_last_of('/') + 1);
    // Both forms of the error then name the layout alike: "BaseLayer.csb" loses its last 4
    // characters and becomes "BaseLayer.json".
    if (file.ends_with(".csb")) file = file.substr(0, file.size() - 4) + ".json";
    engine::log().error("main scene: {} cannot be read; the scene is not built", file);
    MessageBox::Params params;
    params.entry = TF(kHomeSceneUnreadableFileText, {file});
    params.btnVisible = true;
    params.align = 1;
    // Captures nothing of this scene, since entering the login scene may end it. The game's state
    // is reset before the login scene is entered.
    auto back = [] {
        OnGameRest();
        (app() ? app() : MyApp::create())->enterScene("LoginScene");
    };
    params.sureCall = back;
    auto box = MessageBox::create(std::move(params));
    // The same way out for a cancel, so closing the box without the confirm button also leads to
    // the login scene.
    box->setCancelCall(back);
    // One way out: the confirm button alone, in the middle of the box's button row.
    if (box->btnQuit && box->btnSure) {
        box->btnQuit->setVisible(false);
        // The midpoint of the two: with the buttons at 100 and 300 the confirm button moves to
        // 200. The other is hidden, not removed, and so can still give its position.
        box->btnSure->setPositionX((box->btnQuit->getPosition().x + box->btnSure->getPosition().x) / 2);
    }
    box->setName("sceneNotBuilt");
    addChild(box, kHomeSceneWayBackZOrder);
}

// Drops the event handlers; the two music hooks set in onEnter are not cleared here.
void HomeScene::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Keeps two clocks, one for the march text and one for the music, and passes each frame on to the
// popup queue while that is alive.
void HomeScene::update(float dt) {
    ViewBase::update(dt);
    timeUpdater_ += dt;
    if (timeUpdater_ >= 1) {
        // One tick per frame at most: a long frame drops the excess.
        updateTime();
        timeUpdater_ = 0;
    }
    // Looked up each frame and not stored, so a container that has gone simply gives null here.
    auto world = std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
    const bool worldShown = world && world->worldLayer && world->worldLayer->isVisible();
    // The chapter poster holds the music back.
    const bool poster = ViewHooks::instance().posterShown();
    // Outside these conditions the music clock stands still and keeps its value. It starts full at
    // 300, so the first frame that meets them plays the music at once; startMusicTimer sets it to
    // 290, which leaves 10 seconds.
    if (isVisible() && world && !worldShown && !poster) {
        musicUpdater_ += dt;
        if (musicUpdater_ >= kMusicSeconds) {
            playMusic(kMusic);
            musicUpdater_ = 0;
        }
    }
    if (LayerManager::popChain().status() == PopChain::ALIVE) LayerManager::onPopChainEvent();
}

}  // namespace korvane::game_world
