#pragma once
// The war rooms: one row per room the server lists, with its state and a live countdown, entering the room
// the player taps (or, with fast entry, the only room at once) by switching the game world to the war map.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class CrossWarSelectRoom : public ViewClass<> {
public:
    static constexpr double kRefreshSeconds = 0.5;

    // The status line of a room at server time `now` (seconds): its text and colour.
    struct StatusLine {
        std::string text;
        Rgb color;
    };
    static StatusLine statusLine(const proto::CrossRoomBriefProto& room, std::int64_t now);
    // "%m-%d %H:%M-%m-%d %H:%M" of the room's start and end.
    static std::string timeLine(const proto::CrossRoomBriefProto& room);

    // Args: true for fast entry (the only room of the list is entered at once).
    explicit CrossWarSelectRoom(const engine::Value& args = {});
    ~CrossWarSelectRoom() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The briefs the list holds, in row order; none while the no-room row (or nothing) shows.
    std::size_t roomCount() const { return rooms_.size(); }
    const proto::CrossRoomBriefProto& room(std::size_t index) const { return *rooms_.at(index); }
    // The row of a room, or null while it is out of sight (rows exist for the rooms in sight only).
    engine::ui::Widget* rowOf(std::size_t index) const;
    // How many rows have been filled, and status lines drawn, since the screen was made.
    std::size_t rowsFilled() const { return filled_; }
    std::size_t linesDrawn() const { return drawn_; }
    engine::ui::ListView* list() const { return list_.get(); }
    // Enters the room of row `index`.
    void enterRoom(std::size_t index);

private:
    void onRoomList(EventDispatcher&, const EventDispatcher::Args&);
    void onStatusChanged(EventDispatcher&, const EventDispatcher::Args&);
    void fill(engine::ui::Widget& row, std::size_t index);
    void redraw(engine::ui::Widget& row, std::size_t index);
    void close();

    bool fastEntry_ = false;
    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::Widget> rowModel_, emptyModel_;
    // A brief is replaced, never changed, so a row shows its brief until the brief is another.
    std::vector<std::shared_ptr<const proto::CrossRoomBriefProto>> rooms_;
    std::unique_ptr<RowWindow> rows_;
    std::shared_ptr<engine::ui::Widget> emptyRow_;
    std::size_t filled_ = 0, drawn_ = 0;
    std::function<void(float)> refresh_;
    Subscriptions events_;
};

}  // namespace korvane
