// Castles on the world map: the icon, the legion and name boards, and the occupation, tribute and stage
// bars, which run from the castle's node detail and the super castle's state messages.
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/FramePacing.h"
#include "engine/ui/Special.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {

namespace {

using engine::Node;
using engine::NodePtr;

// The fallback picture serves the third buff castle and also any type that isn't listed, so a
// wrong type still gets an icon rather than an error.
std::string castleIcon(int type) {
    switch (type) {
        case mdl::MapNodeType::EmpireMainBldg: return "superCastle.png";
        case mdl::MapNodeType::EmpireBuff1Bldg: return "castleBuilding1.png";
        case mdl::MapNodeType::EmpireBuff2Bldg: return "castleBuilding2.png";
        default: return "castleBuilding3.png";
    }
}

// The name matters as much as the text, because the functions below find their labels again
// through getChildByName and do nothing when the name doesn't match.
std::shared_ptr<engine::Label> labelWorldLayerCastles(const std::string& name, float size,
                                                      const std::string& text = "") {
    auto l = engine::Label::createWithSystemFont(text, size);
    l->setName(name);
    return l;
}

// A timer bar: background, bar anchored at its left end, the time in the middle and a line of text above.
NodePtr createProgressModal(const std::string& name) {
    // The child names bg, bar, lab, exLab and exLabBg are what setBarLine, stopBar and runBar look
    // up, so renaming one here silently switches off the matching update there.
    auto bar = Node::create();
    bar->setName(name);
    auto bg = engine::Scale9Sprite::createWithSpriteFrameName("gl_barBg.png");
    bg->setName("bg");
    bg->setContentSize({300, 31});
    bar->addChild(bg);
    auto fill = engine::Scale9Sprite::createWithSpriteFrameName("gl_bar.png");
    fill->setName("bar");
    fill->setContentSize({290, 24});
    // With the anchor on the left edge, a change of X scale grows the fill to the right only. The
    // fill is 290 wide, so starting at -145 centres it in the 300 wide background with 5 to spare
    // at each end.
    fill->setAnchorPoint({0, 0.5f});
    fill->setPosition(-145, 0);
    bar->addChild(fill, 1);
    bar->addChild(labelWorldLayerCastles("lab", 20, "00:00"), 2);
    auto exBg = engine::Sprite::createWithSpriteFrameName("gTilePosBg.png");
    exBg->setName("exLabBg");
    exBg->setPosition(0, 36);
    bar->addChild(exBg, 1);
    auto ex = labelWorldLayerCastles("exLab", 20);
    ex->setPosition(0, 36);
    bar->addChild(ex, 2);
    // A bar stays hidden until one of the mode functions below has data for it.
    bar->setVisible(false);
    return bar;
}

// Changes only the text above the bar. The time label and the fill belong to runBar, so the two
// calls can come in either order.
void setBarLine(Node& bar, const std::string& text) {
    if (auto ex = std::dynamic_pointer_cast<engine::Label>(bar.getChildByName("exLab"))) ex->setString(text);
    if (auto bg = bar.getChildByName("exLabBg")) bg->setVisible(true);
}

// Stops everything running on the fill and the time label. That includes the delayed detail
// request which showTributeBar puts on the fill, so stopping a tribute bar also cancels its
// request.
void stopBar(Node& bar) {
    if (auto fill = bar.getChildByName("bar")) fill->stopAllActions();
    if (auto lab = bar.getChildByName("lab")) lab->stopAllActions();
}

// Plays a run: the fill starts at startScale, waits waitSeconds if there are any, then grows to
// full width over fillSeconds, while the label counts labelSeconds down to zero. Old actions are
// stopped first, because a second message for the same castle would otherwise leave two animations
// working on one bar.
void runBar(Node& bar, const world_map::BarRun& run) {
    stopBar(bar);
    auto fill = bar.getChildByName("bar");
    auto lab = std::dynamic_pointer_cast<engine::Label>(bar.getChildByName("lab"));
    if (!fill || !lab) return;
    // Set even when nothing is left to fill, so a finished run simply stays at its start scale.
    fill->setScaleX(run.startScale);
    if (run.fillSeconds > 0) {
        engine::ActionPtr grow = engine::ScaleTo::create(run.fillSeconds, 1, 1);
        // The wait delays only the fill. The label's countdown below starts at once.
        if (run.waitSeconds > 0)
            grow = engine::Sequence::create(engine::DelayTime::create(run.waitSeconds),
                                            std::static_pointer_cast<engine::FiniteTimeAction>(grow));
        fill->runAction(grow);
        engine::markAmbient(fill);
    }
    if (run.labelSeconds > 0) {
        // The text is set directly as well, so that the label doesn't show the previous run's time
        // before the countdown's first step.
        lab->setString(UtilTools::formatTime(run.labelSeconds));
        lab->runAction(engine::ui::CountTo::create(static_cast<float>(run.labelSeconds), run.labelSeconds, 0,
                                                   engine::ui::CountTo::Format::Clock, true));
        engine::markAmbient(lab);
    } else {
        lab->setString("00:00");
    }
}

// Server time in seconds. The timestamps in the castle messages are in milliseconds, so code that
// subtracts one from this value divides it by 1000 first.
double now() { return static_cast<double>(Player::instance().getServerTime()); }

// Reading through an unset holder is fine with protobuf, which then returns the field's default.
// The callers treat only ids above 0 as a real holder.
int holderOfWorldLayerCastles(const proto::EmpireMainBldgNodeProto& info) {
    return info.curoccupyguildinfo().guildid();
}

// Returns null when the table has no row for the id, for instance for a cell whose castleId was
// never filled in. Each caller has to handle that.
const CastleConfigRow* castleRow(int castleId) {
    return tableRows<CastleConfigRow>().byKey(static_cast<std::int64_t>(castleId));
}

// The NPC attack stages' times, 1 to 10.
constexpr std::int64_t CastleConfigRow::*kNpcAttackStages[10] = {
    &CastleConfigRow::NpcAttackStage1, &CastleConfigRow::NpcAttackStage2, &CastleConfigRow::NpcAttackStage3,
    &CastleConfigRow::NpcAttackStage4, &CastleConfigRow::NpcAttackStage5, &CastleConfigRow::NpcAttackStage6,
    &CastleConfigRow::NpcAttackStage7, &CastleConfigRow::NpcAttackStage8, &CastleConfigRow::NpcAttackStage9,
    &CastleConfigRow::NpcAttackStage10};

}  // namespace

