#pragma once
// A ladder battle report: who fought whom and when, the result for the mail's owner, which side struck first,
// each side's general and lost tanks, and the owner's reward. Replay, share into chat and delete; the delete
// waits for the server's confirmation of this mail.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class MailPVPBattleReportLayer : public ViewBase, public SharedReportView {
public:
    static constexpr float kBattleHeight = 150, kHeading = 50, kSideLine = 60, kRow = 120, kEmptyGrid = 50;
    static constexpr float kColumn = 300;

    // The mail record (a MailProto message).
    explicit MailPVPBattleReportLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // With false the delete and share buttons are hidden (the arena's list of everybody's battles).
    void setOperateEnable(bool enable);
    void setOperateButtonsDisable() override;

    std::string shareText() const;
    std::optional<std::int64_t> awaitedShare() const { return awaitedShare_; }
    const proto::MailProto& mail() const { return *mail_; }

    struct RewardCell {
        std::string icon, frame, name, amount;
        std::optional<Rgb> colour;  // of the name
    };
    static std::vector<RewardCell> rewardCells(const proto::RewardProto& reward);

private:
    void fillCaptions();
    void fillBattle();
    void fillSides();
    float fillLosses(NodeName box, NodeName model,
                     const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost);
    float fillReward();
    void layOut(float attackerLosses, float defenderLosses, float rewards);
    void bindTaps();
    void close();
    void onMailRemoved(std::int64_t mailId);
    void onMailReportShared(std::int64_t mailId);

    std::shared_ptr<proto::MailProto> mail_;
    const proto::PVPBattleReportProto* report_ = nullptr;
    std::optional<std::int64_t> awaitedShare_;
    Subscriptions events_;
};

}  // namespace korvane
