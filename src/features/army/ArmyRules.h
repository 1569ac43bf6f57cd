#pragma once
// The army screens' rules without nodes: travel time, march caps, the moving-troop rows and their
// refresh, repair prices, the template stock test and the tank-count picker's arithmetic. The screens
// draw what these give; tests check them one by one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/net/ProtoBuilder.h"

namespace korvane::army {

// The army screen's target types, as callers pass them in `targetType`.
namespace ArmTgtTyp {
inline constexpr const char* Home = "homeDefend";
inline constexpr const char* PVE = "pve";
inline constexpr const char* WorldPos = "worldPos";
inline constexpr const char* CrossWar = "crossWar";
}  // namespace ArmTgtTyp

inline constexpr int kSuperCastleX = 300, kSuperCastleY = 300;

// Seconds from one tile to another: floor(180 + 8 d) shared out by 1 + the speed bonus.
int travelSeconds(int x1, int y1, int x2, int y2, double speedBonus);
// The same for the player's base and its map-speed bonuses.
int travelSecondsFromBase(const Player& p, int x, int y);

// A world march is refused with the first text and the second text right after it; none: it may go.
struct Refusal {
    int first = 0;
    int second = 0;  // 0: the first alone
    bool operator==(const Refusal&) const = default;
};
bool isCastleTile(int x, int y);
// Caps by VIP level, normal and empire troops apart; NPC-city and cross-war troops never count.
std::optional<Refusal> marchCapRefusal(const Player& p, int x, int y);
// Whether a moving troop carries the card of that instance id.
bool generalOnMarch(const Player& p, int instId);

// The troop of a request from six formation slots (`slotid` 1 to 6): filled slots only, slot - 1.
Troop requestTroop(const std::vector<proto::TroopUnitProto>& slots);

// ---- moving troops ----
struct MovingRow {
    std::int64_t uniqid = 0;
    int type = 0, status = 0;
    int targetx = 0, targety = 0, targetLevel = 0, targetType = 0;
    double total = 0;                         // what the troop gathers in all
    double rate = 0;                          // per second
    double current = 0;                       // carried at the last update (collecting)
    std::int64_t end = 0;                     // seconds; 0 once a march counted down
    std::int64_t length = 0;                  // seconds
    std::int64_t lastResourceUpdateTime = 0;  // ms
    std::string targetName;
    std::string picture;    // empty: none
    double collected = -1;  // the refresh's last amount; -1 before the first
};
MovingRow makeMovingRow(const proto::MovingTroopProto& t);
bool isEmpireTroop(int type);
// Time left, bar and label text as the refresh draws them at `now` (seconds); the row may change (a march that
// ends stops counting, a collection that fills stays full). `labelSet` false: leave the label as it is.
struct RowView {
    std::optional<double> bar;  // 0 to 1
    std::optional<std::string> label;
    std::string endLabel;  // collections: "ends in" and the time left
};
RowView refreshRow(MovingRow& row, std::int64_t now);
// The first values of a row when it is built.
RowView firstRowView(const MovingRow& row, std::int64_t now);

// ---- repair ----
struct RepairRow {
    int id = 0;
    int count = 0;
    std::string name, icon;
    std::int64_t gold = 0, crystal = 0;
};
std::int64_t repairGold(double perTank, int count);
std::int64_t repairCrystal(double perTank, int count);
std::vector<RepairRow> repairRows(const Player& p);

// ---- template ----
const proto::StaticTroopProto* storedTemplate(const Player& p, int type);
// Every unit, and every tank type summed over the units, must fit the base's stock.
bool templateFitsStock(const Player& p, const proto::StaticTroopProto& tmpl);

// ---- tank-count picker ----
struct Offer {
    int id = 0;
    int count = 0;
    int color = 0;
};
// Base stacks by quality, highest first, less what the formation already uses; empty stacks dropped.
std::vector<Offer> pickerOffers(const Player& p, const std::vector<proto::TroopUnitProto>& tanksReady);
// The chosen count for a slider position in whole percent (0 counts as 1): ceil(p m / 100).
int sliderCount(int percent, int most);

}  // namespace korvane::army
