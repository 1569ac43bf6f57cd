/*
 * Shows the war map of one room and keeps it in step with the server. The constructor builds the
 * scene from the layout, init then binds a room and asks for its state, and the answers come in
 * through the events registered in onEnter. Fort briefs pass through foldBriefs to the forts, the
 * thumbnail and the score list; marches pass through applyMarches, which keeps one line and one
 * plane for each under the same id. A fort tap opens the fort's info or, in move mode, sends the
 * chosen troop there. Leaving move mode goes through enterNormalStatus, which undoes what
 * enterMoveTroopStatus set up.
 */
#include "src/features/cross_war/CrossWarLayer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarConstants.h"
#include "src/features/cross_war/CrossWarLegionColorManager.h"
#include "src/features/cross_war/CrossWarMilitaryBase.h"
#include "src/features/cross_war/CrossWarPlaneController.h"
#include "src/features/cross_war/CrossWarStrongholdList.h"
#include "src/features/cross_war/CrossWarThumbnail.h"
#include "src/features/cross_war/CrossWarTroopLinePainter.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/ui/layout_nodes/CrossWarLayer.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
namespace C = CrossWarConstants;
using CrossWarMap::March;

constexpr TextId kRoomEndedText = txt::crosswarmap::WarRoomEnded;
constexpr TextId kNotATargetText = txt::crosswarmap::TroopCannotMoveFort;
constexpr TextId kCrossWarRulesText = txt::rich::CrossWarRules;
// Forts take their orders from 1 upwards in buildForts; the planes need a higher one to fly above
// them.
constexpr int kPlaneOrder = 100;
constexpr int kSidePanelOrder = 10;
constexpr float kPanelMargin = 6;
constexpr float kSlide = 0.3f;
constexpr float kCentring = 0.5f;
// Tag of the centring move, so that a new centring or a drag of the thumbnail box can stop that
// action alone.
constexpr int kCentreAction = 0xC3A7;

// Gives 0 while the player's character data is not there, so callers need no check of their own.
std::int64_t ownCidCrossWar() {
    const auto& c = Player::instance().charInfo;
    return c ? c->cid() : 0;
}

std::int64_t ownGuildCrossWar() {
    const auto& c = Player::instance().charInfo;
    return c ? c->guildid() : 0;
}

template <class M>
std::shared_ptr<M> messageOf(const EventDispatcher::Args& a) {
    // An event without arguments gives null, and the handlers below then do nothing.
    return a.empty() ? nullptr : a[0].messageAs<M>();
}

// The line and the plane of a march share this text key, which lets applyMarches find and remove
// both.
std::string idOf(std::int64_t uniqid) { return std::to_string(uniqid); }

}  // namespace

CrossWarLayer::CrossWarLayer(const engine::Value&) : ViewClass("CrossWarLayer") {
    setName("crossWarLayer");
    scroll_ = child<ui::ScrollView>(nodes::CrossWarLayer::scroll);
    // After this early return lines_, planes_ and thumbnail_ stay null, which is why later methods
    // test them before use.
    if (!scroll_) {
        engine::log().error("CrossWarLayer.csb: no scroll view \"scroll\"");
        return;
    }
    scroll_->addEventListener([this](ui::ScrollView*, ui::ScrollView::EventType) { onScrolled(); });
    const engine::Size content = scroll_->getInnerContainerSize();
    const engine::Size shown = scroll_->getContentSize();
    // Must come before buildForts: recordFort works out each fort's normalized position from this
    // size.
    CrossWarDataHelper::setMapSize(content);
    // How far the content can scroll on each axis: content 3000 wide in a view 1000 wide leaves
    // 2000. onScrolled divides by it.
    range_ = {content.width - shown.width, content.height - shown.height};

    lines_ = CrossWarTroopLinePainter::create();
    scroll_->addChild(lines_);
    buildForts();
    planes_ = CrossWarPlaneController::create();
    planes_->registerPlaneTouchedCallback([this](std::int64_t troopId) { onPlaneTapped(troopId); });
    scroll_->addChild(planes_, kPlaneOrder);
    buildSidePanel();
    buildRulesButton();
    // Places the thumbnail's box for the starting position; it needs the thumbnail from
    // buildSidePanel.
    onScrolled();
}

