#pragma once
// A fort's details: its holder and the troops holding it (asked of the server on entering), the attack of
// an edge fort through the army screen, the move of one of the player's own holding troops and each troop's
// details.
// The attack goes through the army screen's cross-war target; it is refused by the room's state, the legion and the
// level band.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class CrossWarMilitaryBaseInfoLayer : public ViewClass<> {
public:
    // The notice that refuses an attack on a fort of the room, or none when the army screen may open.
    static std::optional<int> attackRefusal(const proto::CrossRoomBriefProto& room, const proto::CharInfoProto& me);
    // The holder shown for a fort brief: the legion's name, its id when the name is empty, text 1711 without one.
    static std::string holderText(const proto::CrossRoomMapNodeBriefProto* brief);
    // A troop that carries both its sender's legion name and server is a player's; any other is the garrison.
    static bool isPlayerTroop(const proto::MovingTroopProto& troop);
    static std::int64_t tankCount(const proto::MovingTroopProto& troop);

    // Args: {roomid, fortId} (a list of the two also serves).
    explicit CrossWarMilitaryBaseInfoLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    int roomId() const { return roomId_; }
    int fortId() const { return fortId_; }
    // A row: the holding troop and the name it is shown by (its sender, or the fort for the garrison).
    struct Row {
        proto::MovingTroopProto troop;
        std::string showName;
    };
    const std::vector<Row>& rows() const { return rows_; }
    engine::ui::ListView* list() const { return list_.get(); }

    void attack();
    void moveTroop(std::size_t row);
    void showDetails(std::size_t row);

private:
    void onNodeInfo(EventDispatcher&, const EventDispatcher::Args&);
    void close();

    int roomId_ = 0, fortId_ = 0, fortType_ = 0;
    std::string fortName_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::Widget> rowModel_;
    std::vector<Row> rows_;
    Subscriptions events_;
};

}  // namespace korvane
