// The login scene with its effects, character creation with its commanders, the announcement with its page
// and a help page, drawn headless to PNGs to look at; each picture is checked for what only the real
// effects, figures and pages draw.
#include <gtest/gtest.h>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/Screenshot.h"

#include "src/core/app/TextIds.h"
#include "tests/src/ui/ViewsFixture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/ui/Standins.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/features/login/IAPWebLayer.h"
#include "src/features/login/HtmlView.h"
#include "src/features/login/LoginScene.h"
#include "src/core/event/EventDispatcher.h"

namespace {

// One page over loopback HTTP: every request gets it, then the connection closes.
class PageServer {
public:
    explicit PageServer(std::string html) : html_(std::move(html)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~PageServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                auto n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                      std::to_string(html_.size()) + "\r\nConnection: close\r\n\r\n" + html_;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::string html_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A decoded picture; pixels counted in design units (y up) over a rectangle.
class Picture {
public:
    explicit Picture(const std::string& file) {
        // Absolute: a bare name would be looked for along the search paths.
        if (SDL_Surface* loaded = engine::loadSurfaceFromFile(std::filesystem::absolute(file).string())) {
            s_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(s_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    explicit operator bool() const { return s_ != nullptr; }
    SDL_Color at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(s_->pixels) + (s_->h - 1 - y) * s_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of the design rectangle for which `pick` holds (with the other picture's pixel at the same place).
    int count(engine::Rect r, const std::function<bool(SDL_Color, SDL_Color)>& pick,
              const Picture* other = nullptr) const {
        const float k = static_cast<float>(s_->w) / engine::Director::instance().getVisibleSize().width;
        int n = 0;
        for (int y = std::max(0, int(r.minY() * k)); y < std::min(s_->h, int(r.maxY() * k)); ++y)
            for (int x = std::max(0, int(r.minX() * k)); x < std::min(s_->w, int(r.maxX() * k)); ++x)
                n += pick(at(x, y), other ? other->at(x, y) : SDL_Color{}) ? 1 : 0;
        return n;
    }

private:
    SDL_Surface* s_ = nullptr;
};

int difference(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

engine::NodePtr findNamed(engine::Node& root, const std::string& name) {
    if (root.getName() == name) return root.shared_from_this();
    for (const auto& c : root.getChildren())
        if (auto n = findNamed(*c, name)) return n;
    return nullptr;
}

class LoginShots : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The game's resource folders of the effects, figures and help pages.
        auto& files = engine::FileUtils::instance();
        for (const char* folder :
             {"res/Particles/", "res/spine/", "res/app/HTML/", "res/login/", "res/InputNameLayer/"})
            files.addSearchPath((testsupport::sourceDir() / folder).string());
        engine::HttpClient::instance().reset();
        if (announcement) korvane::Global.announcementUrl = announcement->url("/announcement.html");
        renderer = engine::SdlRenderer::create({.headless = true});
        ASSERT_NE(renderer, nullptr);
        engine::Director::instance().setRenderer(renderer);
        scene = std::make_shared<korvane::LoginScene>();
        scene->music = [](korvane::LoginScene::MusicOp, const std::string&) {};
        scene->showWithScene();
        step(0);
    }
    void TearDown() override {
        scene.reset();
        engine::HttpClient::instance().reset();
        korvane::globalDispatcher().removeAllListeners();
        engine::Director::instance().reset();
        ViewsTest::TearDown();
    }
    std::string shoot(const std::string& name) {
        auto file = testsupport::shootFrame(*renderer, name, [&] { step(0.016f); });
        EXPECT_FALSE(file.empty());
        return file;
    }
    // Steps frames while the HTTP client has transfers, as the frame loop does (at most ten seconds).
    static void loadPages() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine::HttpClient::instance().pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            engine::HttpClient::instance().poll(20);
            step(0.016f);
        }
    }
    std::unique_ptr<PageServer> announcement;
    std::shared_ptr<engine::SdlRenderer> renderer;
    std::shared_ptr<korvane::LoginScene> scene;
};

TEST_F(LoginShots, LoginScene) {
    advance(1.5f);
    // The same moment without the effects, then with them: fire, sparks, smoke and light change a wide area,
    // far more than dots could.
    std::vector<engine::NodePtr> effects;
    for (int i = 1; i <= 4; ++i) effects.push_back(scene->child("Loading_" + std::to_string(i)));
    for (auto& e : effects) {
        ASSERT_TRUE(e);
        e->setVisible(false);
    }
    const std::string bare = shoot("login_scene_bare.png");
    for (auto& e : effects) e->setVisible(true);
    const std::string shot = shoot("login_scene.png");
    Picture with(shot), without(bare);
    ASSERT_TRUE(with && without);
    const auto size = engine::Director::instance().getVisibleSize();
    const engine::Rect fire(size.width * 0.5f - 120, size.height * 0.22f - 40, 240, 260);
    const engine::Rect screen(0, 0, size.width, size.height);
    const int changed = with.count(
        screen, [](SDL_Color a, SDL_Color b) { return difference(a, b) > 40; }, &without);
    EXPECT_GT(changed, 12000);
    // Additive fire brightens towards warm colours.
    const int warmer = with.count(
        fire, [](SDL_Color a, SDL_Color b) { return a.r > b.r + 20 && a.r >= a.b; }, &without);
    EXPECT_GT(warmer, 1500);
}

TEST_F(LoginShots, CharacterCreation) {
    auto layer = korvane::LayerManager::createLayer("InputNameLayer");
    ASSERT_TRUE(layer);
    advance(0.5f);
    auto male = findNamed(*layer, "maleCommander"), female = findNamed(*layer, "femaleCommander");
    ASSERT_TRUE(male && female);
    male->setVisible(false);
    female->setVisible(false);
    const std::string bare = shoot("login_input_name_bare.png");
    male->setVisible(true);
    female->setVisible(true);
    const std::string shot = shoot("login_input_name.png");
    Picture with(shot), without(bare);
    ASSERT_TRUE(with && without);
    for (const auto& figure : {male, female}) {
        const auto box = figure->getBoundingBox();
        const engine::Rect r(figure->getParent()->convertToWorldSpace(box.origin), box.size);
        // Skin, uniform and hair where the stand-in drew one brown box.
        const int skin = with.count(r, [](SDL_Color a, SDL_Color) {
            return a.r > 170 && a.r > a.g && a.g > a.b && a.r - a.b > 50 && a.r - a.b < 110 && a.b > 100;
        });
        EXPECT_GT(skin, 300) << figure->getName();
        const int changed = with.count(
            r, [](SDL_Color a, SDL_Color b) { return difference(a, b) > 40; }, &without);
        EXPECT_GT(changed, 8000) << figure->getName();
    }
}

// With one server both top cards show it; their captions tell the newest from the selected one.
TEST_F(LoginShots, TheServerChoiceNamesItsTwoTopCards) {
    korvane::Global.servicesTable = nlohmann::json::array({{{"id", 1}, {"name", "Local 1"}}});
    korvane::Global.latelyService = korvane::Global.servicesTable[0];
    auto layer = korvane::LayerManager::createLayer("ChooseServerLayer", nullptr,
                                                    engine::Value::record({{"callback", engine::Value()}}));
    ASSERT_TRUE(layer);
    advance(0.5f);
    auto newest = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*layer, "labNewestCard"));
    auto selected = std::dynamic_pointer_cast<engine::ui::Text>(findNamed(*layer, "labSelectedCard"));
    ASSERT_TRUE(newest && selected);
    EXPECT_EQ(newest->getString(), korvane::TT(korvane::txt::login::Newest).text());
    EXPECT_EQ(selected->getString(), korvane::TT(korvane::txt::login::Selected).text());
    EXPECT_NE(newest->getString(), selected->getString());
    // Each caption sits over its own card, clear of it and of the section bar above.
    auto top = findNamed(*layer, "pnlTop");
    ASSERT_TRUE(top);
    std::vector<engine::Rect> cards;
    for (const auto& c : top->getChildren())
        if (std::dynamic_pointer_cast<engine::ui::Button>(c)) cards.push_back(c->getBoundingBox());
    ASSERT_EQ(cards.size(), 2u);
    for (const auto& label : {newest, selected}) {
        const auto box = label->getBoundingBox();
        EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [&](const engine::Rect& card) {
            return box.minY() >= card.maxY() && box.midX() > card.minX() && box.midX() < card.maxX();
        })) << label->getName();
        EXPECT_LE(box.maxY(), top->getContentSize().height) << label->getName();
    }
    shoot("login_server_choice.png");
}

