#pragma once
// One troop standing at a castle, as the castle panel hands it over: its commander and legion, for a levy
// troop its load and what it levied, its formation and general; a button to the commander's base.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TroopsView;

class SuperCastleReportLayer : public ViewClass<> {
public:
    static constexpr float kTopWithLevy = 670, kTopWithoutLevy = 500;

    // The troop record: a MovingTroopProto message, or a record {"troop": that message, "showName": the
    // display name the castle panel gives an NPC troop}.
    explicit SuperCastleReportLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    const proto::MovingTroopProto& troop() const { return troop_; }
    std::shared_ptr<TroopsView> troopsView() const { return troops_; }

    // The levy labels of a collecting troop: text 10005 and the load, text 10006 and the first resource above 0.
    static std::string loadText(const proto::MovingTroopProto& troop);
    static std::string levyText(const proto::MovingTroopProto& troop);

private:
    void refreshView();
    void showFormation(bool levy);
    void locate();
    void onGuildBrief(EventDispatcher&, const EventDispatcher::Args& a);

    proto::MovingTroopProto troop_;
    std::optional<std::string> showName_;
    std::shared_ptr<TroopsView> troops_;
    Subscriptions events_;
};

}  // namespace korvane
