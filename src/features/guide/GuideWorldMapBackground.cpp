/*
 * Draws the terrain around the view's current tile and reuses sprites as the map moves. Each new
 * position recomputes the visible rectangle, then shows the missing tiles of a fixed region and
 * takes back the sprites that left the rectangle. The pools own the sprites, one pool per tile id,
 * while the two shown maps hold plain pointers by position, so a sprite must leave its map before
 * it goes back to its pool.
 */
#include "src/features/guide/GuideWorldMapBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/world/MapBackGroundData.h"

namespace korvane {

namespace {

constexpr int kGuideWorldMapBackgroundMap = MapBackGroundData::kSize;
// The tilt in radians; it has to match GuideWorldLayer::groundLayerRotateAngleInDegree, or the
// computed area won't fit what the screen shows.
constexpr double kTilt = 30 * 3.14159265358979323846 / 180;

bool onMapGuideWorldMapBackground(int x, int y) {
    return x >= 0 && y >= 0 && x < kGuideWorldMapBackgroundMap && y < kGuideWorldMapBackgroundMap;
}
int key(int x, int y) { return WorldMapGeometry::encodeBushKey(x, y); }

}  // namespace

// A sprite remembers its position and which of the two shown maps lists it, so recycle can drop
// the right entry.
struct GuideWorldMapBackground::TileSprite : engine::Sprite {
    int x = 0, y = 0;
    bool ground = false;
};

std::shared_ptr<GuideWorldMapBackground> GuideWorldMapBackground::create() {
    return std::make_shared<GuideWorldMapBackground>();
}

GuideWorldMapBackground::GuideWorldMapBackground() {
    setName("mapBackground");
    setContentSize({static_cast<float>(mapSize.x), static_cast<float>(mapSize.y)});
    auto& d = engine::Director::instance();
    const auto screen = d.getVisibleSize();
    extent_ = visibleExtent(screen.width, screen.height, d.getZEye());
    // The ground images come from several sheets, so the two ground groups are plain nodes; the renderer
    // batches the quads of a texture by itself.
    tiles_ = engine::Node::create();
    tiles_->setName("tiles");
    ground1_ = engine::Node::create();
    ground1_->setName("grounds");
    ground2_ = engine::Node::create();
    ground2_->setName("grounds2");
    for (auto* n : {&tiles_, &ground1_, &ground2_}) addChild(*n, 0);
    names_ = MapBackGroundData::instance().gidFrameNames();
}

GuideWorldMapBackground::~GuideWorldMapBackground() = default;

// Gives the size of the tilted plane that the screen covers, with the plane hinged at the screen's
// bottom edge. For 960 by 640 and an eye distance of 640 the divisor is 0.866 - 0.25 = 0.616,
// which gives a height of about 1039 and a width of about 2157. The divisor must stay positive, so
// the eye can't be too close.
engine::Size GuideWorldMapBackground::visibleExtent(double w, double h, double zEye) {
    const double hv = h / (std::cos(kTilt) - (h / 2) * std::sin(kTilt) / zEye);
    const double wv = w * (hv - h / 2) / (h / 2);
    return {static_cast<float>(wv), static_cast<float>(hv)};
}

// Two triangles of 49 positions and a slanted band of 10 rows with 11 each make 208. The rows run
// from cy - 8 to cy + 15 and don't overlap, so no position comes twice. Positions off the map are
// included.
std::vector<MapTile> GuideWorldMapBackground::refreshRegion(int cx, int cy) {
    std::vector<MapTile> out;
    out.reserve(208);
    for (int j = 0; j <= 6; ++j)
        for (int i = -j; i <= j; ++i) out.push_back({cx - 2 + i, cy - 8 + j});
    for (int j = 0; j <= 6; ++j)
        for (int i = -j; i <= j; ++i) out.push_back({cx + 9 + i, cy + 15 - j});
    const int d = cx - cy;
    for (int y = cy - 1; y <= cy + 8; ++y)
        for (int x = y + d - 5; x <= y + d + 5; ++x) out.push_back({x, y});
    return out;
}

void GuideWorldMapBackground::setMapPosition(engine::Vec2 p) {
    setPosition(p);
    refreshPortAndView();
}

void GuideWorldMapBackground::refreshPortAndView() {
    vrect_ = getShowedRect();
    refreshTiles();
}

GuideWorldMapBackground::Rect GuideWorldMapBackground::getShowedRect() const {
    const auto screen = engine::Director::instance().getVisibleSize();
    const auto p = getPosition();
    Rect r;
    // The extra width is split evenly between left and right, while the bottom needs no shift
    // because the plane is hinged there.
    r.l = -p.x - (extent_.width - screen.width) / 2;
    r.b = -p.y;
    r.r = r.l + extent_.width;
    r.t = r.b + extent_.height;
    return r;
}

// Tests against the rectangle of the last refreshPortAndView, so that has to run first after a
// move.
bool GuideWorldMapBackground::isInScreen(int x, int y) const {
    const auto p = tileToScreen(x, y);
    return p.x >= vrect_.l - kMarginX && p.x <= vrect_.r + kMarginX && p.y >= vrect_.b - kMarginY &&
           p.y <= vrect_.t + kMarginY;
}

bool GuideWorldMapBackground::addChildAtTile(const engine::NodePtr& node, int x, int y, int z) {
    if (!node || !onMapGuideWorldMapBackground(x, y)) return false;
    const auto p = tileToScreen(x, y);
    node->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    addChild(node, z);
    return true;
}

void GuideWorldMapBackground::refreshTiles() {
    const MapTile c = currentTile_ ? currentTile_() : MapTile{0, 0};
    const auto region = refreshRegion(c.x, c.y);
    visited_ = region.size();
    for (const auto& t : region) {
        if (!isInScreen(t.x, t.y)) continue;
        showTileOnPos(t.x, t.y);
        // Positions off the map get the filler tile but no ground, as the ground layer is read
        // without a further range check.
        if (onMapGuideWorldMapBackground(t.x, t.y)) showGroundOnPos(t.x, t.y);
    }
    recycle();
}

void GuideWorldMapBackground::showTileOnPos(int x, int y) {
    const int gid = onMapGuideWorldMapBackground(x, y) ? MapBackGroundData::instance().getTileLayerGid(x, y)
                                                       : kOffMapGid;
    if (gid == 0 || shownTile_.contains(key(x, y))) return;
    auto sp = getTileSpriteWithGid(gid);
    if (!sp) return;
    const auto p = tileToScreen(x, y);
    sp->x = x;
    sp->y = y;
    sp->ground = false;
    sp->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    sp->setScale(kTileScale);
    // A larger x + y is drawn further back. A sprite from the pool has lost its parent in recycle
    // and is added again like a new one.
    if (!sp->getParent()) tiles_->addChild(sp, kTileZ - x - y);
    else sp->setLocalZOrder(kTileZ - x - y);
    shownTile_[key(x, y)] = sp.get();
}

void GuideWorldMapBackground::showGroundOnPos(int x, int y) {
    const int gid = MapBackGroundData::instance().getGroundLayerGid(x, y);
    // An id without a picture is skipped quietly here; getTileSpriteWithGid would log a warning
    // for it on each refresh.
    if (gid <= 0 || gid >= static_cast<int>(names_.size()) || names_[static_cast<std::size_t>(gid)].empty()) return;
    if (shownGround_.contains(key(x, y))) return;
    auto sp = getTileSpriteWithGid(gid);
    if (!sp) return;
    const auto p = tileToScreen(x, y);
    sp->x = x;
    sp->y = y;
    sp->ground = true;
    sp->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    sp->setScale(kTileScale);
    const int z = kGroundZ - x - y;
    engine::Node* group = gid <= 98 ? tiles_.get() : gid <= 189 ? ground1_.get() : ground2_.get();
    if (!sp->getParent()) group->addChild(sp, z);
    else sp->setLocalZOrder(z);
    shownGround_[key(x, y)] = sp.get();
}

// Hands out a free sprite of this id or makes one, and lists it as used at once. The caller must
// set its position before recycle runs, which judges used sprites by it.
GuideWorldMapBackground::TileSpritePtr GuideWorldMapBackground::getTileSpriteWithGid(int gid) {
    auto& pool = pools_[gid];
    if (!pool.free.empty()) {
        pool.used.push_back(std::move(pool.free.back()));
        pool.free.pop_back();
        return pool.used.back();
    }
    if (gid >= static_cast<int>(names_.size()) || names_[static_cast<std::size_t>(gid)].empty()) {
        engine::log().warn("staged world map: tile id {} has no image", gid);
        return nullptr;
    }
    const auto& name = names_[static_cast<std::size_t>(gid)];
    auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(_RP(name));
    auto sp = std::make_shared<TileSprite>();
    // A sprite whose image is missing is still kept and shown empty, so the warning comes once per
    // sprite made and not on each refresh.
    if (frame) sp->setSpriteFrame(frame);
    else engine::log().warn("staged world map: no image \"{}\" for tile id {}", name, gid);
    pool.used.push_back(sp);
    return sp;
}

void GuideWorldMapBackground::recycle() {
    for (auto& [gid, pool] : pools_) {
        for (std::size_t i = 0; i < pool.used.size();) {
            auto& sp = pool.used[i];
            if (isInScreen(sp->x, sp->y)) {
                ++i;
                continue;
            }
            (sp->ground ? shownGround_ : shownTile_).erase(key(sp->x, sp->y));
            sp->removeFromParent(true);
            pool.free.push_back(std::move(sp));
            // The last sprite fills the gap, so i stays where it is and the moved one is tested
            // next.
            pool.used[i] = std::move(pool.used.back());
            pool.used.pop_back();
        }
    }
}

void GuideWorldMapBackground::releaseAllFreeNode() {
    // Sprites in use stay, because the shown maps still point to them.
    for (auto& [gid, pool] : pools_) pool.free.clear();
}

void GuideWorldMapBackground::onExit() {
    releaseAllFreeNode();
    engine::Node::onExit();
}

engine::Sprite* GuideWorldMapBackground::tileAt(int x, int y) const {
    const auto it = shownTile_.find(key(x, y));
    return it == shownTile_.end() ? nullptr : it->second;
}

engine::Sprite* GuideWorldMapBackground::groundAt(int x, int y) const {
    const auto it = shownGround_.find(key(x, y));
    return it == shownGround_.end() ? nullptr : it->second;
}

// Counts the sprites now held, used and free; those dropped by releaseAllFreeNode no longer count.
std::size_t GuideWorldMapBackground::spritesMade(int gid) const {
    const auto it = pools_.find(gid);
    return it == pools_.end() ? 0 : it->second.used.size() + it->second.free.size();
}

std::size_t GuideWorldMapBackground::freeSprites(int gid) const {
    const auto it = pools_.find(gid);
    return it == pools_.end() ? 0 : it->second.free.size();
}

}  // namespace korvane
