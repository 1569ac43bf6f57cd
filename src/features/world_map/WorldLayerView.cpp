/*
 * Keeps the map centred on a current tile, asks the server for the area around it and turns the
 * answers into drawn nodes and march lines. Server events reach the handlers through subscriptions
 * that last from onEnter to onExit. Area answers are only filtered and queued on arrival; update
 * then draws a limited number of nodes, lines and titles each frame, so a large answer is spread
 * over several frames. The handlers and the drawing share the cell cache, keyed by tile, whose
 * records outlive their display nodes. Most handlers change nothing on screen themselves but
 * request fresh data, which comes back along the same queue.
 */
#include "src/features/world_map/WorldLayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/TroopRequests.h"
#include "src/core/tools/ObjectCachePool.h"
#include "src/core/tools/ServerValues.h"

namespace korvane {

// The background is handed the view here and not in the constructor, because no shared pointer to
// the view exists until make_shared has returned.
std::shared_ptr<WorldLayerView> WorldLayerView::create() {
    auto view = std::make_shared<WorldLayerView>();
    // The background reads the current tile and the legion lookup through the view.
    view->mapBackground->setWorldLayer(view);
    return view;
}

WorldLayerView::WorldLayerView() {
    setName("worldLayer");
    const auto& director = engine::Director::instance();
    const auto screen = director.getVisibleSize();
    setContentSize(screen);
    width = screen.width;
    // The centre that counts as the current tile is taken from the reduced height, while the
    // projection below keeps the full screen. On a 640x960 screen height is 900 and the centre is
    // (320, 450), but perspective_ is given 960.
    height = screen.height - 60;
    halfWidth = width / 2;
    halfHeight = height / 2;
    perspective_ = {screen.width, screen.height, director.getZEye(), world_map::kGroundTilt};

    groundLayer = engine::ui::TiltedLayer::create(groundLayerRotateAngleInDegree);
    groundLayer->setName("groundLayer");
    groundLayer->setContentSize(screen);
    groundLayer->setPosition(screen.width / 2, 0);
    addChild(groundLayer);
    mapBackground = WorldMapBackground::create();
    groundLayer->addChild(mapBackground);
    linePainter = TroopLinesPainter::create();
    // Added to the background so the lines move with the map, at a z order above the highest one
    // reserved for tile nodes, so that no base or castle covers a march.
    mapBackground->addChild(linePainter, WorldMapBackground::getMaxReserveLocalZOrder() + 100);

    // The tile marker and its label are children of the view and not of groundLayer, so they are
    // neither tilted nor moved with the map. Both start hidden.
    tilePosBg = engine::Sprite::createWithSpriteFrameName("gTilePosBg.png");
    tilePosBg->setPosition(halfWidth, halfHeight);
    tilePosBg->setVisible(false);
    addChild(tilePosBg, 10);
    tileLabel = engine::Label::createWithSystemFont("", 24);
    tileLabel->setPosition(halfWidth, halfHeight);
    tileLabel->setVisible(false);
    addChild(tileLabel, 11);

    pool_ = ObjectCachePool::create();
    // Fills the pool up front so that scrolling can reuse nodes instead of building them: 120
    // bases of stage 2 and 25 for each of stages 3 to 6 make 220, and the four NPC icons add 4
    // each, 16 in all. Bases are filed under a 64-bit integer key and NPC cities under a string
    // key; a lookup has to use the same key type, as pooled and pooledNpc do.
    for (int stage = 2; stage <= 6; ++stage)
        for (int i = 0; i < (stage == 2 ? kBaseStagePool : kOtherStagePool); ++i)
            pool_->addToPool(std::int64_t(stage), createPlayerBase(stage));
    for (const char* icon : {"NPC1_20.png", "NPC21_40.png", "NPC41_59.png", "NPC61_70.png"})
        for (int i = 0; i < kNpcPool; ++i) pool_->addToPool(std::string(icon), createNpcCityNode(icon));
}

WorldLayerView::~WorldLayerView() = default;

// Subscribes before going to a tile, so the handlers are in place when the first area answer
// arrives.
void WorldLayerView::onEnter() {
    WorldLayer::onEnter();
    for (const auto& [event, handler] : listeners()) events_.on(event, handler, this);
    // Subscribed apart from the table because its handler takes the typed status and name, which
    // does not fit the table's Handler signature.
    events_.on<svr::S2C_NAME_CHANGED>(&WorldLayerView::onNameChanged, this);
    // -1 means no tile has been visited yet, so the view starts at the own base. Without a
    // character record it goes nowhere and no area is requested here. On later entries it returns
    // to the tile it was left at.
    if (curTileX == -1) {
        if (const auto& c = Player::instance().charInfo) gotoTile(c->basex(), c->basey());
    } else {
        gotoTile(curTileX, curTileY);
    }
    ProtoBuilder::sendC2SGetEmpireOccupiedInfo();
    scheduleUpdate();
}

void WorldLayerView::onExit() {
    events_.clear();
    unscheduleUpdate();
    WorldLayer::onExit();
}

void WorldLayerView::onEnterTransitionDidFinish() {
    WorldLayer::onEnterTransitionDidFinish();
    onEnterForeground();
}

// Also called when the enter transition ends, so the painter's timer is set both on opening the
// map and on a return to the foreground.
void WorldLayerView::onEnterForeground() { linePainter->setTimer(); }

// The table is built once and shared by all views. Every handler listed must have the common
// Handler signature; several events may name the same handler, as the dominion and guild events
// do.
const std::vector<std::pair<int, WorldLayerView::Handler>>& WorldLayerView::listeners() {
    static const std::vector<std::pair<int, Handler>> table{
        {svr::S2C_MAP_AREA_INFO, &WorldLayerView::onAreaInfoEvent},
        {svr::S2C_TROOP_SENT_OUT, &WorldLayerView::onTroopSentOut},
        {svr::S2C_TROOP_STATUS_CHANGED, &WorldLayerView::onTroopStatusChanged},
        {svr::S2C_BUFF_STATUS_CHANGED, &WorldLayerView::onBuffStatusChanged},
        {svr::S2C_ATTACK_IS_COMING, &WorldLayerView::onAttackIsComing},
        {svr::S2C_LEVELUP, &WorldLayerView::onLevelUp},
        {svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, &WorldLayerView::onChangedCastles},
        {svr::S2C_BROADCAST_IMPORTANT_TROOP_CHANGED, &WorldLayerView::onImportantTroop},
        {svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, &WorldLayerView::onDominionChanged},
        {svr::S2C_JOINED_GUILD, &WorldLayerView::onDominionChanged},
        {svr::S2C_LEFT_GUILD, &WorldLayerView::onDominionChanged},
        {svr::S2C_MAP_NODE_SPY_REPORT, &WorldLayerView::onSpyReport},
        {svr::S2C_OTHERPLAYERINFO, &WorldLayerView::onOtherPlayerInfoEvent},
        {svr::S2C_PLAYER_BASE_MOVED, &WorldLayerView::onBaseMoved},
        {svr::S2C_MAP_GET_NODE_FULL_INFO, &WorldLayerView::onNodeDetailEvent},
        {svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, &WorldLayerView::onMainBldgInfoEvent},
    };
    return table;
}

// ---- going to tiles -----------------------------------------------------------------------------------

void WorldLayerView::gotoTile(int x, int y) {
    stopAutoScrollChildren();
    // Tiles come from the server (the base, a moved base) and from the player's search: held on the map.
    x = clampedServerValue(x, 0, world_map::kWorldTiles - 1, "tile x");
    y = clampedServerValue(y, 0, world_map::kWorldTiles - 1, "tile y");
    curTileX = x;
    curTileY = y;
    const auto p = WorldMapBackground::tileToScreen(x, y);
    // Shifts the map so that the tile's point p lands on the view's centre: with halfWidth 320 and
    // p.x 5000 the map goes to x -4680. Near an edge setWorldPosition holds the map back, so the
    // tile is then off centre, yet it remains the current tile.
    setWorldPosition({static_cast<float>(halfWidth - p.x), static_cast<float>(halfHeight - p.y)});
    showPositionLabel();
    // An area is requested only when the tile differs from the last one requested, so going to the
    // same tile twice in a row sends one request.
    if (x != reqTileX || y != reqTileY) {
        reqTileX = x;
        reqTileY = y;
        requestMapData(x, y);
    }
}

// Keeps the map covering the view. The offset runs from width minus map width up to 0: for a view
// 640 wide and a map 10000 wide, from -9360 to 0, so an x of 50 becomes 0. std::clamp needs the
// lower bound not to exceed the upper, so the map must be at least as large as the view on both
// axes.
void WorldLayerView::setWorldPosition(engine::Vec2 p) {
    const auto map = WorldMapBackground::mapSize;
    p.x = std::clamp(p.x, static_cast<float>(width - map.x), 0.f);
    p.y = std::clamp(p.y, static_cast<float>(height - map.y), 0.f);
    mapBackground->setMapPosition(p);
    showDistanceTip();
}

// The inverse of gotoTile's placement: a map at x -4680 with halfWidth 320 gives 320 + 4680 =
// 5000, the map point under the centre. It only updates the current tile; the caller refreshes the
// label and requests the area.
void WorldLayerView::calculateTilePos() {
    const auto pos = mapBackground->getPosition();
    const auto tile = WorldMapBackground::screenToTile(halfWidth - pos.x, halfHeight - pos.y);
    curTileX = tile.x;
    curTileY = tile.y;
}

void WorldLayerView::showPositionLabel() {
    tileLabel->setString(std::to_string(curTileX) + "," + std::to_string(curTileY));
    UtilTools::setCurrentPos(curTileX, curTileY);
}

// Sends without touching reqTileX and reqTileY, so a caller can fetch the same area again;
// gotoTile sets them itself before calling.
void WorldLayerView::requestMapData(int x, int y) { ProtoBuilder::sendC2SGetMapAreaInfoWithoutWrapper(x, y); }

void WorldLayerView::showEnterTips() {
    LayerManager::createNotice({TT(txt::worldview::OnWorldMapDrag), "word", shared_from_this()});
}

// ---- area answers -------------------------------------------------------------------------------------

void WorldLayerView::onAreaInfoEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty() || !args[0].isList()) return;  // no node list: the lines go too
    static const engine::ValueList none;
    // A missing or malformed second argument counts as an empty line list, so the nodes are still
    // taken.
    onMapAreaInfo(args[0].asList(), args.size() > 1 && args[1].isList() ? args[1].asList() : none);
}

