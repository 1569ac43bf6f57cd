/*
 * Runs the popup in which one part is reinforced, transformed or evolved, each on its own tab. It
 * works on part_, its own copy of the part's details, together with the player's choices luck_ and
 * guarantee_. An action first asks the parts rules for a refusal, then shows the loading screen
 * and sends a request; nothing is changed until the server answers. The answers to the first two
 * actions make it reread part_ from Player and redraw both tabs, while an evolution is recognised
 * by the arrival of a new part and closes the popup.
 */
#include "src/features/parts/PartsReinforceAndTransform.h"

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsViews.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PartsReinforceAndTransform.h"

namespace korvane {
namespace {

using PartsView::under;
namespace IH = parts::InfoHelper;

constexpr TextId kReinforceText = txt::parts::Reinforce2, kTransformText = txt::production::Refit,
                 kEvolutionText = txt::generals::Advance2, kReinforceTitle = txt::parts::Reinforce,
                 kTransformTitle = txt::parts::Transform, kOwnedText = txt::parts::Owned,
                 kNoEvolutionText = txt::parts::PartCannotEvolveYet, kEvolutionShortText = txt::parts::NotEnough,
                 kTipText = txt::parts::EvolvingKeepsLevelStar, kSucceededText = txt::parts::ReinforcementSucceeded,
                 kFailedText = txt::parts::ReinforcementFailed, kStarText = txt::parts::TransformationDone,
                 kEvolvedText = txt::parts::PartEvolved;
constexpr float kMaterialNameWidth = 140;
// The quality by which onAdded tells an evolved part from other parts that arrive.
constexpr int kEvolvedQuality = 5;

std::string countText(double n) { return UtilTools::resFormat(n); }

// Fills one material row with needed and owned amounts. With need 10 and owned 4 the owned figure
// turns red, and the needed one does too unless colourOwnOnly keeps it white. A negative need is
// shown as "--/" and counts as met, since owned is not below it. An item without details falls
// back to quality 1, an empty icon name and the unknown text.
void drawMaterial(const engine::Node& root, const std::string& rowName, int itemId, double need, double owned,
                  bool colourOwnOnly) {
    auto row = root.findChildByName(rowName);
    if (!row) return;
    const auto item = parts::itemDetail(itemId, 0);
    const int q = item ? item->iconbg : 1;
    std::string icon = item ? item->icon : "";
    PartsView::drawFrame(under(*row, nodes::PartsReinforceAndTransform::imgFrame), "imgIcon", q, icon,
                         item && item->isEffect == 1);
    PartsView::setText(*row, "labName",
                       stringAutoWrap(item ? item->name : TT(txt::parts::Unknown).text(), kMaterialNameWidth),
                       PartsView::qualityColour(q));
    const bool enough = owned >= need;
    PartsView::setText(
        *row, "labNeed", need < 0 ? "--/" : countText(need) + "/",
        colourOwnOnly ? std::optional<Rgb>(CLR::WHITE) : std::optional<Rgb>(enough ? CLR::WHITE : CLR::RED));
    PartsView::setText(*row, "labOwn", countText(owned), enough ? CLR::GREEN : CLR::RED);
}

}  // namespace

PartsReinforceAndTransform::PartsReinforceAndTransform(const parts::PartDetail& part)
    : ViewClass("PartsReinforceAndTransform"), part_(part) {
    for (const auto& [name, text] : {std::pair{nodes::PartsReinforceAndTransform::btnTabReinforce, kReinforceText},
                                     std::pair{nodes::PartsReinforceAndTransform::btnTabTransform, kTransformText},
                                     std::pair{nodes::PartsReinforceAndTransform::btnTabEvolution, kEvolutionText},
                                     std::pair{nodes::PartsReinforceAndTransform::btnReinforce, kReinforceText},
                                     std::pair{nodes::PartsReinforceAndTransform::btnTransform, kTransformText},
                                     std::pair{nodes::PartsReinforceAndTransform::btnEvolution, kEvolutionText}})
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(text).text());
    if (auto b = child<engine::ui::Button>(nodes::PartsReinforceAndTransform::btnPlus)) b->setTitleText("+");
    if (auto b = child<engine::ui::Button>(nodes::PartsReinforceAndTransform::btnMinus)) b->setTitleText("-");
    if (auto r = child(nodes::PartsReinforceAndTransform::pnlReinforce)) {
        PartsView::setText(*r, "textCost", TT(txt::parts::Cost).text());
        PartsView::setText(*r, "textLuck", TT(txt::parts::LuckyCharm).text());
        PartsView::setText(*r, "textLuckOwned", TT(txt::things::Diamonds).text());
        PartsView::setText(*r, "textLuckUse", TT(txt::parts::Use).text());
    }
    if (auto t = child(nodes::PartsReinforceAndTransform::pnlTransform)) {
        PartsView::setText(*t, "textMaterials", TT(txt::parts::Materials).text());
        PartsView::setText(*t, "textGuarantee", TT(txt::parts::UseGuarantee).text());
        PartsView::setText(*t, "textGuaranteeTip", TT(txt::parts::Guarantee).text());
        PartsView::setText(*t, "textNeedOwn", TT(txt::parts::NeededOwned).text());
    }
    if (auto e = child(nodes::PartsReinforceAndTransform::pnlEvolution)) {
        PartsView::setText(*e, "labTip", TT(kTipText).text());
        PartsView::setText(*e, "textCost", TT(txt::parts::EvolutionCost).text());
        PartsView::setText(*e, "textBack", TT(txt::parts::Returned).text());
    }
    // The box starts cleared and its listener copies each change into guarantee_, which
    // transform() reads when it sends.
    if (auto box = child<engine::ui::CheckBox>(nodes::PartsReinforceAndTransform::chkGuarantee)) {
        box->setSelected(false);
        box->addEventListener([this](engine::ui::CheckBox*, engine::ui::CheckBox::EventType e) {
            UtilTools::playSoundByName("click");
            guarantee_ = e == engine::ui::CheckBox::EventType::Selected;
        });
    }
    onTap(nodes::PartsReinforceAndTransform::btnClose, [this] { close(); });
    onTap(nodes::PartsReinforceAndTransform::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::PartsReinforceAndTransform::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::PartsReinforceAndTransform::btnTabReinforce, [this] { switchTab(1); });
    onTap(nodes::PartsReinforceAndTransform::btnTabTransform, [this] { switchTab(2); });
    onTap(nodes::PartsReinforceAndTransform::btnTabEvolution, [this] { switchTab(3); });
    onTap(nodes::PartsReinforceAndTransform::btnPlus, [this] { plus(); });
    onTap(nodes::PartsReinforceAndTransform::btnMinus, [this] { minus(); });
    onTap(nodes::PartsReinforceAndTransform::btnReinforce, [this] { reinforce(); });
    onTap(nodes::PartsReinforceAndTransform::btnTransform, [this] { transform(); });
    onTap(nodes::PartsReinforceAndTransform::btnEvolution, [this] { evolve(); });
    // The evolution tab is not drawn here, because not each part can evolve; switchTab draws it
    // when it is opened.
    drawReinforce();
    drawTransform();
    showTab();
}

