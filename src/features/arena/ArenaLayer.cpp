/*
 * Runs the arena window: page 1 lists opponents and starts battles, page 2 edits the troop that
 * fights there. Entering subscribes to the server's messages, asks for the player's standing and
 * opens page 1 if a troop with units is saved, otherwise page 2. Requests go out through
 * ProtoBuilder and their replies arrive as events, whose handlers update labels and rows. Edits on
 * page 2 live in troops_ and general_ until save() sends them, and the server's reply leads back
 * to page 1. The subscriptions last only from onEnter() to onExit().
 */
#include "src/features/arena/ArenaLayer.h"

#include <cmath>
#include <deque>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/arena/ArenaNodes.h"
#include "src/features/arena/LadderTankPicker.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/ProtoBuilder.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/ArenaLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::TouchEventType;
using Id = EventDispatcher::ListenerId;

// Thirteen entries, for levels 0 to 12. buyToken() clamps the level to kTopVip before indexing, so
// kTopVip must not pass 12 unless the table grows with it.
constexpr int kBuyLimit[] = {0, 2, 3, 5, 7, 10, 15, 20, 25, 50, 80, 100, 100};  // tokens a day, by VIP level
// The template type of the arena troop. Loading, saving and the check of the save reply all use
// it, so a troop saved under another type would not be found again.
constexpr int kLadderTroop = 3;

using arena::findIn;
using arena::setText;

// Looks a card up by its instance id, not its static id. The result points into the player's data,
// so callers copy the card when they want to keep it; null means no player data or no such card.
const proto::GeneralCardProto* heldCard(int instId) {
    const auto& p = Player::instance();
    if (!p.charInfo) return nullptr;
    for (const auto& c : p.charInfo->generalcards().generalcards())
        if (c.instid() == instId) return &c;
    return nullptr;
}

// The fraction is cut off before formatting: 1234.9 is formatted as 1234.
std::string compact(double v) { return UtilTools::resFormat(std::floor(v)); }

}  // namespace

