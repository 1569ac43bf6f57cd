#pragma once
// The page widget: HTML and CSS laid out by litehtml (parsed with gumbo) and drawn with the engine's fonts,
// textures and quads. Local pages come through the file search paths, web pages through the HTTP client (https, or
// http on the loopback); nothing else loads and no script runs. Links open in the same view with a history; the
// page scrolls by drag and by mouse wheel, scales down to fit the view's width and is clipped to the view's box.
// Our document container (WebView.cpp) measures and draws text with Fonts (a page with lang="zh..." takes the
// Chinese font), images through the texture cache (web images by GET) and backgrounds, borders and bullets as
// quads; our own default style sheet is there too (kMasterCss). A web page shows a loading page meanwhile and an
// error page when its load fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Touch.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class PageContainer;

class WebView : public Widget {
public:
    enum class State { Empty, Loading, Shown, Failed };

    // The words of the view's own loading and error pages, in the run's language (the game sets them from
    // its text tables; English until then). `lang` "zh" draws them with the Chinese font.
    struct PageTexts {
        std::string lang = "en";
        std::string loading = "Loading\u2026";
        std::string cannotShow = "This page cannot be shown";
        std::string notAllowed = "This address is not allowed here.";
        std::string missing = "The page is missing.";
        std::string serverAnswered = "The server answered:";  // then the status code and its reason
        std::string noAnswer = "No answer:";                  // then the network's reason
        std::string tooLarge = "The page is too large to be shown.";
        std::string tooDeep = "The page is nested too deeply to be shown.";
    };
    static void setPageTexts(PageTexts texts);
    static const PageTexts& pageTexts();

    WebView();
    ~WebView() override;
    static std::shared_ptr<WebView> create() { return std::make_shared<WebView>(); }
    static bool isSupported() { return true; }
    // Plain local names, https addresses and http addresses on the loopback; anything else is refused.
    static bool isAllowed(const std::string& page);

    void loadURL(const std::string& url);
    void loadFile(const std::string& file);
    // Shows a page made of this text, as if it had been loaded from `page` (links resolve against it).
    void loadHTMLString(const std::string& html, const std::string& page = {});
    bool canGoBack() const { return history_.size() > 1; }
    void goBack();
    const std::string& currentPage() const { return current_; }
    State state() const { return state_; }
    const std::string& title() const { return title_; }
    // The failure shown on the error page (empty unless Failed).
    const std::string& failure() const { return failure_; }

    // Layout: the page's height in design units at the current scale, the scale, and the scroll offset
    // (0 at the top, growing as the page moves up).
    float contentHeight() const;
    float pageScale() const { return scale_; }
    float scrollOffset() const { return scroll_; }
    void setScrollOffset(float offset);
    void scrollBy(float delta) { setScrollOffset(scroll_ + delta); }
    // The box of the first element a CSS selector matches, in the view's space (y up, scroll included).
    std::optional<Rect> elementBox(const std::string& selector) const;
    // The visible text of the page (tests and logs).
    std::string pageText() const;
    // A tap at a point of the view's space: follows a link under it.
    void tapAt(Vec2 local);

    void onEnter() override;
    void onExit() override;
    void visit(VisitState& state, const Mat4& parentTransform, std::uint8_t parentOpacity,
               Color3B parentColor) override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return create(); }

protected:
    void onSizeChanged() override;
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;

private:
    friend class PageContainer;
    void open(const std::string& page, bool remember);
    void show(const std::string& html, const std::string& base);
    void fail(const std::string& page, const std::string& why);
    void relayout();
    void follow(const std::string& href);
    std::unique_ptr<PageContainer> container_;
    std::vector<std::string> history_;
    std::string current_, title_, failure_, pendingLink_;
    State state_ = State::Empty;
    std::uint64_t request_ = 0;
    float scale_ = 1, scroll_ = 0;
    bool dragging_ = false;
    std::shared_ptr<EventListenerMouseWheel> wheel_;
};

}  // namespace engine::ui
