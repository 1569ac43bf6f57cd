/*
 * Keeps the world map's ground drawn while its position moves. setMapPosition works out the tiles
 * in view and starts a refresh in three steps: two put in tile, ground, filler and ripple nodes,
 * the third takes back those that left the draw area. Tile, ground and filler sprites hang in
 * groups outside the scene, and visit renders them into square pieces, so a change to them shows
 * only once markChunks has made the pieces under it stale. Ripples and dominion name plates are
 * drawn live above the pieces. update finishes the refresh, changes plates in small steps and
 * frees the pieces of a map that is no longer drawn.
 */
#include "src/features/world_map/WorldMapBackground.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/world/MapBackGroundData.h"
#include "src/core/model/Player.h"
#include "src/net/requests/LegionRequests.h"
#include "src/core/tools/ObjectCachePool.h"

namespace korvane {

namespace {

constexpr int kMap = MapBackGroundData::kSize;
constexpr int kFillerGid = 19;  // the full water tile
constexpr int kLastGroundGid = 189;
const char* const kBush = "bush";
constexpr engine::Color4B kWater{50, 80, 110, 255};  // the backdrop, and the pieces' ground under their tiles

// Guards the map data lookups and the noGround_ bits: with y = -1, the index x * kMap + y would
// land on a tile of the column before.
bool onMapWorldMapBackground(int x, int y) { return x >= 0 && y >= 0 && x < kMap && y < kMap; }

}  // namespace

// The key and the ground flag let recycle find the tile again and choose which of the two lookup
// tables to clear. A reused sprite still carries old values, so both are set at each placement.
struct WorldMapBackground::TileSprite : engine::Sprite {
    int key = 0;
    bool ground = false;
};

const WorldMapGeometry& WorldMapBackground::geometry() {
    static const WorldMapGeometry g;
    return g;
}

std::shared_ptr<WorldMapBackground> WorldMapBackground::create() { return std::make_shared<WorldMapBackground>(); }

// noGround_ holds one bit per map tile in 64-bit words; adding 63 before the division rounds up,
// so a last, partly used word is there too.
WorldMapBackground::WorldMapBackground()
    : shownTile_(512), shownGround_(512), ripples_(256), shownBushes_(256), noGround_((kMap * kMap + 63) / 64) {
    setName("mapBackground");
    setContentSize({static_cast<float>(mapSize.x), static_cast<float>(mapSize.y)});
    const auto screen = engine::Director::instance().getVisibleSize();
    verticalDistance_ = WorldMapGeometry::verticalDistance(screen.height);
    backColor_ = engine::LayerColor::create(kWater, {2 * screen.width, 2 * screen.height});
    backColor_->setName("backColor");
    addChild(backColor_, kWaterZOrder);
    // The groups the pieces are drawn from lie outside the scene: the frame sees only the pieces.
    layers_ = engine::Node::create();
    layers_->setName("groundLayers");
    // A plain pointer that RenderTexture::render takes as its list of roots; the layers_ member
    // keeps the node alive.
    drawnIntoChunks_ = {layers_.get()};
    auto group = [](engine::Node& parent, const char* name, int z) {
        auto g = engine::Node::create();
        g->setName(name);
        parent.addChild(g, z);
        return g;
    };
    baseGroup_ = group(*layers_, "tiles", kTilesZOrder);
    groundGroup_ = group(*layers_, "grounds", kTilesZOrder);
    ground2Group_ = group(*layers_, "grounds2", kTilesZOrder);
    fillerGroup_ = group(*layers_, "fillers", kTilesZOrder);
    rippleGroup_ = group(*this, "ripples", kRippleGroupZOrder);
    bushesPool_ = ObjectCachePool::create();
    scratch_.reserve(512);
    // Fits the largest list of fillCornerFlagData: a view port of 15 by 15 tiles with 5 more on
    // each side, 25 by 25 in all.
    flagDataToShow_.reserve(25 * 25);
    chunks_.reserve(96);
    spareChunks_.reserve(kSpareChunks);
    plates_.reserve(256);
    // Whole seconds of wall time, used to time out the waits for legion briefs. It is a
    // replaceable function, so the time can be supplied from outside.
    deviceSeconds = [] { return static_cast<std::int64_t>(engine::Clock::current().wallSeconds()); };
}

WorldMapBackground::~WorldMapBackground() = default;

// The sprites made in advance: 10 per known gid and 30 fillers. Made on the first placement rather than at
// construction, so a main scene that never shows the world map makes none.
void WorldMapBackground::prepareSprites() {
    if (prepared_) return;
    prepared_ = true;
    // frameNames_, frames_ and gidSprites_ are all indexed by gid and have the same length, so one
    // range check of a gid against frames_ holds for all three.
    frameNames_ = MapBackGroundData::instance().gidFrameNames();
    const auto& names = frameNames_;
    frames_.assign(names.size(), nullptr);
    gidSprites_.assign(names.size(), {});
    auto& cache = engine::SpriteFrameCache::instance();
    for (std::size_t gid = 1; gid < names.size(); ++gid) {
        if (names[gid].empty()) continue;
        // A null frame is kept when the image is missing. The placement code tests the name only,
        // so such a tile still gets a sprite, without a picture.
        frames_[gid] = cache.getSpriteFrameByName(names[gid]);
        if (!frames_[gid]) engine::log().warn("world map: no image \"{}\" for tile id {}", names[gid], gid);
        // Ids above the prepared range are known too; their sprites are made when first shown.
        if (gid > kLastPreparedGid) continue;
        auto& list = gidSprites_[gid];
        list.used.reserve(kPreparedPerGid * 2);
        list.free.reserve(kPreparedPerGid * 2);
        for (int i = 0; i < kPreparedPerGid; ++i) {
            auto s = std::make_shared<TileSprite>();
            if (frames_[gid]) s->setSpriteFrame(frames_[gid]);
            s->setScale(kTileScale);
            list.free.push_back(std::move(s));
        }
    }
    for (int i = 0; i < kPreparedFillers; ++i) {
        auto bush = engine::Sprite::createWithSpriteFrameName(fmt::format("maptile_{}.png", kFillerGid));
        bush->setScale(kTileScale);
        bushesPool_->addToPool(std::string(kBush), bush);
    }
    // Frames 0 to 15 and back down to 0 make 31 frames, at 0.15 seconds each about 4.65 seconds a
    // round. Ending on frame 0 lets the repeat join without a jump.
    std::vector<std::string> cycle;
    for (int i = 0; i <= 15; ++i) cycle.push_back(fmt::format("water{}.png", i));
    for (int i = 14; i >= 0; --i) cycle.push_back(fmt::format("water{}.png", i));
    waterCycle_ = engine::Animate::animationFromFrameNames(cycle, 0.15f);
}

// With a live world view its own current tile counts, whatever the position says; without one the
// tile is worked out from the negated map position.
MapTile WorldMapBackground::currentTile() const {
    if (auto world = world_.lock()) return {world->curTileX, world->curTileY};
    return screenToTile(-getPosition().x, -getPosition().y);
}

// Judged from the node's position at the moment of the call, so setPosition has to come before any
// refresh step that relies on it.
bool WorldMapBackground::inDrawArea(MapPoint point) const {
    const auto p = getPosition();
    return WorldMapGeometry::inDrawArea({p.x, p.y}, verticalDistance_, point);
}

// The order matters: the sprites and frame tables must exist before a refresh places anything, and
// the position must be set before currentTile and the draw area tests read it. With a live world,
// its curTileX and curTileY should already be up to date, since the view port follows them and not
// pos.
void WorldMapBackground::setMapPosition(engine::Vec2 pos) {
    prepareSprites();
    setPosition(pos);
    const auto screen = engine::Director::instance().getVisibleSize();
    // The backdrop is a child of the map, so the map's shift is taken off again: in the parent's
    // space it stays half a screen width to the left, wherever pos goes.
    backColor_->setPosition(-pos.x - screen.width / 2, -pos.y);
    auto cur = currentTile();
    // The view port lies around a tile of the map, whatever tile the world was sent to.
    cur.x = std::clamp(cur.x, 0, WorldMapGeometry::kWorldMaxSize);
    cur.y = std::clamp(cur.y, 0, WorldMapGeometry::kWorldMaxSize);
    // The view port is 15 by 15 tiles and reaches further towards higher coordinates: tile (100,
    // 200) gives x 95 to 109 and y 195 to 209.
    viewPort_ = {cur.x - 5, cur.x + 9, cur.y - 5, cur.y + 9};
    // The plate list is rebuilt only after more than 3 tiles in x or 5 in y. Until then it still
    // covers the view port, because fillCornerFlagData adds 5 tiles on every side; larger limits
    // here need a larger margin there.
    if (std::abs(cur.x - updateCenter_.x) > 3 || std::abs(cur.y - updateCenter_.y) > 5) {
        updateCenter_ = cur;
        showGuildCorner();
    }
    // The distance is the sum of both axes, measured from the last refresh and not from the last
    // call, so small moves add up: two moves of 3 points give 3, then 6, and the second one
    // refreshes. A jump of more than 50 restarts a pass under way.
    const double d = oldPos_ ? std::abs(oldPos_->x - pos.x) + std::abs(oldPos_->y - pos.y) : 0;
    if (!oldPos_ || d > 5) {
        refreshTiles(d > 50);
        oldPos_ = pos;
    }
}

// refreshSteps_ counts down from 3, and 0 means idle. From idle, both halves of the view port are
// drawn at once and the recycling is left to the next update. An unforced call during a pass only
// carries that pass on.
void WorldMapBackground::refreshTiles(bool force) {
    if (force || refreshSteps_ == 0) refreshSteps_ = 3;
    runRefreshStep();
    runRefreshStep();
}

void WorldMapBackground::runRefreshStep() {
    if (refreshSteps_ == 0) return;
    // Splits the columns without overlap: 95 to 109 has its middle at 102, so the first step draws
    // 95 to 102 and the second 103 to 109.
    const int middle = (viewPort_.left + viewPort_.right) / 2;
    if (refreshSteps_ == 3) drawColumns(viewPort_.left, middle);
    if (refreshSteps_ == 2) drawColumns(middle + 1, viewPort_.right);
    if (refreshSteps_ == 1) recycle();
    --refreshSteps_;
}

// Tiles on the map are only added here, and recycle removes them later. Fillers beyond the map's
// edge are both added and taken back here.
void WorldMapBackground::drawColumns(int fromX, int toX) {
    for (int x = fromX; x <= toX; ++x) {
        for (int y = viewPort_.bottom; y <= viewPort_.top; ++y) {
            const bool inArea = tileInDrawArea(x, y);
            if (!onMapWorldMapBackground(x, y)) {
                showFiller(x, y, inArea);
                continue;
            }
            if (!inArea) continue;
            const int key = WorldMapGeometry::tileKey(x, y);
            // The ground goes first, because showTileOnPos needs to know whether a ground sprite
            // is shown in place of the base tile.
            if (!hasGroundRecord(x, y)) showGroundOnPos(x, y);
            // Stays -1 where no ground sprite is shown, which lets showTileOnPos draw the base
            // tile.
            int g = -1;
            if (auto* const* ground = shownGround_.find(key); ground && *ground)
                g = MapBackGroundData::instance().getGroundLayerGid(x, y);
            if (!shownTile_.contains(key)) showTileOnPos(x, y, g);
            // Picks every fifth diagonal: tile (3, 3) has the sum 6 and qualifies, (3, 4) with 7
            // does not.
            if ((x + y) % 5 == 1 && !ripples_.contains(key)) showWaterRippleIfWater(x, y);
        }
    }
}

// True when the tile's ground is settled, either shown now or known to have none, so drawColumns
// does not look it up again on every pass. Cell 70, for example, is bit 6 of word 1.
bool WorldMapBackground::hasGroundRecord(int x, int y) const {
    if (!onMapWorldMapBackground(x, y)) return false;
    const auto cell = static_cast<std::size_t>(x * kMap + y);
    return ((noGround_[cell / 64] >> (cell % 64)) & 1u) || shownGround_.contains(WorldMapGeometry::tileKey(x, y));
}

void WorldMapBackground::showGroundOnPos(int x, int y) {
    const int gid = MapBackGroundData::instance().getGroundLayerGid(x, y);
    if (gid <= 0 || gid >= static_cast<int>(frames_.size()) || frameNames_[static_cast<std::size_t>(gid)].empty()) {
        const auto cell = static_cast<std::size_t>(x * kMap + y);
        // Remembered from here on: the map data does not change with the view, and recycle clears
        // only the entries of shown sprites.
        noGround_[cell / 64] |= std::uint64_t{1} << (cell % 64);
        return;
    }
    auto sprite = getTileSpriteWithGid(gid);
    const auto at = tileToScreen(x, y);
    sprite->key = WorldMapGeometry::tileKey(x, y);
    sprite->ground = true;
    sprite->setPosition(static_cast<float>(at.x), static_cast<float>(at.y));
    // The z order falls as x + y grows, so tiles with a smaller sum are drawn over those behind
    // them: (10, 20) adds 2170 to kGroundZOrder, (10, 21) only 2169.
    groupOfGid(gid)->addChild(sprite, kGroundZOrder + 1200 - x - y + 1000);
    // The table keeps a plain pointer; the used list of the gid owns the sprite until recycle
    // moves it to the free list.
    shownGround_.set(sprite->key, sprite.get());
    // Must follow setPosition, since markChunks works out the touched pieces from the sprite's
    // position and size.
    markChunks(*sprite);
}

void WorldMapBackground::showTileOnPos(int x, int y, int groundGid) {
    // A ground image of gid 1 to 90 stands in for the base tile.
    if (groundGid > 0 && groundGid < 91) return;
    // A tile without a base image leaves no entry in shownTile_, so later passes look it up again;
    // there is no counterpart to noGround_ for this layer.
    const int gid = MapBackGroundData::instance().getTileLayerGid(x, y);
    if (gid <= 0 || gid >= static_cast<int>(frames_.size()) || frameNames_[static_cast<std::size_t>(gid)].empty())
        return;
    auto sprite = getTileSpriteWithGid(gid);
    const auto at = tileToScreen(x, y);
    sprite->key = WorldMapGeometry::tileKey(x, y);
    sprite->ground = false;
    sprite->setPosition(static_cast<float>(at.x), static_cast<float>(at.y));
    baseGroup_->addChild(sprite, kTilesZOrder + 1200 - x - y);
    shownTile_.set(sprite->key, sprite.get());
    markChunks(*sprite);
}

// Ground images up to gid 98 share the group of the base tiles, 99 to 189 go to the second group
// and higher ones to the third.
engine::Node* WorldMapBackground::groupOfGid(int gid) const {
    if (gid <= 98) return baseGroup_.get();
    if (gid <= kLastGroundGid) return groundGroup_.get();
    return ground2Group_.get();
}

// The gid must already be checked against the table size. The sprite comes from the free list or
// is made new, and is entered in the used list, which recycle walks; a sprite missing there would
// never be taken back.
WorldMapBackground::TileSpritePtr WorldMapBackground::getTileSpriteWithGid(int gid) {
    auto& list = gidSprites_[static_cast<std::size_t>(gid)];
    TileSpritePtr s;
    if (!list.free.empty()) {
        s = std::move(list.free.back());
        list.free.pop_back();
    } else {
        s = std::make_shared<TileSprite>();
        if (const auto& f = frames_[static_cast<std::size_t>(gid)]) s->setSpriteFrame(f);
        s->setScale(kTileScale);
    }
    list.used.push_back(s);
    return s;
}

// Ripples drift on about every fifth water tile. A ripple is a holder at the tile's centre with the wave
// sprite moving about it, so a ripple that left the view serves the next water tile without new actions.
void WorldMapBackground::showWaterRippleIfWater(int x, int y) {
    const auto& data = MapBackGroundData::instance();
    // One water layer is enough: the tile is left out only when neither its base nor its ground is
    // the full water tile.
    if (data.getTileLayerGid(x, y) != kFillerGid && data.getGroundLayerGid(x, y) != kFillerGid) return;
    engine::NodePtr holder;
    if (!freeRipples_.empty()) {
        holder = std::move(freeRipples_.back());
        freeRipples_.pop_back();
    } else {
        holder = engine::Node::create();
        auto wave = engine::Sprite::createWithSpriteFrameName("water0.png");
        wave->setName("wave");
        wave->setScale(1.2f);
        wave->setRotation(30);
        wave->setOpacity(0);
        // The path and its duration both grow with r, so all waves drift at the same speed and
        // differ only in length. With r = 20 a wave goes from (20, 40) to (-20, -40) in 20
        // seconds, and with the two fades a round takes 24.
        const float r = static_cast<float>(engine::Random::uniform(20, 25));
        wave->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::Place::create({r, 2 * r}), engine::FadeIn::create(2),
                                     engine::MoveTo::create(r, {-r, -2 * r}), engine::FadeOut::create(2))));
        if (waterCycle_ && !waterCycle_->frames.empty()) {
            // Works on a copy, because the rotation below reorders the frames and waterCycle_ is
            // shared by all ripples.
            auto cycle = std::make_shared<engine::Animation>(*waterCycle_);
            // A random first frame keeps neighbouring ripples from moving in step.
            const auto start = static_cast<std::size_t>(
                engine::Random::uniform(0, static_cast<std::int64_t>(cycle->frames.size()) - 1));
            std::rotate(cycle->frames.begin(), cycle->frames.begin() + static_cast<std::ptrdiff_t>(start),
                        cycle->frames.end());
            wave->runAction(engine::RepeatForever::create(engine::Animate::create(cycle)));
        }
        holder->addChild(wave);
    }
    const auto at = tileToScreen(x, y);
    holder->setPosition(static_cast<float>(at.x), static_cast<float>(at.y));
    holder->setTag(WorldMapGeometry::tileKey(x, y));
    // Ripples hang in the scene itself and are not part of any piece, so no piece is marked when
    // they come or go.
    rippleGroup_->addChild(holder, 0);
    ripples_.set(WorldMapGeometry::tileKey(x, y), holder.get());
}

