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
#include "src/ui/widgets/TroopsView.h"
#include "src/core/model/Enums.h"
#include "src/net/ProtoBuilder.h"
#include "src/ui/layout_nodes/MailSpyReportLayer.h"
#include "src/net/requests/MailRequests.h"

namespace korvane {
namespace {

namespace RV = ReportViews;

std::string compactMailSpyReport(std::int64_t n) { return UtilTools::resFormat(static_cast<double>(n)); }

}  // namespace

MailSpyReportLayer::MailSpyReportLayer(const engine::Value& args) : ViewClass("MailSpyReportLayer") {
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("MailSpyReportLayer: opened without a mail");
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();
    spy_ = &mail_->content().report().spyreport();
    const auto& s = *spy_;
    const bool base = isBase();

    auto set = [this](const char* name, const std::string& text) { RV::setLabel(child(name), text); };
    if (auto title = child(nodes::MailSpyReportLayer::btnTitle))
        RV::setLabel(title->findChildByName("Text_1"), TT(txt::mail::Reports).text());
    set("textSubTitle", TT(txt::worldview::Mine).text());
    const std::pair<const char*, int> captions[] = {
        {"textPlace", txt::reports::Place2},    {"textTime", txt::reports::TimeText2},
        {"textCoo", txt::reports::Position},    {"textGroup", txt::reports::Legion},
        {"textArmy", txt::reports::Garrison},   {"textTotal", txt::reports::Stored},
        {"textTroop", txt::worldview::Garrison}};
    for (const auto& [name, id] : captions) set(name, TT(id).text());
    for (const char* board : {"resBoard1", "resBoard2"})
        if (auto b = child(board)) RV::setLabel(b->findChildByName("textHeader"), TT(txt::reports::Resources).text());

    const auto mine = InfoHelper::mineName(s.nodetype());
    set("labPlace", base ? s.location() : TF(txt::mail::Level2, {s.param1(), mine.value_or("")}).text());
    set("labTime", InfoHelper::mailTime(s.time()));
    set("labCoo", UtilTools::tileText(s.mapx(), s.mapy()));
    set("labGroup", s.guildname());
    set("labArmy", s.occupiername());
    const std::pair<const char*, const char*> pairs[] = {{"textPlace", "labPlace"}, {"textTime", "labTime"},
                                                         {"textCoo", "labCoo"},     {"textGroup", "labGroup"},
                                                         {"textArmy", "labArmy"},   {"textTotal", "labTotal"}};
    for (const auto& [cap, val] : pairs) UtilTools::resetLabelPos(child(cap), child(val));

    auto target = child<engine::ui::ImageView>(nodes::MailSpyReportLayer::imgTarget);
    if (base) {
        set("labInfo1", std::to_string(s.has_param1() ? s.param1() : 0));
        set("labInfo2", "/" + std::to_string(s.has_param2() ? s.param2() : 0));
        UtilTools::resetLabelPos(child(nodes::MailSpyReportLayer::labInfo1),
                                 child(nodes::MailSpyReportLayer::labInfo2));
        if (s.has_param3() && target)
            target->loadTexture(UtilTools::getWorldPlayerPicNameByLv(s.param3(), s.param1(), s.param2()),
                                engine::ui::ImageSource::Frame);
        const std::pair<const char*, std::int64_t> amounts[] = {{"labJew", s.diamond()},
                                                                {"labIron", s.iron()},
                                                                {"labCopper", s.copper()},
                                                                {"labOil", s.oil()},
                                                                {"labSi", s.si()}};
        for (const auto& [name, n] : amounts) set(name, compactMailSpyReport(n));
        set("labTotal", compactMailSpyReport(s.diamond() + s.iron() + s.copper() + s.oil() + s.si()));
        if (auto b = child(nodes::MailSpyReportLayer::resBoard1)) b->setVisible(false);
    } else {
        if (auto l = child(nodes::MailSpyReportLayer::labInfo2)) l->setVisible(false);
        if (s.has_param1()) set("labInfo1", UtilTools::levelText(s.param1()));
        else set("labInfo1", "");
        if (auto picture = RV::minePicture(s.nodetype(), s.param1()); picture && target)
            target->loadTexture(*picture, engine::ui::ImageSource::Frame);
        set("labMine", mineYieldText(s));
        if (auto b = child(nodes::MailSpyReportLayer::resBoard2)) b->setVisible(false);
    }

    std::vector<TroopsView::Troop> units;
    for (const auto& u : s.units()) {
        if (!u.has_tankinfo()) continue;
        if (u.slotid() < 0 || u.slotid() >= TroopsView::kSlots) {
            engine::log().warn("MailSpyReportLayer: a unit in slot {} has no place", u.slotid());
            continue;
        }
        TroopsView::Troop t = u;
        t.set_slotid(u.slotid() + 1);
        units.push_back(t);
    }
    troops_ = createTroopsView(
        units, s.has_generalcard() ? std::optional<std::int64_t>(s.generalcard().staticid()) : std::nullopt);
    if (auto holder = child(nodes::MailSpyReportLayer::layTroops)) {
        const auto size = holder->getContentSize();
        troops_->setAnchorPoint({0.5f, 0.5f});
        troops_->setPosition(size.width / 2, size.height / 2);
        troops_->setScale(std::min(1.f, size.height / TroopsView::kHeight));
        holder->addChild(troops_);
    }

    onTap(nodes::MailSpyReportLayer::btnClose, [this] { close(); });
    onTap(nodes::MailSpyReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailSpyReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::MailSpyReportLayer::btnShare, [this] { showShareTo(); });
    onTap(nodes::MailSpyReportLayer::btnCompose, &MailSpyReportLayer::writeToTarget);
    onTap(nodes::MailSpyReportLayer::btnAtk, &MailSpyReportLayer::attackTarget);
    onTap(nodes::MailSpyReportLayer::btnDel, [this] {
        ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
        close();
    });
    if (!base) {
        for (const char* name : {"btnShare", "btnCompose"}) RV::greyButton(child<engine::ui::Button>(name).get());
    }
}

bool MailSpyReportLayer::isBase() const { return spy_->nodetype() == mdl::MapNodeType::PlayerBase; }

std::string MailSpyReportLayer::mineYieldText(const proto::SpyReportProto& s) {
    const std::int64_t key = static_cast<std::int64_t>(s.nodetype()) * 1000 + s.param1();
    const auto yield = RV::rowNumber("MapResourceConfig", key, "yield");
    const auto limit = RV::rowNumber("MapResourceConfig", key, "yieLimit");
    const auto energy = RV::rowNumber("MapResourceConfig", key, "reqEnergy");
    return TF(txt::reports::YieldHourHoldsUp,
              {yield ? compactMailSpyReport(*yield * 60) : std::string("0"), compactMailSpyReport(limit.value_or(0)),
               energy.value_or(0), s.has_rescollected() ? compactMailSpyReport(s.rescollected()) : std::string("0")})
        .text();
}

std::string MailSpyReportLayer::shareText() const {
    return TT(txt::mail::Scouting).text() + spy_->location() + UtilTools::levelText(spy_->param3());
}

void MailSpyReportLayer::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_MAIL_REPORT_SHARED>(&MailSpyReportLayer::onMailReportShared, this);
}

void MailSpyReportLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void MailSpyReportLayer::setOperateButtonsDisable() {
    for (const char* name : {"btnDel", "btnShare", "btnCompose", "btnAtk"})
        RV::greyButton(child<engine::ui::Button>(name).get());
}

void MailSpyReportLayer::showShareTo() {
    if (!isBase()) return;
    const std::int64_t id = mail_->mailid();
    awaitedShare_ = id;
    RV::openShareMask(id, shareText(), {});
}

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
    if (!awaitedShare_ || mailId != *awaitedShare_) return;
    awaitedShare_.reset();
    LayerManager::createNotice({TT(txt::generals::Shared)});
}

}  // namespace korvane
