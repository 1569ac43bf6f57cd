/*
 * Shows what resolving one part or a number of shards gives back, and sends the request. The part
 * and shard constructors run the shared one first, then hand their refunds to build, which places
 * one entry per refund and stretches the window to fit. For shards the slider sets chosen_, by
 * which showCounts multiplies the refunds. resolve closes the preview without waiting for the
 * server's answer.
 */
#include "src/features/parts/PopupPartResolvePreview.h"

#include <cmath>

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsViews.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopupPartResolvePreview.h"

namespace korvane {
namespace {

using PartsView::under;
namespace IH = parts::InfoHelper;

constexpr TextId kPopupPartResolvePreviewTitleText = txt::parts::Resolve,
                 kResolveTipText = txt::generals::DecomposingGeneralGivesItems, kQuitText = txt::common::Cancel,
                 kResolveText = txt::generals::Decompose2, kPopupPartResolvePreviewCountText = txt::dialogs::Owned,
                 kNothingChosenText = txt::parts::ChooseLeastOneShard;
constexpr float kPopupPartResolvePreviewTipWidth = 450, kResolveTitleWidth = 100, kNameWrap = 140, kNameFit = 104;
constexpr float kOddX = 150, kEvenX = 390, kRowStep = 120;

}  // namespace

PopupPartResolvePreview::PopupPartResolvePreview() : ViewClass("PopupPartResolvePreview") {
    PartsView::setText(*this, "labTitle", TT(kPopupPartResolvePreviewTitleText).text());
    PartsView::setText(*this, "labTip", stringAutoWrap(TT(kResolveTipText).text(), kPopupPartResolvePreviewTipWidth));
    if (auto b = child<engine::ui::Button>(nodes::PopupPartResolvePreview::btnQuit))
        b->setTitleText(TT(kQuitText).text());
    if (auto b = child<engine::ui::Button>(nodes::PopupPartResolvePreview::btnResolve)) {
        b->setTitleText(TT(kResolveText).text());
        UtilTools::btnTitleInWidth(b, kResolveTitleWidth);
    }
    for (auto node : {nodes::PopupPartResolvePreview::btnClose, nodes::PopupPartResolvePreview::btnQuit})
        onTap(node, [this] { close(); });
    onTap(nodes::PopupPartResolvePreview::btnResolve, [this] { resolve(); });
}

// A part has no count to choose, so the slider and its label are hidden; shard_ stays empty, which
// makes setPercent do nothing.
PopupPartResolvePreview::PopupPartResolvePreview(const parts::PartDetail& part) : PopupPartResolvePreview() {
    part_ = part;
    for (NodeName name : {nodes::PopupPartResolvePreview::slider, nodes::PopupPartResolvePreview::labCount})
        if (auto n = child(name)) n->setVisible(false);
    build(IH::getPartResolveRefunds(part.part, part.quality, part.level, part.star));
}

PopupPartResolvePreview::PopupPartResolvePreview(const parts::ItemDetail& shard) : PopupPartResolvePreview() {
    shard_ = shard;
    // Starts at the most one request may resolve, matching the slider's 100 percent. chosen_ must
    // be set before build, which already shows the multiplied counts.
    most_ = parts::shardResolveMost(shard.num);
    chosen_ = most_;
    if (auto s = child<engine::ui::Slider>(nodes::PopupPartResolvePreview::slider)) {
        s->setPercent(100);
        s->addEventListener([this](engine::ui::Slider* slider, engine::ui::Slider::EventType type) {
            if (type == engine::ui::Slider::EventType::PercentChanged) setPercent(slider->getPercent());
        });
    }
    build({IH::getShardResolveRefunds(shard)});
}

void PopupPartResolvePreview::build(std::vector<parts::Refund> refunds) {
    refunds_ = std::move(refunds);
    auto first = child(nodes::PopupPartResolvePreview::entry1);
    auto root = child(nodes::PopupPartResolvePreview::root);
    // Two refunds share a row, rounded up: 5 refunds make 3 rows, and the window grows by 2 times
    // 120, which is 240.
    const std::size_t rows = (refunds_.size() + 1) / 2;
    const float grow = rows > 1 ? kRowStep * static_cast<float>(rows - 1) : 0;
    if (root && grow > 0) {
        // The window grows downwards: everything in it moves up by the growth.
        auto size = root->getContentSize();
        root->setContentSize({size.width, size.height + grow});
        for (const auto& c : root->getChildren())
            if (c->getName() != "btnQuit" && c->getName() != "btnResolve" && c->getName() != "slider" &&
                c->getName() != "labCount")
                c->setPositionY(c->getPosition().y + grow);
    }
    if (!first) return;
    // Read after the move above, so the rows start from where entry1 stands now.
    const engine::Vec2 origin = first->getPosition();
    for (std::size_t k = 0; k < refunds_.size(); ++k) {
        // Later entries are cloned from entry1 after it has been filled, so each clone needs its
        // own frame, name and count written.
        engine::NodePtr entry = k == 0 ? first : first->clone();
        if (k > 0 && first->getParent()) first->getParent()->addChild(entry);
        // Odd indexes stand on the right, even ones on the left, and the first keeps the layout's
        // x. Index 3 gets x 390, one row (120) below the first.
        const float x = k == 0 ? origin.x : (k % 2 == 1 ? kEvenX : kOddX);
        entry->setPosition({x, origin.y - kRowStep * static_cast<float>(k / 2)});
        const auto& r = refunds_[k];
        PartsView::drawFrame(under(*entry, nodes::PopupPartResolvePreview::imgFrame), "imgIcon", r.quality, r.icon,
                             false);
        if (auto name = under<engine::ui::Text>(*entry, nodes::PopupPartResolvePreview::labName)) {
            name->setString(stringAutoWrap(r.name, kNameWrap));
            name->setTextColor(PartsView::color4(PartsView::qualityColour(r.quality)));
            UtilTools::scaleInWidth(name, kNameFit);
        }
        // Keeps the order of refunds_, since showCounts pairs the two by index.
        entries_.push_back(entry);
    }
    // With no refunds entry1 was never filled, so it is hidden.
    first->setVisible(!refunds_.empty());
    showCounts();
}

// A refund of 3 with 20 chosen is shown as 60.
void PopupPartResolvePreview::showCounts() {
    for (std::size_t k = 0; k < entries_.size(); ++k)
        PartsView::setText(*entries_[k], "labNum", "+" + UtilTools::resFormat(refunds_[k].num * chosen_));
    if (shard_)
        PartsView::setText(*this, "labCount",
                           TT(kPopupPartResolvePreviewCountText).text() + ":" + std::to_string(chosen_));
}

// Sets the slider too, so a call that did not come from it leaves slider and count in step.
void PopupPartResolvePreview::setPercent(int percent) {
    if (!shard_) return;
    chosen_ = parts::shardResolveCount(percent, most_);
    if (auto s = child<engine::ui::Slider>(nodes::PopupPartResolvePreview::slider)) s->setPercent(percent);
    showCounts();
}

// Entries without a labNum are passed over, so the result can be shorter than entries_.
std::vector<std::string> PopupPartResolvePreview::counts() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (auto t = under<engine::ui::Text>(*e, nodes::PopupPartResolvePreview::labNum)) out.push_back(t->getString());
    return out;
}

