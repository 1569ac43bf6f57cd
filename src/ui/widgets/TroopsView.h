#pragma once
// A troop shown as six slot tiles and a general card ("TroopsView.csb"). Screens fill it from troop
// records, read the formation back and, on the army and arena screens, let the player tap a slot or drag
// one slot onto another to swap their tanks.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/widgets/PermutateController.h"

namespace korvane {

class TroopsView : public engine::ui::Layout {
public:
    static constexpr int kSlots = 6;
    static constexpr float kHeight = 350;
    using Troop = proto::TroopUnitProto;

    TroopsView();
    // Records by slot (`slotid` 1 to 6); none shows six empty slots.
    static std::shared_ptr<TroopsView> create(const std::vector<Troop>& troops = {},
                                              std::optional<std::int64_t> generalStaticId = std::nullopt);

    void showTroops(const std::vector<Troop>& troops);
    void resetTroops();
    void showUnit(int slot, const Troop& record);
    void resetUnit(int slot);
    void showGeneral(std::int64_t staticId);
    void resetGeneral();
    bool isEmpty(int slot) const { return empty_[static_cast<std::size_t>(slot - 1)]; }

    // The node standing for a slot now ("troop1" to "troop6").
    engine::ui::ImageView* slotNode(int slot) const { return slots_[static_cast<std::size_t>(slot - 1)].get(); }
    int getUnitIndex(const engine::Node& node) const;

    void setHitCallback(std::function<void(engine::Node& slot, engine::ui::TouchEventType)> fn);
    // A slot's "btnUnit" events go to the hit callback with the slot it sits in; a button of no slot is ignored.
    void hitBtnUnit(const engine::Node& button, engine::ui::TouchEventType type);
    void onHitGeneral(std::function<void(engine::ui::Widget*, engine::ui::TouchEventType)> fn);
    std::vector<Troop> getShowingTroops() const { return {data_.begin(), data_.end()}; }
    std::optional<std::int64_t> getShowingGeneralStaticId() const { return general_staticId; }

    void initTouch();
    void pauseTouch() { permutate_->setEnabled(false); }
    void resumeTouch() { permutate_->setEnabled(true); }
    std::function<void(int i, int j)> _onSwap;
    std::function<void()> _onSwapActionEnd;

private:
    void swapSlots(std::size_t i, std::size_t j);
    std::array<std::shared_ptr<engine::ui::ImageView>, kSlots> slots_;
    std::array<bool, kSlots> empty_{};
    std::array<Troop, kSlots> data_;
    std::optional<std::int64_t> general_staticId;
    std::shared_ptr<PermutateController> permutate_ = PermutateController::create();
    std::function<void(engine::Node&, engine::ui::TouchEventType)> hitCallback_;
};

// The usual way screens make a formation view.
inline std::shared_ptr<TroopsView> createTroopsView(const std::vector<TroopsView::Troop>& troops = {},
                                                    std::optional<std::int64_t> generalStaticId = std::nullopt) {
    return TroopsView::create(troops, generalStaticId);
}

}  // namespace korvane
