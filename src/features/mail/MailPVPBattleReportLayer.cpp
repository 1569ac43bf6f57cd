/*
 * Turns one arena battle mail into a filled, scrollable report. The constructor does all the
 * drawing: it copies the mail, points report_ into that copy, writes captions, battle data and
 * both sides, then fills the loss and reward grids, whose returned heights layOut needs to stack
 * the sections. Taps are bound last and work on the same mail_ and report_. Delete and share are
 * finished by server events, which are heard between onEnter and onExit and matched by mail id.
 */
#include "src/features/mail/MailPVPBattleReportLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/MailPVPReportLayer.h"

namespace korvane {
namespace {

namespace RV = ReportViews;
using engine::ui::Text;

namespace PVP = nodes::MailPVPReportLayer;
using viewnodes::under;

// The guild goes in brackets straight after the name: "Ann" of "Wolves" gives "Ann(Wolves)", and
// without a guild just "Ann".
std::string sideName(const std::string& name, const std::string& guild) {
    return guild.empty() ? name : name + "(" + guild + ")";
}

}  // namespace

MailPVPBattleReportLayer::MailPVPBattleReportLayer(const engine::Value& args) : ViewBase("MailPVPReportLayer.csb") {
    // The message is copied, so the layer owns its data and later changes to the caller's message
    // do not reach the report.
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("MailPVPBattleReportLayer: opened without a mail");
    // From here on mail_ is never null, and the other methods use it unchecked. Without an
    // argument it is an empty mail, whose unset report reads as protobuf defaults: empty names,
    // zero numbers and no units.
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();
    // A raw pointer into the message mail_ owns. It stays valid as long as mail_ keeps this
    // message, so replacing mail_ would mean setting report_ again.
    report_ = &mail_->content().report().pvpbattlereport();
    const auto& r = *report_;

    fillCaptions();
    fillBattle();
    fillSides();
    // The grids have to be filled before layOut, because their heights depend on how many cells
    // the lists give.
    const float atk = fillLosses(PVP::layAtkInfo, PVP::layAtkUnitCell, r.attackerlostunits());
    const float def = fillLosses(PVP::layDefInfo, PVP::layDefUnitCell, r.defenderlostunits());
    const float rew = fillReward();
    layOut(atk, def, rew);
    bindTaps();
}

// The layout's fixed captions.
void MailPVPBattleReportLayer::fillCaptions() {
    const auto battle = child(PVP::layBattleInfo), lost = child(PVP::layLostUnits), reward = child(PVP::layReward);
    if (auto title = child(PVP::btnTitle))
        RV::setLabel(under(title, PVP::Text_1), TT(txt::reports::ArenaReport).text());
    RV::setLabel(under(battle, PVP::Text_2), TT(txt::battle::BattleStatistics).text());
    RV::setLabel(under(battle, PVP::labDesTail), TT(txt::reports::Attack).text());
    RV::setLabel(under(battle, PVP::Text_5), TT(txt::reports::TimeText).text());
    RV::setLabel(under(battle, PVP::Text_7), TT(txt::reports::Result).text());
    RV::setLabel(under(lost, PVP::textLostUnits), TT(txt::reports::LostUnits).text());
    const auto lay2 = under(lost, PVP::lay2), lay4 = under(lost, PVP::lay4);
    RV::setLabel(under(lay2, PVP::Text_9), TT(txt::reports::Attacker).text());
    // Both sides get the mark's text here; fillSides later decides which of the two is visible.
    for (const auto& lay : {lay2, lay4})
        RV::setLabel(under(lay, PVP::labFirstHand), "[" + TT(txt::reports::FirstStrike).text() + "]");
    RV::setLabel(under(lay2, PVP::Text_13), TT(txt::reports::General).text());
    RV::setLabel(under(lay4, PVP::Text_13_23), TT(txt::reports::General).text());
    RV::setLabel(under(lay4, PVP::textDefender), TT(txt::reports::Defender).text());
    RV::setLabel(under(reward, PVP::Text_31), TT(txt::battle::Rewards).text());
}

void MailPVPBattleReportLayer::fillBattle() {
    const auto& r = *report_;
    const auto battle = child(PVP::layBattleInfo);
    const bool attacking = r.isattacking();
    RV::setLabel(under(battle, PVP::labDes), TT(attacking ? txt::reports::Attacked : txt::reports::Attacked2).text());
    RV::setLabel(under(battle, PVP::labTarget), attacking ? r.defendername() : r.attackername());
    // The tail caption belongs to the defence wording, where it follows the attacker's name; in an
    // attack the sentence ends with the target.
    if (auto tail = under(battle, PVP::labDesTail)) tail->setVisible(!attacking);
    RV::setLabel(under(battle, PVP::labTime), InfoHelper::mailTime(r.time()));
    // The result is read from the owner's point of view, whichever side the owner was on: 0 with
    // isattacking false gives DefenceHeld in green, and any other value gives DefenceFailed in
    // red.
    const bool won = r.result() == 0;
    RV::setLabel(under(battle, PVP::labResult),
                 TT(attacking ? (won ? txt::mail::AttackWon : txt::mail::AttackFailed)
                              : (won ? txt::mail::DefenceHeld : txt::mail::DefenceFailed))
                     .text());
    viewnodes::setColour(under(battle, PVP::labResult), won ? CLR::GREEN : CLR::RED);
    // The order matters for the first two pairs: labTarget is lined up with labDes before it
    // serves as the start for labDesTail. The texts are set above, since a label's width depends
    // on its text.
    const std::pair<NodeName, NodeName> pairs[] = {{PVP::labDes, PVP::labTarget},
                                                   {PVP::labTarget, PVP::labDesTail},
                                                   {PVP::Text_5, PVP::labTime},
                                                   {PVP::Text_7, PVP::labResult}};
    for (const auto& [a, b] : pairs) UtilTools::resetLabelPos(under(battle, a), under(battle, b));
}

// Sections from the top of the scroll's inner area.
void MailPVPBattleReportLayer::layOut(float atk, float def, float rew) {
    auto scroll = child<engine::ui::ScrollView>(PVP::scroll);
    if (!scroll) return;
    const auto battle = child(PVP::layBattleInfo), lost = child(PVP::layLostUnits), reward = child(PVP::layReward);
    // Caption, attacker's line, attacker's grid, defender's line, defender's grid. With both grids
    // 50 high this is 50 + 60 + 50 + 60 + 50 = 270.
    const float lostHeight = kHeading + kSideLine + atk + kSideLine + def;
    const float rewardHeight = kHeading + rew;
    const float sum = kBattleHeight + lostHeight + rewardHeight;
    const float visible = scroll->getContentSize().height;
    const float inner = std::max(visible - 200, sum);
    // The inner area comes out as the larger of the visible height and the sum. With 800 visible
    // and a sum of 470, inner is 600 and the area 800, so the sections hang from the top with the
    // free space below them.
    scroll->setInnerContainerSize({scroll->getContentSize().width, std::max(inner, visible)});
    // Positions count upwards from the bottom edge, so top starts at the full height and falls by
    // each section's height. From 800, the battle section sits at 650, a lost section of 270 at
    // 380, and a reward section of 50 at 330.
    float top = std::max(inner, visible);
    if (battle) battle->setPosition(0, top - kBattleHeight);
    top -= kBattleHeight;
    if (lost) {
        lost->setContentSize({600, lostHeight});
        lost->setPosition(0, top - lostHeight);
        float y = lostHeight;
        for (const auto& [name, h] : std::initializer_list<std::pair<NodeName, float>>{{PVP::lay1, kHeading},
                                                                                       {PVP::lay2, kSideLine},
                                                                                       {PVP::layAtkInfo, atk},
                                                                                       {PVP::lay4, kSideLine},
                                                                                       {PVP::layDefInfo, def}}) {
            // The names lay1 and lay2 occur in both the lost and the reward section, so each is
            // looked up in its own parent and not in the whole layout.
            if (auto n = lost->getChildByName(std::string(name.name))) {
                n->setContentSize({600, h});
                n->setPosition(0, y - h);
            }
            // Lowered even when the node is not found, so the rows below keep their places.
            y -= h;
        }
    }
    top -= lostHeight;
    if (reward) {
        reward->setContentSize({600, rewardHeight});
        reward->setPosition(0, top - rewardHeight);
        if (auto n = reward->getChildByName(std::string(PVP::lay1.name))) n->setPosition(0, rewardHeight - kHeading);
        if (auto n = reward->getChildByName(std::string(PVP::lay2.name))) {
            n->setContentSize({600, rew});
            n->setPosition(0, 0);
        }
    }
    scroll->jumpToTop();
}

void MailPVPBattleReportLayer::bindTaps() {
    onTap(nodes::MailPVPReportLayer::btnClose, [this] { close(); });
    onTap(nodes::MailPVPReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailPVPReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::MailPVPReportLayer::btnPlay, [this] {
        // The replay gets its own copy of the report and so does not depend on this layer staying
        // alive.
        LayerManager::showBattle(
            engine::Value(engine::MessagePtr(std::make_shared<proto::PVPBattleReportProto>(*report_))),
            report_->attackername(), report_->defendername());
    });
    onTap(nodes::MailPVPReportLayer::btnShare, [this] {
        // Noted before the mask opens, because onMailReportShared ignores a confirmation whose id
        // is not awaited.
        awaitedShare_ = mail_->mailid();
        RV::openShareMask(mail_->mailid(), shareText(), {});
    });
    onTap(nodes::MailPVPReportLayer::btnDel, [this] {
        // The loading cover stays until onMailRemoved sees this mail's id; the layer closes there
        // and not on the tap.
        LayerManager::showLoading();
        ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
    });
}

void MailPVPBattleReportLayer::fillSides() {
    const auto& r = *report_;
    const auto lost = child(nodes::MailPVPReportLayer::layLostUnits);
    const auto lay2 = under(lost, PVP::lay2), lay4 = under(lost, PVP::lay4);
    // The presence check is needed because a protobuf getter returns a default card when none is
    // set. A null pointer is what stands for "no general" in the calls below.
    const auto* atkGeneral = r.has_attackergeneralcard() ? &r.attackergeneralcard() : nullptr;
    const auto* defGeneral = r.has_defendergeneralcard() ? &r.defendergeneralcard() : nullptr;
    RV::setLabel(under(lay2, PVP::labAttacker), sideName(r.attackername(), r.attackerguildname()));
    RV::setLabel(under(lay4, PVP::labDefender), sideName(r.defendername(), r.defenderguildname()));
    const std::string none = TT(txt::generals::NoneText).text();
    // The "none" text covers two cases: a side without a general, and a card for which generalName
    // finds no name.
    RV::setLabel(under(lay2, PVP::labAtkGeneral), atkGeneral ? RV::generalName(atkGeneral).value_or(none) : none);
    RV::setLabel(under(lay4, PVP::labGeneral), defGeneral ? RV::generalName(defGeneral).value_or(none) : none);
    const bool atkFirst = RV::attackerStrikesFirst(atkGeneral, defGeneral);
    if (auto m = under(lay2, PVP::labFirstHand)) m->setVisible(atkFirst);
    // The second mark is the negation of the first, so the two sides are never both marked or both
    // unmarked.
    if (auto m = under(lay4, PVP::labFirstHand)) m->setVisible(!atkFirst);
    const std::tuple<engine::NodePtr, NodeName, NodeName, NodeName> lines[] = {
        {lay2, PVP::Text_9, PVP::labAttacker, PVP::Text_13},
        {lay4, PVP::textDefender, PVP::labDefender, PVP::Text_13_23}};
    // In each line the name is lined up with its caption first and the mark with the name after
    // that, so a longer name pushes the mark along. The general's value label has a different name
    // in each row, hence the choice by lay.
    for (const auto& [lay, cap, name, gen] : lines) {
        UtilTools::resetLabelPos(under(lay, cap), under(lay, name));
        UtilTools::resetLabelPos(under(lay, name), under(lay, PVP::labFirstHand));
        UtilTools::resetLabelPos(under(lay, gen), under(lay, lay == lay2 ? PVP::labAtkGeneral : PVP::labGeneral));
    }
}

// Gathers the cells first, then draws them with the layout's model widget as the first cell and
// clones of it for the rest. Returns the grid's height, which layOut reserves.
float MailPVPBattleReportLayer::fillLosses(NodeName box, NodeName modelName,
                                           const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost) {
    const auto holder = child(box);
    auto model = std::dynamic_pointer_cast<engine::ui::Widget>(under(holder, modelName));
    struct Cell {
        std::string icon, text;
    };
    std::vector<Cell> cells;
    for (const auto& unit : lost) {
        const auto id = unit.tankinfo().id();
        const auto icon = RV::rowText("TankPropertyConfig", id, "icon");
        const auto name = RV::rowText("TankPropertyConfig", id, "name");
        // A tank the tables do not know gets no cell.
        if (!icon || !name) continue;
        // The wrap applies to the name alone; the count always starts a new line. A loss of 12
        // reads as the name with "-12" under it.
        cells.push_back({*icon, stringAutoWrap(*name, 170, 1) + "\n-" + std::to_string(unit.tankinfo().count())});
    }
    const float height = RV::gridHeight(cells.size(), kRow, kEmptyGrid);
    // The height is returned even without a model cell, so the section keeps the space its list
    // calls for.
    if (!model) return height;
    // With no losses the model has nothing to show and is hidden; otherwise it becomes cell 0.
    model->setVisible(!cells.empty());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        std::shared_ptr<engine::ui::Widget> cell = model;
        if (k > 0) {
            // The clone is taken from the model after cell 0 was written into it, so icon, text
            // and position have to be set again for every copy. Copies are numbered from 2: k = 1
            // gets the model's name followed by "2".
            cell = model->cloneWidget();
            cell->setName(std::string(modelName.name) + std::to_string(k + 1));
            holder->addChild(cell);
            // Copies take the loss colour; the model keeps the layout's.
            if (auto info = under<Text>(cell, PVP::labInfo))
                info->setTextColor({CLR::RED.r, CLR::RED.g, CLR::RED.b, 255});
        }
        if (auto icon = under<engine::ui::ImageView>(cell, PVP::imgIcon))
            icon->loadTexture(cells[k].icon, engine::ui::ImageSource::Frame);
        RV::setLabel(under(cell, PVP::labInfo), cells[k].text);
        const auto at = RV::gridCell(k, height, kRow, kColumn);
        cell->setPosition(at.x, at.y);
    }
    return height;
}

