/*
 * Shows the report of a map battle over a player's base or a mine, seen by either the attacker or
 * the defender. The constructor wires the taps and asks InfoHelper for the digest info_; if there
 * is one, build runs at once, otherwise the layer waits for the server's copy of the mail and
 * builds from that. Until built_ is set, the taps that need the report do nothing. build fills the
 * sections from report_ and info_, and the measured heights of losses and rewards go to layOut,
 * which stacks everything. Sharing stays pending in awaitedShare_ until the server confirms that
 * mail id.
 */
#include "src/features/mail/MailReportLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/JoinWords.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ShareTo.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/MailRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/MailReportLayer.h"

namespace korvane {
namespace {

namespace MT = mdl::MailType;
namespace RV = ReportViews;
using engine::ui::Text;

namespace MR = nodes::MailReportLayer;
using viewnodes::setText;
using viewnodes::show;
using viewnodes::under;

// True when the mail's owner was the one attacked. This decides how the result is read, whom a
// reply goes to and where a counter-strike is aimed.
bool isDefence(int type) { return type == MT::DefendMineReport || type == MT::DefendPlayerBaseReport; }
// True when the fight was over a mine, so the defending block has no base level or prosperity to
// show.
bool isMine(int type) { return type == MT::AttackerMineReport || type == MT::DefendMineReport; }

// The label that ends a row of name, VIP and legion labels: the last visible one.
engine::NodePtr lastVisible(std::initializer_list<engine::NodePtr> labels) {
    // Null and hidden labels are passed over. With the name visible, the VIP label hidden and the
    // legion visible, the legion label is returned; with none visible the result is null.
    engine::NodePtr last;
    for (const auto& l : labels)
        if (l && l->isVisible()) last = l;
    return last;
}

}  // namespace

MailReportLayer::MailReportLayer(const engine::Value& args) : ViewClass("MailReportLayer") {
    // A private copy, which report_ below points into. Both are replaced together when the server
    // sends the mail later.
    if (auto m = args.messageAs<proto::MailProto>()) mail_ = std::make_shared<proto::MailProto>(*m);
    else engine::log().warn("MailReportLayer: opened without a mail");
    // Keeps mail_ non-null for every later use; an empty mail reads as protobuf defaults.
    if (!mail_) mail_ = std::make_shared<proto::MailProto>();
    report_ = &mail_->content().report().mapbattlereport();
    onTap(nodes::MailReportLayer::btnClose, [this] { close(); });
    onTap(nodes::MailReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MailReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    // The taps are wired before any data may be there, so built_ is checked at the time of the
    // tap. The handlers read mail_ and report_ through this and therefore see a mail that arrived
    // later.
    onTap(nodes::MailReportLayer::btnReview, [this] {
        if (built_) review();
    });
    onTap(nodes::MailReportLayer::btnShare, [this] {
        if (built_) showShareTo();
    });
    // These three member functions check built_ themselves.
    onTap(nodes::MailReportLayer::btnHelp, &MailReportLayer::askLegionForHelp);
    onTap(nodes::MailReportLayer::btnCompose, &MailReportLayer::writeToOpponent);
    onTap(nodes::MailReportLayer::btnBeat, &MailReportLayer::strikeBack);
    // Two buttons lead to the same tile: the attacker's city picture and the separate attacker
    // button. The defender's pair below goes to the tile where the battle took place.
    for (auto node : {nodes::MailReportLayer::btnAtkerCity, nodes::MailReportLayer::btnAtkAtker})
        onTap(node, [this] {
            if (built_) gotoMap(report_->attackermapx(), report_->attackermapy());
        });
    for (auto node : {nodes::MailReportLayer::btnDeferCity, nodes::MailReportLayer::btnAtkDefer})
        onTap(node, [this] {
            if (built_) gotoMap(report_->mapx(), report_->mapy());
        });
    onTap(nodes::MailReportLayer::btnDelete, [this] {
        if (!built_) return;
        // The layer closes right after sending and does not wait for the server's answer.
        ProtoBuilder::sendC2SRemoveMail(mail_->mailid());
        close();
    });
    if (auto title = child(nodes::MailReportLayer::btnTitle))
        setText(under(title, MR::Text_1), TT(txt::mail::Reports).text());
    // The lookup goes by mail id and may find nothing. waiting_ then lets
    // onS2CSharedMailReportInfo accept the mail and finish the screen.
    info_ = InfoHelper::getMailInfo(mail_->mailid());
    if (info_) build();
    else waiting_ = true;
}

void MailReportLayer::onEnter() {
    ViewClass::onEnter();
    // Subscribed while the layer is entered: the first event completes a share, the second
    // delivers the report the constructor did not find.
    events_.on<svr::S2C_MAIL_REPORT_SHARED>(&MailReportLayer::onMailReportShared, this);
    events_.on<svr::S2C_SHARED_MAIL_REPORT_INFO>(&MailReportLayer::onS2CSharedMailReportInfo, this);
}

void MailReportLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Needs info_ to be set, since the fill methods dereference it unchecked. Losses and rewards come
// before layOut because their heights depend on the number of cells.
void MailReportLayer::build() {
    built_ = true;
    fillBattle();
    fillBoom();
    fillResources();
    const float loss = fillLosses();
    const float reward = fillRewards();
    layOut(loss, reward);
    // An attacked mine offers no one to write to; writeToOpponent returns early for this type too.
    if (mail_->type() == MT::AttackerMineReport)
        RV::greyButton(child<engine::ui::Button>(nodes::MailReportLayer::btnCompose).get());
    // The layer may have been marked as opened from chat before its data arrived, so the lock is
    // applied again to the finished screen.
    if (fromChat_) setOperateButtonsDisable();
}

void MailReportLayer::fillBattle() {
    const auto sec = child(nodes::MailReportLayer::layBattleInfo);
    const auto& i = *info_;
    setText(under(sec, MR::textHeader), TT(txt::battle::BattleStatistics).text());
    setText(under(sec, MR::labTargetEx1), i.targetEx1.value_or(TT(txt::reports::Target).text()));
    setText(under(sec, MR::labTarget), i.target.value_or(""));
    // The word for "base" has to come out with whatever separator joinWords puts before it. The
    // target is joined with it and then cut off by its own length: "Ann base" minus 3 characters
    // leaves " base". This relies on the joined text starting with the unchanged target.
    setText(under(sec, MR::labTargetEx2),
            joinWords(i.target.value_or(""), TT(txt::reports::Base).text()).substr(i.target.value_or("").size()));
    show(under(sec, MR::labTargetEx2), i.targetEx2.value_or(false));
    // Target first, then its suffix: the second call starts from the label the first one placed.
    UtilTools::resetLabelPos(under(sec, MR::labTargetEx1), under(sec, MR::labTarget));
    UtilTools::resetLabelPos(under(sec, MR::labTarget), under(sec, MR::labTargetEx2));
    const std::pair<NodeName, NodeName> lines[] = {{MR::textPlace, MR::labPlace},
                                                   {MR::textTime, MR::labTime},
                                                   {MR::textResult, MR::labResult},
                                                   {MR::labHonorEx1, MR::labHonor},
                                                   {MR::textArmy, MR::labArmy}};
    setText(under(sec, MR::textPlace), TT(txt::reports::Place).text());
    setText(under(sec, MR::labPlace), i.location.value_or(""));
    setText(under(sec, MR::textTime), TT(txt::reports::TimeText).text());
    setText(under(sec, MR::labTime), i.time);
    setText(under(sec, MR::textResult), TT(txt::reports::Result).text());
    setText(under(sec, MR::labResult), i.resultDesc.value_or(""), i.resultColor);
    setText(under(sec, MR::labHonorEx1), i.honorEx1.value_or(TT(txt::reports::Honour).text()));
    setText(under(sec, MR::labHonor), std::to_string(i.honorChange), i.honorColor);
    setText(under(sec, MR::textArmy), TT(txt::reports::Garrison).text());
    setText(under(sec, MR::labArmy), i.defenderTroops);
    // Runs after all texts are set, because where a value belongs depends on the width of its
    // caption.
    for (const auto& [cap, val] : lines) UtilTools::resetLabelPos(under(sec, cap), under(sec, val));
    if (auto help = std::dynamic_pointer_cast<engine::ui::Button>(under(sec, MR::btnHelp))) {
        help->setTitleText(TT(txt::reports::AskLegion).text());
        UtilTools::btnTitleInWidth(help, 160);
        // Help can be asked for a defence with result 1, which fillBoom counts as the attacker's
        // win, and not in a report opened from chat.
        help->setVisible(isDefence(mail_->type()) && i.result == 1 && !fromChat_);
    }
}

void MailReportLayer::fillBoom() {
    const auto sec = child(nodes::MailReportLayer::layBoomInfo);
    const auto& i = *info_;
    const int type = mail_->type();
    setText(under(sec, MR::textHeader), TT(txt::reports::Prosperity).text());
    // In an attack the owner is the attacker; in a defence result 0 means the defender won.
    const bool attackerWon = isDefence(type) ? i.result != 0 : i.result == 0;
    // What one side's block needs, so that the loop below can draw both sides alike. won picks the
    // sign and colour of the change; base tells a player's base from a mine.
    struct Side {
        NodeName block, city;
        int caption;
        std::string name;
        std::int64_t lv, boom, total, change;
        bool won, base;
    };
    // The attacker always has a base, the defender has one unless the fight was over a mine. For a
    // defended mine with result 1 the attacker's block shows a gain in green, while the defender's
    // shows the mine's picture and no prosperity.
    const Side sides[] = {
        {MR::layAtk, MR::btnAtkerCity, txt::reports::Attacker, i.attackerName, i.attackerLv, i.attackerBoom,
         i.attackerBoomTotal, i.attackerProsperityChange, attackerWon, true},
        {MR::layDef, MR::btnDeferCity, txt::reports::Defender, i.defenderName, i.defenderLv, i.defenderBoom,
         i.defenderBoomTotal, i.defenderProsperityChange, !attackerWon, !isMine(type)}};
    for (const Side& s : sides) {
        const auto block = under(sec, s.block);
        setText(under(block, MR::textCaption), TT(s.caption).text());
        const auto name = under(block, MR::labName);
        setText(name, s.name);
        UtilTools::resetLabelPos(under(block, MR::textCaption), name);
        // The name may reach x = 290 but keeps at least 60: starting at 100 it gets 190, starting
        // at 250 it gets 60 and not 40. It must follow the alignment above, which sets where the
        // name starts.
        if (name) UtilTools::scaleInWidth(name, std::max(60.f, 290 - name->getPosition().x));
        auto city = std::dynamic_pointer_cast<engine::ui::Button>(under(block, s.city));
        std::optional<std::string> picture;
        if (s.base) {
            picture = UtilTools::getWorldPlayerPicNameByLv(static_cast<int>(s.lv), static_cast<double>(s.boom),
                                                           static_cast<double>(s.total));
        } else {
            // The second parameter is the kind of mine and the first its level, the same pair
            // shareText turns into words.
            picture = RV::minePicture(report_->defenderparam2(), report_->defenderparam1());
        }
        if (city && picture) {
            city->loadTextureNormal(*picture, engine::ui::ImageSource::Frame);
            const auto size = city->getContentSize();
            // Shrinks the picture to fit 180 by 180 and never enlarges it: 360 by 240 gives min(1,
            // 0.5, 0.75) = 0.5. A zero width or height counts as 1, which avoids dividing by zero.
            const float fit = std::min(
                {1.f, size.width > 0 ? 180 / size.width : 1.f, size.height > 0 ? 180 / size.height : 1.f});
            city->setScale(fit);
        }
        for (NodeName n : {MR::labBoom, MR::labBoomTotal, MR::imgBarBg, MR::labChange}) show(under(block, n), s.base);
        // A mine has no prosperity, so its labels were hidden above and the rest of the block is
        // left out.
        if (!s.base) continue;
        setText(under(block, MR::labBoom), std::to_string(s.boom));
        setText(under(block, MR::labBoomTotal), "/" + std::to_string(s.total));
        UtilTools::resetLabelPos(under(block, MR::labBoom), under(block, MR::labBoomTotal));
        const RV::Bar bar = RV::prosperityBar(static_cast<double>(s.boom), static_cast<double>(s.total));
        if (auto fill = std::dynamic_pointer_cast<engine::ui::LoadingBar>(under(block, MR::barBoom))) {
            if (bar.image) fill->loadTexture(*bar.image, engine::ui::ImageSource::Frame);
            // The bar gives a fraction, while setPercent expects 0 to 100: a fraction of 0.4
            // becomes 40.
            fill->setPercent(bar.fraction * 100);
        }
        // The sign shown comes from who won, so the amount is reduced to its magnitude first. A
        // change of -30 for the loser then reads "-30" and not "--30".
        const std::int64_t amount = s.change < 0 ? -s.change : s.change;
        setText(under(block, MR::labChange), (s.won ? "+" : "-") + std::to_string(amount),
                s.won ? CLR::GREEN : CLR::RED);
    }
}

void MailReportLayer::fillResources() {
    const auto sec = child(nodes::MailReportLayer::layResInfo);
    setText(under(sec, MR::textHeader), TT(txt::reports::Resources).text());
    const std::pair<NodeName, std::int64_t> amounts[] = {{MR::labDiamond, report_->diamond()},
                                                         {MR::labOil, report_->oil()},
                                                         {MR::labIron, report_->iron()},
                                                         {MR::labCopper, report_->copper()},
                                                         {MR::labSi, report_->si()}};
    // The total adds the raw amounts and is formatted once, so shortened texts of the single
    // resources do not affect it.
    double sum = 0;
    for (const auto& [name, amount] : amounts) {
        setText(under(sec, name), UtilTools::resFormat(static_cast<double>(amount)));
        sum += static_cast<double>(amount);
    }
    setText(under(sec, MR::textResouce), TT(txt::reports::Total).text());
    setText(under(sec, MR::labResouce), UtilTools::resFormat(sum));
    UtilTools::resetLabelPos(under(sec, MR::textResouce), under(sec, MR::labResouce));
}

std::vector<MailReportLayer::LossCell> MailReportLayer::lossCells(
    const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost) {
    std::vector<LossCell> out;
    for (const auto& unit : lost) {
        const auto id = unit.tankinfo().id();
        const auto icon = RV::rowText("TankPropertyConfig", id, "icon");
        const auto name = RV::rowText("TankPropertyConfig", id, "name");
        // A tank the tables do not know keeps its place in the grid, drawn empty.
        if (!icon || !name) {
            // The empty icon marks the gap: layOutLosses creates the cell but draws nothing in it,
            // so the cells after it do not move up.
            out.push_back({});
            continue;
        }
        // Name, count and the word for "lost" are wrapped together as one text, with the count
        // starting on the second line.
        out.push_back({*icon, stringAutoWrap(*name + "\n" + std::to_string(unit.tankinfo().count()) +
                                                 TT(txt::reports::Lost).text(),
                                             kCellWrap)});
    }
    return out;
}

float MailReportLayer::fillLosses() {
    const auto sec = child(nodes::MailReportLayer::layLostUnits);
    // A height of 0 makes layOut pass over the section.
    if (!sec) return 0;
    setText(under(sec, MR::textHeader), TT(txt::reports::LostUnits).text());
    fillLossParties(sec);
    return layOutLosses(sec);
}

// Each side's row: caption, name, VIP, legion, the first-strike mark and the general.
void MailReportLayer::fillLossParties(const engine::NodePtr& sec) {
    // Absent cards are passed as null, since the getters alone would return default cards that
    // look like real ones.
    const bool atkFirst = RV::attackerStrikesFirst(
        report_->has_attackergeneralcard() ? &report_->attackergeneralcard() : nullptr,
        report_->has_defendergeneralcard() ? &report_->defendergeneralcard() : nullptr);
    struct Party {
        NodeName row;
        int caption;
        std::string name;
        std::int64_t vip;
        std::string guild;
        const proto::GeneralCardProto* general;
        bool first;
    };
    // For an attacked mine the level suffix and the mine's name are appended to the defender's
    // name. When the kind of mine is unknown, the suffix is added alone.
    std::string defName = report_->defendername();
    if (mail_->type() == MT::AttackerMineReport)
        defName += TT(txt::production::LevelSuffix).text() +
                   InfoHelper::mineName(report_->defenderparam2()).value_or("");
    const Party parties[] = {
        {MR::layAtkRow, txt::reports::Attacker2, report_->attackername(), report_->attackervip(),
         report_->attackerguildname(), report_->has_attackergeneralcard() ? &report_->attackergeneralcard() : nullptr,
         atkFirst},
        {MR::layDefRow, txt::reports::Defender2, defName, report_->defendervip(), report_->defenderguildname(),
         report_->has_defendergeneralcard() ? &report_->defendergeneralcard() : nullptr, !atkFirst}};
    // Each label is aligned to the one before it, so texts are set first and the row is worked
    // through from left to right.
    for (const Party& p : parties) {
        const auto row = under(sec, p.row);
        setText(under(row, MR::labCaption), TT(p.caption).text());
        const auto name = under(row, MR::labName), vip = under(row, MR::labVip), guild = under(row, MR::labGuild),
                   mark = under(row, MR::labFirstHandFlag);
        setText(name, p.name);
        UtilTools::resetLabelPos(under(row, MR::labCaption), name);
        setText(vip, "Vip" + std::to_string(p.vip));
        show(vip, p.vip > 0);
        UtilTools::resetLabelPos(name, vip);
        setText(guild, p.guild);
        show(guild, !p.guild.empty());
        // A hidden VIP label must not leave a gap: with VIP 0 the legion is aligned to the name
        // itself.
        UtilTools::resetLabelPos(p.vip > 0 ? vip : name, guild);
        setText(mark, "[" + TT(txt::reports::FirstStrike).text() + "]", CLR::GREEN);
        show(mark, p.first);
        // lastVisible reads the visibility set just above, so this has to come after the show
        // calls. With VIP 0 and no legion the mark follows the name.
        UtilTools::resetLabelPos(lastVisible({name, vip, guild}), mark);
        std::string general = TT(txt::legioninfo::NoneText).text();
        // A card whose name cannot be found keeps the "none" text, the same as a side without a
        // card.
        if (p.general) general = RV::generalName(p.general).value_or(general);
        setText(under(row, MR::labGeneral),
                TT(txt::generals::General).text() + ":" + (p.general ? general : TT(txt::legioninfo::NoneText).text()));
    }
}

// Rows and cells from the top: caption band, attacker's row, its cells, defender's row, its cells.
float MailReportLayer::layOutLosses(const engine::NodePtr& sec) {
    const auto children = sec->getChildren();  // a copy: removing while walking the live list skips nodes
    // Cells left from an earlier run are dropped before new ones are added, so running this again
    // does not pile them up. They are recognised by the name given in placeCells.
    for (const auto& c : children)
        if (c->getName() == "lossCell") c->removeFromParent();
    const auto atkCells = lossCells(report_->attackerlostunits());
    const auto defCells = lossCells(report_->defenderlostunits());
    // The cells are collected before anything is placed, because the section's height must be
    // known to count positions down from its top.
    const float atkGrid = RV::gridHeight(atkCells.size(), kLossRow, kEmptyBand);
    const float defGrid = RV::gridHeight(defCells.size(), kLossRow, kEmptyBand);
    const float height = kCaptionBand + kPartyRow + atkGrid + kPartyRow + defGrid;
    sec->setContentSize({600, height});
    float top = height;
    if (auto band = under(sec, MR::imgHeader)) band->setPosition(300, top - kCaptionBand / 2);
    top -= kCaptionBand;
    // Draws one side's grid directly below top and then lowers top by the grid's height, even when
    // there are no cells. It changes the captured top, so the calls must come in the order of the
    // rows on screen.
    auto placeCells = [&](const std::vector<LossCell>& cells, float grid) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            auto cell = engine::ui::Layout::create();
            cell->setName("lossCell");
            cell->setContentSize({kColumn, kLossRow});
            const auto at = RV::gridCell(k, grid, kLossRow, kColumn);
            // The cell's offset counts from the bottom of the grid, which is top - grid. With top
            // 500, a grid of 240 and an offset of 120, the cell lands at 380.
            cell->setPosition(at.x, top - grid + at.y);
            sec->addChild(cell);
            if (cells[k].icon.empty()) continue;
            auto icon = engine::ui::ImageView::create(cells[k].icon, engine::ui::ImageSource::Frame);
            icon->setPosition(60, 60);
            cell->addChild(icon);
            auto label = Text::create(cells[k].text, "", kCellFont);
            label->setAnchorPoint({0, 0.5f});
            label->setPosition(kCellTextLeft, 60);
            label->setTextColor({CLR::RED.r, CLR::RED.g, CLR::RED.b, 255});
            cell->addChild(label);
        }
        top -= grid;
    };
    // Whether a battle result is present at all, not who won. Without one both "nothing here"
    // labels appear and the replay button is switched off.
    const bool fought = report_->has_battleresult();
    if (auto row = under(sec, MR::layAtkRow)) row->setPosition(0, top - kPartyRow);
    top -= kPartyRow;
    // Placed before placeCells, while top is still the upper edge of the attacker's grid, so the
    // label sits in the band reserved there.
    if (auto none = under(sec, MR::labVicNoBat)) {
        setText(none, TT(txt::reports::NoBattleFought).text());
        none->setVisible(!fought);
        none->setPosition(20, top - kEmptyBand / 2);
    }
    placeCells(atkCells, atkGrid);
    if (auto row = under(sec, MR::layDefRow)) row->setPosition(0, top - kPartyRow);
    top -= kPartyRow;
    // The same for the defender's grid: its row has already been taken off top, its cells have
    // not.
    if (auto none = under(sec, MR::labDefNull)) {
        setText(none, TT(txt::reports::NoDefendingTroop).text());
        none->setVisible(!fought);
        none->setPosition(20, top - kEmptyBand / 2);
    }
    placeCells(defCells, defGrid);
    enableReviewButton(fought);
    return height;
}