// Sets up taps, captions and both pages once. It sends no request, since the listeners for the
// replies are added only in onEnter().
ArenaLayer::ArenaLayer(const engine::Value&) : ViewClass("ArenaLayer") {
    onTap(nodes::ArenaLayer::btnClose, [] { LayerManager::removeLayer("ArenaLayer"); });
    onTap(nodes::ArenaLayer::btnTitle, [this] {
        auto title = child<Button>(nodes::ArenaLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("ArenaLayer");
    });
    // What counts is the troop in the player's data, not what the slots on page 2 show, so an
    // unsaved troop does not open page 1.
    onTap(nodes::ArenaLayer::btnChallenge, [this] {
        if (hasPvpTroops()) switchToPage(1);
        else notice(txt::battle::SaveArenaTroopFirst);
    });
    onTap(nodes::ArenaLayer::btnFormation, [this] { switchToPage(2); });
    onTap(nodes::ArenaLayer::btnAddTimes, [this] { buyToken(); });
    onTap(nodes::ArenaLayer::btnTips, [] { ViewHooks::instance().runGuide("ArenaLayer", true); });
    for (auto node : {nodes::ArenaLayer::btnVCR, nodes::ArenaLayer::btnRecord})
        onTap(node,
              [this] { LayerManager::createLayer("ArenaReportBox", shared_from_this(), engine::Value::record({})); });
    onTap(nodes::ArenaLayer::btnExchange,
          [this] { LayerManager::createLayer("PVPExchangeLayer", shared_from_this(), engine::Value::record({})); });
    onTap(nodes::ArenaLayer::btnGetReward,
          [this] { LayerManager::createLayer("PVPClaimRewardLayer", shared_from_this(), engine::Value::record({})); });
    onTap(nodes::ArenaLayer::btnEquip,
          [this] { LayerManager::createLayer("EquipLayer", shared_from_this(), engine::Value::record({})); });
    onTap(nodes::ArenaLayer::btnParts, &ArenaLayer::openParts);
    onTap(nodes::ArenaLayer::btnMaxFight, [this] { fillMaxPower(); });
    onTap(nodes::ArenaLayer::btnSave, [this] { save(); });
    setText(findIn(this, nodes::ArenaLayer::labTitle), TT(txt::battle::Arena).text());
    setText(findIn(this, nodes::ArenaLayer::btnChallenge), TT(txt::battle::Challenge).text());
    setText(findIn(this, nodes::ArenaLayer::btnFormation), TT(txt::army::Template).text());
    preparePage1();
    preparePage2();
    showHelpButton();
}

ArenaLayer::~ArenaLayer() = default;

void ArenaLayer::preparePage1() {
    engine::Node* page = findIn(this, nodes::ArenaLayer::pChallenge);
    const std::pair<NodeName, int> captions[] = {{nodes::ArenaLayer::labTimes, txt::battle::Challenges},
                                                 {nodes::ArenaLayer::labRank, txt::battle::Rank},
                                                 {nodes::ArenaLayer::labName, txt::battle::Name},
                                                 {nodes::ArenaLayer::labLevel, txt::dialogs::Level},
                                                 {nodes::ArenaLayer::labFight, txt::battle::Points},
                                                 {nodes::ArenaLayer::labScore, txt::battle::ArenaPoints},
                                                 {nodes::ArenaLayer::labLastRank, txt::battle::YesterdayRank},
                                                 {nodes::ArenaLayer::btnVCR, txt::battle::Reports},
                                                 {nodes::ArenaLayer::btnExchange, txt::battle::PointsShop},
                                                 {nodes::ArenaLayer::btnGetReward, txt::dialogs::Claim}};
    for (const auto& [name, id] : captions) setText(findIn(page, name), TT(id).text());
    // Stands until onSelfInfo() brings the real rank.
    setText(findIn(page, nodes::ArenaLayer::labLastRanking), TT(txt::battle::NotRanked).text());
    showTokens();
    rankList_ = std::dynamic_pointer_cast<engine::ui::ListView>(child(nodes::ArenaLayer::lvRank));
    if (rankList_ && !rankList_->getItems().empty()) {
        // The layout's first row is the pattern for all others and must be cloned before the list
        // is emptied. Without such a row rows_ stays null, and onOpponents() then only stores its
        // data.
        rowModel_ = std::dynamic_pointer_cast<engine::ui::Widget>(rankList_->getItems().front()->cloneWidget());
        rankList_->removeAllItems();
        rankList_->setItemModel(rowModel_);
        // However many opponents come, rows exist for those in sight.
        rows_ = std::make_unique<RowWindow>(
            rankList_,
            [this](engine::ui::Widget& row, std::size_t i) {
                // The index is checked in both callbacks because rowEntries_ is replaced with each
                // new list. The second callback gives the record's address as the identity of what
                // a row shows.
                if (i < rowEntries_.size()) fillRow(row, *rowEntries_[i]);
            },
            [this](std::size_t i) -> const void* { return i < rowEntries_.size() ? rowEntries_[i].get() : nullptr; });
        // A tap on a row (the list reports it once the touch ends on the row it began on).
        rankList_->addListEventListener([this](engine::ui::ListView* list, engine::ui::ListView::EventType type) {
            // The list hears a touch before the row's attack button does: a press starts clean, and a
            // release on the attack button is the challenge alone, never a request for the player's card.
            if (type == engine::ui::ListView::EventType::OnSelectedItemStart) attackHeld_ = false;
            if (type != engine::ui::ListView::EventType::OnSelectedItemEnd || attackHeld_) return;
            // The list counts only the rows that exist, so its index is not the place in
            // rowEntries_; entryAt() translates it, and yields nothing when no entry belongs to
            // the row.
            const auto i = rows_ ? rows_->entryAt(list->getCurSelectedIndex()) : std::nullopt;
            if (!i || *i >= rowEntries_.size()) return;
            const proto::RankEntryProto& entry = *rowEntries_[*i];
            const auto& p = Player::instance();
            // A tap on the player's own row asks for nothing.
            if (p.charInfo && entry.playerid() == p.charInfo->cid()) return;
            // onOtherPlayer() compares the reply with this id. A tap on another row before the
            // reply overwrites it, so only the last player asked for opens a card.
            requestedPlayer_ = entry.playerid();
            LayerManager::showLoading();
            ProtoBuilder::sendC2SGetOtherPlayerInfo(entry.playerid());
        });
    }
}

void ArenaLayer::preparePage2() {
    engine::Node* page = findIn(this, nodes::ArenaLayer::lay2);
    const std::pair<NodeName, int> captions[] = {{nodes::ArenaLayer::labTarget, txt::army::Target2},
                                                 {nodes::ArenaLayer::labTargetName, txt::battle::ArenaTroop},
                                                 {nodes::ArenaLayer::labBaseFight, txt::army::BasePower},
                                                 {nodes::ArenaLayer::labEquipFight, txt::army::Equipment},
                                                 {nodes::ArenaLayer::labArmyCount, txt::army::Tanks},
                                                 {nodes::ArenaLayer::labSkillS, txt::army::TechSkills},
                                                 {nodes::ArenaLayer::labPartsFight, txt::army::Parts},
                                                 {nodes::ArenaLayer::labSirFight, txt::army::General},
                                                 {nodes::ArenaLayer::btnEquip, txt::army::Equip},
                                                 {nodes::ArenaLayer::btnParts, txt::army::Parts2},
                                                 {nodes::ArenaLayer::btnRecord, txt::battle::Reports},
                                                 {nodes::ArenaLayer::btnMaxFight, txt::army::AutoFill},
                                                 {nodes::ArenaLayer::btnSave, txt::army::Save}};
    for (const auto& [name, id] : captions) setText(findIn(page, name), TT(id).text());
    setText(findIn(page, nodes::ArenaLayer::LabTips),
            stringAutoWrap(TT(txt::battle::ArenaFightsTroopNever).text(), 330));
    troops_ = createTroopsView();
    troops_->setName("troopsView");
    engine::Node* place = findIn(page, nodes::ArenaLayer::troopsPlace);
    // The layout's placeholder gives the position; the fixed point serves only when that node is
    // missing.
    troops_->setPosition(place ? place->getPosition() : engine::Vec2{320, 560});
    if (page) page->addChild(troops_);
    // Slots react to the release only, so one tap counts once; onSlotTap() then decides between
    // emptying the slot and opening the picker.
    troops_->setHitCallback([this](engine::Node& slot, TouchEventType type) {
        if (type == TouchEventType::Ended) onSlotTap(troops_->getUnitIndex(slot));
    });
    troops_->onHitGeneral([this](engine::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) onGeneralTap();
    });
    troops_->initTouch();
}

