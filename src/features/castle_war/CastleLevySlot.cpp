/*
 * Drives the widgets of one levy slot from the castle detail that its panel supplies through
 * callbacks. The panel calls prepare first, which stores the castle row and shows the parts;
 * setTroop or setEmpty then hides what does not fit the slot's state. For an own troop, tick
 * redraws the load while label and bar actions run the countdown by themselves. The button
 * handlers work on the stored troop copy and leave opening screens, refusing and confirming to the
 * panel's callbacks.
 */
#include "src/features/castle_war/CastleLevySlot.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/SuperCastleRules.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/ui/Taps.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {

namespace {
constexpr TextId kNameLine = txt::castlepanel::Occupant, kNobody = txt::castlereports::NoneText,
                 kTimeLeft = txt::castlepanel::TimeLeft, kStageText = txt::castlepanel::NPCAttackStage,
                 kStageTail = txt::castlepanel::Active;
constexpr TextId kOwnRate = txt::castlepanel::Levy, kYieldLine = txt::castlepanel::Yield,
                 kLevyTitle = txt::castlepanel::Levy3, kRecallTitle = txt::castlepanel::Recall;
constexpr TextId kNoLevy = txt::castlepanel::OnlyLegionHoldingCastle, kAskReturn = txt::army::CallTroopBack;
// X positions of the information button: the first leaves room for the recall button, the second
// applies when that button is hidden.
constexpr float kInfoWithRecall = 435, kInfoAlone = 524;
// A slot's lines end before the information button's place beside the recall button.
constexpr float kLevyLineWidth = 270;

double nowSec() { return static_cast<double>(Player::instance().getServerTime()); }

void showCastleLevySlot(engine::Node* n, bool on) {
    if (n) n->setVisible(on);
}

// Sets a line's text, scaled down when it would run under the slot's buttons.
void setLevyLine(engine::Node* n, const std::string& text) {
    viewnodes::setText(n, text);
    auto* label = dynamic_cast<engine::ui::Text*>(n);
    if (!label) return;
    // The same label is reused for changing texts, so the scale goes back to 1 first; otherwise a
    // short text would keep the shrinking of a longer one before it. A text 360 wide gets 270 /
    // 360 = 0.75.
    label->setScale(1);
    const float width = label->getContentSize().width;
    if (width > kLevyLineWidth) label->setScale(kLevyLineWidth / width);
}
}  // namespace

// The argument t is the elapsed share of the duration, from 0 to 1. Going from 40 to 100, the bar
// stands at 70 when t is 0.5. A target that is not a loading bar is ignored.
void BarFill::update(float t) {
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(target_)) bar->setPercent(from_ + (to_ - from_) * t);
}

// The tap handlers capture this, so the slot must stay at the same address for as long as its
// buttons can be tapped. Parts absent from the layout are skipped.
CastleLevySlot::CastleLevySlot(int index, engine::ui::WidgetPtr root, Panel panel)
    : index_(index), root_(std::move(root)), panel_(std::move(panel)) {
    if (auto* b = dynamic_cast<engine::ui::Button*>(part("btnattack"))) b->setTitleText(TT(kLevyTitle).text());
    if (auto* b = dynamic_cast<engine::ui::Button*>(part("btnback"))) b->setTitleText(TT(kRecallTitle).text());
    const auto bind = [this](const char* name, void (CastleLevySlot::*act)()) {
        auto* b = dynamic_cast<engine::ui::Button*>(part(name));
        if (b) korvane::onTap(*b, [this, act] { (this->*act)(); });
    };
    bind("btnattack", &CastleLevySlot::onLevy);
    bind("btnback", &CastleLevySlot::onSendHome);
    bind("btnInfo", &CastleLevySlot::onInfo);
}

engine::Node* CastleLevySlot::part(const char* name) const { return viewnodes::findIn(root_.get(), name); }

int CastleLevySlot::stage() const { return panel_.detail().specialnodeinfo().attackstage(); }

