/*
 * Shows the dominion map in two views: an overview of the districts with their castles, territory
 * and base bubbles, and a single district with its grid, castles and moving troop lines. The
 * constructor builds the nodes once, then init fills the overview from the player's holder data;
 * district_ holds the open district, and 0 stands for the overview. showDistrict redraws the
 * district from cached data first and then sends requests, whose answers come back through the
 * events subscribed in onEnter. A true boolean argument builds a reduced overview for the guide's
 * tour, without the district view, init or event handling.
 */
#include "src/features/dominion/DominionWar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Action.h"
#include "engine/scene/RenderNodes.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/layout_nodes/DominionWar.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using dominion::Castle;

constexpr engine::Color4B kOwnLabel{40, 229, 40, 255};
constexpr engine::Color4B kOtherLabel{158, 0, 0, 255};
constexpr engine::Color4B kOwnLabelRim{0, 0, 0, 255}, kOtherLabelRim{235, 225, 210, 255};
constexpr engine::Color3B kTourTint{180, 50, 50};
constexpr engine::Color3B kTourCells{254, 0, 0};
constexpr float kMarkScale = 0.6f;
// The resting opacity of the overview cells, and the value the guide's tour fades them up to from
// 0.
constexpr std::uint8_t kCellOpacity = 180;
// Action tag by which placeOverviewBubbles finds a shake already running on the own bubble.
constexpr int kShakeAction = 0x5a4e;

const char* symbolOf(int type) {
    static constexpr const char* kSymbols[] = {"smallCastleSymbol.png", "middleCastleSymbol.png",
                                               "largeCastleSymbol.png", "xlargeCastleSymbol.png"};
    // Types outside 1 to 4 take the nearest picture: 0 gives the small castle, 7 the extra large
    // one.
    return kSymbols[std::clamp(type, 1, 4) - 1];
}

std::shared_ptr<engine::Sprite> frameSprite(const std::string& name) {
    return engine::Sprite::createWithSpriteFrameName(name);
}

// 0 stands for no guild as well as for a player record that has not arrived, so callers test for a
// value above 0 before matching holders.
int ownGuild() {
    const auto& c = Player::instance().charInfo;
    return c ? c->guildid() : 0;
}

// Castle ids count from 1 while the holder list counts from 0, so castle 5 is read at index 4. A
// missing list or an id outside it gives 0, the same as an unheld castle.
int holderOf(int castleId) {
    const auto& holders = Player::instance().mapEmpireNodeOccupiedInfo;
    if (!holders || castleId < 1 || castleId > static_cast<int>(holders->size())) return 0;
    return (*holders)[static_cast<std::size_t>(castleId - 1)];
}

// A guild not in the cache gives an empty name, and its title box then takes the minimum width.
std::string guildName(int guildId) {
    const auto& names = Player::instance().guildNameCache;
    const auto it = names.find(guildId);
    return it != names.end() ? it->second : std::string();
}

engine::Color4B withAlpha(engine::Color3B c) { return {c.r, c.g, c.b, 255}; }

// A member record without a base tile gets no bubble.
bool hasBase(const proto::GuildMemberProto& m) { return m.has_x() && m.has_y(); }

// Added in this order, lower bubbles stand in front.
void byFallingY(std::vector<engine::NodePtr>& bubbles) {
    // The sort is stable, so bubbles at the same height keep their order and do not swap places
    // from one redraw to the next.
    std::stable_sort(bubbles.begin(), bubbles.end(), [](const engine::NodePtr& a, const engine::NodePtr& b) {
        return a->getPosition().y > b->getPosition().y;
    });
}

}  // namespace

DominionWar::DominionWar(const engine::Value& args) : ViewClass("DominionWar") {
    // Any argument that is not a boolean true opens the normal, interactive view.
    animation_ = args.isBool() && args.asBool();
    scroll_ = child<ui::ScrollView>(nodes::DominionWar::scroll);
    scroll2_ = child<ui::ScrollView>(nodes::DominionWar::scroll2);
    subArea_ = child<ui::ImageView>(nodes::DominionWar::subArea);
    if (!scroll_ || !scroll2_ || !subArea_) {
        engine::log().error("DominionWar.csb: \"scroll\", \"scroll2\" or \"subArea\" is missing");
        return;
    }
    // Taps wait while the map animates.
    auto unlessAnimating = [this](void (DominionWar::*action)()) {
        // The flag is tested when the tap arrives, not when the handler is registered.
        return [this, action] {
            if (!animation_) (this->*action)();
        };
    };
    onTap(nodes::DominionWar::btnClose, [this] {
        if (!animation_) LayerManager::removeLayer("DominionWar");
    });
    onTap(nodes::DominionWar::buttonBack, unlessAnimating(&DominionWar::gotoNineDistrict));
    onTap(nodes::DominionWar::btnBuildingHide, unlessAnimating(&DominionWar::toggleCastles));
    onTap(nodes::DominionWar::btnDominionHide, unlessAnimating(&DominionWar::toggleTerritory));
    onTap(nodes::DominionWar::btnDistrictLineHide, unlessAnimating(&DominionWar::toggleFrames));
    // The title is a widget of its own and would otherwise take touches.
    if (auto title = child<ui::Widget>(nodes::DominionWar::btnTitle)) title->setTouchEnabled(false);
    if (auto back = child(nodes::DominionWar::buttonBack))
        if (auto label = std::dynamic_pointer_cast<ui::Text>(back->getChildByName("Text_1")))
            label->setString(TT(txt::dominion::Back).text());
    onLanguageChanged();
    buildOverview();
    // The tour uses the overview alone. Clipping goes off because runGuideAnimation108 moves the
    // inner container itself, and returning here leaves ownBubble_, dim_ and the grid cells
    // unbuilt, which is why other methods test animation_ or ownBubble_ first.
    if (animation_) {
        for (const char* name : {"btnClose", "buttonBack", "btnBuildingHide", "btnDominionHide", "btnDistrictLineHide",
                                 "proBox", "btnTitle"})
            if (auto n = child(name)) n->setVisible(false);
        scroll_->setClippingEnabled(false);
        scroll2_->setVisible(false);
        return;
    }
    // Both builders must run before init: it hangs titles on the overview marks, colours the
    // overview cells and places the bubbles that buildDistrictView creates.
    buildDistrictView();
    init();
}

// ---- building ----