CrossWarLayer::~CrossWarLayer() = default;

// ---- building ----

void CrossWarLayer::buildForts() {
    // A copy of the child list, because the loop takes marker nodes out of the container while it
    // walks.
    std::vector<engine::NodePtr> children = scroll_->getInnerContainer()->getChildren();
    // Highest on the map comes first, so a fort at y 900 gets a lower order than one at y 300 and
    // is overlapped by it. The stable sort keeps the layout's order for equal heights.
    std::stable_sort(children.begin(), children.end(), [](const engine::NodePtr& a, const engine::NodePtr& b) {
        return a->getPosition().y > b->getPosition().y;
    });
    const std::string prefix = "crossWarMilitaryBase";
    int order = 1;
    for (const auto& node : children) {
        // Counted for other children too, before the name test, so the orders of the forts may
        // have gaps.
        const int z = order++;
        if (node->getName().rfind(prefix, 0) != 0) continue;
        const int id = node->getTag();
        std::shared_ptr<CrossWarMilitaryBase> fort;
        // One fort that cannot be built costs only itself: it is logged, its marker node stays,
        // and no position is recorded, so marches to or from it are skipped later.
        try {
            fort = CrossWarMilitaryBase::create(engine::Value::record({{"id", id}}));
        } catch (const std::exception& e) {
            engine::log().error("CrossWarLayer.csb: fort {}: {}", node->getName(), e.what());
            continue;
        }
        fort->registerClickedCall([this](int fortId) { onFortTapped(fortId); });
        fort->registerCancelMoveTroopButton([this](CrossWarMilitaryBase&) { enterNormalStatus(); });
        const engine::Vec2 at = node->getPosition();
        fort->setPosition(at);
        scroll_->addChild(fort, z);
        node->removeFromParent();
        // Lines, planes and centring all look up their points through this record, under the same
        // id that bases_ uses.
        CrossWarDataHelper::recordFort(id, at);
        bases_[id] = fort;
    }
}

void CrossWarLayer::buildSidePanel() {
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    layNode_ = engine::Node::create();
    layNode_->setName("layNode");
    addChild(layNode_, kSidePanelOrder);

    // The thumbnail gets the size of the view and of the whole content.
    thumbnail_ = CrossWarThumbnail::create(scroll_->getContentSize(), scroll_->getInnerContainerSize());
    const engine::Size mini = thumbnail_->size();
    // Its status box stands above it; the troop list button at its left.
    const engine::Vec2 miniAt{visible.width - mini.width - kPanelMargin,
                              visible.height - mini.height - 32 - kPanelMargin};
    // The score list and the switch button are placed relative to this point, so moving the
    // thumbnail moves them along.
    thumbnail_->setPosition(miniAt);
    thumbnail_->registerButtonCall("button1Call", [this] { openTroopList(); });
    thumbnail_->registerButtonCall("button2Call", [this] { toggleScoreList(); });
    thumbnail_->registerButtonCall("button3Call", [this] { openNews(); });
    thumbnail_->registerBoxMoved([this](float fx, float fy) { onBoxMoved(fx, fy); });
    layNode_->addChild(thumbnail_, 1);

    scoreList_ = CrossWarStrongholdList::create();
    scoreList_->setPosition(miniAt.x + mini.width / 2, miniAt.y - 44 - kPanelMargin);
    layNode_->addChild(scoreList_, 0);

    switch_ = ui::Button::create("crosswarBtn1.png", "", "", ui::ImageSource::Frame);
    switch_->setName("button_switch");
    const engine::Size s = switch_->getContentSize();
    switch_->setPosition(miniAt.x - 40 - kPanelMargin - s.width / 2, miniAt.y + mini.height + 32 - s.height / 2);
    switchArrow_ = ui::ImageView::create("crosswarArrow3.png", ui::ImageSource::Frame);
    switchArrow_->setName("arrow");
    switchArrow_->setPosition(s.width / 2, s.height / 2);
    switch_->addChild(switchArrow_);
    korvane::onTap(*switch_, [this] { switchSidePanel(); });
    layNode_->addChild(switch_, 2);
    // The unfolded position, taken before any slide has moved the panel; slidePanel measures both
    // of its end points from here.
    layNodeHome_ = layNode_->getPosition();
}

