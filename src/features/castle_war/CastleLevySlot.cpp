/*
 * Fills one levy slot of the castle panel and turns taps on its buttons into calls back to that
 * panel. prepare() shows the parts and takes the castle's row; setEmpty() or setTroop() then hides
 * what does not belong to the slot's state, so prepare() comes first. The castle's detail is read
 * through the panel's callback at the time of use, while the troop is kept as a copy for the
 * buttons. tick() recomputes an own troop's load from the current detail, and onReturned() puts
 * the slot back to empty.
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
#include "src/ui/layout_nodes/SuperCastleLayer.h"

namespace korvane {

namespace {
constexpr TextId kNameLine = txt::castlepanel::Occupant, kNobody = txt::castlereports::NoneText,
                 kTimeLeft = txt::castlepanel::TimeLeft, kStageText = txt::castlepanel::NPCAttackStage,
                 kStageTail = txt::castlepanel::Active;
constexpr TextId kOwnRate = txt::castlepanel::Levy, kYieldLine = txt::castlepanel::Yield,
                 kLevyTitle = txt::castlepanel::Levy3, kRecallTitle = txt::castlepanel::Recall;
constexpr TextId kNoLevy = txt::castlepanel::OnlyLegionHoldingCastle, kAskReturn = txt::army::CallTroopBack;
// X positions of the information button: further left while the recall button is shown as well,
// further right when it stands alone.
constexpr float kInfoWithRecall = 435, kInfoAlone = 524;
// A slot's lines end before the information button's place beside the recall button.
constexpr float kLevyLineWidth = 270;

double nowSec() { return static_cast<double>(Player::instance().getServerTime()); }

using viewnodes::show;
namespace LevyNodes = nodes::SuperCastleLayer;

// Sets a line's text, scaled down when it would run under the slot's buttons.
void setLevyLine(engine::Node* n, const std::string& text) {
    viewnodes::setText(n, text);
    auto* label = dynamic_cast<engine::ui::Text*>(n);
    if (!label) return;
    label->setScale(1);
    const float width = label->getContentSize().width;
    if (width > kLevyLineWidth) label->setScale(kLevyLineWidth / width);
}
}  // namespace

// t runs from 0 to 1 over the duration: a bar going from 40 to 100 stands at 70 when t is 0.5. A
// target that is no loading bar is left alone.
void BarFill::update(float t) {
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(target_)) bar->setPercent(from_ + (to_ - from_) * t);
}

CastleLevySlot::CastleLevySlot(int index, engine::ui::WidgetPtr root, Panel panel)
    : index_(index), root_(std::move(root)), panel_(std::move(panel)) {
    if (auto* b = dynamic_cast<engine::ui::Button*>(part(LevyNodes::btnattack))) b->setTitleText(TT(kLevyTitle).text());
    if (auto* b = dynamic_cast<engine::ui::Button*>(part(LevyNodes::btnback))) b->setTitleText(TT(kRecallTitle).text());
    // The tap handlers hold this slot's address, so the slot must neither move nor go away while
    // its buttons can still be tapped.
    const auto bind = [this](NodeName name, void (CastleLevySlot::*act)()) {
        auto* b = dynamic_cast<engine::ui::Button*>(part(name));
        if (b) korvane::onTap(*b, [this, act] { (this->*act)(); });
    };
    bind(LevyNodes::btnattack, &CastleLevySlot::onLevy);
    bind(LevyNodes::btnback, &CastleLevySlot::onSendHome);
    bind(LevyNodes::btnInfo, &CastleLevySlot::onInfo);
}

engine::Node* CastleLevySlot::part(NodeName name) const { return viewnodes::findIn(root_.get(), name); }

int CastleLevySlot::stage() const { return panel_.detail().specialnodeinfo().attackstage(); }

void CastleLevySlot::prepare(const nlohmann::json* row) {
    // Kept as a pointer, not copied: the row must outlive its later use by setTroop(),
    // updateStageLines() and tick(). With a null row the icon stays as it was.
    row_ = row;
    for (NodeName name : {LevyNodes::pnlOwn, LevyNodes::pnlOther, LevyNodes::btnattack, LevyNodes::btnback,
                          LevyNodes::btnInfo, LevyNodes::imgIcon})
        show(part(name), true);
    const std::string icon = row ? row->value("PayTaxesIcon", std::string()) : std::string();
    if (auto* img = dynamic_cast<engine::ui::ImageView*>(part(LevyNodes::imgIcon)); img && !icon.empty())
        img->loadTexture(icon, engine::ui::ImageSource::Frame);
}

void CastleLevySlot::setEmpty() {
    state_ = State::Empty;
    troop_.reset();
    hasLevy_ = 0;
    ticking_ = false;
    // The countdown and the bar's filling belong to the former troop; left running, they would go
    // on changing the nodes of an empty slot.
    if (auto* t = part(LevyNodes::labTime)) t->stopAllActions();
    if (auto* b = part(LevyNodes::barLevy)) b->stopAllActions();
    show(part(LevyNodes::pnlOwn), false);
    show(part(LevyNodes::btnInfo), false);
    show(part(LevyNodes::btnback), false);
    show(part(LevyNodes::pnlOther), true);
    setLevyLine(part(LevyNodes::labName), TT(kNameLine).text() + TT(kNobody).text());
    show(part(LevyNodes::btnattack), true);
}

void CastleLevySlot::setTroop(std::int64_t uniqid) {
    const auto* troop = castle_war::slotTroop(panel_.detail(), uniqid);
    if (!troop) {
        engine::log().warn("CastleLevySlot: slot {} names troop {} that the castle does not hold", index_, uniqid);
        return setEmpty();
    }
    show(part(LevyNodes::btnattack), false);
    // A copy, because the record found belongs to the panel's detail, and the buttons need the
    // troop even after that detail has changed.
    troop_ = *troop;
    const auto& p = Player::instance();
    // While the player's own data is not there yet, the troop counts as another player's.
    const bool own = p.charInfo && troop->ownerid() == p.charInfo->cid();
    if (own) {
        state_ = State::Own;
        show(part(LevyNodes::pnlOther), false);
        show(part(LevyNodes::pnlOwn), true);
        show(part(LevyNodes::btnInfo), true);
        show(part(LevyNodes::btnback), true);
        if (auto* info = part(LevyNodes::btnInfo)) info->setPositionX(kInfoWithRecall);
        const int resource = castle_war::levyResource(row_);
        hasLevy_ = castle_war::resourceOf(*troop, resource);
        showLoad(hasLevy_);
        ticking_ = true;
        viewnodes::setText(part(LevyNodes::labTimeTitle), TT(kTimeLeft).text());
        // endtime is in milliseconds and the server clock in seconds: an endtime of 90000 at
        // server time 30 leaves 90 - 30 = 60 seconds.
        const double left = static_cast<double>(troop->endtime()) / 1000 - nowSec();
        if (auto* lab = part(LevyNodes::labTime)) {
            // The slot can be set again while a countdown runs; two at once would both write this
            // label.
            lab->stopAllActions();
            if (left > 0) {
                viewnodes::setText(lab, UtilTools::formatTime(left));
                engine::FiniteActionPtr count = engine::ui::CountTo::create(static_cast<float>(left), left, 0,
                                                                            engine::ui::CountTo::Format::Clock);
                engine::FiniteActionPtr done = engine::CallFunc::create([lab] { viewnodes::setText(lab, "--:--"); });
                lab->runAction(engine::Sequence::create(count, done));
            } else {
                viewnodes::setText(lab, "--:--");
            }
        }
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(part(LevyNodes::barLevy))) {
            bar->stopAllActions();
            // The start is a fraction and the bar takes percent: 0.25 puts it at 25, from where it
            // fills to 100 over the seconds left. With no time left or no capacity it stays at its
            // start.
            const float start = castle_war::levyBarStart(hasLevy_, troop->collectcapacity());
            bar->setPercent(start * 100);
            if (left > 0 && troop->collectcapacity() > 0)
                bar->runAction(BarFill::create(static_cast<float>(left), start * 100, 100));
        }
    } else {
        state_ = State::Other;
        hasLevy_ = 0;
        ticking_ = false;
        show(part(LevyNodes::pnlOwn), false);
        show(part(LevyNodes::pnlOther), true);
        show(part(LevyNodes::btnInfo), true);
        setLevyLine(part(LevyNodes::labName), TT(kNameLine).text() + troop->sendername());
        // Sending another player's troop home is offered just to the leader of the legion that
        // holds the castle; the information button then makes room for the recall button.
        const bool leader = panel_.ownLegionHolds() && panel_.playerLeadsLegion();
        show(part(LevyNodes::btnback), leader);
        if (auto* info = part(LevyNodes::btnInfo)) info->setPositionX(leader ? kInfoWithRecall : kInfoAlone);
    }
}

void CastleLevySlot::showLoad(std::int64_t load) {
    const std::int64_t cap = troop_ ? troop_->collectcapacity() : 0;
    setLevyLine(part(LevyNodes::labLoad),
                UtilTools::resFormat(static_cast<double>(load)) + "/" + UtilTools::resFormat(static_cast<double>(cap)));
}

void CastleLevySlot::updateStageLines() {
    const int s = stage();
    // The yield is per second and the lines show it per hour: 0.5 a second becomes 1800 before
    // formatting.
    const std::string rate = UtilTools::resFormat(3600 * castle_war::yieldPerSecond(row_, index_, s));
    const int nameText = castle_war::resourceNameText(castle_war::levyResource(row_));
    const std::string resource = nameText ? TT(nameText).text() : std::string();
    setLevyLine(part(LevyNodes::labStageLine), TT(kStageText).text() + " " + std::to_string(s) + TT(kStageTail).text());
    setLevyLine(part(LevyNodes::labYieldLine), TT(kYieldLine).text() + rate + " " + resource);
    setLevyLine(part(LevyNodes::labOwnRate), TT(kOwnRate).text() + rate + "/h(" + resource + ")");
    // Up to and including kSafeStage the three lines are hidden, though their texts are set all
    // the same.
    for (NodeName name : {LevyNodes::labStageLine, LevyNodes::labYieldLine, LevyNodes::labOwnRate})
        show(part(name), s > castle_war::kSafeStage);
}

void CastleLevySlot::tick(double now) {
    if (!ticking_ || !troop_) return;
    // The load comes from the troop's record in the current detail; the kept copy gives the id to
    // look up and the capacity to show. Once the record is gone the ticking ends, and the last
    // load stays on the label until the slot is set again.
    const auto* current = castle_war::slotTroop(panel_.detail(), troop_->uniqid());
    if (!current) {
        ticking_ = false;
        return;
    }
    const double perSecond = castle_war::yieldPerSecond(row_, index_, stage());
    // hasLevy_ is not touched here: it keeps the load the troop had when the slot was set.
    showLoad(castle_war::levyLoad(*current, castle_war::levyResource(row_), perSecond, now));
}

bool CastleLevySlot::onReturned(std::int64_t uniqid) {
    // The result tells the caller whether this slot held the troop, so the same id can be tried on
    // several slots.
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
    // Taken by value, since the confirmation may be answered after the slot was emptied or given
    // another troop; the request still names the troop the player was asked about.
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
