#pragma once
// What one draw brought: one card sliding in, or a grid of up to nine, with draw again from the same box on
// its present terms (once the cards have arrived).
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/features/equipment/EquipStoreRules.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ReceiveEquipLayer : public ViewClass<> {
public:
    // {type: "green", "blue" or "purple", eInfo: the drawn equipment list}
    explicit ReceiveEquipLayer(const engine::Value& args = {});

    void drawAgain();
    bool ready() const { return ready_; }
    const EquipStore::AgainTerms& terms() const { return terms_; }
    // The cards in answer order (static ids with a row) and where the grid's cards end up.
    const std::vector<int>& cards() const { return cardIds_; }
    static engine::Vec2 gridSpot(int i);  // i from 1
    std::vector<engine::NodePtr> gridCards() const { return gridNodes_; }

    void onEnter() override;
    void onExit() override;

private:
    void showOne(int staticId);
    void showMany();
    void setReady();
    void openCard(int staticId, bool grid);
    void onDrawed(EventDispatcher&, const EventDispatcher::Args&);

    EquipStore::DrawBox box_ = EquipStore::DrawBox::Green;
    std::size_t drawn_ = 0;
    std::vector<int> cardIds_;
    std::vector<engine::NodePtr> gridNodes_;
    EquipStore::AgainTerms terms_;
    bool ready_ = false;
    Subscriptions events_;
};

}  // namespace korvane
