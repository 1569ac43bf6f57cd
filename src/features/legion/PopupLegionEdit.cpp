/*
 * Lets a leader change how players join the legion, the level and power demanded of them, and its
 * notice. The constructor fills the widgets from the player's legion record and then attaches
 * listeners, which pass later taps to tickJoinWay and tickCondition. No edited value is kept in a
 * member: the widgets hold the state, and form() reads it back when save() runs. save() either
 * shows a refusal and leaves the popup open, or sends the changes, asks for a fresh record and
 * removes the popup.
 */
#include "src/features/legion/PopupLegionEdit.h"

#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PopupGuildEdit.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
constexpr engine::Color4B kPopupLegionEditWhite{255, 255, 255, 255}, kPopupLegionEditGrey{128, 128, 128, 255},
    kOrange{255, 150, 0, 255};

using viewnodes::setText;

bool ticked(const std::shared_ptr<ui::CheckBox>& box) { return box && box->isSelected(); }

// A missing field reads like an empty one, so form() needs no null checks.
std::string textOfPopupLegionEdit(const std::shared_ptr<ui::TextField>& f) {
    return f ? f->getString() : std::string();
}

}  // namespace

PopupLegionEdit::PopupLegionEdit(const engine::Value&) : ViewClass("PopupGuildEdit") {
    const std::pair<NodeName, int> texts[] = {
        {nodes::PopupGuildEdit::labTitle, txt::legioninfo::EditRules},
        {nodes::PopupGuildEdit::labJoinWayTitle, txt::legion::JoinWay},
        {nodes::PopupGuildEdit::labConditionTitle, txt::legioninfo::JoinCondition},
        {nodes::PopupGuildEdit::labJoinFree, txt::legion::FreeJoin2},
        {nodes::PopupGuildEdit::labJoinHard, txt::legion::ApprovalNeeded2},
        {nodes::PopupGuildEdit::labLv, txt::social::Level2},
        {nodes::PopupGuildEdit::labMaxPower, txt::social::Power},
        {nodes::PopupGuildEdit::labNoticeTitle, txt::settings::Announcement}};
    for (const auto& [name, id] : texts) setText(child<ui::Text>(name), TT(id).text());
    if (auto save = child<ui::Button>(nodes::PopupGuildEdit::btnSave))
        save->setTitleText(TT(txt::worldview::Save).text());
    onTap(nodes::PopupGuildEdit::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::PopupGuildEdit::btnSave, &PopupLegionEdit::save);
    const auto& info = Player::instance().guildInfo.fullInfo();
    // Without a legion record the form opens on free joining, with both conditions off.
    const bool free = !info || info->jointype() == mdl::GuildJoinType::free;
    if (auto b = child<ui::CheckBox>(nodes::PopupGuildEdit::checkJoinFree)) b->setSelected(free);
    if (auto b = child<ui::CheckBox>(nodes::PopupGuildEdit::checkJoinHard)) b->setSelected(!free);
    const std::int64_t level = info ? info->detail().joinreqlevel() : 0;
    const std::int64_t power = info ? info->detail().joinreqmaxpower() : 0;
    // A stored 0 means no condition. With level 30 and power 0 the level box is ticked and its
    // field gets "30", while the power box is off and its field is empty and locked.
    tickCondition(true, level > 0);
    tickCondition(false, power > 0);
    if (level > 0)
        if (auto f = child<ui::TextField>(nodes::PopupGuildEdit::inputLv)) f->setString(std::to_string(level));
    if (power > 0)
        if (auto f = child<ui::TextField>(nodes::PopupGuildEdit::inputPower)) f->setString(std::to_string(power));
    // The present notice appears only as the placeholder. The text stays empty until the leader
    // types, which is how save() tells a new notice from an untouched one.
    if (auto f = child<ui::TextField>(nodes::PopupGuildEdit::inputNotice)) {
        f->setString("");
        f->setPlaceHolder(info && !info->announce().empty() ? info->announce()
                                                            : TT(txt::legioninfo::WriteLegionNotice).text());
    }
    // The init capture copies the flag into the lambda, because the loop's binding is gone by the
    // time a tap arrives.
    for (const auto& [name, isFree] : {std::pair{nodes::PopupGuildEdit::checkJoinFree, true},
                                       std::pair{nodes::PopupGuildEdit::checkJoinHard, false}})
        if (auto b = child<ui::CheckBox>(name))
            b->addEventListener([this, isFree = isFree](ui::CheckBox*, ui::CheckBox::EventType t) {
                UtilTools::playSoundByName("click");
                tickJoinWay(isFree, t == ui::CheckBox::EventType::Selected);
            });
    for (const auto& [name, isLevel] :
         {std::pair{nodes::PopupGuildEdit::checkLv, true}, std::pair{nodes::PopupGuildEdit::checkMaxPower, false}})
        if (auto b = child<ui::CheckBox>(name))
            b->addEventListener([this, isLevel = isLevel](ui::CheckBox*, ui::CheckBox::EventType t) {
                UtilTools::playSoundByName("click");
                tickCondition(isLevel, t == ui::CheckBox::EventType::Selected);
            });
    // A field being typed into shows its text in orange.
    for (NodeName name :
         {nodes::PopupGuildEdit::inputLv, nodes::PopupGuildEdit::inputPower, nodes::PopupGuildEdit::inputNotice})
        if (auto f = child<ui::TextField>(name)) {
            if (name.name != nodes::PopupGuildEdit::inputNotice.name)
                f->setTextHorizontalAlignment(engine::TextHAlign::Center);
            f->addEventListener([](ui::TextField* field, ui::TextField::EventType t) {
                if (t == ui::TextField::EventType::AttachWithIME) field->setTextColor(kOrange);
                if (t == ui::TextField::EventType::DetachWithIME) field->setTextColor(kPopupLegionEditWhite);
            });
        }
}