// Fillers lie outside the map, where coordinates can be negative and could not be read back from a
// key by / 1000 and % 1000; hence the separate key coding.
void WorldMapBackground::showFiller(int x, int y, bool inArea) {
    const auto key = WorldMapGeometry::encodeBushKey(x, y);
    auto* const* shown = shownBushes_.find(key);
    if (inArea && !shown) {
        auto bush = bushesPool_->get(std::string(kBush));
        if (!bush) {
            // With the pool empty, a new filler is put in and taken out again, so it goes the same
            // way as the prepared ones before it is recycled.
            bush = engine::Sprite::createWithSpriteFrameName(fmt::format("maptile_{}.png", kFillerGid));
            bush->setScale(kTileScale);
            bushesPool_->addToPool(std::string(kBush), bush);
            bush = bushesPool_->get(std::string(kBush));
        }
        const auto at = tileToScreen(x, y);
        bush->setPosition(static_cast<float>(at.x), static_cast<float>(at.y));
        fillerGroup_->addChild(bush, kTilesZOrder);
        shownBushes_.set(key, bush.get());
        markChunks(*bush);
    } else if (!inArea && shown) {
        // Holds a reference of its own, since the table has only a plain pointer and leaving the
        // parent could otherwise destroy the node before the pool gets it.
        auto bush = (*shown)->shared_from_this();
        markChunks(*bush);
        bush->removeFromParent(false);
        bushesPool_->recycle(bush);
        shownBushes_.erase(key);
    }
}

