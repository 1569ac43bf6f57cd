/*
 * Shows one scouting report, on a player's base or on a mine, and offers share, compose, attack
 * and delete for it. The constructor does all the filling: it copies the mail, points at the spy
 * report inside that copy, writes the common lines, takes either the base or the mine branch, then
 * adds the garrison and binds the taps. The numbered params of the report change meaning with the
 * branch, so code reading them has to know which kind of target it has. Sharing runs over two
 * steps, a remembered mail id and a later server event that is matched against it.
 */
#include "src/features/mail/MailSpyReportLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/data/Rows.h"
#include "src/core/model/Enums.h"
#include "src/net/ProtoBuilder.h"
#include "src/ui/layout_nodes/MailSpyReportLayer.h"
#include "src/net/requests/MailRequests.h"

namespace korvane {
namespace {

namespace RV = ReportViews;

namespace Spy = nodes::MailSpyReportLayer;

}  // namespace

MailSpyReportLayer::MailSpyReportLayer(const engine::Value& args) : ViewClass("MailSpyReportLayer") {
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("MailSpyReportLayer: opened without a mail");
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();
    // This points into the message owned by mail_, so mail_ must not be replaced or its report
    // cleared while the view lives. A mail without a spy report yields protobuf's default
    // instance, so the fill steps read zeros and empty strings instead of a null pointer.
    spy_ = &mail_->content().report().spyreport();
    fillLines();
    if (isBase()) fillBase();
    else fillMine();
    addTroops();
    bindTaps();
}

void MailSpyReportLayer::setLabel(NodeName name, const std::string& text) { RV::setLabel(child(name), text); }

// The captions and the lines of where, when, whose and which legion.
void MailSpyReportLayer::fillLines() {
    const auto& s = *spy_;
    if (auto title = child(Spy::btnTitle))
        RV::setLabel(viewnodes::under(title, Spy::Text_1), TT(txt::mail::Reports).text());
    setLabel(Spy::textSubTitle, TT(txt::worldview::Mine).text());
    const std::pair<NodeName, int> captions[] = {
        {Spy::textPlace, txt::reports::Place2},    {Spy::textTime, txt::reports::TimeText2},
        {Spy::textCoo, txt::reports::Position},    {Spy::textGroup, txt::reports::Legion},
        {Spy::textArmy, txt::reports::Garrison},   {Spy::textTotal, txt::reports::Stored},
        {Spy::textTroop, txt::worldview::Garrison}};
    for (const auto& [name, id] : captions) setLabel(name, TT(id).text());
    // Both boards get their caption here; the base or mine branch that runs next hides the one it
    // does not use.
    for (NodeName board : {Spy::resBoard1, Spy::resBoard2})
        if (auto b = child(board))
            RV::setLabel(viewnodes::under(b, Spy::textHeader), TT(txt::reports::Resources).text());

    const auto mine = InfoHelper::mineName(s.nodetype());
    // For a mine param1 is the level, while for a base it is the current prosperity, so the level
    // text is built in the mine case alone. A node type without a mine name leaves the name part
    // empty.
    setLabel(Spy::labPlace, isBase() ? s.location() : TF(txt::mail::Level2, {s.param1(), mine.value_or("")}).text());
    setLabel(Spy::labTime, InfoHelper::mailTime(s.time()));
    setLabel(Spy::labCoo, UtilTools::tileText(s.mapx(), s.mapy()));
    setLabel(Spy::labGroup, s.guildname());
    setLabel(Spy::labArmy, s.occupiername());
    const std::pair<NodeName, NodeName> pairs[] = {{Spy::textPlace, Spy::labPlace}, {Spy::textTime, Spy::labTime},
                                                   {Spy::textCoo, Spy::labCoo},     {Spy::textGroup, Spy::labGroup},
                                                   {Spy::textArmy, Spy::labArmy},   {Spy::textTotal, Spy::labTotal}};
    for (const auto& [cap, val] : pairs) UtilTools::resetLabelPos(child(cap), child(val));
}

// A base: its prosperity, picture and stored resources.
void MailSpyReportLayer::fillBase() {
    const auto& s = *spy_;
    auto target = child<engine::ui::ImageView>(Spy::imgTarget);
    // The pair reads as one figure split over two labels: param1 350 and param2 600 give "350" and
    // "/600". The second label is placed after both texts are set, since the width of the first
    // depends on its text.
    setLabel(Spy::labInfo1, std::to_string(s.has_param1() ? s.param1() : 0));
    setLabel(Spy::labInfo2, "/" + std::to_string(s.has_param2() ? s.param2() : 0));
    UtilTools::resetLabelPos(child(Spy::labInfo1), child(Spy::labInfo2));
    if (s.has_param3() && target)
        target->loadTexture(UtilTools::getWorldPlayerPicNameByLv(s.param3(), s.param1(), s.param2()),
                            engine::ui::ImageSource::Frame);
    const std::pair<NodeName, std::int64_t> amounts[] = {{Spy::labJew, s.diamond()},
                                                         {Spy::labIron, s.iron()},
                                                         {Spy::labCopper, s.copper()},
                                                         {Spy::labOil, s.oil()},
                                                         {Spy::labSi, s.si()}};
    for (const auto& [name, n] : amounts) setLabel(name, UtilTools::resFormat(static_cast<double>(n)));
    // The total is summed from the raw amounts and formatted once, so rounding in the five
    // formatted lines does not add up in it.
    setLabel(Spy::labTotal,
             UtilTools::resFormat(static_cast<double>(s.diamond() + s.iron() + s.copper() + s.oil() + s.si())));
    if (auto b = child(Spy::resBoard1)) b->setVisible(false);
}

// A mine: its level, picture and yield.
void MailSpyReportLayer::fillMine() {
    const auto& s = *spy_;
    auto target = child<engine::ui::ImageView>(Spy::imgTarget);
    // The second info label holds the "/maximum" half of a base's prosperity, which a mine does
    // not have.
    if (auto l = child(Spy::labInfo2)) l->setVisible(false);
    if (s.has_param1()) setLabel(Spy::labInfo1, UtilTools::levelText(s.param1()));
    else setLabel(Spy::labInfo1, "");
    if (auto picture = RV::minePicture(s.nodetype(), s.param1()); picture && target)
        target->loadTexture(*picture, engine::ui::ImageSource::Frame);
    setLabel(Spy::labMine, mineYieldText(s));
    if (auto b = child(Spy::resBoard2)) b->setVisible(false);
}

void MailSpyReportLayer::addTroops() {
    const auto& s = *spy_;
    std::vector<TroopsView::Troop> units;
    for (const auto& u : s.units()) {
        if (!u.has_tankinfo()) continue;
        // Report slots count from 0 and the troops view gets them counted from 1, so 0 becomes 1
        // and kSlots - 1 becomes kSlots. The range is checked before the shift; a unit outside it
        // is logged and dropped, and the rest are still shown.
        if (u.slotid() < 0 || u.slotid() >= TroopsView::kSlots) {
            engine::log().warn("MailSpyReportLayer: a unit in slot {} has no place", u.slotid());
            continue;
        }
        // The shift is made on a copy, which keeps the slot ids in the stored mail as the server
        // sent them.
        TroopsView::Troop t = u;
        t.set_slotid(u.slotid() + 1);
        units.push_back(t);
    }
    troops_ = createTroopsView(
        units, s.has_generalcard() ? std::optional<std::int64_t>(s.generalcard().staticid()) : std::nullopt);
    if (auto holder = child(Spy::layTroops)) {
        const auto size = holder->getContentSize();
        troops_->setAnchorPoint({0.5f, 0.5f});
        troops_->setPosition(size.width / 2, size.height / 2);
        // The scale is capped at 1, so the troops shrink to fit but are never enlarged: a holder
        // half of kHeight high gives 0.5, one twice as high still gives 1.
        troops_->setScale(std::min(1.f, size.height / TroopsView::kHeight));
        holder->addChild(troops_);
    }
}

void MailSpyReportLayer::bindTaps() {
    onTap(nodes::MailSpyReportLayer::btnClose, [this] { close(); });
    onTap(nodes::MailSpyReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailSpyReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::MailSpyReportLayer::btnShare, [this] { showShareTo(); });
    onTap(nodes::MailSpyReportLayer::btnCompose, &MailSpyReportLayer::writeToTarget);
    onTap(nodes::MailSpyReportLayer::btnAtk, &MailSpyReportLayer::attackTarget);
    onTap(nodes::MailSpyReportLayer::btnDel, [this] {
        // The request goes out before the view closes, and closing does not wait for an answer.
        ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
        close();
    });
    // The handlers of these two buttons also return early for a mine, so the rule does not rest on
    // the grey look. Attack stays available for both kinds of target.
    if (!isBase()) {
        for (NodeName name : {Spy::btnShare, Spy::btnCompose}) RV::greyButton(child<engine::ui::Button>(name).get());
    }
}

// Every node type other than PlayerBase is handled as a mine.
bool MailSpyReportLayer::isBase() const { return spy_->nodetype() == mdl::MapNodeType::PlayerBase; }

std::string MailSpyReportLayer::mineYieldText(const proto::SpyReportProto& s) {
    // The config key packs type and level into one number: type 2 at level 15 gives 2015. This
    // stays unambiguous while levels are below 1000. Without a matching row the yield, limit and
    // energy are shown as zero.
    const std::int64_t key = static_cast<std::int64_t>(s.nodetype()) * 1000 + s.param1();
    const auto* row = tableRows<MapResourceConfigRow>().byKey(key);
    // The row's yield is multiplied by 60 for the hourly figure, so 5 in the table is shown from
    // 300.
    return TF(txt::reports::YieldHourHoldsUp,
              {row ? UtilTools::resFormat(static_cast<double>(row->yield * 60)) : std::string("0"),
               UtilTools::resFormat(static_cast<double>(row ? row->yieLimit : 0)), row ? row->reqEnergy : 0,
               s.has_rescollected() ? UtilTools::resFormat(static_cast<double>(s.rescollected())) : std::string("0")})
        .text();
}

std::string MailSpyReportLayer::shareText() const {
    // The level comes from param3, the same field that picks the base's picture; param1 would give
    // the prosperity here.
    return TT(txt::mail::Scouting).text() + spy_->location() + UtilTools::levelText(spy_->param3());
}

void MailSpyReportLayer::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_MAIL_REPORT_SHARED>(&MailSpyReportLayer::onMailReportShared, this);
}

