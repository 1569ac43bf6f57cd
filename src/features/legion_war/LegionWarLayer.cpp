/*
 * Fills the super castle war panel in stages as server answers arrive, and sends its buttons on to
 * other screens. A refresh asks for the castle's node detail and draws the phase, countdown and
 * bar from the record the player already holds. The detail answer then fills the troop labels and,
 * when a legion holds the castle, asks for that legion's brief. The brief finally gives the
 * holder's name, and awaited_ ties it to the request it answers. The handlers are subscribed
 * between onEnter and onExit.
 */
#include "src/features/legion_war/LegionWarLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/CustomAction.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_war/LegionWarRules.h"
#include "src/features/legion_war/LegionInstanceRules.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/GuildWarLayer.h"

namespace korvane {

namespace {

namespace ui = engine::ui;

constexpr TextId kGuildWarTitleText = txt::mail::DominionWar, kPhaseHead = txt::legionwar::Phase,
                 kHolderHead = txt::castlepanel::Holder, kTroopsHead = txt::castlepanel::Garrison,
                 kOwnHead = txt::legionwar::OwnTroops;
constexpr TextId kStartDesc = txt::legionwar::HoldingTimeLeft, kNoHolderText = txt::legioninfo::NoneText,
                 kHoldingSuffix = txt::legionwar::Troops, kWaitingText = txt::legionwar::Waiting;
constexpr TextId kProtectedNotice = txt::legionwar::SuperCastleProtectedLeft,
                 kPreparingNotice = txt::legionwar::SuperCastleWarPrepared,
                 kRulesText = txt::rich::CentralDistrictRules,
                 kNoFullInfoText = txt::legion::LegionInformationNotArrived;
constexpr TextId kChatName = txt::home::Legion;
constexpr float kButtonFit = 170, kRankWrap = 110;
// Page numbers handed to openOnPage. Each counts within its own target screen, so the two 3s, like
// the two 2s, are unrelated and can change separately.
constexpr int kReportsTab = 2, kRankTab = 3, kExchangeTab = 3, kWelfareTab = 2;

engine::Color3B c3(Rgb c) { return {c.r, c.g, c.b}; }

// Takes the quality from the item row's iconbg field. A missing field or a missing row counts as
// quality 1, and a quality without a colour gives white, so the caller gets a usable colour in
// each case.
Rgb itemQuality(int itemId) {
    const auto* row = GConfig::getConfig("ItemConfig").byKey(itemId);
    const std::int64_t q = row ? row->value("iconbg", 1) : 1;
    if (!row) engine::log().warn("GuildWarLayer: no item row {} for the rules' colours", itemId);
    return UtilTools::TankQuality(q).value_or(CLR::WHITE);
}

// Null until the player's data has arrived with a castle record in it. The pointer is borrowed
// from charInfo, so it is fetched anew for each use and not kept in a member.
const proto::EmpireMainBldgNodeProto* castleRecord() {
    const auto& c = Player::instance().charInfo;
    return c && c->has_empiremainbldginfo() ? &c->empiremainbldginfo() : nullptr;
}

}  // namespace

LegionWarLayer::LegionWarLayer(const engine::Value&) : ViewClass("GuildWarLayer") {
    if (auto title = child(nodes::GuildWarLayer::btnTitle))
        if (auto t = std::dynamic_pointer_cast<ui::Text>(title->findChildByName("Text_1")))
            t->setString(TT(kGuildWarTitleText));
    const std::pair<const char*, int> heads[] = {{"labPhaseHead", kPhaseHead},
                                                 {"labHolderHead", kHolderHead},
                                                 {"labTroopsHead", kTroopsHead},
                                                 {"labOwnHead", kOwnHead}};
    for (const auto& [name, text] : heads) setLabel(name, TT(text).text() + ":");
    // The names are assembled from one stem: "Phase" pairs labPhaseHead with labPhase. This runs
    // after the loop above, so the heads already hold their final text with the colon.
    for (const char* row : {"Phase", "Holder", "Troops", "Own"})
        UtilTools::resetLabelPos(child(std::string("lab") + row + "Head"), child(std::string("lab") + row));
    setLabel("labTimeDesc", TT(kStartDesc));
    const std::pair<const char*, int> buttons[] = {{"btnGoIn", txt::legionwar::GoCastle},
                                                   {"btnShowReport", txt::legionwar::WarReports},
                                                   {"btnExchange", txt::legionwar::Exchange},
                                                   {"btnWelfare", txt::battle::Rewards}};
    for (const auto& [name, text] : buttons)
        if (auto b = child<ui::Button>(name)) {
            b->setTitleText(TT(text));
            // The string_view makes this a comparison of the text; comparing the bare pointers
            // would compare addresses.
            if (std::string_view(name) != "btnWelfare") UtilTools::btnTitleInWidth(b, kButtonFit);
        }
    // This title is broken into lines at kRankWrap, where the buttons above are fitted to a width
    // in one piece.
    if (auto b = child<ui::Button>(nodes::GuildWarLayer::btnRank))
        b->setTitleText(stringAutoWrap(TT(txt::legionwar::WarRank), kRankWrap));
    if (auto chat = child<ui::Button>(nodes::GuildWarLayer::btnChat))
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(chat->findChildByName("imgChat")))
            icon->loadTexture(UtilTools::language() == "en" ? "chatting_en.png" : "chatting.png",
                              ui::ImageSource::Frame);
    onTap(nodes::GuildWarLayer::btnClose, [this] { close(); });
    onTap(nodes::GuildWarLayer::btnTitle, [this] { close(); });
    onTap(nodes::GuildWarLayer::btnGoIn, [this] { goToCastle(); });
    onTap(nodes::GuildWarLayer::btnInfo, [this] { showRules(); });
    onTap(nodes::GuildWarLayer::btnShowReport, [] { openOnPage("LegoinInstanceLayer", kReportsTab); });
    onTap(nodes::GuildWarLayer::btnRank, [] { openOnPage("LegoinInstanceLayer", kRankTab); });
    onTap(nodes::GuildWarLayer::btnExchange, [] { openOnPage("LegoinStoreLayer", kExchangeTab); });
    // The welfare screen is built on the legion's full information, so without it the tap ends in
    // a notice. As with the other screen buttons above, the panel itself stays open.
    onTap(nodes::GuildWarLayer::btnWelfare, [] {
        if (Player::instance().guildInfo.fullInfo()) openOnPage("LegoinWelfareLayer", kWelfareTab);
        else LayerManager::createNotice({TT(kNoFullInfoText)});
    });
    onTap(nodes::GuildWarLayer::btnChat, &LegionWarLayer::openLegionChat);
}

