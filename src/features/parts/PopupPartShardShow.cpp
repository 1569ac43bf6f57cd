/*
 * Fills a card for one kind of shard from its own copy of the details and turns the player's taps
 * into a combine request, a trip to the chapters or a resolve preview. The labels are written
 * once, in the constructor, so the figures stay those of the moment it opened. The button's
 * caption and its action are worked out separately: the caption when the card is built, the action
 * by parts::combineChoice at the tap.
 */
#include "src/features/parts/PopupPartShardShow.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/features/parts/PartsViews.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/PopupPartShardShow.h"

namespace korvane {
namespace {

constexpr TextId kPopupPartShardShowTitleText = txt::equipment::EquipmentShard,
                 kPopupPartShardShowCountText = txt::dialogs::X, kPopupPartShardShowOwnedText = txt::equipment::Owned,
                 kUniversalText = txt::parts::UniversalShards, kGetText = txt::equipment::Get,
                 kCombineText = txt::equipment::Combine, kPopupPartShardShowResolveText = txt::generals::Decompose2,
                 kAskText = txt::parts::CombineUsingUniversalShards;
constexpr int kPopupPartShardShowVentureChapters = 2;
// The first is the width the description wraps at; the second is the total by which the plate
// behind the count is wider than its text.
constexpr float kPopupPartShardShowDescWidth = 280, kCountPadding = 6;

}  // namespace

PopupPartShardShow::PopupPartShardShow(const parts::ItemDetail& shard)
    : ViewClass("PopupPartShardShow"), shard_(shard) {
    const auto& p = Player::instance();
    // The universal shard gets a plain count without the prefix, no universal line and never the
    // combine caption.
    const bool universal = shard_.id == parts::COMMON_SHARD_ID;
    const Rgb colour = PartsView::qualityColour(shard_.iconbg);
    PartsView::setText(*this, "labTitle", TT(kPopupPartShardShowTitleText).text());
    PartsView::drawFrame(child(nodes::PopupPartShardShow::imgFrame), "imgIcon", shard_.iconbg, shard_.icon,
                         shard_.isEffect == 1);
    PartsView::setText(*this, "labName", shard_.name, colour);
    const std::string count = UtilTools::resFormat(static_cast<double>(shard_.num));
    PartsView::setText(*this, "labCount", universal ? count : TT(kPopupPartShardShowCountText).text() + count, colour);
    // Must follow the setting of labCount, because the plate takes its width from the finished
    // text. A text 40 wide gives a plate of 46 with the text placed at x 23; the height stays as
    // laid out.
    if (auto bg = child<engine::ui::ImageView>(nodes::PopupPartShardShow::imgCountBg))
        if (auto t = child<engine::ui::Text>(nodes::PopupPartShardShow::labCount)) {
            const auto size = bg->getContentSize();
            bg->setSize({t->getContentSize().width + kCountPadding, size.height});
            t->setPosition(bg->getContentSize().width / 2, size.height / 2);
        }
    PartsView::setText(*this, "labOwned", TT(kPopupPartShardShowOwnedText).text());
    PartsView::setText(*this, "labOwnedNum", std::to_string(shard_.num), CLR::GREEN);
    // Both nodes are declared first and tested together, so a layout that lacks either label skips
    // the call.
    if (auto a = child(nodes::PopupPartShardShow::labOwned), b = child(nodes::PopupPartShardShow::labOwnedNum); a && b)
        UtilTools::resetLabelPos(a, b);
    PartsView::setText(*this, "labDesc", stringAutoWrap(shard_.desc, kPopupPartShardShowDescWidth));
    for (NodeName name : {nodes::PopupPartShardShow::labUniversal, nodes::PopupPartShardShow::labUniversalNum})
        if (auto n = child(name)) n->setVisible(!universal);
    PartsView::setText(*this, "labUniversal", TT(kUniversalText).text() + ":");
    PartsView::setText(*this, "labUniversalNum", std::to_string(parts::universalShards(p, shard_.id)));
    if (auto a = child(nodes::PopupPartShardShow::labUniversal), b = child(nodes::PopupPartShardShow::labUniversalNum);
        a && b)
        UtilTools::resetLabelPos(a, b);
    if (auto b = child<engine::ui::Button>(nodes::PopupPartShardShow::btnResolve))
        b->setTitleText(TT(kPopupPartShardShowResolveText).text());
    if (auto b = child<engine::ui::Button>(nodes::PopupPartShardShow::btnGet)) {
        // The order of the tests matters: shardNeed() is asked only with a filled prop1 and
        // dereferenced only once it has given a value. With a need of 50, 40 shards and 10
        // universal ones reach it and the caption is Combine; with 9 universal ones it is Get.
        const bool combine = !universal && !shard_.prop1.empty() && parts::shardNeed(shard_.prop1) &&
                             shard_.num + parts::universalShards(p, shard_.id) >= *parts::shardNeed(shard_.prop1);
        b->setTitleText(TT(combine ? kCombineText : kGetText).text());
    }
    onTap(nodes::PopupPartShardShow::btnClose, [this] { close(); });
    onTap(nodes::PopupPartShardShow::btnResolve, &PopupPartShardShow::previewResolve);
    onTap(nodes::PopupPartShardShow::btnGet, [this] { get(); });
}

// Reads the caption back from the button instead of working it out again, so it matches what is on
// screen; empty if the layout has no such button.
std::string PopupPartShardShow::getTitle() const {
    auto b = child<engine::ui::Button>(nodes::PopupPartShardShow::btnGet);
    return b ? b->getTitleText() : std::string();
}

bool PopupPartShardShow::universalLineShown() const {
    auto n = child(nodes::PopupPartShardShow::labUniversal);
    return n && n->isVisible();
}

// Decides anew at the tap from the current player, but with the card's own copy of the shard. The
// id is copied out first because the confirm callback below may run after the card is gone.
void PopupPartShardShow::get() {
    const auto choice = parts::combineChoice(Player::instance(), shard_);
    const int id = shard_.id;
    switch (choice.kind) {
        case parts::CombineChoice::Kind::Combine:
            LayerManager::showLoading();
            ProtoBuilder::sendC2SCombineSparePart(id, false);
            return close();
        case parts::CombineChoice::Kind::AskUniversal: {
            MessageBox::Params params;
            // The text has two places for the same number, the universal shards that would be used
            // up.
            params.str = engine::Value(
                PartsView::textWith(kAskText, std::vector<int>{choice.universalUsed, choice.universalUsed}));
            params.btnVisible = true;
            // Weak on purpose: the box becomes a child of this card and holds the callback, so a
            // shared pointer would make the two keep each other alive.
            std::weak_ptr<engine::Node> self = shared_from_this();
            params.sureCall = [id, self] {
                LayerManager::showLoading();
                ProtoBuilder::sendC2SCombineSparePart(id, true);
                // If the card has gone meanwhile, the request has still been sent and only the
                // closing is skipped.
                if (auto card = std::static_pointer_cast<PopupPartShardShow>(self.lock())) card->close();
            };
            addChild(MessageBox::create(std::move(params)));
            return;
        }
        case parts::CombineChoice::Kind::Venture:
            // The new layer opens first. Removing the warehouse comes last because the warehouse
            // hosts this card, which may go with it, so no member is touched afterwards.
            openOnPage("ChapterLayer", kPopupPartShardShowVentureChapters, engine::Value::record({}));
            LayerManager::removeLayer("PartsWarehouseLayer");
            return;
    }
}

// Resolving needs the warehouse as parent. Under any other parent, or none, no preview appears and
// the card just closes.
void PopupPartShardShow::previewResolve() {
    auto warehouse = std::dynamic_pointer_cast<PartsWarehouseLayer>(getParent() ? getParent()->shared_from_this()
                                                                                : nullptr);
    // A local copy, since the warehouse calls below may release this card and shard_ with it.
    const auto shard = shard_;
    if (warehouse) {
        warehouse->showPopupShardResolvePreview(shard);
        warehouse->shutPopupPartShardShow();
    } else {
        close();
    }
}

void PopupPartShardShow::close() {
    // A second call, when the card has already been taken off, ends here.
    if (!getParent()) return;
    // Holds the card until this function returns, as the parent's reference may be the last one.
    auto self = shared_from_this();
    removeFromParent(true);
}

}  // namespace korvane
