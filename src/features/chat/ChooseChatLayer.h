#pragma once
// The chat channels: the world row, the legion row and a row per private conversation, each with its latest
// message and unread badge; a search by exact name opens a private chat with an online player.
#include <map>
#include <memory>
#include <string>

#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class ListView;
class TextField;
class Widget;
}  // namespace engine::ui

namespace korvane {

class ChooseChatLayer : public ViewBase {
public:
    explicit ChooseChatLayer(const engine::Value& args = {});

    void onEnter() override;
    void onExit() override;

    // Badges, new private rows and every row's latest message.
    void refresh();
    void search();
    // A row's tap: 0 world, 1 legion, else the private row of that peer.
    void openRow(int channelType, int peerId = 0);

    std::shared_ptr<engine::ui::Widget> worldRow() const { return world_; }
    std::shared_ptr<engine::ui::Widget> guildRow() const { return guild_; }
    const std::map<int, std::shared_ptr<engine::ui::Widget>>& privateRows() const { return privates_; }
    bool searching() const { return searching_; }

private:
    std::shared_ptr<engine::ui::Widget> makeRow(int channelType, int peerId);
    void onUnread(EventDispatcher&, const EventDispatcher::Args&);
    void onSearch(EventDispatcher&, const EventDispatcher::Args& a);
    void close();

    std::shared_ptr<engine::ui::ListView> list_;
    std::shared_ptr<engine::ui::TextField> input_;
    std::shared_ptr<engine::ui::Widget> world_, guild_;
    std::map<int, std::shared_ptr<engine::ui::Widget>> privates_;
    std::map<engine::ui::Widget*, int> peerOfRow_;
    bool searching_ = false;
    Subscriptions events_;
};

}  // namespace korvane
