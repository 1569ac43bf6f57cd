/*
 * Plays scripted cinematics on a staged world map: a tilted ground node holds the background,
 * which carries the buildings, lines and planes. The view is the background's position together
 * with curTileX and curTileY; code that moves one must update the other, because the background
 * asks for that tile when it picks the terrain to draw. Cinematics chain glides, flights and
 * delays through callbacks. Several build on what an earlier one left behind: 99_2 on the enemies
 * of 99_1, 103 on line and plane 100, 105 on the tiles of 104, and 107 on the view and plane of
 * 106.
 */
#include "src/features/guide/GuideWorldLayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/model/Player.h"

namespace korvane {

namespace {

constexpr int kMap = MapBackGroundData::kSize;
bool onMap(int x, int y) { return x >= 0 && y >= 0 && x < kMap && y < kMap; }

void playSound(const std::string& file, int times = 1) {
    for (int i = 0; i < times; ++i) engine::Audio::instance().playEffect(file, false);
}

// A layout with its timeline played once from frame 0; `done` runs at its last frame.
engine::NodePtr playLayout(const std::string& file, std::function<void(engine::Node*)> done = nullptr,
                           bool start = true, std::shared_ptr<engine::ui::Timeline>* keep = nullptr) {
    engine::ui::LoadedLayout loaded;
    // A layout that fails to load is logged and becomes null, so the cinematic goes on without
    // that effect; callers must test the result before they touch the node.
    try {
        loaded = engine::ui::LayoutReader::loadWithTimeline(file);
    } catch (const std::exception& e) {
        engine::log().error("staged world map: {}", e.what());
        return nullptr;
    }
    auto node = loaded.root;
    auto tl = loaded.timeline;
    node->runAction(tl);
    if (done) {
        // The callback gets a plain pointer: the node runs this timeline, and a shared pointer
        // stored in the timeline's callback could keep the node alive through itself.
        engine::Node* raw = node.get();
        tl->setEndCallback([raw, done](const std::string&) { done(raw); });
    }
    // With start off the layout rests on frame 0 until someone plays the timeline handed out
    // through keep, as bigBoomAtSelfCity does to stagger its explosions.
    if (start) tl->playFrames(0, tl->lastFrame(), false);
    else tl->gotoFrameAndPause(0);
    if (keep) *keep = tl;
    return node;
}

}  // namespace

std::shared_ptr<GuideWorldLayer> GuideWorldLayer::create(bool fake) { return std::make_shared<GuideWorldLayer>(fake); }

GuideWorldLayer::GuideWorldLayer(bool fake) : _fake(fake) {
    setName("guideWorldLayer");
    const auto screen = engine::Director::instance().getVisibleSize();
    setContentSize(screen);
    width = screen.width;
    // The view is 60 units shorter than the screen, so halfHeight, on which tiles are centred, is
    // 30 less than half the screen height.
    height = screen.height - 60;
    halfWidth = width / 2;
    halfHeight = height / 2;
    const auto& player = Player::instance();
    // The fake flag wins over a loaded character; a real layer without character data falls back
    // to tile 0,0.
    if (fake || !player.charInfo) _playerBase = fake ? kFakeBase : MapTile{0, 0};
    else _playerBase = {player.charInfo->basex(), player.charInfo->basey()};

    groundLayer = engine::Node::create();
    groundLayer->setName("groundLayer");
    groundLayer->setContentSize(screen);
    // The anchor at the bottom middle makes the ground tilt about the screen's lower edge.
    // GuideWorldMapBackground computes its visible area for this hinge and for 30 degrees, so
    // angle and anchor can't change here alone.
    groundLayer->setAnchorPoint({0.5f, 0});
    groundLayer->setPosition(screen.width / 2, 0);
    groundLayer->setRotation3D({-groundLayerRotateAngleInDegree, 0, 0});
    addChild(groundLayer);
    mapBackground = GuideWorldMapBackground::create();
    // The background calls this on each terrain refresh, so it sees the tile that is current at
    // that moment and not the -1 of construction.
    mapBackground->setWorldLayer([this] { return MapTile{curTileX, curTileY}; });
    groundLayer->addChild(mapBackground);
    guideLineRoot = GuideLinePainter::createLinePainter(mapBackground.get());
    mapBackground->addChild(guideLineRoot, kOverlayZ);
    planesNode = GuidePlanesNode::createPlanesNode();
    mapBackground->addChild(planesNode, kOverlayZ);

    createBuildingDirectlyAt(1, kWorldCenter.x, kWorldCenter.y);
    // A fake layer, or a player without a recorded step, counts as step 1 and gets building type
    // 10.
    int step = 1;
    if (!fake && player.charInfo && player.charInfo->has_guidestep()) step = player.charInfo->guidestep();
    _playerBaseImage = createBuildingDirectlyAt(step <= 1 ? 10 : 11, _playerBase.x, _playerBase.y);
    preloadResource();
}

// The same two pictures, split at the same step, as building types 10 and 11 in the constructor; a
// change to one belongs in the other too.
std::string GuideWorldLayer::baseFrameForStep(int step) {
    return step <= 1 ? "WorldPlayer05.png" : "WorldPlayer02.png";
}

void GuideWorldLayer::preloadResource() {
    // Loaded once and dropped, so that the first cloud pass does not stall on the file.
    try {
        engine::ui::LayoutReader::loadWithTimeline("cloud.csb");
    } catch (const std::exception& e) {
        engine::log().error("staged world map: {}", e.what());
    }
    engine::Audio::instance().preloadEffect("multi_peng.mp3");
    engine::Audio::instance().preloadEffect("battle/sfx/zdj_hit_1.mp3");
}

void GuideWorldLayer::onEnter() {
    engine::Node::onEnter();
    // -1 marks a view that was never placed, so the first entry centres on the own base and a
    // later one returns to the tile last shown.
    if (curTileX == -1) gotoTile(_playerBase.x, _playerBase.y);
    else gotoTile(curTileX, curTileY);
}

// The delay runs as an action of this layer, so scheduled steps belong to the layer and not to a
// global timer.
void GuideWorldLayer::after(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
}

// Jumps without a glide. The tile is stored first because setWorldPosition makes the background
// refresh its terrain around the current tile; in the other order it would load the region of the
// previous view.
void GuideWorldLayer::gotoTile(int x, int y) {
    curTileX = x;
    curTileY = y;
    const auto p = GuideWorldMapBackground::tileToScreen(x, y);
    setWorldPosition({static_cast<float>(halfWidth - p.x), static_cast<float>(halfHeight - p.y)});
}

void GuideWorldLayer::setWorldPosition(engine::Vec2 p) {
    const auto map = GuideWorldMapBackground::mapSize;
    // Keeps the map's edges outside the view: 0 is the furthest right or up the map may sit, view
    // size minus map size the furthest left or down. std::clamp needs the lower bound not to
    // exceed the upper, so the map must be at least as large as the view.
    p.x = std::clamp(p.x, static_cast<float>(width - map.x), 0.f);
    p.y = std::clamp(p.y, static_cast<float>(height - map.y), 0.f);
    mapBackground->setMapPosition(p);
    guideLineRoot->onWorldMoved();
}

// The glide's MoveTo changes the background's position directly, past setWorldPosition. This works
// backwards from that position to the tile at the view's centre, then refreshes terrain and lines;
// without it the map would slide on into undrawn ground.
void GuideWorldLayer::followGlide() {
    const auto b = mapBackground->getPosition();
    const auto t = GuideWorldMapBackground::screenToTile(halfWidth - b.x, halfHeight - b.y);
    curTileX = t.x;
    curTileY = t.y;
    mapBackground->refreshPortAndView();
    guideLineRoot->onWorldMoved();
}

void GuideWorldLayer::moveToTile(int x, int y, float seconds, std::function<void()> done) {
    const auto p = GuideWorldMapBackground::tileToScreen(x, y);
    const engine::Vec2 target{static_cast<float>(halfWidth - p.x), static_cast<float>(halfHeight - p.y)};
    // A fresh key for each glide lets one that ends stop its own updates without cancelling those
    // of another.
    const std::string key = fmt::format("glide{}", ++glides_);
    schedule([this](float) { followGlide(); }, key);
    mapBackground->runAction(
        engine::Sequence::create(engine::MoveTo::create(seconds, target), engine::CallFunc::create([this, key, done] {
                                     // The updates stop first, then one last followGlide settles
                                     // the tile on the final position, so done may start the next
                                     // glide from a consistent view.
                                     unschedule(key);
                                     followGlide();
                                     if (done) done();
                                 })));
}

// Interpolates linearly in map coordinates: 0 is p1, 1 is p2, and values outside that range lie
// beyond the ends. An unknown id yields the origin, which is why the callers here test for the
// line first.
engine::Vec2 GuideWorldLayer::pointOnLine(int id, double fraction) {
    auto* l = guideLineRoot->findLine(id);
    if (!l) return {};
    return {static_cast<float>(l->p1.x + (l->p2.x - l->p1.x) * fraction),
            static_cast<float>(l->p1.y + (l->p2.y - l->p1.y) * fraction)};
}

void GuideWorldLayer::showPlane(int id, double fraction) {
    auto* l = guideLineRoot->findLine(id);
    if (!l) return;
    const auto p = pointOnLine(id, fraction);
    planesNode->newPlane(id, l->rot, p.x, p.y);
}

// Flies a line's plane from wherever it stands now to the given fraction of the line. If the line
// or the plane is missing nothing starts and done isn't called, so a sequence that waits on done
// ends there.
void GuideWorldLayer::runPlaneMove(int id, float seconds, double fraction, bool follow, std::function<void()> done) {
    if (!guideLineRoot->hasLine(id)) return;
    auto plane = planesNode->getPlane(id);
    if (!plane) return;
    const auto target = pointOnLine(id, fraction);
    const std::string key = fmt::format("follow{}", id);
    if (follow) {
        engine::Node* raw = plane.get();
        schedule(
            [this, raw](float) {
                // Keeps the plane at the centre of the view: its position becomes the current tile
                // first, then setWorldPosition moves the map under it and clamps at the map's
                // edge.
                const auto p = raw->getPosition();
                const auto t = GuideWorldMapBackground::screenToTile(p.x, p.y);
                curTileX = t.x;
                curTileY = t.y;
                setWorldPosition({halfWidth - p.x, halfHeight - p.y});
            },
            key);
    }
    plane->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, target),
                                              engine::CallFunc::create([this, key, follow, done] {
                                                  // The following has to stop before done runs,
                                                  // because done may remove the plane that the
                                                  // scheduled lambda reaches through a plain pointer,
                                                  // as guideAnimation103 does.
                                                  if (follow) unschedule(key);
                                                  if (done) done();
                                              })));
}