void DominionWar::buildOverview() {
    // The size of area_1 stands for all frames, here and in the touch test. With the fallback of
    // 810 by 405 a cell diamond is 0.8 * 810 / 3 = 216 wide and 108 high, so the nine cells fill
    // 80 percent of the frame.
    const auto first = child<ui::ImageView>(nodes::DominionWar::area_1);
    const engine::Size frameSize = first ? first->getContentSize() : engine::Size{810, 405};
    const float w = 0.8f * frameSize.width / 3, h = 0.8f * frameSize.height / 3;
    const int own = ownGuild();
    for (int d = 1; d <= dominion::kDistricts; ++d) {
        auto frame = child<ui::ImageView>("area_" + std::to_string(d));
        // A frame missing from the layout costs just its own district: no cells or castle marks
        // are made for it, and later lookups by district number have to allow for the gap.
        if (!frame) {
            engine::log().warn("DominionWar.csb: no district frame \"area_{}\"", d);
            continue;
        }
        frames_[d] = frame;
        frame->setColor(dominion::district(d)->tint);
        // Without cascading, the cells and castles inside the frame keep their own colour and
        // opacity when a press tints the frame or toggleFrames makes it fully transparent.
        frame->setCascadeOpacityEnabled(false);
        frame->setCascadeColorEnabled(false);
        frame->setTouchEnabled(true);
        // Not swallowing lets a touch go on to other widgets, which matters because the frame's
        // rectangle is larger than the diamond that counts as a hit.
        frame->setSwallowTouches(false);
        frame->addTouchEventListener([this, d](ui::Widget* wgt, ui::TouchEventType type) {
            if (animation_) return;
            switch (type) {
                case ui::TouchEventType::Began:
                    frameTouchBegan(d, wgt->convertToNodeSpace(wgt->getTouchBeganPosition()));
                    break;
                case ui::TouchEventType::Ended:
                    frameTouchEnded(d, wgt->convertToNodeSpace(wgt->getTouchEndPosition()));
                    break;
                case ui::TouchEventType::Cancelled: frameTouchCancelled(d); break;
                case ui::TouchEventType::Moved: break;
            }
        });
        const engine::Vec2 mid{frameSize.width / 2, frameSize.height / 2};
        auto& cells = cells_[d];
        // Cells are stored row by row, so cell number 3 * (a - 1) + b sits at that index minus 1.
        // With a 216 by 108 cell, cell 1 lies 216 left of the middle, cell 3 lies 108 above it,
        // cell 7 lies 108 below and cell 9 lies 216 to the right. Changing the loop order would
        // break the match with placeToCell and the coverage bits.
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) {
                auto cell = frameSprite("smallWorldAreaMask.png");
                cell->setPosition(mid + engine::Vec2{w / 2, h / 2} * static_cast<float>(b - 2) +
                                  engine::Vec2{w / 2, -h / 2} * static_cast<float>(a - 2));
                cell->setOpacity(kCellOpacity);
                // Cells start hidden; drawOverviewTerritory shows the ones that a guild covers.
                cell->setVisible(false);
                frame->addChild(cell, 1);
                cells.push_back(cell);
            }
        for (const Castle& c : dominion::castles()) {
            if (c.district != d) continue;
            const int cell = dominion::placeToCell(c.place);
            // Cell 0 means the castle's place has no cell in the overview. Such a castle gets no
            // mark here, though init still counts it as territory.
            if (cell == 0) continue;
            Mark mark;
            mark.castleId = c.id;
            mark.symbol = ui::ImageView::create(symbolOf(c.type), ui::ImageSource::Frame);
            // The anchor near the foot makes the castle stand on its cell instead of being centred
            // over it.
            mark.symbol->setAnchorPoint({0.5f, 0.1f});
            mark.symbol->setScale(kMarkScale);
            mark.symbol->setPosition(cells[static_cast<std::size_t>(cell - 1)]->getPosition());
            frame->addChild(mark.symbol, 2);
            // The content size is unscaled, and children are placed in the same unscaled space, so
            // the label offset below shrinks together with the symbol.
            const engine::Size s = mark.symbol->getContentSize();
            mark.label = ui::Text::create("Lv" + std::to_string(c.openLevel) + " " + c.name, "", 22);
            // During the tour no castle counts as the player's own, and every label gets the same
            // colour.
            const bool ownCastle = !animation_ && own > 0 && holderOf(c.id) == own;
            mark.label->setTextColor(ownCastle ? kOwnLabel : kOtherLabel);
            // Dark red reads on the dark district tints only with a light rim.
            mark.label->enableOutline(ownCastle ? kOwnLabelRim : kOtherLabelRim, 2);
            mark.label->setPosition({s.width / 2, -14});
            mark.symbol->addChild(mark.label);
            overviewMarks_[c.id] = std::move(mark);
        }
    }
}

// Creates the nodes that all districts share, once and hidden. showDistrict later swaps the
// picture and recolours the cells rather than building new ones.
void DominionWar::buildDistrictView() {
    scroll2_->setVisible(false);
    // Dots keep to the district's diamond as they flow past its edge.
    auto clip = engine::ClippingPolygonNode::create({{0, 406}, {812, 0}, {1624, 406}, {812, 812}});
    // Layers on subArea_ run from back to front: grid cells at 1, troop dots at 3, castles at 4
    // and base bubbles at 5.
    subArea_->addChild(clip, 3);
    dotLayer_ = clip;
    // A batch node draws sprites of one texture, so it is made from the texture that holds this
    // dot picture. If the frame is not loaded there is no batch node, and the dots are never
    // attached to the scene.
    if (auto f = engine::SpriteFrameCache::instance().getSpriteFrameByName("lineCellOnMapG.png"))
        dotBatch_ = engine::SpriteBatchNode::createWithTexture(f->getTexture());
    if (dotBatch_) clip->addChild(dotBatch_);
    // Cell n is stored at index n - 1. drawDistrictTerritory reaches the same cells by n = 10 * i
    // + k.
    for (int n = 1; n <= 100; ++n) {
        auto cell = frameSprite("smallWorldMask2.png");
        cell->setPosition(dominion::gridCellCentre(n));
        cell->setVisible(false);
        subArea_->addChild(cell, 1);
        gridCells_.push_back(cell);
    }
    subArea_->setTouchEnabled(true);
    subArea_->addTouchEventListener([this](ui::Widget* w, ui::TouchEventType type) {
        if (type == ui::TouchEventType::Ended) tapDistrict(w->convertToNodeSpace(w->getTouchEndPosition()));
    });
    auto inner = scroll_->getInnerContainer();
    ownBubble_ = frameSprite("bubble_green.png");
    // Anchored at the bottom centre, a bubble points with its lower end at the base. This holds
    // for the leader, member and district bubbles too.
    ownBubble_->setAnchorPoint({0.5f, 0});
    ownBubble_->setScale(0.3f);
    inner->addChild(ownBubble_, 20);
    leaderBubble_ = frameSprite("bubble_yellow.png");
    leaderBubble_->setAnchorPoint({0.5f, 0});
    leaderBubble_->setScale(0.3f);
    leaderBubble_->setVisible(false);
    inner->addChild(leaderBubble_, 19);
    dim_ = engine::Sprite::create("worldAreaBluePrint_dim.jpg");
    dim_->setAnchorPoint({0, 0});
    dim_->setPosition({0, 0});
    dim_->setVisible(false);
    // At 30 the dimming picture covers the own bubble at 20, the leader's at 19 and the members'
    // at 18.
    inner->addChild(dim_, 30);
}

