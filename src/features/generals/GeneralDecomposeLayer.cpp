/*
 * Shows what breaking up cards of one general yields and sends the request for it. The constructor
 * lays out the whole popup once from outputs_ and count_. confirm reads the player's cards again
 * at the tap and sends either the batch or the single request. The popup then stays open under the
 * loading state until a removal message arrives, and onRemoved closes it.
 */
#include "src/features/generals/GeneralDecomposeLayer.h"

#include <algorithm>

#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/GeneralDecomposeLayer.h"

namespace korvane::generals {
namespace {

constexpr TextId kGeneralDecomposeTitleText = txt::generals::Decompose,
                 kTipText = txt::generals::DecomposingGeneralGivesItems, kQuitText = txt::common::Cancel,
                 kSingleText = txt::generals::Decompose2, kBatchText = txt::generals::Decompose6;
constexpr TextId kNoFreeCardText = txt::generals::NoFreeCardGeneral, kDoneText = txt::generals::Decomposed;
constexpr int kBatchTypeByGeneral = 2;
constexpr float kColumnGap = 220, kItemSize = 90;

}  // namespace

// The clamp bounds what the batch mode shows: 350 available cards are counted as 200, and a
// negative number as 0.
GeneralDecomposeLayer::GeneralDecomposeLayer(std::int64_t staticId, bool batch, int available)
    : ViewClass("GeneralDecomposeLayer"),
      staticId_(staticId),
      batch_(batch),
      count_(std::clamp(available, 0, kBatchCap)),
      outputs_(InfoHelper::getGeneralDecomposeOutPut(staticId)) {
    if (auto t = child<engine::ui::Text>(nodes::GeneralDecomposeLayer::labTitle))
        t->setString(TT(kGeneralDecomposeTitleText).text());
    if (auto t = child<engine::ui::Text>(nodes::GeneralDecomposeLayer::labTip))
        t->setString(stringAutoWrap(TT(kTipText).text(), 400));
    if (auto b = child<engine::ui::Button>(nodes::GeneralDecomposeLayer::btnQuit))
        b->setTitleText(TT(kQuitText).text());
    // The batch title names the same count_ that multiplies the yields, so button and numbers
    // agree.
    if (auto b = child<engine::ui::Button>(nodes::GeneralDecomposeLayer::btnConfirm))
        b->setTitleText(batch_ ? TF(kBatchText, {count_}).text() : TT(kSingleText).text());

    // Outputs stand two to a row, rounded up: five outputs need (5 + 1) / 2 = 3 rows, and the
    // panel grows by 2 * 120 = 240. One row or none needs no growth.
    const int rows = static_cast<int>((outputs_.size() + 1) / 2);
    growth_ = rows > 1 ? kRowGap * static_cast<float>(rows - 1) : 0;
    if (auto panel = child<engine::ui::Widget>(nodes::GeneralDecomposeLayer::pnlBody)) {
        auto size = panel->getContentSize();
        panel->setSize({size.width, size.height + growth_});
        // The panel's children are laid out again for the new height before the output box is
        // filled.
        engine::ui::doLayout(*panel);
    }
    auto box = child(nodes::GeneralDecomposeLayer::outputBox);
    const auto counts = shownCounts();
    for (std::size_t i = 0; i < outputs_.size() && box; ++i) {
        const auto& out = outputs_[i];
        auto cell = engine::ui::Widget::create();
        cell->setName("output" + std::to_string(i + 1));
        // Even indexes go left and odd ones right, with rows going down: index 3 lands at (220,
        // -120).
        cell->setPosition(static_cast<float>(i % 2) * kColumnGap, -static_cast<float>(i / 2) * kRowGap);
        // A quality without a frame of its own gets the white one.
        auto frame = engine::ui::ImageView::create(std::string(UtilTools::ItemBg(out.quality).value_or("gWhite.png")));
        frame->setSize({kItemSize, kItemSize});
        cell->addChild(frame);
        auto icon = engine::ui::ImageView::create(out.icon);
        icon->setSize({kItemSize - 14, kItemSize - 14});
        cell->addChild(icon);
        auto name = engine::ui::Text::create(stringAutoWrap(out.name, 100), "", 20);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(kItemSize / 2 + 10, 14);
        cell->addChild(name);
        auto num = engine::ui::Text::create(std::to_string(counts[i]), "", 22);
        num->setName("labNum");
        num->setAnchorPoint({0, 0.5f});
        num->setPosition(kItemSize / 2 + 10, -18);
        num->setTextColor({40, 229, 40, 255});
        cell->addChild(num);
        box->addChild(cell);
    }
    // The general's card adds this popup to the scene itself, so it leaves through
    // removeFromParent and not by a layer name.
    onTap(nodes::GeneralDecomposeLayer::btnClose, [this] { removeFromParent(); });
    onTap(nodes::GeneralDecomposeLayer::btnQuit, [this] { removeFromParent(); });
    onTap(nodes::GeneralDecomposeLayer::btnConfirm, &GeneralDecomposeLayer::confirm);
}

std::vector<std::int64_t> GeneralDecomposeLayer::shownCounts() const {
    std::vector<std::int64_t> counts;
    // An output of 3 per card shows 120 for 40 cards in batch mode, and 3 in single mode, where
    // cardCount is 1.
    for (const auto& out : outputs_) counts.push_back(out.count * cardCount());
    return counts;
}

void GeneralDecomposeLayer::onEnter() {
    ViewClass::onEnter();
    // Single and batch removals end the same way, so one handler serves both messages until onExit
    // clears them.
    events_.on(svr::S2C_GENERAL_CARD_REMOVE, &GeneralDecomposeLayer::onRemoved, this);
    events_.on(svr::S2C_GENERAL_CARD_BATCH_REMOVE, &GeneralDecomposeLayer::onRemoved, this);
}

void GeneralDecomposeLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void GeneralDecomposeLayer::confirm() {
    const auto& player = Player::instance();
    const auto cards = PlayerRules::getGeneralsInfoByStaticId(player, static_cast<int>(staticId_));
    // With no card of this general left the tap does nothing and the popup stays open.
    if (cards.empty()) return;
    if (batch_) {
        LayerManager::showLoading();
        // The batch request names the general by its static id; neither card ids nor the count
        // shown go with it.
        ProtoBuilder::sendC2SBatchDecomposeGeneralCard(kBatchTypeByGeneral, static_cast<int>(staticId_));
        return;
    }
    // The first free card in list order is taken. Single mode has to name one card, so the
    // instance id is sent and not the static id that all cards of the general share.
    const auto free = std::find_if(cards.begin(), cards.end(),
                                   [](const auto& c) { return PlayerRules::isGeneralFree(c); });
    if (free == cards.end()) {
        LayerManager::createModal("Popup11", engine::Value::record({{"str", engine::Value(kNoFreeCardText)}}));
        return;
    }
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDecomposeGeneralCard(free->instid());
}

void GeneralDecomposeLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args&) {
    // Leaving the parent can drop the last reference to this popup while its own handler is still
    // running; self keeps it alive until the method returns.
    auto self = shared_from_this();
    LayerManager::createNotice({TT(kDoneText)});
    LayerManager::removeLoading();
    removeFromParent();
}

}  // namespace korvane::generals