std::vector<MailPVPBattleReportLayer::RewardCell> MailPVPBattleReportLayer::rewardCells(const proto::RewardProto& r) {
    std::vector<RewardCell> out;
    // Amounts that are not items have no frame and no name colour; fillReward hides the frame and
    // writes the name in white for them.
    auto plain = [&out](const char* icon, int text, std::int64_t amount) {
        out.push_back({icon, "", TT(text).text(), std::to_string(amount), std::nullopt});
    };
    // Presence decides, not the amount: a field set to 0 still gets a cell reading "0".
    if (r.has_experience()) plain("zhandoujingyan.png", txt::things::Experience, r.experience());
    if (r.has_silver()) plain("zhandoujingyan.png", txt::reports::Silver, r.silver());
    if (r.has_gold()) plain("jinbi1.png", txt::things::Gold, r.gold());
    if (r.has_energy()) plain("nengliang1.png", txt::things::Energy, r.energy());
    for (const auto& item : r.items()) {
        const auto icon = RV::rowText("ItemConfig", item.id(), "icon");
        const auto name = RV::rowText("ItemConfig", item.id(), "name");
        // An item the tables do not know gets no cell.
        if (!icon || !name) continue;
        // An item without a background number counts as background 1, and a number ItemBg has no
        // picture for falls back to the white frame.
        const std::int64_t bg = RV::rowNumber("ItemConfig", item.id(), "iconbg").value_or(1);
        out.push_back({*icon, std::string(UtilTools::ItemBg(bg).value_or("gWhite.png")), *name,
                       std::to_string(item.num()), UtilTools::TankQuality(bg)});
    }
    return out;
}