// Rebuilds everything that depends on who holds which castle. It clears its earlier results first,
// so it can run again on the same nodes.
void DominionWar::init() {
    auto& player = Player::instance();
    const int own = ownGuild();
    // The saved colours are passed in and saveColours writes the result back at the end, so an
    // assignment can carry over to the next opening.
    guild2Color_ = dominion::assignColours(player.mapEmpireNodeOccupiedInfo, own, storedColours());
    curOccupiedStatus_.clear();
    placeSets_.clear();
    for (const Castle& c : dominion::castles()) {
        auto it = overviewMarks_.find(c.id);
        const int holder = holderOf(c.id);
        if (holder > 0) {
            // Holdings are kept in two forms: a list of places for the district grid, and a bit
            // set for the overview, where place 1 is bit 0 and place 5 is the value 16. The range
            // test keeps the shift within 32 bits.
            curOccupiedStatus_[holder][c.district].push_back(c.place);
            if (c.place >= 1 && c.place <= 32) placeSets_[holder][c.district] |= 1u << (c.place - 1);
        }
        // This skip must come after the bookkeeping above, so that a castle without an overview
        // mark still adds to its guild's territory.
        if (it == overviewMarks_.end()) continue;
        Mark& mark = it->second;
        // The old title is taken off first; otherwise a second run would stack a new one on top,
        // or leave the former holder's name on a castle that is now free.
        if (mark.title) mark.title->removeFromParent();
        mark.title = nullptr;
        if (holder > 0) {
            // The title keeps its natural size on the scaled symbol.
            mark.title = makeTitle(holder, (holder == own ? 1.4f : 1.0f) / kMarkScale);
            const engine::Size s = mark.symbol->getContentSize();
            // The offset is divided by the symbol's scale for the same reason as the title: 12 /
            // 0.6 = 20 units on the symbol appear as 12 on the frame.
            mark.title->setPosition({s.width / 2, s.height + 12 / kMarkScale});
            mark.symbol->addChild(mark.title, 1);
        }
    }
    // Needs the finished colours and place sets from above.
    drawOverviewTerritory();
    placeOverviewBubbles();
    saveColours();
}

void DominionWar::drawOverviewTerritory() {
    // Hiding all cells first removes territory lost since the last draw.
    for (auto& [d, cells] : cells_)
        for (auto& c : cells) c->setVisible(false);
    visibleBigTile_.clear();
    for (const auto& [guild, districts] : placeSets_) {
        const auto colour = guild2Color_.find(guild);
        for (const auto& [d, places] : districts) {
            // Bit n - 1 of the result stands for cell n. For example, the value 5 covers cells 1
            // and 3.
            const unsigned covered = dominion::overviewCellsOfPlaces(places);
            const auto it = cells_.find(d);
            if (it == cells_.end()) continue;
            for (int n = 1; n <= 9; ++n) {
                if (!(covered & (1u << (n - 1)))) continue;
                auto& cell = it->second[static_cast<std::size_t>(n - 1)];
                // A guild without an assigned colour is drawn white. If two guilds cover one cell,
                // the one visited later sets its colour.
                cell->setColor(colour != guild2Color_.end() ? dominion::colourOf(colour->second)
                                                            : engine::Color3B::white());
                // A redraw respects the player's toggle: with territory switched off, the cells
                // are coloured and recorded but stay hidden until toggleTerritory shows them.
                cell->setVisible(dominionVisible_);
                visibleBigTile_.push_back(cell);
            }
        }
    }
    territoryDrawn_ = true;
}

// Builds a guild's name plate centred on its own origin, so the caller just places the returned
// node. Sizes and iconGap are in unscaled units and grow with the scale given.
engine::NodePtr DominionWar::makeTitle(int guildId, float scale, float iconGap) {
    const bool own = guildId == ownGuild();
    auto title = engine::Node::create();
    auto name = ui::Text::create(guildName(guildId), "", 20);
    const float nameWidth = name->getContentSize().width;
    // The box has 20 units of room on each side of the name and a minimum of 115. A name 60 wide
    // gets 115, one 80 wide gets 120, and at 75 both rules meet.
    const float width = nameWidth > 75 ? nameWidth + 40 : 115;
    auto box = engine::Scale9Sprite::createWithSpriteFrameName(own ? "guildNameBox2.png" : "guildNameBox.png");
    box->setContentSize({width, 32});
    title->addChild(box);
    name->setPosition({0, 0});
    title->addChild(name, 1);
    auto icon = frameSprite("Army_Group.png");
    icon->setAnchorPoint({1, 0.5f});
    // The icon's right edge sits iconGap left of the box: for a box of 115 and a gap of 5 that is
    // x = -62.5.
    icon->setPosition({-width / 2 - iconGap, 0});
    title->addChild(icon, 1);
    title->setScale(scale);
    title->setName("title");
    return title;
}

// ---- entering and leaving ----

