#pragma once
// The world map's ground: base and ground tiles of the map data around the view, ripples on open water,
// water fillers beyond the map's edge, the water backdrop, and the dominion name plates. It lies in the map
// plane (the world view tilts its parent); the world view moves it with setMapPosition and hangs its own
// nodes, markers and the march line painter under it.
// The tiles and fillers stand still in the plane while the map pans, and drawn tilted each of them costs its
// whole rectangle (about four screens of overlapping, mostly transparent pixels): they are drawn upright into
// square pieces of the plane (`kChunkSpan`, render targets), each drawn again only when a tile is placed on it,
// and the frame draws the pieces the draw area reaches, opaque, one quad each. A piece the screen shows (or nearly)
// is drawn before its frame; the others (the draw area reaches well beyond the screen) at most kChunksAhead a frame, those
// nearest the screen first, so that a pan that brings in a row of pieces spreads their cost; a piece not drawn yet
// stays hidden. A tile taken off marks its pieces as one placed does, so a piece shows what is placed now. While the pieces cover the screen the water backdrop beneath them is not drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"
#include "src/features/world_map/TileSlots.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/world/WorldMapGeometry.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ObjectCachePool;

class WorldMapBackground : public engine::Node {
public:
    static constexpr int kWaterZOrder = -100;
    static constexpr int kTilesZOrder = 0;
    static constexpr int kGroundZOrder = 1200;
    static constexpr int kRippleGroupZOrder = 99;
    static constexpr int kPreparedPerGid = 10;
    static constexpr int kLastPreparedGid = 500;
    static constexpr int kPreparedFillers = 30;
    static constexpr int kPlatesPerFrame = 11;
    static constexpr float kTileScale = 1.4f;
    // A piece of the ground: kChunkSize pixels on a side, the tiles drawn into it at their pictures' own size, so
    // that it spans kChunkSpan plane units.
    static constexpr int kChunkSize = 256;
    static constexpr double kChunkSpan = kChunkSize * static_cast<double>(kTileScale);
    static constexpr int kChunkZOrder = -50;        // above the water backdrop, under the ripples and the view's nodes
    static constexpr int kSpareChunks = 16;         // pieces kept for reuse once the draw area has left them
    static constexpr double kChunkIdleSeconds = 3;  // not drawn for this long (the map hidden): pieces given back
    static constexpr int kChunksAhead = 2;          // pieces off the screen drawn a frame
    static constexpr double kSeenMargin = 48;       // points around the screen within which a piece is drawn at once
    static constexpr MapPoint mapSize = WorldMapGeometry::kMapSize;

    // The tile window around the current tile: -5 to +9 in each direction.
    struct ViewPort {
        int left = 0, right = 0, bottom = 0, top = 0;
        bool contains(int x, int y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    };
    // A plate candidate: a tile and the legion that rules it (0: none).
    struct CornerCandidate {
        int x = 0, y = 0, guildId = 0;
    };

    static std::shared_ptr<WorldMapBackground> create();
    WorldMapBackground();
    ~WorldMapBackground() override;

    // The world view that owns the background: its current tile and its legion lookup.
    void setWorldLayer(std::weak_ptr<WorldLayer> world) { world_ = std::move(world); }

    static MapPoint tileToScreen(double tileX, double tileY) { return geometry().tileToScreen(tileX, tileY); }
    static MapTile screenToTile(double x, double y) { return geometry().screenToTile(x, y); }
    static int getMaxReserveLocalZOrder() { return WorldMapGeometry::kMaxReserveLocalZOrder; }

    // Moves the background to `pos` inside the tilted ground layer: backdrop, tile window, plates and tiles. A move
    // of 5 units or less draws nothing; one above 50 restarts a running refresh cycle. The per-frame update runs one
    // refresh step and the plates' pass. Tile sprites are reused per gid, fillers come from an ObjectCachePool
    // ("bush"), ripples wait in a free list and the shown tiles are indexed by TileSlots, so panning allocates
    // nothing once the window has been drawn.
    void setMapPosition(engine::Vec2 pos);
    // Starts (forced: restarts) the three-step refresh cycle and runs two of its steps at once.
    void refreshTiles(bool force);
    void update(float dt) override;
    void visit(engine::VisitState& state, const engine::Mat4& parent, std::uint8_t opacity,
               engine::Color3B color) override;
    void onEnter() override;
    void onExit() override;

    // Dominion name plates.
    void showGuildCorner();
    std::vector<CornerCandidate> getCornerFlagData() const;
    bool changeDominionAreaVisible();
    void requestGuildBrif(int guildId);

