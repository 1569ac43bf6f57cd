#pragma once
// The player's troops in one war room: a row each with its target fort, legion and server, a countdown and
// progress bar while it marches, its details, the jump to its fort and the move on once it holds a fort.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Widget;
}  // namespace engine::ui

namespace korvane {

class CustomListView;

class CrossWarTroopList : public ViewClass<> {
public:
    static constexpr float kTickSeconds = 0.5f;

    // A troop's end (seconds, rounded up), its march's length and its progress at `now`, when that lies in [0, 1].
    static std::int64_t endOf(const proto::MovingTroopProto& troop);
    static std::optional<double> progress(const proto::MovingTroopProto& troop, std::int64_t now);

    // Args: the room id.
    explicit CrossWarTroopList(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int roomId() const { return roomId_; }
    const std::vector<proto::MovingTroopProto>& troops() const { return troops_; }
    CustomListView* list() const { return list_.get(); }
    // The row built for troop `index`, or null.
    engine::ui::Widget* rowOf(std::size_t index) const;

    void openDetails(std::size_t index);
    void gotoFort(std::size_t index);
    void moveTroop(std::size_t index);

private:
    void onTroopsList(EventDispatcher&, const EventDispatcher::Args&);
    void onTroopsChanged(EventDispatcher&, const EventDispatcher::Args&);
    void initRow(engine::ui::Widget& row, std::size_t index);
    void tick();
    void close();

    int roomId_ = 0;
    float elapsed_ = kTickSeconds;
    std::shared_ptr<CustomListView> list_;
    std::vector<proto::MovingTroopProto> troops_;
    Subscriptions events_;
};

}  // namespace korvane