void LegionWarLayer::onEnter() {
    ViewClass::onEnter();
    // Subscribed before the refresh, because the refresh sends the request whose answer onDetail
    // handles.
    events_.on(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, &LegionWarLayer::onCastle, this);
    events_.on(svr::S2C_MAP_GET_NODE_FULL_INFO, &LegionWarLayer::onDetail, this);
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &LegionWarLayer::onBrief, this);
    refreshBaseInfo();
}

void LegionWarLayer::onExit() {
    // The handlers are bound to this object, so they are dropped before the base class takes the
    // view out.
    events_.clear();
    ViewClass::onExit();
}

// A name the layout lacks, or one that is not a text, is skipped silently.
void LegionWarLayer::setLabel(const std::string& name, const std::string& text) {
    if (auto t = child<ui::Text>(name)) t->setString(text);
}

void LegionWarLayer::refreshBaseInfo() {
    // Asked before the record is checked, so the holder and troop labels can still be filled by
    // onDetail when there is no castle record yet.
    ProtoBuilder::sendC2SGetNodeDetailedInfo(UtilTools::SuperCastlePos.x, UtilTools::SuperCastlePos.y);
    const auto* castle = castleRecord();
    if (!castle) return;
    const legion_war::PhaseView v = legion_war::phaseView(*castle);
    if (auto phase = child<ui::Text>(nodes::GuildWarLayer::labPhase)) {
        phase->setString(TT(v.phaseText));
        phase->setTextColor(c3(CLR::RED));
    }
    // A placeholder until onDetail finds no holder or onBrief brings the name.
    setLabel("labHolder", TT(kWaitingText));
    if (v.emptyTroops) setLabel("labTroops", "");
    setLabel("labTimeDesc", TT(v.descText));
    auto time = child(nodes::GuildWarLayer::labTime);
    auto bar = child(nodes::GuildWarLayer::timeBar);
    // A refresh can come while the previous countdown and bar are still running. Without the stop,
    // the old actions would go on changing the same nodes beside the new ones, or overwrite the
    // "--:--".
    if (time) time->stopAllActions();
    if (bar) bar->stopAllActions();
    if (time) {
        if (v.countdownTo) CustomAction::TimeChange(time, *v.countdownTo);
        else setLabel("labTime", "--:--");
    }
    if (bar) {
        // A bar with no span stands full (also while its end lies ahead).
        if (v.barTo > v.barFrom) CustomAction::BarProgress(bar, v.barFrom, v.barTo);
        else bar->setScaleX(static_cast<float>(legion_war::barFill(v.barFrom, v.barTo, 0)));
    }
}

// The message's arguments are not read; the refresh takes the record from charInfo, so that must
// be up to date before this handler runs.
void LegionWarLayer::onCastle(EventDispatcher&, const EventDispatcher::Args&) { refreshBaseInfo(); }