    // What the view and the tests read.
    const ViewPort& viewPort() const { return viewPort_; }
    int refreshStep() const { return refreshSteps_; }
    bool inDrawArea(MapPoint point) const;
    engine::Sprite* tileSpriteAt(int x, int y) const;
    engine::Sprite* groundSpriteAt(int x, int y) const;
    bool hasGroundRecord(int x, int y) const;
    bool hasRipple(int x, int y) const { return ripples_.contains(WorldMapGeometry::tileKey(x, y)); }
    engine::Node* fillerAt(int x, int y) const;
    std::size_t shownTiles() const { return shownTile_.size(); }
    std::size_t shownGrounds() const { return shownGround_.size(); }
    std::size_t shownRipples() const { return ripples_.size(); }
    std::size_t shownFillers() const { return shownBushes_.size(); }
    std::size_t fillersInPool() const;
    // Sprites ever made for a gid (placed and free).
    std::size_t spritesOfGid(int gid) const;
    // The pieces of the drawn ground: shown, kept for reuse, and drawn into since the map was made.
    std::size_t chunkCount() const { return chunks_.size(); }
    std::size_t spareChunks() const { return spareChunks_.size(); }
    long chunkDraws() const { return chunkDraws_; }
    long chunkDrawsAhead() const { return chunkDrawsAhead_; }  // of them, those drawn while off the screen
    // Pieces not drawn since they came or since a tile was placed on them or taken off (of those the screen shows:
    // none once a frame was drawn).
    std::size_t waitingChunks(bool onScreen = false) const;
    // A box around the part of the map plane the screen shows.
    engine::Rect seenArea() const;
    bool showsWater() const { return backColor_->isVisible(); }
    // The piece that holds a map-plane point, if it is shown.
    engine::Node* chunkAt(double x, double y) const;
    engine::Node* plateAt(int x, int y) const;
    std::string plateText(int x, int y) const;
    std::size_t plateCount() const { return plates_.size(); }
    std::size_t candidateCount() const { return flagDataToShow_.size(); }
    int nextCandidate() const { return updateDataCount_; }
    bool waitsForBrief(int guildId) const { return waitingBrief_.count(guildId) != 0; }
    // The device second of the plates' brief waits; tests step it.
    std::function<std::int64_t()> deviceSeconds;

private:
    struct TileSprite;
    using TileSpritePtr = std::shared_ptr<TileSprite>;
    struct GidSprites {
        std::vector<TileSpritePtr> used, free;
    };
    struct Plate {
        std::shared_ptr<engine::Sprite> corner;
        std::shared_ptr<engine::Label> label;
        int guildId = 0;
    };

    static const WorldMapGeometry& geometry();
    MapTile currentTile() const;
    void prepareSprites();
    void runRefreshStep();
    void drawColumns(int fromX, int toX);
    void showGroundOnPos(int x, int y);
    void showTileOnPos(int x, int y, int groundGid);
    void showWaterRippleIfWater(int x, int y);
    void showFiller(int x, int y, bool inArea);
    void recycle();
    TileSpritePtr getTileSpriteWithGid(int gid);
    engine::Node* groupOfGid(int gid) const;
    bool tileInDrawArea(int x, int y) const { return inDrawArea(tileToScreen(x, y)); }
    struct Chunk {
        std::int64_t key = 0;
        std::shared_ptr<engine::RenderTexture> node;
        bool stale = true;
    };
    static std::int64_t chunkKey(int cx, int cy) {
        return (static_cast<std::int64_t>(cx) << 32) | static_cast<std::uint32_t>(cy);
    }
    void keepChunks();
    void drawChunk(Chunk& chunk);
    Chunk* findChunk(std::int64_t key);
    const Chunk* findChunk(std::int64_t key) const;
    void markChunks(const engine::Node& sprite);
    void releaseChunks();

    void fillCornerFlagData(std::vector<CornerCandidate>& out) const;
    void updateCornerInSteps();
    void placePlate(int key, int x, int y, int guildId);
    void labelPlate(Plate& plate);
    void dropPlate(int key);
    void onGuildBriefInfo(EventDispatcher&, const EventDispatcher::Args& args);

    engine::Vec2 position() const { return getPosition(); }

    // Per-frame state first.
    int refreshSteps_ = 0;
    int updateDataCount_ = 0;
    ViewPort viewPort_;
    TileSlots<TileSprite*> shownTile_;
    TileSlots<TileSprite*> shownGround_;
    TileSlots<engine::Node*> ripples_;
    TileSlots<engine::Node*> shownBushes_;
    std::vector<std::int32_t> scratch_;
    std::vector<GidSprites> gidSprites_;
    std::vector<std::uint64_t> noGround_;  // one bit per map tile: recorded as having no ground image
    std::vector<engine::NodePtr> freeRipples_;
    std::unordered_map<int, Plate> plates_;  // guildFlagMap
    std::vector<Plate> removedPlates_;       // removedCornerObjectCache
    std::vector<CornerCandidate> flagDataToShow_;
    std::unordered_map<int, std::int64_t> waitingBrief_;
    MapTile updateCenter_{-1, -1};
    std::optional<engine::Vec2> oldPos_;
    double verticalDistance_ = 0;
    bool prepared_ = false;
    bool updateScheduled_ = false;

    std::vector<Chunk> chunks_;  // a few dozen: searched in place, so panning allocates nothing
    std::vector<std::pair<double, std::size_t>> waiting_;  // this frame's pieces to draw ahead: distance, index
    std::vector<std::shared_ptr<engine::RenderTexture>> spareChunks_;
    engine::NodePtr layers_;                      // the tiles' and fillers' groups, drawn only into the pieces
    std::vector<engine::Node*> drawnIntoChunks_;  // {layers_}
    engine::NodePtr fillerGroup_;
    long chunkDraws_ = 0, chunkDrawsAhead_ = 0;
    double lastVisited_ = 0;

    std::weak_ptr<WorldLayer> world_;
    std::shared_ptr<engine::LayerColor> backColor_;
    engine::NodePtr baseGroup_, groundGroup_, ground2Group_, rippleGroup_;
    std::shared_ptr<ObjectCachePool> bushesPool_;
    std::vector<std::string> frameNames_;         // by gid; empty for a gid the tile sets do not know
    std::vector<engine::SpriteFramePtr> frames_;  // by gid; null for a gid without an image
    engine::AnimationPtr waterCycle_;
    Subscriptions events_;
};

}  // namespace korvane
