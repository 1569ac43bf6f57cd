#pragma once
// One war room's news (forts that changed hands, troops that moved; a named fort takes the player back to
// it on the map) and the player's battle mails of that room, each opening its battle report.
// Names go into the news lines through RichMarkup; the mails are those of the cross-war box whose `extraParam1`
// names the room.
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

class CrossWarMilitaryLayer : public ViewClass<> {
public:
    static constexpr float kLineWidth = 380, kLineHeight = 80;

    // The room and fort of a battle mail (extraParam1 = room x 1000 + fort); none for a malformed one.
    struct MailPlace {
        std::int64_t room = 0;
        int fort = 0;
    };
    static std::optional<MailPlace> placeOf(const proto::MailBriefProto& brief);
    // The cross-war box's briefs of one room, in the box's order (newest first).
    static std::vector<proto::MailBriefProto> roomMails(int roomId);
    // A news record's line in the rich text's simple markup; outside names are escaped. Empty for a kind
    // that has no line.
    static std::string newsMarkup(const proto::GuildNewsInfoProto& record);
    // The style presets of the news lines.
    static std::vector<std::string> newsPresets();

    // Args: {roomid}.
    explicit CrossWarMilitaryLayer(const engine::Value& args = {});
    ~CrossWarMilitaryLayer() override;
    void onEnter() override;
    void onExit() override;

    int roomId() const { return roomId_; }
    int tab() const { return tab_; }
    void switchTab(int n);
    engine::ui::ListView* newsList() const { return newsList_.get(); }
    engine::ui::ListView* mailList() const { return mailList_.get(); }
    const std::vector<proto::MailBriefProto>& mails() const { return mails_; }
    std::size_t newsCount() const { return news_.size(); }
    // How many news rows have been filled since the screen was made (rows exist for those in sight only).
    std::size_t newsRowsFilled() const { return newsFilled_; }
    std::optional<std::int64_t> awaitedMail() const { return awaited_; }

    void openMail(std::size_t row);
    // A tap on a news run with these attributes: the jump to its fort when it names one.
    void tapNewsRun(const std::optional<int>& fortId);

private:
    void onMailList(EventDispatcher&, const EventDispatcher::Args&);
    void onMailNum(EventDispatcher&, const EventDispatcher::Args&);
    void onMailInfo(EventDispatcher&, const EventDispatcher::Args&);
    void onNews(EventDispatcher&, const EventDispatcher::Args&);
    void fillMailRow(engine::ui::Widget& row, std::size_t index);
    void fillNewsRow(engine::ui::Widget& row, std::size_t index);
    void close();

    int roomId_ = 0;
    int tab_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> newsList_, mailList_;
    std::shared_ptr<engine::ui::Widget> newsModel_, mailModel_;
    std::unique_ptr<RowWindow> mailRows_, newsRows_;
    // Every record the server sent; a record equal to the one it replaces keeps its row as it is.
    std::vector<std::shared_ptr<const proto::GuildNewsInfoProto>> news_;
    std::vector<std::string> newsPresets_;
    std::size_t newsFilled_ = 0;
    std::vector<proto::MailBriefProto> mails_;
    std::optional<std::int64_t> awaited_;
    std::optional<std::size_t> awaitedRow_;
    Subscriptions events_;
};

}  // namespace korvane
