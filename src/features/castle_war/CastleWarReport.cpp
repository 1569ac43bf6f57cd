/*
 * Shows one legion-war mail as a popup: a battle with its sides, losses and resources, a plain
 * notice, or a handed-out item. The constructor copies the mail, sets the fixed headings and lets
 * the mail's type choose between fillBattle(), showNotice() and showItem(); it then decides which
 * buttons show and binds them. The wording and the figures come from the EmpireReport rules, while
 * the code here places them on the layout's nodes. For a battle the loss cells are made first,
 * because their heights decide how the blocks of the loss section are stacked. The buttons later
 * work on the same copy of the mail to share it, delete it or replay its battle.
 */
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
#include "src/core/data/Rows.h"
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

// close() removes the layer by this name, so it has to stay the one registerCastleWarArea()
// registers the view under.
constexpr const char* kName = "EmpireBldgReport";
constexpr float kItemWidth = 400;

namespace EBR = nodes::EmpireBldgReport;
using viewnodes::setColour;
using viewnodes::show;
using viewnodes::shownWidth;
using viewnodes::under;

// A side's nodes in the battle block.
struct CastleWarSideNodes {
    NodeName heading, name, vip, legion, generalHeading, general;
};
constexpr CastleWarSideNodes kAttackerNodes{EBR::txAttacker,  EBR::labAtkName,   EBR::labAtkVip,
                                            EBR::labAtkGuild, EBR::txAtkGeneral, EBR::labAtkGeneral};
constexpr CastleWarSideNodes kDefenderNodes{EBR::txDefender,  EBR::labDefName,   EBR::labDefVip,
                                            EBR::labDefGuild, EBR::txDefGeneral, EBR::labDefGeneral};

}  // namespace

CastleWarReport::CastleWarReport(const engine::Value& args) : ViewClass<>(kName) {
    // The view works on its own copy, so it does not depend on how long the opener keeps the mail.
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("EmpireBldgReport: opened without a mail");
    // An empty mail stands in for a missing one, so the code below and the button handlers can use
    // mail_ without a null check.
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();

    if (auto title = child(nodes::EmpireBldgReport::btnTitle))
        RV::setLabel(under(title, EBR::Text_1), ER::title(*mail_));
    // The fixed headings.
    const std::pair<NodeName, int> headings[] = {
        {EBR::txBattle, txt::battle::BattleStatistics}, {EBR::txTime, txt::reports::TimeText},
        {EBR::txResult, txt::reports::Result},          {EBR::labTargetTail, txt::reports::Base},
        {EBR::txLost, txt::reports::LostUnits},         {EBR::txAttacker, txt::reports::Attacker2},
        {EBR::txDefender, txt::reports::Defender2},     {EBR::txAtkGeneral, txt::reports::General},
        {EBR::txDefGeneral, txt::reports::General},     {EBR::txContribHead, txt::battle::Rewards}};
    for (const auto& [name, id] : headings) RV::setLabel(child(name), TT(id).text());
    // This cell is just the model fillLosses() clones, so it must not show itself. Its clones are
    // made visible one by one.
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
    // Review is offered for the battle kind, share just for the two castle-war report types. A
    // battle mail of another type therefore shows review without share.
    const bool battle = ER::kindOf(type) == ER::Kind::Battle;
    const bool castle = type == MT::AttackCastleWarReport || type == MT::DefendCastleWarReport;
    show(child(nodes::EmpireBldgReport::btnShare), castle);
    show(child(nodes::EmpireBldgReport::btnReview), battle);
    bindOwnButtons();
}

