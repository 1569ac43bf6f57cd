#pragma once
// One of the castle panel's two levy slots: empty, an own troop gathering the castle's levy (its load
// recomputed every frame), or another player's troop. It keeps the troop record its buttons act on.
#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/scene/Action.h"
#include "engine/ui/Widget.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/NodeName.h"

namespace korvane {

// Fills a loading bar from one percent to another over its duration (the panel's countdown bars).
class BarFill : public engine::ActionInterval {
public:
    BarFill(float seconds, float from, float to) : ActionInterval(seconds), from_(from), to_(to) {}
    static std::shared_ptr<BarFill> create(float seconds, float from, float to) {
        return std::make_shared<BarFill>(seconds, from, to);
    }
    engine::ActionPtr clone() const override { return create(duration_, from_, to_); }
    void update(float t) override;

private:
    float from_, to_;
};

class CastleLevySlot {
public:
    enum class State { Empty, Own, Other };
    // What the slot needs of its panel.
    struct Panel {
        std::function<const proto::MapNodeDetailProto&()> detail;
        std::function<bool()> ownLegionHolds;
        std::function<bool()> playerLeadsLegion;
        std::function<void()> openArmy;  // with this slot as the levy slot
        std::function<void(const proto::MovingTroopProto&)> openReport;
        std::function<void(int text)> refuse;
        std::function<void(int text, std::function<void()>)> confirm;
    };

    CastleLevySlot(int index, engine::ui::WidgetPtr root, Panel panel);
    // Every part shown, the castle row's levy icon.
    void prepare(const nlohmann::json* row);
    void setEmpty();
    // The troop of that id in the current detail; a missing one leaves the slot empty.
    void setTroop(std::int64_t uniqid);
    void updateStageLines();
    // Recomputes an own troop's load; stops when its troop left the detail.
    void tick(double nowSec);
    // A troop sent home: the slot of that troop is emptied.
    bool onReturned(std::int64_t uniqid);

    State state() const { return state_; }
    const std::optional<proto::MovingTroopProto>& troop() const { return troop_; }
    std::int64_t hasLevy() const { return hasLevy_; }
    int index() const { return index_; }
    engine::ui::Widget& root() const { return *root_; }

    void onLevy();
    void onSendHome();
    void onInfo();

private:
    engine::Node* part(NodeName name) const;
    void showLoad(std::int64_t load);
    int stage() const;

    int index_;
    engine::ui::WidgetPtr root_;
    Panel panel_;
    const nlohmann::json* row_ = nullptr;
    State state_ = State::Empty;
    std::optional<proto::MovingTroopProto> troop_;
    std::int64_t hasLevy_ = 0;
    bool ticking_ = false;
};

}  // namespace korvane
