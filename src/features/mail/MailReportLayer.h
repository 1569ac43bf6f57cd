#pragma once
// A map battle report (an attack on a mine or base, or a defence of either): battle, prosperity, resources,
// losses and rewards in one scroll. Replay, share into chat, a mail to the other side, a troop against the
// target or the attacker, map jumps to either side, a call for legion help after a lost defence, and delete.
// A report shared into chat by another player has no detail in the store: the view waits for the one the
// chat asked the server for.
// It fills itself from the S2C_SHARED_MAIL_REPORT_INFO that the chat's request brings.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/mail/MailInfoHelper.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class MailReportLayer : public ViewClass<>, public SharedReportView {
public:
    static constexpr float kBattleHeight = 240, kBoomHeight = 240, kResHeight = 150;
    static constexpr float kCaptionBand = 50, kPartyRow = 80, kLossRow = 120, kEmptyBand = 50;
    static constexpr float kRewardTitle = 60, kRewardRow = 120, kColumn = 300;
    // A cell's name column: from its text's left edge to the cell's right rim, at the cell's font size, in
    // the units the wrapping table measures (its font is 24), so no word is cut that the column can hold.
    static constexpr float kCellTextLeft = 125, kCellFont = 20;
    static constexpr float kCellWrap = (kColumn - kCellTextLeft - 10) * 24 / kCellFont;

    // The mail record (a MailProto message).
    explicit MailReportLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    void setOperateButtonsDisable() override;
    void review();
    void showShareTo();
    void enableReviewButton(bool enable);

    bool waiting() const { return waiting_; }
    std::optional<std::int64_t> awaitedShare() const { return awaitedShare_; }
    const std::optional<InfoHelper::MailInfo>& info() const { return info_; }
    const proto::MailProto& mail() const { return *mail_; }

    // The texts the view shares and asks for help with.
    std::string shareText() const;
    std::string helpText() const;
    // The loss cells of one side, in order: the tank's icon and its text (absent for a tank without a row).
    struct LossCell {
        std::string icon, text;
    };
    static std::vector<LossCell> lossCells(const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost);
    struct RewardCell {
        std::string name, icon, amount;
    };
    static std::vector<RewardCell> rewardCells(const proto::RewardProto& reward);

protected:
    void askLegionForHelp();
    void writeToOpponent();
    void strikeBack();

private:
    void build();
    void fillBattle();
    void fillBoom();
    void fillResources();
    float fillLosses();
    void fillLossParties(const engine::NodePtr& sec);
    float layOutLosses(const engine::NodePtr& sec);
    float fillRewards();
    void layOut(float lossHeight, float rewardHeight);
    void gotoMap(int x, int y);
    void close();
    void onMailReportShared(std::int64_t mailId);
    void onS2CSharedMailReportInfo(const proto::MailProto& mail);

    std::shared_ptr<proto::MailProto> mail_;
    const proto::MapBattleReportProto* report_ = nullptr;
    std::optional<InfoHelper::MailInfo> info_;
    bool waiting_ = false;
    bool fromChat_ = false;
    bool built_ = false;
    std::optional<std::int64_t> awaitedShare_;
    Subscriptions events_;
};

}  // namespace korvane
