#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderNodes.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SdlInput.h"
#include "engine/scene/Touch.h"

using namespace engine;
using scenetest::SceneTest;

namespace {

// A square that claims touches inside it and records what it saw.
struct Pad {
    std::shared_ptr<LayerColor> node;
    std::shared_ptr<EventListenerTouchOneByOne> listener;
    std::vector<std::string> seen;
};

std::unique_ptr<Pad> pad(Node& parent, const std::string& name, Rect area, bool swallow,
                         std::vector<std::string>* order) {
    auto p = std::make_unique<Pad>();
    p->node = LayerColor::create({255, 255, 255, 255}, area.size);
    p->node->setPosition(area.origin);
    p->node->setName(name);
    parent.addChild(p->node);
    p->listener = EventListenerTouchOneByOne::create();
    p->listener->setSwallowTouches(swallow);
    Pad* raw = p.get();
    p->listener->onTouchBegan = [raw, order, name](Touch& t, Event&) {
        if (order) order->push_back(name);
        bool hit = raw->node->hitTest(t.getLocation());
        if (hit) raw->seen.push_back("began");
        return hit;
    };
    p->listener->onTouchMoved = [raw](Touch& t, Event&) {
        raw->seen.push_back("moved " + std::to_string(static_cast<int>(t.getDelta().x)));
    };
    p->listener->onTouchEnded = [raw](Touch& t, Event&) {
        raw->seen.push_back("ended from " + std::to_string(static_cast<int>(t.getStartLocation().x)));
    };
    p->listener->onTouchCancelled = [raw](Touch&, Event&) { raw->seen.push_back("cancelled"); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(p->listener, p->node.get());
    return p;
}

EventDispatcher& events() { return Director::instance().getEventDispatcher(); }

// The frame as drawn, then the same frame drawn again from nothing: RGBA pixels of both.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> drawnAndFromNothing(SdlRenderer& sdl) {
    const int w = static_cast<int>(sdl.outputSize().width), h = static_cast<int>(sdl.outputSize().height);
    auto pixels = [&] {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        SDL_RenderReadPixels(sdl.sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4);
        return out;
    };
    auto part = pixels();
    Director::instance().redrawNextFrame();
    Director::instance().drawScene();
    return {std::move(part), pixels()};
}
void tap(Vec2 at, int id = 0) {
    events().dispatchTouches(TouchPhase::Began, {{id, at}});
    events().dispatchTouches(TouchPhase::Ended, {{id, at}});
}

}  // namespace

TEST_F(SceneTest, TouchesGoTopFirstAndSwallowingStopsThem) {
    std::vector<std::string> order;
    auto below = pad(*scene, "below", Rect(0, 0, 200, 200), true, &order);
    auto above = pad(*scene, "above", Rect(0, 0, 100, 100), true, &order);
    tap({50, 50});
    EXPECT_EQ(order, (std::vector<std::string>{"above"}));
    EXPECT_EQ(above->seen, (std::vector<std::string>{"began", "ended from 50"}));
    EXPECT_TRUE(below->seen.empty());

    // Outside the top pad: it declines, the touch goes on down.
    order.clear();
    tap({150, 150});
    EXPECT_EQ(order, (std::vector<std::string>{"above", "below"}));
    EXPECT_EQ(below->seen.size(), 2u);

    // Draw order decides, not the order of registration.
    order.clear();
    above->node->setLocalZOrder(-1);
    tap({50, 50});
    EXPECT_EQ(order, (std::vector<std::string>{"below"}));
}

TEST_F(SceneTest, OnlyTheClaimerSeesMovesAndTheEnd) {
    auto a = pad(*scene, "a", Rect(0, 0, 100, 100), false, nullptr);
    auto b = pad(*scene, "b", Rect(200, 0, 100, 100), false, nullptr);
    events().dispatchTouches(TouchPhase::Began, {{0, {50, 50}}});
    events().dispatchTouches(TouchPhase::Moved, {{0, {70, 50}}});
    events().dispatchTouches(TouchPhase::Moved, {{0, {250, 50}}});  // now over b: still a's touch
    events().dispatchTouches(TouchPhase::Cancelled, {{0, {250, 50}}});
    EXPECT_EQ(a->seen, (std::vector<std::string>{"began", "moved 20", "moved 180", "cancelled"}));
    EXPECT_TRUE(b->seen.empty());
    EXPECT_TRUE(events().activeTouches().empty());
}

TEST_F(SceneTest, TouchesPassThroughWhenNotSwallowed) {
    auto below = pad(*scene, "below", Rect(0, 0, 200, 200), true, nullptr);
    auto above = pad(*scene, "above", Rect(0, 0, 200, 200), false, nullptr);  // passes it on
    tap({10, 10});
    EXPECT_EQ(above->seen.size(), 2u);
    EXPECT_EQ(below->seen.size(), 2u);
}

TEST_F(SceneTest, HiddenAndDetachedNodesTakeNoTouches) {
    auto p = pad(*scene, "p", Rect(0, 0, 100, 100), true, nullptr);
    p->node->setVisible(false);
    tap({10, 10});
    EXPECT_TRUE(p->seen.empty());
    p->node->setVisible(true);
    p->node->removeFromParent(false);  // kept alive: its listener waits
    tap({10, 10});
    EXPECT_TRUE(p->seen.empty());
    scene->addChild(p->node);
    tap({10, 10});
    EXPECT_EQ(p->seen.size(), 2u);
}

TEST_F(SceneTest, ListenersChangedDuringDispatchTakeEffectAfterIt) {
    std::vector<std::string> order;
    auto lower = pad(*scene, "lower", Rect(0, 0, 100, 100), true, &order);
    auto upper = pad(*scene, "upper", Rect(0, 0, 100, 100), false, &order);
    std::unique_ptr<Pad> added;
    upper->listener->onTouchBegan = [&](Touch&, Event&) {
        order.push_back("upper");
        // Remove the one below and add a new pad on top during the dispatch.
        events().removeEventListener(lower->listener.get());
        if (!added) added = pad(*scene, "added", Rect(0, 0, 100, 100), true, &order);
        return false;
    };
    tap({10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"upper"}));
    EXPECT_TRUE(lower->seen.empty());
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->seen.empty());  // it did not get the touch that was going on
    order.clear();
    tap({10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"added"}));
}