void DominionWar::onEnter() {
    ViewClass::onEnter();
    if (animation_ || !subArea_) return;
    // The handlers go in before showDistrict below, because that call sends the requests whose
    // answers arrive as these events.
    events_.on(svr::S2C_EMPIRE_TROOPS_ON_MAP, &DominionWar::onTroopsEvent, this);
    events_.on(svr::S2C_PLAYER_BASE_MOVED, &DominionWar::onBaseMovedEvent, this);
    events_.on(svr::S2C_GUILD_MEMBER, &DominionWar::onGuildMemberEvent, this);
    events_.on(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, &DominionWar::onBroadcastEvent, this);
    events_.on(svr::S2C_MAP_GET_NODE_FULL_INFO, &DominionWar::onNodeEvent, this);
    // The view opens on the district of the player's base. If the record is missing or the base
    // lies in no district, the overview stays in front.
    if (const auto& c = Player::instance().charInfo)
        if (const auto d = UtilTools::getPositionDistrictId(c->basex(), c->basey())) showDistrict(*d);
    if (Global._showMoveBaseTip) {
        // The global flag is cleared at once, so the tip comes up a single time per request. The
        // check itself is scheduled, which opens its message box after onEnter has finished.
        Global._showMoveBaseTip = false;
        scheduleOnce([this](float) { locationCheck(); }, "locationCheck", 0.01f);
    }
}

// The handlers are bound to this object, so they are dropped when it leaves the scene; onEnter
// subscribes them again.
void DominionWar::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void DominionWar::onLanguageChanged() {
    setToggleIcon("btnBuildingHide", "btnShowCastle.png");
    setToggleIcon("btnDominionHide", "dominionVisible.png");
    setToggleIcon("btnDistrictLineHide", "btnShowWorldArea.png");
}

void DominionWar::setToggleIcon(const std::string& button, const std::string& texture) {
    if (auto b = child(button))
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(b->getChildByName("icon")))
            icon->loadTexture(ViewLang::getTex(texture));
}

void DominionWar::setTitle(const std::string& text) {
    if (auto label = child<ui::Text>(nodes::DominionWar::labTitle)) label->setString(text);
}

// ---- the overview ----

void DominionWar::frameTouchBegan(int d, engine::Vec2 at) {
    const auto first = frames_.find(1);
    const auto it = frames_.find(d);
    if (first == frames_.end() || it == frames_.end()) return;
    // A touch in the corners of the rectangle, outside the diamond, is ignored. As pressed_ is
    // then not set, the matching end or cancel does nothing either.
    if (!dominion::insideFrameDiamond(at, first->second->getContentSize())) return;
    pressed_[d] = true;
    pressedAt_[d] = at;
    it->second->setColor(dominion::kPressedTint);
}

void DominionWar::frameTouchEnded(int d, engine::Vec2 at) {
    const auto it = frames_.find(d);
    if (it == frames_.end() || !pressed_[d]) return;
    pressed_[d] = false;
    const engine::Vec2 from = pressedAt_[d];
    const auto* district = dominion::district(d);
    // Up to 20 units of movement on each axis still count as a tap: a shift of (15, -20) opens the
    // district, while (21, 0) just restores the tint. Both points are in the frame's own
    // coordinates.
    if (std::abs(at.x - from.x) <= 20 && std::abs(at.y - from.y) <= 20) {
        UtilTools::playSoundByName("click");
        it->second->setColor(district->tapTint);
        showDistrict(d);
    } else {
        it->second->setColor(district->tint);
    }
}

// A touch taken away restores the tint and opens nothing, however short it was.
void DominionWar::frameTouchCancelled(int d) {
    const auto it = frames_.find(d);
    if (it == frames_.end() || !pressed_[d]) return;
    pressed_[d] = false;
    it->second->setColor(dominion::district(d)->tint);
}

void DominionWar::toggleTerritory() {
    if (!territoryDrawn_) return;
    dominionVisible_ = !dominionVisible_;
    // Only cells recorded by drawOverviewTerritory are switched, so cells that no guild covers
    // stay hidden.
    for (auto& cell : visibleBigTile_) cell->setVisible(dominionVisible_);
    setToggleIcon("btnDominionHide", dominionVisible_ ? "dominionVisible.png" : "dominionVisible2.png");
}

void DominionWar::toggleFrames() {
    bool hidden = false;
    for (auto& [d, frame] : frames_) {
        // Opacity is flipped rather than visibility, which leaves the castles and territory inside
        // the frames on screen. The frames change together, so the last one visited can decide the
        // icon.
        frame->setOpacity(frame->getOpacity() == 0 ? 255 : 0);
        hidden = frame->getOpacity() == 0;
    }
    setToggleIcon("btnDistrictLineHide", hidden ? "btnShowWorldArea2.png" : "btnShowWorldArea.png");
}

// Places the own, leader and member bubbles on the overview. It runs from init and again whenever
// a base has moved, so member bubbles are thrown away and rebuilt each time.
void DominionWar::placeOverviewBubbles() {
    if (!ownBubble_) return;
    for (auto& b : memberBubbles_) b->removeFromParent();
    memberBubbles_.clear();
    auto& player = Player::instance();
    const auto& c = player.charInfo;
    if (!c) return;
    ownBubble_->setPosition(dominion::overviewPoint(c->basex(), c->basey()));
    // The tag test keeps a refresh from adding a second shake on top of the first. The turns add
    // up to 10 - 20 + 20 - 10 = 0, so the bubble ends each round upright and does not drift.
    if (!ownBubble_->getActionByTag(kShakeAction)) {
        auto shake = engine::RepeatForever::create(engine::Sequence::create(
            engine::RotateBy::create(0.1f, 10), engine::RotateBy::create(0.1f, -20), engine::RotateBy::create(0.1f, 20),
            engine::RotateBy::create(0.1f, -10), engine::DelayTime::create(5)));
        shake->setTag(kShakeAction);
        ownBubble_->runAction(shake);
    }
    const auto& guild = player.guildInfo;
    const auto& full = guild.fullInfo();
    const int leaderId = full ? full->ownerhumanid() : 0;
    // If the player leads the guild there is no separate leader bubble, since the green one
    // already marks that base.
    const GuildMemberPtr leader = full && leaderId != c->cid() ? guild.getMember(leaderId) : nullptr;
    leaderBubble_->setVisible(leader && hasBase(*leader));
    // Visible implies that a leader was found and has a base, so reading the position is allowed
    // here.
    if (leaderBubble_->isVisible()) leaderBubble_->setPosition(dominion::overviewPoint(leader->x(), leader->y()));
    if (const auto* members = guild.getAllMembers())
        for (const auto& m : *members) {
            // The player and the leader have larger bubbles of their own and are left out of the
            // small ones.
            if (m.playerid() == c->cid() || (full && m.playerid() == leaderId) || !hasBase(m)) continue;
            auto bubble = frameSprite("bubble_yellow.png");
            bubble->setAnchorPoint({0.5f, 0});
            bubble->setScale(0.15f);
            bubble->setPosition(dominion::overviewPoint(m.x(), m.y()));
            memberBubbles_.push_back(bubble);
        }
    // The sort must come before the bubbles are added, because all share the same layer and their
    // order of adding decides which is in front.
    byFallingY(memberBubbles_);
    auto inner = scroll_->getInnerContainer();
    for (auto& b : memberBubbles_) {
        b->setVisible(district_ == 0);  // the district view dims the overview without them
        inner->addChild(b, 18);
    }
}