// Detaches whichever field holds the keyboard before the base class leaves the scene.
void PopupLegionEdit::onExit() {
    if (auto* field = ui::SoftKeyboard::instance().attached()) field->detachWithIME();
    ViewClass::onExit();
}

// Ticking one box clears the other, but unticking does not tick the other. Both can therefore be
// off, and save() has to be ready for a form with no join way.
void PopupLegionEdit::tickJoinWay(bool free, bool on) {
    if (auto self = child<ui::CheckBox>(free ? "checkJoinFree" : "checkJoinHard")) self->setSelected(on);
    if (on)
        if (auto other = child<ui::CheckBox>(free ? "checkJoinHard" : "checkJoinFree")) other->setSelected(false);
}

// Keeps box, label colour and field in step. Switching a condition off also discards its typed
// text, so ticking it again starts from an empty field.
void PopupLegionEdit::tickCondition(bool level, bool on) {
    if (auto box = child<ui::CheckBox>(level ? "checkLv" : "checkMaxPower")) box->setSelected(on);
    if (auto label = child<ui::Text>(level ? "labLv" : "labMaxPower"))
        label->setTextColor(on ? kPopupLegionEditWhite : kPopupLegionEditGrey);
    if (auto f = child<ui::TextField>(level ? "inputLv" : "inputPower")) {
        f->setTouchEnabled(on);
        if (!on) {
            // The keyboard is released first, so that a locked field does not go on taking input.
            if (f->isAttached()) f->detachWithIME();
            f->setString("");
        }
    }
}

// Level and power are passed on as typed; save() turns them into numbers only after editRefusal
// has accepted the form.
legion::EditForm PopupLegionEdit::form() const {
    legion::EditForm f;
    f.free = ticked(child<ui::CheckBox>(nodes::PopupGuildEdit::checkJoinFree));
    f.approve = ticked(child<ui::CheckBox>(nodes::PopupGuildEdit::checkJoinHard));
    f.levelTicked = ticked(child<ui::CheckBox>(nodes::PopupGuildEdit::checkLv));
    f.powerTicked = ticked(child<ui::CheckBox>(nodes::PopupGuildEdit::checkMaxPower));
    f.level = textOfPopupLegionEdit(child<ui::TextField>(nodes::PopupGuildEdit::inputLv));
    f.power = textOfPopupLegionEdit(child<ui::TextField>(nodes::PopupGuildEdit::inputPower));
    f.notice = textOfPopupLegionEdit(child<ui::TextField>(nodes::PopupGuildEdit::inputNotice));
    return f;
}

void PopupLegionEdit::save() {
    const auto f = form();
    // The result is a text id, with 0 meaning that the form may be sent.
    const int refusal = legion::editRefusal(f);
    // A missing join way gets a modal popup; the other refusals are shown as a passing notice.
    // Either way nothing has been sent and the entries stay in place.
    if (refusal == txt::legioninfo::ChooseJoinWay) {
        LayerManager::createModal("Popup11",
                                  engine::Value::record({{"str", "\n" + TT(txt::legioninfo::ChooseJoinWay).text()}}));
        return;
    }
    if (refusal) {
        LayerManager::createNotice(LayerManager::Notice(TT(refusal), "word", shared_from_this()));
        return;
    }
    // The server takes 0 for free joining and 1 for approval. A condition that was switched off
    // has an empty field here, since tickCondition cleared it.
    ProtoBuilder::sendC2SModifyGuildJoinType(f.free ? 0 : 1, static_cast<int>(legion::fieldNumber(f.level)),
                                             static_cast<int>(legion::fieldNumber(f.power)));
    // An empty field leaves the current notice as it is.
    if (!f.notice.empty()) ProtoBuilder::sendC2SUpdateGuildAnnounce(f.notice);
    LayerManager::showLoading();
    // The record is requested after the changes are sent, so that the reply can reflect them.
    Player::instance().guildInfo.requestSelfGuildFullInfo();
    removeFromParent(true);
}

}  // namespace korvane
