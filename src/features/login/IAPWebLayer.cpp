/*
 * Builds a hidden popup whose page loads at once, then reveals popup and page together with a
 * short vertical growth.
 */
#include "src/features/login/IAPWebLayer.h"

#include "engine/scene/Action.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/ui/layout_nodes/IAPWebLayer.h"

namespace korvane::settings {

IAPWebLayer::IAPWebLayer(const engine::Value&) : ViewClass("IAPWebLayer") {
    setName("IAPWebLayer");
    web = addAnnouncementPage(child(nodes::IAPWebLayer::back).get());
    setVisible(false);
    onTap(nodes::IAPWebLayer::okBtn, [this] { removeFromParent(); });
}

void IAPWebLayer::showSelf() {
    setVisible(true);
    if (web) web->setVisible(true);
    if (auto panel = child(nodes::IAPWebLayer::back)) {
        // Stopping a growth still under way lets a repeated showSelf start again from a tenth,
        // with no earlier action competing for the scale.
        panel->stopAllActions();
        panel->setScaleY(0.1f);
        panel->runAction(engine::ScaleTo::create(kGrowSeconds, panel->getScaleX(), 1.0f));
    }
}

}  // namespace korvane::settings