// Builds the cells in a fixed order, currencies first and then items. Amounts of 0 or less get no
// cell, and neither does an item whose name or icon is not found.
std::vector<MailReportLayer::RewardCell> MailReportLayer::rewardCells(const proto::RewardProto& r) {
    std::vector<RewardCell> out;
    auto amount = [](std::int64_t n) { return UtilTools::resFormat(static_cast<double>(n)); };
    if (r.experience() > 0)
        out.push_back({stringAutoWrap(TT(txt::things::Experience).text(), kCellWrap), "zhandoujingyan.png",
                       amount(r.experience())});
    if (r.gold() > 0) out.push_back({TT(txt::things::Gold).text(), "jinbi1.png", amount(r.gold())});
    if (r.energy() > 0)
        out.push_back(
            {stringAutoWrap(TT(txt::things::Energy).text(), kCellWrap), "nengliang1.png", amount(r.energy())});
    for (const auto& item : r.items()) {
        // The item's kind selects the table its id is looked up in: 2 and 3 have their own, 1 and
        // 4 share ItemConfig. Another kind gives null and is logged and skipped, so the id is
        // never looked up in the wrong table.
        const char* table = item.type() == 2                       ? "equipsDataConfig"
                            : item.type() == 3                     ? "PartsConfig"
                            : item.type() == 1 || item.type() == 4 ? "ItemConfig"
                                                                   : nullptr;
        if (!table) {
            engine::log().info("MailReportLayer: a reward of kind {} has no cell", item.type());
            continue;
        }
        const auto name = RV::rowText(table, item.id(), "name");
        const auto icon = RV::rowText(table, item.id(), "icon");
        if (!name || !icon) continue;
        out.push_back({stringAutoWrap(*name, kCellWrap), *icon, amount(item.num())});
    }
    return out;
}

