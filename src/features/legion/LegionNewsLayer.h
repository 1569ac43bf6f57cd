#pragma once
// The legion's news: the military log (castle battles, attacks by and on members) and the civil log
// (members, buildings, technologies, welfare, income and castle events), newest first, filled two rows a
// frame. Places named in a military line jump to their tile on the world map.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/legion/LegionNewsLines.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"

namespace engine::ui {
class Button;
class ListView;
}  // namespace engine::ui

namespace korvane {

class LegionNewsLayer : public ViewClass<FullScreenPageBase> {
public:
    static constexpr int kRowsPerFrame = 2;
    static constexpr float kLineWidth = 400;

    explicit LegionNewsLayer(const engine::Value& args = {});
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

protected:
    void onButton(const std::string& name) override;

private:
    void fill();
    void addRow(const proto::GuildNewsInfoProto& record);
    void close();
    void onMilitary(EventDispatcher&, const EventDispatcher::Args&);
    void onCivil(EventDispatcher&, const EventDispatcher::Args&);

    int page_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::ListView> list_;
    std::deque<proto::GuildNewsInfoProto> queue_;
    std::vector<proto::GuildNewsInfoProto> shown_;
    std::vector<legion::NewsLine> lines_;
};

}  // namespace korvane