void GuideWorldLayer::removePlane(int id) { planesNode->removePlane(id); }

void GuideWorldLayer::redFrameAction() {
    // A second call replaces the running frame, so there is at most one and redAlertFrame refers
    // to it.
    removeRedFrameAction();
    const auto screen = engine::Director::instance().getVisibleSize();
    auto frame = engine::Scale9Sprite::create("redFrame.png", {5, 5, 50, 50});
    frame->setContentSize(screen);
    frame->setPosition(screen.width / 2, screen.height / 2);
    frame->setName("redAlertFrame");
    frame->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.5f, 0), engine::FadeTo::create(0.5f, 255))));
    addChild(frame, 50);
    redAlertFrame = frame;
}

void GuideWorldLayer::removeRedFrameAction() {
    if (!redAlertFrame) return;
    redAlertFrame->removeFromParent(true);
    redAlertFrame.reset();
}

// Type 1 is the castle at the world centre, 10 and 11 are the own base before and after step 1.
// Other types and tiles off the map give null, so _playerBaseImage can be null as well.
engine::NodePtr GuideWorldLayer::createBuildingDirectlyAt(int type, int x, int y) {
    if (!onMap(x, y)) return nullptr;
    std::shared_ptr<engine::Sprite> image;
    switch (type) {
        case 1: image = engine::Sprite::create("superCastle.png"); break;
        case 10: image = engine::Sprite::createWithSpriteFrameName(_RP("WorldPlayer05.png")); break;
        case 11: image = engine::Sprite::createWithSpriteFrameName(_RP("WorldPlayer02.png")); break;
        default: engine::log().warn("staged world map: no building of type {}", type); return nullptr;
    }
    image->setName(fmt::format("building{}", type));
    mapBackground->addChildAtTile(image, x, y);
    return image;
}