float MailReportLayer::fillRewards() {
    const auto sec = child(nodes::MailReportLayer::layReward);
    if (!sec) return 0;
    // Without a reward the whole section is taken out of the layout. The returned 0 then makes
    // layOut skip it, so no gap is left.
    if (!info_->reward) {
        sec->removeFromParent();
        return 0;
    }
    setText(under(sec, MR::textHeader), TT(txt::battle::Rewards).text());
    const auto cells = rewardCells(*info_->reward);
    const float grid = RV::gridHeight(cells.size(), kRewardRow, 0);
    // A reward that yields no cells adds 0 as the grid's empty height and passes the heading on by
    // itself.
    const float height = kRewardTitle + grid;
    sec->setContentSize({600, height});
    if (auto band = under(sec, MR::imgHeader)) band->setPosition(300, height - kRewardTitle / 2);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        auto cell = engine::ui::Layout::create();
        cell->setName("rewardCell");
        cell->setContentSize({kColumn, kRewardRow});
        const auto at = RV::gridCell(k, grid, kRewardRow, kColumn);
        cell->setPosition(at.x, at.y);
        sec->addChild(cell);
        auto icon = engine::ui::ImageView::create(cells[k].icon, engine::ui::ImageSource::Frame);
        icon->setPosition(60, 60);
        cell->addChild(icon);
        auto name = Text::create(cells[k].name, "", kCellFont);
        name->setAnchorPoint({0, 0.5f});
        // Inside a cell the name sits above the icon's centre line at 60 and the amount below it,
        // at 80 and 35; both start at the same left edge.
        name->setPosition(kCellTextLeft, 80);
        cell->addChild(name);
        auto num = Text::create(cells[k].amount, "", kCellFont);
        num->setAnchorPoint({0, 0.5f});
        num->setPosition(kCellTextLeft, 35);
        num->setTextColor({CLR::GREEN.r, CLR::GREEN.g, CLR::GREEN.b, 255});
        cell->addChild(num);
    }
    return height;
}

