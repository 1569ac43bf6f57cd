#pragma once
// The game server's own state of each player, so that requests are answered as the game's server would.
//
// - PlayerState is seeded from the first enter-game record the scenario sends for an account (resources,
//   gold, VIP level, builder seats, buildings with their levels and upgrade times). Later enter-game
//   records of that account are patched from it, so a reconnect sees what was spent and built.
// - AreaHandlers is the table of request handlers, filled once by area (testserver/areas/<Area>.cpp, each
//   with a register<Area> function listed in AreaHandlers::all()). A handler reads the request's body,
//   changes the state and queues its answers on the Turn; a refused request gets no answer (the
//   client's mask times out), only a log line. Requests without a handler keep the scenario's answer.
// - Timers: an area also registers when its next job ends (nextDue) and what happens then (runDue);
//   the server arms one timer per account for the earliest end and pushes what runDue queues.
//
// Everything here runs on the server thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "testserver/Scenario.h"

namespace testserver {

struct BuildingState {
    int id = 0;  // building type
    int instId = 0;
    int level = 0;
    int positionId = 0;
    std::int64_t startMs = 0;  // both 0: no upgrade runs
    std::int64_t endMs = 0;
    std::int64_t spentIron = 0, spentOil = 0, spentCopper = 0;  // of the running upgrade, given back on cancel

    bool upgrading() const { return startMs != 0 && endMs != 0; }
};

// One equipment item of the player.
struct EquipState {
    int id = 0;  // static id
    int instId = 0;
    int level = 1;
    int star = 0;
    int experience = 0;
    int starExp = 0;
    int position = 0;  // 0 in storage, 1 to 6 worn by that troop position
};

struct PlayerState {
    std::int64_t iron = 0, copper = 0, oil = 0, si = 0, diamond = 0;
    std::int64_t gold1 = 0, gold2 = 0;
    int vip = 0;
    int workerSeats = 0;
    int buildingRefine = 0;  // technology level that shortens build times
    std::vector<BuildingState> buildings;
    std::vector<int> finishedSubguides;  // in the order they were finished
    // Equipment and the bag (kept in bag order).
    std::vector<EquipState> equips;
    int maxEquipCount = 0;
    std::vector<std::pair<int, std::int64_t>> items;  // item id, count
    // Tasks: the quest records in the enter-game record's JSON form, the day's activity and the story chapter.
    nlohmann::json quests = nlohmann::json::array(), storyQuests = nlohmann::json::array();
    nlohmann::json storyChapterStatus;  // {"id", "value"}; null when the record has none
    int dailyPoints = 0, dailyBoxes = 0, level = 1;
    std::int64_t exp = 0;

    static PlayerState fromEnterGame(const nlohmann::json& enterGameChar);
    // Writes the state's fields over an enter-game record (protobuf JSON form).
    void applyTo(nlohmann::json& enterGameChar) const;

    BuildingState* building(int instId);
    const BuildingState* buildingAt(int type, int positionId) const;
    int busyWorkers() const;
    int commandCenterLevel() const;
    int newInstId() const;
    std::int64_t gold() const { return gold1 + gold2; }
    EquipState* equip(int instId);
    std::int64_t itemCount(int itemId) const;
    void setItemCount(int itemId, std::int64_t count);  // 0 or less drops the entry
};

// The client's sample data tables (res/config), read once.
class GameData {
public:
    static const GameData& instance();
    // The upgrade row from `level` to the next; null at the top level or for an unknown type.
    const nlohmann::json* upgradeRow(int type, int level) const;

private:
    std::map<std::pair<int, int>, nlohmann::json> upgrades_;
};

// One request or timer turn of one account: the state, the time, and the answers queued in order.
struct Turn {
    PlayerState& state;
    std::int64_t nowMs = 0;
    std::vector<ScenarioMessage> out;

    void send(std::string message, nlohmann::json body = nullptr) {
        out.push_back(ScenarioMessage{std::move(message), std::move(body)});
    }
    // Logs why a request gets no answer.
    void refuse(const std::string& request, const std::string& why);
};

class AreaHandlers {
public:
    using Handler = std::function<void(const nlohmann::json& body, Turn&)>;
    using NextDue = std::function<std::optional<std::int64_t>(const PlayerState&)>;
    using RunDue = std::function<void(Turn&)>;

    // Every area's handlers, registered on first use.
    static const AreaHandlers& all();

    void on(const std::string& request, Handler handler);  // the request's name of the id table
    void onTime(NextDue next, RunDue run);

    const Handler* find(const std::string& request) const;
    std::optional<std::int64_t> nextDue(const PlayerState& state) const;
    void runDue(Turn& turn) const;

private:
    std::map<std::string, Handler> handlers_;
    std::vector<std::pair<NextDue, RunDue>> timers_;
};

void registerBuildings(AreaHandlers& table);
void registerGuides(AreaHandlers& table);
void registerEquipment(AreaHandlers& table);
void registerTasks(AreaHandlers& table);

}  // namespace testserver
