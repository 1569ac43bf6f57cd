#pragma once
// The equipment draws: three boxes on a carousel (green, blue, purple), each with its free draw by time and
// a gold price, and the purple box's nine-draw. A draw answer opens the result screen over this one.
#include <array>
#include <memory>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/features/equipment/EquipStoreRules.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ExtractEquipLayer : public ViewClass<> {
public:
    // {func: called after every draw answer} or {}
    explicit ExtractEquipLayer(const engine::Value& args = {});

    // A touch that began at `from` and ended at `to` (screen space): a swipe turns, a tap on a side card too.
    void swipe(engine::Vec2 from, engine::Vec2 to);
    void turn(bool left);
    void drawOnce();
    void drawNine();
    // Once a second: the countdown labels.
    void tick();

    EquipStore::DrawBox middle() const { return EquipStore::boxAt(midIndex_); }
    bool turning() const { return turning_; }
    bool middleFree() const { return isFree_; }
    std::string freeText(EquipStore::DrawBox box) const;

    void onEnter() override;
    void onExit() override;

private:
    engine::NodePtr card(EquipStore::DrawBox box) const;
    void showWords();
    void computeFree(EquipStore::DrawBox box);
    void showButton();
    void showGold();
    void onDrawed(EventDispatcher&, const EventDispatcher::Args&);

    int midIndex_ = 3;
    bool turning_ = false;
    bool isFree_ = false;
    std::array<bool, 4> counting_{};       // by box quality
    std::array<engine::Vec2, 3> spots_{};  // left, middle, right
    engine::Rect leftArea_, rightArea_;
    engine::Value func_;
    Subscriptions events_;
};

}  // namespace korvane