TEST_F(SceneTest, OverlayHandsATapToWhatLiesBeneath) {
    auto button = pad(*scene, "button", Rect(0, 0, 100, 100), true, nullptr);
    // A full-screen overlay that takes every touch and, for one inside the hole, steps aside and
    // replays it while the finger is still down.
    auto overlay = LayerColor::create({0, 0, 0, 200});
    scene->addChild(overlay, 20);
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    int overlayBegan = 0;
    l->onTouchBegan = [&](Touch& t, Event&) {
        ++overlayBegan;
        if (Rect(0, 0, 100, 100).containsPoint(t.getLocation())) {
            events().removeEventListener(l.get());
            events().replayTap(t);
        }
        return true;
    };
    events().addEventListenerWithSceneGraphPriority(l, overlay.get());
    tap({150, 150});  // outside the hole: swallowed
    EXPECT_TRUE(button->seen.empty());
    events().dispatchTouches(TouchPhase::Began, {{0, {40, 40}}});
    EXPECT_EQ(button->seen, (std::vector<std::string>{"began", "ended from 40"}));  // before the finger lifts
    events().dispatchTouches(TouchPhase::Ended, {{0, {40, 40}}});
    EXPECT_EQ(overlayBegan, 2);
    EXPECT_EQ(button->seen.size(), 2u);
}

TEST_F(SceneTest, AnOverlayPutUpBeforeTheHandOnDoesNotCatchTheHandedOnTap) {
    auto button = pad(*scene, "button", Rect(0, 0, 100, 100), true, nullptr);
    auto overlay = LayerColor::create({0, 0, 0, 200});
    scene->addChild(overlay, 20);
    std::unique_ptr<Pad> next;
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch& t, Event&) {
        events().removeEventListener(l.get());
        // The next pointer goes up first, on top of everything, then the tap is handed on.
        next = pad(*scene, "next", Rect(0, 0, 100, 100), true, nullptr);
        next->node->setLocalZOrder(30);
        events().replayTap(t);
        return true;
    };
    events().addEventListenerWithSceneGraphPriority(l, overlay.get());
    tap({40, 40});
    EXPECT_EQ(button->seen, (std::vector<std::string>{"began", "ended from 40"}));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->seen.empty());
    tap({40, 40});  // the next real tap is the new overlay's
    EXPECT_EQ(next->seen.size(), 2u);
    EXPECT_EQ(button->seen.size(), 2u);
}

TEST_F(SceneTest, AllAtOnceListenerSeesTwoTouchesForAPinch) {
    auto l = EventListenerTouchAllAtOnce::create();
    float startDistance = 0, scale = 1;
    std::map<int, Vec2> at;
    auto track = [&](const std::vector<Touch*>& ts) {
        for (auto* t : ts) at[t->getId()] = t->getLocation();
    };
    l->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event&) {
        track(ts);
        if (at.size() == 2) startDistance = at[0].distance(at[1]);
    };
    l->onTouchesMoved = [&](const std::vector<Touch*>& ts, Event&) {
        track(ts);
        if (at.size() == 2 && startDistance > 0) scale = at[0].distance(at[1]) / startDistance;
    };
    l->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event&) {
        for (auto* t : ts) at.erase(t->getId());
    };
    events().addEventListenerWithSceneGraphPriority(l, scene.get());
    events().dispatchTouches(TouchPhase::Began, {{0, {300, 480}}, {1, {340, 480}}});
    events().dispatchTouches(TouchPhase::Moved, {{0, {280, 480}}, {1, {360, 480}}});
    EXPECT_FLOAT_EQ(scale, 2);
    events().dispatchTouches(TouchPhase::Ended, {{0, {280, 480}}, {1, {360, 480}}});
    EXPECT_TRUE(at.empty());

    // A swallowed touch does not reach it.
    auto p = pad(*scene, "p", Rect(0, 0, 100, 100), true, nullptr);
    events().dispatchTouches(TouchPhase::Began, {{0, {10, 10}}, {1, {500, 500}}});
    EXPECT_EQ(at.size(), 1u);
    EXPECT_TRUE(at.count(1));
}

TEST_F(SceneTest, KeysReachListenersTopFirstUntilStopped) {
    std::vector<std::string> got;
    auto low = Node::create(), high = Node::create();
    scene->addChild(low);
    scene->addChild(high);
    auto kl = EventListenerKeyboard::create(), kh = EventListenerKeyboard::create();
    kl->onKeyPressed = [&](KeyCode k, Event&) { got.push_back(k == KeyCode::Back ? "low:back" : "low:other"); };
    kh->onKeyPressed = [&](KeyCode k, Event& e) {
        got.push_back(k == KeyCode::Back ? "high:back" : "high:enter");
        if (k == KeyCode::Back) e.stopPropagation();
    };
    events().addEventListenerWithSceneGraphPriority(kl, low.get());
    events().addEventListenerWithSceneGraphPriority(kh, high.get());
    events().dispatchKey(KeyCode::Back, true);
    events().dispatchKey(KeyCode::Enter, true);
    EXPECT_EQ(got, (std::vector<std::string>{"high:back", "high:enter", "low:other"}));
}

// --- director -------------------------------------------------------------------------------------

TEST_F(SceneTest, VisibleSizeKeepsTheWidthAndFollowsTheAspect) {
    struct Case {
        int w, h;
        Size visible;
    };
    for (auto c : {Case{640, 960, {640, 960}}, Case{1280, 1920, {640, 960}}, Case{750, 1334, {640, 1138.3468f}},
                   Case{960, 640, {640, 426.66666f}}}) {
        director().setWindowSize(c.w, c.h);
        EXPECT_FLOAT_EQ(director().getVisibleSize().width, c.visible.width);
        EXPECT_NEAR(director().getVisibleSize().height, c.visible.height, 0.01);
    }
    director().setWindowSize(1280, 1920);
    EXPECT_EQ(director().convertToGL({0, 0}), Vec2(0, 960));
    EXPECT_EQ(director().convertToGL({1280, 1920}), Vec2(640, 0));
    EXPECT_EQ(director().convertToUI({320, 480}), Vec2(640, 960));
    // 60 degree field of view: half the height over tan 30.
    EXPECT_NEAR(director().getZEye(), 480 / std::tan(3.14159265 / 6), 0.01);
}