void CrossWarLayer::buildRulesButton() {
    const engine::Size visible = engine::Director::instance().getVisibleSize();
    auto rules = ui::Button::create("icon_world.png", "", "", ui::ImageSource::Frame);
    rules->setName("btnRules");
    rules->setScale(0.8f);
    const engine::Size s = rules->getContentSize();
    // The button is drawn at 0.8 of its size, so half of it is 0.4 of the unscaled width or
    // height; the 10 is the gap to the screen edge.
    rules->setPosition(s.width * 0.4f + 10, visible.height - s.height * 0.4f - 10);
    auto word = ui::ImageView::create(ViewLang::getTex("icon_rules_word.png"), ui::ImageSource::Frame);
    word->setName("word");
    word->setPosition(s.width / 2, 12);
    rules->addChild(word);
    korvane::onTap(*rules, [this] { openRules(); });
    addChild(rules, kSidePanelOrder);
}

// ---- events ----

void CrossWarLayer::onEnter() {
    ViewClass::onEnter();
    // The handlers are bound to this object, so they are registered on entering and cleared in
    // onExit; between the two calls no message reaches a layer that is off the scene.
    events_.on(svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO, &CrossWarLayer::onWholeMapEvent, this);
    events_.on(svr::S2C_CROSS_ROOM_MAP_NODE_CHANGED, &CrossWarLayer::onNodeChangedEvent, this);
    events_.on(svr::S2C_CROSS_ROOM_TROOPS_CHANGED, &CrossWarLayer::onTroopsChangedEvent, this);
    events_.on(svr::S2C_CROSS_GET_TROOPS_LIST, &CrossWarLayer::onTroopsListEvent, this);
    events_.on(svr::S2C_CROSS_ROOM_STATUS_CHANGED, &CrossWarLayer::onRoomStatusEvent, this);
}

void CrossWarLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void CrossWarLayer::onWholeMapEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (auto m = messageOf<proto::CrossRoomWholeMapBriefProto>(a)) onWholeMapBrief(*m);
}
void CrossWarLayer::onNodeChangedEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (auto m = messageOf<proto::CrossRoomMapNodeBriefsProto>(a)) onNodeChanged(*m);
}
void CrossWarLayer::onTroopsChangedEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (auto m = messageOf<proto::CrossRoomMovingTroopsProto>(a)) onTroopsChanged(*m);
}
void CrossWarLayer::onTroopsListEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (auto m = messageOf<proto::CrossRoomMovingTroopsProto>(a)) onTroopsList(*m);
}
void CrossWarLayer::onRoomStatusEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (auto m = messageOf<proto::CrossRoomBriefProto>(a)) onRoomStatusChanged(*m);
}

// ---- binding ----

void CrossWarLayer::init(const proto::CrossRoomBriefProto* brief) {
    // Throws before any member changes, so a failed call leaves an earlier binding as it was.
    if (!brief) throw std::invalid_argument("Can not init CrossWarLayer without data");
    roomdata_ = *brief;
    roomid_ = brief->roomid();
    // A fresh tally and fresh colours for each binding; otherwise legions of the previous room
    // would stay in the score list.
    statistics_ = CrossWarDataHelper::getStatistics();
    colors_ = CrossWarLegionColorManager::create();
    // Sent after roomid_ is set, so that the reply is checked against the new room.
    ProtoBuilder::sendC2SOpenCrossWarRoom(brief->roomid());
    LayerManager::removeLoading();
}

void CrossWarLayer::onPlayerExitCrossWarRoom() {
    // Only the binding and the marches go. roomdata_ stays, and onFortTapped falls back on its
    // room id when roomid_ is empty.
    roomid_.reset();
    if (lines_) lines_->clearAllLines();
    if (planes_) planes_->removeAll();
    moveArrows_.clear();
}

// ---- the room's messages ----

