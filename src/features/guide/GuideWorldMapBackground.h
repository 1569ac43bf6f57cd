#pragma once
// The staged world map's terrain: the base and ground tiles of the world map data in a fixed region around
// the staged map's current tile, with tile sprites pooled by tile id. It lies in the map plane inside the
// staged map's tilted ground layer; the staged map moves the view by moving it.
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/TextIds.h"
#include "src/core/world/WorldMapGeometry.h"

namespace korvane {

class GuideWorldMapBackground : public engine::Node {
public:
    static constexpr float kTileScale = 1.4f;
    static constexpr MapPoint mapSize = WorldMapGeometry::kMapSize;
    static constexpr int kOffMapGid = 19;  // shown beyond the map's edge
    static constexpr double kMarginX = 128, kMarginY = 70;
    static constexpr int kTileZ = 1200, kGroundZ = 1200 + 1200 + 1000;

    struct Rect {
        double l = 0, b = 0, r = 0, t = 0;
    };

    static std::shared_ptr<GuideWorldMapBackground> create();
    GuideWorldMapBackground();
    ~GuideWorldMapBackground() override;

    // The staged map's current tile, the centre of every refresh.
    void setWorldLayer(std::function<MapTile()> currentTile) { currentTile_ = std::move(currentTile); }

    static MapPoint tileToScreen(double x, double y) { return WorldMapGeometry().tileToScreen(x, y); }
    static MapTile screenToTile(double x, double y) { return WorldMapGeometry().screenToTile(x, y); }
    static int getMaxReserveLocalZOrder() { return WorldMapGeometry::kMaxReserveLocalZOrder; }
    // The part of the tilted map plane the screen shows, for a screen of w x h and the camera's eye distance.
    static engine::Size visibleExtent(double w, double h, double zEye);
    // The positions one refresh around (cx, cy) visits, in visiting order.
    static std::vector<MapTile> refreshRegion(int cx, int cy);

    void setMapPosition(engine::Vec2 p);
    void refreshPortAndView();
    Rect getShowedRect() const;
    bool isInScreen(int x, int y) const;
    // Puts the node on the tile and adds it; false (and nothing added) for a tile off the map.
    bool addChildAtTile(const engine::NodePtr& node, int x, int y, int z = 0);
    void refreshTiles();
    void onExit() override;

    // What the staged map and the tests read.
    const Rect& vrect() const { return vrect_; }
    engine::Sprite* tileAt(int x, int y) const;
    engine::Sprite* groundAt(int x, int y) const;
    std::size_t shownTiles() const { return shownTile_.size(); }
    std::size_t shownGrounds() const { return shownGround_.size(); }
    std::size_t spritesMade(int gid) const;
    std::size_t freeSprites(int gid) const;
    std::size_t visitedLastRefresh() const { return visited_; }
    engine::Node* tileNode() const { return tiles_.get(); }

private:
    struct TileSprite;
    using TileSpritePtr = std::shared_ptr<TileSprite>;
    struct Pool {
        std::vector<TileSpritePtr> used, free;
    };

    void showTileOnPos(int x, int y);
    void showGroundOnPos(int x, int y);
    TileSpritePtr getTileSpriteWithGid(int gid);
    void recycle();
    void releaseAllFreeNode();

    std::function<MapTile()> currentTile_;
    Rect vrect_;
    engine::Size extent_;
    std::size_t visited_ = 0;
    std::unordered_map<int, TileSprite*> shownTile_, shownGround_;
    std::unordered_map<int, Pool> pools_;
    std::vector<std::string> names_;  // by gid
    engine::NodePtr tiles_, ground1_, ground2_;
};

}  // namespace korvane