void WorldMapBackground::recycle() {
    for (auto& list : gidSprites_) {
        // Removal fills the gap with the last entry, so i moves on only when a sprite stays; the
        // entry moved into place is tested next.
        for (std::size_t i = 0; i < list.used.size();) {
            auto& s = list.used[i];
            const MapTile tile{s->key / 1000, s->key % 1000};
            if (tileInDrawArea(tile.x, tile.y)) {
                ++i;
                continue;
            }
            (s->ground ? shownGround_ : shownTile_).erase(s->key);
            markChunks(*s);  // the pieces it lay on show it until drawn again
            s->removeFromParent(false);
            // The sprite is moved away only now, because the table, the pieces and the parent
            // above still need it. It keeps its picture and scale and serves the next tile of the
            // same gid.
            list.free.push_back(std::move(s));
            list.used[i] = std::move(list.used.back());
            list.used.pop_back();
        }
    }
    // Keys are gathered first and erased afterwards, so the table does not change while forEach
    // walks it. scratch_ is a member to reuse its memory.
    scratch_.clear();
    shownBushes_.forEach([this](std::int32_t key, engine::Node*) {
        const auto tile = WorldMapGeometry::decodeBushKey(key);
        if (!tileInDrawArea(tile.x, tile.y)) scratch_.push_back(key);
    });
    for (auto key : scratch_) {
        auto bush = (*shownBushes_.find(key))->shared_from_this();
        markChunks(*bush);
        bush->removeFromParent(false);
        bushesPool_->recycle(bush);
        shownBushes_.erase(key);
    }
    scratch_.clear();
    ripples_.forEach([this](std::int32_t key, engine::Node*) {
        if (!tileInDrawArea(key / 1000, key % 1000)) scratch_.push_back(key);
    });
    for (auto key : scratch_) {
        auto holder = (*ripples_.find(key))->shared_from_this();
        // Taken out without cleanup, so the wave keeps its actions and goes on when the holder is
        // placed on another tile.
        holder->removeFromParent(false);
        freeRipples_.push_back(std::move(holder));
        ripples_.erase(key);
    }
}

