#pragma once
// The little helper walks the player to a goal picked from its menu, one pointer at a time. A goal is a fixed
// chain of steps; each step puts up or takes down the focus overlay or the tip panel. The chain never watches
// the screens: the screen registry (a screen shown, a popup made, the legion view shown) and the two overlays
// (a tap on the focused control or on the tip) call nextStep, and each call runs the chain's first step. While a
// chain runs the guide manager is busy with "LittleHelper", so no other guide starts over its overlays.
//
// The goals' chains are funcChain() (LittleHelperChains.cpp). A chain is installed only when the guide manager then
// runs "LittleHelper", its end ends only that guide, a game reset (AppHooks.layerManagerReSet) drops it, and a step
// whose screen or control is gone shows nothing. installHooks, run once by wireClient, wires
// ViewHooks::littleHelperNextStep and the overlays' GuideOverlay::hooks() (a tap in the focus hole or on the tip
// panel, the skip button). A tap handed on through the focus hole (EventDispatcher::replayTap) skips the listeners
// added since the real touch began, so the overlay a step puts up in that tap does not catch it. The menu's layout:
// tools/gen_littlehelper_layouts.py.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace korvane {

// The goals, by the number the menu starts them with.
namespace LHC {
enum Value : int {
    TO_COMMAND_CENTER = 1,
    TO_PLANE_FACTORY,
    TO_WAREHOUSE,
    TO_TECH_CENTER,
    TO_GIFT_MONTHLY,
    TO_GIFT_LOGIN,
    TO_WEAR_EQUIP,
    TO_ADVANCED_EQUIP,
    TO_ADVANCED_CRAFT,
    TO_ADD_LEADERSHIP,
    TO_SKILL,
    TO_ADVABCED_TECH,
    TO_STIMULUS,
    TO_DAMAGE_EQUIP,
    TO_WORLD_CHAT,
    TO_FRIEND,
    TO_SET_PHOTO,
    TO_RANK,
    TO_MISSION,
    TO_ROB,
    TO_GATHER_RES,
    TO_TASK,
    TO_GUILD,
    TO_SPEED_RES,
    TO_OUTSIDE,
    TO_SUPER_CASTLE,
};
}  // namespace LHC

class LittleHelperController {
public:
    // What a step tells the controller: done (dropped), run again at the next call, or end the chain.
    enum class RetCode { Done = 0, KeepStep = 1, ExitGuide = 2 };
    using Step = std::function<RetCode()>;
    using Chain = std::vector<Step>;

    static LittleHelperController& instance();

    // Starts "LittleHelper" on the guide manager and, only when the manager then runs it, installs a copy of
    // the goal's chain in place of any chain there was. Runs no step.
    void setGuide(int destination);
    // Runs the chain's first step; nothing without a chain.
    void nextStep();
    // Takes both overlays down, empties the chain and ends the manager's guide while it is the little helper's.
    void exitGuide();
    // Drops the chain and nothing else (a game reset: the overlays go with the scene, the manager is replaced).
    void reset();

    bool running() const { return !guideChain_.empty(); }
    std::size_t stepsLeft() const { return guideChain_.size(); }

    // The goals' chains.
    static const std::map<int, Chain>& funcChain();

    // The registry's and the overlays' calls come here; a game reset drops the chain. Once at start-up.
    static void installHooks();

private:
    std::deque<Step> guideChain_;
    std::uint64_t generation_ = 0;  // moves on whenever the chain is replaced or dropped
};

}  // namespace korvane