TEST_F(SceneTest, FrameRunsPollersInStageOrderBeforeTimersAndDrawing) {
    std::vector<std::string> log;
    auto n = Node::create();
    scene->addChild(n);
    n->schedule([&](float) { log.push_back("timer"); }, "t");
    director().addFramePoller(Director::Stage::Http, "http", [&] { log.push_back("http"); });
    director().addFramePoller(Director::Stage::Network, "net", [&] { log.push_back("net"); });
    director().addFramePoller(Director::Stage::Input, "input", [&] { log.push_back("input"); });
    frame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "net", "http", "timer"}));
    EXPECT_EQ(null->stats().frames, 1);
    director().removeFramePoller("net");
    log.clear();
    frame(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "http", "timer"}));
}

TEST_F(SceneTest, PauseFreezesTimeButKeepsDrawing) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, {100, 0}));
    frame(0.1f);
    director().pause();
    frame(0.5f);
    EXPECT_NEAR(n->getPosition().x, 10, 1e-3);
    EXPECT_EQ(null->stats().frames, 2);
    clock->advance(3);  // still paused
    director().resume();
    frame(0.1f);  // only the time since resuming counts
    EXPECT_NEAR(n->getPosition().x, 20, 1e-3);
}

TEST_F(SceneTest, ReplacingASceneSwitchesAtTheNextFrame) {
    auto view = Node::create();
    view->setName("LoginScene");
    scene->addChild(view);
    EXPECT_EQ(director().findSceneView("LoginScene"), view);
    int oldTicks = 0;
    view->schedule([&](float) { ++oldTicks; }, "t");
    auto next = Scene::create();
    auto home = Node::create();
    home->setName("HomeScene");
    next->addChild(home);
    director().replaceScene(next);
    EXPECT_EQ(director().getRunningScene(), scene.get());
    director().step(0.1f);
    EXPECT_EQ(director().getRunningScene(), next.get());
    EXPECT_FALSE(view->isRunning());
    EXPECT_TRUE(home->isRunning());
    EXPECT_EQ(director().findSceneView("LoginScene"), nullptr);
    EXPECT_EQ(director().findSceneView("HomeScene"), home);
    director().step(0.1f);
    EXPECT_EQ(oldTicks, 1);  // the old scene was cleaned up
    director().end();
    EXPECT_TRUE(director().isQuitting());
}

// A view whose entering fails, as a screen built from a damaged layout file does.
struct FailingView : Node {
    void onEnter() override {
        Node::onEnter();
        throw std::runtime_error("MainMenu.json: cut short");
    }
};

TEST_F(SceneTest, AFailingSceneSwitchGoesToTheGuardAndTheLoopGoesOn) {
    auto next = Scene::create();
    next->addChild(std::make_shared<FailingView>());
    auto home = Node::create();
    home->setName("HomeScene");
    next->addChild(home);

    // Without a guard of the client's the error is logged.
    {
        engine::LogCapture log;
        director().replaceScene(next);
        EXPECT_NO_THROW(director().step(0.1f));
        EXPECT_EQ(director().getRunningScene(), next.get());
        EXPECT_TRUE(log.contains("scene switch failed: MainMenu.json: cut short"));
    }

    // The client's guard sees it, and the next frames run.
    std::vector<std::string> guarded;
    director().setGuard([&](const char* what, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            guarded.push_back(std::string(what) + ": " + e.what());
        }
    });
    auto again = Scene::create();
    again->addChild(std::make_shared<FailingView>());
    director().replaceScene(again);
    EXPECT_NO_THROW(director().step(0.1f));
    EXPECT_EQ(guarded, std::vector<std::string>{"scene switch: MainMenu.json: cut short"});
    EXPECT_EQ(director().getRunningScene(), again.get());
    EXPECT_FALSE(next->isRunning());  // the old scene left all the same
    long frames = director().getTotalFrames();
    director().step(0.1f);
    EXPECT_EQ(director().getTotalFrames(), frames + 1);
}

TEST_F(SceneTest, DesktopMouseIsTouchZeroAndCtrlDragPinches) {
    SdlInput input;
    std::vector<std::string> seen;
    auto l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event&) {
        for (auto* t : ts)
            seen.push_back("began " + std::to_string(t->getId()) + " " +
                           std::to_string(static_cast<int>(t->getLocation().x)) + "," +
                           std::to_string(static_cast<int>(t->getLocation().y)));
    };
    l->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event&) {
        seen.push_back("ended " + std::to_string(ts.size()));
    };
    events().addEventListenerWithSceneGraphPriority(l, scene.get());
    auto keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k, Event&) { seen.push_back(k == KeyCode::Back ? "back" : "key"); };
    events().addEventListenerWithSceneGraphPriority(keys, scene.get());

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 860;  // window pixels, y down
    input.handle(e);
    e.type = SDL_MOUSEBUTTONUP;
    input.handle(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 100,100", "ended 1"}));

    seen.clear();
    SDL_SetModState(KMOD_LCTRL);
    e.type = SDL_MOUSEBUTTONDOWN;
    input.handle(e);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 100,100", "began 1 540,860"}));
    e.type = SDL_MOUSEBUTTONUP;
    input.handle(e);
    EXPECT_EQ(seen.back(), "ended 2");

    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    input.handle(k);
    EXPECT_EQ(seen.back(), "back");
    SDL_Event q{};
    q.type = SDL_QUIT;
    input.handle(q);
    EXPECT_TRUE(director().isQuitting());
}

// A window at rest keeps its picture: a frame that would draw what the last one drew is not drawn; a change,
// a wanted picture or a request draws it.
TEST_F(SceneTest, DrawingOnlyOnChangeSkipsFramesThatWouldLookTheSame) {
    auto box = LayerColor::create({200, 40, 40, 255}, Size(50, 50));
    scene->addChild(box);
    director().setDrawOnlyOnChange(true);
    struct Case {
        std::function<void()> change;
        long drawn;  // frames that reached the renderer so far
    };
    const std::vector<Case> cases{
        {[] {}, 1},                           // the first frame is drawn
        {[] {}, 1},                           // nothing changed
        {[&] { box->setPositionX(10); }, 2},  // moved
        {[&] {
             box->setColor({10, 10, 10});
         },
         3},  // recoloured
        {[] {}, 3},
        {[&] { null->requestScreenshot("unused.png"); }, 4},  // a picture is wanted
        {[&] { director().redrawNextFrame(); }, 5},           // exposed
        {[] {}, 5},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].change();
        frame(0.1f);
        EXPECT_EQ(null->stats().frames, cases[i].drawn) << "case " << i;
    }
    EXPECT_EQ(director().getSkippedFrames(), 3);
    director().setDrawOnlyOnChange(false);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(null->stats().frames, 7);  // every frame again
}

