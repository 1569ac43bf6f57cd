#pragma once
// The equipment building's screen: one troop position at a time with its six slots, the values of what it
// wears (suit bonus included) and the storage counts; positions are selected by a tap and swapped by a drag.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/ViewBase.h"
#include "src/ui/widgets/PermutateController.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class EquipLayer : public FullScreenPageBase {
public:
    struct Slot {
        int buffType = 0;
        std::shared_ptr<engine::ui::Button> btn;
        std::optional<int> instId;  // the item it shows; looked up again on use
        bool occupied = false;
    };
    struct AttributeView {
        std::shared_ptr<engine::ui::Text> caption, value;
        engine::NodePtr line;
        int buffType = 0;
        bool occupied = false;
    };

    // {func: called without arguments when the player closes the screen}
    explicit EquipLayer(const engine::Value& args = {});
    std::string pageName() const override { return "EquipLayer"; }

    int selectedPosition() const { return pos_; }
    void selectPosition(int position);
    // Reads the model again and redraws the selected position, the counts and the storage badge.
    void fullRefresh();
    // de-crit, attack, hit, crit, life, dodge: the little helper focuses the second.
    const std::vector<Slot>& equipBgs() const { return equipBgs_; }
    std::shared_ptr<engine::ui::Button> getAutoWearButton() const;
    // The position buttons by place (place k stands for position k + 1).
    const std::vector<engine::NodePtr>& positionButtons() const;
    // The attribute rows as shown, top first.
    const std::vector<AttributeView>& attributeViews() const { return attrs_; }
    PermutateController& permutate() { return *permutate_; }

    void onEnter() override;
    void onExit() override;

private:
    void bindTaps();
    void gatherSlots();
    void arrangePositions();
    void drawPosition();
    void drawAttributes();
    void drawCounts();
    void drawBestLabels();
    void setPlate(const engine::NodePtr& button, std::optional<int> buffType, Rgb colour);
    void openSlot(const Slot& slot);
    void swapPositions(std::size_t i, std::size_t j);
    void close();
    engine::Value refreshCallable();

    void onLevelChange(EventDispatcher&, const EventDispatcher::Args&);
    void onCounts(EventDispatcher&, const EventDispatcher::Args&);
    void onAutoDressed(EventDispatcher&, const EventDispatcher::Args&);
    void onMoved(EventDispatcher&, const EventDispatcher::Args&);

    int pos_ = 1;
    engine::Value func_;
    std::vector<Slot> equipBgs_;
    std::vector<AttributeView> attrs_;
    std::shared_ptr<PermutateController> permutate_ = PermutateController::create();
    Subscriptions events_;
};

}  // namespace korvane
