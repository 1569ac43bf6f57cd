/*
 * Opens a fort's window in two stages: the constructor fills what the config and the map already
 * know, and the server's node reply brings the troops. onEnter subscribes before it sends the
 * request, and onNodeInfo then rebuilds rows_ and the list from each matching answer. The buttons
 * in a row carry an index into rows_, so the records and the widgets are cleared and filled
 * together. The war map is reached through its port and may be absent. attack and moveTroop hand
 * the player on and close the window, while showDetails leaves it open beneath the new screen.
 */
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/army/ArmyRules.h"
#include "src/features/cross_war/CrossWarTroopMapPort.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/CrossWarRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/CrossWarMilitaryBaseInfoLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

constexpr const char* kCrossWarMilitaryBaseInfoName = "CrossWarMilitaryBaseInfoLayer";
// The width given to scaleInWidth for a row's legion label, which holds the legion's name and
// server in one string.
constexpr float kGuildLabelWidth = 250;

using viewnodes::under;

using viewnodes::setText;

using viewnodes::c4;

}  // namespace

// Works through the checks in order and returns the text id of the first that fails: the room's
// state, then the legion, then the level. It reads nothing but its two arguments.
std::optional<int> CrossWarMilitaryBaseInfoLayer::attackRefusal(const proto::CrossRoomBriefProto& room,
                                                                const proto::CharInfoProto& me) {
    namespace RS = mdl::RoomStatus;
    // States not listed here, such as a running war, go on to the player's own checks.
    switch (room.status()) {
        case RS::NotStarted: return txt::crosswarscreens::WarNotStartedYet;
        case RS::GameEnded:
        case RS::EnterFinish: return txt::crosswarscreens::WarEnded;
        case RS::AwardDistributed:
        case RS::AllDone: return txt::crosswarmap::War;
        default: break;
    }
    if (me.guildid() <= 0) return txt::castlepanel::JoinLegionAttack;
    // Both ends of the band are allowed: in a room for levels 30 to 50, levels 30 and 50 pass
    // while 29 and 51 are refused.
    if (me.lv() < room.minplayerlevel()) return txt::crosswarscreens::LevelBelowRoomBand;
    if (me.lv() > room.maxplayerlevel()) return txt::crosswarscreens::LevelAboveRoomBand;
    return std::nullopt;
}

// The id decides before the name does, so a brief with id 0 counts as unheld even if it still
// carries a name. Id 42 with an empty name gives "42".
std::string CrossWarMilitaryBaseInfoLayer::holderText(const proto::CrossRoomMapNodeBriefProto* brief) {
    if (!brief || brief->lastwinnerguildid() == 0) return TT(txt::generals::NoneText).text();
    if (!brief->lastwinnerguildname().empty()) return brief->lastwinnerguildname();
    return std::to_string(brief->lastwinnerguildid());
}

// Tests that the fields are present, not what they contain: a name that was sent empty still
// counts. A player's row prints both fields, so both are required.
bool CrossWarMilitaryBaseInfoLayer::isPlayerTroop(const proto::MovingTroopProto& troop) {
    return troop.has_senderguildname() && troop.has_si();
}

// Adds up the tanks of the troop's units: units of 100 and 250 give 350, and a troop without units
// gives 0.
std::int64_t CrossWarMilitaryBaseInfoLayer::tankCount(const proto::MovingTroopProto& troop) {
    std::int64_t n = 0;
    for (const auto& unit : troop.units()) n += unit.tankinfo().count();
    return n;
}

