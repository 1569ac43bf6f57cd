#pragma once
// What the UI framework, and the game screens that the guide sits above, call in subsystems that are built
// above them (the tutorial, the little helper, the main scene's music). Those subsystems install their
// operations here when they load; until then each call does nothing (no guide runs, none is needed), so the
// callers never include them.
// The guide manager fills the guide slots here and in PlayerHooks (makeGuideManager, dropGuideManager,
// startGuide) in installGuideHooks (src/features/guide/GuideManager.cpp), and the little helper its own in
// LittleHelperController::installHooks; wireClient runs both.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/render/Types.h"
#include "engine/scene/Node.h"

namespace korvane {

struct ViewHooks {
    // Tutorial: whether no guide runs, whether a screen's first-visit guide is still due, and starting one
    // (replay: shown again on the player's request, finished or not).
    std::function<bool()> guideIsIdle;
    std::function<bool(const std::string& guide)> isNecessaryToStartGuide;
    std::function<void(const std::string& guide, bool replay)> startGuide;
    // The tutorial overlay made by getGuideNode; a plain node while the tutorial is not built.
    std::function<engine::NodePtr()> makeGuideView;
    // Whether a guide runs; making the guide manager idle again after a screen opening that had to start no
    // first-visit guide.
    std::function<bool()> guideIsBusy;
    std::function<void()> setGuideIdle;
    // The little helper's tip panel on `root` (the current scene view when null), moving its chain on when
    // tapped, and its focus hole over a widget (a rectangle when `raw`, over `box` in screen coordinates when
    // given). Each returns the overlay, or null while the tutorial is not built.
    std::function<engine::NodePtr(engine::NodePtr root, const std::string& text)> showGuideTip;
    std::function<engine::NodePtr(const engine::Node* widget, bool raw, std::optional<engine::Rect> box)>
        showGuideFocus;
    // The novice tutorial declined for now (asked again at the next entry), and whether the guide node shows a
    // chapter poster (the main scene's music waits for it).
    std::function<void()> skipNoviceGuide;
    std::function<bool()> guidePosterShown;
    // The tutorial's staged world map, which the game world shows in place of its views.
    std::function<engine::NodePtr()> makeStagedWorldMap;
    // The little helper's step-by-step pointer: advanced after every opening.
    std::function<void()> littleHelperNextStep;
    // The main scene's background music: restart within 10 s, or stop and release it.
    std::function<void()> startMusicTimer;
    std::function<void()> stopMusic;

    static ViewHooks& instance();
    void reset() { *this = ViewHooks{}; }

    // The calls, each a no-op while its hook is not set.
    bool guideIdle() const { return !guideIsIdle || guideIsIdle(); }
    bool guideNeeded(const std::string& guide) const {
        return isNecessaryToStartGuide && isNecessaryToStartGuide(guide);
    }
    void runGuide(const std::string& guide, bool replay = false) const {
        if (startGuide) startGuide(guide, replay);
    }
    // Starts the guide when no other guide runs and this one is due.
    void startGuideIfDue(const std::string& guide) const {
        if (guideIdle() && guideNeeded(guide)) runGuide(guide);
    }
    bool guideBusy() const { return guideIsBusy && guideIsBusy(); }
    void guideToIdle() const {
        if (setGuideIdle) setGuideIdle();
    }
    engine::NodePtr guideTip(engine::NodePtr root, const std::string& text) const {
        return showGuideTip ? showGuideTip(std::move(root), text) : nullptr;
    }
    engine::NodePtr guideFocus(const engine::Node* widget, bool raw = false,
                               std::optional<engine::Rect> box = std::nullopt) const {
        return showGuideFocus ? showGuideFocus(widget, raw, box) : nullptr;
    }
    void skipNovice() const {
        if (skipNoviceGuide) skipNoviceGuide();
    }
    bool posterShown() const { return guidePosterShown && guidePosterShown(); }
    // A plain node while the tutorial is not built.
    engine::NodePtr stagedWorldMap() const {
        return makeStagedWorldMap ? makeStagedWorldMap() : engine::Node::create();
    }
    void nextHelperStep() const {
        if (littleHelperNextStep) littleHelperNextStep();
    }
};

// Plays a sound by its role name ("click", "getItem", ...) through the sound table.
void playSoundByName(const std::string& role);

}  // namespace korvane
