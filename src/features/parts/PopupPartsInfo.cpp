/*
 * Shows one owned part, with a better one for the same slot and tank type below it when there is
 * one, and turns the buttons into requests or follow-up windows. The constructor reads both parts
 * from Player once; the opener may then adjust the card with setCanResolve() and showUndress().
 * While the card is on stage, a dressed event closes it, since its contents are not read again. If
 * the instance id finds no part, the captions still appear but the part's actions do nothing.
 */
#include "src/features/parts/PopupPartsInfo.h"

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsReinforceAndTransform.h"
#include "src/features/parts/PartsViews.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/core/model/Player.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopupPartsInfo.h"

namespace korvane {
namespace {

namespace IH = parts::InfoHelper;

constexpr TextId kPopupPartsInfoTitleText = txt::parts::Part, kPopupPartsInfoResolveText = txt::generals::Decompose2,
                 kReinforceText = txt::parts::Reinforce2, kTransformText = txt::production::Refit,
                 kDressText = txt::parts::Fit, kUndressText = txt::parts::TakeOff,
                 kEvolutionText = txt::generals::Advance2, kExchangeText = txt::equipment::Change,
                 kScoreText = txt::parts::Score2, kTypeText = txt::parts::TankType, kStarText = txt::parts::Star2,
                 kLevelText = txt::parts::Level2, kSlotClosedText = txt::parts::SlotOpensPlayerLevel2;
// The first is the width at which the second block's name wraps; the second is the height taken
// off the card when that block is not shown.
constexpr float kBestNameWidth = 110, kGrowBy = 240;

}  // namespace

PopupPartsInfo::PopupPartsInfo(int, int instId, bool compare) : ViewClass("PopupPartsInfo") {
    const auto& p = Player::instance();
    part_ = IH::getPartsDetail(p, instId);
    // best_ is filled only after a better part has been confirmed, and the rest of the class takes
    // a filled best_ to mean that two parts are compared. With no part_ the test stops at once and
    // best_ stays empty.
    if (part_ && compare && IH::isThereBetterPart(p, &*part_, part_->part, part_->tankType))
        best_ = IH::getBestPartForSlot(p, part_->part, part_->tankType);
    PartsView::setText(*this, "labTitle", TT(kPopupPartsInfoTitleText).text());
    for (const auto& [name, text] : {std::pair{nodes::PopupPartsInfo::btnResolve, kPopupPartsInfoResolveText},
                                     std::pair{nodes::PopupPartsInfo::btnReinforce, kReinforceText},
                                     std::pair{nodes::PopupPartsInfo::btnTransform, kTransformText},
                                     std::pair{nodes::PopupPartsInfo::btnDress, kDressText},
                                     std::pair{nodes::PopupPartsInfo::btnEvolution, kEvolutionText},
                                     std::pair{nodes::PopupPartsInfo::btnExchange, kExchangeText}})
        if (auto b = child<engine::ui::Button>(name)) b->setTitleText(TT(text).text());
    if (part_) drawBlock(1, *part_);
    // Follows what was found, not the compare argument: a comparison asked for without a better
    // part gets the short, single layout.
    const bool comparing = best_.has_value();
    if (comparing) drawBlock(2, *best_);
    for (NodeName name : {nodes::PopupPartsInfo::block2, nodes::PopupPartsInfo::imgArrow})
        if (auto n = child(name)) n->setVisible(comparing);
    if (auto arrow = child(nodes::PopupPartsInfo::imgArrow))
        arrow->setRotation(90);  // from the first block down to the second
    if (!comparing) {
        // Without the second block the card is shorter: the first block moves down into its place.
        if (auto block = child(nodes::PopupPartsInfo::block1)) block->setPositionY(block->getPosition().y - kGrowBy);
        // Title and close button are placed from the bottom edge, so they must drop by as much as
        // the top does. A root 700 high with its title at 660 becomes 460 and 420, and the title
        // stays 40 below the top.
        if (auto root = child(nodes::PopupPartsInfo::poproot)) {
            auto size = root->getContentSize();
            root->setContentSize({size.width, size.height - kGrowBy});
            for (NodeName name : {nodes::PopupPartsInfo::labTitle, nodes::PopupPartsInfo::btnClose})
                if (auto n = child(name)) n->setPositionY(n->getPosition().y - kGrowBy);
        }
    }
    if (auto b = child(nodes::PopupPartsInfo::btnExchange)) b->setVisible(comparing);
    if (auto b = child(nodes::PopupPartsInfo::btnEvolution)) b->setVisible(hasEvolution());
    onTap(nodes::PopupPartsInfo::btnClose, [this] { close(); });
    onTap(nodes::PopupPartsInfo::btnResolve, &PopupPartsInfo::previewResolve);
    // The numbers given to openUpgrade() here and below are tabs of the upgrade window: 1
    // reinforce, 2 transform, 3 evolution.
    onTap(nodes::PopupPartsInfo::btnReinforce, [this] {
        if (part_) openUpgrade(1);
    });
    onTap(nodes::PopupPartsInfo::btnTransform, [this] {
        if (part_) openUpgrade(2);
    });
    onTap(nodes::PopupPartsInfo::btnEvolution, [this] {
        if (part_) openUpgrade(3);
    });
    onTap(nodes::PopupPartsInfo::btnDress, &PopupPartsInfo::dressOrUndress);
    onTap(nodes::PopupPartsInfo::btnExchange, &PopupPartsInfo::wearBest);
}

// The quality has to match exactly, so a higher one does not qualify, while the star is a minimum.
bool PopupPartsInfo::hasEvolution() const {
    return part_ && part_->quality == parts::kEvolvingQuality && part_->star >= parts::kEvolutionStar;
}

bool PopupPartsInfo::hasExchange() const { return best_.has_value(); }

// The layout names the nodes of both blocks alike but for a final 1 or 2, so k picks the block:
// "imgFrame1", "labName2".
void PopupPartsInfo::drawBlock(int k, const parts::PartDetail& part) {
    const std::string n = std::to_string(k);
    auto frame = child("imgFrame" + n);
    PartsView::drawFrame(frame, "imgIcon" + n, part.quality, part.icon, part.isEffect == 1);
    if (auto star = child("imgStarBg" + n)) {
        // A part with 0 stars shows no badge; its number is still written into the hidden label.
        star->setVisible(part.star > 0);
        PartsView::setText(*star, "labStar" + n, std::to_string(part.star));
    }
    const Rgb colour = PartsView::qualityColour(part.quality);
    if (frame) UtilTools::createSpecsNode(UtilTools::levelText(part.level), colour, frame);
    PartsView::setText(*this, "labName" + n, k == 2 ? stringAutoWrap(part.name, kBestNameWidth) : part.name, colour);
    // The score comes first, then as many stat lines as the part has, then tank type, star and
    // level. Those last three therefore have no fixed index from the front.
    std::vector<std::string> lines{TT(kScoreText).text() + ":" + parts::numberText(part.score)};
    for (auto& l : PartsView::statLines(part, true)) lines.push_back(std::move(l));
    lines.push_back(TT(kTypeText).text() + ":" + TT(parts::tankTypeNameText(part.tankType)).text());
    lines.push_back(TT(kStarText).text() + ":" + std::to_string(part.star));
    lines.push_back(TT(kLevelText).text() + ":" + std::to_string(part.level));
    std::string joined;
    // The break goes before each line but the first, so the text has no empty last line when
    // lines() splits it again.
    for (const auto& l : lines) joined += (joined.empty() ? "" : "\n") + l;
    PartsView::setText(*this, "labLines" + n, joined);
}

// Splits the text on screen at the breaks drawBlock() put in. For a block that was not drawn this
// gives whatever the layout's label holds, and for a missing label an empty list.
std::vector<std::string> PopupPartsInfo::lines(int block) const {
    auto t = child<engine::ui::Text>("labLines" + std::to_string(block));
    return t ? UtilTools::stringSplit(t->getString(), '\n') : std::vector<std::string>{};
}

// The flag is kept besides the button's state because previewResolve() tests it too. Returns the
// card so that calls can be chained.
PopupPartsInfo& PopupPartsInfo::setCanResolve(bool on) {
    canResolve_ = on;
    if (auto b = child<engine::ui::Button>(nodes::PopupPartsInfo::btnResolve)) {
        b->setEnabled(on);
        b->setBright(on);
    }
    return *this;
}

// Changes both the caption and what dressOrUndress() will send. Nothing in the class switches it
// back, so a card stays in take-off mode.
PopupPartsInfo& PopupPartsInfo::showUndress() {
    undress_ = true;
    if (auto b = child<engine::ui::Button>(nodes::PopupPartsInfo::btnDress)) b->setTitleText(TT(kUndressText).text());
    return *this;
}

// The opening level itself is enough: for a slot that opens at 20, a player at 20 passes and one
// at 19 gets the notice and false. The notice is handed the parent, not the card, which matters to
// wearBest(), where the card closes right after a refusal.
bool PopupPartsInfo::slotOpen(const parts::PartDetail& part) {
    const int level = parts::slotOpenLevel(part.part);
    if (level <= parts::playerLevel(Player::instance())) return true;
    auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
    PartsView::notice(PartsView::textWith(kSlotClosedText, std::vector<int>{level}), parent);
    return false;
}

// The window goes to the card's parent, so it stays when the card closes at the end. Without a
// parent nothing opens.
void PopupPartsInfo::openUpgrade(int tab) {
    auto parent = getParent();
    if (!part_ || !parent) return;
    auto window = std::make_shared<PartsReinforceAndTransform>(*part_);
    parent->addChild(window);
    // Tab 1 is taken to be the one a new window starts on, so only the others need a switch.
    if (tab != 1) window->switchTab(tab);
    close();
}

// Does nothing, and leaves the card open, when resolving is barred or the parent is not the
// warehouse.
void PopupPartsInfo::previewResolve() {
    if (!part_ || !canResolve_) return;
    auto warehouse = std::dynamic_pointer_cast<PartsWarehouseLayer>(getParent() ? getParent()->shared_from_this()
                                                                                : nullptr);
    if (!warehouse) return;
    // Copied out because the warehouse calls below may release the card that owns part_.
    const auto detail = *part_;
    warehouse->showPopupPartResolvePreview(detail);
    warehouse->shutPopupPartsInfo();
}

// Taking off needs no level check; fitting must pass slotOpen() first. The card stays open after
// the request, and onDressed() closes it when the event arrives.
void PopupPartsInfo::dressOrUndress() {
    if (!part_) return;
    if (undress_) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SUnDressSparePart(part_->instId);
    } else if (slotOpen(*part_)) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SDressSparePart(part_->instId);
    }
}

// Sends the better part's id, not the shown one's. The card closes in either case, even when the
// slot is still shut and nothing was sent.
void PopupPartsInfo::wearBest() {
    if (!part_) return;
    if (best_ && slotOpen(*best_)) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SDressSparePart(best_->instId);
    }
    close();
}

void PopupPartsInfo::close() {
    auto self = shared_from_this();  // alive until the handler that closes it returns
    removeFromParent(true);
}

void PopupPartsInfo::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_SPAREPART_DRESSED, &PopupPartsInfo::onDressed, this);
}

void PopupPartsInfo::onExit() {
    // The subscription was made with a plain this, so it has to end before the card can be
    // destroyed.
    events_.clear();
    ViewClass::onExit();
}

// The arguments are not read: a dressed event for any part closes the card.
void PopupPartsInfo::onDressed(EventDispatcher&, const EventDispatcher::Args&) {
    if (getParent()) close();
}

}  // namespace korvane