void DominionWar::gotoNineDistrict() {
    if (animation_ || !subArea_) return;
    dim_->setVisible(false);
    for (auto& b : memberBubbles_) b->setVisible(true);
    for (NodeName name : {nodes::DominionWar::buttonBack, nodes::DominionWar::btnBuildingHide})
        if (auto n = child(name)) n->setVisible(false);
    for (NodeName name : {nodes::DominionWar::btnDominionHide, nodes::DominionWar::btnDistrictLineHide})
        if (auto n = child(name)) n->setVisible(true);
    // From here on, handlers that test district_ ignore answers meant for a district that was open
    // before.
    district_ = 0;
    scroll2_->setVisible(false);
    // Troop lines are not removed here. They stay under the hidden scroll view, and the next
    // onGetEmpireTroops call drops those that no longer belong.
    clearDistrict();
    // The updating_ flag pairs this with scheduleUpdate in showDistrict, so the dots are moved
    // just while a district is open.
    if (updating_) unscheduleUpdate();
    updating_ = false;
    setTitle(TT(txt::dominion::DominionMap).text());
}

// ---- the district view ----

void DominionWar::clearDistrict() {
    for (auto& b : districtBubbles_) b->removeFromParent();
    districtBubbles_.clear();
    // Labels, stage texts and titles are children of the symbol and go with it.
    for (auto& m : districtMarks_) m.symbol->removeFromParent();
    districtMarks_.clear();
}

// Opens a district from the overview or directly in place of another. Ids without a district entry
// are ignored.
void DominionWar::showDistrict(int id) {
    const auto* district = dominion::district(id);
    if (animation_ || !subArea_ || !district) return;
    // When one district replaces another the update is already scheduled and must not be scheduled
    // twice.
    if (!updating_) scheduleUpdate();
    updating_ = true;
    for (NodeName name : {nodes::DominionWar::buttonBack, nodes::DominionWar::btnBuildingHide})
        if (auto n = child(name)) n->setVisible(true);
    for (NodeName name : {nodes::DominionWar::btnDominionHide, nodes::DominionWar::btnDistrictLineHide})
        if (auto n = child(name)) n->setVisible(false);
    scroll_->jumpToPercentHorizontal(district->scrollPercent);
    dim_->setVisible(true);
    for (auto& b : memberBubbles_) b->setVisible(false);
    subArea_->loadTexture(fmt::format("worldArea{}.png", id), ui::ImageSource::File);
    scroll2_->setVisible(true);
    scroll2_->jumpToPercentHorizontal(50);
    // Set before the drawing calls below, as each of them reads district_ to choose what to draw.
    district_ = id;
    clearDistrict();
    drawDistrictTerritory();
    makeDistrictCastles();
    // The last data drawn again for this district: the lines of another district go.
    const auto last = empireLineData_;
    // The pointers refer to the copy in last. onGetEmpireTroops empties empireLineData_ before it
    // reads them, so pointers into the member itself would dangle.
    std::vector<const proto::TroopLineProto*> lines;
    for (const auto& l : last) lines.push_back(&l);
    onGetEmpireTroops(lines);
    refreshDistrictBubble();
    setTitle(dominion::districtName(id));
    // What is on screen now comes from cached data; these requests fetch the current troop lines
    // and the attack stage of each castle in the district.
    ProtoBuilder::sendC2SGetEmpireTroopsOnMap();
    for (const Castle& c : dominion::castlesOfDistrict(id)) ProtoBuilder::sendC2SGetNodeDetailedInfo(c.x, c.y);
}

void DominionWar::drawDistrictTerritory() {
    // Cells are shared by all districts, so the previous district's colours and outline pieces
    // have to go first.
    for (auto& cell : gridCells_) cell->setVisible(false);
    for (auto& [n, pieces] : outlines_)
        for (auto& p : pieces) p->removeFromParent();
    outlines_.clear();
    for (const auto& [guild, districts] : curOccupiedStatus_) {
        const auto places = districts.find(district_);
        if (places == districts.end() || places->second.empty()) continue;
        const auto colour = guild2Color_.find(guild);
        const engine::Color3B tint = colour != guild2Color_.end() ? dominion::colourOf(colour->second)
                                                                  : engine::Color3B::white();
        const auto cells = dominion::gridCells(dominion::territoryRows(places->second));
        for (const auto& [i, k] : cells) {
            // Row i and column k give the index directly: (2, 3) is cell 23 at index 22.
            auto& cell = gridCells_[static_cast<std::size_t>(10 * i + k - 1)];
            cell->setColor(tint);
            cell->setVisible(true);
        }
        for (const auto& [i, k] : cells) {
            const int n = 10 * i + k;
            auto& cell = gridCells_[static_cast<std::size_t>(n - 1)];
            for (auto& p : outlines_[n]) p->removeFromParent();
            outlines_[n].clear();
            // Each side pairs the neighbour's offset with the edge picture and its spot on the
            // cell.
            const struct {
                int di, dk;
                const char* piece;
                engine::Vec2 at;
            } sides[] = {{-1, 0, "smallWorldMaskSide2.png", {39, 64}},
                         {1, 0, "smallWorldMaskSide2.png", {121, 22}},
                         {0, -1, "smallWorldMaskSide1.png", {40, 22}},
                         {0, 1, "smallWorldMaskSide1.png", {121, 62}}};
            for (const auto& s : sides) {
                // An edge is drawn where the neighbour is not in the same guild's territory. A
                // lone cell gets four pieces, while two neighbouring cells get three each and stay
                // open between them. Two guilds that touch each draw their own edge.
                if (cells.count({i + s.di, k + s.dk})) continue;
                auto piece = frameSprite(s.piece);
                piece->setPosition(s.at);
                piece->setColor(tint);
                // The pieces are children of the cell, so their positions are relative to it. They
                // are also listed in outlines_, because hiding a cell does not remove them.
                cell->addChild(piece);
                outlines_[n].push_back(piece);
            }
        }
    }
}

