#pragma once
// A spy report of a player's base or a mine: where and when, the holder and legion, the node's picture with
// its level or prosperity, the base's stored resources or the mine's yield, and the defending troop. Attack,
// share and compose (bases only) and delete.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class TroopsView;

class MailSpyReportLayer : public ViewClass<>, public SharedReportView {
public:
    // The mail record (a MailProto message).
    explicit MailSpyReportLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    void setOperateButtonsDisable() override;
    void showShareTo();

    bool isBase() const;
    std::string shareText() const;
    // The mine board's text from the data row of the mine's type and level.
    static std::string mineYieldText(const proto::SpyReportProto& spy);
    std::optional<std::int64_t> awaitedShare() const { return awaitedShare_; }
    const proto::MailProto& mail() const { return *mail_; }
    TroopsView* troops() const { return troops_.get(); }

protected:
    void writeToTarget();
    void attackTarget();

private:
    void setLabel(NodeName name, const std::string& text);
    void fillLines();
    void fillBase();
    void fillMine();
    void addTroops();
    void bindTaps();
    void close();
    void onMailReportShared(std::int64_t mailId);

    std::shared_ptr<proto::MailProto> mail_;
    const proto::SpyReportProto* spy_ = nullptr;
    std::shared_ptr<TroopsView> troops_;
    std::optional<std::int64_t> awaitedShare_;
    Subscriptions events_;
};

}  // namespace korvane