// The log-in popup shows a way back to the scene, as the registration popup does.
TEST_F(LoginShots, TheLogInPopupClosesByItsOwnButton) {
    auto layer = korvane::LayerManager::createLayer("LoginLayer", nullptr,
                                                    engine::Value::record({{"callback", engine::Value()}}));
    ASSERT_TRUE(layer);
    advance(0.5f);
    auto close = findNamed(*layer, "btnClose");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    shoot("login_account.png");
    // The scene's wait for the server list would take the tap.
    engine::Director::instance().getRunningScene()->removeChildByName("LoadingLayer");
    tap(*close);
    advance(0.5f);
    EXPECT_FALSE(korvane::LayerManager::isShowing("LoginLayer"));
}

// The announcement's page comes over loopback HTTP and is drawn in the popup's panel.
class AnnouncementShots : public LoginShots {
protected:
    void SetUp() override {
        announcement = std::make_unique<PageServer>(
            "<html><body><h1>Server notice</h1><p>Maintenance ends at 10:00. Every commander receives "
            "<b>500 gold</b> for the wait.</p><table style='border:2px solid #406080'><tr><th>Event</th>"
            "<th>Ends</th></tr><tr><td>Double production</td><td>Sunday</td></tr></table></body></html>");
        LoginShots::SetUp();
    }
};