// Builds the whole castle once with all its optional parts, and applyCastleInfo later only shows,
// hides and fills them. The part names set here are the link between the two, so they have to
// change together. The cell's castleId must be set before the call, since the name board is
// written here and not updated later.
NodePtr WorldLayerView::getWorldCastleNode(int type, const WorldCell& c) {
    auto node = Node::create();
    node->setName("castle");
    node->setRotation3D({groundLayerRotateAngleInDegree, 0, 0});
    auto icon = engine::Sprite::createWithSpriteFrameName(castleIcon(type));
    icon->setName("nodeIcon");
    icon->setAnchorPoint({0.55f, 0.35f});
    node->addChild(icon);
    auto protection = Node::create();
    protection->setName("protection");
    // One large shield over the middle and four smaller ones around it, given as x, y and scale.
    // They share one parent so that showProtectionParts can switch them together.
    for (auto [x, y, s] : {std::tuple{-45.f, 60.f, 1.8f},
                           {-280.f, 160.f, 1.6f},
                           {-250.f, -40.f, 1.6f},
                           {170.f, -40.f, 1.6f},
                           {180.f, 150.f, 1.6f}}) {
        auto p = engine::Sprite::createWithSpriteFrameName("WorldProtect.png");
        p->setPosition(x, y);
        p->setScale(s);
        protection->addChild(p);
    }
    protection->setVisible(false);
    node->addChild(protection, 1);
    // The three bars are stacked 70 apart: occupation or protection at 0, tribute at -70 and
    // attack stage at -140. Any of them can be visible without moving the others.
    node->addChild(createProgressModal("progress"), 3);
    auto sub = createProgressModal("subProgress");
    sub->setPosition(0, -70);
    // The tribute caption never changes, so it is set here once. showTributeBar relies on that and
    // sets no text itself.
    setBarLine(*sub, TT(txt::worldview::Tribute).text());
    node->addChild(sub, 3);
    auto stage = createProgressModal("collectProgress");
    stage->setPosition(0, -140);
    node->addChild(stage, 3);
    auto board = engine::Scale9Sprite::createWithSpriteFrameName("guildNameBox.png");
    board->setName("guildBoard");
    board->setContentSize({200, 50});
    board->setPosition(0, 200);
    auto guildName = labelWorldLayerCastles("name", 30);
    guildName->setPosition(100, 25);  // a child sits in the board's own corner-based space
    board->addChild(guildName);
    auto legionIcon = engine::Sprite::createWithSpriteFrameName("Army_Group.png");
    legionIcon->setName("icon");
    legionIcon->setScale(1.5f);
    // In the board's corner-based space x 0 is the left edge, so the icon stays on that edge when
    // setGuildName widens the board.
    legionIcon->setPosition(0, 25);
    board->addChild(legionIcon);
    board->setVisible(false);
    node->addChild(board, 4);
    auto nameBoard = engine::Scale9Sprite::createWithSpriteFrameName("gCastleNameBg.png");
    nameBoard->setName("castleBoard");
    nameBoard->setContentSize({160, 40});
    nameBoard->setPosition(0, 155);
    // A castle without a config row still gets its board, with an empty name.
    auto castleName = labelWorldLayerCastles("name", 24,
                                             castleRow(c.castleId) ? castleRow(c.castleId)->castleName : "");
    castleName->setPosition(80, 20);
    nameBoard->addChild(castleName);
    node->addChild(nameBoard, 4);
    return node;
}

