#include "src/features/castle_war/CastleWarReport.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/JoinWords.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/castle_war/CastleWarReportRules.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/ui/ShareTo.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/EmpireBldgReport.h"

namespace korvane {
namespace {

namespace ER = EmpireReport;
namespace RV = ReportViews;
using engine::ui::Text;
namespace MT = mdl::MailType;

constexpr const char* kName = "EmpireBldgReport";
constexpr float kItemWidth = 400;

engine::NodePtr underCastleWarReport(const engine::NodePtr& parent, const std::string& name) {
    return parent ? parent->findChildByName(name) : nullptr;
}

void colourCastleWarReport(const engine::NodePtr& node, Rgb c) {
    if (auto t = std::dynamic_pointer_cast<Text>(node)) t->setTextColor({c.r, c.g, c.b, 255});
}

using viewnodes::show;

float widthOfCastleWarReport(const engine::NodePtr& node) {
    return node ? node->getContentSize().width * node->getScaleX() : 0;
}

}  // namespace

CastleWarReport::CastleWarReport(const engine::Value& args) : ViewClass<>(kName) {
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("EmpireBldgReport: opened without a mail");
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();

    if (auto title = child(nodes::EmpireBldgReport::btnTitle))
        RV::setLabel(underCastleWarReport(title, "Text_1"), ER::title(*mail_));
    // The fixed headings.
    const std::pair<const char*, int> headings[] = {
        {"txBattle", txt::battle::BattleStatistics}, {"txTime", txt::reports::TimeText},
        {"txResult", txt::reports::Result},          {"labTargetTail", txt::reports::Base},
        {"txLost", txt::reports::LostUnits},         {"txAttacker", txt::reports::Attacker2},
        {"txDefender", txt::reports::Defender2},     {"txAtkGeneral", txt::reports::General},
        {"txDefGeneral", txt::reports::General},     {"txContribHead", txt::battle::Rewards}};
    for (const auto& [name, id] : headings) RV::setLabel(child(name), TT(id).text());
    if (auto cell = child(nodes::EmpireBldgReport::layUnitCell)) cell->setVisible(false);

    const int type = mail_->type();
    switch (ER::kindOf(type)) {
        case ER::Kind::Battle: fillBattle(); break;
        case ER::Kind::Notice:
            showNotice(type == MT::TroopReturnOnEmpireWarOver ? txt::castlereports::CastleWarTroopsCome
                                                              : txt::castlereports::CastleProtectedTroopCome);
            break;
        case ER::Kind::Item: showItem(); break;
        case ER::Kind::Other:
            engine::log().warn("EmpireBldgReport: mail {} of type {} is no legion war mail", mail_->mailid(), type);
            break;
    }
    const bool battle = ER::kindOf(type) == ER::Kind::Battle;
    const bool castle = type == MT::AttackCastleWarReport || type == MT::DefendCastleWarReport;
    show(child(nodes::EmpireBldgReport::btnShare), castle);
    show(child(nodes::EmpireBldgReport::btnReview), battle);
    bindOwnButtons();
}

void CastleWarReport::fillBattle() {
    const auto lines = ER::battleLines(*mail_);
    const auto battle = child(nodes::EmpireBldgReport::layBattleInfo);
    RV::setLabel(underCastleWarReport(battle, "txTarget"), lines.targetHeading);
    RV::setLabel(underCastleWarReport(battle, "labTarget"), lines.target);
    // "(your base)" follows the target's name a word apart, as "Steel (your base)".
    RV::setLabel(underCastleWarReport(battle, "labTargetTail"),
                 joinWords(lines.target, TT(txt::reports::Base).text()).substr(lines.target.size()));
    RV::setLabel(underCastleWarReport(battle, "labTime"), InfoHelper::mailTime(mail_->time()));
    RV::setLabel(underCastleWarReport(battle, "labResult"), lines.resultText);
    if (lines.resultColour) colourCastleWarReport(underCastleWarReport(battle, "labResult"), *lines.resultColour);
    const std::pair<const char*, const char*> pairs[] = {
        {"txTarget", "labTarget"}, {"labTarget", "labTargetTail"}, {"txTime", "labTime"}, {"txResult", "labResult"}};
    for (const auto& [a, b] : pairs)
        UtilTools::resetLabelPos(underCastleWarReport(battle, a), underCastleWarReport(battle, b));

    for (const auto& [prefix, side] : {std::pair{"Atk", &lines.attacker}, std::pair{"Def", &lines.defender}}) {
        const std::string p = prefix;
        RV::setLabel(child("lab" + p + "Name"), side->name);
        RV::setLabel(child("lab" + p + "Vip"), side->vip.value_or(""));
        show(child("lab" + p + "Vip"), side->vip.has_value());
        RV::setLabel(child("lab" + p + "Guild"), side->legion);
        RV::setLabel(child("lab" + p + "General"), side->general);
        UtilTools::resetLabelPos(child(p == "Atk" ? "txAttacker" : "txDefender"), child("lab" + p + "Name"));
        UtilTools::resetLabelPos(child("lab" + p + "Name"), child("lab" + p + "Vip"));
        if (auto vipLabel = child("lab" + p + "Vip")) vipLabel->setPositionX(vipLabel->getPosition().x + 8);
        if (auto name = child("lab" + p + "Name"), guild = child("lab" + p + "Guild"); name && guild)
            guild->setPositionX(name->getPosition().x);
        UtilTools::resetLabelPos(child("tx" + p + "General"), child("lab" + p + "General"));
    }
    const auto& r = mail_->content().report().mapbattlereport();
    const float atk = fillLosses("layAtkUnits", r.attackerlostunits());
    const float def = fillLosses("layDefUnits", r.defenderlostunits());
    layoutLosses(atk, def);

    auto list = child<engine::ui::ListView>(nodes::EmpireBldgReport::list);
    if (lines.fort) {
        // Fort battles carry neither contribution nor resources.
        for (const char* name : {"layResource", "layContribution"})
            if (auto block = child<engine::ui::Widget>(name); block && list)
                list->removeItem(list->getIndex(block.get()));
    } else {
        RV::setLabel(child(nodes::EmpireBldgReport::labContrib), lines.contribLabel);
        RV::setLabel(child(nodes::EmpireBldgReport::labContribNum), std::to_string(r.guildwarcontribchange()));
        UtilTools::resetLabelPos(child(nodes::EmpireBldgReport::labContrib),
                                 child(nodes::EmpireBldgReport::labContribNum));
        RV::setLabel(child(nodes::EmpireBldgReport::txResHead), lines.resourceHeading);
        initResource();
    }
    if (list) {
        list->refreshView();
        list->jumpToTop();
    }
}

float CastleWarReport::fillLosses(const char* holderName,
                                  const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost) {
    const auto holder = child(holderName);
    auto model = child<engine::ui::Widget>(nodes::EmpireBldgReport::layUnitCell);
    const auto cells = ER::lostCells(lost);
    const float height = ER::lossHeight(cells.size());
    if (!holder || !model) return height;
    holder->setContentSize({ER::kLossWidth, height});
    for (std::size_t k = 0; k < cells.size(); ++k) {
        auto cell = model->cloneWidget();
        cell->setName(std::string(holderName) + "Cell" + std::to_string(k + 1));
        cell->setVisible(true);
        holder->addChild(cell);
        if (auto icon = std::dynamic_pointer_cast<engine::ui::ImageView>(cell->findChildByName("imgIcon"))) {
            icon->setVisible(!cells[k].icon.empty());
            if (!cells[k].icon.empty()) icon->loadTexture(cells[k].icon, engine::ui::ImageSource::Frame);
        }
        RV::setLabel(cell->findChildByName("labInfo"), cells[k].text);
        colourCastleWarReport(cell->findChildByName("labInfo"), CLR::RED);
        const auto at = ER::lossCell(k, height);
        cell->setPosition(at.x, at.y);
    }
    return height;
}

void CastleWarReport::layoutLosses(float atk, float def) {
    const auto lost = child(nodes::EmpireBldgReport::layLostUnits);
    if (!lost) return;
    const float total = kHeading + kSideRow + atk + kSideRow + def;
    lost->setContentSize({ER::kLossWidth, total});
    float y = total;
    for (const auto& [name, h] : std::initializer_list<std::pair<const char*, float>>{{"layLostHead", kHeading},
                                                                                      {"layAtk", kSideRow},
                                                                                      {"layAtkUnits", atk},
                                                                                      {"layDef", kSideRow},
                                                                                      {"layDefUnits", def}}) {
        y -= h;
        if (auto n = lost->getChildByName(name)) n->setPosition(0, y);
    }
}

void CastleWarReport::initResource() {
    if (!mail_->content().report().has_mapbattlereport()) return;
    const auto& r = mail_->content().report().mapbattlereport();
    auto list = child<engine::ui::ListView>(nodes::EmpireBldgReport::list);
    auto block = child<engine::ui::Widget>(nodes::EmpireBldgReport::layResource);
    if (!ER::anyResource(r)) {
        if (list && block) list->removeItem(list->getIndex(block.get()));
        return;
    }
    const auto amounts = ER::resources(r);
    const char* names[] = {"Iron", "Copper", "Oil", "Si", "Diamond"};
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        if (amounts[k]) RV::setLabel(child(std::string("lab") + names[k]), UtilTools::resFormat(double(*amounts[k])));
    }
}

