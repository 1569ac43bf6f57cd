#pragma once
// The speed-up dialog: one running job (building upgrade, tank job, research or march) with its live
// countdown and bar, the speed-up items that serve it, and the gold finish. It follows the server: it
// animates the countdown on a speed-up, updates item counts and closes when the job ends.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

namespace speedup {
// One gold per started minute; nothing for no time.
std::int64_t timeOfGold(double seconds);
struct BuildingPrice {
    bool free = false;  // within the free time: finished without a confirmation
    std::int64_t full = 0, price = 0;
};
BuildingPrice buildingPrice(double remaining, double freeTime);
// The march icon by status; CastleCollecting keeps `current`.
std::string troopIcon(int status, int targetX, int targetY, const std::string& current);
// The item's badge: minutes below an hour ("45", "M"), else whole hours ("8", "H"); marches a percentage.
std::pair<std::string, std::string> badge(int kind, double prop2);
// Time done over the whole job, held to 0..1.
float progress(double now, double start, double end);
}  // namespace speedup

class SpeedUpPopup : public ViewBase {
public:
    static constexpr float kRefresh = 0.5f;
    // Values of the player model the dialog reads; tests and the model may replace them.
    struct Model {
        std::function<std::int64_t()> gold;
        std::function<std::int64_t()> freeSpeedupTime;  // seconds
        std::function<std::int64_t(int)> itemNum;
        std::function<double()> serverTime;  // seconds
    };
    static Model& model();

    // From {kind, id} (a list of two or a record with "kind" and "id"); throws std::invalid_argument without.
    explicit SpeedUpPopup(const engine::Value& args);
    SpeedUpPopup(int kind, std::int64_t target);
    ~SpeedUpPopup() override;

    int kind() const { return kind_; }
    std::int64_t target() const { return target_; }
    const std::vector<nlohmann::json>& items() const { return items_; }
    bool animating() const { return animating_; }

    void onEnter() override;
    void onExit() override;
    void refresh();
    void useCoin();
    void useItem(std::size_t row);

private:
    // Gold for the rest of the time, after the player confirms the price (a building within its free time
    // needs no gold).
    void useCoinOnBuilding(double now);
    void useCoinOnProduction(double now);
    void useCoinOnResearch(double now);
    void useCoinOnMarch();
    void initWithSpeedupType();
    void TypesettingLayer();
    void fillRow(const engine::NodePtr& row, const nlohmann::json& item);
    void showRowCount(const engine::NodePtr& row, int itemId);
    void listen(bool on);
    void onItemCount(int itemId);
    void onSpeedup(int kind, std::int64_t target, std::int64_t end, std::int64_t change);
    void onTroopStatus(const engine::ValueList& numbers);
    void confirm(engine::Value text, std::function<void()> onSure, bool own = true);
    void notice(int textId, bool onView = false);
    void goldNotEnough();
    void closeSelf();
    std::optional<double> troopEnd() const;

    int kind_;
    std::int64_t target_;
    std::vector<nlohmann::json> items_;
    engine::NodePtr rowTemplate_;
    bool animating_ = false, freeTitle_ = false;
    std::string troopIcon_;
    Subscriptions events_;
};

}  // namespace korvane