void CrossWarLayer::onWholeMapBrief(const proto::CrossRoomWholeMapBriefProto& m) {
    if (!boundTo(m.roombriefinfo().roomid())) return;
    if (thumbnail_) thumbnail_->updateRoomStatus(m.roombriefinfo());
    foldBriefs(m.nodebriefinfos());
    // The message describes the full set of marches, so the old ones go first. applyMarches skips
    // an id that already has a line, and without this clearing a march that has ended unseen would
    // stay on the map.
    if (lines_) lines_->clearAllLines();
    if (planes_) planes_->removeAll();
    moveArrows_.clear();
    if (m.troopline_size() == 0) return;
    std::vector<March> marches;
    for (const auto& l : m.troopline()) marches.push_back(CrossWarMap::marchOf(l));
    applyMarches(marches);
}

void CrossWarLayer::onNodeChanged(const proto::CrossRoomMapNodeBriefsProto& m) {
    if (!boundTo(m.roomid())) return;
    if (m.briefs_size() == 0) {
        engine::log().info("CrossWarLayer: a fort change of room {} without briefs", m.roomid());
        return;
    }
    foldBriefs(m.briefs());
}

void CrossWarLayer::onTroopsChanged(const proto::CrossRoomMovingTroopsProto& m) {
    if (!boundTo(m.roomid()) || m.movingtroops_size() == 0) return;
    std::vector<March> marches;
    for (const auto& t : m.movingtroops()) marches.push_back(CrossWarMap::marchOf(t));
    applyMarches(marches);
}

void CrossWarLayer::onTroopsList(const proto::CrossRoomMovingTroopsProto& m) {
    // This is the answer to a tap on a plane. It is handled before the room test and never reaches
    // the map; anything but exactly one troop is ignored.
    if (m.typetag() == C::TroopsTypetag::customlist) {
        if (m.movingtroops_size() != 1) return;
        // The details screen gets its own copy, since m belongs to the event.
        auto troop = std::make_shared<proto::MovingTroopProto>(m.movingtroops(0));
        LayerManager::createLayer("CrossWarTroopsDetailsLayer", nullptr, engine::Value(engine::MessagePtr(troop)));
        return;
    }
    // Marches of a list belong on the map only while it shows that room.
    if (!boundTo(m.roomid()) || m.movingtroops_size() == 0) return;
    std::vector<March> marches;
    for (const auto& t : m.movingtroops()) marches.push_back(CrossWarMap::marchOf(t));
    applyMarches(marches);
}

void CrossWarLayer::onRoomStatusChanged(const proto::CrossRoomBriefProto& m) {
    if (!boundTo(m.roomid())) return;
    if (thumbnail_) thumbnail_->updateRoomStatus(m);
    // Replaces the stored brief as a whole, so the end time tested in onFortTapped follows the
    // server's changes.
    roomdata_ = m;
}

void CrossWarLayer::foldBriefs(const google::protobuf::RepeatedPtrField<proto::CrossRoomMapNodeBriefProto>& briefs) {
    // Briefs may arrive before init has made these two, and refreshScoreList uses both without a
    // check.
    if (!statistics_) statistics_ = CrossWarDataHelper::getStatistics();
    if (!colors_) colors_ = CrossWarLegionColorManager::create();
    // The tally takes in the whole batch before the score list is rebuilt at the end, so the list
    // is refreshed once for each message and not once for each fort.
    statistics_->updateWithCrossRoomMapNodeBriefs(briefs);
    for (const auto& b : briefs) {
        // Null for a fort that was not built; its thumbnail colour is still updated below.
        if (auto fort = militaryBase(b.nodeid())) fort->isTroopsDefend(b);
        if (!thumbnail_) continue;
        // A fort that no legion has won is painted white. For a held fort whose legion has no
        // colour, an empty value is passed on instead.
        if (b.lastwinnerguildid() > 0) {
            const auto c = colors_->getColorWithColoridFromServer(b.colorid(), b.lastwinnerguildid());
            thumbnail_->setNodeColor(b.nodeid(), c ? std::optional<CrossWarThumbnail::Colour>(*c) : std::nullopt);
        } else {
            thumbnail_->setNodeColor(b.nodeid(), CrossWarThumbnail::Colour(CLR::WHITE));
        }
    }
    refreshScoreList();
}