CrossWarMilitaryBaseInfoLayer::CrossWarMilitaryBaseInfoLayer(const engine::Value& args)
    : ViewClass(kCrossWarMilitaryBaseInfoName) {
    // A list is read by position, room first and fort second. Anything else, including a list
    // shorter than two, is read by key.
    if (args.isList() && args.asList().size() >= 2) {
        roomId_ = static_cast<int>(args[0].asInt());
        fortId_ = static_cast<int>(args[1].asInt());
    } else {
        roomId_ = static_cast<int>(args["roomid"].asInt());
        fortId_ = static_cast<int>(args["fortId"].asInt());
    }
    // Without a config row the name stays empty and the type stays 0, and the window still opens.
    if (const auto* fort = GCfg("LegionBattleConfig").byKey(fortId_)) {
        fortName_ = fort->value("fortName", std::string());
        fortType_ = fort->value("fortType", 0);
    } else {
        engine::log().warn("{}: no LegionBattleConfig row for fort {}", kCrossWarMilitaryBaseInfoName, fortId_);
    }
    if (auto title = child(nodes::CrossWarMilitaryBaseInfoLayer::btnTitle))
        setText(under<ui::Text>(*title, nodes::CrossWarMilitaryBaseInfoLayer::labTitle), fortName_);
    list_ = child<ui::ListView>(nodes::CrossWarMilitaryBaseInfoLayer::ListView);
    // The layout keeps the row template as an item of the list itself, so it has to be cloned
    // before removeAllItems clears the list.
    if (list_) {
        for (const auto& item : list_->getItems())
            if (item->getName() == "troopItem") rowModel_ = item->cloneWidget();
        list_->removeAllItems();
    }
    // The caption is set once on the template, and the rows cloned from it bring it along.
    if (rowModel_) {
        if (auto move = under<ui::Button>(*rowModel_, nodes::CrossWarMilitaryBaseInfoLayer::btnMove))
            move->setTitleText(TT(txt::crosswarscreens::Move).text());
    } else {
        engine::log().error("{}.csb: the list has no row template \"troopItem\"", kCrossWarMilitaryBaseInfoName);
    }
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::txCurGuild), TT(txt::crosswarscreens::Holder).text());
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::txTroopNum),
            TT(txt::castlepanel::Garrison).text() + "：");
    // Stands until a reply with troops writes the real total.
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::labTroopNum), "0");
    for (NodeName name :
         {nodes::CrossWarMilitaryBaseInfoLayer::labCurGuild, nodes::CrossWarMilitaryBaseInfoLayer::labTroopNum})
        if (auto label = child<ui::Text>(name)) label->setTextColor(c4(CLR::GREEN));
    for (NodeName name :
         {nodes::CrossWarMilitaryBaseInfoLayer::txGuildLv, nodes::CrossWarMilitaryBaseInfoLayer::labGuildLv})
        if (auto label = child(name)) label->setVisible(false);
    if (auto attack = child<ui::Button>(nodes::CrossWarMilitaryBaseInfoLayer::btnAttack)) {
        attack->setTitleText(TT(txt::crosswarscreens::Attack).text());
        // The button is offered for fort types up to 1 and hidden for higher ones; this is the one
        // place where the type is used.
        attack->setVisible(fortType_ <= 1);
    }
    // The holder is read once, from the map's own record of the fort. With no map, or no brief
    // yet, holderText gets null and shows the text for no holder. The node reply does not change
    // this label.
    const auto* map = crossWarMap(kCrossWarMilitaryBaseInfoName);
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::labCurGuild),
            holderText(map ? map->fortBrief(fortId_) : nullptr));
    for (auto node : {nodes::CrossWarMilitaryBaseInfoLayer::btnClose, nodes::CrossWarMilitaryBaseInfoLayer::btnTitle})
        onTap(node, [this] { close(); });
    onTap(nodes::CrossWarMilitaryBaseInfoLayer::btnAttack, [this] { attack(); });
}

// The handler is registered before the request goes out, so the answer finds it in place. Entering
// again asks the server afresh.
void CrossWarMilitaryBaseInfoLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_CROSS_ROOM_NODE_INFO, &CrossWarMilitaryBaseInfoLayer::onNodeInfo, this);
    ProtoBuilder::sendC2SGetCrossRoomNodeFullInfo(roomId_, fortId_);
}

void CrossWarMilitaryBaseInfoLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Replaces the whole list with the reply's troops. The ids are compared because the event is not
// tied to this window, and an answer about another room or fort must not overwrite the rows.
void CrossWarMilitaryBaseInfoLayer::onNodeInfo(EventDispatcher&, const EventDispatcher::Args& a) {
    auto reply = a.empty() ? nullptr : a[0].messageAs<proto::CrossRoomMapNodeProto>();
    if (!reply || reply->roomid() != roomId_ || reply->nodeid() != fortId_) return;
    rows_.clear();
    if (list_) list_->removeAllItems();
    if (reply->movingtroops_size() == 0) {
        setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::labTroo),
                TT(txt::crosswarscreens::NoTroopHoldsFort).text());
        return;
    }
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::labTroo),
            TT(txt::castlepanel::GarrisonTroops).text());
    const auto& info = Player::instance().charInfo;
    const std::int64_t me = info ? info->cid() : 0;
    std::int64_t total = 0;
    for (const auto& troop : reply->movingtroops()) {
        // Troops in any other state are neither listed nor counted in the total.
        if (troop.status() != mdl::TroopStatus::OnHoldInNodeWait4Battle) continue;
        // The index is the place in rows_, not in the reply, because skipped troops leave gaps: if
        // the first and third of three troops hold the fort, the third gets index 1.
        const std::size_t index = rows_.size();
        const bool player = isPlayerTroop(troop);
        rows_.push_back({troop, player ? troop.sendername() : fortName_});
        const std::int64_t tanks = tankCount(troop);
        total += tanks;
        // The record and the sum are already taken at this point, so rows_ and the total stay
        // right even when the layout has no list or template.
        if (!list_ || !rowModel_) continue;
        auto row = rowModel_->cloneWidget();
        setText(under<ui::Text>(*row, nodes::CrossWarMilitaryBaseInfoLayer::name),
                player ? troop.sendername() : fortName_);
        auto guild = under<ui::Text>(*row, nodes::CrossWarMilitaryBaseInfoLayer::guildName);
        setText(guild, player ? TF(txt::castlereports::Server, {troop.senderguildname(), troop.si()}).text()
                              : std::string("(NPC)"));
        if (guild) UtilTools::scaleInWidth(guild, kGuildLabelWidth);
        if (auto label = under<ui::Text>(*row, nodes::CrossWarMilitaryBaseInfoLayer::txPower)) {
            label->setString(TT(txt::crosswarscreens::Tanks).text());
            label->setTextColor(c4(CLR::GOLDEN));
        }
        setText(under<ui::Text>(*row, nodes::CrossWarMilitaryBaseInfoLayer::power), std::to_string(tanks));
        if (auto icon = under<ui::ImageView>(*row, nodes::CrossWarMilitaryBaseInfoLayer::icon))
            icon->loadTexture("small_" + std::to_string(UtilTools::getRealPhotoId(troop.senderphoto())) + ".png");
        // Binds a button to a method and a row index. The troop is looked up at the tap, and both
        // methods check the index against rows_ again.
        auto bindRow = [this, index](const std::shared_ptr<ui::Button>& b,
                                     void (CrossWarMilitaryBaseInfoLayer::*fn)(std::size_t)) {
            if (b) korvane::onTap(*b, [this, index, fn] { (this->*fn)(index); });
        };
        auto move = under<ui::Button>(*row, nodes::CrossWarMilitaryBaseInfoLayer::btnMove);
        // Each row has the button bound, but it shows only on troops the player owns.
        if (move) move->setVisible(troop.ownerid() == me);
        bindRow(move, &CrossWarMilitaryBaseInfoLayer::moveTroop);
        bindRow(under<ui::Button>(*row, nodes::CrossWarMilitaryBaseInfoLayer::btnInfo),
                &CrossWarMilitaryBaseInfoLayer::showDetails);
        list_->pushBackCustomItem(row);
    }
    setText(child<ui::Text>(nodes::CrossWarMilitaryBaseInfoLayer::labTroopNum), std::to_string(total));
}

// Needs the map, its bound room and the player's data, and does nothing if one is missing. A
// refusal shows its notice and leaves the window open; otherwise the army screen opens with this
// fort as its target.
void CrossWarMilitaryBaseInfoLayer::attack() {
    const auto* map = crossWarMap(kCrossWarMilitaryBaseInfoName);
    const auto& info = Player::instance().charInfo;
    if (!map || !map->getCrossWarRoomData() || !info) return;
    const auto& room = map->getCrossWarRoomData();
    if (const auto refusal = attackRefusal(*room, *info)) {
        LayerManager::createNotice({TT(*refusal)});
        return;
    }
    // Keeps the view alive to the end of the method, since close() may drop the last other
    // reference to it.
    auto self = shared_from_this();
    LayerManager::createLayer("ArmyLayer", nullptr,
                              engine::Value::record({{"targetType", army::ArmTgtTyp::CrossWar},
                                                     {"target", fortName_},
                                                     {"targetId", fortId_},
                                                     {"roomid", roomId_}}));
    close();
}

// Puts the map into move mode for this troop, then closes so that the targets can be seen and
// tapped. The window closes even when there is no map.
void CrossWarMilitaryBaseInfoLayer::moveTroop(std::size_t row) {
    if (row >= rows_.size()) return;
    const auto troop = rows_[row].troop.uniqid();
    auto self = shared_from_this();
    if (auto* map = crossWarMap(kCrossWarMilitaryBaseInfoName)) map->enterMoveTroopStatus(roomId_, fortId_, troop);
    close();
}

// Passes on the record already received together with the name shown in the row, so the garrison
// keeps the fort's name there.
void CrossWarMilitaryBaseInfoLayer::showDetails(std::size_t row) {
    if (row >= rows_.size()) return;
    LayerManager::createLayer("CrossWarTroopsDetailsLayer", nullptr,
                              CrossWarTroopsDetailsLayer::openArgs(rows_[row].troop, rows_[row].showName));
}

void CrossWarMilitaryBaseInfoLayer::close() { LayerManager::removeLayer(kCrossWarMilitaryBaseInfoName); }

}  // namespace korvane
