// The page widget: a page with headings, a table, an image and a link lays out; links and goBack walk the
// history; missing pages, refused addresses and failed loads show the error page; web pages load over
// real loopback HTTP with a loading state; drag and wheel scroll; wide pages shrink to fit; the view clips.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/ui/WebView.h"
#include "support/TempDir.h"
#include "UiTestSupport.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr const char* kFirst = R"(<!DOCTYPE html>
<html><head><title>First page</title>
<style>td { border: 1px solid #808080; padding: 4px; } .wide { color: #c00000; }</style></head>
<body>
<h1>Heading one</h1>
<h2>Heading two</h2>
<table><tr><th>Unit</th><th>Cost</th></tr><tr><td>Tank</td><td class="wide">120</td></tr></table>
<p><img id="pic" src="pics/pic.png"> <a id="next" href="second.html">Go to the second page</a></p>
<p><a id="gone" href="gone.html">A missing page</a></p>
<script>document.title = "changed";</script>
</body></html>)";

constexpr const char* kSecond = R"(<html><head><title>Second page</title></head>
<body><h1>Second</h1><p><a id="back" href="index.html">Back</a></p></body></html>)";

class WebViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        HttpClient::instance().reset();
        dir.write("help/index.html", kFirst);
        dir.write("help/second.html", kSecond);
        std::string tall = "<html><body>";
        for (int i = 0; i < 60; ++i) tall += "<p>Line " + std::to_string(i) + "</p>";
        dir.write("help/tall.html", tall + "</body></html>");
        dir.write("help/wide.html",
                  R"(<html><body style="margin:0"><div style="width:1000px">Wide</div></body></html>)");
        std::filesystem::create_directories(dir.path() / "help" / "pics");
        scenetest::writePng(dir, "help/pics/pic.png", 40, 30, {0, 200, 0, 255}, {0, 200, 0, 255});
        FileUtils::instance().addSearchPath(dir.str() + "/");
        view = WebView::create();
        view->setContentSize({500, 400});
        view->setPosition(320, 480);
        scene->addChild(view);
    }
    void TearDown() override {
        view.reset();
        HttpClient::instance().reset();
        if (server) {
            server->stop();
            thread.join();
        }
        UiTest::TearDown();
    }
    // A loopback server with a page, a page that is not there and a slow page.
    std::string serve() {
        server = std::make_unique<httplib::Server>();
        server->Get("/notice.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><body><h1>Today's notice</h1><p><a id='more' href='more.html'>More</a></p></body></html>",
                "text/html");
        });
        server->Get("/more.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p>More news</p></body></html>", "text/html");
        });
        server->Get("/pictured.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p><img id='pic' src='pics/pic.png'> A picture</p></body></html>",
                            "text/html");
        });
        server->Get("/pics/pic.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(*FileUtils::instance().getStringFromFile(dir.str() + "/help/pics/pic.png"), "image/png");
        });
        const int port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        // Listening before anything can stop it: a stop that comes first leaves the thread listening for good.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return "http://127.0.0.1:" + std::to_string(port);
    }
    void waitForPage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (HttpClient::instance().pending() > 0 && std::chrono::steady_clock::now() < deadline)
            HttpClient::instance().poll(20);
    }
    void tapElement(const std::string& selector) {
        auto box = view->elementBox(selector);
        ASSERT_TRUE(box) << selector;
        tap(view->convertToWorldSpace({box->midX(), box->midY()}));
    }

    testsupport::TempDir dir;
    std::shared_ptr<WebView> view;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
};

TEST_F(WebViewTest, APageWithHeadingsATableAnImageAndALinkLaysOut) {
    EXPECT_TRUE(WebView::isSupported());
    view->loadFile("help/index.html");
    EXPECT_EQ(view->state(), WebView::State::Shown);
    EXPECT_EQ(view->title(), "First page");  // the script did not run
    auto h1 = view->elementBox("h1"), h2 = view->elementBox("h2"), table = view->elementBox("table");
    auto img = view->elementBox("#pic"), link = view->elementBox("#next"), cell = view->elementBox(".wide");
    ASSERT_TRUE(h1 && h2 && table && img && link && cell);
    // Top to bottom in the view's y-up space, the first heading at the top of the box.
    EXPECT_GT(h1->minY(), h2->maxY() - 1);
    EXPECT_GT(h2->minY(), table->maxY() - 1);
    EXPECT_GT(table->minY(), img->maxY() - 1);
    EXPECT_GT(h1->maxY(), 400 - 60);
    EXPECT_GT(h1->size.height, h2->size.height);  // the larger heading
    EXPECT_EQ(img->size, Size(40, 30));           // the picture's own size, through the texture cache
    EXPECT_GT(link->minX(), img->maxX());         // beside the picture
    EXPECT_GT(cell->minX(), table->minX());
    EXPECT_NE(view->pageText().find("Heading one"), std::string::npos);
    EXPECT_NE(view->pageText().find("Tank"), std::string::npos);

    // Drawn: quads of the page's text and borders, all clipped to the view's box.
    frames(1);
    int quads = 0;
    const Rect box(320 - 250, 480 - 200, 500, 400);
    for (const auto& s : null->submitted()) {
        if (s.quad.source != view.get()) continue;
        ++quads;
        EXPECT_EQ(s.clip, box);
    }
    EXPECT_GT(quads, 10);
}