void ArenaLayer::onEnter() {
    ViewClass::onEnter();
    // Wraps a member function that takes only the arguments into a listener. The listener holds a
    // plain this, which is why onExit() must clear events_.
    auto on = [&](int id, const char* key, void (ArenaLayer::*fn)(const EventDispatcher::Args&)) {
        events_.on(
            id, Id::token(key), [this, fn](EventDispatcher&, const EventDispatcher::Args& a) { (this->*fn)(a); }, this);
    };
    on(svr::S2C_LADDER_PVP_OPPONENTS, "arena.opponents", &ArenaLayer::onOpponents);
    on(svr::S2C_PVP_LADDER_SELFINFO, "arena.self", &ArenaLayer::onSelfInfo);
    // Needs no payload: showTokens() reads the count from the player's data.
    events_.on<svr::S2C_TOKEN_CHANGE>(
        "arena.token", [this] { showTokens(); }, this);
    on(svr::S2C_LADDER_PVP_BATTLE_FINISHED, "arena.battle", &ArenaLayer::onBattleFinished);
    on(svr::S2C_OTHERPLAYERINFO, "arena.player", &ArenaLayer::onOtherPlayer);
    on(svr::S2C_STATIC_TROOP_WAS_SET, "arena.troop", &ArenaLayer::onTroopSaved);
    // Sent after the listeners are in place, so the reply cannot come unheard.
    ProtoBuilder::sendC2SGetPvPLadderSelfInfo();
    setTheTroopDataToDefault();
    // Without saved units there is nothing to fight with, so the window starts on the troop page.
    switchToPage(hasPvpTroops() ? 1 : 2);
}

void ArenaLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void ArenaLayer::notice(int textId, bool onWindow) {
    // With onWindow false the notice gets no parent view; otherwise it is tied to this window.
    LayerManager::createNotice({TT(textId), "word", onWindow ? shared_from_this() : nullptr});
}

// Each switch to page 1 requests a new opponent list and puts up the loading cover, which
// onOpponents() takes down. Switching to page 2 sends nothing and works from the saved template in
// the player's data.
void ArenaLayer::switchToPage(int n) {
    page_ = n;
    auto tab1 = child<Button>(nodes::ArenaLayer::btnChallenge), tab2 = child<Button>(nodes::ArenaLayer::btnFormation);
    if (tab1 && tab2) ViewsHelper::labelBtnSwitch(n == 1 ? *tab1 : *tab2, {tab1.get(), tab2.get()});
    if (auto p = child(nodes::ArenaLayer::pChallenge)) p->setVisible(n == 1);
    if (auto p = child(nodes::ArenaLayer::lay2)) p->setVisible(n == 2);
    if (n == 1) {
        // The troop view is paused while its page is hidden, so that touches meant for the
        // opponent list do not reach the slots.
        if (troops_) troops_->pauseTouch();
        ProtoBuilder::sendC2SGetLadderPvPOpponent();
        LayerManager::showLoading();
    } else {
        setTheTroopDataToDefault();
        if (troops_) troops_->resumeTouch();
        // A saved troop without a general clears the shown one; with no saved troop at all the
        // general is left alone.
        if (auto saved = getArenaStaticTroopsData())
            chooseGeneral(saved->has_generalcard() ? std::optional<int>(saved->generalcard().instid()) : std::nullopt);
        // Comes last because the power is computed from the slots and the general as shown.
        onTroopsInSlotChange();
    }
}

// Shows 0 as long as there is no player data.
void ArenaLayer::showTokens() {
    const auto& p = Player::instance();
    setText(findIn(this, nodes::ArenaLayer::labLeftTimes), std::to_string(p.charInfo ? p.charInfo->token() : 0));
}

// ---- page 1 -------------------------------------------------------------------------------------------

void ArenaLayer::onOpponents(const EventDispatcher::Args& args) {
    auto m = args.empty() ? nullptr : args[0].messageAs<proto::RankListProto>();
    if (!m) return;
    // Whose row hides its attack box depends on the own entry: when that changes, every row is filled again.
    const bool ownChanged = m->playerentry().playerid() != data_.playerentry().playerid();
    // The comparison above needs the old own entry, so it has to come before this copy. fillRow()
    // reads the own entry from data_, so the copy in turn has to come before the rows are shown.
    data_.CopyFrom(*m);
    // An entry equal to the one at its place before keeps its record (and so its row); a changed one gets a new
    // record, while the old ones are still held, so no new record can take the address a row still shows.
    const auto previous = std::move(rowEntries_);
    rowEntries_.clear();
    rowEntries_.reserve(static_cast<std::size_t>(data_.lists_size()));
    for (const auto& e : data_.lists()) {
        const std::size_t i = rowEntries_.size();
        // Entries are compared as serialized bytes, place by place. If only the second of three
        // changed, the first and third keep their records and the second gets a new one; an entry
        // that merely moved to another place counts as changed there.
        if (!ownChanged && i < previous.size() && previous[i]->SerializeAsString() == e.SerializeAsString())
            rowEntries_.push_back(previous[i]);
        else rowEntries_.push_back(std::make_shared<const proto::RankEntryProto>(e));
    }
    // Called once rowEntries_ is complete, because the row callbacks index into it.
    if (rows_) rows_->show(rowEntries_.size());
    LayerManager::removeLoading();
}

