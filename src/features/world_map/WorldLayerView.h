#pragma once
// The world map view: the tilted ground with the map background, the nodes the server reports on it (bases,
// mines, NPC cities, castles), the march lines, one-finger drag and glide, taps on tiles and the arrow to the
// own base. It keeps one record per reported tile for its whole life and asks for the area around the
// current tile as the view travels; answers are queued and drawn a few nodes a frame.
//
// GameWorldLayer makes it once, hidden, as its world view; the scene switch starts and stops its touch handling
// through GameWorldViews. A node it hangs on a tile takes z order 2 x (1200 - x - y) on the background, at most
// WorldMapBackground::getMaxReserveLocalZOrder(); the march painter lies above them all. Display nodes of cells
// more than world::kCellReach tiles away are released on every area answer. Split by concern: WorldLayerView.cpp
// (frame, area requests and answers, server events), WorldLayerNodes.cpp (bases, mines, NPC cities, marks, lines),
// WorldLayerCastles.cpp (castle boards and timer bars), WorldLayerTouch.cpp (drag, tap projection with the
// director's eye distance, glide with edge bounce, the base arrow), WorldLayerTaps.cpp (tap dispatch, base move,
// player card, spy report); node-free rules in WorldRules.h. Art: tools/art/world_ground.py; benchmarks:
// bench/src/features/world_map (the null renderer) and bench_busy_screens (bench/src/main/BusyScreensBench.cpp:
// the world map panned and a battle played in the software renderer at 640x960, and resident memory after every
// area, against the built test server).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Special.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/world_map/TroopLinesPainter.h"
#include "src/core/world/WorldLayer.h"
#include "src/features/world_map/WorldMapBackground.h"
#include "src/features/world_map/WorldRules.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class ObjectCachePool;

struct WorldCell {
    int x = 0, y = 0;
    int type = 0;  // mdl::MapNodeType of the node that made the record
    int prop = 0;
    std::shared_ptr<proto::MapNodeProto> tiledata;      // the node record last taken for the tile
    engine::NodePtr rootNode;                           // its display on the background, or none
    std::shared_ptr<proto::MapNodeDetailProto> detail;  // castles: the last node detail
    int castleId = 0;
    std::optional<int> status;  // the own troop heading here
    bool isImg = false;
};

class WorldLayerView : public WorldLayer {
public:
    static constexpr int kBaseStagePool = 120, kOtherStagePool = 25, kNpcPool = 4;

    static std::shared_ptr<WorldLayerView> create();
    WorldLayerView();
    ~WorldLayerView() override;

    // ---- what other features call ----
    void gotoTile(int x, int y);
    void startTrackingTouch();
    void stopTrackingTouch();
    void stopAutoScrollChildren();
    void setDistanceTip(engine::NodePtr tip);
    void showDistanceTip();
    void requestToShowPlayerBriefInfoInWorldLayer(int playerId);
    void showEnterTips();
    void onEnterForeground();
    bool switchDominionAreaVisible() { return mapBackground->changeDominionAreaVisible(); }

    // ---- frame ----
    void setWorldPosition(engine::Vec2 p);
    void calculateTilePos();
    void showPositionLabel();
    void requestMapData(int x, int y);
    void onMapAreaInfo(const engine::ValueList& nodes, const engine::ValueList& lines);
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // ---- cells (WorldLayerNodes.cpp) ----
    void addCell(int x, int y, const std::shared_ptr<proto::MapNodeProto>& node);
    void refreshCell(int x, int y, const std::shared_ptr<proto::MapNodeProto>& node);
    void assembleCellRootNode(WorldCell& cell, engine::NodePtr node);
    void recycleMapNode(WorldCell& cell);
    void requestUpdatePlayerBaseTitle(int x, int y);
    void drawLinesPerFrame(const std::vector<std::shared_ptr<proto::TroopLineProto>>& lines);
    void setStatus();
    void createStatusImgAtNode(engine::Node& node, std::optional<int> status);
    engine::NodePtr getCellRootNode(const proto::MapNodeProto& node);
    engine::NodePtr createPlayerBase(int stage);
    engine::NodePtr createNpcCityNode(const std::string& icon);
    engine::NodePtr getNpcCityNode(const proto::MapNodeProto& node);
    engine::NodePtr createMineNode(const proto::MapNodeProto& node);

    // ---- castles (WorldLayerCastles.cpp) ----
    engine::NodePtr getWorldCastleNode(int type, const WorldCell& cell);
    void onNodeDetail(const std::shared_ptr<proto::MapNodeDetailProto>& detail);
    void onMapEmpireMainBldgInfo(const proto::EmpireMainBldgNodeProto& info);

    // ---- taps (WorldLayerTaps.cpp) ----
    void onTileClicked(int x, int y);
    void onOtherPlayerInfo(const proto::OtherPlayerInfoProto& info);

    // ---- touch (WorldLayerTouch.cpp) ----
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void onTouchCancelled(engine::Touch& touch);
    engine::Vec2 screenTouchPoint2GroundLayerTouchPoint(engine::Vec2 touch) const;
    void autoScrollStep(float dt);

