#pragma once
// A list of stored items built a window of rows at a time, as the storage and the strengthening screens show
// it: each row a shown copy of the layout's row template with its item drawn. Ids, rows and selections are
// instance ids.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "src/features/equipment/EquipRules.h"
#include "src/features/equipment/EquipStoreRules.h"
#include "src/ui/NodeName.h"

namespace korvane::EquipView {

class ItemWindow {
public:
    using DescWidth = std::function<float(const EquipRules::Item&)>;
    using SetUp = std::function<void(const engine::ui::WidgetPtr& row, const EquipRules::Item& item)>;

    std::vector<int> list;              // in list order
    std::vector<int> rowIds;            // of the rows built so far
    std::vector<engine::NodePtr> rows;  // one per built id; null without a row template

    // Starts again at the first window of `ids` with the list view emptied (nothing is built yet).
    void reset(std::vector<int> ids, engine::ui::ListView* view);
    // Moves to the next window; false when the list has no more.
    bool next();
    // Builds the window's rows: an id no longer held is passed over; a row gets its item drawn with the
    // description wrapped to `descWidth`, an experience card its growth on the frame, then `setUp`, and goes
    // to the end of `view`.
    void build(const engine::NodePtr& rowTemplate, engine::ui::ListView* view, const DescWidth& descWidth,
               const SetUp& setUp);
    // Whether built row `row` is ticked: its check box `box`, or the choice for a row without a node.
    bool ticked(std::size_t row, const char* box, const EquipStore::Choice& choice) const;
    // The built rows' boxes follow the choice.
    void showTicks(const char* box, const EquipStore::Choice& choice) const;

private:
    std::size_t start_ = 0, end_ = EquipStore::kWindow;
};

// The list view bounces and asks for more rows when dragged past its bottom.
void pullOnBounce(engine::ui::ListView& view, std::function<void()> pull);

// The ways to more items when a list is empty: the draws screen, whose callback runs `rebuild`, and the
// chapter of the equipment missions (`screen` names the caller in the log line of a missing chapter row).
void openDraws(const engine::NodePtr& parent, std::function<void()> rebuild);
void openEquipmentMissions(const engine::NodePtr& parent, const char* screen);

// The panel a stored-item list shows in its place while it is empty: the text "labEmpty", the button to the
// draws screen and "btnMiss" to the equipment missions.
struct EmptyListPanel {
    NodeName drawsButton;     // the draws button
    NodeName missionsButton;  // "btnMiss"
    const char* screen;       // the screen's name, for the log line of a missing chapter row

    // The list while it has rows, else the panel.
    void show(const engine::Node& view, engine::ui::ListView* list, bool empty) const;

    // A tap on one of the panel's buttons opens its screen beside `view`. The draws screen's callback runs
    // `rebuild` on the view while it lives.
    template <class Screen>
    void bindTaps(Screen& view, void (Screen::*rebuild)()) const {
        const auto parentOf = [](Screen& v) -> engine::NodePtr {
            return v.getParent() ? v.getParent()->shared_from_this() : nullptr;
        };
        view.onTap(drawsButton, [&view, parentOf, rebuild] {
            std::weak_ptr<engine::Node> self = view.shared_from_this();
            openDraws(parentOf(view), [self, rebuild] {
                if (auto live = std::static_pointer_cast<Screen>(self.lock())) ((*live).*rebuild)();
            });
        });
        view.onTap(missionsButton, [&view, parentOf, name = screen] { openEquipmentMissions(parentOf(view), name); });
    }
};

}  // namespace korvane::EquipView