// Called again after each change of luck_ or part_, as the rate, bonus and chosen count all depend
// on them. Without a config row for this part, quality and level, the rate and the cost are both
// 0; without charInfo the owned amount is 0.
void PartsReinforceAndTransform::drawReinforce() {
    auto panel = child(nodes::PartsReinforceAndTransform::pnlReinforce);
    if (!panel) return;
    const auto& p = Player::instance();
    const auto* row = IH::getReinforceCfg(part_.part, part_.quality, part_.level);
    const int rate = row ? static_cast<int>(parts::number(*row, "rate")) : 0;
    const double need = row ? parts::number(*row, "needDiamond") : 0;
    const double owned = p.charInfo ? static_cast<double>(p.charInfo->diamondres()) : 0;
    PartsView::PartShowBox(viewnodes::under(*panel, nodes::PartsReinforceAndTransform::PartShowBoxReinforce))
        .showPart(part_)
        .showReinforceRate(rate, parts::reinforceBonus(rate, luck_, IH::getAddReinforceChanceForVip(p)));
    PartsView::setText(*panel, "labNeedDiamond", countText(need) + "/");
    PartsView::setText(*panel, "labOwnDiamond", countText(owned), owned >= need ? CLR::GREEN : CLR::RED);
    if (auto a = under(*panel, nodes::PartsReinforceAndTransform::labNeedDiamond),
        b = under(*panel, nodes::PartsReinforceAndTransform::labOwnDiamond);
        a && b)
        UtilTools::resetLabelPos(a, b);
    const auto luck = parts::itemDetail(parts::KEEP_MATERIAL_ID, 0);
    PartsView::setText(*panel, "labLuckName", luck ? luck->name : TT(txt::parts::Unknown).text());
    PartsView::setText(*panel, "textLuckOwned", TT(kOwnedText).text());
    PartsView::setText(*panel, "labLuckOwned", countText(PlayerRules::getItemNum(p, parts::KEEP_MATERIAL_ID)));
    PartsView::setText(*panel, "labLuckChosen", std::to_string(luck_));
}

