#pragma once
// The operator's announcement over the login screen. It is made hidden when the login scene enters, so the
// page loads at once, and shown by each successful server-list reply while the player has not closed it.
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Standins.h"
#include "src/ui/ViewBase.h"

namespace korvane::settings {

class AnnouncementLayer : public ViewClass<> {
public:
    explicit AnnouncementLayer(const engine::Value& args = {});

    // Shows the popup and its page.
    void showSelf();
    // The server list arrived: shows the scene view's child "AnnouncementLayer" when it is still there.
    static void showOn(engine::Node& sceneView);

    // The page widget; null when the platform has none or the address is not https.
    std::shared_ptr<engine::ui::WebView> web;
};

// Adds the hidden announcement page to a popup's panel, sized to it; null without a page widget or an allowed
// address.
std::shared_ptr<engine::ui::WebView> addAnnouncementPage(engine::Node* panel);

}  // namespace korvane::settings
