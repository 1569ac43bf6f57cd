#pragma once
// The mailbox: three tabs (personal mail, reports, system mail), each drawn from one box of the mail store.
// Entering asks for the three boxes' lists; the first list reply picks the first tab with unread mail. A
// tapped mail opens the screen of its type with its detail, fetched once when the store has none.
#include <cstdint>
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
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class MailLayer : public ViewBase {
public:
    static constexpr int NOR_LIST = 1;
    static constexpr int REP_LIST = 2;
    static constexpr int SYS_LIST = 3;

    explicit MailLayer(const engine::Value& args = {});
    ~MailLayer() override;

    void onEnter() override;
    void onExit() override;

    int listType() const { return listType_; }
    bool justEnteredLayer() const { return justEnteredLayer_; }
    bool waitingForMailDetail() const { return waitingForMailDetail_; }
    void switchToPage(int tab);
    // Taps on the i-th row (0 first) or on its info button.
    void openRow(std::size_t index, bool fromInfoButton);

    // The mail types Delete names on a tab (1 to 3).
    static const std::vector<int>& deleteTypes(int tab);
    // The listed mails of a tab that its Delete removes, and how many of them are unread.
    struct DeleteCount {
        std::int64_t mails = 0, unread = 0;
    };
    static DeleteCount deleteCount(int tab);
    struct RowText {
        std::string title, subline;
    };
    // A row's title (before wrapping) and subline by the brief's type and subtype.
    static RowText rowText(const proto::MailBriefProto& brief);
    // The envelope by status and attachment; absent for a claimed mail without an attachment.
    static std::optional<std::string> envelope(const proto::MailBriefProto& brief);
    // The screen that shows a mail of the type; empty for none.
    static std::string screenOf(int mailType);
    // Opens the mail's screen with the detail; nothing for a type without one.
    static void showSubLayer(const std::shared_ptr<proto::MailProto>& detail);

protected:
private:
    void updateView();
    void fillRow(engine::ui::Widget& row, std::size_t index);
    void close();
    void askToDelete();
    void onGetMailList();
    void onMailInfo(std::shared_ptr<proto::MailProto> detail);
    void deleteMailSucceed();
    void onGotten();

    int listType_ = NOR_LIST;
    bool justEnteredLayer_ = false;
    bool waitingForMailDetail_ = false;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<std::shared_ptr<proto::MailBriefProto>> rows_;  // the tab's briefs, newest first
    std::unique_ptr<RowWindow> window_;                         // the rows of those in sight
    Subscriptions events_;
};

}  // namespace korvane