void CastleWarReport::showNotice(int textId) {
    show(child(nodes::EmpireBldgReport::list), false);
    auto label = child<Text>(nodes::EmpireBldgReport::labNotice);
    if (!label) return;
    const auto size = engine::Director::instance().getVisibleSize();
    label->setFontName("");
    label->setFontSize(26);
    label->setString(stringAutoWrap(TT(textId).text(), 500, 1));
    label->setPosition(size.width / 2, size.height * 0.66f);
    label->setVisible(true);
}

void CastleWarReport::showItem() {
    show(child(nodes::EmpireBldgReport::list), false);
    auto card = child(nodes::EmpireBldgReport::layItem);
    const auto item = ER::handOut(mail_->content().description());
    if (!card || !item) {
        engine::log().warn("EmpireBldgReport: hand-out mail {} names no item ({})", mail_->mailid(),
                           mail_->content().description());
        return;
    }
    const auto size = engine::Director::instance().getVisibleSize();
    card->setPosition(size.width / 2, size.height * 0.8f);
    card->setVisible(true);
    const auto* row = GCfg("ItemConfig").byKey(item->itemId);
    if (!row) engine::log().warn("EmpireBldgReport: ItemConfig has no item {}", item->itemId);
    auto field = [row](const char* name) {
        if (!row) return std::string();
        const auto it = row->find(name);
        return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::int64_t quality = row ? row->value("iconbg", std::int64_t{1}) : 1;
    if (auto bg = child<engine::ui::ImageView>(nodes::EmpireBldgReport::imgItemBg))
        bg->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), engine::ui::ImageSource::Frame);
    if (auto icon = child<engine::ui::ImageView>(nodes::EmpireBldgReport::imgItem)) {
        icon->setVisible(!field("icon").empty());
        if (!field("icon").empty()) icon->loadTexture(field("icon"), engine::ui::ImageSource::Frame);
    }
    auto name = child(nodes::EmpireBldgReport::labItemName), extra = child(nodes::EmpireBldgReport::labItemExtra),
         desc = child(nodes::EmpireBldgReport::labItemDesc);
    RV::setLabel(name, field("name") + "x" + std::to_string(item->count));
    colourCastleWarReport(name, UtilTools::TankQuality(quality).value_or(CLR::WHITE));
    RV::setLabel(extra, "(" + TT(txt::castlereports::Leader).text() + ")");
    RV::setLabel(desc, stringAutoWrap(field("desc"), kItemWidth));
    if (!name || !extra || !desc) return;
    // The addition follows the name on its line, or stands under it when both pass the card's text width.
    float below = name->getPosition().y - name->getContentSize().height / 2;
    if (widthOfCastleWarReport(name) + widthOfCastleWarReport(extra) > kItemWidth) {
        extra->setPosition(name->getPosition().x, below - extra->getContentSize().height / 2);
        below -= extra->getContentSize().height;
    } else {
        extra->setPosition(name->getPosition().x + widthOfCastleWarReport(name), name->getPosition().y);
    }
    desc->setPosition(name->getPosition().x, below - 6);
}

