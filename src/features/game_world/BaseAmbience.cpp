/*
 * Moves the scenery around the base: background pictures, cars and planes. BaseParallax keeps
 * three pictures on its own layer and must be called in the order create, place, follow, because
 * each step uses what the one before stored. The cars and planes run as chains of engine actions
 * in which each end starts the next round. The chains hold their nodes weakly, so a chain ends by
 * itself once a node it needs is gone.
 */
#include "src/features/game_world/BaseAmbience.h"

#include <array>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/features/game_world/BaseRules.h"

namespace korvane::game_world {

namespace {

constexpr float kFarRaise = 100;  // the far picture's top stands this far (times the zoom) above the content's

// The anchor is the lower left corner, which the offsets worked out in place() rely on.
std::shared_ptr<engine::Sprite> picture(const std::string& file, engine::Size standIn) {
    auto s = engine::Sprite::create(file, standIn);
    s->setAnchorPoint({0, 0});
    return s;
}

// One car: its layout's timeline once from frame 0; at the last frame the car goes and `then` runs.
void runCar(const std::weak_ptr<engine::Node>& ground, const std::string& name, std::function<void()> then) {
    // A return from here or from the checks below does not run `then`, and that is what ends the
    // loop of the caller.
    auto g = ground.lock();
    if (!g) return;
    engine::ui::LoadedLayout car;
    try {
        car = engine::ui::LayoutReader::loadWithTimeline(name + ".csb");
    } catch (const std::exception& e) {
        engine::log().error("BaseLayer: no car {}: {}", name, e.what());
        return;
    }
    const int last = car.timeline->lastFrame();
    if (last <= 0) {
        // Restarting a car without frames would add and remove one every frame.
        engine::log().warn("BaseLayer: {}.csb has no frames to drive; its loop stops", name);
        return;
    }
    car.root->setName(name);
    car.root->setPositionX(-kImgDx);
    g->addChild(car.root);
    // The callback holds the car weakly, so the timeline does not keep alive the node it runs on.
    std::weak_ptr<engine::Node> self = car.root;
    car.timeline->setEndCallback([self, then = std::move(then)](const std::string&) {
        // The finished car leaves before `then` adds the next one, so each loop has at most one
        // car on the ground.
        if (auto c = self.lock()) c->removeFromParent();
        if (then) then();
    });
    car.root->runAction(car.timeline);
    // The last argument turns looping off, so the last frame is reached once and the end callback
    // can hand over.
    car.timeline->playFrames(0, last, false);
}

// The 3 second wait runs on `timer` and not on the car, which has already been removed by then.
void loopA(std::weak_ptr<engine::Node> timer, std::weak_ptr<engine::Node> ground) {
    runCar(ground, "car1", [timer, ground] {
        if (auto t = timer.lock())
            t->runAction(engine::Sequence::create(engine::DelayTime::create(3),
                                                  engine::CallFunc::create([timer, ground] { loopA(timer, ground); })));
    });
}

// The two cars are nested callbacks: car2's end starts car4, and car4's end starts the loop again.
// If either cannot be played, the whole loop stops.
void loopB(std::weak_ptr<engine::Node> ground) {
    runCar(ground, "car2", [ground] { runCar(ground, "car4", [ground] { loopB(ground); }); });
}

// `first` is where the plane stands until it is first picked; each flight then runs from `from` to
// `to`.
struct Plane {
    const char* layout;
    const char* shadow;
    engine::Vec2 first, from, to;
};
const std::array<Plane, 4> kPlanes{{
    {"hongzhaji_cheng2_c", "hongzhaji_cheng2_cs.png", {3800, 0}, {3800, 0}, {200, 2500}},
    {"hongzhaji_cheng2_b", "hongzhaji_cheng2_bs.png", {200, 2500}, {200, 2500}, {3800, 0}},
    {"zhandouji_cheng2_b", "zhandouji_cheng2_bs.png", {3800, 1400}, {200, 2500}, {3800, 0}},
    {"zhandouji_cheng2_c", "zhandouji_cheng2_cs.png", {-600, 200}, {3800, 0}, {200, 2500}},
}};
constexpr int kFlightTag = 0x7117;

// Returns a node even when the layout cannot be loaded. startPlanes therefore gets one node for
// each row of kPlanes, and the indices of both lists keep matching.
engine::NodePtr makePlane(const Plane& spec) {
    engine::NodePtr node;
    try {
        auto l = engine::ui::LayoutReader::loadWithTimeline(std::string(spec.layout) + ".csb");
        node = l.root;
        node->runAction(l.timeline);
        l.timeline->play("animation0", true);
    } catch (const std::exception& e) {
        engine::log().error("BaseLayer: no plane {}: {}", spec.layout, e.what());
        node = engine::Node::create();
    }
    // The name, mirroring, shadow and position are applied to the empty replacement node as well.
    node->setName(spec.layout);
    node->setRotation3D({0, 180, 0});
    auto shadow = engine::Sprite::createWithSpriteFrameName(_RP(spec.shadow), {120, 80});
    shadow->setPosition(200, -300);
    node->addChild(shadow, -1);
    node->setPosition(spec.first);
    return node;
}

using Planes = std::vector<std::weak_ptr<engine::Node>>;

// Needs a list that is not empty. With four planes the pick runs from 0 to 3, both included, and
// also selects the row of kPlanes.
void fly(const Planes& planes) {
    const auto last = static_cast<std::int64_t>(planes.size()) - 1;
    const auto pick = static_cast<std::size_t>(engine::Random::uniform(0, last));
    auto plane = planes[pick].lock();
    if (!plane) return;
    const auto& spec = kPlanes[pick];
    // The tag limits the stop to an earlier flight, so the plane's own looping animation goes on.
    plane->stopActionByTag(kFlightTag);
    plane->setPosition(spec.from);
    auto move = engine::MoveTo::create(kFlightSeconds, spec.to);
    move->setTag(kFlightTag);
    plane->runAction(move);
}

// Pause, flight, the flight's time, and again: one flight at a time.
void scheduleFlights(const Planes& planes) {
    // The first plane serves as the clock for all flights; when it is gone, no further flight is
    // planned.
    auto timer = planes.front().lock();
    if (!timer) return;
    // The wait for the flight's own time is added below, so a pause of 40 puts 45 seconds between
    // two starts.
    const auto pause = static_cast<float>(engine::Random::uniform(35, 50));
    timer->runAction(engine::Sequence::create(
        engine::DelayTime::create(pause), engine::CallFunc::create([planes] { fly(planes); }),
        engine::DelayTime::create(kFlightSeconds), engine::CallFunc::create([planes] { scheduleFlights(planes); })));
}

}  // namespace

// Fills the list in the fixed order far, left near, right near, which place() relies on. The far
// picture gets the lower draw order inside the layer.
void BaseParallax::create(engine::ui::ScrollView& scroll) {
    auto layer = engine::Node::create();
    layer->setName("parallaxLayer");
    pictures_ = {{picture("baseBackground5.png", {2400, 360}), 1, {}},
                 {picture("baseBackground3.png", {1200, 260}), 1, {}},
                 {picture("baseBackground4.png", {1200, 260}), 1, {}}};
    for (int i = 0; i < 3; ++i) layer->addChild(pictures_[static_cast<std::size_t>(i)].sprite, i == 0 ? 0 : 1);
    scroll.addChild(layer, -1);
}

void BaseParallax::place(float s, engine::Size content) {
    // Nothing to place before create() has run.
    if (pictures_.size() != 3) return;
    auto& far = pictures_[0];
    auto& p3 = pictures_[1];
    auto& p4 = pictures_[2];
    const auto farSize = far.sprite->getContentSize();
    const auto g5 = parallaxGroup(content.width, farSize.width, s);
    far.rate = g5.rate;
    // With a content 1000 high, a picture 360 high and zoom 1, y is 1000 - 360 + 100 = 740, so the
    // picture's top is at 1100.
    far.offset = {g5.ox, content.height - farSize.height * s + kFarRaise * s};
    const auto s3 = p3.sprite->getContentSize(), s4 = p4.sprite->getContentSize();
    const auto g = parallaxGroup(content.width, s3.width + s4.width, s);
    // The near pictures share one rate and are measured as one strip, so no gap opens between them
    // while scrolling.
    p3.rate = p4.rate = g.rate;
    p3.offset = {g.ox, content.height - s3.height * s};
    // Starts exactly where the left picture ends: at zoom 0.5 a left picture 1200 wide moves this
    // one 600 to the right.
    p4.offset = {g.ox + s3.width * s, content.height - s4.height * s};
    for (auto& p : pictures_) p.sprite->setScale(s);
}

// With rate 0.5, offset 0 and the content at -200, the local x is -100 + 200 = 100, which shows at
// -100 in the view. Needs the rates and offsets from place().
void BaseParallax::follow(engine::Vec2 offset) {
    // The layer moves with the content; a picture stands at rate * px + ox in the view.
    for (auto& p : pictures_) p.sprite->setPosition(p.rate * offset.x + p.offset.x - offset.x, p.offset.y);
}

void playCarLoops(engine::Node& timer, engine::Node& ground) {
    loopA(timer.weak_from_this(), ground.weak_from_this());
    loopB(ground.weak_from_this());
}

std::vector<engine::NodePtr> startPlanes(engine::Node& layer) {
    std::vector<engine::NodePtr> nodes;
    Planes weak;
    for (const auto& spec : kPlanes) {
        auto n = makePlane(spec);
        layer.addChild(n);
        nodes.push_back(n);
        weak.push_back(n);
    }
    // Only the weak copies go into the timer chain; the returned list holds the strong references.
    scheduleFlights(weak);
    return nodes;
}

}  // namespace korvane::game_world