void MailReportLayer::layOut(float lossHeight, float rewardHeight) {
    auto scroll = child<engine::ui::ScrollView>(nodes::MailReportLayer::scroll);
    if (!scroll) {
        engine::log().error("MailReportLayer.csb: no scroll view \"scroll\"");
        return;
    }
    // The first three sections have fixed heights; the last two were measured while they were
    // filled.
    const float total = kBattleHeight + kBoomHeight + kResHeight + lossHeight + rewardHeight;
    const auto view = scroll->getContentSize();
    // The inner area is never smaller than the view. With a view of 900 and a total of 700, top
    // starts at 900 and the free 200 stays at the bottom; with a total of 1200 it starts at 1200
    // and the view scrolls.
    const float inner = std::max(view.height, total);
    scroll->setInnerContainerSize({view.width, inner});
    float top = inner;
    for (const auto& [name, h] : std::initializer_list<std::pair<NodeName, float>>{{MR::layBattleInfo, kBattleHeight},
                                                                                   {MR::layBoomInfo, kBoomHeight},
                                                                                   {MR::layResInfo, kResHeight},
                                                                                   {MR::layLostUnits, lossHeight},
                                                                                   {MR::layReward, rewardHeight}}) {
        // Sections without height, such as a removed reward, take no space and are not looked up.
        if (h <= 0) continue;
        if (auto sec = child(name)) sec->setPosition(0, top - h);
        top -= h;
    }
    scroll->jumpToTop();
}