// An answer without main building information leaves the labels as they are.
void LegionWarLayer::onDetail(EventDispatcher&, const EventDispatcher::Args& a) {
    const auto detail = a.empty() ? nullptr : a[0].messageAs<proto::MapNodeDetailProto>();
    if (!detail || !detail->has_specialnodeinfo() || !detail->specialnodeinfo().has_mainbldginfo()) return;
    const auto& main = detail->specialnodeinfo().mainbldginfo();
    // A guild id of 0 stands for no holder, whether the field is absent or carries that value.
    const int holder = main.has_curoccupyguildinfo() ? main.curoccupyguildinfo().guildid() : 0;
    if (holder > 0) {
        // Set before the request goes out, so that onBrief can recognise the answer.
        awaited_ = holder;
        ProtoBuilder::sendC2SGetGuildBriefInfo(holder);
    } else {
        setLabel("labHolder", TT(kNoHolderText));
    }
    const auto& me = Player::instance().charInfo;
    // Without the player's data the count runs with player id 0.
    const auto counts = legion_war::countTroops(*detail, me ? me->cid() : 0);
    if (auto troops = child<ui::Text>(nodes::GuildWarLayer::labTroops)) {
        troops->setString(std::to_string(counts.holding) + TT(kHoldingSuffix).text());
        troops->setTextColor(c3(CLR::GREEN));
    }
    if (auto own = child<ui::Text>(nodes::GuildWarLayer::labOwn)) {
        own->setString(legion_war::tabsAsSpaces(legion_war::ownTroopsLine(counts)));
        own->setTextColor(c3(CLR::GREEN));
    }
}

// Briefs for other legions may arrive under the same message id, so only the awaited one is used:
// while 12 is awaited, a brief of legion 7 changes nothing. The reset afterwards makes later
// briefs of the same legion pass unnoticed until the next detail answer.
void LegionWarLayer::onBrief(EventDispatcher&, const EventDispatcher::Args& a) {
    const auto brief = a.empty() ? nullptr : a[0].messageAs<proto::GuildBriefInfoProto>();
    if (!brief || !awaited_ || brief->guildid() != *awaited_) return;
    setLabel("labHolder", brief->name());
    awaited_.reset();
}

void LegionWarLayer::close() { LayerManager::removeLayer("GuildWarLayer"); }

void LegionWarLayer::goToCastle() {
    const int x = UtilTools::SuperCastlePos.x, y = UtilTools::SuperCastlePos.y;
    // Centred before the switch: a first visit's world guide, which the switch starts, then shows the base first.
    auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get());
    if (world) world->gotoTile(x, y);
    else engine::log().warn("GuildWarLayer: no game world to centre on ({}, {})", x, y);
    engine::NodePtr worldView = LayerManager::changeScene(SceneType::kWorld);
    // When the switch returns no view, the notices fall back on the world's own view; with no
    // world either, they are created with a null parent.
    if (!worldView && world) worldView = world->view(SceneType::kWorld);
    if (const auto* castle = castleRecord()) {
        // The record holds milliseconds and the server clock seconds. An end of 90000 becomes
        // 90.0, and at server time 30 the notice counts 60 seconds left.
        const double end = static_cast<double>(castle->curstatusendtime()) / 1000.0;
        const double now = static_cast<double>(Player::instance().getServerTime());
        if (castle->status() == mdl::EmpireBldgStatus::Protected)
            LayerManager::createNotice({TF(kProtectedNotice, {UtilTools::formatTime(end - now)}), "word", worldView});
        else if (castle->status() == mdl::EmpireBldgStatus::Preparing)
            LayerManager::createNotice({TT(kPreparingNotice), "word", worldView});
    }
    // Comes last because it removes this panel; the notices above belong to the world view and do
    // not depend on it.
    close();
}

void LegionWarLayer::showRules() {
    const Rgb red = CLR::RED, green = CLR::GREEN, gold = CLR::GOLDEN;
    auto rules = _STR(TT(kRulesText).rich());
    // The twelve colours go by position, the eighth and ninth being the colours of two items. A
    // rules text with a coloured part added, dropped or moved needs the same change in this list.
    rules.formatColor({red, green, red, red, red, red, gold, itemQuality(99031), itemQuality(99032), red, red, red});
    MessageBox::Params params;
    params.entry = TextEntry(rules.items());
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    // The box is attached by hand: to the current scene if there is one, otherwise to the
    // director's running scene. With neither, no box appears, but the helper still moves on a
    // step.
    engine::NodePtr parent = LayerManager::getCurrentScene();
    engine::Node* at = parent ? parent.get() : engine::Director::instance().getRunningScene();
    if (at) at->addChild(box, LayerManager::kModalZOrder);
    ViewHooks::instance().nextHelperStep();
}

void LegionWarLayer::openLegionChat() {
    // The panel goes first, and what follows uses constants and static calls but no member of this
    // object.
    close();
    engine::Value a = engine::Value::record();
    a["name"] = TT(kChatName).text();
    a["channelType"] = static_cast<int>(mdl::TalkChannelType::GUILDCHANNEL);
    LayerManager::createLayer("ChatLayer", nullptr, a);
}

}  // namespace korvane
