#pragma once
// One legion war mail as its opener hands it over: a castle or fort battle report, a notice that troops came
// home, or an item the legion leader handed out. Built whole from the record; delete (without waiting),
// share a castle battle into chat, and replay.
#include <memory>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/widgets/ReportViews.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class CastleWarReport : public ViewClass<>, public SharedReportView {
public:
    static constexpr float kHeading = 50, kSideRow = 90;

    // The mail record (a MailProto message).
    explicit CastleWarReport(const engine::Value& args = {});

    // A report shared in chat: delete and share are greyed and take no touch.
    void setOperateButtonsDisable() override;

    const proto::MailProto& mail() const { return *mail_; }
    // The share mask while it is up.
    engine::NodePtr shareMask() const { return shareMask_.lock(); }

private:
    void bindOwnButtons();
    // The battle of the report, played again.
    void review();
    void fillBattle();
    float fillLosses(NodeName holder, const google::protobuf::RepeatedPtrField<proto::TroopUnitProto>& lost);
    void layoutLosses(float atk, float def);
    void initResource();
    void showNotice(int textId);
    void showItem();
    void showShareTo();
    void close();

    std::shared_ptr<proto::MailProto> mail_;
    std::weak_ptr<engine::Node> shareMask_;
};

}  // namespace korvane