// Runs at most one refresh step a frame, usually the recycling that refreshTiles left over, so it
// does not fall in the same call as the drawing of new tiles.
void WorldMapBackground::update(float) {
    runRefreshStep();
    updateCornerInSteps();
    // The map hidden (another view shown): its pieces give their pixels back until it is drawn again.
    if (!chunks_.empty() || !spareChunks_.empty())
        if (engine::TextureCache::instance().time() - lastVisited_ > kChunkIdleSeconds) releaseChunks();
}

// ---- the ground drawn in pieces ---------------------------------------------------------------------------------

void WorldMapBackground::visit(engine::VisitState& state, const engine::Mat4& parent, std::uint8_t opacity,
                               engine::Color3B color) {
    // keepChunks has to run before Node::visit, which then draws the pieces it added or refreshed
    // as children. A hidden map does not renew lastVisited_, and that lets update free the pieces.
    if (isVisible()) {
        lastVisited_ = engine::TextureCache::instance().time();
        keepChunks();
    }
    engine::Node::visit(state, parent, opacity, color);
}

// The box, in map points, around the four screen corners. On a tilted ground the screen covers a
// slanted shape, so the box is larger than what is seen; keepChunks therefore tests each piece
// with reachesScreen as well.
engine::Rect WorldMapBackground::seenArea() const {
    const auto screen = engine::Director::instance().getVisibleSize();
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(screen.width, 0), engine::Vec2(0, screen.height),
                                      engine::Vec2(screen.width, screen.height)}) {
        const auto at = convertScreenToNodeSpace(corner);
        x0 = std::min<double>(x0, at.x), x1 = std::max<double>(x1, at.x);
        y0 = std::min<double>(y0, at.y), y1 = std::max<double>(y1, at.y);
    }
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