void MailReportLayer::setOperateButtonsDisable() {
    // Remembered as well as applied: fillBattle reads it to keep the help button hidden if the
    // build happens later.
    fromChat_ = true;
    for (NodeName name : {MR::btnDelete, MR::btnShare, MR::btnCompose, MR::btnBeat})
        RV::greyButton(child<engine::ui::Button>(name).get());
    show(child(nodes::MailReportLayer::btnHelp), false);
}

void MailReportLayer::enableReviewButton(bool enable) {
    auto b = child<engine::ui::Button>(nodes::MailReportLayer::btnReview);
    if (!b) return;
    // setEnabled stops the taps and setBright changes the look. The icon is a child widget of its
    // own, so it is dimmed separately.
    b->setEnabled(enable);
    b->setBright(enable);
    if (auto icon = std::dynamic_pointer_cast<engine::ui::Widget>(b->getChildByName(std::string(MR::icon.name))))
        icon->setBright(enable);
}

void MailReportLayer::review() {
    if (!info_) return;
    // The replay receives its own copy of the report. The defender's name comes from info_, the
    // attacker's from the report.
    LayerManager::showBattle(engine::Value(engine::MessagePtr(std::make_shared<proto::MapBattleReportProto>(*report_))),
                             report_->attackername(), info_->defenderName);
}