// The same row widget can be filled for different entries, so what depends on the entry is set on
// every call, including showing the attack box again after it was hidden.
void ArenaLayer::fillRow(engine::ui::Widget& row, const proto::RankEntryProto& entry) {
    ++rowFills_;
    // Ranks arrive counted from zero: rank 0 is shown as 1. challenge() sends the number back
    // unchanged.
    setText(findIn(&row, nodes::ArenaLayer::labRank), std::to_string(entry.rank() + 1));
    setText(findIn(&row, nodes::ArenaLayer::labName), entry.name());
    setText(findIn(&row, nodes::ArenaLayer::labLevel), std::to_string(entry.level()));
    setText(findIn(&row, nodes::ArenaLayer::labFight), UtilTools::resFormat(static_cast<double>(entry.rankvalue())));
    // Without an own entry in the list no row counts as the player's, and every attack box stays
    // visible.
    const bool own = data_.has_playerentry() && entry.playerid() == data_.playerentry().playerid();
    if (auto* box = findIn(&row, nodes::ArenaLayer::imgAttBg)) box->setVisible(!own);
    // The attack listener takes its own copy, since the record behind the reference may be
    // released when the next list arrives.
    const proto::RankEntryProto copy = entry;
    if (auto* bg = dynamic_cast<engine::ui::Layout*>(&row)) bg->setBackgroundColor({60, 90, 130, 0});
    row.setTouchEnabled(true);
    // The touch has to go on to the list, which needs it for scrolling and for reporting the tap
    // on the row.
    row.setSwallowTouches(false);
    row.addTouchEventListener([](engine::ui::Widget* w, TouchEventType type) {
        // The alpha is 255 only while the last event was the press; a move, release or cancel puts
        // it back to 0.
        if (auto* bg = dynamic_cast<engine::ui::Layout*>(w))
            bg->setBackgroundColor({60, 90, 130, static_cast<std::uint8_t>(type == TouchEventType::Began ? 255 : 0)});
    });
    if (auto* attack = dynamic_cast<Button*>(findIn(&row, nodes::ArenaLayer::btnAttack))) {
        attack->setTitleText(TT(txt::battle::Challenge).text());
        attack->addTouchEventListener([this, copy](engine::ui::Widget*, TouchEventType type) {
            // On a press the list clears the flag and this sets it. On release the list still
            // finds it set and ignores the tap, then this clears it and the challenge goes out.
            // Sliding off the button ends in a cancel, which clears it too.
            attackHeld_ = type == TouchEventType::Began || type == TouchEventType::Moved;
            if (type != TouchEventType::Ended) return;
            playSoundByName("click");
            challenge(copy);
        });
    }
}

// Without a token the tap leads to the purchase instead, which may itself end in a notice. No
// battle is started afterwards; the player has to tap again.
void ArenaLayer::challenge(const proto::RankEntryProto& entry) {
    const auto& p = Player::instance();
    if (p.charInfo && p.charInfo->token() >= 1)
        ProtoBuilder::sendC2SStartLadderPVPBattle(entry.playerid(), entry.rank());
    else buyToken();
}

void ArenaLayer::buyToken() {
    const auto& p = Player::instance();
    const int token = p.charInfo ? p.charInfo->token() : 0;
    // Clamped because the level is used as an index. Without player data all three values are 0,
    // and the limit check below then refuses the purchase.
    const int vip = p.charInfo ? std::clamp(p.charInfo->vip().level(), 0, kTopVip) : 0;
    const int bought = p.charInfo ? p.charInfo->todayboughtpvptokentimes() : 0;
    if (token >= kTokenCap) return notice(txt::battle::HoldChallengesAlready);
    // The limit is reached when the purchases equal it. At VIP 2 the limit is 3: with 2 bought
    // today another is offered, with 3 it is refused. At VIP 0 the limit is 0, so no purchase is
    // ever offered.
    if (kBuyLimit[vip] <= bought)
        return notice(vip < kTopVip ? txt::battle::TodayPurchasesUsedUp : txt::battle::TodayPurchasesUsedUp2, false);
    MessageBox::Params params;
    params.str = engine::Value(TF(txt::common::BuyOneArenaChallenge, {engine::Value(kTokenPrice)}).text());
    params.btnVisible = true;
    // The request goes out only on confirmation. The counter is not changed here; it follows the
    // token event.
    params.sureCall = [] { ProtoBuilder::sendC2SBuyPVPToken(1); };
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    addChild(box, 10);
}

