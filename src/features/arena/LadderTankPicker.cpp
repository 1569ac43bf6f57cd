/*
 * Builds a grid of tank cells from the layout's sample cell and lets the player take a count from
 * one of them. Cell taps, the plus and minus buttons and the slider change count_ and then call
 * refresh(), which writes it back to the labels, slider and buttons. tapCell() also sets the
 * chosen id and the upper limit most_, so a cell has to be selected before the count can move.
 * ok() packs the choice into a message, closes the picker and calls the receiver.
 */
#include "src/features/arena/LadderTankPicker.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/arena/ArenaNodes.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/LadderTankPicker.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;

constexpr int kPerRow = 3;

using arena::setText;

// Read afresh each time: the leadership level may change while the picker is open.
int slotMaximum() { return PlayerRules::getMaxUnitCountPerSlot(Player::instance()); }

void enable(const std::shared_ptr<engine::ui::Widget>& w, bool on) {
    if (!w) return;
    w->setEnabled(on);
    w->setBright(on);
}

}  // namespace

std::shared_ptr<LadderTankPicker> LadderTankPicker::create(const std::map<int, int>& freeUnits, int slot,
                                                           Receiver receiver) {
    return std::make_shared<LadderTankPicker>(freeUnits, slot, std::move(receiver));
}

LadderTankPicker::LadderTankPicker(const std::map<int, int>& freeUnits, int slot, Receiver receiver)
    : ViewClass("LadderTankPicker"), slot_(slot), receiver_(std::move(receiver)) {
    for (auto node : {nodes::LadderTankPicker::btnClose, nodes::LadderTankPicker::btnCancel})
        onTap(node, [this] { close(); });
    onTap(nodes::LadderTankPicker::btnSub, [this] { add(-1); });
    onTap(nodes::LadderTankPicker::btnAdd, [this] { add(1); });
    onTap(nodes::LadderTankPicker::btnOk, [this] { ok(); });
    setText(child(nodes::LadderTankPicker::labTitle).get(), TT(txt::army::ChooseTanks).text());
    setText(child(nodes::LadderTankPicker::btnCancel).get(), TT(txt::common::Cancel).text());
    setText(child(nodes::LadderTankPicker::btnOk).get(), TT(txt::settings::Confirm).text());
    setText(child(nodes::LadderTankPicker::labCount).get(), TT(txt::dialogs::Owned).text());
    setText(child(nodes::LadderTankPicker::labTanks).get(), "0");
    if (auto slider = child<engine::ui::Slider>(nodes::LadderTankPicker::Slider)) {
        // Set before the listener is added, so this starting value cannot reach onSliderMoved().
        slider->setPercent(0);
        slider->addEventListener([this](engine::ui::Slider* s, engine::ui::Slider::EventType t) {
            if (t == engine::ui::Slider::EventType::PercentChanged) onSliderMoved(s->getPercent());
        });
    }

    auto list = child<engine::ui::ListView>(nodes::LadderTankPicker::lvTanks);
    std::shared_ptr<engine::ui::Widget> model;
    if (list && !list->getItems().empty()) {
        model = std::dynamic_pointer_cast<engine::ui::Widget>(list->getItems().front()->cloneWidget());
        list->removeAllItems();
    }
    if (!list || !model) engine::log().warn("LadderTankPicker: the layout has no tank list or no cell");
    std::shared_ptr<engine::ui::Layout> row;
    int k = 0;
    for (const auto& [id, available] : freeUnits) {
        if (!list || !model) break;
        const int r = k / kPerRow + 1, col = k % kPerRow + 1;
        const auto size = model->getContentSize();
        if (col == 1) {
            row = engine::ui::Layout::create();
            // Three cells and the four gaps of 10 around them: a cell 100 wide gives a row of 340.
            row->setContentSize({size.width * kPerRow + 10 * (kPerRow + 1), size.height + 8});
            list->pushBackCustomItem(row);
        }
        auto node = std::dynamic_pointer_cast<engine::ui::Widget>(model->cloneWidget());
        // The fifth tank (k = 4) gets r = 2 and col = 2, so index 22. Columns stop at 3, so no two
        // cells share an index.
        const int index = r * 10 + col;
        node->setTag(index);
        node->setPosition({10 + static_cast<float>(col - 1) * (size.width + 10), 4});
        const auto* tank = tableRows<TankPropertyConfigRow>().of(GConfig::getTankProperty(id));
        if (!tank) engine::log().warn("LadderTankPicker: tank {} has no TankPropertyConfig row", id);
        if (auto* icon = dynamic_cast<engine::ui::ImageView*>(node->getChildByName("imgIcon").get()))
            icon->loadTexture(tank ? tank->icon : std::string(), engine::ui::ImageSource::Frame);
        auto* name = dynamic_cast<engine::ui::Text*>(node->getChildByName("labName").get());
        if (name) {
            name->setString(tank ? tank->name : std::string());
            const std::int64_t colour = tank ? tank->color : 0;
            if (auto c = UtilTools::TankQuality(colour)) name->setTextColor({c->r, c->g, c->b, 255});
        }
        setText(node->getChildByName("labTotal").get(), std::to_string(available));
        if (auto n = node->getChildByName("labChoose")) n->setVisible(false);
        if (auto n = node->getChildByName("imgShadow")) n->setVisible(false);
        // Captures the index and not a pointer into cells_, whose elements move as it grows.
        korvane::onTap(*node, [this, index] { tapCell(index); });
        row->addChild(node);
        cells_.push_back({index, id, available, node});
        ++k;
    }

    // The map is ordered by id, so the cell selected at the start holds the lowest tank id.
    // Without cells, refresh() runs with count_ and most_ at 0 and disables OK as well.
    if (find(11)) {
        tapCell(11);
        return;
    }
    enable(child<engine::ui::Widget>(nodes::LadderTankPicker::btnSub), false);
    enable(child<engine::ui::Widget>(nodes::LadderTankPicker::btnAdd), false);
    refresh();
}