TEST_F(WebViewTest, LinksOpenInTheViewAndGoBackReturns) {
    view->loadFile("help/index.html");
    EXPECT_FALSE(view->canGoBack());
    tapElement("#next");
    EXPECT_EQ(view->currentPage(), "help/second.html");
    EXPECT_EQ(view->title(), "Second page");
    EXPECT_TRUE(view->canGoBack());
    view->goBack();
    EXPECT_EQ(view->currentPage(), "help/index.html");
    EXPECT_EQ(view->title(), "First page");
    EXPECT_FALSE(view->canGoBack());
    // A tap beside every link opens nothing.
    tap(view->convertToWorldSpace({495, 5}));
    EXPECT_EQ(view->currentPage(), "help/index.html");
}

TEST_F(WebViewTest, MissingPagesAndRefusedAddressesShowTheErrorPage) {
    struct Case {
        const char* page;
        const char* failure;
    };
    const Case cases[] = {
        {"help/none.html", "The page is missing."},
        {"http://example.com/notice.html", "not allowed"},
        {"ftp://127.0.0.1/notice.html", "not allowed"},
        {"../secret.html", "not allowed"},
        {"/etc/passwd", "not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        LogCapture logs;
        view->loadURL(c.page);
        EXPECT_EQ(view->state(), WebView::State::Failed);
        EXPECT_NE(view->failure().find(c.failure), std::string::npos) << view->failure();
        EXPECT_NE(view->pageText().find("This page cannot be shown"), std::string::npos);
        EXPECT_EQ(view->currentPage(), c.page);
        EXPECT_TRUE(logs.contains("cannot be shown"));
        EXPECT_EQ(HttpClient::instance().pending(), 0u);  // nothing was fetched
    }
    // A link to a missing page fails the same way, and back returns from the error page.
    view->loadFile("help/index.html");
    tapElement("#gone");
    EXPECT_EQ(view->state(), WebView::State::Failed);
    view->goBack();
    EXPECT_EQ(view->state(), WebView::State::Shown);
    EXPECT_EQ(view->currentPage(), "help/index.html");
}

TEST_F(WebViewTest, WebPagesLoadOverHttpWithALoadingStateAndFailReadably) {
    const std::string base = serve();
    view->loadURL(base + "/notice.html");
    EXPECT_EQ(view->state(), WebView::State::Loading);
    EXPECT_NE(view->pageText().find("Loading"), std::string::npos);
    waitForPage();
    EXPECT_EQ(view->state(), WebView::State::Shown);
    EXPECT_NE(view->pageText().find("Today's notice"), std::string::npos);
    // A relative link of a web page is fetched from the same server.
    tapElement("#more");
    EXPECT_EQ(view->currentPage(), base + "/more.html");
    waitForPage();
    EXPECT_NE(view->pageText().find("More news"), std::string::npos);

    view->loadURL(base + "/absent.html");
    waitForPage();
    EXPECT_EQ(view->state(), WebView::State::Failed);
    EXPECT_NE(view->failure().find("404"), std::string::npos) << view->failure();

    HttpClient::instance().reset();  // closes the kept connection, so the server stops at once
    server->stop();
    thread.join();
    server.reset();
    view->loadURL(base + "/notice.html");  // nobody listens any more
    waitForPage();
    EXPECT_EQ(view->state(), WebView::State::Failed);
    EXPECT_NE(view->failure().find("No answer"), std::string::npos) << view->failure();
    // Back walks the history, failures included.
    view->goBack();
    view->goBack();
    waitForPage();
    EXPECT_EQ(view->currentPage(), base + "/more.html");
}

TEST_F(WebViewTest, AWebPagesPicturesComeFromItsServer) {
    const std::string base = serve();
    view->loadURL(base + "/pictured.html");
    waitForPage();  // the page, then its picture
    EXPECT_EQ(view->state(), WebView::State::Shown);
    auto img = view->elementBox("#pic");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size, Size(40, 30));  // laid out again once the picture arrived
}