void CastleWarReport::fillBattle() {
    const auto lines = ER::battleLines(*mail_);
    const auto battle = child(nodes::EmpireBldgReport::layBattleInfo);
    RV::setLabel(under(battle, EBR::txTarget), lines.targetHeading);
    RV::setLabel(under(battle, EBR::labTarget), lines.target);
    // "(your base)" follows the target's name a word apart, as "Steel (your base)".
    RV::setLabel(under(battle, EBR::labTargetTail),
                 joinWords(lines.target, TT(txt::reports::Base).text()).substr(lines.target.size()));
    RV::setLabel(under(battle, EBR::labTime), InfoHelper::mailTime(mail_->time()));
    RV::setLabel(under(battle, EBR::labResult), lines.resultText);
    // Without a colour from the rules the label keeps the one from the layout.
    if (lines.resultColour) setColour(under(battle, EBR::labResult), *lines.resultColour);
    // The order matters: labTarget is placed after its heading first and then serves as the anchor
    // for labTargetTail. The texts are set before this, because the positions depend on how wide
    // they are.
    const std::pair<NodeName, NodeName> pairs[] = {{EBR::txTarget, EBR::labTarget},
                                                   {EBR::labTarget, EBR::labTargetTail},
                                                   {EBR::txTime, EBR::labTime},
                                                   {EBR::txResult, EBR::labResult}};
    for (const auto& [a, b] : pairs) UtilTools::resetLabelPos(under(battle, a), under(battle, b));

    // Both sides go through the same steps; the node set says where a side's values are written.
    for (const auto& [at, side] :
         {std::pair{&kAttackerNodes, &lines.attacker}, std::pair{&kDefenderNodes, &lines.defender}}) {
        RV::setLabel(child(at->name), side->name);
        RV::setLabel(child(at->vip), side->vip.value_or(""));
        // A side without a VIP value gets an empty text and a hidden label, so nothing from the
        // layout shows through.
        show(child(at->vip), side->vip.has_value());
        RV::setLabel(child(at->legion), side->legion);
        RV::setLabel(child(at->general), side->general);
        UtilTools::resetLabelPos(child(at->heading), child(at->name));
        UtilTools::resetLabelPos(child(at->name), child(at->vip));
        // Adds a gap of 8 to the place the label was just given, so it has to follow
        // resetLabelPos: an x of 120 becomes 128.
        if (auto vipLabel = child(at->vip)) vipLabel->setPositionX(vipLabel->getPosition().x + 8);
        // The legion lines up with the left position of the name, which is final only after the
        // name was placed beside its heading.
        if (auto name = child(at->name), guild = child(at->legion); name && guild)
            guild->setPositionX(name->getPosition().x);
        UtilTools::resetLabelPos(child(at->generalHeading), child(at->general));
    }
    const auto& r = mail_->content().report().mapbattlereport();
    // Filling comes before stacking: layoutLosses() needs the height each side's cells take up.
    const float atk = fillLosses(EBR::layAtkUnits, r.attackerlostunits());
    const float def = fillLosses(EBR::layDefUnits, r.defenderlostunits());
    layoutLosses(atk, def);

    auto list = child<engine::ui::ListView>(nodes::EmpireBldgReport::list);
    // The two blocks are taken out of the list itself, looked up by their index, rather than just
    // hidden. In the other case the contribution is filled in and initResource() decides whether
    // the resource block stays.
    if (lines.fort) {
        // Fort battles carry neither contribution nor resources.
        for (NodeName name : {EBR::layResource, EBR::layContribution})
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
        // Blocks have been resized and perhaps removed by now, so the list is laid out again
        // before it jumps to its top.
        list->refreshView();
        list->jumpToTop();
    }
}

// Makes one cell per lost unit entry that the rules return and gives back the height they need.
// The height is returned even when the holder or the model is missing, so the caller can still
// stack the other blocks.
float CastleWarReport::fillLosses(NodeName holderName,
                                  const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost) {
    const auto holder = child(holderName);
    auto model = child<engine::ui::Widget>(nodes::EmpireBldgReport::layUnitCell);
    const auto cells = ER::lostCells(lost);
    const float height = ER::lossHeight(cells.size());
    if (!holder || !model) return height;
    holder->setContentSize({ER::kLossWidth, height});
    for (std::size_t k = 0; k < cells.size(); ++k) {
        auto cell = model->cloneWidget();
        // Names count from 1, so the first cell, k = 0, ends in "Cell1", and the holder's name in
        // front keeps the two sides' cells apart.
        cell->setName(std::string(holderName.name) + "Cell" + std::to_string(k + 1));
        // The model was hidden in the constructor, so its clone has to be switched on.
        cell->setVisible(true);
        holder->addChild(cell);
        if (auto icon = std::dynamic_pointer_cast<engine::ui::ImageView>(under(*cell, EBR::imgIcon))) {
            icon->setVisible(!cells[k].icon.empty());
            if (!cells[k].icon.empty()) icon->loadTexture(cells[k].icon, engine::ui::ImageSource::Frame);
        }
        RV::setLabel(under(*cell, EBR::labInfo), cells[k].text);
        setColour(under(*cell, EBR::labInfo), CLR::RED);
        // The cell's place depends on the holder's full height as well as on its index, which is
        // why the height is worked out before the loop.
        const auto at = ER::lossCell(k, height);
        cell->setPosition(at.x, at.y);
    }
    return height;
}