namespace {
// Whether a rectangle of the plane, seen through the camera by the node-to-world matrix `m`, reaches into the
// screen grown by `margin` points: the box of its four corners' screen points (one at or behind the eye: taken as
// reaching).
bool reachesScreen(const engine::Mat4& m, const engine::Rect& r, double margin) {
    const auto& director = engine::Director::instance();
    const auto screen = director.getVisibleSize();
    const float eye = director.getZEye(), cx = screen.width / 2, cy = screen.height / 2;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const engine::Vec2 corner : {engine::Vec2(r.minX(), r.minY()), engine::Vec2(r.maxX(), r.minY()),
                                      engine::Vec2(r.minX(), r.maxY()), engine::Vec2(r.maxX(), r.maxY())}) {
        const auto w = m.transform(corner);
        // A corner this close to the eye has no usable projection, as the division below would
        // blow up or change sign, so the piece counts as seen.
        if (eye > 0 && eye - w.z < 1) return true;
        // Points further away shrink towards the screen centre: with the eye at 800 and z = -200
        // the factor is 800 / 1000 = 0.8, so a point 100 right of the centre appears 80 right of
        // it.
        const float f = w.z == 0 || eye <= 0 ? 1 : eye / (eye - w.z);
        const float x = cx + (w.x - cx) * f, y = cy + (w.y - cy) * f;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const auto g = static_cast<float>(margin);
    // Comparing boxes errs towards yes: a slanted piece may pass although only its box touches the
    // screen, which costs a drawing but leaves no hole.
    return x1 >= -g && x0 <= screen.width + g && y1 >= -g && y0 <= screen.height + g;
}

// The upper 32 bits of the key hold the column and the lower 32 the row. The cast through int32_t
// brings back the sign, so a lower half of all ones is row -1.
engine::Rect chunkArea(std::int64_t key) {
    const int cx = static_cast<int>(key >> 32), cy = static_cast<int>(static_cast<std::int32_t>(key));
    const auto span = static_cast<float>(WorldMapBackground::kChunkSpan);
    return {static_cast<float>(cx * WorldMapBackground::kChunkSpan),
            static_cast<float>(cy * WorldMapBackground::kChunkSpan), span, span};
}
}  // namespace