void ArenaLayer::onSelfInfo(const EventDispatcher::Args& args) {
    // Three values are read by position: points, yesterday's rank and the claim flag. A shorter
    // message changes nothing.
    if (args.size() < 3) return;
    pvpdata_.pvpPoints = args[0].asInt();
    // Counted from zero on arrival, so 4 becomes 5. The comparison with kNotRanked below uses the
    // raised number.
    pvpdata_.yesterdayRanking = args[1].asInt() + 1;
    pvpdata_.canClaimYesterdayReward = args[2].asInt();
    setText(findIn(this, nodes::ArenaLayer::labCurrentScore), std::to_string(pvpdata_.pvpPoints));
    setText(findIn(this, nodes::ArenaLayer::labLastRanking), pvpdata_.yesterdayRanking >= kNotRanked
                                                                 ? TT(txt::battle::NotRanked).text()
                                                                 : std::to_string(pvpdata_.yesterdayRanking));
}

void ArenaLayer::onBattleFinished(const EventDispatcher::Args& args) {
    auto report = args.empty() ? nullptr : args[0].messageAs<proto::PVPBattleReportProto>();
    if (!report) return;
    LayerManager::showBattle(args[0], report->attackername(), report->defendername());
    // A fight can change the ranking, so the list is requested again; the loading cover stays
    // until it arrives.
    ProtoBuilder::sendC2SGetLadderPvPOpponent();
    LayerManager::showLoading();
}

void ArenaLayer::onOtherPlayer(const EventDispatcher::Args& args) {
    // Done before any check, so the cover goes away even when the reply is empty or about somebody
    // else.
    LayerManager::removeLoading();
    auto info = args.empty() ? nullptr : args[0].messageAs<proto::OtherPlayerInfoProto>();
    // Only the reply about the player asked for opens the card (another screen may have asked for another).
    if (!info || !requestedPlayer_ || info->id() != *requestedPlayer_) return;
    // Forgotten once answered, so a second reply about the same player does not open another card.
    requestedPlayer_.reset();
    // The popup gets a message of its own, independent of the one the event carries.
    auto copy = std::make_shared<proto::OtherPlayerInfoProto>(*info);
    // Shown as the card of another player (show type 3: no favourite, spy or attack buttons).
    LayerManager::createModal(
        "PlayerScanPop", engine::Value::record({{"info", engine::Value(engine::MessagePtr(copy))}, {"showType", 3}}));
}

// ---- page 2 -------------------------------------------------------------------------------------------

std::optional<proto::StaticTroopProto> ArenaLayer::getArenaStaticTroopsData() const {
    const auto& p = Player::instance();
    if (!p.charInfo) return std::nullopt;
    // Returns a copy of the first template of the arena type. It may have no units, so a result
    // here does not mean the player can fight; hasPvpTroops() checks for that.
    for (const auto& t : p.charInfo->statictrooptemplate().troops())
        if (t.type() == kLadderTroop) return t;
    return std::nullopt;
}

bool ArenaLayer::hasPvpTroops() const {
    const auto& p = Player::instance();
    if (!p.charInfo) return false;
    for (const auto& t : p.charInfo->statictrooptemplate().troops())
        if (t.type() == kLadderTroop && t.units_size() > 0) return true;
    return false;
}

void ArenaLayer::setTheTroopDataToDefault() {
    auto saved = getArenaStaticTroopsData();
    if (!saved || !troops_) return;
    for (const auto& u : saved->units()) {
        proto::TroopUnitProto shown = u;
        // Saved slots count from zero, the troop view from one: saved slot 0 is shown in slot 1.
        // save() converts back. Units that fall outside the view's slots are left out.
        shown.set_slotid(u.slotid() + 1);
        if (shown.slotid() >= 1 && shown.slotid() <= TroopsView::kSlots) troops_->showUnit(shown.slotid(), shown);
    }
}

