#pragma once
// The ladder troop page's tank picker: the free tank stacks as cells, three to a row, one of them selected, and
// the count taken from it (minus, plus and a slider up to the slot maximum). OK hands the unit for the target
// slot to the page.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class LadderTankPicker : public ViewClass<ViewBase> {
public:
    using Receiver = std::function<void(const proto::TroopUnitProto&)>;
    // freeUnits: tank id to the count still free; slot: the target slot (1-6).
    LadderTankPicker(const std::map<int, int>& freeUnits, int slot, Receiver receiver);
    static std::shared_ptr<LadderTankPicker> create(const std::map<int, int>& freeUnits, int slot, Receiver receiver);

    // A cell by its index, row * 10 + column, both from 1 (11, 12, 13, 21, ...); null for none.
    engine::ui::Widget* cell(int index) const;
    int selectedIndex() const { return selected_; }
    int chosenId() const { return chosenId_; }
    int chosenCount() const { return count_; }
    int currentMaximum() const { return most_; }
    int targetSlot() const { return slot_; }

    void tapCell(int index);
    void onSliderMoved(int percent);
    void add(int by);
    void ok();

private:
    struct Cell {
        int index = 0, id = 0, available = 0;
        std::shared_ptr<engine::ui::Widget> node;
    };
    const Cell* find(int index) const;
    void select(int index);
    void refresh();
    void close();

    std::vector<Cell> cells_;
    int slot_ = 0;
    int selected_ = 0;
    int chosenId_ = 0, count_ = 0, most_ = 0;
    Receiver receiver_;
};

}  // namespace korvane