// Three wordings by type. An attack on the base of "Ann" with defenderparam3 12 ends in " Ann
// Lv.12"; an attack on a mine gives its level and name; the default, which covers both defences,
// names the attacker and the attacker's level.
std::string MailReportLayer::shareText() const {
    const auto& r = *report_;
    switch (mail_->type()) {
        case MT::AttackerPlayerBaseReport:
            return TT(txt::mail::AttackOn).text() + " " + r.defendername() + " Lv." +
                   std::to_string(r.defenderparam3());
        case MT::AttackerMineReport:
            return TT(txt::mail::AttackOn).text() + " " + std::to_string(r.defenderparam1()) +
                   TT(txt::production::LevelSuffix).text() + InfoHelper::mineName(r.defenderparam2()).value_or("");
        default:
            return TT(txt::mail::Alert).text() + " " + r.attackername() + " Lv." + std::to_string(r.attackerparam3()) +
                   TT(txt::mail::Attacked).text();
    }
}

// Worded as a defence in every case, which fits because the help button is shown for defences
// alone.
std::string MailReportLayer::helpText() const {
    return TT(txt::mail::Alert).text() + report_->attackername() + UtilTools::levelText(report_->attackerparam3()) +
           TT(txt::mail::Attacked).text();
}

void MailReportLayer::showShareTo() {
    const std::int64_t id = mail_->mailid();
    // The mask's callback can run after this layer is gone. It holds a weak pointer, so it neither
    // keeps the layer alive nor touches members unless the lock succeeds.
    std::weak_ptr<engine::Node> self = shared_from_this();
    awaitedShare_ = id;
    RV::openShareMask(id, shareText(),
                      {[](std::optional<int> result) {
                           if (result != ShareTo::kNoLegion) return false;
                           LayerManager::createNotice({TT(txt::task::JoinLegionFirst)});
                           return true;
                       },
                       [this, self] {
                           if (self.lock()) awaitedShare_.reset();
                       }});
}