// Keeps general_, which save() sends, in step with the general on screen, which the power is
// computed from. An id the player no longer holds is treated like no general. The power is not
// recomputed here, so callers run onTroopsInSlotChange() afterwards.
void ArenaLayer::chooseGeneral(std::optional<int> generalInstId) {
    LayerManager::removeLayer("GeneralPropertyLayer");
    LayerManager::removeLayer("MilitarySchoolLayer");
    const proto::GeneralCardProto* card = generalInstId ? heldCard(*generalInstId) : nullptr;
    if (card) {
        general_ = *card;
        if (troops_) troops_->showGeneral(card->staticid());
    } else {
        general_.reset();
        if (troops_) troops_->resetGeneral();
    }
}

void ArenaLayer::onChooseUnit(const proto::TroopUnitProto& choseUnit) {
    // The picker's unit carries a slot number of the view, counted from one, and is shown without
    // conversion.
    if (!troops_ || choseUnit.slotid() < 1 || choseUnit.slotid() > TroopsView::kSlots) return;
    troops_->showUnit(choseUnit.slotid(), choseUnit);
    onTroopsInSlotChange();
}

// Has to run after every change of a slot or the general, as nothing else refreshes the power
// labels. It works from what is on screen, saved or not.
void ArenaLayer::onTroopsInSlotChange() {
    if (!troops_) return;
    const auto slots = troops_->getShowingTroops();
    const auto shownGeneral = troops_->getShowingGeneralStaticId();
    const auto power = PowerHelper(Player::instance())
                           .getTroopsPower(slots, shownGeneral ? std::optional<int>(static_cast<int>(*shownGeneral))
                                                               : std::nullopt);
    engine::Node* page = findIn(this, nodes::ArenaLayer::lay2);
    setText(findIn(page, nodes::ArenaLayer::bmFPower), TT(txt::army::TroopPower).text() + compact(power.fullPower));
    setText(findIn(page, nodes::ArenaLayer::labBFCount), compact(power.basePower));
    setText(findIn(page, nodes::ArenaLayer::labEFCount), compact(power.equipPower));
    setText(findIn(page, nodes::ArenaLayer::labACount), std::to_string(power.unitNum));
    setText(findIn(page, nodes::ArenaLayer::labSSCount), compact(power.techSkillPower));
    setText(findIn(page, nodes::ArenaLayer::labPFCount), compact(power.partPower));
    setText(findIn(page, nodes::ArenaLayer::labSFCount), compact(power.generalPower));
}

std::map<int, int> ArenaLayer::getUnitsInFree() const {
    std::map<int, int> free;
    const auto& p = Player::instance();
    if (!p.charInfo) return free;
    for (const auto& t : p.charInfo->tanksatbase().tanks()) free[t.id()] += t.count();
    // With 50 tanks of one id at base and 30 of them in a slot, 20 remain. The count goes below
    // zero when the slots hold more than the base has, for instance after losses.
    if (troops_)
        for (const auto& s : troops_->getShowingTroops())
            if (s.has_tankinfo()) free[s.tankinfo().id()] -= s.tankinfo().count();
    // Used-up and negative counts are removed, so the picker receives only tanks with at least one
    // left.
    std::erase_if(free, [](const auto& kv) { return kv.second <= 0; });
    return free;
}

// A tap works as a toggle: a filled slot is emptied, which frees its tanks for the next pick, and
// an empty one opens the picker.
void ArenaLayer::onSlotTap(int slot) {
    if (!troops_ || slot < 1 || slot > TroopsView::kSlots) return;
    if (!troops_->isEmpty(slot)) {
        troops_->resetUnit(slot);
        onTroopsInSlotChange();
        return;
    }
    // The picker offers the tanks at base less what the slots hold.
    std::weak_ptr<engine::Node> self = shared_from_this();
    // The weak pointer is checked before this is used, in case the layer is gone. A strong one
    // would let the picker, a child of this layer, keep its own parent alive.
    auto picker = LadderTankPicker::create(getUnitsInFree(), slot, [this, self](const proto::TroopUnitProto& unit) {
        if (!self.expired()) onChooseUnit(unit);
    });
    picker->setName("LadderTankPicker");
    addChild(picker, 10);
}