// Rebuilds the list from the full tally each time. statistics_ and colors_ must exist, which
// foldBriefs sees to.
void CrossWarLayer::refreshScoreList() {
    std::vector<CrossWarMap::ScoreRow> rows;
    for (const auto& [guildId, entry] : statistics_->getResult()) {
        CrossWarMap::ScoreRow r;
        r.guildid = guildId;
        r.color = colors_->getColorWithColoridFromServer(entry.colorid, guildId).value_or(CLR::WHITEID);
        r.serverid = entry.serverid;
        r.guildname = entry.guildname;
        r.score = entry.score;
        rows.push_back(std::move(r));
    }
    // The own legion's id goes into the ordering. The ordered rows are kept in scoreRows_ even
    // when there is no list to show them.
    scoreRows_ = CrossWarMap::orderScoreRows(std::move(rows), ownGuildCrossWar());
    if (!scoreList_) return;
    std::vector<CrossWarStrongholdList::Entry> entries;
    for (const auto& r : scoreRows_) entries.push_back({r.guildid, r.color, r.serverid, r.guildname, r.score});
    scoreList_->refreshList(entries);
}

void CrossWarLayer::applyMarches(const std::vector<March>& marches) {
    if (!lines_ || !planes_) return;
    const std::int64_t cid = ownCidCrossWar(), guild = ownGuildCrossWar();
    for (const auto& m : marches) {
        const std::string id = idOf(m.uniqid);
        // Any status other than being on the way to the target ends the march on the map. A record
        // for a march that was never drawn changes nothing.
        if (m.status != mdl::TroopStatus::OnWay2Target) {
            if (lines_->isLineExist(id)) {
                lines_->removeLine(id);
                planes_->removePlane(id);
            }
            continue;
        }
        if (lines_->isLineExist(id)) continue;  // drawn once: later records of the march change nothing
        // A starty of 1 marks a march from outside the map, which starts at the edge point of its
        // target. With targetx 12 it flies from the edge point of fort 12 to fort 12; with another
        // starty and startx 5 it flies from fort 5 to fort 12.
        const bool fromOutside = m.starty == 1;
        const auto from = CrossWarDataHelper::getRawPos(fromOutside ? m.targetx : m.startx, fromOutside);
        const auto to = CrossWarDataHelper::getRawPos(m.targetx);
        // Since no line is drawn, a later record of the same march gets another try.
        if (!from || !to) {
            engine::log().warn("CrossWarLayer: troop {} marches between forts without a place ({} to {})", m.uniqid,
                               m.startx, m.targetx);
            continue;
        }
        // No line, no plane: removal above looks only at the line, so a plane without one would
        // not be taken away by it.
        if (!lines_->drawLine(*from, *to, CrossWarMap::marchColour(m, cid, guild), id)) continue;
        // The plane is keyed by text but keeps the numeric id as well, which a tap hands to
        // onPlaneTapped.
        planes_->newPlane(*from, *to, m.startTime, m.endTime, id).troopId = m.uniqid;
    }
}

// ---- taps ----

std::shared_ptr<CrossWarMilitaryBase> CrossWarLayer::militaryBase(int fortId) const {
    const auto it = bases_.find(fortId);
    return it == bases_.end() ? nullptr : it->second;
}

// Null for a fort that was not built as well as for one that holds no brief, so callers test one
// thing.
const proto::CrossRoomMapNodeBriefProto* CrossWarLayer::fortBrief(int fortId) const {
    const auto base = militaryBase(fortId);
    return base && base->guideInfo() ? &*base->guideInfo() : nullptr;
}

void CrossWarLayer::onFortTapped(int fortId) {
    if (!roomdata_) return;
    // The room's end is a server time: compare it with the server's clock.
    if (CrossWarPlaneController::serverNowMs() > static_cast<double>(roomdata_->endtime())) {
        LayerManager::createNotice({TT(kRoomEndedText)});
        return;
    }
    // Falls back on the stored brief's room when the binding has been dropped.
    const int roomid = roomid_.value_or(roomdata_->roomid());
    if (!inMoveMode()) {
        LayerManager::createLayer("CrossWarMilitaryBaseInfoLayer", nullptr, engine::Value::list({roomid, fortId}));
        return;
    }
    if (!move_) return;
    // The links are one-way, so the list of the fort the troop leaves decides, not that of the
    // tapped fort.
    const auto& targets = CrossWarDataHelper::getBaseMoveTargets(move_->fromnodeid);
    if (std::find(targets.begin(), targets.end(), fortId) == targets.end()) {
        // A wrong choice keeps move mode on, and the player can tap another fort.
        LayerManager::createNotice({TT(kNotATargetText)});
        return;
    }
    // Sent first, because enterNormalStatus resets move_, where the fort and the troop are kept.
    ProtoBuilder::sendC2SMoveTroopToCrossInternalNode(move_->fromnodeid, fortId, roomid, move_->troopid);
    enterNormalStatus();
}

