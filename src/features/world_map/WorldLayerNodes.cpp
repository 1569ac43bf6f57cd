// The world map view's display of cells: base, NPC city and mine nodes (bases and NPC cities from the view's
// pool), their titles, the march lines handed to the painter and the marks of the own troops' targets.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/ObjectCachePool.h"

namespace korvane {

namespace {

constexpr float kTitleHeight = 40;

// The text starts empty and is filled in later, by setTitleNameAndLv for bases and NPC cities and
// by createMineNode for mines.
std::shared_ptr<engine::Label> titleLabel(const std::string& name, float size) {
    auto l = engine::Label::createWithSystemFont("", size);
    l->setName(name);
    return l;
}

// Name plate and level badge: the name centred in the plate, the level badge at the plate's left end.
engine::NodePtr createNodeTitle1(const std::string& levelBg) {
    auto title = engine::Node::create();
    title->setName("title");
    auto nameBg = engine::Scale9Sprite::createWithSpriteFrameName("gNameBg.png", {10, 10, 148, 30});
    nameBg->setName("nameBg");
    title->addChild(nameBg);
    title->addChild(titleLabel("name", 22));
    auto lvBg = engine::Sprite::createWithSpriteFrameName(levelBg);
    lvBg->setName("lvBg");
    // The badge is drawn over the plate and the number over the badge, as the two overlap at the
    // plate's left end.
    title->addChild(lvBg, 1);
    title->addChild(titleLabel("lv", 20), 2);
    return title;
}

// Sets both texts and then lays the plate out around them. With a name 100 wide and a badge 40
// wide the plate becomes 160, the name moves to x 20 to make room and the badge sits on the left
// edge at -80.
void setTitleNameAndLv(engine::Node& title, const std::string& name, const std::string& level) {
    auto nameBg = title.getChildByName("nameBg");
    auto nameLab = std::dynamic_pointer_cast<engine::Label>(title.getChildByName("name"));
    auto lvBg = title.getChildByName("lvBg");
    auto lvLab = std::dynamic_pointer_cast<engine::Label>(title.getChildByName("lv"));
    // All four parts are needed for the layout, so a title that lacks one is left untouched.
    if (!nameBg || !nameLab || !lvBg || !lvLab) return;
    nameLab->setString(name);
    lvLab->setString(level);
    // Read after setString, because the label's width changes with its text.
    const float w = nameLab->getContentSize().width + lvBg->getContentSize().width;
    nameBg->setContentSize({w + 20, kTitleHeight});
    nameLab->setPosition(lvBg->getContentSize().width / 2, 0);
    lvBg->setPosition(-(w + 20) / 2, 0);
    lvLab->setPosition(lvBg->getPosition());
}

// Compares the fields that decide whether refreshCell updates a base. When they are all equal,
// refreshCell keeps the old record and asks for no new title, so a field that the display starts
// to use has to be added here too.
bool sameBase(const proto::MapNodeProto& a, const proto::MapNodeProto& b) {
    return a.playername() == b.playername() && a.playerlevel() == b.playerlevel() &&
           a.playerprosperity() == b.playerprosperity() && a.playertotalprosperity() == b.playertotalprosperity() &&
           a.isinnowarprotection() == b.isinnowarprotection();
}

bool hasCastleDisplay(int type) {
    return type == mdl::MapNodeType::EmpireMainBldg || type == mdl::MapNodeType::EmpireBuff1Bldg ||
           type == mdl::MapNodeType::EmpireBuff2Bldg || type == mdl::MapNodeType::EmpireBuff3Bldg;
}

// A range test, so it relies on all the mine kinds lying together between these two values in the
// enum.
bool isMineWorldLayerNodes(int type) {
    return type >= mdl::MapNodeType::IronMine && type <= mdl::MapNodeType::DiamondMine;
}

// Does nothing if the shield is already there, so runTitleRefresh can call it on every refresh
// without stacking shields.
void showProtection(engine::Node& base) {
    if (base.getChildByName("protectImg")) return;
    auto icon = base.getChildByName("icon");
    auto img = engine::Sprite::createWithSpriteFrameName("WorldProtect.png");
    img->setName("protectImg");
    // The same anchor as the base's icon in createPlayerBase, so that the shield is centred on the
    // picture.
    img->setAnchorPoint({0.5f, 0.3f});
    if (icon && img->getContentSize().width > 0)
        img->setScale(icon->getContentSize().width / img->getContentSize().width);
    base.addChild(img, 1);
}

void hideProtection(engine::Node& base) { base.removeChildByName("protectImg"); }

}  // namespace

// Makes a base with an empty title. The name, level and shield come later through runTitleRefresh,
// which lets the same node serve any player whose base is at this stage.
engine::NodePtr WorldLayerView::createPlayerBase(int stage) {
    auto node = engine::Node::create();
    node->setName("playerBase");
    node->setRotation3D({groundLayerRotateAngleInDegree, 0, 0});
    auto icon = engine::Sprite::createWithSpriteFrameName(world_map::basePicture(stage));
    icon->setName("icon");
    icon->setAnchorPoint({0.5f, 0.3f});
    node->addChild(icon);
    auto title = createNodeTitle1("gLevelBg.png");
    title->setPosition(0, icon->getContentSize().height / 2 + 40);
    node->addChild(title, 2);
    return node;
}

engine::NodePtr WorldLayerView::createNpcCityNode(const std::string& iconName) {
    auto node = engine::Node::create();
    node->setName("npcCity");
    node->setRotation3D({groundLayerRotateAngleInDegree, 0, 0});
    auto icon = engine::Sprite::createWithSpriteFrameName(iconName);
    icon->setName("icon");
    const float w = icon->getContentSize().width;
    // Small pictures are enlarged to a width of 250, so one 125 wide is doubled. Wider ones keep
    // their size, and a width of zero is left out to avoid dividing by it.
    if (w > 0 && w < 250) icon->setScale(250 / w);
    icon->setPosition(0, 40);
    node->addChild(icon);
    auto title = createNodeTitle1("gLevelBg_black.png");
    // Uses the scaled height, so the title clears an enlarged picture. A picture 120 high at scale
    // 2 puts the title at 40 + 120 = 160.
    title->setPosition(0, 40 + icon->getContentSize().height * icon->getScaleY() / 2);
    node->addChild(title, 2);
    return node;
}

// Returns null when the tile names no city or the city has no config row. The callers then leave
// the cell without a display.
engine::NodePtr WorldLayerView::getNpcCityNode(const proto::MapNodeProto& tile) {
    if (!tile.has_npccityid()) {
        engine::log().warn("getNpcCityNode tiledata.npcCityId is nil");
        return nullptr;
    }
    const auto* row = GCfg("NpcCity").byKey(static_cast<std::int64_t>(tile.npccityid()));
    if (!row) {
        engine::log().warn("getNpcCityNode cannot find config for {}", tile.npccityid());
        return nullptr;
    }
    const std::string icon = row->value("npcCityIcon", std::string());
    // The pool is asked by picture name, so cities with the same picture share nodes. Player bases
    // are asked for by their stage number instead.
    auto node = pool_->get(icon);
    if (!node) node = createNpcCityNode(icon);
    if (auto title = node->getChildByName("title")) {
        const auto level = row->contains("level") ? row->at("level").dump() : std::string();
        // Written for reused nodes too, because recycleMapNode leaves the old city's name and
        // level in place.
        setTitleNameAndLv(*title, row->value("name", std::string()), level);
    }
    return node;
}

// Mines don't go through the pool. Each is built from its kind and level, and its number is final,
// so there is no later title refresh.
engine::NodePtr WorldLayerView::createMineNode(const proto::MapNodeProto& tile) {
    const auto frame = world_map::mineFrame(tile.type(), world_map::mineBand(tile.prop()));
    auto node = engine::Node::create();
    node->setName(frame);
    node->setRotation3D({groundLayerRotateAngleInDegree, 0, 0});
    auto icon = engine::Sprite::createWithSpriteFrameName(frame);
    icon->setName("icon");
    node->addChild(icon);
    auto lvBg = engine::Sprite::createWithSpriteFrameName("gLevelBg.png");
    lvBg->setPosition(0, icon->getContentSize().height / 2);
    node->addChild(lvBg, 1);
    auto lv = titleLabel("lv", 20);
    lv->setString(std::to_string(tile.prop()));
    lv->setPosition(lvBg->getPosition());
    node->addChild(lv, 2);
    return node;
}

// Picks the display by the tile's type and returns null for types without one here. Castles aren't
// handled, as addCell sends them to getWorldCastleNode.
engine::NodePtr WorldLayerView::getCellRootNode(const proto::MapNodeProto& tile) {
    const int type = tile.type();
    if (isMineWorldLayerNodes(type)) return createMineNode(tile);
    if (type == mdl::MapNodeType::PlayerBase) {
        const int stage = world_map::baseStage(tile.playerlevel());
        auto node = pool_->get(std::int64_t(stage));
        if (!node) node = createPlayerBase(stage);
        // The title is queued and not written now, because runTitleRefresh needs the cell's root
        // node, which is set only after this method returns.
        requestUpdatePlayerBaseTitle(tile.x(), tile.y());
        return node;
    }
    if (type == mdl::MapNodeType::NpcCity) return getNpcCityNode(tile);
    return nullptr;
}

// Creates the cell for a tile and puts its display on the map. Tiles outside the map are refused
// before anything is stored.
void WorldLayerView::addCell(int x, int y, const std::shared_ptr<proto::MapNodeProto>& node) {
    if (!world_map::onMap(x, y)) {
        engine::log().warn("world map: no cell at ({}, {}), off the map", x, y);
        return;
    }
    // The cell gets its own copy, so later changes to the caller's message don't reach it.
    auto tiledata = std::make_shared<proto::MapNodeProto>(*node);
    auto [it, made] = cellCache_.try_emplace(world_map::cellKey(x, y));
    WorldCell& c = it->second;
    if (made) {
        c.x = x;
        c.y = y;
        c.type = node->type();
        c.prop = node->prop();
        c.tiledata = tiledata;
    }
    const auto* castle = GCfg("castleConfig").byKey(static_cast<std::int64_t>(world_map::cellKey(x, y)));
    // Must come before the display is built, since getWorldCastleNode uses the castleId to find
    // the name for its board.
    if (castle) c.castleId = castle->value("castleId", 0);
    // A castle type on a tile without a config row gets no display, and below no detail request
    // either.
    engine::NodePtr display = hasCastleDisplay(node->type()) ? (castle ? getWorldCastleNode(node->type(), c) : nullptr)
                                                             : getCellRootNode(*node);
    if (display) assembleCellRootNode(c, display);
    if (castle && hasCastleDisplay(node->type())) requestCastleDetail(c);
}

// Updates a cell that already exists and ignores tiles without one. What is redone depends on the
// kind: a base is compared field by field, NPC cities and mines are only built if their display is
// missing, and castles ask for their detail again.
void WorldLayerView::refreshCell(int x, int y, const std::shared_ptr<proto::MapNodeProto>& node) {
    WorldCell* c = cell(x, y);
    if (!c) return;
    const int type = node->type();
    if (type == mdl::MapNodeType::PlayerBase) {
        const int stage = world_map::baseStage(node->playerlevel());
        if (!c->rootNode) {
            c->tiledata = std::make_shared<proto::MapNodeProto>(*node);
            auto base = pool_->get(std::int64_t(stage));
            if (!base) base = createPlayerBase(stage);
            assembleCellRootNode(*c, base);
            requestUpdatePlayerBaseTitle(x, y);
        } else if (!c->tiledata || !sameBase(*c->tiledata, *node)) {
            const int oldStage = c->tiledata ? world_map::baseStage(c->tiledata->playerlevel()) : 0;
            // The picture depends on the stage, so the node is exchanged only when the stage
            // changes. A level gained within the same stage needs just a new title.
            if (oldStage != stage) {
                recycleMapNode(*c);
                auto base = pool_->get(std::int64_t(stage));
                if (!base) base = createPlayerBase(stage);
                assembleCellRootNode(*c, base);
            }
            // Replaced after the exchange, because the old stage is worked out from the old
            // record. The queued title refresh then reads the new one.
            c->tiledata = std::make_shared<proto::MapNodeProto>(*node);
            requestUpdatePlayerBaseTitle(x, y);
        }
    } else if (type == mdl::MapNodeType::NpcCity) {
        if (!c->rootNode)
            if (auto n = getNpcCityNode(*node)) assembleCellRootNode(*c, n);
    } else if (isMineWorldLayerNodes(type)) {
        if (!c->rootNode) assembleCellRootNode(*c, createMineNode(*c->tiledata));
    } else if (hasCastleDisplay(type)) {
        // Only the record is replaced here. The visible state follows when the detail arrives in
        // onNodeDetail.
        c->tiledata = std::make_shared<proto::MapNodeProto>(*node);
        if (GCfg("castleConfig").byKey(static_cast<std::int64_t>(world_map::cellKey(x, y)))) requestCastleDetail(*c);
    }
}

// Stores the node in the cell, places it on the background and adds the mark for a troop of the
// player's that is heading for or staying at this tile.
void WorldLayerView::assembleCellRootNode(WorldCell& c, engine::NodePtr node) {
    c.rootNode = node;
    const auto p = WorldMapBackground::tileToScreen(c.x, c.y);
    node->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    // Tiles with a smaller x + y are drawn in front: (100, 200) gets 1800 and (100, 201) gets
    // 1798.
    mapBackground->addChild(node, 2 * (1200 - c.x - c.y));
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    for (const auto& t : info->movingtroopsqueue().movingtroops())
        if (t.targetx() == c.x && t.targety() == c.y) {
            // A node built after the troop set out would otherwise have no mark, as the mark
            // belongs to the node. The first troop with this target decides it.
            createStatusImgAtNode(*node, t.status());
            setStatus();
            break;
        }
}

// Takes a cell's display off the map while the cell and its record stay. Bases and NPC cities go
// back to the pool, mines and castles are dropped and built anew when needed.
void WorldLayerView::recycleMapNode(WorldCell& c) {
    if (!c.tiledata || !c.rootNode) return;
    // The local pointer keeps the node alive after the cell has let go of it and it has left its
    // parent, until the pool takes it.
    auto node = std::move(c.rootNode);
    c.rootNode.reset();
    if (c.type == mdl::MapNodeType::PlayerBase) {
        // The shield, the troop mark and the texts belong to the old tile. They are removed so
        // that the next base using this node doesn't show them before its own title refresh.
        hideProtection(*node);
        node->removeChildByName("statusImg");
        if (auto title = node->getChildByName("title")) {
            for (const char* n : {"name", "lv"})
                if (auto l = std::dynamic_pointer_cast<engine::Label>(title->getChildByName(n))) l->setString("");
        }
        node->removeFromParent(false);
        pool_->recycle(node);
    } else if (c.type == mdl::MapNodeType::NpcCity) {
        node->removeChildByName("statusImg");
        node->removeFromParent(false);
        pool_->recycle(node);
    } else {
        node->removeFromParent();
    }
}

// Stores only the tile, not the cell or node. The cell is looked up again when the refresh runs,
// so one that has lost its display in the meantime is simply skipped.
void WorldLayerView::requestUpdatePlayerBaseTitle(int x, int y) { updateFunctionPool_.emplace_back(x, y); }

// Fills a base's title from its current record and sets or removes the shield, which makes a
// reused node match its new owner.
void WorldLayerView::runTitleRefresh(int x, int y) {
    const WorldCell* c = cell(x, y);
    if (!c || !c->tiledata || !c->rootNode || c->tiledata->type() != mdl::MapNodeType::PlayerBase) return;
    auto title = c->rootNode->getChildByName("title");
    if (!title || !title->getChildByName("nameBg")) return;
    setTitleNameAndLv(*title, c->tiledata->playername(), std::to_string(c->tiledata->playerlevel()));
    if (c->tiledata->isinnowarprotection()) showProtection(*c->rootNode);
    else hideProtection(*c->rootNode);
}

// Hands each march to the painter in the direction it is moving. Ids of 0 stand in while the
// player's own data isn't loaded.
void WorldLayerView::drawLinesPerFrame(const std::vector<std::shared_ptr<proto::TroopLineProto>>& lines) {
    const auto& info = Player::instance().charInfo;
    const int ownId = info ? info->cid() : 0, ownGuild = info ? info->guildid() : 0;
    for (const auto& line : lines) {
        const auto out = world_map::lineRunsOut(line->status());
        // A status without a direction has no line to draw.
        if (!out) continue;
        const auto start = WorldMapBackground::tileToScreen(line->startx(), line->starty());
        const auto target = WorldMapBackground::tileToScreen(line->targetx(), line->targety());
        const int color = world_map::lineColor(line->playerid(), line->guildid(), ownId, ownGuild);
        std::optional<std::string> name;
        if (line->has_name()) name = line->name();
        // A returning troop keeps its original start and target, so the two ends are swapped for
        // the way home.
        const MapPoint from = *out ? start : target, to = *out ? target : start;
        // The line's id goes along with each call. Times are converted from milliseconds to
        // seconds, so 5000 becomes 5.
        linePainter->drawDotted(line->uniqid(), world_map::takeOffPoint(from, to), to,
                                static_cast<double>(line->starttime()) / 1000,
                                static_cast<double>(line->endtime()) / 1000, name, color);
    }
}

void WorldLayerView::setStatus() {
    // All statuses are cleared first, so a tile that the troop has left doesn't keep an old one.
    for (auto& [key, c] : cellCache_) c.status.reset();
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    for (const auto& t : info->movingtroopsqueue().movingtroops())
        if (WorldCell* c = cell(t.targetx(), t.targety())) {
            c->isImg = true;
            c->status = t.status();
        }
}

// Makes the node's mark match the troop's status: a pulsing one for a troop on its way, a still
// one to the side for a troop that is collecting, and none for any other status or no status at
// all. An existing mark is changed, not added to.
void WorldLayerView::createStatusImgAtNode(engine::Node& node, std::optional<int> status) {
    const bool select = status == mdl::TroopStatus::OnWay2Target;
    const bool collect = status == mdl::TroopStatus::CollectingResource || status == mdl::TroopStatus::CollectFull;
    auto pulse = [](engine::Node& img) {
        // The two scales are absolute, so the pulse settles between 0.9 and 1.1 whatever scale the
        // mark had before.
        img.runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 0.9f))));
    };
    auto existing = std::dynamic_pointer_cast<engine::Sprite>(node.getChildByName("statusImg"));
    if (!existing) {
        if (!select && !collect) return;
        auto img = engine::Sprite::createWithSpriteFrameName(select ? "l_selectHold.png" : "l_blueHold.png");
        img->setName("statusImg");
        if (select) {
            const float w = img->getContentSize().width;
            img->setScale(w > 0 ? 1.2f * node.getContentSize().width / w : 0);
            pulse(*img);
        } else {
            img->setPosition(90, 0);
        }
        // Negative order puts the mark behind the node's picture.
        node.addChild(img, -1);
        return;
    }
    if (!select && !collect) {
        node.removeChildByName("statusImg");
        return;
    }
    existing->setSpriteFrame(select ? "l_selectHold.png" : "l_blueHold.png");
    // The old pulse has to end before either case. It would go on scaling the collecting mark, or
    // run alongside the new pulse.
    existing->stopAllActions();
    if (select) {
        // The mark may come from the collecting state, where it was moved 90 to the side.
        existing->setPosition(0, 0);
        pulse(*existing);
    } else {
        // The stopped pulse can leave the mark at any scale on its way, so it is set back to
        // normal size.
        existing->setScale(1);
        existing->setPosition(90, 0);
    }
}

}  // namespace korvane
