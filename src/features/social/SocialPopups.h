#pragma once
// The social screen's popups: the follow requests (received ones to accept or deny, sent ones to withdraw)
// and the results of a player search, each row with its player's id as its tag.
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
class Widget;
}  // namespace engine::ui

namespace korvane {

// The follow rule of every follow button: sends only after the cool-down, else notice 9862.
bool followWithCoolDown(int playerId);

class PopupFriendApprovals : public ViewBase {
public:
    explicit PopupFriendApprovals(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // 1 received requests, 2 sent requests; rebuilds the list.
    void switchToPage(int page);
    int page() const { return page_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    // The row of that player among those shown, or null.
    engine::ui::Widget* rowOf(int playerId) const;

private:
    void markRow(int playerId, int text);
    void onRemoved(EventDispatcher&, const EventDispatcher::Args& a);
    void onFollowed(EventDispatcher&, const EventDispatcher::Args& a);
    void onNewFollower(EventDispatcher&, const EventDispatcher::Args& a);

    int page_ = 1;
    std::shared_ptr<engine::ui::ListView> list_;
    std::vector<engine::ui::Button*> tabs_;
    Subscriptions events_;
};

class PopupSocialSearchPlayerResult : public ViewBase {
public:
    explicit PopupSocialSearchPlayerResult(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }
    engine::ui::Widget* rowOf(int playerId) const;

private:
    void onFollowed(EventDispatcher&, const EventDispatcher::Args& a);
    std::shared_ptr<engine::ui::ListView> list_;
    Subscriptions events_;
};

}  // namespace korvane
