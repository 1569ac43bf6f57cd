#pragma once
// The gain pop-up queue: turns changes of the player's state into small pop-ups shown one after another,
// one every 0.2 s tick. Level-ups and power changes go before the head; gold changes of one sign and power
// changes that meet at the head merge into one pop-up; resources arriving within 0.1 s are gathered. The
// registry holds one queue under "EmergeController" for the whole process; a game reset only empties it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {
namespace proto {
class GeneralCardProto;
}

class GainPopupQueue : public std::enable_shared_from_this<GainPopupQueue> {
public:
    enum class Kind {
        Experience = 1,
        Gold = 2,
        Energy = 3,
        Token = 4,
        Resource = 5,
        Item = 7,
        Equipment = 8,
        Part = 9,
        Tank = 10,
        Prestige = 11,
        General = 12,
        LegionMail = 13,
        Shard = 14,
        LevelUp = 101,
        Power = 102,
        Vip = 103,
        Custom = 1000  // an opener's own pop-up (push)
    };
    struct Entry {
        Kind kind = Kind::Custom;
        std::string picture;  // sprite frame of the icon
        std::int64_t count = 0;
        std::string frame;           // quality frame; "gWhite.png" when empty
        std::int64_t power = 0;      // power entries: the new power (count holds the summed change)
        std::function<void()> show;  // custom entries
        int quality = 0;             // shard entries: 1 to 6
        nlohmann::json general;      // general entries: the data row with the card's level and ids
    };
    static Entry tip(Kind kind, std::string picture, std::int64_t count, std::string frame = {});
    static constexpr float kTick = 0.2f;
    static constexpr float kGather = 0.1f;
    enum class Resource { Iron, Copper, Oil, Silicon, Diamond };

    GainPopupQueue();
    // A queue already started (init).
    static std::shared_ptr<GainPopupQueue> create();
    ~GainPopupQueue();
    // Empties the queue, listens to the change events and starts the tick.
    GainPopupQueue& init();

    void forceSleep();
    void forceResume();
    void clearQueue();

    void addAtEnd(Entry e);
    void addBeforeHead(Entry e);
    void push(std::function<void()> popup);
    void onGold(std::int64_t change);
    void onPower(std::int64_t newPower, std::int64_t change);
    void onResource(Resource r, std::int64_t change);
    void onLevelUp();
    // With the reminder flag 1 only; the count is the change.
    void onItem(std::int64_t itemId, std::int64_t change, std::int64_t flag);
    void onEquip(std::int64_t staticId);
    void onPart(std::int64_t staticId);
    // flag 0: gained, 1: lost, otherwise a count of 0.
    void onTank(std::int64_t tankId, std::int64_t count, std::int64_t flag);
    void onVip(std::int64_t change);
    void onGeneral(std::int64_t staticId, std::int64_t level, std::int64_t instId, std::int64_t troopId);
    void onMailList(std::int64_t newLegionMails);
    // Drawn generals show in the recruitment's own result, not here: drops their queued entries.
    void removeGeneralInfo(std::int64_t instId);
    void removeGeneralInfo(const proto::GeneralCardProto& card);

    // The queued entries in showing order (holes left out).
    std::size_t size() const { return queue_.size(); }
    const std::map<int, Entry>& entries() const { return queue_; }
    int head() const { return head_; }
    int clears() const { return clears_; }
    bool ticking() const { return ticking_; }
    // What the tick shows; the default builds the pop-up on the running scene.
    std::function<void(const Entry&, int position)> onShow;

    void tick();

private:
    void wake();
    void show(const Entry& e, int position);
    void showPower(engine::Node& scene, const Entry& e);
    void showLevelUp(engine::Node& scene, const Entry& e);
    void showAmount(engine::Node& scene, const Entry& e, int position);
    void decorate(engine::Node& tip, const engine::Node& icon, const Entry& e);
    void listen(bool on);

    std::map<int, Entry> queue_;
    int head_ = 1, end_ = 1;
    bool working_ = true, ticking_ = false, listening_ = false;
    int wakes_ = 0, clears_ = 0;
    std::int64_t gathered_[5] = {};
    bool gathering_[5] = {};
    bool mailListSeen_ = false;  // the first list after start-up brings no news
    engine::NodePtr clock_;      // carries the tick and the gathering timers
    Subscriptions events_;
};

}  // namespace korvane