void DominionWar::makeDistrictCastles() {
    const int own = ownGuild();
    for (const Castle& c : dominion::castlesOfDistrict(district_)) {
        Mark mark;
        mark.castleId = c.id;
        mark.symbol = ui::ImageView::create(symbolOf(c.type), ui::ImageSource::Frame);
        mark.symbol->setAnchorPoint({0.5f, 0.1f});
        mark.symbol->setPosition(dominion::districtPoint(c.x, c.y, district_));
        // The castle toggle carries over from one district to the next.
        mark.symbol->setVisible(isBuildingVisible_);
        const int id = c.id;
        // The default click sound is off because tapCastle plays it. The id is captured by value,
        // as the castle reference belongs to the loop.
        korvane::onTap(*mark.symbol, [this, id] { tapCastle(id); }, {.clickSound = false});
        const int holder = holderOf(c.id);
        // An unheld castle skips the lookup and goes straight to the end iterator, which the next
        // line treats as having no colour.
        const auto colour = holder > 0 ? guild2Color_.find(holder) : guild2Color_.end();
        const engine::Color4B textColour = colour != guild2Color_.end() ? withAlpha(dominion::colourOf(colour->second))
                                                                        : engine::Color4B{};
        const engine::Size s = mark.symbol->getContentSize();
        mark.label = ui::Text::create("Lv" + std::to_string(c.openLevel) + " " + c.name, "", 22);
        mark.label->setTextColor(textColour);
        mark.label->enableOutline({0, 0, 0, 255}, 2);
        mark.label->setPosition({s.width / 2, -14});
        mark.symbol->addChild(mark.label);
        // The stage text starts empty and is filled by onGetMapNodeFullInfo when the castle's
        // details arrive.
        mark.stage = ui::Text::create("", "", 20);
        mark.stage->setTextColor(textColour);
        mark.stage->enableOutline({0, 0, 0, 255}, 2);
        mark.stage->setPosition({s.width / 2, -40});
        mark.symbol->addChild(mark.stage);
        if (holder > 0) {
            // Symbols are unscaled here, so the scale is not divided as in init. 1.68 and 1.2 are
            // 1.2 times the overview's 1.4 and 1.
            mark.title = makeTitle(holder, holder == own ? 1.68f : 1.2f, 5);
            mark.title->setPosition({s.width / 2, s.height + 20 + 16});
            mark.symbol->addChild(mark.title, 1);
        }
        subArea_->addChild(mark.symbol, 4);
        districtMarks_.push_back(std::move(mark));
    }
}

void DominionWar::toggleCastles() {
    for (auto& m : districtMarks_) {
        m.symbol->setVisible(!m.symbol->isVisible());
        // New marks all start from isBuildingVisible_, so they stay in step and the last one gives
        // the shared state. Without marks the state does not change.
        isBuildingVisible_ = m.symbol->isVisible();
    }
    setToggleIcon("btnBuildingHide", isBuildingVisible_ ? "btnShowCastle.png" : "btnShowCastle2.png");
}

// Centres the game world on a tile and closes all layers. As this view is a layer itself, callers
// do nothing more with it after the call.
void DominionWar::goTo(int x, int y) {
    if (auto world = std::dynamic_pointer_cast<GameWorldViews>(LayerManager::live("GameWorldLayer")))
        world->gotoTile(x, y);
    else engine::log().warn("DominionWar: no game world to centre on ({}, {})", x, y);
    LayerManager::removeAllLayers();
}

void DominionWar::tapDistrict(engine::Vec2 at) {
    if (animation_ || district_ == 0) return;
    // The toggle is passed along because a tap may be read differently when the castles are
    // hidden. A tap without a target does nothing.
    if (const auto target = dominion::districtTap(at, district_, isBuildingVisible_)) goTo(target->x, target->y);
}

void DominionWar::tapCastle(int castleId) {
    if (animation_) return;
    for (const Castle& c : dominion::castles())
        if (c.id == castleId) {
            UtilTools::playSoundByName("click");
            goTo(c.x, c.y);
            return;
        }
}

void DominionWar::refreshDistrictBubble() {
    for (auto& b : districtBubbles_) b->removeFromParent();
    districtBubbles_.clear();
    const auto& c = Player::instance().charInfo;
    // This test comes after the old bubbles are removed, so a call without an open district still
    // clears them.
    if (district_ == 0 || !c || !subArea_) return;
    const auto bubbleAt = [this](const char* picture, float scale, int x, int y) {
        // A position in no district gives an empty result, which compares unequal to any district
        // number, so that base gets no bubble.
        if (UtilTools::getPositionDistrictId(x, y) != district_) return;
        auto bubble = frameSprite(picture);
        bubble->setAnchorPoint({0.5f, 0});
        bubble->setScale(scale);
        bubble->setPosition(dominion::districtPoint(x, y, district_));
        districtBubbles_.push_back(bubble);
    };
    if (c->guildid() > 0) {
        const auto& guild = Player::instance().guildInfo;
        const int leaderId = guild.fullInfo() ? guild.fullInfo()->ownerhumanid() : 0;
        if (const auto* members = guild.getAllMembers())
            for (const auto& m : *members) {
                // The leader's bubble is larger, also when the leader is the player.
                const float scale = m.playerid() == leaderId ? 0.4f : 0.3f;
                // The own base from the player's record, which follows a move before the member record does.
                if (m.playerid() == c->cid()) bubbleAt("bubble_green.png", scale, c->basex(), c->basey());
                else if (hasBase(m)) bubbleAt("bubble_yellow.png", scale, m.x(), m.y());
            }
    } else {
        bubbleAt("bubble_green.png", 0.3f, c->basex(), c->basey());
    }
    byFallingY(districtBubbles_);
    for (auto& b : districtBubbles_) subArea_->addChild(b, 5);
}

// Sends requests and draws nothing itself; the redraw follows when the answers arrive. The troop
// request goes out even from the overview, which keeps empireLineData_ current for the next
// district opened.
void DominionWar::onBroadcastChangedEmpireNodeIds() {
    ProtoBuilder::sendC2SGetEmpireTroopsOnMap();
    if (district_ == 0) return;
    for (const Castle& c : dominion::castlesOfDistrict(district_)) ProtoBuilder::sendC2SGetNodeDetailedInfo(c.x, c.y);
}