TEST_F(SceneTest, FramesThatChangeInPlacesAreDrawnOnlyThere) {
    auto ground = LayerColor::create({20, 30, 40, 255}, Size(640, 960));
    auto low = LayerColor::create({200, 40, 40, 255}, Size(50, 50));
    auto high = LayerColor::create({40, 200, 40, 255}, Size(50, 50));
    low->setPosition(10, 10);
    high->setPosition(500, 800);
    for (auto& n : {ground, low, high}) scene->addChild(n);
    auto extra = LayerColor::create({1, 2, 3, 255}, Size(20, 20));
    extra->setPosition(300, 400);
    director().setDrawOnlyOnChange(true);
    auto sent = [&](const Node* n) {
        return std::count_if(null->submitted().begin(), null->submitted().end(),
                             [&](const NullRenderer::Submitted& s) { return s.quad.source == n; });
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        char kind;               // 'w' whole, 'p' in part, 'u' unchanged
        long ground, low, high;  // quads each node sent to the renderer
    };
    const std::vector<Case> cases{
        {"first frame", [] {}, 'w', 1, 1, 1},
        {"still", [] {}, 'u', 0, 0, 0},
        {"one box moved", [&] { low->setPositionX(14); }, 'p', 1, 1, 0},
        {"both moved",
         [&] {
             low->setPositionX(18);
             high->setPositionY(790);
         },
         'p', 2, 1, 1},
        {"a node added", [&] { scene->addChild(extra); }, 'p', 1, 0, 0},
        {"a node removed", [&] { extra->removeFromParent(); }, 'p', 1, 0, 0},
        // Before everything else: what follows it is matched node by node. The ground hides it: only the box
        // that moved is drawn again.
        {"a node added beneath and one moved",
         [&] {
             extra->setLocalZOrder(-1);
             scene->addChild(extra);
             high->setPositionY(780);
         },
         'p', 1, 0, 1},
        {"the ground recoloured",
         [&] {
             ground->setColor({30, 30, 30});
         },
         'w', 1, 1, 1},
        {"exposed", [&] { director().redrawNextFrame(); }, 'w', 1, 1, 1},
        {"a box far off screen", [&] { high->setPosition(2000, 2000); }, 'p', 1, 0, 0},
    };
    long whole = 0, part = 0, same = 0;
    for (const auto& c : cases) {
        c.change();
        frame(0.1f);
        (c.kind == 'w' ? whole : c.kind == 'p' ? part : same) += 1;
        const auto& counts = director().getFrameCounts();
        EXPECT_EQ(counts.whole, whole) << c.what;
        EXPECT_EQ(counts.partial, part) << c.what;
        EXPECT_EQ(counts.unchanged, same) << c.what;
        if (c.kind == 'u') continue;
        EXPECT_EQ(sent(ground.get()), c.ground) << c.what;
        EXPECT_EQ(sent(low.get()), c.low) << c.what;
        EXPECT_EQ(sent(high.get()), c.high) << c.what;
        if (c.kind == 'p') {
            // Drawn under the changed rectangle's clip, which holds the box where it was and where it is.
            for (const auto& s : null->submitted()) EXPECT_GT(s.clip.size.width, 0) << c.what;
        }
    }
    EXPECT_EQ(null->stats().partialFrames, part);
    const auto& counts = director().getFrameCounts();
    EXPECT_EQ(counts.frames, static_cast<long>(cases.size()));
    // A box moved by 4 units redraws about 60 x 52 of the 640 x 960 screen.
    EXPECT_LT(counts.drawnShare, static_cast<double>(whole) * 1.01 + static_cast<double>(part) * 0.05);
}

TEST_F(SceneTest, ChangesOverMostOfTheScreenAreDrawnWholeAndChangedRenderTargetsRedrawWhatShowsThem) {
    auto big = LayerColor::create({200, 40, 40, 255}, Size(600, 900));
    scene->addChild(big);
    director().setDrawOnlyOnChange(true);
    frame(0.1f);
    big->setPositionX(5);  // most of the screen
    frame(0.1f);
    EXPECT_EQ(director().getFrameCounts().whole, 2);
    big->setContentSize(Size(50, 50));
    frame(0.1f);
    EXPECT_EQ(director().getFrameCounts().whole, 3);  // what it left uncovered is most of the screen too

    // A render target filled within the frame gives new pixels to the quads that show it, whose commands
    // look the same as before.
    struct Painter : Node {
        TexturePtr target;
        Color4B clear{0, 0, 0, 0};
        void draw(VisitState& st, const Mat4&, Color4B) override {
            if (!target) target = st.renderer->createRenderTarget(8, 8);
            st.renderer->beginTarget(*target, clear);
            Quad q;
            q.pos[1] = {8, 0};
            q.pos[2] = {8, 8};
            q.pos[3] = {0, 8};
            st.renderer->drawQuad(nullptr, q);
            st.renderer->endTarget();
        }
    };
    auto painter = std::make_shared<Painter>();
    scene->addChild(painter);
    frame(0.1f);
    ASSERT_TRUE(painter->target);
    auto shown = Sprite::createWithTexture(painter->target);
    shown->setPosition(300, 300);
    scene->addChild(shown);
    frame(0.1f);
    auto sent = [&](const Node* n) {
        return std::count_if(null->submitted().begin(), null->submitted().end(),
                             [&](const NullRenderer::Submitted& s) { return s.quad.source == n && !s.toTarget; });
    };
    const long part = director().getFrameCounts().partial;
    painter->clear = {1, 1, 1, 1};
    frame(0.1f);
    EXPECT_EQ(director().getFrameCounts().partial, part + 1);
    EXPECT_EQ(sent(shown.get()), 1);
    EXPECT_EQ(sent(big.get()), 0);
    frame(0.1f);
    EXPECT_EQ(director().getFrameCounts().unchanged, 1);  // drawn the same way again: nothing to draw
    // While other things move, the target's drawing, the same as before, is not sent again (it holds its
    // pixels); once it changes it is sent once, however many rectangles the frame draws.
    auto intoTarget = [&] {
        return std::count_if(null->submitted().begin(), null->submitted().end(),
                             [](const NullRenderer::Submitted& s) { return s.toTarget; });
    };
    auto mover = LayerColor::create({9, 9, 9, 255}, Size(10, 10));
    scene->addChild(mover);
    frame(0.1f);
    mover->setPosition(600, 900);
    frame(0.1f);
    EXPECT_EQ(intoTarget(), 0);
    painter->clear = {2, 2, 2, 2};
    mover->setPosition(20, 20);
    frame(0.1f);
    EXPECT_EQ(intoTarget(), 1);
    EXPECT_EQ(director().getFrameCounts().partial, part + 4);
    painter->removeFromParent();  // no longer drawn: what showed it shows other pixels
    frame(0.1f);
    EXPECT_EQ(director().getFrameCounts().partial, part + 5);
    EXPECT_EQ(sent(shown.get()), 1);
}