// The legion board, shields and bars of a new castle stay hidden until a detail for its tile
// reaches onNodeDetail.
void WorldLayerView::requestCastleDetail(const WorldCell& c) { ProtoBuilder::sendC2SGetNodeDetailedInfo(c.x, c.y); }

namespace {

// Writes the holder's name and fits the board to it. An id that isn't in the name cache gives an
// empty name, not an old one, because the node may have shown another holder before.
void setGuildName(Node& castle, int guildId) {
    auto board = std::dynamic_pointer_cast<engine::Scale9Sprite>(castle.getChildByName("guildBoard"));
    if (!board) return;
    const auto& cache = Player::instance().guildNameCache;
    const auto it = cache.find(guildId);
    auto name = std::dynamic_pointer_cast<engine::Label>(board->getChildByName("name"));
    if (name) name->setString(it == cache.end() ? std::string() : it->second);
    // Measured after the new text is set, as the width depends on it.
    const float w = name ? name->getContentSize().width : 0;
    // Names up to 130 wide keep the standard board of 200, longer ones get 70 of margin. A name
    // 160 wide makes the board 230 and is centred at 115.
    const float boardWidth = w > 130 ? w + 70 : 200;
    board->setContentSize({boardWidth, 50});
    if (name) name->setPosition(boardWidth / 2, 25);
}

void showBoard(Node& castle, bool on) {
    if (auto b = castle.getChildByName("guildBoard")) b->setVisible(on);
}

// The pointer is borrowed: the castle node owns the part, so it must not be kept after the part
// could be removed. It is null when there is no child of that name.
Node* partWorldLayerCastles(Node& castle, const char* name) { return castle.getChildByName(name).get(); }

// Clears the legion board and the main bar only. The tribute and stage bars are handled separately
// by applyCastleInfo and refreshCollectProgress.
void enterEmptyMode(Node& castle) {
    showBoard(castle, false);
    if (auto* p = partWorldLayerCastles(castle, "progress")) {
        stopBar(*p);
        p->setVisible(false);
    }
}

// `detailHolder` is the holder the castle's own detail names: the board shows it while the holder list has none
// for the castle yet, so that a held castle never shows an empty board.
void enterNormalOccupiedMode(Node& castle, int castleId, int detailHolder) {
    // The holder list is indexed by castle id minus one, so castle 1 reads slot 0. A missing list
    // or an id outside 1 to the list's size counts as no holder and leads to the fallback below.
    const auto& holders = Player::instance().mapEmpireNodeOccupiedInfo;
    int holder = holders && castleId > 0 && castleId <= static_cast<int>(holders->size()) ? (*holders)[castleId - 1]
                                                                                          : 0;
    if (holder <= 0) holder = detailHolder;
    if (holder > 0) setGuildName(castle, holder);
    showBoard(castle, holder > 0);
    if (auto* p = partWorldLayerCastles(castle, "progress")) {
        stopBar(*p);
        p->setVisible(false);
    }
}

// Shows how far the new holder has come in taking the castle. The length comes from the status
// times, but the progress is counted from the moment of occupation. With a length of 600 s and 150
// s held, the fill starts at 0.25 and both fill and label run for the remaining 450 s.
void enterCountDownMode(Node& castle, const proto::EmpireMainBldgNodeProto& info) {
    if (holderOfWorldLayerCastles(info) > 0) setGuildName(castle, holderOfWorldLayerCastles(info));
    showBoard(castle, true);
    auto* p = partWorldLayerCastles(castle, "progress");
    if (!p) return;
    p->setVisible(true);
    const double total = (info.curstatusendtime() - info.curstatusstarttime()) / 1000.0;
    const double held = now() - info.curoccupyguildinfo().lastoccupiedtimestamp() / 1000.0;
    world_map::BarRun run;
    // A length of zero or less would make the division meaningless, so the bar is then shown full.
    // The upper limit keeps the fill inside its background once the time has passed.
    run.startScale = static_cast<float>(total > 0 ? std::min(held / total, 1.0) : 1.0);
    run.fillSeconds = static_cast<float>(std::max(total - held, 0.0));
    run.labelSeconds = static_cast<int>(std::max(total - held, 0.0));
    runBar(*p, run);
    setBarLine(*p, TT(txt::worldview::Taking).text());
}

// Also used for the preparing and held states of the super castle, which differ only in the
// caption passed as lineText.
void enterProtectedMode(Node& castle, const proto::EmpireMainBldgNodeProto& info, int lineText) {
    // The board names the holder: a castle nobody holds shows none, not an empty board.
    const int holder = holderOfWorldLayerCastles(info);
    if (holder > 0) setGuildName(castle, holder);
    showBoard(castle, holder > 0);
    auto* p = partWorldLayerCastles(castle, "progress");
    if (!p) return;
    p->setVisible(true);
    // Start and end are passed on in milliseconds, as they come in the message, while now() is in
    // seconds.
    runBar(*p, world_map::runFromTo(static_cast<double>(info.curstatusstarttime()),
                                    static_cast<double>(info.curstatusendtime()), now()));
    setBarLine(*p, TT(lineText).text());
}

void showTributeBar(Node& castle, int x, int y, const proto::EmpireMainBldgNodeProto& info, int holdSeconds) {
    auto* p = partWorldLayerCastles(castle, "subProgress");
    if (!p) return;
    p->setVisible(true);
    // An unset tribute time is passed as an empty optional, so that tributeRun can tell it from a
    // real zero.
    const auto run = world_map::tributeRun(
        info.has_gettributecd() ? std::optional<double>(static_cast<double>(info.gettributecd())) : std::nullopt,
        holdSeconds);
    runBar(*p, run);
    // When the bar is full the castle's detail is asked for again, which brings the next state.
    // This has to come after runBar, which clears the fill's actions first. A run with no time
    // left sends nothing, or each answer could set off the next request at once. The tile is
    // captured by value, so the callback doesn't depend on the cell.
    if (run.fillSeconds > 0)
        if (auto fill = p->getChildByName("bar"))
            fill->runAction(engine::Sequence::create(
                engine::DelayTime::create(run.fillSeconds),
                engine::CallFunc::create([x, y] { ProtoBuilder::sendC2SGetNodeDetailedInfo(x, y); })));
}

// Stopping the bar matters as much as hiding it, because the delayed detail request would
// otherwise still be sent.
void hideTributeBar(Node& castle) {
    if (auto* p = partWorldLayerCastles(castle, "subProgress")) {
        stopBar(*p);
        p->setVisible(false);
    }
}

// Shows the current attack stage as the caption and the time until the next one as the bar.
void refreshCollectProgress(Node& castle, const proto::MapNodeDetailProto& detail, const CastleConfigRow* row) {
    auto* p = partWorldLayerCastles(castle, "collectProgress");
    if (!p) return;
    const auto& special = detail.specialnodeinfo();
    const int s = special.attackstage();
    // At stage 0 with no holder there is no attack to show. A held castle keeps its bar even at
    // stage 0.
    if (s == 0 && holderOfWorldLayerCastles(special.mainbldginfo()) == 0) {
        stopBar(*p);
        p->setVisible(false);
        return;
    }
    p->setVisible(true);
    setBarLine(*p, TF(txt::worldview::Stage, {s}).text());
    // The bar runs toward the following stage, so stage 3 uses the time of stage 4, at index 3 of
    // the table. Stage 10 is the last and keeps using its own time, which also keeps the index in
    // range.
    const int next = std::min(s + 1, 10);
    const double start = static_cast<double>(special.laststagechangedtime());
    // Without a config row the length is 0, so the run's end equals its start.
    const double stage = row && next >= 1 ? static_cast<double>(row->*kNpcAttackStages[next - 1]) : 0;
    // Stage lengths are in seconds and the start is in milliseconds: a 300 s stage ends 300000
    // after its start.
    const double end = start + stage * 1000.0;
    runBar(*p, world_map::runFromTo(start, end, now()));
}

void setBoardImage(Node& castle, int holder) {
    auto board = std::dynamic_pointer_cast<engine::Scale9Sprite>(castle.getChildByName("guildBoard"));
    const auto& info = Player::instance().charInfo;
    // The check for an id above 0 is needed because a player without a legion and a castle without
    // a holder can both have 0, which would otherwise count as a match.
    const bool own = info && info->guildid() > 0 && holder == info->guildid();
    if (board) board->setSpriteFrame(own ? "guildNameBox2.png" : "guildNameBox.png");
}

void showProtectionParts(Node& castle, bool on) {
    if (auto p = castle.getChildByName("protection")) p->setVisible(on);
}

}  // namespace