// Shows the part and the five materials for its present star. The row is looked up by part,
// quality and star, so this must run again once the star has changed.
void PartsReinforceAndTransform::drawTransform() {
    auto panel = child(nodes::PartsReinforceAndTransform::pnlTransform);
    if (!panel) return;
    const auto& p = Player::instance();
    PartsView::PartShowBox(viewnodes::under(*panel, nodes::PartsReinforceAndTransform::PartShowBoxTransform))
        .showPart(part_);
    const auto* row = IH::getTransformCfg(part_.part, part_.quality, part_.star);
    for (int j = 0; j < 5; ++j) {
        const int id = parts::TRANSFORM_MAT[static_cast<std::size_t>(j)];
        // The first four amounts come from the config, so j = 0 reads needItem1 into mat1. The
        // fifth, j = 4, is the fixed guarantee amount in mat5, shown whether or not the box is
        // ticked.
        const double need = j < 4 ? (row ? parts::number(*row, "needItem" + std::to_string(j + 1)) : 0)
                                  : parts::kGuaranteeCount;
        drawMaterial(*panel, "mat" + std::to_string(j + 1), id, need, PlayerRules::getItemNum(p, id), true);
    }
}

// Shows the part beside what it evolves into, then the costs and the returned items. The layout
// has two cost rows and four return rows; rows beyond the lists are hidden, which also clears what
// an earlier draw left in them.
void PartsReinforceAndTransform::drawEvolution() {
    auto panel = child(nodes::PartsReinforceAndTransform::pnlEvolution);
    if (!panel) return;
    const auto& p = Player::instance();
    PartsView::PartShowBox(viewnodes::under(*panel, nodes::PartsReinforceAndTransform::PartShowBoxFrom))
        .showPart(part_);
    if (const auto target = IH::getEvolutionTargetPart(part_))
        PartsView::PartShowBox(viewnodes::under(*panel, nodes::PartsReinforceAndTransform::PartShowBoxTo))
            .showPart(*target);
    const auto costs = IH::getEvolutionNeed(part_.staticId);
    for (std::size_t k = 0; k < 2; ++k) {
        auto row = panel->findChildByName("cost" + std::to_string(k + 1));
        if (!row) continue;
        row->setVisible(k < costs.size());
        if (k >= costs.size()) continue;
        const auto& c = costs[k];
        // The value is wrapped in a small json object so that parts::number can convert it in the
        // same way as a config field.
        const double need = parts::number(nlohmann::json{{"n", c.need}}, "n");
        const double owned = PlayerRules::getItemNum(p, c.id);
        std::string icon = c.icon;
        // An icon name with no loaded sprite frame is replaced by a general fragment picture.
        if (!engine::SpriteFrameCache::instance().getSpriteFrameByName(icon)) icon = "wannengsuipian.png";
        PartsView::drawFrame(under(*row, nodes::PartsReinforceAndTransform::imgFrame), "imgIcon", c.iconbg, icon,
                             c.isEffect == 1);
        PartsView::setText(*row, "labName", stringAutoWrap(c.name, kMaterialNameWidth),
                           PartsView::qualityColour(c.iconbg));
        // A shortage is coloured the other way round from the transform tab: with need 5 and owned
        // 3 the needed figure is red and the owned one white, and with 5 owned they are white and
        // green. A need of -1 reads "--/" and counts as met.
        PartsView::setText(*row, "labNeed", need == -1 ? "--/" : countText(need) + "/",
                           owned >= need ? CLR::WHITE : CLR::RED);
        PartsView::setText(*row, "labOwn", countText(owned), owned >= need ? CLR::GREEN : CLR::WHITE);
    }
    const auto back = IH::getEvolutionRefundByPartDetails(part_);
    for (std::size_t k = 0; k < 4; ++k) {
        auto row = panel->findChildByName("back" + std::to_string(k + 1));
        if (!row) continue;
        row->setVisible(k < back.size());
        if (k >= back.size()) continue;
        const auto& b = back[k];
        PartsView::drawFrame(under(*row, nodes::PartsReinforceAndTransform::imgFrame), "imgIcon", b.iconbg, b.icon,
                             b.isEffect == 1);
        PartsView::setText(*row, "labName", stringAutoWrap(b.name, kMaterialNameWidth),
                           PartsView::qualityColour(b.iconbg));
        // Returned items have no required amount, so that label is blanked and the number returned
        // goes into the owned label.
        PartsView::setText(*row, "labNeed", "");
        PartsView::setText(*row, "labOwn", countText(static_cast<double>(b.num)), PartsView::qualityColour(b.iconbg));
    }
}

