/*
 * Shows one page in a full-screen layer that can be closed even where no page widget exists.
 * HtmlView and WebView turn their open argument into a file name or address and pass it to the
 * BrowserLayer constructor. That adds the controls first, because their height sets the page's
 * size, and then loads the page if allowedBrowserPage accepts it. The controls and the back key
 * end in back() or close(), and close() removes the layer under the registry name its subclass
 * gave.
 */
#include "src/features/login/HtmlView.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"

namespace korvane::settings {
namespace {

const engine::Color4B kBlue{0, 135, 255, 255}, kPressedBlue{30, 255, 233, 255};

// An argument that is not text becomes the empty name, which allowedBrowserPage refuses, so
// nothing is loaded and the layer still opens with its controls.
std::string pageOf(const engine::Value& args) {
    if (args.isText()) return args.asText();
    engine::log().warn("browser: the open argument is not a page name");
    return {};
}

}  // namespace

bool allowedBrowserPage(std::string_view page, bool addresses) {
    if (page.empty()) return false;
    // Addresses: https, and http only on the loopback (the test server's pages).
    if (page.find("://") != std::string_view::npos)
        return addresses && engine::ui::WebView::isAllowed(std::string(page));
    // A colon without "//" is refused as well, which stops drive letters such as "C:x" and schemes
    // such as "data:".
    if (page.front() == '/' || page.front() == '\\' || page.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Each part between slashes of either kind is compared whole: "a/../b" is refused at its
    // second part, while "a..b.html" passes. After the last part start is size + 1, which ends the
    // loop.
    while (start <= page.size()) {
        auto end = page.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = page.size();
        if (page.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string helpPage(std::string_view language) {
    if (language == "cn") return "help.html";
    return std::string(language) + "_help.html";
}

// The function is returned by reference, so assigning to the result replaces the answer for later
// calls.
std::function<bool()>& BrowserLayer::webViewSupported() {
    static std::function<bool()> supported = [] { return engine::ui::WebView::isSupported(); };
    return supported;
}

BrowserLayer::BrowserLayer(std::string registryName, const std::string& page, bool address)
    : registryName_(std::move(registryName)) {
    const auto screen = engine::Director::instance().getVisibleSize();
    setContentSize(screen);
    addChild(engine::LayerColor::create({255, 255, 255, 255}, screen));
    // Takes every touch so that nothing below the browser reacts.
    auto catcher = engine::ui::Layout::create();
    catcher->setContentSize(screen);
    catcher->setTouchEnabled(true);
    catcher->setSwallowTouches(true);
    addChild(catcher);

    addControls(UtilTools::getTargetPlatform().value_or(""), UtilTools::language());

    const float band = close_->getContentSize().height * 0.9f;
    // The first test is for an empty function, since calling one would throw.
    if (webViewSupported() && webViewSupported()()) {
        web = engine::ui::WebView::create();
        // A refused page still leaves an empty widget on the screen, so back() finds web set and
        // can close the layer.
        if (!allowedBrowserPage(page, address))
            engine::log().warn("browser: refused a page that is neither local nor https");
        else if (address) web->loadURL(page);
        else web->loadFile(page);
        // The band is 0.9 of the close control's height: with a control 40 high on a screen 640
        // high it is 36, so the page is 604 high, has its centre at 302 and reaches from 0 to 604.
        web->setContentSize({screen.width, screen.height - band});
        // Just below the band of the controls, down to the bottom of the screen.
        web->setPosition(screen.width / 2, screen.height / 2 - band / 2);
        addChild(web);
    } else {
        auto notice = engine::ui::Text::create(std::string(kNoWebView), "", 30);
        notice->setTextColor({255, 0, 0, 255});
        notice->setPosition(screen.width / 2, screen.height / 2);
        addChild(notice);
    }
}

void BrowserLayer::addControls(const std::string& platform, const std::string& language) {
    const auto screen = engine::Director::instance().getVisibleSize();
    if (platform == "android") {
        auto close = engine::ui::Button::create("webviewclose.png");
        auto back = engine::ui::Button::create("webviewback.png");
        close_ = close;
        back_ = back;
    } else {
        // iOS and macOS show text controls; the desktop uses them too so the browser can always be closed.
        const bool en = language != "cn" && language != "tw";
        auto close = engine::ui::Text::create(en ? "Cancel" : "取消", "", 40);
        auto back = engine::ui::Text::create(en ? "Back" : language == "cn" ? "后退" : "後退", "", 40);
        for (auto* text : {close.get(), back.get()}) {
            text->setTextColor(kBlue);
            text->setTouchEnabled(true);
        }
        close_ = close;
        back_ = back;
    }
    close_->setName("closeControl");
    back_->setName("backControl");
    const auto cs = close_->getContentSize(), bs = back_->getContentSize();
    close_->setAnchorPoint({1, 1});
    close_->setPosition(screen.width - cs.width * 0.2f, screen.height - cs.height * 0.2f);
    back_->setAnchorPoint({0, 1});
    back_->setPosition(bs.width * 0.2f, screen.height - bs.height * 0.2f);

    close_->addTouchEventListener([this](engine::ui::Widget* w, engine::ui::TouchEventType type) {
        using T = engine::ui::TouchEventType;
        // The cast gives null for the Android image button, so only the text control is
        // recoloured. Ended restores no colour because the layer closes.
        auto* closeText = dynamic_cast<engine::ui::Text*>(w);
        if (closeText && type == T::Began) {
            closeText->setTextColor(kPressedBlue);
            closeText->setOpacity(20);
        } else if (closeText && type == T::Cancelled) {
            closeText->setTextColor(kBlue);
            closeText->setOpacity(255);
        } else if (type == T::Ended) {
            playSoundByName("click");
            close();
        }
    });
    back_->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::Ended || !web) return;
        playSoundByName("click");
        back();
    });
    addChild(close_, 1);
    addChild(back_, 1);
}

void BrowserLayer::back() {
    if (!web) return;
    if (web->canGoBack()) web->goBack();
    else close();
}

void BrowserLayer::onBackKey() {
    if (web) back();
    else close();
}

void BrowserLayer::close() { LayerManager::removeLayer(registryName_); }

HtmlView::HtmlView(const engine::Value& args) : BrowserLayer("HtmlView", pageOf(args), false) {}

// Within this namespace WebView means this layer; the page widget has to be written
// engine::ui::WebView.
WebView::WebView(const engine::Value& args) : BrowserLayer("WebView", pageOf(args), true) {}

}  // namespace korvane::settings
