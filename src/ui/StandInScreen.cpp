/*
 * Shows a screen's name and open arguments in a plain shared layout, and logs the hooks it
 * receives so that they can be counted later.
 */
#include "src/ui/StandInScreen.h"

#include "engine/ui/Widgets.h"
#include "src/ui/LayerManager.h"
#include "src/ui/layout_nodes/StandInScreen.h"

namespace korvane {

StandInScreen::StandInScreen(std::string name, const engine::Value& args, bool reInits, std::string slide)
    : ViewBase("StandInScreen.csb"), name_(std::move(name)), slide_(std::move(slide)), args_(args), reInits_(reInits) {
    if (auto title = child<engine::ui::Text>(nodes::StandInScreen::labTitle)) title->setString(name_);
    if (auto text = child<engine::ui::Text>(nodes::StandInScreen::labArgs))
        text->setString(args_.isNull() ? "" : args_.toText());
    onTap(nodes::StandInScreen::btnClose, &StandInScreen::closeSelf);
}

void StandInScreen::reInitLayer(const engine::Value& args) {
    // Logged before the check, so the hook counts even when the screen keeps its old arguments.
    hooks_.push_back("reInitLayer");
    if (!reInits_) return;
    args_ = args;
    if (auto text = child<engine::ui::Text>(nodes::StandInScreen::labArgs))
        text->setString(args_.isNull() ? "" : args_.toText());
}

void StandInScreen::closeSelf() {
    // The name alone is not enough: another instance may be the live one under it, and this one
    // must then just leave its parent.
    if (LayerManager::live(name_).get() == this && LayerManager::isShowing(name_)) {
        LayerManager::removeLayer(name_);
    } else {
        removeFromParent();
    }
}

}  // namespace korvane