// Makes buttons, panels and title follow tab_, which must be 1 to 3 because it indexes the titles
// as tab_ - 1. The button of the open tab is dimmed and takes no touches, so it can't be chosen
// again.
void PartsReinforceAndTransform::showTab() {
    const int titles[] = {kReinforceTitle, kTransformTitle, kEvolutionText};
    PartsView::setText(*this, "labTitle", TT(titles[tab_ - 1]).text());
    const char* tabs[] = {"btnTabReinforce", "btnTabTransform", "btnTabEvolution"};
    const char* panels[] = {"pnlReinforce", "pnlTransform", "pnlEvolution"};
    for (int k = 0; k < 3; ++k) {
        const bool lit = k + 1 == tab_;
        if (auto b = child<engine::ui::Button>(tabs[k])) {
            b->setBright(!lit);
            b->setTouchEnabled(!lit);
        }
        if (auto n = child(panels[k])) n->setVisible(lit);
    }
}

// A part that can't evolve gets a notice and the current tab stays, since tab_ is set only after
// the test. The evolution panel is drawn on each opening, so it shows part_ and the item counts as
// they are then.
void PartsReinforceAndTransform::switchTab(int tab) {
    if (tab < 1 || tab > 3) return;
    if (tab == 3) {
        if (!parts::canEvolve(part_)) return PartsView::notice(kNoEvolutionText);
        drawEvolution();
    }
    tab_ = tab;
    showTab();
}

// Sets the flag and the box together, so that what the player sees matches what transform() will
// send.
void PartsReinforceAndTransform::setGuarantee(bool on) {
    guarantee_ = on;
    if (auto box = child<engine::ui::CheckBox>(nodes::PartsReinforceAndTransform::chkGuarantee)) box->setSelected(on);
}

// Reads the text back from the drawn box by wrapping the same node again, so it gives what is on
// screen and not a fresh calculation.
std::string PartsReinforceAndTransform::rateLine() const {
    auto panel = child(nodes::PartsReinforceAndTransform::pnlReinforce);
    return panel ? PartsView::PartShowBox(
                       viewnodes::under(*panel, nodes::PartsReinforceAndTransform::PartShowBoxReinforce))
                       .rateText()
                 : std::string();
}

// Joins the two labels as they stand: a needed text of "10/" and an owned text of "4" give "10/4".
// A missing row gives an empty string.
std::string PartsReinforceAndTransform::rowText(const std::string& row) const {
    auto node = child(row);
    if (!node) return {};
    auto need = under<engine::ui::Text>(*node, nodes::PartsReinforceAndTransform::labNeed);
    auto own = under<engine::ui::Text>(*node, nodes::PartsReinforceAndTransform::labOwn);
    return (need ? need->getString() : "") + (own ? own->getString() : "");
}

std::vector<std::string> PartsReinforceAndTransform::boxLines(const std::string& box) const {
    return PartsView::PartShowBox(child(box)).lines();
}

// The rate is looked up again because the refusal depends on it as well as on the charms already
// chosen. luck_ is passed as it is before the increase, and a refusal leaves it unchanged.
void PartsReinforceAndTransform::plus() {
    const auto* row = IH::getReinforceCfg(part_.part, part_.quality, part_.level);
    const int rate = row ? static_cast<int>(parts::number(*row, "rate")) : 0;
    if (const auto refusal = parts::plusRefusal(Player::instance(), rate, luck_)) return PartsView::notice(*refusal);
    ++luck_;
    drawReinforce();
}