void MailReportLayer::gotoMap(int x, int y) {
    // The scene is changed first, so that the world layer is looked up in the new scene. If it is
    // not there the jump is skipped, but the layers are still removed.
    LayerManager::changeScene(SceneType::kWorld);
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get())) world->gotoTile(x, y);
    // This layer is among those removed, so nothing after this may use its members. The
    // coordinates were passed by value and do not depend on the report.
    for (const char* name : {"MailReportLayer", "MailLayer", "ChatLayer"}) LayerManager::removeLayer(name);
}

void MailReportLayer::close() { LayerManager::removeLayer("MailReportLayer"); }

void MailReportLayer::askLegionForHelp() {
    if (!built_) return;
    const auto& c = Player::instance().charInfo;
    // Missing character data is treated like having no legion: the player gets the notice to join
    // one and nothing is shared.
    if (c && c->guildid() > 0) {
        ChatHelper::shareMailToGuild(mail_->mailid(), helpText());
        LayerManager::createNotice({TT(txt::reports::LegionAskedHelp)});
    } else {
        LayerManager::createNotice({TT(txt::reports::JoinLegionAskHelp)});
    }
}

void MailReportLayer::writeToOpponent() {
    if (!built_) return;
    const auto& r = *report_;
    const int type = mail_->type();
    if (type == MT::AttackerMineReport) return;
    // The letter goes to the other side: the defender after the owner's attack on a base, the
    // attacker after a defence.
    const std::string to = type == MT::AttackerPlayerBaseReport ? r.defendername() : r.attackername();
    LayerManager::createLayer("MailComposeLayer", nullptr,
                              engine::Value::list({engine::Value::record({{"senderName", to}})}));
}

