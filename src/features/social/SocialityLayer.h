#pragma once
// The social screen: page 1 the friends with their blessings, the follow requests and the player search;
// page 2 the map bookmarks with their tag filter. Friend rows are rebuilt at most once per two frames.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
class TextField;
class Widget;
}  // namespace engine::ui

namespace korvane {

class RowWindow;

class SocialityLayer : public ViewBase {
public:
    explicit SocialityLayer(const engine::Value& args = {});
    ~SocialityLayer() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // 1 friends; 2 (and 3, the display's bookmark button) bookmarks.
    void switchToPage(int page);
    int page() const { return page_; }
    // Asks for a refresh of the friend rows, run on the second frame after the first ask.
    void updateFriendLay();
    void updateLayBtm1();
    void refreshFollowersNumTip();
    void batchOperation();
    void search();
    // Taps on friend row i: the row itself (the card) or its bless button.
    void openFriendCard(std::size_t row);
    void blessRow(std::size_t row);

    // Bookmarks: the filter (0 all, or a tag bit), the rebuild, and a row's actions.
    void setFilter(int filter);
    int filter() const { return filter_; }
    void updateFavoriteList();
    void toggleTag(std::size_t row, int bit);
    void deleteFavorite(std::size_t row);
    void gotoFavorite(std::size_t row);
    const std::vector<proto::MapFavoriteProto>& shownFavorites() const { return shown_; }
    int rowTag(std::size_t row) const { return row < rowTags_.size() ? rowTags_[row] : 0; }

    int friendRebuilds() const { return rebuilds_; }
    std::shared_ptr<engine::ui::ListView> friendList() const { return friends_; }
    std::shared_ptr<engine::ui::ListView> favoriteList() const { return favorites_; }
    // The icon of a bookmark's mine: its kind's image by level band; empty for a player's base.
    static std::string mineIcon(int nodeType, int level);

protected:
private:
    void refreshFriendRows();
    void fillFriendRow(engine::ui::Widget& row, const proto::BriefPlayerProto& friendEntry);
    void fillFavoriteRow(engine::ui::Widget& row, std::size_t i);
    void close();
    void onRowsBatch(EventDispatcher&, const EventDispatcher::Args&);
    void onRowsBatchBadge(EventDispatcher&, const EventDispatcher::Args&);
    void onRowsBadge(EventDispatcher&, const EventDispatcher::Args&);
    void onBadge(EventDispatcher&, const EventDispatcher::Args&);
    void onBlessSucceed(EventDispatcher&, const EventDispatcher::Args& a);
    void onBlessFailed(EventDispatcher&, const EventDispatcher::Args& a);
    void onBlessBatch(EventDispatcher&, const EventDispatcher::Args& a);
    void onGetBlessBatch(EventDispatcher&, const EventDispatcher::Args& a);
    void onSearch(EventDispatcher&, const EventDispatcher::Args& a);
    void onPlayerInfo(EventDispatcher&, const EventDispatcher::Args& a);
    void onFavorites(EventDispatcher&, const EventDispatcher::Args& a);
    void listen(bool on);

    int page_ = 1;
    bool pending_ = false;
    int frames_ = 0;
    int rebuilds_ = 0;
    bool searching_ = false;
    std::optional<int> awaitedCard_;
    std::vector<int> rowFriendIds_;
    std::shared_ptr<engine::ui::ListView> friends_, favorites_;
    std::vector<engine::ui::Button*> tabs_;
    int filter_ = 0;
    std::vector<proto::MapFavoriteProto> all_, shown_;
    std::vector<int> rowTags_;
    std::unique_ptr<RowWindow> favoriteRows_;
    Subscriptions events_;
};

}  // namespace korvane