void MailSpyReportLayer::onExit() {
    // The handler is bound to this view, so the subscription is dropped on leaving; entering again
    // subscribes anew.
    events_.clear();
    ViewClass::onExit();
}

void MailSpyReportLayer::setOperateButtonsDisable() {
    // Close and title are left out, so the view can still be dismissed.
    for (NodeName name : {Spy::btnDel, Spy::btnShare, Spy::btnCompose, Spy::btnAtk})
        RV::greyButton(child<engine::ui::Button>(name).get());
}

void MailSpyReportLayer::showShareTo() {
    if (!isBase()) return;
    const std::int64_t id = mail_->mailid();
    // The id is stored before the share mask opens, so that the shared event finds it already in
    // place.
    awaitedShare_ = id;
    RV::openShareMask(id, shareText(), {});
}

// The layer is removed by the name given to the base class in the constructor, so the two strings
// must stay equal. Callers make this their last step, as the view may be gone afterwards.
void MailSpyReportLayer::close() { LayerManager::removeLayer("MailSpyReportLayer"); }

void MailSpyReportLayer::writeToTarget() {
    if (!isBase()) return;
    LayerManager::createLayer("MailComposeLayer", nullptr,
                              engine::Value::list({engine::Value::record({{"senderName", spy_->location()}})}));
}

void MailSpyReportLayer::attackTarget() {
    const auto& s = *spy_;
    LayerManager::createLayer("ArmyLayer", nullptr,
                              engine::Value::record({{"targetType", "worldPos"},
                                                     {"pos", engine::Value::record({{"x", s.mapx()}, {"y", s.mapy()}})},
                                                     {"target", s.location()},
                                                     {"btnName", TT(txt::army::Attack).text()}}));
}

void MailSpyReportLayer::onMailReportShared(std::int64_t mailId) {
    // Events for other mails, or arriving when no share is pending, are ignored. Clearing the id
    // on a match keeps a repeated event from showing a second notice.
    if (!awaitedShare_ || mailId != *awaitedShare_) return;
    awaitedShare_.reset();
    LayerManager::createNotice({TT(txt::generals::Shared)});
}

}  // namespace korvane