// The frames drawn in part over the kept frame must be the frames drawn whole, pixel for pixel: sprites
// scaled, turned, filtered and clipped, text, and a box moving by fractions of a pixel; and a still stretched
// sprite that a changed rectangle cuts.
TEST_F(SceneTest, FramesDrawnInPartMatchWholeFramesPixelForPixel) {
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    director().setRenderer(sdl);
    testsupport::TempDir dir;
    FileUtils::instance().addSearchPath(dir.str());
    scenetest::writePng(dir, "ground.png", 640, 960, {90, 140, 200, 255}, {200, 120, 60, 255});
    scenetest::writePng(dir, "sign.png", 37, 53, {20, 40, 60, 255}, {240, 240, 240, 255});
    scenetest::writePng(dir, "mark.png", 16, 16, {250, 250, 30, 200}, {30, 250, 250, 120});
    auto ground = Sprite::create("ground.png");
    ground->setAnchorPoint({0, 0});
    scene->addChild(ground);
    // Stretched, still, its right edge under the fading glow.
    auto sign = Sprite::create("sign.png");
    sign->setScale(3.3f, 2.1f);
    sign->setPosition(250, 600);
    scene->addChild(sign);
    auto turned = Sprite::create("mark.png");
    turned->setPosition(200, 300);
    turned->setScale(3.3f);
    scene->addChild(turned);
    auto glow = Sprite::create("mark.png");
    glow->setBlendMode(BlendMode::Additive);
    glow->setPosition(330, 620);
    glow->setScale(4.7f);
    scene->addChild(glow);
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 120, 90));
    clip->setPosition(380, 120);
    auto inClip = Sprite::create("mark.png");
    inClip->setScale(5.1f);
    clip->addChild(inClip);
    scene->addChild(clip);
    auto text = Label::createWithSystemFont("Free 12:34", 26);
    text->setPosition(320, 820);
    scene->addChild(text);
    director().setDrawOnlyOnChange(true);

    frame(0.1f);
    for (int i = 1; i <= 12; ++i) {
        turned->setRotation(static_cast<float>(i) * 13.7f);
        turned->setPositionX(200 + static_cast<float>(i) * 2.37f);
        glow->setOpacity(static_cast<std::uint8_t>(255 - i * 15));
        inClip->setPosition(static_cast<float>(i) * 7.3f, static_cast<float>(i) * 3.1f);
        if (i % 4 == 0) text->setString("Free 12:3" + std::to_string(i % 10));
        frame(0.1f);
        const auto [part, whole] = drawnAndFromNothing(*sdl);
        long differing = 0;
        for (std::size_t p = 0; p < part.size(); ++p) differing += part[p] != whole[p];
        EXPECT_EQ(differing, 0) << "frame " << i;
    }
    EXPECT_GE(director().getFrameCounts().partial, 10);
}

// The layers that stand still beneath a moving sprite are drawn once into a backdrop, which frames drawn in part
// copy where they draw: such frames send fewer quads and equal the frame drawn whole without the backdrop, pixel
// for pixel. A change among the still layers takes the backdrop down at once (the frame shows the change), and a
// new one forms once they stand still again.
TEST_F(SceneTest, ABackdropOfWhatStandsStillDrawsAsTheWholeFrame) {
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    director().setRenderer(sdl);
    testsupport::TempDir dir;
    FileUtils::instance().addSearchPath(dir.str());
    scenetest::writePng(dir, "ground.png", 320, 480, {90, 140, 200, 255}, {200, 120, 60, 255});
    scenetest::writePng(dir, "house.png", 37, 53, {20, 40, 60, 255}, {240, 240, 240, 200});
    scenetest::writePng(dir, "car.png", 16, 16, {250, 250, 30, 200}, {30, 250, 250, 120});
    auto ground = Sprite::create("ground.png");  // stretched over the screen
    ground->setAnchorPoint({0, 0});
    ground->setScale(2);
    scene->addChild(ground);
    auto shade = LayerColor::create({0, 0, 0, 90}, Size(640, 300));
    shade->setPosition(0, 200);
    scene->addChild(shade);
    auto clip = ClippingRectangleNode::create(Rect(0, 0, 300, 260));
    clip->setPosition(100, 180);
    auto house = Sprite::create("house.png");
    house->setScale(2.6f);
    house->setPosition(120, 130);
    clip->addChild(house);
    auto car = Sprite::create("car.png");
    car->setScale(2.2f);
    car->setPosition(60, 90);
    clip->addChild(car);  // moves within the clip, over the house
    scene->addChild(clip);
    auto sign = Label::createWithSystemFont("Free", 26);
    sign->setPosition(320, 820);
    scene->addChild(sign);
    director().setDrawOnlyOnChange(true);

    auto differingFromWhole = [&] {
        const auto [part, whole] = drawnAndFromNothing(*sdl);
        long n = 0;
        for (std::size_t p = 0; p < part.size(); ++p) n += part[p] != whole[p];
        return n;
    };
    long quadsBefore = 0, quadsOver = 0;
    frame(0.1f);
    for (int i = 1; i <= 30; ++i) {
        car->setPosition(60 + static_cast<float>(i) * 3.7f, 90 + static_cast<float>(i % 5) * 2.3f);
        if (i == 24) house->setPositionX(126.5f);  // among the still layers
        const long quads = sdl->stats().quads;
        const long partial = director().getFrameCounts().partial;
        frame(0.1f);
        ASSERT_EQ(director().getFrameCounts().partial, partial + 1) << "frame " << i;
        if (i == 2) quadsBefore = sdl->stats().quads - quads;
        if (i == 12) quadsOver = sdl->stats().quads - quads;
        if (i == 12 || i == 24 || i == 30) {
            EXPECT_EQ(differingFromWhole(), 0) << "frame " << i;
        }
    }
    EXPECT_LT(quadsOver, quadsBefore - 2) << "a frame over the backdrop sends only the quads above it";
}