// Filters and queues an area answer; update does the drawing. Distances are measured on each axis
// from the current tile, so the kept area is a square and a tile exactly kCellReach away still
// belongs to it.
void WorldLayerView::onMapAreaInfo(const engine::ValueList& nodes, const engine::ValueList& lines) {
    for (const auto& v : nodes) {
        auto node = v.messageAs<proto::MapNodeProto>();
        if (!node) continue;
        if (!world_map::onMap(node->x(), node->y())) {
            engine::log().warn("world map: node at ({}, {}) is off the map; dropped", node->x(), node->y());
            continue;
        }
        // Empty ground with prop 0 needs no cell, so it is normally skipped. It is kept when the
        // tile's record has another type: if a mine was recorded there and the server now reports
        // free space, dropping the node would leave the old mine on the map.
        bool wanted = node->type() != mdl::MapNodeType::FREE_SPACE || node->prop() > 0;
        if (!wanted) {
            const auto* c = cell(node->x(), node->y());
            wanted = c && c->type != node->type();
        }
        if (!wanted) continue;
        if (std::abs(node->x() - curTileX) > world_map::kCellReach ||
            std::abs(node->y() - curTileY) > world_map::kCellReach)
            continue;
        mapNodes2Load_.push_back(std::move(node));
    }
    // Lines are queued without a distance check, unlike nodes.
    for (const auto& v : lines)
        if (auto line = v.messageAs<proto::TroopLineProto>()) mapLines2Load_.push_back(std::move(line));
    // Releases the displays of cells left behind but keeps their records. The loop walks the cache
    // itself, so recycleMapNode must not erase entries from it.
    for (auto& [key, c] : cellCache_)
        if (std::abs(c.x - curTileX) > world_map::kCellReach || std::abs(c.y - curTileY) > world_map::kCellReach)
            recycleMapNode(c);
    mapBackground->showGuildCorner();
}