    // ---- what tests and the tutorial read ----
    const WorldCell* cell(int x, int y) const;
    WorldCell* cell(int x, int y);
    std::size_t cellCount() const { return cellCache_.size(); }
    std::size_t queuedNodes() const { return mapNodes2Load_.size(); }
    std::size_t queuedLines() const { return mapLines2Load_.size(); }
    std::size_t queuedTitles() const { return updateFunctionPool_.size(); }
    std::size_t pooled(int stage) const;
    std::size_t pooledNpc(const std::string& icon) const;
    bool tracksTouch() const { return touchListener_ != nullptr; }
    bool gliding() const { return glide_.running; }
    const world_map::Glide& glide() const { return glide_; }
    int edgeNotices() const { return outAlertCount; }
    const world_map::GroundProjection& perspective() const { return perspective_; }
    // The super castle's or a castle's screen waits this many frames; none when nothing waits.
    std::optional<int> pendingCastleScreen() const;
    bool waitsForPlayerInfo() const { return isSendC2SGetOtherPlayerInfo_; }
    engine::Label* tileLabelNode() const { return tileLabel.get(); }

    float width = 0, height = 0, halfWidth = 0, halfHeight = 0;
    int reqTileX = -1, reqTileY = -1;
    std::shared_ptr<engine::ui::TiltedLayer> groundLayer;
    std::shared_ptr<WorldMapBackground> mapBackground;
    std::shared_ptr<TroopLinesPainter> linePainter;
    std::shared_ptr<engine::Sprite> tilePosBg;
    std::shared_ptr<engine::Label> tileLabel;
    engine::NodePtr distanceTip;
    int outAlertCount = 0;
    // Where the heads-up display is told to fold its castle-war board and close its chat channel list.
    std::function<void()> foldCastleWarBoard, shutChannelSelection;
    // The heads-up display's controls (screen boxes) that the base arrow keeps off.
    std::function<std::vector<engine::Rect>()> controlsToKeepClear;

private:
    using Handler = void (WorldLayerView::*)(EventDispatcher&, const EventDispatcher::Args&);
    static const std::vector<std::pair<int, Handler>>& listeners();
    void onAreaInfoEvent(EventDispatcher&, const EventDispatcher::Args&);
    void onTroopSentOut(EventDispatcher&, const EventDispatcher::Args&);
    void onTroopStatusChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onBuffStatusChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onAttackIsComing(EventDispatcher&, const EventDispatcher::Args&);
    void onLevelUp(EventDispatcher&, const EventDispatcher::Args&);
    void onChangedCastles(EventDispatcher&, const EventDispatcher::Args&);
    void onImportantTroop(EventDispatcher&, const EventDispatcher::Args&);
    void onNameChanged(int status, const std::string& name);
    void onDominionChanged(EventDispatcher&, const EventDispatcher::Args&);
    void onSpyReport(EventDispatcher&, const EventDispatcher::Args&);
    void onOtherPlayerInfoEvent(EventDispatcher&, const EventDispatcher::Args&);
    void onBaseMoved(EventDispatcher&, const EventDispatcher::Args&);
    void onNodeDetailEvent(EventDispatcher&, const EventDispatcher::Args&);
    void onMainBldgInfoEvent(EventDispatcher&, const EventDispatcher::Args&);

    void drawNode(const std::shared_ptr<proto::MapNodeProto>& node);
    void markTargets(bool clearUnmarked);
    void moveBaseTo(int x, int y);
    void confirmMoveBase(int x, int y);
    void runTitleRefresh(int x, int y);
    void requestCastleDetail(const WorldCell& cell);
    void applyCastleInfo(WorldCell& cell, const proto::EmpireMainBldgNodeProto& info, bool superCastle);
    void dragTo(engine::Vec2 touchPoint);
    bool ownNoWarProtection() const;

    std::unordered_map<int, WorldCell> cellCache_;
    std::deque<std::shared_ptr<proto::MapNodeProto>> mapNodes2Load_;
    std::deque<std::shared_ptr<proto::TroopLineProto>> mapLines2Load_;
    std::deque<std::pair<int, int>> updateFunctionPool_;
    std::shared_ptr<ObjectCachePool> pool_;
    bool isSendC2SGetOtherPlayerInfo_ = false;
    int waitedPlayerId_ = 0;
    bool isWaitingToShowSuperCastleLayer_ = false;
    std::pair<int, int> waitedCastleTile_{-1, -1};  // only that castle's detail opens its screen
    struct PendingCastle {
        int frameCount = 0;
        std::shared_ptr<proto::MapNodeDetailProto> data;
    };
    std::optional<PendingCastle> toShowSuperCastlelayer_;

    world_map::GroundProjection perspective_;
    std::shared_ptr<engine::EventListenerTouchOneByOne> touchListener_;
    std::optional<int> trackedTouchId_;
    engine::Vec2 moveBegin_, bkBegin_, touchBeganPosition_, touchEndPosition_;
    bool bePressed_ = false;
    float slidTime_ = 0;
    world_map::Glide glide_;
    Subscriptions events_;
};

// The live world map view of the game-world container, or null.
std::shared_ptr<WorldLayerView> currentWorldView();

}  // namespace korvane
