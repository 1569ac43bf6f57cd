/*
 * Builds the announcement popup hidden, with its page already loading, and reveals both on demand.
 * The constructor hands its panel to addAnnouncementPage, which may return null, so web is tested
 * before it is used. showOn finds the popup by its node name in a scene view and calls showSelf on
 * it; either button removes the popup from its parent.
 */
#include "src/features/login/AnnouncementLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/login/HtmlView.h"
#include "src/ui/layout_nodes/AnnouncementLayer.h"

namespace korvane::settings {

AnnouncementLayer::AnnouncementLayer(const engine::Value&) : ViewClass("AnnouncementLayer") {
    setName("AnnouncementLayer");
    if (auto title = child<engine::ui::Text>(nodes::AnnouncementLayer::labTitle))
        title->setString(TT(txt::settings::Announcement));
    if (auto ok = child<engine::ui::Button>(nodes::AnnouncementLayer::okBtn)) ok->setTitleText(TT(txt::settings::OK));
    web = addAnnouncementPage(child(nodes::AnnouncementLayer::back).get());
    setVisible(false);
    onTap(nodes::AnnouncementLayer::okBtn, [this] { removeFromParent(); });
    onTap(nodes::AnnouncementLayer::btnClose, [this] { removeFromParent(); });
}

std::shared_ptr<engine::ui::WebView> addAnnouncementPage(engine::Node* panel) {
    // The first pair of parentheses fetches the stored function, the second calls it.
    if (!panel || !BrowserLayer::webViewSupported()()) return nullptr;
    const auto& address = Global.announcementUrl;
    if (!address || !allowedBrowserPage(*address, true)) {
        engine::log().warn("announcement: no https or loopback address configured, the panel shows no page");
        return nullptr;
    }
    auto web = engine::ui::WebView::create();
    web->loadURL(*address);
    const auto size = panel->getContentSize();
    // A panel of 600 by 800 gives a page of 570 by 630 at (300, 430).
    web->setContentSize({size.width - 30, size.height - 170});
    web->setPosition(size.width / 2, size.height / 2 + 30);
    // The page has a visible flag of its own, so showSelf has to switch on both popup and page.
    web->setVisible(false);
    panel->addChild(web);
    return web;
}

void AnnouncementLayer::showSelf() {
    setVisible(true);
    if (web) web->setVisible(true);
}

void AnnouncementLayer::showOn(engine::Node& sceneView) {
    if (auto layer = std::dynamic_pointer_cast<AnnouncementLayer>(sceneView.getChildByName("AnnouncementLayer")))
        layer->showSelf();
}

}  // namespace korvane::settings