void WorldLayerView::drawNode(const std::shared_ptr<proto::MapNodeProto>& node) {
    const int x = node->x(), y = node->y();
    auto it = cellCache_.find(world_map::cellKey(x, y));
    // A change of type cannot be refreshed in place. The display is released first, because
    // erasing the record drops the cell's hold on it; resetting the iterator then sends the tile
    // down the addCell path as if it were new.
    if (it != cellCache_.end() && it->second.type != node->type()) {
        recycleMapNode(it->second);
        cellCache_.erase(it);
        it = cellCache_.end();
    }
    if (it == cellCache_.end()) {
        addCell(x, y, node);
    } else {
        refreshCell(x, y, node);
    }
}

// Each queue has its own limit per frame and is served oldest first; whatever is left waits for
// the next frame. Nodes come before titles, so a title refresh finds the cells drawn in the same
// frame.
void WorldLayerView::update(float dt) {
    if (glide_.running) autoScrollStep(dt);
    if (bePressed_) slidTime_ += dt;
    for (int i = 0; i < world_map::kNodesPerFrame && !mapNodes2Load_.empty(); ++i) {
        auto node = std::move(mapNodes2Load_.front());
        mapNodes2Load_.pop_front();
        drawNode(node);
    }
    if (!mapLines2Load_.empty()) {
        std::vector<std::shared_ptr<proto::TroopLineProto>> batch;
        for (int i = 0; i < world_map::kLinesPerFrame && !mapLines2Load_.empty(); ++i) {
            batch.push_back(std::move(mapLines2Load_.front()));
            mapLines2Load_.pop_front();
        }
        drawLinesPerFrame(batch);
    }
    for (int i = 0; i < world_map::kTitlesPerFrame && !updateFunctionPool_.empty(); ++i) {
        // The pair is copied and popped before the refresh runs, so the values outlive the queue
        // entry and a refresh that queues its tile again adds a new entry.
        const auto [x, y] = updateFunctionPool_.front();
        updateFunctionPool_.pop_front();
        runTitleRefresh(x, y);
    }
    // Counts down once per frame: a frameCount of 3 goes to 2, 1 and 0, and the screen opens on
    // the third update. The detail is moved out before the reset destroys its holder, and the
    // reset comes before the layer is created, so nothing counts as pending while it opens.
    if (toShowSuperCastlelayer_ && --toShowSuperCastlelayer_->frameCount <= 0) {
        auto detail = std::move(toShowSuperCastlelayer_->data);
        toShowSuperCastlelayer_.reset();
        LayerManager::createLayer("SuperCastleLayer", nullptr, engine::Value(engine::MessagePtr(detail)));
    }
}