// Only the pointer to the row is kept, so the row must outlive its use here; the yield and
// resource lines read it later. Both panels are visible after this call, and setTroop or setEmpty
// has to follow to pick one.
void CastleLevySlot::prepare(const nlohmann::json* row) {
    row_ = row;
    for (const char* name : {"pnlOwn", "pnlOther", "btnattack", "btnback", "btnInfo", "imgIcon"})
        showCastleLevySlot(part(name), true);
    const std::string icon = row ? row->value("PayTaxesIcon", std::string()) : std::string();
    if (auto* img = dynamic_cast<engine::ui::ImageView*>(part("imgIcon")); img && !icon.empty())
        img->loadTexture(icon, engine::ui::ImageSource::Frame);
}

void CastleLevySlot::setEmpty() {
    state_ = State::Empty;
    troop_.reset();
    hasLevy_ = 0;
    ticking_ = false;
    // The countdown and the bar fill of a previous own troop would otherwise run on in the emptied
    // slot.
    if (auto* t = part("labTime")) t->stopAllActions();
    if (auto* b = part("barLevy")) b->stopAllActions();
    showCastleLevySlot(part("pnlOwn"), false);
    showCastleLevySlot(part("btnInfo"), false);
    showCastleLevySlot(part("btnback"), false);
    showCastleLevySlot(part("pnlOther"), true);
    setLevyLine(part("labName"), TT(kNameLine).text() + TT(kNobody).text());
    showCastleLevySlot(part("btnattack"), true);
}

// The panel's detail must already hold the new data, because the troop is looked up there by id.
// The player counts as owner only when the character data is loaded and its id matches; otherwise
// the troop is shown as someone else's.
void CastleLevySlot::setTroop(std::int64_t uniqid) {
    const auto* troop = castle_war::slotTroop(panel_.detail(), uniqid);
    if (!troop) {
        engine::log().warn("CastleLevySlot: slot {} names troop {} that the castle does not hold", index_, uniqid);
        return setEmpty();
    }
    showCastleLevySlot(part("btnattack"), false);
    // A copy, because the found pointer refers to the panel's detail, while the buttons need the
    // record later. It is set before showLoad, which takes the capacity from it.
    troop_ = *troop;
    const auto& p = Player::instance();
    const bool own = p.charInfo && troop->ownerid() == p.charInfo->cid();
    if (own) {
        state_ = State::Own;
        showCastleLevySlot(part("pnlOther"), false);
        showCastleLevySlot(part("pnlOwn"), true);
        showCastleLevySlot(part("btnInfo"), true);
        showCastleLevySlot(part("btnback"), true);
        if (auto* info = part("btnInfo")) info->setPositionX(kInfoWithRecall);
        const int resource = castle_war::levyResource(row_);
        // The amount recorded in the troop itself. Later ticks redraw the label but leave this
        // value alone.
        hasLevy_ = castle_war::resourceOf(*troop, resource);
        showLoad(hasLevy_);
        ticking_ = true;
        viewnodes::setText(part("labTimeTitle"), TT(kTimeLeft).text());
        // The end time is in milliseconds and the server time in seconds: an end time of 90000 at
        // second 30 leaves 60 seconds.
        const double left = static_cast<double>(troop->endtime()) / 1000 - nowSec();
        if (auto* lab = part("labTime")) {
            lab->stopAllActions();
            if (left > 0) {
                viewnodes::setText(lab, UtilTools::formatTime(left));
                // Counting from left down to 0 over left seconds makes the clock drop by one each
                // second; the callback then replaces it with dashes.
                engine::FiniteActionPtr count = engine::ui::CountTo::create(static_cast<float>(left), left, 0,
                                                                            engine::ui::CountTo::Format::Clock);
                engine::FiniteActionPtr done = engine::CallFunc::create([lab] { viewnodes::setText(lab, "--:--"); });
                lab->runAction(engine::Sequence::create(count, done));
            } else {
                viewnodes::setText(lab, "--:--");
            }
        }
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(part("barLevy"))) {
            bar->stopAllActions();
            // The start is a fraction and the bar takes percent, so 0.25 starts it at 25. It then
            // fills to 100 in the time left, and stays put when no time is left or the capacity is
            // not positive.
            const float start = castle_war::levyBarStart(hasLevy_, troop->collectcapacity());
            bar->setPercent(start * 100);
            if (left > 0 && troop->collectcapacity() > 0)
                bar->runAction(BarFill::create(static_cast<float>(left), start * 100, 100));
        }
    } else {
        state_ = State::Other;
        hasLevy_ = 0;
        ticking_ = false;
        showCastleLevySlot(part("pnlOwn"), false);
        showCastleLevySlot(part("pnlOther"), true);
        showCastleLevySlot(part("btnInfo"), true);
        setLevyLine(part("labName"), TT(kNameLine).text() + troop->sendername());
        // Another player's troop can be recalled only by the leader of the legion that holds the
        // castle.
        const bool leader = panel_.ownLegionHolds() && panel_.playerLeadsLegion();
        showCastleLevySlot(part("btnback"), leader);
        if (auto* info = part("btnInfo")) info->setPositionX(leader ? kInfoWithRecall : kInfoAlone);
    }
}