TEST_F(AnnouncementShots, TheAnnouncementShowsItsPage) {
    loadPages();
    auto popup = std::dynamic_pointer_cast<korvane::settings::AnnouncementLayer>(
        findNamed(*engine::Director::instance().getRunningScene(), "AnnouncementLayer"));
    ASSERT_TRUE(popup && popup->web);
    EXPECT_EQ(popup->web->state(), engine::ui::WebView::State::Shown);
    popup->showSelf();
    advance(0.5f);
    Picture shot(shoot("login_announcement.png"));
    ASSERT_TRUE(shot);
    const auto size = popup->web->getContentSize();
    const engine::Rect page(popup->web->convertToWorldSpace({0, 0}), size);
    // The page's white, its dark heading and text and its table's blue border.
    const int white = shot.count(page, [](SDL_Color a, SDL_Color) { return a.r > 245 && a.g > 245 && a.b > 245; });
    EXPECT_GT(white, static_cast<int>(size.width * size.height * 0.4f));
    EXPECT_GT(shot.count(page, [](SDL_Color a, SDL_Color) { return a.r < 90 && a.g < 90 && a.b < 90; }), 300);
    EXPECT_GT(shot.count(page, [](SDL_Color a, SDL_Color) { return a.b > a.r + 40 && a.g > a.r; }), 100);
}

// The purchase page popup shows the same page in its bare panel, grown to full height.
TEST_F(AnnouncementShots, ThePurchasePageShowsTheAnnouncementsPage) {
    auto popup = std::make_shared<korvane::settings::IAPWebLayer>();
    auto view = korvane::LayerManager::getCurrentScene();
    ASSERT_NE(view, nullptr);
    view->addChild(popup, korvane::LayerManager::kModalZOrder);
    loadPages();
    ASSERT_TRUE(popup->web);
    popup->showSelf();
    advance(0.5f);
    EXPECT_EQ(popup->web->state(), engine::ui::WebView::State::Shown);
    EXPECT_FLOAT_EQ(popup->child("back")->getScaleY(), 1.0f);
    EXPECT_TRUE(popup->isVisible());
    Picture shot(shoot("login_iap_page.png"));
    ASSERT_TRUE(shot);
    const auto size = popup->web->getContentSize();
    const engine::Rect page(popup->web->convertToWorldSpace({0, 0}), size);
    const int white = shot.count(page, [](SDL_Color a, SDL_Color) { return a.r > 245 && a.g > 245 && a.b > 245; });
    EXPECT_GT(white, static_cast<int>(size.width * size.height * 0.4f));
}

TEST_F(LoginShots, AHelpPage) {
    auto browser = std::dynamic_pointer_cast<korvane::settings::BrowserLayer>(
        korvane::LayerManager::createLayer("HtmlView", nullptr, std::string("help.html")));
    ASSERT_TRUE(browser && browser->web);
    EXPECT_EQ(browser->web->state(), engine::ui::WebView::State::Shown);
    advance(0.2f);
    Picture shot(shoot("help_page.png"));
    ASSERT_TRUE(shot);
    const auto size = engine::Director::instance().getVisibleSize();
    const engine::Rect page(0, 0, size.width, size.height * 0.85f);
    // Dark text of the page where the stand-in showed only a red notice.
    EXPECT_GT(shot.count(page, [](SDL_Color a, SDL_Color) { return a.r < 90 && a.g < 90 && a.b < 90; }), 500);
    EXPECT_EQ(shot.count(page, [](SDL_Color a, SDL_Color) { return a.r > 200 && a.g < 40 && a.b < 40; }), 0);
}

}  // namespace