const WorldCell* WorldLayerView::cell(int x, int y) const {
    const auto it = cellCache_.find(world_map::cellKey(x, y));
    return it == cellCache_.end() ? nullptr : &it->second;
}

// The pointer refers into the cache. It stays valid when other cells are added but not when its
// own is erased, which drawNode does on a type change, so do not hold it across frames.
WorldCell* WorldLayerView::cell(int x, int y) {
    const auto it = cellCache_.find(world_map::cellKey(x, y));
    return it == cellCache_.end() ? nullptr : &it->second;
}

std::size_t WorldLayerView::pooled(int stage) const { return pool_->getCountInPool(std::int64_t(stage)); }
std::size_t WorldLayerView::pooledNpc(const std::string& icon) const { return pool_->getCountInPool(icon); }

std::optional<int> WorldLayerView::pendingCastleScreen() const {
    if (!toShowSuperCastlelayer_) return std::nullopt;
    return toShowSuperCastlelayer_->frameCount;
}

// ---- server events ------------------------------------------------------------------------------------

void WorldLayerView::markTargets(bool clearUnmarked) {
    for (auto& [key, c] : cellCache_) {
        if (!c.isImg) continue;
        if (c.rootNode) createStatusImgAtNode(*c.rootNode, c.status);
        if (clearUnmarked && !c.status) c.isImg = false;
    }
}

// Unlike a status change, this requests the area of every flagged cell, one message per cell, and
// leaves the flags set.
void WorldLayerView::onTroopSentOut(EventDispatcher&, const EventDispatcher::Args&) {
    setStatus();
    for (auto& [key, c] : cellCache_) {
        if (!c.isImg) continue;
        ProtoBuilder::sendC2SGetMapAreaInfo(c.x, c.y);
        if (c.rootNode) createStatusImgAtNode(*c.rootNode, c.status);
    }
}

void WorldLayerView::onTroopStatusChanged(EventDispatcher&, const EventDispatcher::Args& args) {
    setStatus();
    // Unset values take part in the comparison: if neither argument carries a status, the two are
    // equal and nothing is requested; if only one does, they differ and the area is requested. The
    // marks are redone in either case.
    std::optional<int> newStatus, oldStatus;
    if (!args.empty() && args[0].isList() && args[0].asList().size() > 1)
        newStatus = static_cast<int>(args[0].asList()[1].asInt());
    if (args.size() > 1 && !args[1].isNull()) oldStatus = static_cast<int>(args[1].asInt());
    if (newStatus != oldStatus) ProtoBuilder::sendC2SGetMapAreaInfo(curTileX, curTileY);
    markTargets(true);
}

