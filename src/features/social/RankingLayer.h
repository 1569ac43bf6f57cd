#pragma once
// Seven player leaderboards, one per tab, read in pages of 50 rows up to 150, with the player's own entry.
// The reply names no board: the screen takes it as the answer to its last request.
#include <memory>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
}  // namespace engine::ui

namespace korvane {

class RankingLayer : public ViewBase {
public:
    static constexpr int kPage = 50, kCap = 150;
    static constexpr int kNotRanked = 999999;

    explicit RankingLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // What a tap on board n's tab does.
    void switchToPage(int board);
    void loadMore();
    int board() const { return board_; }
    int startPos() const { return start_; }
    bool hasMoreRow() const { return moreRow_ != nullptr; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The own rank's text: position + 1, or text 1307 when not ranked.
    static std::string ownRankText(std::int64_t rank);

private:
    void choose(int board);
    void request();
    void onRanking(EventDispatcher&, const EventDispatcher::Args& a);
    void fillOwn(const proto::RankListProto& reply);
    void close();

    int board_ = 1;
    int start_ = 0;
    bool justOpened_ = true;
    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<engine::ui::Button*> tabs_;
    std::shared_ptr<engine::ui::Widget> moreRow_;
    Subscriptions events_;
};

}  // namespace korvane
