#pragma once
// The legion's news: the military log (castle battles, attacks by and on members) and the civil log
// (members, buildings, technologies, welfare, income and castle events), newest first, two records taken a
// frame. Rows exist for the records in sight only, each as tall as its line; a row is filled when its record
// comes into sight. Places named in a military line jump to their tile on the world map.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/legion/LegionNewsLines.h"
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

class LegionNewsLayer : public ViewClass<FullScreenPageBase> {
public:
    static constexpr int kRowsPerFrame = 2;
    static constexpr float kLineWidth = 400;

    explicit LegionNewsLayer(const engine::Value& args = {});
    ~LegionNewsLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // 1 the military log, 2 the civil log.
    void switchToPage(int n);
    int page() const { return page_; }
    engine::ui::ListView* list() const { return list_.get(); }
    std::size_t queued() const { return queue_.size(); }
    // The record each row shows, in row order.
    const std::vector<proto::GuildNewsInfoProto>& shown() const { return shown_; }
    // A tap on a run of row `row` with that flag: the jump to its tile, when the line has one.
    void tapRun(std::size_t row, const std::string& flag);
    // The list's row of a record shown, or null while it is out of sight; rows filled since opening.
    engine::ui::Widget* rowOf(std::size_t record) const;
    std::size_t rowFills() const;

private:
    void fill();
    void take(std::size_t count);
    void fillRow(engine::ui::Widget& row, std::size_t index);
    void close();
    void onMilitary(EventDispatcher&, const EventDispatcher::Args&);
    void onCivil(EventDispatcher&, const EventDispatcher::Args&);

    int page_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::deque<proto::GuildNewsInfoProto> queue_;
    std::vector<proto::GuildNewsInfoProto> shown_;
    std::vector<legion::NewsLine> lines_;
    std::vector<float> heights_;  // a row's height once its line was laid out, 0 before
    std::uintptr_t fill_ = 0;     // which fill the rows show: a new one refills every row in sight
    std::unique_ptr<RowWindow> rows_;
    Subscriptions events_;
};

}  // namespace korvane
