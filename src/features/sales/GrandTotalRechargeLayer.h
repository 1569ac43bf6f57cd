#pragma once
// The reward list of one server-run goal activity: a row per step with its rewards, the player's progress and
// a claim button; for the two ranking activities the rows are rank bands and a panel shows the player's (or
// the legion's) power and rank. Rows keep their places for the screen's life; claims change only their state.
// Its rows are built kRowsAtOnce at once and then one a frame; the rank panel takes only the reply to its own
// request.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class GrandTotalRechargeLayer : public ViewBase {
public:
    static constexpr int kRowsAtOnce = 4;

    // The argument is the activity's brief (a NormalActivityBriefProto message).
    explicit GrandTotalRechargeLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int activityId() const { return id_; }
    int type() const { return type_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The built rows in step order, and the step each shows.
    const std::vector<engine::ui::WidgetPtr>& rows() const { return rows_; }
    const std::vector<proto::NormalActivityItemProto>& steps() const { return steps_; }
    // The item card of the row's k-th icon (both from 0); null when there is none.
    engine::Value card(std::size_t row, std::size_t icon) const;

    void claim(std::int64_t stepId);
    void tapRankButton();

private:
    enum class Awaiting { Nothing, Players, Legions };

    void buildRow();
    void refreshRow(std::size_t index);
    void requestRank();
    void onGotten(EventDispatcher&, const EventDispatcher::Args& a);
    void onRanking(EventDispatcher&, const EventDispatcher::Args& a);
    void onGuildRanking(EventDispatcher&, const EventDispatcher::Args& a);

    int id_ = 0, type_ = 0;
    std::vector<proto::NormalActivityItemProto> steps_;
    std::vector<engine::ui::WidgetPtr> rows_;
    std::vector<std::vector<engine::Value>> cards_;  // by row, by icon
    std::shared_ptr<engine::ui::ListView> list_;
    engine::ui::WidgetPtr rowModel_;
    Awaiting awaiting_ = Awaiting::Nothing;
    Subscriptions events_;
};

}  // namespace korvane