void DominionWar::onGetMapNodeFullInfo(const proto::MapNodeDetailProto& detail) {
    if (district_ == 0) return;
    for (auto& m : districtMarks_) {
        const auto castle = dominion::castleAt(detail.x(), detail.y());
        // An answer for a castle of another district, such as one arriving after a switch, matches
        // no mark and is dropped.
        if (!castle || castle->id != m.castleId) continue;
        if (detail.castleid() == dominion::kSuperCastle) {
            m.stage->setString("");
        } else if (detail.has_specialnodeinfo()) {
            m.stage->setString(TT(txt::dominion::AttackStage).text() + "[" +
                               std::to_string(detail.specialnodeinfo().attackstage()) + "]");
        }
        return;
    }
}

void DominionWar::onGetEmpireTroops(const std::vector<const proto::TroopLineProto*>& lines) {
    // The lines are copied into the member, so the caller's messages may go away after the call.
    // Null entries are skipped.
    empireLineData_.clear();
    for (const auto* l : lines)
        if (l) empireLineData_.push_back(*l);
    if (!subArea_) return;
    const auto& c = Player::instance().charInfo;
    const std::int64_t cid = c ? c->cid() : 0;
    const int own = ownGuild();
    std::set<dominion::LineKey> seen;
    for (const auto& l : empireLineData_) {
        // With no district open nothing is marked as seen, so the sweep at the end removes all
        // lines.
        if (district_ == 0 || !dominion::drawnIn(l, district_)) continue;
        const dominion::LineKey key = dominion::lineKey(l, district_);
        // A line already on screen is recognised by its key and keeps its sprites and positions,
        // so fresh data does not make its dots jump back to the start.
        if (!districtLines_.count(key)) {
            auto plan = dominion::planLine(l, district_, cid, own);
            if (!plan) continue;
            Line line;
            for (const engine::Vec2& p : plan->dots) {
                auto dot = frameSprite(plan->frame);
                dot->setPosition(p);
                dot->setRotation(plan->rotation);
                if (dotBatch_) dotBatch_->addChild(dot, 0);
                line.dots.push_back(dot);
            }
            // The positions must be copied before the plan is moved on the next line. line.at then
            // changes with each update, while the plan stays as made.
            line.at = plan->dots;
            line.plan = std::move(*plan);
            districtLines_.emplace(key, std::move(line));
        }
        seen.insert(key);
    }
    // Lines not seen in this data have ended or belong to another district. Their sprites are
    // removed first, and erase returns the next iterator so the loop can go on.
    for (auto it = districtLines_.begin(); it != districtLines_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        for (auto& dot : it->second.dots) dot->removeFromParent();
        it = districtLines_.erase(it);
    }
}

// Moves the dots one step per frame; the elapsed time is not used.
void DominionWar::update(float) {
    for (auto& [key, line] : districtLines_) {
        if (line.at.empty()) continue;
        const engine::Vec2 d = line.at.back() - line.plan.start;
        // Squared lengths are compared to avoid a root. When the last dot has run past the line's
        // span, its sprite moves to the front of the list, turning A, B, C into C, A, B. The test
        // has to come before advanceDots, which changes the positions it reads.
        if (d.x * d.x + d.y * d.y > line.plan.span2)
            std::rotate(line.dots.rbegin(), line.dots.rbegin() + 1, line.dots.rend());
        dominion::advanceDots(line.at, line.plan);
        for (std::size_t i = 0; i < line.dots.size() && i < line.at.size(); ++i) line.dots[i]->setPosition(line.at[i]);
    }
}

// ---- the move-base check ----

void DominionWar::locationCheck() {
    const auto& c = Player::instance().charInfo;
    if (!c) return;
    const auto district = UtilTools::getPositionDistrictId(c->basex(), c->basey());
    if (!district) return;
    // No text for this level and district means there is nothing to suggest, and no box opens.
    const auto message = dominion::moveBaseText(c->lv(), *district);
    if (!message) return;
    // The tip is dropped, not postponed, while the guide is busy.
    if (ViewHooks::instance().guideBusy()) return;
    auto box = std::dynamic_pointer_cast<MessageBox>(LayerManager::createModal(
        "Popup11",
        engine::Value::record({{"str", engine::Value(TT(*message).text())}, {"btnVisible", engine::Value(true)}})));
    if (!box) return;
    if (box->btnQuit) box->btnQuit->setTitleText(TT(txt::dominion::Later).text());
    const dominion::MoveOffer offer = dominion::moveOffer(
        *c, PlayerRules::getItemNum(Player::instance(), dominion::kMoveItem));
    // With nothing to offer, the box remains as a plain message with its quit button renamed.
    if (offer == dominion::MoveOffer::None) return;
    if (box->btnSure) box->btnSure->setTitleText(TT(dominion::offerTitle(offer)).text());
    // The offer is fixed when the box opens, so the action matches the button's title. The player
    // record is read again at the tap, because troops may have left meanwhile. The callback does
    // not capture this view and so does not depend on it staying open.
    box->setSureCall([offer] {
        const auto& info = Player::instance().charInfo;
        if (!info) return;
        // The free move is tested first and goes out even with troops away; the two paths that use
        // an item ask for the troops to be recalled.
        if (offer == dominion::MoveOffer::Free) {
            ProtoBuilder::sendC2SFreeMoveBase();
        } else if (dominion::troopsOut(*info)) {
            LayerManager::createNotice({TT(txt::dominion::RecallTroopsMovingBase)});
        } else if (offer == dominion::MoveOffer::UseItem) {
            ProtoBuilder::sendC2SUseItem(dominion::kMoveItem, 1);
        } else {
            ProtoBuilder::sendC2SBuyAndUseItem(dominion::kMoveItemShopRef, dominion::kMoveItem, 1);
        }
    });
}

// ---- the guide's tour ----