// The pieces the draw area reaches (with the half of a tile that a tile centred inside it reaches beyond), and any
// the screen shows beyond it: those it left go to the spare list; the new ones, and those a tile was placed on since
// they were drawn, are drawn now where the screen shows them, the others a few a frame.
void WorldMapBackground::keepChunks() {
    const auto p = getPosition();
    const auto seen = seenArea();
    const auto toWorld = getNodeToWorldTransform();
    const double halfW = 128 * kTileScale, halfH = 70 * kTileScale;
    // Rounds down and not towards zero, so a point just left of or below the origin falls in piece
    // -1 and not in piece 0.
    auto low = [](double a, double b) { return static_cast<int>(std::floor(std::min(a, b) / kChunkSpan)); };
    auto high = [](double a, double b) { return static_cast<int>(std::floor(std::max(a, b) / kChunkSpan)); };
    // The range joins the draw area with the area seen. At p.x = -1000 the draw area runs from 600
    // to 2040, and half a tile is added at both ends.
    const int lowX = low(-p.x - 400 - halfW, seen.minX()), highX = high(-p.x + 1040 + halfW, seen.maxX());
    const int lowY = low(-p.y - halfH, seen.minY()), highY = high(-p.y + verticalDistance_ + halfH, seen.maxY());
    for (std::size_t i = 0; i < chunks_.size();) {
        const int cx = static_cast<int>(chunks_[i].key >> 32),
                  cy = static_cast<int>(static_cast<std::int32_t>(chunks_[i].key));
        if (cx >= lowX && cx <= highX && cy >= lowY && cy <= highY) {
            ++i;
            continue;
        }
        chunks_[i].node->removeFromParent();
        // Up to kSpareChunks nodes are kept for reuse; beyond that the node is released with its
        // entry and its texture can go.
        if (spareChunks_.size() < kSpareChunks) spareChunks_.push_back(std::move(chunks_[i].node));
        if (i + 1 != chunks_.size()) chunks_[i] = std::move(chunks_.back());
        chunks_.pop_back();
    }
    waiting_.clear();
    bool covered = true;  // every piece the screen shows is drawn
    for (int cx = lowX; cx <= highX; ++cx)
        for (int cy = lowY; cy <= highY; ++cy) {
            const auto key = chunkKey(cx, cy);
            Chunk* chunk = findChunk(key);
            if (!chunk) {
                // Starts stale, so a new or reused piece is drawn before it is made visible.
                Chunk added{key, nullptr, true};
                if (!spareChunks_.empty()) {
                    added.node = std::move(spareChunks_.back());
                    spareChunks_.pop_back();
                } else {
                    added.node = engine::RenderTexture::create(kChunkSize, kChunkSize);
                    added.node->setAnchorPoint({0, 0});
                    added.node->setScale(kTileScale);
                    added.node->setBlendMode(engine::BlendMode::None);  // opaque: water under every tile
                }
                added.node->setPosition(static_cast<float>(cx * kChunkSpan), static_cast<float>(cy * kChunkSpan));
                added.node->setVisible(false);  // until drawn: a spare piece holds another place's ground
                addChild(added.node, kChunkZOrder);
                chunks_.push_back(std::move(added));
                // Taken again after push_back, which may have moved the whole vector.
                chunk = &chunks_.back();
            }
            const engine::Rect area = chunkArea(key);
            // Stale pieces in view are all drawn at once, without a limit per frame, since one put
            // off would show old ground or a gap.
            if (reachesScreen(toWorld, area, kSeenMargin)) {
                if (chunk->stale) drawChunk(*chunk);
                const auto& target = chunk->node->getTargetTexture();
                covered = covered && target && target->native;  // a piece the renderer could not make shows nothing
            } else if (chunk->stale) {
                // The squared distance from the middle of the seen area is enough for ordering, so
                // no root is needed.
                const double dx = area.midX() - seen.midX(), dy = area.midY() - seen.midY();
                // Stores an index and not a pointer, because later rounds of this loop may still
                // add pieces and move the vector.
                waiting_.emplace_back(dx * dx + dy * dy, static_cast<std::size_t>(chunk - chunks_.data()));
            }
        }
    const auto ahead = std::min<std::size_t>(waiting_.size(), kChunksAhead);
    // Only the few nearest pieces need to be in order; the rest stay stale and are gathered again
    // next frame.
    std::partial_sort(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(ahead), waiting_.end());
    for (std::size_t i = 0; i < ahead; ++i) drawChunk(chunks_[waiting_[i].second]);
    chunkDrawsAhead_ += static_cast<long>(ahead);
    // Opaque pieces over the whole screen hide the backdrop, so drawing it would be wasted; with
    // any gap it has to show as water.
    backColor_->setVisible(!covered);
}

// Uses a margin of 0, so a piece that is only within kSeenMargin of the screen does not count as
// on screen.
std::size_t WorldMapBackground::waitingChunks(bool onScreen) const {
    const auto toWorld = getNodeToWorldTransform();
    return static_cast<std::size_t>(std::count_if(chunks_.begin(), chunks_.end(), [&](const Chunk& c) {
        return c.stale && (!onScreen || reachesScreen(toWorld, chunkArea(c.key), 0));
    }));
}

// The pointer holds only until chunks_ gains or loses a piece.
WorldMapBackground::Chunk* WorldMapBackground::findChunk(std::int64_t key) {
    for (auto& c : chunks_)
        if (c.key == key) return &c;
    return nullptr;
}

const WorldMapBackground::Chunk* WorldMapBackground::findChunk(std::int64_t key) const {
    for (const auto& c : chunks_)
        if (c.key == key) return &c;
    return nullptr;
}

// All pieces share the one layers_ node, so its scale and position are set anew for each drawing.
// The tiles meet the piece's edges only as long as kChunkSpan equals kChunkSize times kTileScale.
void WorldMapBackground::drawChunk(Chunk& chunk) {
    const int cx = static_cast<int>(chunk.key >> 32), cy = static_cast<int>(static_cast<std::int32_t>(chunk.key));
    // The tiles at their pictures' own size: copied as they are, not stretched (the piece is, when drawn tilted).
    layers_->setScale(1 / kTileScale);
    layers_->setPosition(static_cast<float>(-cx * kChunkSize), static_cast<float>(-cy * kChunkSize));
    chunk.node->render(drawnIntoChunks_, kWater);
    chunk.node->setVisible(true);
    chunk.stale = false;
    ++chunkDraws_;
}

// A sprite placed in the groups: the shown pieces its rectangle reaches are drawn again before the next frame.
void WorldMapBackground::markChunks(const engine::Node& sprite) {
    // Without pieces there is nothing to mark, and pieces made later start stale anyway.
    if (chunks_.empty()) return;
    const auto at = sprite.getPosition();
    const auto size = sprite.getContentSize();
    // Takes the sprite's position as its centre. A sprite lying across a border marks the pieces
    // on both sides, otherwise half of it would be missing on one.
    const double halfW = size.width * sprite.getScaleX() / 2, halfH = size.height * sprite.getScaleY() / 2;
    const auto lowX = static_cast<int>(std::floor((at.x - halfW) / kChunkSpan));
    const auto highX = static_cast<int>(std::floor((at.x + halfW) / kChunkSpan));
    const auto lowY = static_cast<int>(std::floor((at.y - halfH) / kChunkSpan));
    const auto highY = static_cast<int>(std::floor((at.y + halfH) / kChunkSpan));
    for (int cx = lowX; cx <= highX; ++cx)
        for (int cy = lowY; cy <= highY; ++cy)
            if (auto* chunk = findChunk(chunkKey(cx, cy))) chunk->stale = true;
}

// The tile sprites stay in their groups, so the next visible visit can make the pieces again and
// draw them from there.
void WorldMapBackground::releaseChunks() {
    for (auto& chunk : chunks_) chunk.node->removeFromParent();
    chunks_.clear();
    spareChunks_.clear();
}