void CastleLevySlot::showLoad(std::int64_t load) {
    const std::int64_t cap = troop_ ? troop_->collectcapacity() : 0;
    setLevyLine(part("labLoad"),
                UtilTools::resFormat(static_cast<double>(load)) + "/" + UtilTools::resFormat(static_cast<double>(cap)));
}

// Needs the row from prepare and the stage from the current detail, so it has to be called again
// when either changes. The lines are filled in any case but shown only above the safe stage.
void CastleLevySlot::updateStageLines() {
    const int s = stage();
    // The yield is per second and shown per hour: 2.5 a second becomes 9000.
    const std::string rate = UtilTools::resFormat(3600 * castle_war::yieldPerSecond(row_, index_, s));
    const int nameText = castle_war::resourceNameText(castle_war::levyResource(row_));
    const std::string resource = nameText ? TT(nameText).text() : std::string();
    setLevyLine(part("labStageLine"), TT(kStageText).text() + " " + std::to_string(s) + TT(kStageTail).text());
    setLevyLine(part("labYieldLine"), TT(kYieldLine).text() + rate + " " + resource);
    setLevyLine(part("labOwnRate"), TT(kOwnRate).text() + rate + "/h(" + resource + ")");
    for (const char* name : {"labStageLine", "labYieldLine", "labOwnRate"})
        showCastleLevySlot(part(name), s > castle_war::kSafeStage);
}

// Works from the troop's record in the current detail rather than the stored copy, so a refreshed
// detail takes effect at the next call. When the troop is gone, only the ticking stops; the slot
// keeps its last look until it is set again.
void CastleLevySlot::tick(double now) {
    if (!ticking_ || !troop_) return;
    const auto* current = castle_war::slotTroop(panel_.detail(), troop_->uniqid());
    if (!current) {
        ticking_ = false;
        return;
    }
    const double perSecond = castle_war::yieldPerSecond(row_, index_, stage());
    showLoad(castle_war::levyLoad(*current, castle_war::levyResource(row_), perSecond, now));
}

// The result tells the caller whether this slot held the troop; a slot with another troop stays as
// it is.
bool CastleLevySlot::onReturned(std::int64_t uniqid) {
    if (!troop_ || troop_->uniqid() != uniqid) return false;
    setEmpty();
    return true;
}

void CastleLevySlot::onLevy() {
    if (!panel_.ownLegionHolds()) return panel_.refuse(kNoLevy);
    panel_.openArmy();
}

void CastleLevySlot::onSendHome() {
    if (!troop_) return;
    // The id is captured by value, so a confirmation answered later still concerns the troop that
    // was asked about, even if the slot has changed meanwhile.
    const std::int64_t id = troop_->uniqid();
    const auto send = [id] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SReturnTroopNow(id);
    };
    if (castle_war::returnsWithoutConfirm(*troop_)) return send();
    panel_.confirm(kAskReturn, send);
}

void CastleLevySlot::onInfo() {
    if (troop_) panel_.openReport(*troop_);
}

}  // namespace korvane