TEST_F(WebViewTest, AViewGoneBeforeItsPageArrivesIsLeftAlone) {
    const std::string base = serve();
    view->loadURL(base + "/notice.html");
    view->removeFromParent();
    view.reset();
    waitForPage();  // the answer, if any, finds no view
    EXPECT_EQ(HttpClient::instance().pending(), 0u);
}

TEST_F(WebViewTest, DragAndWheelScrollWithinThePage) {
    view->loadFile("help/tall.html");
    const float most = view->contentHeight() - 400;
    ASSERT_GT(most, 400);
    EXPECT_EQ(view->scrollOffset(), 0);
    drag({320, 400}, {320, 550});  // the finger moves up: the page follows it up
    EXPECT_NEAR(view->scrollOffset(), 150, 1);
    EXPECT_EQ(view->currentPage(), "help/tall.html");
    events().dispatchMouseWheel(-2, {320, 480});  // towards the user: further down the page
    EXPECT_NEAR(view->scrollOffset(), 270, 1);
    events().dispatchMouseWheel(-100, {320, 480});
    EXPECT_FLOAT_EQ(view->scrollOffset(), most);
    events().dispatchMouseWheel(5, {20, 20});  // outside the view
    EXPECT_FLOAT_EQ(view->scrollOffset(), most);
    drag({320, 600}, {320, 200});
    EXPECT_NEAR(view->scrollOffset(), most - 400, 1);
}

TEST_F(WebViewTest, APageNestedTooDeeplyShowsTheErrorPage) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<div>";
    view->loadHTMLString("<html><body>" + deep + "deep</body></html>", "deep.html");
    EXPECT_EQ(view->state(), WebView::State::Failed);
    EXPECT_NE(view->failure().find("nested"), std::string::npos) << view->failure();
    // Many paragraphs and list items, which close themselves, are not nesting.
    std::string flat;
    for (int i = 0; i < 3000; ++i) flat += "<p>a<li>b";
    view->loadHTMLString("<html><body>" + flat + "</body></html>", "flat.html");
    EXPECT_EQ(view->state(), WebView::State::Shown);
}

// A box with `overflow: hidden` cuts its content at its own edges: its lines below the box are clipped to it,
// while the text after the box is clipped to the view alone.
TEST_F(WebViewTest, OverflowHiddenClipsTheContentToItsBox) {
    view->loadHTMLString(
        "<html><body><div id='cut' style='overflow:hidden;height:60px;width:300px'>"
        "<p id='first'>one</p><p>two</p><p>three</p><p>four</p><p>five</p></div>"
        "<p id='after'>after the box</p></body></html>");
    auto cut = view->elementBox("#cut");
    ASSERT_TRUE(cut);
    frames(1);
    const Vec2 corner = view->convertToWorldSpace({cut->minX(), cut->minY()});
    const Rect cutOnScreen(corner.x, corner.y, cut->size.width, cut->size.height);
    const Rect viewBox(320 - 250, 480 - 200, 500, 400);
    int inside = 0, outside = 0;
    for (const auto& s : null->submitted()) {
        if (s.quad.source != view.get()) continue;
        if (s.clip == cutOnScreen) {
            ++inside;
        } else {
            EXPECT_EQ(s.clip, viewBox);
            ++outside;
        }
    }
    EXPECT_GE(inside, 1) << "no text clipped to the box " << cutOnScreen.size.width << "x" << cutOnScreen.size.height;
    EXPECT_GE(outside, 1);
}

TEST_F(WebViewTest, WidePagesShrinkToTheViewsWidth) {
    view->loadFile("help/wide.html");
    EXPECT_FLOAT_EQ(view->pageScale(), 0.5f);
    auto wide = view->elementBox("div");
    ASSERT_TRUE(wide);
    EXPECT_NEAR(wide->size.width, 500, 1);
    view->loadFile("help/index.html");
    EXPECT_FLOAT_EQ(view->pageScale(), 1);
}

TEST(WebViewPages, OnlyLocalNamesHttpsAndLoopbackHttpAreAllowed) {
    struct Case {
        const char* page;
        bool allowed;
    };
    const Case cases[] = {
        {"help.html", true},
        {"app/HTML/help.html", true},
        {"https://notice.example/today", true},
        {"http://127.0.0.1:18480/announcement.html", true},
        {"http://localhost/x.html", true},
        {"http://[::1]:80/x.html", true},
        {"http://notice.example/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://user@evil.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"../x.html", false},
        {"a/../../x.html", false},
        {"/abs.html", false},
        {"C:\\x.html", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebView::isAllowed(c.page), c.allowed) << c.page;
}

}  // namespace
