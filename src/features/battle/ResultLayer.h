#pragma once
// The popup that closes every replayed battle: victory or defeat, on victory up to three stars dropping in,
// the rewards in two columns and the battle's statistics of a mission or an arena fight.
// It reads the envelope in protobuf's JSON form (a message) or as a record.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class ResultLayer : public ViewClass<> {
public:
    static constexpr float kCellHeight = 100, kRowStep = 110, kTitleRow = 70;

    // The report envelope: an InstanceBattleReportProto or PVPBattleReportProto message, or its fields as a record.
    explicit ResultLayer(const engine::Value& envelope = {});
    ~ResultLayer() override;

    void setOnShutdown(std::function<void()> f) { onShutdown_ = std::move(f); }

    struct RewardEntry {
        std::string id;  // "experience", "gold", or empty for an item entry
        int type = 0;
        std::int64_t itemId = 0, num = 0;
    };
    // Experience first, then gold, then the items in their order.
    static std::vector<RewardEntry> rewardList(const nlohmann::json& reward);
    // Height of the reward panel for n entries.
    static float rewardPanelHeight(std::size_t n);
    bool victory() const { return victory_; }
    int starCount() const { return stars_; }
    const nlohmann::json& data() const { return data_; }

    void onEnter() override;
    void onExit() override;

private:
    void buildRewards(engine::Node* panel);
    void buildStatistics(engine::Node* panel);
    void landStar(int index);

    nlohmann::json data_;
    std::function<void()> onShutdown_;
    std::uint64_t audioTable_ = 0;
    bool victory_ = false;
    int stars_ = 3;
};

}  // namespace korvane