float MailPVPBattleReportLayer::fillReward() {
    const auto holder = under(child(nodes::MailPVPReportLayer::layReward), PVP::lay2);
    auto model = std::dynamic_pointer_cast<engine::ui::Widget>(under(holder, PVP::layRewardCell));
    const auto cells = report_->has_reward() ? rewardCells(report_->reward()) : std::vector<RewardCell>{};
    // A report without a reward message reserves kEmptyGrid, 50, which makes the section 100 high
    // with its heading. A reward message passes 0 as the empty height instead.
    const float height = report_->has_reward() ? RV::gridHeight(cells.size(), kRow, 0) : kEmptyGrid;
    if (!model) return height;
    model->setVisible(!cells.empty());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        std::shared_ptr<engine::ui::Widget> cell = model;
        if (k > 0) {
            cell = model->cloneWidget();
            cell->setName("layRewardCell" + std::to_string(k + 1));
            holder->addChild(cell);
        }
        const auto& c = cells[k];
        if (auto icon = under<engine::ui::ImageView>(cell, PVP::imgIcon))
            icon->loadTexture(c.icon, engine::ui::ImageSource::Frame);
        if (auto bg = under<engine::ui::ImageView>(cell, PVP::imgIconBg)) {
            // Visibility is set both ways because copies come from the filled first cell: after an
            // experience cell with its frame hidden, an item's copy must show the frame again. The
            // name colour below is written for every cell for the same reason.
            bg->setVisible(!c.frame.empty());
            if (!c.frame.empty()) bg->loadTexture(c.frame, engine::ui::ImageSource::Frame);
        }
        RV::setLabel(under(cell, PVP::labName), c.name);
        viewnodes::setColour(under(cell, PVP::labName), c.colour.value_or(CLR::WHITE));
        RV::setLabel(under(cell, PVP::labNum), c.amount);
        const auto at = RV::gridCell(k, height, kRow, kColumn);
        cell->setPosition(at.x, at.y);
    }
    return height;
}