// Stacks the five blocks downwards from the top, with y measured from the bottom of the section.
// With atk 100 and def 50, the attacker's cells stand at kSideRow + 50, the defender's row at 50
// and the defender's cells at 0. The total must be the sum of the same five heights, or the last
// block would not end at 0.
void CastleWarReport::layoutLosses(float atk, float def) {
    const auto lost = child(nodes::EmpireBldgReport::layLostUnits);
    if (!lost) return;
    const float total = kHeading + kSideRow + atk + kSideRow + def;
    lost->setContentSize({ER::kLossWidth, total});
    float y = total;
    for (const auto& [name, h] : std::initializer_list<std::pair<NodeName, float>>{{EBR::layLostHead, kHeading},
                                                                                   {EBR::layAtk, kSideRow},
                                                                                   {EBR::layAtkUnits, atk},
                                                                                   {EBR::layDef, kSideRow},
                                                                                   {EBR::layDefUnits, def}}) {
        y -= h;
        if (auto n = under(*lost, name)) n->setPosition(0, y);
    }
}

void CastleWarReport::initResource() {
    // Without a battle report in the mail the block is left as the layout has it; with a report
    // that holds no resources it is removed from the list.
    if (!mail_->content().report().has_mapbattlereport()) return;
    const auto& r = mail_->content().report().mapbattlereport();
    auto list = child<engine::ui::ListView>(nodes::EmpireBldgReport::list);
    auto block = child<engine::ui::Widget>(nodes::EmpireBldgReport::layResource);
    if (!ER::anyResource(r)) {
        if (list && block) list->removeItem(list->getIndex(block.get()));
        return;
    }
    const auto amounts = ER::resources(r);
    // The order of the labels must match the order of the amounts from ER::resources(), since they
    // are paired by index.
    const NodeName labels[] = {EBR::labIron, EBR::labCopper, EBR::labOil, EBR::labSi, EBR::labDiamond};
    for (std::size_t k = 0; k < amounts.size() && k < std::size(labels); ++k) {
        // An amount that is absent leaves its label's text from the layout, which is not the same
        // as an amount of 0: that one is written.
        if (amounts[k]) RV::setLabel(child(labels[k]), UtilTools::resFormat(double(*amounts[k])));
    }
}