// Brings a castle's display in line with its state. The super castle follows its status field, the
// other castles follow their holder and how long it has held them. Both onNodeDetail and
// onMapEmpireMainBldgInfo end up here, so it must give the right result on a node that already
// shows an earlier state.
void WorldLayerView::applyCastleInfo(WorldCell& c, const proto::EmpireMainBldgNodeProto& info, bool superCastle) {
    if (!c.rootNode) {
        if (auto n = getWorldCastleNode(c.type, c)) assembleCellRootNode(c, n);
    }
    if (!c.rootNode) return;
    Node& castle = *c.rootNode;
    const int holder = holderOfWorldLayerCastles(info);
    setBoardImage(castle, holder);
    if (superCastle) {
        const auto& own = Player::instance().charInfo;
        const bool ownHolder = own && own->guildid() > 0 && holder == own->guildid();
        switch (info.status()) {
            case mdl::EmpireBldgStatus::Protected:
                showProtectionParts(castle, true);
                enterProtectedMode(castle, info, txt::worldview::Protected);
                break;
            case mdl::EmpireBldgStatus::Preparing:
                // While the castle is preparing, the members of the holding legion see it without
                // shields and everyone else sees them.
                showProtectionParts(castle, !ownHolder);
                enterProtectedMode(castle, info, txt::worldview::Preparing);
                break;
            case mdl::EmpireBldgStatus::OpenNoBattle:
                showProtectionParts(castle, false);
                if (holder > 0) {
                    enterProtectedMode(castle, info, txt::worldview::Held);
                } else {
                    enterEmptyMode(castle);
                }
                break;
            // In any other status only the shields are removed. The board and the bar stay as the
            // last message left them.
            default: showProtectionParts(castle, false); break;
        }
        // The super castle stops here, so its tribute bar is never shown.
        return;
    }
    if (holder > 0) {
        // The occupation time comes in milliseconds and the limit is in seconds. Below the limit
        // the castle still shows the countdown, after it just the holder's board.
        if (info.curoccupyguildinfo().continueoccupytimetonow() / 1000 < world_map::kOccupationCountDownSeconds)
            enterCountDownMode(castle, info);
        else enterNormalOccupiedMode(castle, c.castleId, holder);
    } else {
        enterEmptyMode(castle);
    }
    const auto* castleConfig = castleRow(c.castleId);
    // Without a config row the hold time is 0, so a tribute time of zero or more fails the test
    // below and the bar is hidden.
    const int hold = castleConfig ? static_cast<int>(castleConfig->handedInHoldTime) : 0;
    if (info.has_gettributecd() && info.gettributecd() / 1000 < hold) showTributeBar(castle, c.x, c.y, info, hold);
    else hideTributeBar(castle);
}