bool WorldLayerView::ownNoWarProtection() const {
    const auto& c = Player::instance().charInfo;
    if (!c) return false;
    for (const auto& b : c->buffeffects().buffs())
        if (b.buffid() == mdl::BuffType::NoWarProtection)
            return b.buffendtime() / 1000 > Player::instance().getServerTime();
    return false;
}

// Refreshes the area around the own base, not the one in view, and only while protection is
// running.
void WorldLayerView::onBuffStatusChanged(EventDispatcher&, const EventDispatcher::Args&) {
    const auto& c = Player::instance().charInfo;
    if (c && ownNoWarProtection()) ProtoBuilder::sendC2SGetMapAreaInfo(c->basex(), c->basey());
}

void WorldLayerView::onAttackIsComing(EventDispatcher&, const EventDispatcher::Args&) {
    const auto& c = Player::instance().charInfo;
    if (c && !c->attackiscoming()) ProtoBuilder::sendC2SGetMapAreaInfo(c->basex(), c->basey());
}

void WorldLayerView::onLevelUp(EventDispatcher&, const EventDispatcher::Args&) {
    if (const auto& c = Player::instance().charInfo) ProtoBuilder::sendC2SGetMapAreaInfo(c->basex(), c->basey());
}

void WorldLayerView::onChangedCastles(EventDispatcher&, const EventDispatcher::Args& args) {
    if (!isVisible() || args.empty()) return;
    for (const auto& id : args) {
        if (!id.isNumber()) continue;
        const auto* row = GCfg("castleConfig").byKey(static_cast<std::int64_t>(id.asInt()));
        if (!row) continue;
        // One request for the current area is enough, so the search ends at the first changed
        // castle with a cell: if three ids arrive and the last two have cells, the second sends
        // the request and the third is never looked at.
        if (cell(row->value("castleX", -1), row->value("castleY", -1))) {
            requestMapData(curTileX, curTileY);
            return;
        }
    }
}

void WorldLayerView::onImportantTroop(EventDispatcher&, const EventDispatcher::Args& args) {
    if (!isVisible() || args.empty() || !args[0].isNumber()) return;
    ProtoBuilder::sendC2SGetTroopLine(args[0].asInt());
}

// Acts only on status 0. The new name is written into the stored node record first and the title
// refresh requested after it, so the own base is relabelled without a new area request. If the
// base has no cell yet there is nothing to update.
void WorldLayerView::onNameChanged(int status, const std::string& name) {
    if (status != 0) return;
    const auto& c = Player::instance().charInfo;
    if (!c) return;
    auto* own = cell(c->basex(), c->basey());
    if (!own || !own->tiledata) return;
    own->tiledata->set_playername(name);
    requestUpdatePlayerBaseTitle(own->x, own->y);
}

void WorldLayerView::onDominionChanged(EventDispatcher&, const EventDispatcher::Args&) {
    mapBackground->showGuildCorner();
}

void WorldLayerView::onSpyReport(EventDispatcher&, const EventDispatcher::Args& args) {
    LayerManager::createLayer("MailSpyReportLayer", nullptr, args.empty() ? engine::Value() : args[0]);
    LayerManager::removeLoading();
}

void WorldLayerView::onOtherPlayerInfoEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    if (auto m = args[0].messageAs<proto::OtherPlayerInfoProto>()) onOtherPlayerInfo(*m);
}

void WorldLayerView::onBaseMoved(EventDispatcher&, const EventDispatcher::Args& args) {
    // The loading display is removed before the arguments are checked, so an answer without
    // coordinates does not leave it up.
    LayerManager::removeLoading();
    if (args.size() < 2) return;
    gotoTile(static_cast<int>(args[0].asInt()), static_cast<int>(args[1].asInt()));
    LayerManager::createNotice({TT(txt::worldview::BaseMoved), "word", shared_from_this()});
}

void WorldLayerView::onNodeDetailEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    // The shared pointer itself is passed on, because cells and the pending castle screen hold on
    // to the detail after this event.
    if (auto m = args[0].messageAs<proto::MapNodeDetailProto>()) onNodeDetail(m);
}

void WorldLayerView::onMainBldgInfoEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    if (auto m = args[0].messageAs<proto::EmpireMainBldgNodeProto>()) onMapEmpireMainBldgInfo(*m);
}

// The cast gives null both when there is no current world layer and when it is of another type, so
// callers must check the result.
std::shared_ptr<WorldLayerView> currentWorldView() {
    return std::dynamic_pointer_cast<WorldLayerView>(currentWorldLayer());
}

}  // namespace korvane