engine::Node* WorldMapBackground::chunkAt(double x, double y) const {
    const auto* chunk = findChunk(
        chunkKey(static_cast<int>(std::floor(x / kChunkSpan)), static_cast<int>(std::floor(y / kChunkSpan))));
    return chunk ? chunk->node.get() : nullptr;
}

void WorldMapBackground::onEnter() {
    engine::Node::onEnter();
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &WorldMapBackground::onGuildBriefInfo, this);
    // Drops what was left of an earlier pass, so the next refresh starts with drawing columns and
    // not with the leftover recycling.
    refreshSteps_ = 0;
    // The flag stays set through onExit, so update is scheduled only once, whether the first need
    // comes from here or from requestGuildBrif.
    if (!updateScheduled_) {
        updateScheduled_ = true;
        scheduleUpdate();
    }
}

// Only idle nodes and the pieces are let go. Sprites in use stay in their groups and tables for
// the next entry, and as prepared_ remains set, missing ones are then made singly.
void WorldMapBackground::onExit() {
    events_.clear();
    for (auto& list : gidSprites_) list.free.clear();
    bushesPool_->clear();
    freeRipples_.clear();
    releaseChunks();
    engine::Node::onExit();
}

// ---- lookups for the view and tests -----------------------------------------------------------------------------

engine::Sprite* WorldMapBackground::tileSpriteAt(int x, int y) const {
    // Null also where a ground image stands in for the base tile.
    auto* const* s = shownTile_.find(WorldMapGeometry::tileKey(x, y));
    return s ? *s : nullptr;
}

engine::Sprite* WorldMapBackground::groundSpriteAt(int x, int y) const {
    auto* const* s = shownGround_.find(WorldMapGeometry::tileKey(x, y));
    return s ? *s : nullptr;
}

engine::Node* WorldMapBackground::fillerAt(int x, int y) const {
    auto* const* s = shownBushes_.find(WorldMapGeometry::encodeBushKey(x, y));
    return s ? *s : nullptr;
}

std::size_t WorldMapBackground::fillersInPool() const { return bushesPool_->getCountInPool(std::string(kBush)); }

// Counts sprites shown and idle together; 0 for an unknown gid and before prepareSprites has run.
std::size_t WorldMapBackground::spritesOfGid(int gid) const {
    if (gid <= 0 || gid >= static_cast<int>(gidSprites_.size())) return 0;
    const auto& list = gidSprites_[static_cast<std::size_t>(gid)];
    return list.used.size() + list.free.size();
}

// ---- dominion name plates ---------------------------------------------------------------------------------------

// The list is refilled in place, so a rebuild while panning allocates nothing.
void WorldMapBackground::showGuildCorner() {
    fillCornerFlagData(flagDataToShow_);
    // The position in the list counts from 1, and 0 means nothing to do. Setting 1 makes
    // updateCornerInSteps walk the new list from the start, even if it was halfway through the old
    // one.
    updateDataCount_ = 1;
}

std::vector<WorldMapBackground::CornerCandidate> WorldMapBackground::getCornerFlagData() const {
    std::vector<CornerCandidate> out;
    fillCornerFlagData(out);
    return out;
}

void WorldMapBackground::fillCornerFlagData(std::vector<CornerCandidate>& out) const {
    out.clear();
    const auto world = world_.lock();
    const int left = std::max(viewPort_.left - 5, 0), right = std::min(viewPort_.right + 5, kMap - 1);
    const int bottom = std::max(viewPort_.bottom - 5, 0), top = std::min(viewPort_.top + 5, kMap - 1);
    // Tiles without an owner are listed too, with 0, because that is how updateCornerInSteps
    // learns that a plate has to go. Without a live world every tile gets 0.
    for (int x = left; x <= right; ++x)
        for (int y = bottom; y <= top; ++y)
            out.push_back({x, y, world ? world->getOccupiedGuild(x, y).value_or(0) : 0});
}

bool WorldMapBackground::changeDominionAreaVisible() {
    Global.dominionAreaVisible = !Global.dominionAreaVisible;
    // Plates lying idle are not in plates_; placePlate sets their visibility when it uses them
    // again.
    for (auto& [key, plate] : plates_) plate.corner->setVisible(Global.dominionAreaVisible);
    return Global.dominionAreaVisible;
}

// Sends one request per legion while an answer is awaited. The entry goes when the brief comes or
// after the timeout in update, which is why update must be scheduled.
void WorldMapBackground::requestGuildBrif(int guildId) {
    if (waitingBrief_.count(guildId)) return;
    ProtoBuilder::sendC2SGetGuildBriefInfo(guildId);
    waitingBrief_[guildId] = deviceSeconds();
    if (!updateScheduled_) {
        updateScheduled_ = true;
        scheduleUpdate();
    }
}