// A notice takes the place of the battle list, so the list is hidden first. The text is wrapped at
// 500 and put at 0.66 of the visible height: on a screen 1000 high, at y 660.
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
    // The item and its count are read out of the mail's description. When that yields nothing, the
    // list is already hidden and the card is not switched on here.
    const auto item = ER::handOut(mail_->content().description());
    if (!card || !item) {
        engine::log().warn("EmpireBldgReport: hand-out mail {} names no item ({})", mail_->mailid(),
                           mail_->content().description());
        return;
    }
    const auto size = engine::Director::instance().getVisibleSize();
    card->setPosition(size.width / 2, size.height * 0.8f);
    card->setVisible(true);
    const auto* row = tableRows<ItemConfigRow>().byKey(item->itemId);
    if (!row) engine::log().warn("EmpireBldgReport: ItemConfig has no item {}", item->itemId);
    // Stands in when the table has no such item: name and description come from a default row, and
    // the quality falls back to 1. It is a named local because the reference below may refer to it
    // until the function ends.
    const ItemConfigRow none;
    const ItemConfigRow& thing = row ? *row : none;
    const std::int64_t quality = row ? row->iconbg : 1;
    if (auto bg = child<engine::ui::ImageView>(nodes::EmpireBldgReport::imgItemBg))
        bg->loadTexture(std::string(UtilTools::ItemBg(quality).value_or("gWhite.png")), engine::ui::ImageSource::Frame);
    if (auto icon = child<engine::ui::ImageView>(nodes::EmpireBldgReport::imgItem)) {
        icon->setVisible(!thing.icon.empty());
        if (!thing.icon.empty()) icon->loadTexture(thing.icon, engine::ui::ImageSource::Frame);
    }
    auto name = child(nodes::EmpireBldgReport::labItemName), extra = child(nodes::EmpireBldgReport::labItemExtra),
         desc = child(nodes::EmpireBldgReport::labItemDesc);
    RV::setLabel(name, thing.name + "x" + std::to_string(item->count));
    setColour(name, UtilTools::TankQuality(quality).value_or(CLR::WHITE));
    RV::setLabel(extra, "(" + TT(txt::castlereports::Leader).text() + ")");
    RV::setLabel(desc, stringAutoWrap(thing.desc, kItemWidth));
    // The placing below measures and moves these three labels together, so it is skipped if one of
    // them is missing.
    if (!name || !extra || !desc) return;
    // The addition follows the name on its line, or stands under it when both pass the card's text width.
    float below = name->getPosition().y - name->getContentSize().height / 2;
    // A name 300 wide and an addition of 120 make 420, over 400, so the addition goes underneath;
    // 250 and 120 make 370 and share the line. When it goes underneath, below moves down by the
    // addition's height, so the description does not run into it.
    if (shownWidth(name) + shownWidth(extra) > kItemWidth) {
        extra->setPosition(name->getPosition().x, below - extra->getContentSize().height / 2);
        below -= extra->getContentSize().height;
    } else {
        extra->setPosition(name->getPosition().x + shownWidth(name), name->getPosition().y);
    }
    // Leaves 6 under the last line: with the name at y 100 and 30 high, below is 85 and the
    // description goes to 79; an addition 20 high underneath makes that 59.
    desc->setPosition(name->getPosition().x, below - 6);
}

void CastleWarReport::bindOwnButtons() {
    // This view's buttons play no sound: they are bound here, not through the shared click binding.
    const TapOptions silent{.clickSound = false};
    onTap(
        nodes::EmpireBldgReport::btnClose, [this] { close(); }, silent);
    // The handler takes the plain pointer: a shared one, kept in the title's own handler, would
    // have the widget keep itself alive.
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

// The battle view is handed a fresh copy of the report, so it does not depend on this popup or its
// mail staying around. The two names are worked out from the whole mail and passed beside it.
void CastleWarReport::review() {
    const auto& r = mail_->content().report().mapbattlereport();
    const auto [attacker, defender] = ER::troopNames(*mail_);
    LayerManager::showBattle(engine::Value(engine::MessagePtr(std::make_shared<proto::MapBattleReportProto>(r))),
                             attacker, defender);
}

void CastleWarReport::showShareTo() {
    // The share result can arrive after this popup was closed. The weak pointer lets the callback
    // notice that and drop the notice instead of touching a view that is gone.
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
    // No mask means there is nothing to attach, and shareMask_ keeps its former value.
    if (!mask) return;
    // The mask lives on this view, so it goes when the view goes.
    mask->removeFromParent();
    // One above the modal order, so the mask lies over this view's own content.
    addChild(mask, LayerManager::kModalZOrder + 1);
    // The popup stays where the mask put it, as on the other reports: moved to (200, 100) its box lies below
    // the screen, out of sight, and the mask takes the next tap.
    shareMask_ = mask;
}

void CastleWarReport::setOperateButtonsDisable() {
    // Greys delete and share; close and review are left as they are.
    for (NodeName name : {EBR::btnDelete, EBR::btnShare}) RV::greyButton(child<engine::ui::Button>(name).get());
}

void CastleWarReport::close() { LayerManager::removeLayer(kName); }

}  // namespace korvane