void MailPVPBattleReportLayer::onEnter() {
    ViewBase::onEnter();
    // Handlers are bound to this, so they are registered on entering and dropped in onExit; a
    // removed layer is not called back.
    events_.on<svr::S2C_MAIL_REMOVE>(&MailPVPBattleReportLayer::onMailRemoved, this);
    events_.on<svr::S2C_MAIL_REPORT_SHARED>(&MailPVPBattleReportLayer::onMailReportShared, this);
}

void MailPVPBattleReportLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void MailPVPBattleReportLayer::setOperateEnable(bool enable) {
    // Works in one direction: true leaves the buttons as they are and does not bring hidden ones
    // back.
    if (enable) return;
    for (NodeName name : {PVP::btnDel, PVP::btnShare})
        if (auto b = child(name)) b->setVisible(false);
}

void MailPVPBattleReportLayer::setOperateButtonsDisable() {
    // The buttons stay visible but grey here, unlike setOperateEnable, which hides them.
    RV::greyButton(child<engine::ui::Button>(nodes::MailPVPReportLayer::btnDel).get(), "imgDelIcon");
    RV::greyButton(child<engine::ui::Button>(nodes::MailPVPReportLayer::btnShare).get(), "imgShareIcon");
}

// Names the opponent, not the owner: the defender when the owner attacked, otherwise the attacker.
std::string MailPVPBattleReportLayer::shareText() const {
    const auto& r = *report_;
    if (r.isattacking()) return TT(txt::reports::Arena).text() + TT(txt::mail::AttackOn).text() + r.defendername();
    return TT(txt::reports::Arena).text() + TT(txt::mail::Alert).text() + r.attackername() +
           TT(txt::mail::AttackOn).text();
}

void MailPVPBattleReportLayer::close() { LayerManager::removeLayer("MailPVPBattleReportLayer"); }

void MailPVPBattleReportLayer::onMailRemoved(std::int64_t mailId) {
    // The event may concern another mail; then neither the loading cover nor this layer is
    // touched.
    if (mailId != mail_->mailid()) return;
    LayerManager::removeLoading();
    close();
}

void MailPVPBattleReportLayer::onMailReportShared(std::int64_t mailId) {
    if (!awaitedShare_ || mailId != *awaitedShare_) return;
    // Cleared before the notice, so a repeated confirmation of the same id shows nothing.
    awaitedShare_.reset();
    LayerManager::createNotice({TT(txt::generals::Shared), "word", shared_from_this()});
}

}  // namespace korvane
