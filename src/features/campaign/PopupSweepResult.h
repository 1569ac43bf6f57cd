#pragma once
// The sweep window: fights a three-star mission several times in a row with one troop, without playing
// the battles, and logs each round's loot, the crystal spent on repairs and the tanks lost for good. It
// sends every round's request itself, 4 s after the round begins, and only after the previous result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"
#include "src/net/ProtoBuilder.h"

namespace korvane {

class Player;

class PopupSweepResult : public ViewClass<> {
public:
    static constexpr float kRoundSeconds = 4;
    static constexpr int kMainLineRounds = 10;

    // `args`: [mission id, troop units {slotid, tankid, tankcount}, general {staticid, level}, rounds per run].
    explicit PopupSweepResult(const engine::Value& args);

    // Tanks lost for good when the base count changes by `change`: a fifth, rounded down, of a loss.
    static int lostForGood(std::int64_t change);
    // The crystal a repair of every damaged tank costs, priced row by row as the repair page does.
    static std::int64_t repairCost(const Player& p);

    struct Round {
        proto::RewardProto reward;
        std::optional<std::int64_t> repaireCost;
        std::vector<std::pair<int, int>> lost;  // tank id, count, in order of arrival
    };
    int sweepCounter() const { return sweepCounter_; }
    int sweepTimes() const { return sweepTimes_; }
    bool running() const { return running_; }
    bool requestPending() const { return pendingSend_; }
    const std::vector<Round>& rounds() const { return rounds_; }
    engine::ui::ScrollView* scroll() const { return scroll_.get(); }
    // The log's lines, top first; each holds its cells left to right.
    struct Line {
        std::vector<engine::NodePtr> cells;
        bool waiting = false;
    };
    const std::vector<Line>& lines() const { return lines_; }

    void onEnter() override;
    void onExit() override;

protected:
    void toggleSweep();

private:
    void startSweep();
    void stopSweep();
    void send();
    void onBattleFinished(EventDispatcher&, const EventDispatcher::Args& args);
    void onBaseTankCount(EventDispatcher&, const EventDispatcher::Args& args);
    void onResources(EventDispatcher&, const EventDispatcher::Args& args);
    void showDiamonds();
    void showNewestResult();
    void setStopButton(bool running);
    void notice(int textId);

    // The log.
    void newLine(bool waiting = false);
    void addCell(engine::NodePtr cell);
    void removeWaitingLine();
    void layoutLog();

    std::int64_t instanceId_ = 0;
    Troop troop_;
    TroopGeneral general_;
    int sweepTimes_ = kMainLineRounds;

    int sweepCounter_ = 0;
    std::vector<Round> rounds_;
    bool running_ = true;
    bool pendingSend_ = false;     // the round's timed request has not gone out yet
    bool awaitingResult_ = false;  // a request went out and its result has not come

    std::shared_ptr<engine::ui::ScrollView> scroll_;
    std::vector<Line> lines_;
    Subscriptions events_;
};

}  // namespace korvane
