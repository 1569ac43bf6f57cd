#pragma once
// The incoming-attacks popup: the hostile troops the server reports marching on the legion's castles, who
// sends each, from which legion and on which castle. A tap on a castle shows it on the world map and closes
// the popup. Made anew at every opening; the list is what the last answer while it is open said.
// A modal the main scene's tip opens. Its rows are made from the second row of the nearby list's layout
// "SeekNearbyLayer.csb"; what a row shows of a troop is AttackFortress:: (AttackFortressRules.h). Rows
// exist for the troops in sight; an answer refills a row only where its troop changed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widget.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class RowWindow;

class AttackFortressLayer : public ViewBase {
public:
    explicit AttackFortressLayer(const engine::Value& args = {});
    ~AttackFortressLayer() override;
    void onEnter() override;
    void onExit() override;
    // Replaces the rows with one per troop, in the answer's order.
    void initFortressInfo(const proto::MovingTroopsProto& answer);
    const std::vector<proto::MovingTroopProto>& troops() const { return troops_; }
    // The world view centred on that troop's target; the popup goes.
    void gotoTarget(std::size_t index);
    // The list's row of a troop, or null while it is out of sight; rows filled since opening.
    engine::ui::Widget* rowOf(std::size_t index) const;
    std::size_t rowFills() const;

private:
    void onComingAttacks(EventDispatcher&, const EventDispatcher::Args& args);
    void fillRow(engine::ui::Widget& row, std::size_t index);
    std::vector<proto::MovingTroopProto> troops_;
    engine::ui::WidgetPtr rowModel_;
    std::unique_ptr<RowWindow> rows_;
    // A troop's row key stays while the troop reads the same (by its bytes), so an answer refills changed rows.
    std::vector<std::uintptr_t> keys_;
    std::unordered_map<std::string, std::uintptr_t> keyOf_;
    std::uintptr_t nextKey_ = 1;
    Subscriptions events_;
};

}  // namespace korvane