void CastleWarReport::bindOwnButtons() {
    // This view's buttons play no sound: they are bound here, not through the shared click binding.
    const TapOptions silent{.clickSound = false};
    onTap(
        nodes::EmpireBldgReport::btnClose, [this] { close(); }, silent);
    if (auto title = child<engine::ui::Widget>(nodes::EmpireBldgReport::btnTitle))
        korvane::onTap(
            *title,
            [this, title = title.get()] {
                if (titleTapCloses(*title)) close();
            },
            silent);
    onTap(
        nodes::EmpireBldgReport::btnDelete,
        [this] {
            // No confirmation and no wait: the opener's list follows the mail store when the removal arrives.
            ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
            close();
        },
        silent);
    onTap(
        nodes::EmpireBldgReport::btnShare, [this] { showShareTo(); }, silent);
    onTap(nodes::EmpireBldgReport::btnReview, &CastleWarReport::review, silent);
}

void CastleWarReport::review() {
    const auto& r = mail_->content().report().mapbattlereport();
    const auto [attacker, defender] = ER::troopNames(*mail_);
    LayerManager::showBattle(engine::Value(engine::MessagePtr(std::make_shared<proto::MapBattleReportProto>(r))),
                             attacker, defender);
}

void CastleWarReport::showShareTo() {
    std::weak_ptr<engine::Node> weak = shared_from_this();
    auto mask = RV::openShareMask(mail_->mailid(), ER::shareText(*mail_),
                                  {[weak](std::optional<int> result) {
                                       // Outside a legion nothing was shared: no word of success.
                                       if (result == ShareTo::kNoLegion) return false;
                                       if (auto self = weak.lock())
                                           LayerManager::createNotice({TT(txt::generals::Shared), "word", self});
                                       return false;
                                   },
                                   {}});
    if (!mask) return;
    // The mask lives on this view, so it goes when the view goes.
    mask->removeFromParent();
    addChild(mask, LayerManager::kModalZOrder + 1);
    // The popup stays where the mask put it, as on the other reports: moved to (200, 100) its box lies below
    // the screen, out of sight, and the mask takes the next tap.
    shareMask_ = mask;
}

void CastleWarReport::setOperateButtonsDisable() {
    for (const char* name : {"btnDelete", "btnShare"}) RV::greyButton(child<engine::ui::Button>(name).get());
}

void CastleWarReport::close() { LayerManager::removeLayer(kName); }

}  // namespace korvane