int DominionWar::runGuideAnimation108() {
    if (!scroll_) return 10;
    scroll_->jumpToPercentBothDirection({50, 50});
    const engine::Size screen = ViewsHelper::screenSize();
    // Stops are container positions counted from half the screen size, so they adapt to the
    // screen: at a width of 1600, cx - 884 is -84.
    const float cx = screen.width / 2, cy = screen.height / 2;
    struct Step {
        bool move;
        engine::Vec2 to;
        float wait;
        std::vector<int> castles;
    };
    // The stops name castles 1 to 37 once each, starting with 37 without moving the map.
    const std::vector<Step> steps = {
        {false, {}, 0.1f, {37}},
        {true, {cx - 884, cy - 983}, 0.3f, {26, 28, 36, 27, 25}},
        {true, {cx - 437, cy - 779}, 0.1f, {12, 11, 10, 9}},
        {true, {cx - 844, cy - 576}, 0.3f, {22, 23, 34, 21, 24}},
        {true, {cx - 1249, 0}, 0.1f, {1, 2, 3, 4}},
        {true, {cx - 1654, 0}, 0.3f, {17, 18, 33, 19, 20}},
        {true, {cx - 2059, cy - 779}, 0.1f, {5, 6, 7, 8}},
        {true, {cx - 1658, cy - 983}, 0.3f, {29, 30, 35, 31, 32}},
        {true, {cx - 1251, screen.height - 1500}, 0.1f, {13, 14, 15, 16}},
    };
    std::vector<engine::FiniteActionPtr> seq;
    auto* inner = scroll_->getInnerContainer();
    // The move runs on the container while the sequence runs on this view, so a callback starts it
    // and the sequence goes on at once. With a wait of 0.1 the first castle is tinted after 0.2
    // seconds, while the 0.3 second move is still under way. The target is captured by value
    // because steps is gone by then.
    for (const Step& s : steps) {
        if (s.move)
            seq.push_back(
                engine::CallFunc::create([inner, to = s.to] { inner->runAction(engine::MoveTo::create(0.3f, to)); }));
        seq.push_back(engine::DelayTime::create(s.wait));
        for (int id : s.castles) {
            seq.push_back(engine::DelayTime::create(0.1f));
            // A castle without a mark is skipped, but its delay still passes, so the rhythm of the
            // tour is unchanged.
            seq.push_back(engine::CallFunc::create([this, id] {
                if (const auto it = overviewMarks_.find(id); it != overviewMarks_.end())
                    it->second.symbol->runAction(engine::TintTo::create(0.2f, kTourTint));
            }));
        }
        seq.push_back(engine::DelayTime::create(0.3f));
    }
    // At the end every overview cell is shown, whoever holds it. Opacity 0 is set first so that
    // the fade starts from clear and not from the resting value.
    seq.push_back(engine::CallFunc::create([this] {
        for (auto& [d, cells] : cells_)
            for (auto& cell : cells) {
                cell->setVisible(true);
                cell->setOpacity(0);
                cell->setColor(kTourCells);
                cell->runAction(engine::FadeTo::create(1.5f, kCellOpacity));
            }
    }));
    // The fades run on the cells, so this delay makes the sequence last until they finish.
    // Together the steps take 1.7 of waits, 3.7 for the castles and 2.7 of pauses, 8.1 seconds in
    // all; with this 1.5 the tour ends at 9.6, below the 10 returned.
    seq.push_back(engine::DelayTime::create(1.5f));
    runAction(engine::Sequence::create(std::move(seq)));
    return 10;
}

// ---- colours ----

std::map<int, int> DominionWar::storedColours() const {
    // Reads the same key that saveColours writes, so readColours and writeColours must agree on
    // the text format.
    return dominion::readColours(engine::UserDefault::instance().getStringForKey(_KK("guild2Color")));
}

void DominionWar::saveColours() const {
    engine::UserDefault::instance().setStringForKey(_KK("guild2Color"), dominion::writeColours(guild2Color_));
}

// ---- what the views show ----

engine::NodePtr DominionWar::overviewCell(int d, int cell) const {
    // Cell numbers count from 1. An unknown district or a number outside the list gives null, and
    // the other lookups below treat their arguments the same way.
    const auto it = cells_.find(d);
    if (it == cells_.end() || cell < 1 || cell > static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(cell - 1)];
}

engine::NodePtr DominionWar::frame(int d) const {
    const auto it = frames_.find(d);
    return it != frames_.end() ? it->second : nullptr;
}

engine::NodePtr DominionWar::gridCell(int n) const {
    return n >= 1 && n <= static_cast<int>(gridCells_.size()) ? gridCells_[static_cast<std::size_t>(n - 1)] : nullptr;
}

engine::NodePtr DominionWar::castleMark(int castleId) const {
    const auto it = overviewMarks_.find(castleId);
    return it != overviewMarks_.end() ? it->second.symbol : nullptr;
}

engine::NodePtr DominionWar::castleSymbol(int castleId) const {
    // Searches the open district's marks, so it gives null for castles elsewhere and for all
    // castles in the overview. castleMark answers for the overview.
    for (const auto& m : districtMarks_)
        if (m.castleId == castleId) return m.symbol;
    return nullptr;
}

std::string DominionWar::stageText(int castleId) const {
    for (const auto& m : districtMarks_)
        if (m.castleId == castleId) return m.stage->getString();
    return {};
}

std::vector<engine::NodePtr> DominionWar::outline(int n) const {
    const auto it = outlines_.find(n);
    return it != outlines_.end() ? it->second : std::vector<engine::NodePtr>{};
}

// ---- events ----

void DominionWar::onTroopsEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    // The troop lines may come as one list argument or as separate arguments; both forms end up in
    // list.
    const engine::ValueList& list = a.size() == 1 && a[0].isList() ? a[0].asList() : a;
    std::vector<const proto::TroopLineProto*> lines;
    for (const auto& v : list)
        if (auto m = v.messageAs<proto::TroopLineProto>()) lines.push_back(m.get());
    onGetEmpireTroops(lines);
}

void DominionWar::onBaseMovedEvent(EventDispatcher&, const EventDispatcher::Args&) { placeOverviewBubbles(); }

void DominionWar::onGuildMemberEvent(EventDispatcher&, const EventDispatcher::Args&) { refreshDistrictBubble(); }

void DominionWar::onBroadcastEvent(EventDispatcher&, const EventDispatcher::Args&) {
    onBroadcastChangedEmpireNodeIds();
}

void DominionWar::onNodeEvent(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.empty()) return;
    // An argument that is not a node detail message is ignored.
    if (auto m = a[0].messageAs<proto::MapNodeDetailProto>()) onGetMapNodeFullInfo(*m);
}

}  // namespace korvane
