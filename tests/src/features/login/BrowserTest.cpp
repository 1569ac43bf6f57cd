/*
 * Checks the pages the game shows in a web widget: help, web addresses, the announcement and the
 * purchase page. Two plain tests cover the rules for page names, and the fixture's tests open the
 * real layers, tap their controls and read the widget's current page. Whether the platform has a
 * web widget is answered by a function that the layers share, so a test sets it before making a
 * layer and the tear-down puts it back. The announcement and purchase popups take their address
 * from Global.announcementUrl, which therefore has to be set before they are made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/features/login/HtmlView.h"
#include "src/features/login/IAPWebLayer.h"
#include "support/TempDir.h"
#include "tests/src/ui/ViewsFixture.h"

namespace {

using korvane::LayerManager;
namespace s = korvane::settings;

TEST(HelpPages, OnePagePerLanguageAndOneForTheLegion) {
    EXPECT_EQ(s::helpPage("cn"), "help.html");
    EXPECT_EQ(s::helpPage("tw"), "tw_help.html");
    EXPECT_EQ(s::helpPage("en"), "en_help.html");
    EXPECT_EQ(s::kLegionHelpPage, "help_legion.html");
    // Every page is shipped where the resource search path finds it.
    for (const std::string& page :
         {s::helpPage("cn"), s::helpPage("tw"), s::helpPage("en"), std::string(s::kLegionHelpPage)})
        EXPECT_TRUE(std::filesystem::exists(testsupport::sourceDir() / "res/app/HTML" / page)) << page;
}

TEST(BrowserPages, OnlyLocalFilesAndHttpsAddresses) {
    struct Case {
        const char* page;
        // `addresses` says whether the caller accepts web addresses besides local file names. The
        // same https page is allowed with it and refused without it. Plain http passes only for
        // the loopback host, and local names must stay below the page folder: a subfolder is fine,
        // while an absolute path, a drive letter, a step upwards or an empty name is refused.
        bool addresses, allowed;
    } cases[] = {
        {"help.html", false, true},
        {"sub/en_help.html", false, true},
        {"https://notice.example/a", true, true},
        {"https://notice.example/a", false, false},
        {"http://notice.example/a", true, false},
        {"javascript:alert(1)", true, false},
        {"http://127.0.0.1:18480/announcement.html", true, true},
        {"http://127.0.0.1:18480/a", false, false},
        {"file:///etc/passwd", true, false},
        {"/etc/passwd", false, false},
        {"../secret.html", false, false},
        {"a/../../b.html", false, false},
        {"", false, false},
        {"C:\\x.html", false, false},
    };
    for (auto c : cases) EXPECT_EQ(s::allowedBrowserPage(c.page, c.addresses), c.allowed) << c.page;
}

class BrowserTest : public viewstest::ViewsTest {
protected:
    void TearDown() override {
        // Puts the platform's real answer back, since the function is shared and would otherwise
        // keep the test's answer for later tests.
        s::BrowserLayer::webViewSupported() = [] { return engine::ui::WebView::isSupported(); };
        ViewsTest::TearDown();
    }
    static void withWebView() {
        // Forces a yes, so that `web` is made wherever the tests run.
        s::BrowserLayer::webViewSupported() = [] { return true; };
    }
    // The page travels as the layer's creation argument. The result is null if no layer was made
    // or it is of another type.
    static std::shared_ptr<s::BrowserLayer> open(const std::string& name, const std::string& page) {
        return std::dynamic_pointer_cast<s::BrowserLayer>(LayerManager::createLayer(name, nullptr, page));
    }
};

TEST_F(BrowserTest, BackGoesBackAPageAndClosesOnTheFirst) {
    withWebView();
    auto browser = open("HtmlView", s::helpPage("tw"));
    ASSERT_TRUE(browser && browser->web);
    EXPECT_EQ(browser->web->currentPage(), "tw_help.html");
    // Loaded on the widget itself to give it a second page, so the first tap on back has somewhere
    // to go and the second does not.
    browser->web->loadFile("help_legion.html");
    tap(*browser->backControl());
    EXPECT_EQ(browser->web->currentPage(), "tw_help.html");
    EXPECT_TRUE(LayerManager::isShowing("HtmlView"));
    tap(*browser->backControl());
    EXPECT_FALSE(LayerManager::live("HtmlView"));

    auto again = open("HtmlView", "help.html");
    // Close leaves the layer directly, without going through the page history.
    tap(*again->closeControl());
    EXPECT_FALSE(LayerManager::live("HtmlView"));
}

TEST_F(BrowserTest, WithoutAPageWidgetOnlyCloseAndTheBackKeyLeave) {
    s::BrowserLayer::webViewSupported() = [] { return false; };  // a platform without one
    auto browser = open("HtmlView", "help.html");
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->web);
    bool notice = false;
    // The notice has no name to look up, so it is found by its text among the layer's direct
    // children.
    for (auto& c : browser->getChildren())
        if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(c))
            notice |= t->getString() == s::BrowserLayer::kNoWebView;
    EXPECT_TRUE(notice);
    // With no page history to walk, the back control does nothing here, while the device's back
    // key still closes the layer.
    tap(*browser->backControl());
    EXPECT_TRUE(LayerManager::isShowing("HtmlView"));
    browser->onBackKey();
    EXPECT_FALSE(LayerManager::live("HtmlView"));
}

TEST_F(BrowserTest, WebViewLoadsHttpsAddressesOnlyAndClosesUnderItsOwnName) {
    withWebView();
    auto refused = open("WebView", "http://notice.example/");
    ASSERT_TRUE(refused && refused->web);
    // A refused address still leaves the widget in place, only with no page loaded.
    EXPECT_EQ(refused->web->currentPage(), "");
    // Removed first, so that the second open makes a new layer under the same name.
    LayerManager::removeLayer("WebView");
    auto page = open("WebView", "https://notice.example/");
    EXPECT_EQ(page->web->currentPage(), "https://notice.example/");
    page->back();
    EXPECT_FALSE(LayerManager::live("WebView"));
}

TEST_F(BrowserTest, TheAnnouncementShowsOnServerListsUntilClosed) {
    withWebView();
    korvane::Global.announcementUrl = "https://notice.example/today";
    auto popup = std::dynamic_pointer_cast<s::AnnouncementLayer>(LayerManager::createModal("AnnouncementLayer"));
    ASSERT_TRUE(popup && popup->web);
    EXPECT_EQ(popup->web->currentPage(), "https://notice.example/today");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->web->isVisible());
    // Finds the popup under the given view and shows it. The widget's visibility is checked
    // separately, because it is switched along with the popup's.
    s::AnnouncementLayer::showOn(*view);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->web->isVisible());
    tap(*popup->child("okBtn"));
    EXPECT_FALSE(popup->getParent());
    s::AnnouncementLayer::showOn(*view);  // a later server list finds nothing to show

    korvane::Global.announcementUrl = "http://notice.example/today";
    auto plain = std::dynamic_pointer_cast<s::AnnouncementLayer>(LayerManager::createModal("AnnouncementLayer"));
    // A plain http address leaves this popup with no widget at all, where the WebView layer keeps
    // an empty one.
    EXPECT_FALSE(plain->web);
}

TEST_F(BrowserTest, ThePurchasePageGrowsOpenAndLeavesOnConfirm) {
    withWebView();
    korvane::Global.announcementUrl = "https://notice.example/today";
    EXPECT_FALSE(LayerManager::isRegistered("IAPWebLayer"));  // made directly, never through the registry
    auto popup = std::make_shared<s::IAPWebLayer>();
    view->addChild(popup);
    ASSERT_TRUE(popup->web);
    EXPECT_EQ(popup->web->currentPage(), "https://notice.example/today");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->web->isVisible());
    // A bare panel: no title and no close button.
    EXPECT_FALSE(popup->child("labTitle"));
    EXPECT_FALSE(popup->child("btnClose"));
    auto panel = popup->child("back");
    ASSERT_TRUE(panel);
    const auto size = panel->getContentSize();
    // The page leaves 30 of the panel's width and 170 of its height free. A panel of 600 by 800
    // would hold a page of 570 by 630.
    EXPECT_EQ(popup->web->getContentSize().width, size.width - 30);
    EXPECT_EQ(popup->web->getContentSize().height, size.height - 170);

    popup->showSelf();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->web->isVisible());
    // Only the height grows, from a tenth to full size; the panel must not start at its final
    // scale.
    EXPECT_FLOAT_EQ(panel->getScaleY(), 0.1f);
    advance(s::IAPWebLayer::kGrowSeconds / 2);
    EXPECT_GT(panel->getScaleY(), 0.1f);
    EXPECT_LT(panel->getScaleY(), 1.0f);
    // One and a half times the growing time has passed by now, so the scale must have stopped at
    // exactly 1.
    advance(s::IAPWebLayer::kGrowSeconds);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 1.0f);

    tap(*popup->child("okBtn"));
    EXPECT_FALSE(popup->getParent());
}

}  // namespace
