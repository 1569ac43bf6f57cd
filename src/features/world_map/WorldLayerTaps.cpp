// What a tap on a world tile opens: the castle panels, the base move, the mine card, another player's card
// or the NPC city card.
#include "engine/core/Log.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/SocialRequests.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane {

namespace {

void noticeWorldLayerTaps(int text, engine::NodePtr parent) {
    LayerManager::createNotice({TT(text), "word", std::move(parent)});
}

// The last castle row whose 3 x 3 square holds the tile.
const nlohmann::json* clickedCastle(int x, int y) {
    const nlohmann::json* found = nullptr;
    for (const auto& row : GCfg("castleConfig")) {
        // A row without coordinates falls back to -10 and so covers -11 to -9, which no tile on
        // the map can match, since tiles start at 0.
        const int cx = row.value("castleX", -10), cy = row.value("castleY", -10);
        // The search goes on after a hit, so where two squares overlap the later row wins. A
        // castle at (100, 200) takes taps from x 99 to 101 and y 199 to 201.
        if (x >= cx - 1 && x <= cx + 1 && y >= cy - 1 && y <= cy + 1) found = &row;
    }
    return found;
}

// Does nothing without a scene or a view. The name given here is what the getChildByName checks
// look for, so it must match the name they test, or a second card could open over the first.
void addToScene(const std::shared_ptr<ViewBase>& view, const std::string& name) {
    auto scene = LayerManager::getCurrentScene();
    if (!scene || !view) return;
    view->setName(name);
    scene->addChild(view, LayerManager::kModalZOrder);
}

}  // namespace

// The castle test comes first and reads the config, not the cell cache. A castle therefore reacts
// before its cell is loaded, and a tap on one of the eight tiles around its centre never offers a
// base move. After that the type of the cached cell decides.
void WorldLayerView::onTileClicked(int x, int y) {
    if (const auto* castle = clickedCastle(x, y)) {
        playSoundByName("click");
        // The castle's centre, not the tapped tile, is used from here on: a tap on (101, 199)
        // beside the castle at (100, 200) asks the server about (100, 200).
        const int cx = castle->value("castleX", 0), cy = castle->value("castleY", 0);
        const int type = castle->value("castleType", 0);
        if (type == mdl::CastleType::SuperCaslte) {
            const auto& info = Player::instance().charInfo;
            // Without the main building's info the status is unknown, so the tap gives the click
            // sound and opens nothing.
            if (!info || !info->has_empiremainbldginfo()) return;
            const auto& main = info->empiremainbldginfo();
            switch (main.status()) {
                case mdl::EmpireBldgStatus::Protected: LayerManager::createLayer("GuildWarLayer"); break;
                case mdl::EmpireBldgStatus::Preparing: {
                    const WorldCell* c = cell(cx, cy);
                    // The panel needs the castle's detail; without one the war panel stands in.
                    if (main.lastwinnerguildid() == info->guildid() && c && c->detail)
                        LayerManager::createLayer("SuperCastleLayer", nullptr,
                                                  engine::Value(engine::MessagePtr(c->detail)));
                    else LayerManager::createLayer("GuildWarLayer");
                    break;
                }
                // Any other status needs the castle's detail from the server. The flag and the
                // tile record which answer is awaited, and both are set before the request goes
                // out.
                default:
                    isWaitingToShowSuperCastleLayer_ = true;
                    waitedCastleTile_ = {cx, cy};
                    ProtoBuilder::sendC2SGetNodeDetailedInfo(cx, cy);
                    LayerManager::showLoading();
                    break;
            }
            return;
        }
        if (Global.isCastleEmpireWarOpen) {
            // Uses the same flag and tile as the super castle above, so there is one awaited
            // castle at a time and a later tap replaces an earlier one.
            isWaitingToShowSuperCastleLayer_ = true;
            waitedCastleTile_ = {cx, cy};
            ProtoBuilder::sendC2SGetNodeDetailedInfo(cx, cy);
        } else {
            noticeWorldLayerTaps(txt::worldview::CastleWarsClosed, shared_from_this());
        }
        return;
    }
    WorldCell* c = cell(x, y);
    // A tile with no cached cell is handled like free ground and leads to the base move question.
    if (!c || c->type == mdl::MapNodeType::FREE_SPACE) return moveBaseTo(x, y);
    // This range test relies on the enum order: each value from IronMine to DiamondMine is handled
    // as a mine, so a new type must not be placed between them unless it is one.
    if (c->type >= mdl::MapNodeType::IronMine && c->type <= mdl::MapNodeType::DiamondMine) {
        // The card takes its image from the root node's name, so a cell that has no node cannot
        // open one.
        if (!c->rootNode) return;
        playSoundByName("click");
        auto scene = LayerManager::getCurrentScene();
        // A card already in the scene blocks a second one.
        if (!scene || scene->getChildByName("TargetInfoLayer")) return;
        engine::Value args = engine::Value::record();
        args["x"] = x;
        args["y"] = y;
        args["type"] = c->type;
        args["prop"] = c->prop;
        args["image"] = c->rootNode->getName();
        addToScene(LayerManager::makeScreen("TargetInfoLayer", args), "TargetInfoLayer");
        return;
    }
    if (c->type == mdl::MapNodeType::PlayerBase) {
        playSoundByName("click");
        // The card does not open here. The player's data is requested first, and onOtherPlayerInfo
        // opens the card when the answer arrives.
        if (c->tiledata) requestToShowPlayerBriefInfoInWorldLayer(c->tiledata->playerid());
        return;
    }
    if (c->type == mdl::MapNodeType::NpcCity) {
        playSoundByName("click");
        engine::Value args = engine::Value::record();
        args["npcCityId"] = c->tiledata ? c->tiledata->npccityid() : 0;
        args["x"] = x;
        args["y"] = y;
        LayerManager::createLayer("NpcCityLayer", nullptr, args);
    }
}