// Takes in a castle's detail for two separate uses: refreshing the map display, and opening the
// castle's screen if the player is waiting for it. The second also works when the tile has no cell
// at the moment.
void WorldLayerView::onNodeDetail(const std::shared_ptr<proto::MapNodeDetailProto>& detail) {
    const auto& special = detail->specialnodeinfo();
    WorldCell* c = cell(detail->x(), detail->y());
    const bool castleKind =
        c && (c->type == mdl::MapNodeType::EmpireMainBldg || c->type == mdl::MapNodeType::EmpireBuff1Bldg ||
              c->type == mdl::MapNodeType::EmpireBuff2Bldg || c->type == mdl::MapNodeType::EmpireBuff3Bldg);
    if (special.has_mainbldginfo() && castleKind) {
        // Kept on the cell because onMapEmpireMainBldgInfo later writes new states into it and
        // ignores castles that have no detail yet.
        c->detail = detail;
        applyCastleInfo(*c, special.mainbldginfo(), c->type == mdl::MapNodeType::EmpireMainBldg);
        // Comes after applyCastleInfo, which may have just created the root node. The super castle
        // has no stage bar.
        if (c->type != mdl::MapNodeType::EmpireMainBldg && c->rootNode)
            refreshCollectProgress(*c->rootNode, *detail, castleRow(c->castleId));
    }
    // A detail asked for by another screen or by an area answer does not open the tapped castle's screen.
    if (isWaitingToShowSuperCastleLayer_ && waitedCastleTile_ == std::pair(detail->x(), detail->y())) {
        // Cleared first, so that a second answer for the same tile doesn't open the screen again.
        isWaitingToShowSuperCastleLayer_ = false;
        LayerManager::removeLoading();
        toShowSuperCastlelayer_ = PendingCastle{2, detail};
    }
}

// Applies a pushed state to a castle. The message names only the castle, so its tile is taken from
// the config row.
void WorldLayerView::onMapEmpireMainBldgInfo(const proto::EmpireMainBldgNodeProto& info) {
    if (!info.has_castleid()) {
        engine::log().error("Worldlayer:onMapEmpireMainBldgInfo castleId = nil");
        return;
    }
    const auto* row = castleRow(info.castleid());
    if (!row) {
        engine::log().error("can not get the config for castleId = {}", info.castleid());
        return;
    }
    const int x = static_cast<int>(row->castleX), y = static_cast<int>(row->castleY);
    WorldCell* c = cell(x, y);
    // A state that arrives before the castle's first detail is dropped, since there is no record
    // to write it into.
    if (!c || !c->detail) return;
    *c->detail->mutable_specialnodeinfo()->mutable_mainbldginfo() = info;
    // Here the super castle is recognised by its tile, not by the cell's type as in onNodeDetail.
    // The stage bar isn't touched, since this message carries no stage.
    applyCastleInfo(*c, info, world_map::cellKey(x, y) == world_map::kSuperCastleKey);
}

}  // namespace korvane