void MailReportLayer::strikeBack() {
    if (!built_) return;
    const auto& r = *report_;
    // An attack is repeated at the tile where the battle took place; after a defence the march
    // goes to the attacker's own tile. The target's label follows the same choice: the location or
    // the attacker's name.
    const bool attack = !isDefence(mail_->type());
    auto pos = engine::Value::record(
        {{"x", attack ? r.mapx() : r.attackermapx()}, {"y", attack ? r.mapy() : r.attackermapy()}});
    LayerManager::createLayer("ArmyLayer", nullptr,
                              engine::Value::record({{"targetType", "worldPos"},
                                                     {"pos", pos},
                                                     {"target", attack ? r.location() : r.attackername()},
                                                     {"btnName", TT(txt::army::Attack).text()}}));
}

void MailReportLayer::onMailReportShared(std::int64_t mailId) {
    if (!awaitedShare_ || mailId != *awaitedShare_) return;
    // Cleared so that one share gives one notice, even if the confirmation comes twice.
    awaitedShare_.reset();
    LayerManager::createNotice({TT(txt::generals::Shared)});
}

void MailReportLayer::onS2CSharedMailReportInfo(const proto::MailProto& mail) {
    // Accepted just while the constructor's lookup left the screen unbuilt; a report already on
    // screen is not replaced.
    if (!waiting_) return;
    waiting_ = false;
    mail_ = std::make_shared<proto::MailProto>(mail);
    // Must follow the new mail_, since the old message that report_ pointed into may be freed by
    // the assignment above.
    report_ = &mail_->content().report().mapbattlereport();
    // The digest is made from the received mail itself, because the lookup by id had found none.
    // If this yields nothing too, build does not run and the guarded taps stay without effect.
    info_ = InfoHelper::getMailInfoForMaildata(*mail_);
    if (info_) build();
}

}  // namespace korvane