std::vector<engine::Vec2> PopupPartResolvePreview::positions() const {
    std::vector<engine::Vec2> out;
    for (const auto& e : entries_) out.push_back(e->getPosition());
    return out;
}

float PopupPartResolvePreview::height() const {
    auto root = child(nodes::PopupPartResolvePreview::root);
    return root ? root->getContentSize().height : 0;
}

void PopupPartResolvePreview::resolve() {
    if (part_) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SDecomposeSparePart(part_->instId);
    } else if (chosen_ <= 0) {
        // The notice goes on the parent, because this popup closes below and would take a notice
        // of its own with it.
        PartsView::notice(kNothingChosenText, getParent() ? getParent()->shared_from_this() : nullptr);
    } else {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SDecomposeSpareShard(shard_->id, chosen_);
    }
    // Closes even when nothing was chosen. Leaving the scene ends this popup's subscription, so
    // the loading screen must be removed by another listener, such as the warehouse.
    close();
}

// The local pointer keeps the object alive while the parent drops what may be the last reference.
// The object may be gone once this returns, so callers must do it last.
void PopupPartResolvePreview::close() {
    auto self = shared_from_this();
    removeFromParent(true);
}

void PopupPartResolvePreview::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_SPAREPART_REMOVED, &PopupPartResolvePreview::onRemoved, this);
}

void PopupPartResolvePreview::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// The event is not compared with part_, so the removal of any part closes the preview.
void PopupPartResolvePreview::onRemoved(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    if (getParent()) close();
}

}  // namespace korvane