// A change beneath a picture that is opaque there (a popup's panel over the animated base) is not drawn: the
// pixels stand. Where the picture is translucent, or the change reaches past it, the part that shows is drawn,
// and the frame equals the frame drawn whole.
TEST_F(SceneTest, ChangesBeneathOpaquePicturesAreNotDrawn) {
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    director().setRenderer(sdl);
    testsupport::TempDir dir;
    FileUtils::instance().addSearchPath(dir.str());
    scenetest::writePng(dir, "ground.png", 320, 480, {90, 140, 200, 255}, {200, 120, 60, 255});
    scenetest::writePng(dir, "panel.png", 40, 30, {40, 50, 70, 255}, {70, 60, 40, 255});
    scenetest::writePng(dir, "glass.png", 40, 30, {40, 50, 70, 255}, {200, 200, 220, 140});  // right: translucent
    scenetest::writePng(dir, "car.png", 16, 16, {250, 250, 30, 200}, {30, 250, 250, 120});
    {
        // Opaque but for its bottom row.
        SDL_Surface* rim = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(rim, nullptr, SDL_MapRGBA(rim->format, 60, 70, 90, 255));
        SDL_Rect bottom{0, 29, 40, 1};
        SDL_FillRect(rim, &bottom, SDL_MapRGBA(rim->format, 200, 200, 200, 120));
        IMG_SavePNG(rim, (dir.path() / "rimmed.png").string().c_str());
        SDL_FreeSurface(rim);
    }
    auto ground = Sprite::create("ground.png");
    ground->setAnchorPoint({0, 0});
    ground->setScale(2);
    scene->addChild(ground);
    auto car = Sprite::create("car.png");
    car->setScale(1.5f);
    scene->addChild(car);
    auto rimmed = Sprite::create("rimmed.png");
    rimmed->setScale(5);  // 200 x 150 about (120, 420); its translucent row along y 345 to 350
    rimmed->setPosition(120, 420);
    scene->addChild(rimmed);
    auto panel = Sprite::create("panel.png");
    panel->setScale(5);  // 200 x 150 about (320, 600)
    panel->setPosition(320, 600);
    scene->addChild(panel);
    auto glass = Sprite::create("glass.png");
    glass->setScale(5);  // the same about (320, 250): opaque left of 320, translucent right of it
    glass->setPosition(320, 250);
    scene->addChild(glass);
    director().setDrawOnlyOnChange(true);

    struct Case {
        const char* what;
        Vec2 at;
        bool drawn;
    };
    const Case cases[] = {
        {"beneath the panel", {300, 610}, false},
        {"moved on beneath it", {330, 590}, false},
        {"out past its edge", {412, 600}, true},
        {"beneath the glass's translucent half", {370, 250}, true},
        {"beneath its opaque half", {270, 250}, true},  // where it was before shows again
        {"moved on beneath its opaque half", {260, 240}, false},
        {"beneath the rimmed picture", {110, 420}, false},  // from beneath the glass's opaque half: unseen
        {"moved on beneath it", {120, 430}, false},
        {"beneath its translucent rim", {110, 358}, true},
        {"moved on along its rim", {120, 358}, true},
    };
    car->setPosition(290, 600);
    frame(0.1f);
    frame(0.1f);  // the pictures' pixels are known once they were drawn
    for (const auto& c : cases) {
        car->setPosition(c.at);
        const long quads = sdl->stats().quads, unchanged = director().getFrameCounts().unchanged;
        frame(0.1f);
        EXPECT_EQ(director().getFrameCounts().unchanged, unchanged + (c.drawn ? 0 : 1)) << c.what;
        EXPECT_EQ(sdl->stats().quads > quads, c.drawn) << c.what;
        const auto [part, whole] = drawnAndFromNothing(*sdl);
        long differing = 0;
        for (std::size_t p = 0; p < part.size(); ++p) differing += part[p] != whole[p];
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// A car that drives beneath still trees (the base's ground beneath its buildings): the backdrop holds what stands
// still beneath it and beside it, and the trees over the car are drawn over the backdrop after it, as in the
// frame. Where the car drives on beneath a tree the backdrop holds, that part is drawn from nothing. Frames over
// the backdrop send far fewer quads and equal frames drawn whole, also after the backdrop was drawn again.
TEST_F(SceneTest, ABackdropHoldsWhatStandsStillAboveAndBesideAMovingQuadBeneath) {
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    director().setRenderer(sdl);
    testsupport::TempDir dir;
    FileUtils::instance().addSearchPath(dir.str());
    scenetest::writePng(dir, "ground.png", 320, 480, {90, 140, 200, 255}, {200, 120, 60, 255});
    scenetest::writePng(dir, "tree.png", 24, 24, {20, 160, 60, 230}, {240, 240, 240, 90});
    scenetest::writePng(dir, "car.png", 16, 10, {250, 250, 30, 255}, {30, 30, 250, 200});
    auto ground = Sprite::create("ground.png");
    ground->setAnchorPoint({0, 0});
    ground->setScale(2);
    scene->addChild(ground);
    for (int i = 0; i < 3; ++i) {
        auto shade = LayerColor::create({0, 0, 0, 40}, Size(640, 200.f - static_cast<float>(i) * 40));
        shade->setPosition(0, 220.f + static_cast<float>(i) * 20);
        scene->addChild(shade);
    }
    auto car = Sprite::create("car.png");
    car->setScale(1.8f);
    car->setPosition(60, 300);
    scene->addChild(car);
    // A row of trees over the road and a forest away from it, all over the car.
    std::vector<std::shared_ptr<Sprite>> trees;
    for (int i = 0; i < 40; ++i) {
        auto t = Sprite::create("tree.png");
        const bool road = i < 8;
        t->setPosition(road ? 70.f + static_cast<float>(i) * 45 : 40.f + static_cast<float>(i % 8) * 70,
                       road ? 300.f + static_cast<float>(i % 3) * 4 : 500.f + static_cast<float>(i / 8) * 80);
        t->setScale(1.5f);
        t->setRotation(static_cast<float>(i) * 7);
        scene->addChild(t);
        trees.push_back(t);
    }
    auto sign = Label::createWithSystemFont("Free", 26);
    sign->setPosition(320, 880);
    scene->addChild(sign);
    director().setDrawOnlyOnChange(true);

    auto differingFromWhole = [&] {
        const auto [part, whole] = drawnAndFromNothing(*sdl);
        long n = 0;
        for (std::size_t p = 0; p < part.size(); ++p) n += part[p] != whole[p];
        return n;
    };
    std::vector<long> quads;
    frame(0.1f);
    for (int i = 1; i <= 80; ++i) {
        car->setPosition(60 + static_cast<float>(i) * 3.7f, 300 + static_cast<float>(i % 4) * 1.3f);
        const long before = sdl->stats().quads;
        const long partial = director().getFrameCounts().partial;
        frame(0.1f);
        ASSERT_EQ(director().getFrameCounts().partial, partial + 1) << "frame " << i;
        quads.push_back(sdl->stats().quads - before);
        // Past the first look, past a second one (the car has moved on beneath other trees), at the end.
        if (i == 12 || i == 50 || i == 80) {
            EXPECT_EQ(differingFromWhole(), 0) << "frame " << i;
        }
    }
    // Without the backdrop a frame sends the ground, the shades, the car and the trees it reaches; over it, a
    // copy, the car and the trees over it, and now and then the ground again where the car went beneath a tree.
    auto average = [&](int from, int to) {
        long n = 0;
        for (int i = from; i <= to; ++i) n += quads[static_cast<std::size_t>(i - 1)];
        return static_cast<double>(n) / (to - from + 1);
    };
    const double without = average(1, 6);
    EXPECT_LT(average(9, 12), without * 0.75) << "over the backdrop";
    EXPECT_LT(average(60, 79), without * 0.75) << "over the backdrop drawn again";
}

namespace {

// A logo drawn into a screen-sized render target with a light over it, shown at its own place in two triangles
// as a stencil would cut it.
struct SweptLogo : Node {
    TexturePtr target;
    Rect box{80, 420, 480, 200};
    Vec2 light{100, 500};
    void draw(VisitState& st, const Mat4&, Color4B) override {
        Renderer& r = *st.renderer;
        if (!target) target = r.createRenderTarget(640, 960);
        r.beginTarget(*target, {0, 0, 0, 0});
        auto fill = [&](Rect at, Color4B c) {
            Quad q;
            q.pos[0] = {at.minX(), at.minY()}, q.pos[1] = {at.maxX(), at.minY()};
            q.pos[2] = {at.maxX(), at.maxY()}, q.pos[3] = {at.minX(), at.maxY()};
            q.color = c;
            q.source = this;
            r.drawQuad(nullptr, q);
        };
        fill(box, {200, 150, 40, 255});
        fill(Rect(light.x, light.y, 12, 30), {255, 255, 255, 120});
        r.endTarget();
        for (int t = 0; t < 2; ++t) {
            Quad q;
            const Vec2 corners[4] = {{0, 0}, {640, 0}, {640, 960}, {0, 960}};
            const int at[3] = {0, 1 + t, 2 + t};
            for (int k = 0; k < 4; ++k) {
                const Vec2 p = corners[at[std::min(k, 2)]];
                q.pos[k] = p;
                q.uv[k] = {p.x / 640, 1 - p.y / 960};
            }
            q.source = this;
            r.drawQuad(target.get(), q);
        }
    }
};

// The SDL back end, counting the quads each node sends it.
struct CountingSdl : Renderer, LayerKeeper {
    std::shared_ptr<SdlRenderer> sdl;
    std::map<const void*, long> sent;
    explicit CountingSdl(std::shared_ptr<SdlRenderer> s) : sdl(std::move(s)) {}
    void setDesignSize(Size size) override {
        designSize_ = size;
        sdl->setDesignSize(size);
    }
    Size outputSize() const override { return sdl->outputSize(); }
    void beginFrame(Color4B clear) override { sdl->beginFrame(clear); }
    bool beginPartialFrame() override { return sdl->beginPartialFrame(); }
    void endFrame() override { sdl->endFrame(); }
    void drawQuad(const Texture* texture, const Quad& quad) override {
        ++sent[quad.source];
        sdl->drawQuad(texture, quad);
    }
    void pushClip(const Rect& rect) override { sdl->pushClip(rect); }
    void popClip() override { sdl->popClip(); }
    TexturePtr createRenderTarget(int width, int height) override { return sdl->createRenderTarget(width, height); }
    void beginTarget(Texture& target, Color4B clear) override { sdl->beginTarget(target, clear); }
    void endTarget() override { sdl->endTarget(); }
    std::shared_ptr<Layer> keepLayer(const std::function<void()>& draw) override { return sdl->keepLayer(draw); }
    bool drawLayer(const Layer& layer, const Rect& where) override { return sdl->drawLayer(layer, where); }
};

}  // namespace

// A render target whose drawing changes only in a part (a light sweeping over a logo drawn into a screen-sized
// target and shown at its own place) gives new pixels to what shows it only there: the frame is drawn in part,
// around the change.
TEST_F(SceneTest, AChangeWithinARenderTargetRedrawsWhatShowsItOnlyWhereItChanged) {
    auto ground = LayerColor::create({20, 30, 40, 255}, Size(640, 960));
    scene->addChild(ground);
    auto logo = std::make_shared<SweptLogo>();
    scene->addChild(logo);
    director().setDrawOnlyOnChange(true);
    frame(0.1f);
    for (int i = 1; i <= 5; ++i) {
        logo->light.x = 100 + static_cast<float>(i) * 9;
        const long partial = director().getFrameCounts().partial;
        frame(0.1f);
        ASSERT_EQ(director().getFrameCounts().partial, partial + 1) << "frame " << i;
        for (const auto& s : null->submitted()) {
            if (s.toTarget || s.quad.source != logo.get()) continue;
            // About the light where it was and where it is (21 x 30), and a unit or two of edge.
            EXPECT_LE(s.clip.size.width, 30) << "frame " << i;
            EXPECT_LE(s.clip.size.height, 40) << "frame " << i;
        }
    }
}

// Still pictures above a moving one (a translucent panel with icons and a label over a car, a logo in a render
// target above it) are kept as a layer over which frames drawn in part send only what moves. Such frames equal the
// frame drawn from nothing within a level of each channel (the layer is laid as a line between its pixels over
// black and over white); where the logo's light, drawn into its target, has moved since the layer was drawn, the
// frame is drawn without the layer. Any change in the layer, a picture recoloured, moved, covered by a new one,
// gone, or its text changed, takes it down at once: that frame shows the change, and a new layer forms once the
// pictures stand still again.
TEST_F(SceneTest, AStillLayerAboveAMovingPictureDrawsAsTheWholeFrameAndGoesWithAnyChangeInIt) {
    SdlRenderer::Options o;
    o.headless = true;
    auto sdl = std::shared_ptr<SdlRenderer>(SdlRenderer::create(o));
    ASSERT_TRUE(sdl);
    auto counting = std::make_shared<CountingSdl>(sdl);
    director().setRenderer(counting);
    testsupport::TempDir dir;
    FileUtils::instance().addSearchPath(dir.str());
    scenetest::writePng(dir, "ground.png", 320, 480, {90, 140, 200, 255}, {200, 120, 60, 255});
    scenetest::writePng(dir, "panel.png", 40, 20, {40, 50, 70, 200}, {70, 60, 40, 150});
    scenetest::writePng(dir, "icon.png", 16, 16, {250, 250, 30, 255}, {30, 250, 250, 120});
    scenetest::writePng(dir, "car.png", 16, 10, {250, 40, 30, 255}, {30, 30, 250, 200});
    auto ground = Sprite::create("ground.png");
    ground->setAnchorPoint({0, 0});
    ground->setScale(2);
    scene->addChild(ground);
    auto car = Sprite::create("car.png");
    car->setScale(1.8f);
    scene->addChild(car);
    auto shade = LayerColor::create({0, 0, 0, 90}, Size(640, 300));
    shade->setPosition(0, 150);
    scene->addChild(shade);
    auto panel = Sprite::create("panel.png");
    panel->setScale(12, 6);  // 480 x 120 about (320, 300), over the road
    panel->setPosition(320, 300);
    scene->addChild(panel);
    std::vector<std::shared_ptr<Sprite>> icons;
    for (int i = 0; i < 5; ++i) {
        auto icon = Sprite::create("icon.png");
        icon->setScale(2.5f);
        icon->setPosition(140 + static_cast<float>(i) * 90, 300);
        scene->addChild(icon);
        icons.push_back(icon);
    }
    auto label = Label::createWithSystemFont("Free 12", 26);
    label->setPosition(320, 250);
    scene->addChild(label);
    auto logo = std::make_shared<SweptLogo>();
    logo->box = Rect(80, 420, 480, 90);  // over the shade, above the road
    scene->addChild(logo);
    director().setDrawOnlyOnChange(true);

    // The most any channel of the frame differs from the frame drawn from nothing.
    auto mostFromNothing = [&] {
        const auto [part, whole] = drawnAndFromNothing(*sdl);
        int most = 0;
        for (std::size_t p = 0; p < part.size(); ++p)
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((part[p] >> shift) & 255) -
                                               static_cast<int>((whole[p] >> shift) & 255)));
        return most;
    };
    int step = 0;
    // One frame with the car driven on beneath the panel and the light moved over the logo; the quads the panel
    // sent.
    auto drive = [&] {
        ++step;
        car->setPosition(110 + static_cast<float>(step % 100) * 4.1f, 300 + static_cast<float>(step % 4) * 1.3f);
        logo->light.x = 90 + static_cast<float>(step % 40) * 11;
        counting->sent.clear();
        const long partial = director().getFrameCounts().partial;
        frame(0.1f);
        EXPECT_EQ(director().getFrameCounts().partial, partial + 1) << "step " << step;
        return counting->sent[panel.get()];
    };
    frame(0.1f);
    ASSERT_GT(drive(), 0);  // drawn where the car went
    // Drives until a frame sends nothing of the panel: the layer stands.
    auto layered = [&] {
        for (int i = 0; i < 400; ++i)
            if (drive() == 0) return true;
        return false;
    };
    ASSERT_TRUE(layered());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(drive(), 0) << "over the layer, step " << step;
        EXPECT_LE(mostFromNothing(), 1) << "over the layer, step " << step;
        ASSERT_TRUE(layered());
    }
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    std::shared_ptr<Sprite> cover;
    const std::vector<Case> cases{
        {"a picture in it recoloured",
         [&] {
             icons[1]->setColor({120, 255, 120});
         }},
        {"a picture in it moved", [&] { icons[2]->setPositionX(icons[2]->getPosition().x + 7); }},
        {"a new picture over it",
         [&] {
             cover = Sprite::create("icon.png");
             cover->setPosition(icons[3]->getPosition() + Vec2(5, 3));
             scene->addChild(cover);
         }},
        {"a picture in it gone", [&] { icons[4]->removeFromParent(); }},
        {"its text changed", [&] { label->setString("Free 13"); }},
        {"the panel faded", [&] { panel->setOpacity(140); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(layered()) << c.what;
        c.change();
        const long sent = drive();
        EXPECT_LE(mostFromNothing(), 1) << c.what;
        EXPECT_GT(sent, 0) << c.what << ": drawn without the layer";
    }
    ASSERT_TRUE(layered()) << "formed again";
    EXPECT_LE(mostFromNothing(), 1) << "over the last layer";
}