// Only asks the question. The request is sent from confirmMoveBase once the player agrees, and a
// reserved tile is refused before any box appears.
void WorldLayerView::moveBaseTo(int x, int y) {
    playSoundByName("click");
    if (UtilTools::isTileReserved(x, y))
        return noticeWorldLayerTaps(txt::common::TileReservedBaseCannot, shared_from_this());
    const int items = PlayerRules::getItemNum(Player::instance(), world_map::kBaseMoveItem);
    std::string text;
    // For tile (12, 34) this gives "12,34" in English or when the player owns a move item;
    // otherwise a line break goes before the comma.
    const std::string place = std::to_string(x) + (UtilTools::language() == "en" || items > 0 ? "," : "\n,") +
                              std::to_string(y);
    // The wording tells the player what will be spent: the gold price when no move item is owned,
    // the item otherwise.
    if (items == 0)
        text = TF(txt::worldview::SpendGoldMoveBase, {world_map::kBaseMovePrice}).text() + place +
               TT(txt::worldview::Question).text();
    else text = TT(txt::worldview::UseBaseMoveItem).text() + place + TT(txt::worldview::Question).text();
    MessageBox::Params params;
    params.str = engine::Value(text);
    params.btnVisible = true;
    // The tile is captured by value, so the answer applies to the tile that was tapped even if the
    // map has moved since.
    params.sureCall = [this, x, y] { confirmMoveBase(x, y); };
    auto box = MessageBox::create(std::move(params));
    box->setName("Popup11");
    if (auto scene = LayerManager::getCurrentScene()) scene->addChild(box, LayerManager::kModalZOrder);
}

// Checks the tile again, because it may have become reserved while the box was open. Payment and
// marching troops are tested next, and only a move that passes all three reaches the server.
void WorldLayerView::confirmMoveBase(int x, int y) {
    if (UtilTools::isTileReserved(x, y))
        return noticeWorldLayerTaps(txt::common::BaseCannotMovedTile, shared_from_this());
    const auto& player = Player::instance();
    // Either means is enough: a player with one move item and no gold passes, and so does one with
    // exactly the price in gold and no item.
    const bool canPay = PlayerRules::getGold(player) >= world_map::kBaseMovePrice ||
                        PlayerRules::getItemNum(player, world_map::kBaseMoveItem) > 0;
    if (!canPay) {
        LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record());
        return;
    }
    if (player.charInfo && player.charInfo->movingtroopsqueue().movingtroops_size() > 0)
        return noticeWorldLayerTaps(txt::shop::TroopsOnMoveBase, shared_from_this());
    // The loading screen stays until the answer comes; onBaseMoved takes it down.
    LayerManager::showLoading();
    ProtoBuilder::sendC2SMovePlayerBase(x, y);
}

// Remembers whose answer is awaited. Asking for player 8 before the answer about player 7 has come
// replaces the id, so the answer about 7 is then ignored.
void WorldLayerView::requestToShowPlayerBriefInfoInWorldLayer(int playerId) {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGetOtherPlayerInfo(playerId);
    isSendC2SGetOtherPlayerInfo_ = true;
    waitedPlayerId_ = playerId;
}

void WorldLayerView::onOtherPlayerInfo(const proto::OtherPlayerInfoProto& info) {
    // Only the answer about the player asked for opens the card; another screen's answer leaves it waiting.
    if (!isSendC2SGetOtherPlayerInfo_ || info.id() != waitedPlayerId_) return;
    // Cleared at once, so a repeated answer for the same player does not open the card again.
    isSendC2SGetOtherPlayerInfo_ = false;
    engine::Value card = engine::Value::record();
    // The message arrives by reference, so the card gets its own copy that outlives this call.
    card["info"] = engine::Value(engine::MessagePtr(std::make_shared<proto::OtherPlayerInfoProto>(info)));
    WorldCell* found = nullptr;
    // The cache is keyed by tile, not by player, hence the search. If the base is not cached, the
    // card opens without x, y and tiledata.
    for (auto& [key, c] : cellCache_)
        if (c.tiledata && c.tiledata->type() == mdl::MapNodeType::PlayerBase && c.tiledata->playerid() == info.id()) {
            found = &c;
            break;
        }
    if (found) {
        card["x"] = found->x;
        card["y"] = found->y;
        // The cached tile takes over the fresh numbers before it is copied for the card, so the
        // map and the card show the same values.
        found->tiledata->set_playerlevel(info.level());
        found->tiledata->set_playerprosperity(info.curprosperity());
        found->tiledata->set_playertotalprosperity(info.totalprosperity());
        card["tiledata"] = engine::Value(engine::MessagePtr(std::make_shared<proto::MapNodeProto>(*found->tiledata)));
    }
    card["isInNoWarProtection"] = ownNoWarProtection();
    LayerManager::removeLoading();
    if (auto scene = LayerManager::getCurrentScene(); scene && !scene->getChildByName("PlayerScanPop"))
        addToScene(LayerManager::makeScreen("PlayerScanPop", card), "PlayerScanPop");
    if (found && found->tiledata->has_playerlevel()) {
        // Redraws the base with the numbers written above; the title is requested separately.
        refreshCell(found->x, found->y, std::make_shared<proto::MapNodeProto>(*found->tiledata));
        requestUpdatePlayerBaseTitle(found->x, found->y);
    }
}

}  // namespace korvane
