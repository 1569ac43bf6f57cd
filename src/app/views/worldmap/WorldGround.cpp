/*
 * Builds the node tree of the world map's ground and places the map background by tile or by raw
 * position. Both kinds of move store the current tile in the shared world layer, when there is
 * one, and end in setMapPosition with a clamped position. Between onEnter and onExit the node also
 * listens for three server messages and refreshes the guild corner on each.
 */
#include "src/app/views/worldmap/WorldGround.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "proto/MessageIds.h"

namespace korvane {

std::shared_ptr<WorldGround> WorldGround::create(std::shared_ptr<WorldLayer> world) {
    return std::make_shared<WorldGround>(std::move(world));
}

WorldGround::WorldGround(std::shared_ptr<WorldLayer> world) : world_(std::move(world)) {
    setName("worldGround");
    const auto screen = engine::Director::instance().getVisibleSize();
    width = screen.width;
    height = screen.height - 60;
    setContentSize(screen);
    groundLayer = engine::Node::create();
    groundLayer->setName("groundLayer");
    groundLayer->setContentSize(screen);
    groundLayer->setAnchorPoint({0.5f, 0});
    groundLayer->setPosition(screen.width / 2, 0);
    groundLayer->setRotation3D({-WorldLayer::groundLayerRotateAngleInDegree, 0, 0});
    addChild(groundLayer);
    mapBackground = WorldMapBackground::create();
    mapBackground->setWorldLayer(world_);
    groundLayer->addChild(mapBackground);
    linePainter = TroopLinesPainter::create();
    mapBackground->addChild(linePainter, WorldMapBackground::getMaxReserveLocalZOrder() + 100);
}

void WorldGround::gotoTile(int x, int y) {
    if (world_) {
        world_->curTileX = x;
        world_->curTileY = y;
    }
    // The map moves opposite to the view: with a view 800 wide and the tile at x = 1000, the map
    // goes to 400 - 1000 = -600. Near an edge the clamp shifts this, yet curTileX and curTileY
    // keep the requested tile.
    const auto p = WorldMapBackground::tileToScreen(x, y);
    mapBackground->setMapPosition(clamped({static_cast<float>(width / 2 - p.x), static_cast<float>(height / 2 - p.y)}));
}

engine::Vec2 WorldGround::clamped(engine::Vec2 p) const {
    const auto map = WorldMapBackground::mapSize;
    // With a view 800 wide and a map 3000 wide, x stays within -2200 to 0. std::clamp needs low <=
    // high, so the map must be at least as large as the view.
    return {std::clamp(p.x, static_cast<float>(width - map.x), 0.f),
            std::clamp(p.y, static_cast<float>(height - map.y), 0.f)};
}

void WorldGround::setWorldPosition(engine::Vec2 p) {
    p = clamped(p);
    if (world_) {
        // Inverts the formula of gotoTile, and uses the clamped position so that the stored tile
        // matches what is shown.
        const auto tile = WorldMapBackground::screenToTile(width / 2 - p.x, height / 2 - p.y);
        world_->curTileX = tile.x;
        world_->curTileY = tile.y;
    }
    mapBackground->setMapPosition(p);
}

// The plates follow the castle holders and the player's legion.
void WorldGround::onEnter() {
    engine::Node::onEnter();
    auto& bus = globalDispatcher();
    for (auto id : {svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, svr::S2C_JOINED_GUILD, svr::S2C_LEFT_GUILD})
        bus.addEventListener(id, &WorldGround::onDominionChanged, this);
}

void WorldGround::onExit() {
    auto& bus = globalDispatcher();
    for (auto id : {svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, svr::S2C_JOINED_GUILD, svr::S2C_LEFT_GUILD})
        bus.removeEventListener(id, &WorldGround::onDominionChanged, this);
    engine::Node::onExit();
}

void WorldGround::onDominionChanged(EventDispatcher&, const EventDispatcher::Args&) {
    mapBackground->showGuildCorner();
}

}  // namespace korvane