// The pointer goes into cells_, which is filled in the constructor and not changed afterwards.
const LadderTankPicker::Cell* LadderTankPicker::find(int index) const {
    for (const auto& c : cells_)
        if (c.index == index) return &c;
    return nullptr;
}

engine::ui::Widget* LadderTankPicker::cell(int index) const {
    const Cell* c = find(index);
    return c ? c->node.get() : nullptr;
}

void LadderTankPicker::select(int index) {
    const int most = slotMaximum();
    for (const auto& c : cells_) {
        const bool on = c.index == index;
        // With 120 free and a slot maximum of 50 the selected cell shows 70 left and 50 chosen;
        // the other cells get their full count back.
        setText(c.node->getChildByName("labTotal").get(),
                std::to_string(on ? std::max(c.available - most, 0) : c.available));
        if (auto n = c.node->getChildByName("labChoose")) {
            n->setVisible(on);
            if (on) setText(n.get(), std::to_string(std::min(most, c.available)));
        }
        if (auto n = c.node->getChildByName("imgShadow")) n->setVisible(on);
        // The selected cell takes no touches, so a second tap on it cannot reset a reduced count
        // to the maximum.
        c.node->setTouchEnabled(!on);
    }
    selected_ = find(index) ? index : 0;
}

void LadderTankPicker::tapCell(int index) {
    const Cell* c = find(index);
    if (!c) return;
    select(index);
    chosenId_ = c->id;
    // Starts at the slot maximum, or at the whole stack when that is smaller. most_ keeps this
    // limit for the slider and buttons until another cell is tapped.
    count_ = std::min(slotMaximum(), c->available);
    most_ = count_;
    refresh();
}

void LadderTankPicker::refresh() {
    setText(child(nodes::LadderTankPicker::labTanks).get(), std::to_string(count_));
    // Rounded up, so a positive count does not show as 0 percent: 1 of 200 gives (100 + 199) / 200
    // = 1. The test on most_ avoids a division by zero.
    const int percent = most_ > 0 ? (count_ * 100 + most_ - 1) / most_ : 0;
    if (auto slider = child<engine::ui::Slider>(nodes::LadderTankPicker::Slider);
        slider && slider->getPercent() != percent)
        slider->setPercent(percent);
    if (const Cell* c = find(selected_)) {
        setText(c->node->getChildByName("labChoose").get(), std::to_string(count_));
        setText(c->node->getChildByName("labTotal").get(), std::to_string(c->available - count_));
    }
    enable(child<engine::ui::Widget>(nodes::LadderTankPicker::btnSub), count_ > 0);
    enable(child<engine::ui::Widget>(nodes::LadderTankPicker::btnOk), count_ > 0);
    enable(child<engine::ui::Widget>(nodes::LadderTankPicker::btnAdd), count_ < most_);
}

void LadderTankPicker::onSliderMoved(int percent) {
    // Rounded up too: with most_ at 50, 1 percent gives (50 + 99) / 100 = 1, so a slider off its
    // zero end takes at least one tank.
    count_ = (most_ * std::clamp(percent, 0, 100) + 99) / 100;
    refresh();
}

void LadderTankPicker::add(int by) {
    // The test looks at the count before the step, so the range 0 to most_ holds for steps of one,
    // which is what the buttons send.
    if ((by < 0 && count_ > 0) || (by > 0 && count_ < most_)) count_ += by;
    refresh();
}

void LadderTankPicker::ok() {
    proto::TroopUnitProto unit;
    unit.set_slotid(slot_);
    unit.mutable_tankinfo()->set_id(chosenId_);
    unit.mutable_tankinfo()->set_count(count_);
    // Copied first, because close() can drop the last reference to this picker and receiver_ would
    // go with it. The receiver runs with the picker already removed.
    const Receiver receiver = receiver_;
    close();
    if (receiver) receiver(unit);
}

void LadderTankPicker::close() { removeFromParent(true); }

}  // namespace korvane
