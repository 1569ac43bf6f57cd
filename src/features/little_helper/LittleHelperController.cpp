/*
 * Keeps the helper's running chain of guide steps and moves it on each time a hook fires. setGuide
 * copies a goal's chain in once the guide manager runs the helper's guide, nextStep takes steps
 * off the front, and exitGuide and reset empty what is left. They share generation_, by which
 * nextStep notices that a step changed the chain under it. installHooks ties nextStep and
 * exitGuide to the overlays and the view hooks, and reset to the layer manager's reset.
 */
#include "src/features/little_helper/LittleHelperController.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "src/core/app/AppHooks.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideOverlay.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/GuideTables.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

[[maybe_unused]] const bool registered = registerReset(ResetLayer::Features, 20, "LittleHelperController",
                                                       [] { LittleHelperController::instance().reset(); });

// False without a manager as well, so a caller that got true may use guideManager() without a null
// check of its own.
bool managerRunsHelper() {
    const auto& manager = guideManager();
    return manager && manager->runningGuide() == std::string(GuideName::LittleHelper);
}

}  // namespace

LittleHelperController& LittleHelperController::instance() {
    static LittleHelperController controller;
    return controller;
}

void LittleHelperController::setGuide(int destination) {
    const auto& chains = funcChain();
    const auto it = chains.find(destination);
    if (it == chains.end()) {
        engine::log().warn("little helper: no goal {}", destination);
        return;
    }
    const auto& manager = guideManager();
    if (!manager) {
        engine::log().warn("little helper: no guide manager for goal {}", destination);
        return;
    }
    manager->startGuide(GuideName::LittleHelper);
    // Another guide running keeps its overlays; a chain installed then would point through them.
    if (!managerRunsHelper()) {
        engine::log().info("little helper: goal {} not started, another guide runs", destination);
        return;
    }
    // A copy, because nextStep uses the chain up by popping it, while the table must stay whole
    // for the next start of the same goal.
    guideChain_.assign(it->second.begin(), it->second.end());
    ++generation_;
}

void LittleHelperController::nextStep() {
    if (guideChain_.empty()) return;
    // Taken off first: a trigger that comes while the step runs moves on to the next one.
    Step step = std::move(guideChain_.front());
    guideChain_.pop_front();
    // Noted before the call, so that a setGuide, exitGuide or reset made inside the step shows
    // afterwards as a different number.
    const std::uint64_t generation = generation_;
    // Stays Done for an empty step or one that throws a std::exception: that step is dropped and
    // the next call goes on with the one behind it.
    RetCode code = RetCode::Done;
    try {
        if (step) code = step();
    } catch (const std::exception& e) {
        engine::log().error("little helper: a step failed: {}", e.what());
    }
    if (generation != generation_) return;  // the step ended or replaced the chain itself
    if (code == RetCode::KeepStep) {
        guideChain_.push_front(std::move(step));
    } else if (code == RetCode::ExitGuide) {
        exitGuide();
    }
}

void LittleHelperController::exitGuide() {
    GuideOverlay::removeFocusLayer();
    GuideOverlay::removeTipsPanel();
    guideChain_.clear();
    ++generation_;
    // Asked again here because another guide may be the running one by now, and that one must not
    // be ended.
    if (managerRunsHelper()) guideManager()->exitGuide();
}

void LittleHelperController::reset() {
    guideChain_.clear();
    ++generation_;
}

void LittleHelperController::installHooks() {
    ViewHooks::instance().littleHelperNextStep = [] { instance().nextStep(); };
    auto& overlay = GuideOverlay::hooks();
    overlay.nextStep = [] { instance().nextStep(); };
    overlay.exitGuide = [] { instance().exitGuide(); };
    // A game reset (logout, reconnect, language change) leaves no chain waiting for the next session's screens.
    AppHooks.layerManagerReSet = [registryReset = std::move(AppHooks.layerManagerReSet)] {
        // The handler set earlier was moved into the capture, so it still runs, ahead of the
        // chain's own reset.
        if (registryReset) registryReset();
        instance().reset();
    };
}

}  // namespace korvane
