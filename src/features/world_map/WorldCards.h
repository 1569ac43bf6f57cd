#pragma once
// The world map's cards: another player's card (PlayerScanPop), the bookmark popup (BookmarkPopup), the mine card
// (TargetInfoLayer) and the NPC city card (NpcCityLayer).
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

// Open arguments: {"info": OtherPlayerInfoProto, "x", "y" (the base's tile when the map holds it), "tiledata":
// the base's MapNodeProto, "isInNoWarProtection": the viewer's own protection, "showType"}. Lists open it with
// the info and show type 3 (no bookmark, spy or attack).
class PlayerScanPop : public ViewClass<> {
public:
    explicit PlayerScanPop(const engine::Value& args = {});
    void setShowType(int type);
    int showType() const { return showType_; }
    // 1 follow, 2 unfollow (a friend), 3 followed, waiting.
    int followState() const { return followState_; }
    bool isFriend() const { return isFriend_; }
    // Spy and attack need the base's tile and node record.
    bool canActOnBase() const { return x_.has_value() && tiledata_ != nullptr; }
    void onEnter() override;
    void onExit() override;

protected:
    void writeMail();
    void chatInPrivate();
    void bookmarkPlayer();

private:
    void setCaptions();
    void showPlayer();
    void setFollowState(int state);
    void close();
    void notice(int text);
    void spy();
    void attack();
    void follow();
    void onConcern(int event, const EventDispatcher::Args& args);
    void onAddConcern(EventDispatcher&, const EventDispatcher::Args& args);
    void onAddConcernFail(EventDispatcher&, const EventDispatcher::Args& args);
    void onRemoveConcern(EventDispatcher&, const EventDispatcher::Args& args);
    void onBecomeFriend(EventDispatcher&, const EventDispatcher::Args& args);

    proto::OtherPlayerInfoProto info_;
    std::optional<int> x_, y_;
    std::shared_ptr<proto::MapNodeProto> tiledata_;
    bool ownProtection_ = false;
    bool isFriend_ = false;
    int showType_ = 2;
    int followState_ = 1;
    Subscriptions events_;
};

// Open arguments: {"x", "y", "name", and "photo" and "subphoto" (a player's base) or "resImg" (a mine)}.
class BookmarkPopup : public ViewClass<> {
public:
    explicit BookmarkPopup(const engine::Value& args = {});
    int tags() const { return tags_; }

protected:
    // Turns the tag on or off; an unset tag shows faded.
    void toggleTag(engine::ui::Widget& tag, int bit);

private:
    int x_ = 0, y_ = 0, tags_ = 0;
};

// Open arguments: {"x", "y", "type" (mine kind), "prop" (level), "image" (the map node's picture)}.
class TargetInfoLayer : public ViewClass<> {
public:
    explicit TargetInfoLayer(const engine::Value& args = {});
    const std::string& targetName() const { return targetName_; }

protected:
    void attackTarget();
    void scout();
    void bookmarkTarget();

private:
    void close();
    int x_ = 0, y_ = 0, level_ = 0;
    std::string targetName_, image_;
};

// Open arguments: {"npcCityId", "x", "y"}.
class NpcCityLayer : public ViewClass<> {
public:
    explicit NpcCityLayer(const engine::Value& args = {});
};

}  // namespace korvane
