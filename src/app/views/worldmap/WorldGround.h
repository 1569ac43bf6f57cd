#pragma once
// The world map's ground as the game-world container shows it: the tilted ground layer with the map
// background in it and the march line painter over the tiles. The world map view takes these three parts
// over (groundLayer, mapBackground, linePainter); until then this node goes to a tile and keeps the dominion
// name plates current.
#include <memory>

#include "engine/scene/Node.h"
#include "src/app/views/worldmap/TroopLinesPainter.h"
#include "src/app/views/worldmap/WorldLayer.h"
#include "src/app/views/worldmap/WorldMapBackground.h"
#include "src/event/EventDispatcher.h"

namespace korvane {

class WorldGround : public engine::Node {
public:
    static std::shared_ptr<WorldGround> create(std::shared_ptr<WorldLayer> world);
    explicit WorldGround(std::shared_ptr<WorldLayer> world);

    // Centres the view on the tile; the map position is held so that the view never leaves the map plane.
    void gotoTile(int x, int y);
    // Moves the map to `p` (clamped), and takes the tile under the view's centre as the current tile.
    void setWorldPosition(engine::Vec2 p);

    void onEnter() override;
    void onExit() override;

    const std::shared_ptr<WorldLayer>& world() const { return world_; }
    float width = 0, height = 0;  // the view: window width, window height less 60 points
    engine::NodePtr groundLayer;
    std::shared_ptr<WorldMapBackground> mapBackground;
    std::shared_ptr<TroopLinesPainter> linePainter;

private:
    engine::Vec2 clamped(engine::Vec2 p) const;
    void onDominionChanged(EventDispatcher&, const EventDispatcher::Args&);
    std::shared_ptr<WorldLayer> world_;
};

}  // namespace korvane