void CrossWarLayer::onPlaneTapped(std::int64_t troopId) {
    UtilTools::playSoundByName("click");
    if (!roomid_) return;
    // Asks for this one troop. The customlist tag makes onTroopsList open the details screen with
    // the answer instead of drawing a march.
    ProtoBuilder::sendC2SGetCrossTroopsList(*roomid_, C::TroopsTypetag::customlist, {troopId});
}

// ---- move mode ----

void CrossWarLayer::enterMoveTroopStatus(int roomid, int fortId, std::int64_t troopId) {
    // A second choice first undoes the earlier one; otherwise its arrows and its cancel button
    // would stay behind.
    if (inMoveMode()) enterNormalStatus();
    const auto fort = militaryBase(fortId);
    const auto from = CrossWarDataHelper::getRawPos(fortId);
    // Tested before anything is hidden or drawn, so an unknown fort leaves the map in normal mode.
    if (!fort || !from) {
        engine::log().warn("CrossWarLayer: no fort {} to move a troop from", fortId);
        return;
    }
    move_ = MoveChoice{roomid, fortId, troopId};
    const auto& targets = CrossWarDataHelper::getBaseMoveTargets(fortId);
    // Only the starting fort and its targets stay visible: from fort 3 with targets 4 and 7, just
    // these three do.
    for (const auto& [id, base] : bases_)
        base->setVisible(id == fortId || std::find(targets.begin(), targets.end(), id) != targets.end());
    // A target without a recorded point gets no arrow, but it can still be chosen if its fort is
    // on the map.
    for (int target : targets)
        if (const auto to = CrossWarDataHelper::getRawPos(target))
            if (auto arrow = lines_->drawLine(*from, *to, C::ColorTypeMove)) moveArrows_.push_back(*arrow);
    fort->showCancelMoveTroopButton();
    // Calls slidePanel directly, since switchSidePanel would leave move mode.
    if (isShow_) slidePanel(false);
    // Hidden, not removed, so the marches can be brought back as they were when the mode ends.
    lines_->hideLineExceptWithType(C::ColorTypeMove);
    planes_->setVisible(false);
    status_ = C::CrossWarLayerStatus::MoveTroop;
}

void CrossWarLayer::enterNormalStatus() {
    // May be called in normal mode too, where it has no button to remove. The fort is looked up
    // before move_ is reset, as its id is kept there.
    if (inMoveMode() && move_)
        if (auto fort = militaryBase(move_->fromnodeid)) fort->removeCancelMoveTroopButton();
    move_.reset();
    if (lines_) {
        // The arrows are deleted before the hidden march lines come back. The side panel is not
        // unfolded here; it stays as move mode left it.
        lines_->clearLineWithType(C::ColorTypeMove);
        lines_->showAllHidenLine();
    }
    moveArrows_.clear();
    for (const auto& [id, base] : bases_) base->setVisible(true);
    if (planes_) planes_->setVisible(true);
    status_ = C::CrossWarLayerStatus::Normal;
}

// ---- map and side panel ----

std::optional<engine::Vec2> CrossWarLayer::centringOffset(int fortId) const {
    // Without a recorded point for the fort or without the map node there is nothing to aim at,
    // and the caller then leaves the view alone.
    const auto at = CrossWarDataHelper::getRawPos(fortId);
    const auto map = child(nodes::CrossWarLayer::spMap);
    if (!at || !map) return std::nullopt;
    const engine::Size screen = engine::Director::instance().getVisibleSize();
    const engine::Size side = map->getContentSize();
    return engine::Vec2{CrossWarMap::centreOffset(at->x, screen.width, side.width),
                        CrossWarMap::centreOffset(at->y, screen.height, side.height)};
}