void ArenaLayer::onGeneralTap() {
    if (!troops_) return;
    // As with the slots, tapping a shown general removes it, and only an empty place opens the
    // choice.
    if (troops_->getShowingGeneralStaticId()) {
        troops_->resetGeneral();
        general_.reset();
        onTroopsInSlotChange();
        return;
    }
    std::weak_ptr<engine::Node> self = shared_from_this();
    LayerManager::showChooseGeneralLayer(nullptr, [this, self](const engine::Value& chosen) {
        if (self.expired()) return;
        // The choice may come as a record with an instId or as a bare number; -1 stands for
        // neither and leads to the notice.
        const std::int64_t instId = chosen.isRecord() ? chosen["instId"].asInt(-1) : chosen.asInt(-1);
        const auto* card = instId >= 0 ? heldCard(static_cast<int>(instId)) : nullptr;
        if (!card) {
            // The choice layer stays open after the notice, so another general can be picked.
            LayerManager::createNotice(
                {TT(txt::battle::GeneralNoFreeCard), "word", LayerManager::live("MilitarySchoolLayer")});
            return;
        }
        general_ = *card;
        troops_->showGeneral(card->staticid());
        LayerManager::removeLayer("MilitarySchoolLayer");
        onTroopsInSlotChange();
    });
}

void ArenaLayer::fillMaxPower() {
    if (!troops_) return;
    const auto& p = Player::instance();
    std::vector<proto::TroopUnitProto> shown;
    // Only the screen is filled; nothing reaches the server until save(). The slots computed here
    // also count from zero and are raised by one for the view.
    for (const auto& u : PlayerRules::getMaxPowerTroopFromBase(p)) {
        proto::TroopUnitProto t;
        t.set_slotid(u.slotid + 1);
        t.mutable_tankinfo()->set_id(u.tankid);
        t.mutable_tankinfo()->set_count(u.tankcount);
        shown.push_back(t);
    }
    troops_->showTroops(shown);
    const auto best = PlayerRules::getBestGeneral(p);
    chooseGeneral(best.staticid >= 0 ? std::optional<int>(best.staticid) : std::nullopt);
    onTroopsInSlotChange();
}

void ArenaLayer::save() {
    if (!troops_) return;
    Troop troop;
    int slot = 0;
    for (const auto& s : troops_->getShowingTroops()) {
        // Counted before the check, so empty entries use up a number as well. If only the third
        // entry holds tanks, it is sent as slot 2. This relies on getShowingTroops() giving one
        // entry per slot, in order.
        ++slot;
        if (s.has_tankinfo() && s.tankinfo().count() > 0)
            troop.push_back({slot - 1, s.tankinfo().id(), s.tankinfo().count()});
    }
    // A troop without tanks is not sent, even when a general is chosen.
    if (troop.empty()) return notice(txt::battle::PutLeastOneTank);
    // Two zeros are sent when no general is chosen.
    TroopGeneral g{0, 0};
    if (general_) g = {general_->instid(), general_->level()};
    ProtoBuilder::sendC2SSetStaticTroopTemplate(kLadderTroop, troop, g);
}

void ArenaLayer::onTroopSaved(const EventDispatcher::Args& args) {
    auto m = args.empty() ? nullptr : args[0].messageAs<proto::StaticTroopProto>();
    // A reply about another troop type is ignored, while one without a readable message still
    // counts as the arena troop being saved.
    if (m && m->type() != kLadderTroop) return;
    notice(txt::battle::ArenaTroopSaved);
    // Page 1 asks for the opponents as it opens, so the list is fresh after each save.
    switchToPage(1);
}

void ArenaLayer::openParts() {
    const auto& p = Player::instance();
    // The parts screen opens from level 18; below that, or without player data, a notice appears
    // instead.
    if (p.charInfo && p.charInfo->lv() >= 18)
        LayerManager::createLayer("PartsLayer", shared_from_this(), engine::Value::record({}));
    else notice(txt::home::TankPartsOpenLevel);
}

}  // namespace korvane
