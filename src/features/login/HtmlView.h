#pragma once
// The in-game browser: a full-screen white layer with a close control (top right) and a back control (top
// left), and the platform's page widget below them. `HtmlView` shows a local help page, `WebView` a web
// address. Pages are limited to local files and https addresses, and no page script reaches the client.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/ui/Standins.h"
#include "src/ui/ViewBase.h"

namespace korvane::settings {

// Whether the page is one the browsers may load: a local file name inside the resource folders (no scheme,
// no absolute path, no ".." part), or, when `addresses` is set, an https address.
bool allowedBrowserPage(std::string_view page, bool addresses);

// The help page of the heads-up display in a language: "help.html" for "cn", else "<language>_help.html".
std::string helpPage(std::string_view language);
inline constexpr std::string_view kLegionHelpPage = "help_legion.html";

class BrowserLayer : public ViewBase {
public:
    // The text shown when the platform has no page widget.
    static constexpr std::string_view kNoWebView = "该平台尚不支持，请再手机上查看";

    // Whether the platform has a page widget (the engine's answer unless a test sets another).
    static std::function<bool()>& webViewSupported();

    // The page widget; null when the platform has none.
    std::shared_ptr<engine::ui::WebView> web;

    // The back control: one page back, or close on the first page. Without a page widget it does nothing.
    void back();
    // The Android back key: as the back control, but it also closes without a page widget.
    void onBackKey();
    void close();
    const std::string& registryName() const { return registryName_; }
    engine::NodePtr closeControl() const { return close_; }
    engine::NodePtr backControl() const { return back_; }

protected:
    BrowserLayer(std::string registryName, const std::string& page, bool address);

private:
    void addControls(const std::string& platform, const std::string& language);
    std::string registryName_;
    std::shared_ptr<engine::ui::Widget> close_, back_;
};

class HtmlView : public BrowserLayer {
public:
    // The open argument is the page's file name.
    explicit HtmlView(const engine::Value& args);
};

class WebView : public BrowserLayer {
public:
    // The open argument is the web address.
    explicit WebView(const engine::Value& args);
};

}  // namespace korvane::settings