// Keeps luck_ from going below zero, as it is sent to the server as the number of charms.
void PartsReinforceAndTransform::minus() {
    if (luck_ <= 0) return;
    --luck_;
    drawReinforce();
}

// The refusal test comes before showLoading, because without a request there would be no answer to
// take the loading screen down. For this action and for transform(), PartsLayer::onChanged removes
// it when the result arrives.
void PartsReinforceAndTransform::reinforce() {
    if (const auto refusal = parts::reinforceRefusal(Player::instance(), part_, luck_))
        return PartsView::notice(*refusal);
    LayerManager::showLoading();
    ProtoBuilder::sendC2SStrengthenSparePart(part_.instId, luck_);
}

void PartsReinforceAndTransform::transform() {
    if (const auto refusal = parts::transformRefusal(Player::instance(), part_, guarantee_))
        return PartsView::notice(*refusal);
    LayerManager::showLoading();
    // The guarantee travels as an item count, kGuaranteeCount or 0, and not as a flag.
    ProtoBuilder::sendC2SIncreaseStarSparePart(part_.instId, guarantee_ ? parts::kGuaranteeCount : 0);
}

// switchTab has already asked canEvolve before opening this tab, so what is tested here is the
// materials. The notice names the item that is short.
void PartsReinforceAndTransform::evolve() {
    if (const auto shortItem = parts::evolutionShortItem(Player::instance(), part_))
        return PartsView::notice(PartsView::textWith(kEvolutionShortText, std::vector<std::string>{*shortItem}));
    LayerManager::showLoading();
    ProtoBuilder::sendC2STransformSparePart(part_.instId);
}

// Takes the new details from Player, which must already hold them when the message handler runs.
// If the part is no longer found, the old copy is kept.
void PartsReinforceAndTransform::reread() {
    if (auto d = IH::getPartsDetail(Player::instance(), part_.instId)) part_ = std::move(*d);
}

void PartsReinforceAndTransform::close() {
    // Holds a reference for the length of the call, because removal from the parent may drop the
    // last other one while this method or a tap handler is still running.
    auto self = shared_from_this();
    removeFromParent(true);
}

void PartsReinforceAndTransform::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_SPAREPART_STRENGTHENED, &PartsReinforceAndTransform::onStrengthened, this);
    events_.on(svr::S2C_SPAREPART_INC_STAR_RESULT, &PartsReinforceAndTransform::onStar, this);
    events_.on(svr::S2C_SPAREPART_ADDED, &PartsReinforceAndTransform::onAdded, this);
    // The popup opens on the reinforce tab each time it enters the scene, whichever tab was shown
    // before.
    tab_ = 1;
    showTab();
}

void PartsReinforceAndTransform::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Expects the result first, with 1 for success, and the part's instId second; results for other
// parts are ignored. The charm choice returns to 0 after success and failure alike. part_ is
// reread before drawing, and the transform tab is redrawn too because it shows the same part.
void PartsReinforceAndTransform::onStrengthened(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.size() < 2 || args[1].asInt() != part_.instId) return;
    reread();
    PartsView::notice(args[0].asInt() == 1 ? kSucceededText : kFailedText);
    luck_ = 0;
    drawReinforce();
    drawTransform();
}

// Here the instId is the first argument, unlike in onStrengthened. luck_ is kept, and both tabs
// are redrawn because each shows the part and its item counts.
void PartsReinforceAndTransform::onStar(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty() || args[0].asInt() != part_.instId) return;
    reread();
    PartsView::notice(kStarText);
    drawReinforce();
    drawTransform();
}

// An evolved part arrives as an added part, so it is recognised by the quality in its PartsConfig
// row and not by comparing instId with part_. Messages without a part, parts without a config row
// and parts of other qualities leave the popup open.
void PartsReinforceAndTransform::onAdded(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    const auto added = args[0].isMessage() ? args[0].messageAs<proto::SparePartProto>() : nullptr;
    if (!added) return;
    const auto* row = GConfig::getConfig("PartsConfig").byKey(added->staticid());
    if (!row || static_cast<int>(parts::number(*row, "quality")) != kEvolvedQuality) return;
    LayerManager::removeLoading();
    // The notice is given the parent as its host, because this popup is removed on the next line
    // and would take a notice of its own with it.
    PartsView::notice(kEvolvedText, getParent() ? getParent()->shared_from_this() : nullptr);
    close();
}

}  // namespace korvane