void CrossWarLayer::moveToCrossWarMilitaryBaseById(int fortId) {
    const auto to = centringOffset(fortId);
    if (!to || !scroll_) return;
    auto* inner = scroll_->getInnerContainer();
    // Stops a centring still under way, so that two moves do not pull the map to different forts.
    inner->stopActionByTag(kCentreAction);
    // The closing call brings the thumbnail's box into line once the map has arrived.
    auto move = engine::Sequence::create(engine::MoveTo::create(kCentring, *to),
                                         engine::CallFunc::create([this] { onScrolled(); }));
    move->setTag(kCentreAction);
    inner->runAction(move);
}

void CrossWarLayer::onScrolled() {
    if (!scroll_ || !thumbnail_) return;
    const engine::Vec2 at = scroll_->getInnerContainerPosition();
    // The container moves to negative positions as the view goes right or up: at -500 with a range
    // of 2000 the fraction is 0.25. An axis that cannot scroll gives 0 instead of a division by
    // zero, and the clamp below holds positions past an edge within 0 to 1.
    const float fx = range_.width > 0 ? -at.x / range_.width : 0;
    const float fy = range_.height > 0 ? -at.y / range_.height : 0;
    thumbnail_->setPBoxPosition(std::clamp(fx, 0.0f, 1.0f), std::clamp(fy, 0.0f, 1.0f));
}

void CrossWarLayer::onBoxMoved(float fx, float fy) {
    if (!scroll_) return;
    const engine::Size content = scroll_->getInnerContainerSize(), shown = scroll_->getContentSize();
    // A centring still running would pull the map away from where the player drags the box.
    scroll_->getInnerContainer()->stopActionByTag(kCentreAction);
    // Puts the point at this fraction of the content in the middle of the view: content 3000 and
    // view 1000 with fx 0.5 give -1500 + 500 = -1000.
    scroll_->getInnerContainer()->setPosition(
        {-content.width * fx + shown.width / 2, -content.height * fy + shown.height / 2});
}

void CrossWarLayer::slidePanel(bool show) {
    if (!layNode_ || !thumbnail_) return;
    isShow_ = show;
    // Both ends are measured from the home position, not from the current one, so taps during a
    // slide do not make the panel drift.
    const engine::Vec2 to = show ? layNodeHome_ : layNodeHome_ + engine::Vec2{thumbnail_->size().width + 10, 0};
    // Ends a slide in progress; the new one starts from wherever the panel is.
    layNode_->stopAllActions();
    layNode_->runAction(engine::MoveTo::create(kSlide, to));
    if (switchArrow_) {
        switchArrow_->stopAllActions();
        switchArrow_->runAction(engine::RotateTo::create(kSlide, show ? 0.0f : 180.0f));
    }
}

void CrossWarLayer::switchSidePanel() {
    // Move mode folds the panel, so a tap there ends the mode and unfolds it again.
    enterNormalStatus();
    slidePanel(!isShow_);
}

void CrossWarLayer::toggleScoreList() {
    UtilTools::playSoundByName("click");
    // One flag drives both the list and the arrow on the thumbnail, which keeps them in agreement.
    scoreListShown_ = !scoreListShown_;
    if (scoreList_) scoreList_->setVisible(scoreListShown_);
    if (thumbnail_) thumbnail_->setBtnArrow(scoreListShown_);
}

void CrossWarLayer::openTroopList() {
    // Ends a pending move before the list opens; openNews leaves it running.
    enterNormalStatus();
    UtilTools::playSoundByName("click");
    // Without a bound room the list is opened with room 0.
    LayerManager::createLayer("CrossWarTroopList", nullptr, engine::Value(roomid_.value_or(0)));
}

void CrossWarLayer::openNews() {
    UtilTools::playSoundByName("click");
    LayerManager::createLayer("CrossWarMilitaryLayer", nullptr,
                              engine::Value::record({{"roomid", roomid_.value_or(0)}}));
}

void CrossWarLayer::openRules() {
    // Hands over the id of the rules text, not the text itself.
    LayerManager::createModal("Popup11", engine::Value::record({{"str", kCrossWarRulesText.id()}}));
}

}  // namespace korvane