// Drops a base onto a tile: the picture starts 50 units up and nearly transparent, then lands and
// turns opaque within half a second. Kind 2 draws one of four NPC pictures at random, other kinds
// share one player picture.
void GuideWorldLayer::showBuildingWithAnimationAround(int x, int y, int kind) {
    if (!onMap(x, y)) return;
    static const char* const kNpc[] = {"NPC1_20.png", "NPC21_40.png", "NPC41_59.png", "NPC61_70.png"};
    const std::string frame = kind == 2 ? kNpc[engine::Random::uniform(0, 3)] : "WorldPlayer04.png";
    // The holder takes the tile's position, so the picture can fall in the holder's own
    // coordinates while the ash stays on the ground below it.
    auto holder = engine::Node::create();
    holder->setName("popBuilding");
    auto image = engine::Sprite::createWithSpriteFrameName(_RP(frame));
    image->setName("image");
    image->setPosition(0, 50);
    image->setOpacity(50);
    holder->addChild(image, 1);
    if (auto ash = playLayout("ash.csb")) {
        ash->setScale(0.8f);
        holder->addChild(ash, 0);
    }
    mapBackground->addChildAtTile(holder, x, y);
    image->runAction(engine::Spawn::create(engine::MoveTo::create(0.5f, {0, 0}), engine::FadeTo::create(0.5f, 255)));
}