void WorldMapBackground::updateCornerInSteps() {
    int removed = 0;
    // The limit is tested before each removal, so up to eleven plates go in one call; of twelve
    // that left the view port, the last goes a frame later.
    for (auto it = plates_.begin(); it != plates_.end() && removed <= 10;) {
        const int key = it->first;
        if (viewPort_.contains(key / 1000, key % 1000)) {
            ++it;
            continue;
        }
        it->second.corner->removeFromParent(false);
        removedPlates_.push_back(std::move(it->second));
        it = plates_.erase(it);
        ++removed;
    }
    if (updateDataCount_ > 0) {
        int counted = 0;
        // The budget counts only tiles that may carry a plate, whether or not theirs changes; the
        // others are passed over in the same frame at no cost.
        while (counted < kPlatesPerFrame) {
            if (updateDataCount_ > static_cast<int>(flagDataToShow_.size())) {
                updateDataCount_ = 0;
                break;
            }
            const auto& c = flagDataToShow_[static_cast<std::size_t>(updateDataCount_ - 1)];
            ++updateDataCount_;
            // Plates stand only where both coordinates are even, at most one for every block of
            // two by two tiles.
            if (!viewPort_.contains(c.x, c.y) || c.x % 2 != 0 || c.y % 2 != 0) continue;
            ++counted;
            const int key = WorldMapGeometry::tileKey(c.x, c.y);
            const auto it = plates_.find(key);
            // An owned tile without a plate gets one, one with another owner is relabelled, and a
            // tile without an owner loses its plate. The first case takes every owned tile lacking
            // a plate, so the iterator is valid in the second.
            if (c.guildId > 0 && it == plates_.end()) {
                placePlate(key, c.x, c.y, c.guildId);
            } else if (c.guildId > 0 && it->second.guildId != c.guildId) {
                it->second.guildId = c.guildId;
                labelPlate(it->second);
            } else if (c.guildId == 0 && it != plates_.end()) {
                dropPlate(key);
            }
        }
    }
    if (!waitingBrief_.empty()) {
        const auto now = deviceSeconds();
        // Lets an unanswered request be sent again later: one from second 100 still blocks at 105
        // and is dropped at 106.
        std::erase_if(waitingBrief_, [now](const auto& entry) { return now - entry.second > 5; });
    }
}

// The key must not be in plates_ yet: overwriting an entry would leave its old sprite hanging on
// the map with nothing left to remove it.
void WorldMapBackground::placePlate(int key, int x, int y, int guildId) {
    Plate plate;
    if (!removedPlates_.empty()) {
        plate = std::move(removedPlates_.back());
        removedPlates_.pop_back();
    } else {
        plate.corner = engine::Sprite::createWithSpriteFrameName("gTilePosBg.png");
        plate.corner->setRotation3D({WorldLayer::groundLayerRotateAngleInDegree, 0, 0});
        plate.corner->setScale(0.8f);
        plate.label = engine::Label::createWithSystemFont("-", 28);
        plate.label->setAnchorPoint({0.5f, 0.5f});
        const auto size = plate.corner->getContentSize();
        plate.label->setPosition(size.width / 2, size.height / 2);
        // A legion's ground, not a base: gold words and a pennant at the plate's left end tell it from the
        // white name plates of bases and cities.
        plate.label->setTextColor({255, 226, 140, 255});
        plate.corner->addChild(plate.label);
        auto flag = engine::Sprite::createWithSpriteFrameName("dominionFlag.png");
        flag->setName("flag");
        flag->setAnchorPoint({0.75f, 0.3f});
        flag->setPosition(0, size.height / 2);
        plate.corner->addChild(flag);
    }
    plate.corner->setVisible(Global.dominionAreaVisible);
    plate.guildId = guildId;
    const auto at = tileToScreen(x, y);
    plate.corner->setPosition(static_cast<float>(at.x), static_cast<float>(at.y) - 45);
    // One above a node on the same tile and below those of the tile in front: at (10, 20) the
    // plate gets 2341, the node there 2340 and a node at (10, 19) 2342.
    addChild(plate.corner, 2 * (1200 - x - y) + 1);
    // Needs guildId set above. A reused plate still shows the name of its last legion until this
    // call.
    labelPlate(plate);
    plates_[key] = std::move(plate);
}

// While the name is not known the plate shows "-" and the brief is requested; onGuildBriefInfo
// fills the name in later. Equal text is not set again, which spares laying out the label.
void WorldMapBackground::labelPlate(Plate& plate) {
    const auto& names = Player::instance().guildNameCache;
    const auto it = names.find(plate.guildId);
    const std::string text = it != names.end() ? "[" + it->second + "]" : "-";
    if (plate.label->getString() != text) plate.label->setString(text);
    if (it == names.end()) requestGuildBrif(plate.guildId);
}

void WorldMapBackground::dropPlate(int key) {
    const auto it = plates_.find(key);
    if (it == plates_.end()) return;
    it->second.corner->removeFromParent(false);
    // Moved to the spare list before the entry is erased, so placePlate can use the sprite and
    // label again.
    removedPlates_.push_back(std::move(it->second));
    plates_.erase(it);
}

// A brief relabels every plate of its legion, also one that comes after the legion's wait ran out.
void WorldMapBackground::onGuildBriefInfo(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    const auto brief = args[0].messageAs<proto::GuildBriefInfoProto>();
    if (!brief) return;
    const int guildId = brief->guildid();
    // The wait ends even if no name is found below. The name is read from the player's cache and
    // not from the brief, so the cache has to be filled before this handler runs.
    waitingBrief_.erase(guildId);
    const auto& names = Player::instance().guildNameCache;
    const auto name = names.find(guildId);
    if (name == names.end()) return;
    const std::string text = "[" + name->second + "]";
    for (auto& [key, plate] : plates_)
        if (plate.guildId == guildId && plate.label->getString() != text) plate.label->setString(text);
}

engine::Node* WorldMapBackground::plateAt(int x, int y) const {
    const auto it = plates_.find(WorldMapGeometry::tileKey(x, y));
    return it == plates_.end() ? nullptr : it->second.corner.get();
}

// An empty string means there is no plate; a plate still waiting for its name gives "-".
std::string WorldMapBackground::plateText(int x, int y) const {
    const auto it = plates_.find(WorldMapGeometry::tileKey(x, y));
    return it == plates_.end() ? std::string() : it->second.label->getString();
}

}  // namespace korvane