// Draws up to count different flat tiles from the square of radius r around x, y. The result is
// shorter than count when the square has too few flat tiles, and empty when it has none.
std::vector<MapTile> GuideWorldLayer::getRandomNodeNearby(int x, int y, int r, int count) const {
    std::vector<MapTile> candidates;
    const auto& map = MapBackGroundData::instance();
    for (int i = x - r; i <= x + r; ++i)
        for (int j = y - r; j <= y + r; ++j)
            if (map.isFlatted(i, j)) candidates.push_back({i, j});
    // A square no larger than count needs no draw: r = 1 has 9 tiles, so with count 9 all flat
    // ones come back in scan order. With r = 2 there are 25 and the random draw below runs.
    if ((2 * r + 1) * (2 * r + 1) <= count) return candidates;
    std::vector<MapTile> out;
    while (static_cast<int>(out.size()) < count && !candidates.empty()) {
        const auto k = static_cast<std::size_t>(
            engine::Random::uniform(0, static_cast<std::int64_t>(candidates.size()) - 1));
        out.push_back(candidates[k]);
        // Removing the drawn tile keeps it from being drawn twice.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return out;
}

// Tours up to eight stops in a ring 6 tiles around x, y and pops up bases at each. The squares of
// radius 2 around neighbouring stops don't overlap, so no tile is used twice. The list is emptied
// in place, since the returned Tour shares it and it fills as the tour proceeds. With no usable
// stop the tour doesn't start and done isn't called.
GuideWorldLayer::Tour GuideWorldLayer::createBuildAction(int x, int y, std::function<void()> done, int kind) {
    _buildPosList->clear();
    const MapTile all[] = {{x, y + 6}, {x + 6, y + 6}, {x + 6, y}, {x + 6, y - 6},
                           {x, y - 6}, {x - 6, y - 6}, {x - 6, y}, {x - 6, y + 6}};
    auto stops = std::make_shared<std::vector<MapTile>>();
    for (const auto& s : all) {
        // The margin of 3 keeps the radius 2 search within 1 to 598 on both axes.
        if (s.x < 3 || s.x > 596 || s.y < 3 || s.y > 596) continue;
        if (getRandomNodeNearby(s.x, s.y, 2, 9).empty()) continue;
        stops->push_back(s);
    }
    // A stop costs a 1 s glide and a 0.8 s pause, so a dropped one saves 1.8 s. Around tile 5,5 at
    // most three stops survive the range check, which saves at least 5 * 1.8 = 9 s.
    Tour tour{_buildPosList, static_cast<float>(8 - static_cast<int>(stops->size())) * 1.8f};
    if (!stops->empty()) tourStop(stops, 0, kind, std::move(done));
    return tour;
}

// Handles one stop and calls itself for the next after the pause. The stop list is shared between
// the callbacks because createBuildAction has long returned by then; done runs 0.8 s after the
// last stop's bases appear.
void GuideWorldLayer::tourStop(std::shared_ptr<std::vector<MapTile>> stops, std::size_t index, int kind,
                               std::function<void()> done) {
    const auto stop = (*stops)[index];
    moveToTile(stop.x, stop.y, 1, [this, stops, index, kind, done, stop] {
        for (const auto& t : getRandomNodeNearby(stop.x, stop.y, 2, 9)) {
            _buildPosList->push_back(t);
            showBuildingWithAnimationAround(t.x, t.y, kind);
            playSound("peng.mp3");
        }
        after(0.8f, [this, stops, index, kind, done] {
            if (index + 1 < stops->size()) tourStop(stops, index + 1, kind, done);
            else if (done) done();
        });
    });
}

void GuideWorldLayer::showBoomAt(int x, int y, int fuzz) {
    if (!onMap(x, y)) return;
    std::vector<std::string> frames;
    for (int i = 1; i <= 31; ++i) frames.push_back(_RP(fmt::format("battle_hit3_{:03d}.png", i)));
    // The frames run from 1 to 31 and back again, 62 in all, so the blast grows and then shrinks
    // the same way.
    for (int i = 31; i >= 1; --i) frames.push_back(fmt::format("battle_hit3_{:03d}.png", i));
    auto boom = engine::Sprite::createWithSpriteFrameName(frames.front());
    boom->setName("boom");
    mapBackground->addChildAtTile(boom, x, y);
    if (fuzz >= 1) {
        // One random number supplies both offsets. With fuzz 100, r = 12345 splits into b = 145
        // and a = 61, which shifts the blast by -39 and +45. This comes after addChildAtTile,
        // which sets the position itself and would overwrite an earlier shift.
        const int r = static_cast<int>(engine::Random::uniform(0, (2 * fuzz) * (2 * fuzz)));
        const int b = r % (2 * fuzz);
        const int a = (r - b) / (2 * fuzz);
        boom->setPosition(boom->getPosition().x + static_cast<float>(a - fuzz),
                          boom->getPosition().y + static_cast<float>(b - fuzz));
    }
    boom->runAction(engine::Sequence::create(ViewsHelper::createAnimate(frames, 0.01f, 2),
                                             engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
}

// Ten waves, 0.2 s apart and ending at 2 s, each set off five blasts: one at the centre tile
// spread by up to 100 units, and four on its neighbours spread by up to 80. The ten sounds start
// together, ahead of the first wave.
void GuideWorldLayer::bigBoomAtWorldCenter() {
    playSound("multi_peng.mp3", 10);
    for (int wave = 1; wave <= 10; ++wave)
        after(0.2f * static_cast<float>(wave), [this] {
            showBoomAt(300, 300, 100);
            for (auto t : {MapTile{299, 300}, MapTile{301, 300}, MapTile{300, 299}, MapTile{300, 301}})
                showBoomAt(t.x, t.y, 80);
        });
}

void GuideWorldLayer::bigBoomAtSelfCity() {
    struct Shot {
        float dx, dy, delay;
    };
    // The layouts are all loaded now but held on frame 0, so only the playback is staggered. Each
    // node removes itself 2.1 s after its own start, the last one 2.5 s after the call.
    for (const Shot s : {Shot{30, 30, 0}, Shot{-30, -30, 0.2f}, Shot{-50, 50, 0.4f}}) {
        playSound("multi_peng.mp3");
        if (!onMap(_playerBase.x, _playerBase.y)) continue;
        std::shared_ptr<engine::ui::Timeline> tl;
        auto boom = playLayout("boomboomboom/boomboomboom.csb", nullptr, false, &tl);
        if (!boom) continue;
        boom->setScale(1.4f);
        mapBackground->addChildAtTile(boom, _playerBase.x, _playerBase.y);
        boom->setPosition(boom->getPosition().x + s.dx, boom->getPosition().y + s.dy);
        boom->runAction(engine::Sequence::create(engine::DelayTime::create(s.delay), engine::CallFunc::create([tl] {
                                                     tl->playFrames(0, tl->lastFrame(), false);
                                                 }),
                                                 engine::DelayTime::create(2.1f), engine::RemoveSelf::create()));
    }
}

void GuideWorldLayer::showCloudyAction() {
    auto cloud = playLayout("cloud.csb", [](engine::Node* n) { n->runAction(engine::RemoveSelf::create()); });
    if (!cloud) return;
    const auto screen = engine::Director::instance().getVisibleSize();
    cloud->setName("cloud");
    cloud->setPosition(screen.width / 2, screen.height / 2);
    // Cloud and red frame hang on the layer itself, not on the background, so they stay put while
    // the map moves; 100 places the cloud over the frame's 50.
    addChild(cloud, 100);
}

// Turns fixed distances into fractions of a line: 1200 from its start, 1000 before its end and 300
// before its end. A length of 2000 gives 0.6, 0.5 and 0.85. Short lines leave the range 0 to 1: at
// 800, per2 is -0.25, and callers take the absolute value, 0.25. A line without length gives 1, 0,
// 0 and avoids the division.
GuideWorldLayer::Fractions GuideWorldLayer::getPercent(const GuideLinePainter::Line& line) {
    const double len = line.length();
    if (len <= 0) return {1, 0, 0};
    return {1200 / len, 1 - 1000 / len, 1 - 300 / len};
}

// Runs one flight from start to end and then removes its plane and line, so the id is free for a
// later cinematic.
void GuideWorldLayer::flyLineAndDrop(int id, MapTile from, MapTile to, int color, float seconds, float delay) {
    guideLineRoot->initLine(id, from, to, color);
    guideLineRoot->showLine(id);
    showPlane(id, 0);
    auto fly = [this, id, seconds] {
        runPlaneMove(id, seconds, 1, false, [this, id] {
            removePlane(id);
            guideLineRoot->removeLineById(id);
        });
    };
    if (delay > 0) after(delay, fly);
    else fly();
}

float GuideWorldLayer::guideAnimation99_1() {
    // Starts a fresh, empty list. That the optional holds a value, even an empty list, is what
    // tells 99_2 that this cinematic has run.
    lineids.emplace();
    moveToTile(65, 50, 1, [this] {
        moveToTile(73, 47, 2);
        playSound("multi_peng.mp3");
        int row = 0;
        for (int y = 54; y >= 46; --y) {
            ++row;
            // The nine rows appear 0.1 s apart during the second glide, which ends at the 3 s
            // returned below.
            after(0.1f * static_cast<float>(row), [this, y] {
                for (int x = 66; x <= 74; ++x) {
                    // A flat tile gets a base for 70 of the 100 possible values, so about seven in
                    // ten are filled.
                    if (!MapBackGroundData::instance().isFlatted(x, y) || engine::Random::uniform(0, 99) >= 70)
                        continue;
                    showBuildingWithAnimationAround(x, y, 2);
                    // Ids count up from 1100 by list size. The 9 by 9 block holds at most 81
                    // bases, so they end at 1180 and stay clear of the ids of the other
                    // cinematics.
                    lineids->push_back({1100 + static_cast<int>(lineids->size()), MapTile{x, y}});
                }
            });
        }
    });
    return 3;
}

void GuideWorldLayer::guideAnimation99_2() {
    // Without the enemy list of 99_1 on this instance there is nothing to send at the base.
    if (!lineids) {
        engine::log().warn("staged world map: cinematic 99_2 without the enemies of 99_1");
        return;
    }
    moveToTile(67, 53, 0.5f, [this] {
        const auto enemies = *lineids;
        const std::size_t n = enemies.size();
        // Planes leave in batches of ten, 0.1 s apart: 57 enemies make (57 + 9) / 10 = 6 batches,
        // the last with 7. The most there can be is 9 batches, whose last planes arrive at 0.5 +
        // 0.9 + 0.2 + 6 = 7.6 s, ahead of the explosion at 8 s.
        for (std::size_t b = 1; b <= (n + 9) / 10; ++b)
            after(0.1f * static_cast<float>(b), [this, enemies, b, n] {
                for (std::size_t k = (b - 1) * 10; k < std::min(b * 10, n); ++k) {
                    const auto [id, tile] = enemies[k];
                    guideLineRoot->initLine(id, tile, _playerBase, GuideLinePainter::kRed);
                    showPlane(id, 0);
                    // The id is copied into a new variable because a structured binding can't be
                    // captured by its plain name before C++20.
                    after(0.2f, [this, id = id] {
                        runPlaneMove(id, 6, 1, false, [this, id] {
                            removePlane(id);
                            guideLineRoot->removeLineById(id);
                        });
                    });
                }
            });
        moveToTile(72, 48, 2, [this] { moveToTile(_playerBase.x, _playerBase.y, 3); });
    });
    after(8, [this] {
        bigBoomAtSelfCity();
        for (float t : {0.f, 0.2f, 0.4f, 0.75f, 0.95f, 1.25f}) {
            if (t == 0) playSound("battle/sfx/zdj_hit_1.mp3");
            else after(t, [] { playSound("battle/sfx/zdj_hit_1.mp3"); });
        }
    });
    // At 10.1 s the first explosion, begun at 8 s and lasting 2.1 s, is over and the base changes
    // its picture. The cast yields null for a base that was never created, and the swap is
    // skipped.
    after(10.1f, [this] {
        if (auto* base = dynamic_cast<engine::Sprite*>(_playerBaseImage.get())) {
            base->setSpriteFrame(_RP("WorldPlayer01.png"));
            base->setScale(2);
        }
    });
}

// Flies from the world centre towards the own base in two legs with a cut between them, so the
// long middle of the route isn't shown. Line and plane 100 stay behind, the plane 300 units short
// of the base: 101 hides the line and 103 finishes the flight.
float GuideWorldLayer::guideAnimation100() {
    gotoTile(kWorldCenter.x, kWorldCenter.y);
    guideLineRoot->initLine(100, kWorldCenter, _playerBase, GuideLinePainter::kGreen);
    guideLineRoot->showLine(100);
    showPlane(100, 0);
    after(0.5f, [this] { showCloudyAction(); });
    const double len = guideLineRoot->getLineById(100).length();
    // The first leg covers 500 units, a quarter of a line of 2000. A base on the centre tile has a
    // line without length, and the fraction 1 avoids dividing by zero.
    runPlaneMove(100, 1, len > 0 ? 500 / len : 1, false, [this] {
        gotoTile(_playerBase.x, _playerBase.y);
        after(0.5f, [this] {
            const auto per = getPercent(guideLineRoot->getLineById(100));
            removePlane(100);
            showPlane(100, std::abs(per.per2));
            runPlaneMove(100, 1, std::abs(per.per3), false, [] {
                // The alert goes to the guide view if that is the node in place; with another
                // node, or none, the cast gives null and nothing happens.
                if (auto* view = dynamic_cast<GuideView*>(LayerManager::isGuideNode().get())) view->showAlertFrame();
            });
        });
    });
    return 1.9f;
}

float GuideWorldLayer::guideAnimation101() {
    removeRedFrameAction();
    guideLineRoot->setLineVisible(100, false);
    gotoTile(_playerBase.x, _playerBase.y);
    const auto tour = createBuildAction(_playerBase.x, _playerBase.y, [this] {
        int k = 0;
        for (const auto& t : *_buildPosList) flyLineAndDrop(10 + ++k, t, _playerBase, GuideLinePainter::kGreen, 3);
        moveToTile(_playerBase.x, _playerBase.y, 3.1f, [this] { bigBoomAtSelfCity(); });
    });
    // A full tour reports 14.3 + 4.8 = 19.1 s; dropped stops shorten the wait.
    return 14.3f - tour.saved + 4.8f;
}

float GuideWorldLayer::guideAnimation102() {
    const MapTile to{_playerBase.x, _playerBase.y + 8};
    flyLineAndDrop(102, _playerBase, to, GuideLinePainter::kRed, 2.8f);
    return 3;
}

float GuideWorldLayer::guideAnimation103() {
    guideLineRoot->setLineVisible(100, true);
    gotoTile(_playerBase.x, _playerBase.y);
    // Picks up plane 100 where guideAnimation100 stopped it and flies it home with the view
    // following. Without that line and plane the call does nothing.
    runPlaneMove(100, 1, 1, true, [this] {
        removePlane(100);
        guideLineRoot->removeLineById(100);
    });
    return 1.2f;
}

float GuideWorldLayer::guideAnimation104() {
    gotoTile(kWorldCenter.x, kWorldCenter.y);
    // The full tour takes 8 * 1.8 = 14.4 s. Its tiles stay in _buildPosList, from which
    // guideAnimation105 launches.
    return 14.4f - createBuildAction(kWorldCenter.x, kWorldCenter.y, nullptr, 2).saved;
}

float GuideWorldLayer::guideAnimation105() {
    static const MapTile kTargets[] = {{300, 300}, {300, 299}, {300, 301}, {299, 300}, {301, 300}};
    int k = 0;
    // Launches from the tiles of the latest tour, so 105 has to follow 104 with no other tour
    // between them. An empty list leaves just the glide and the blasts. Each flight aims at the
    // centre tile or one of its four neighbours.
    for (const auto& t : *_buildPosList)
        flyLineAndDrop(10 + ++k, t, kTargets[engine::Random::uniform(0, 4)], GuideLinePainter::kRed, 3);
    moveToTile(kWorldCenter.x, kWorldCenter.y, 3.1f, [this] { bigBoomAtWorldCenter(); });
    return 4.1f;
}

float GuideWorldLayer::guideAnimation106() {
    gotoTile(_playerBase.x, _playerBase.y);
    guideLineRoot->initLine(1061, _playerBase, kWorldCenter, GuideLinePainter::kGreen);
    guideLineRoot->showLine(1061);
    showPlane(1061, 0);
    after(0.5f, [this] { showCloudyAction(); });
    const auto per = getPercent(guideLineRoot->getLineById(1061));
    runPlaneMove(1061, 1, std::abs(per.per1), false);
    after(1, [this, per] {
        removePlane(1061);
        gotoTile(kWorldCenter.x, kWorldCenter.y);
        showPlane(1061, std::abs(per.per2));
        runPlaneMove(1061, 1, std::abs(per.per3), false);
    });
    return 3;
}

float GuideWorldLayer::guideAnimation107() {
    removePlane(1061);
    guideLineRoot->removeLineById(1061);
    guideLineRoot->initLine(1062, kWorldCenter, _playerBase, GuideLinePainter::kGreen);
    guideLineRoot->showLine(1062);
    const auto per = getPercent(guideLineRoot->getLineById(1062));
    // The line now runs the other way, so the fractions of 106 are mirrored. On a length of 2000
    // the plane starts at 1 - 0.85 = 0.15, the spot where plane 1061 stopped, flies to 0.5, and
    // after the cut goes from 0.4 to 1. The view isn't set here at first, since 106 left it at the
    // centre.
    showPlane(1062, 1 - std::abs(per.per3));
    after(0.5f, [this] { showCloudyAction(); });
    runPlaneMove(1062, 1, 1 - std::abs(per.per2), false);
    after(1, [this, per] {
        removePlane(1062);
        gotoTile(_playerBase.x, _playerBase.y);
        showPlane(1062, 1 - std::abs(per.per1));
        runPlaneMove(1062, 1, 1, false, [this] { removePlane(1062); });
    });
    return 3;
}

std::optional<float> GuideWorldLayer::runCinematic(const std::string& number) {
    if (number == "99_1") return guideAnimation99_1();
    // 99_2 reports 0, so a caller doesn't wait for it although its steps run on for more than 10
    // s; an absent value is kept for unknown numbers.
    if (number == "99_2") {
        guideAnimation99_2();
        return 0.f;
    }
    using Fn = float (GuideWorldLayer::*)();
    static const std::pair<const char*, Fn> kTable[] = {
        {"100", &GuideWorldLayer::guideAnimation100}, {"101", &GuideWorldLayer::guideAnimation101},
        {"102", &GuideWorldLayer::guideAnimation102}, {"103", &GuideWorldLayer::guideAnimation103},
        {"104", &GuideWorldLayer::guideAnimation104}, {"105", &GuideWorldLayer::guideAnimation105},
        {"106", &GuideWorldLayer::guideAnimation106}, {"107", &GuideWorldLayer::guideAnimation107},
    };
    for (const auto& [name, fn] : kTable)
        if (number == name) return (this->*fn)();
    engine::log().warn("staged world map: no cinematic {}", number);
    return std::nullopt;
}

}  // namespace korvane
