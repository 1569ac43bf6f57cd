#pragma once
// What the castle panel and its levy slots show of a castle's detail, without nodes: the castle id, the
// tribute items, the stage line, the countdowns and bars, the garrison, the levy yield and load, and the
// refusals of the attack and levy buttons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::castle_war {

inline constexpr int kSuperCastle = 37;
inline constexpr int kSuperX = 300, kSuperY = 300;
inline constexpr int kSafeStage = 0, kLastStage = 10;
inline constexpr int kMaxTributeItems = 4;
inline constexpr int kLevySlots = 2;
// A castle held this long by an ordinary legion shows no holding time any more.
inline constexpr std::int64_t kSettledHoldMs = 600 * 1000;

// The tile (300, 300) is the super castle whatever the detail says.
int castleIdOf(const proto::MapNodeDetailProto& detail);
inline bool isSuper(int castleId) { return castleId >= kSuperCastle; }

struct TributeEntry {
    std::int64_t itemId = 0;
    std::int64_t count = 0;
};
// The castle row's `tribute` ("item:id:count" entries, comma-separated), at most four; a malformed entry is
// skipped with a log line.
std::vector<TributeEntry> tributeEntries(const nlohmann::json* row);

// A countdown with its bar: the bar starts at `startScale` and fills over `seconds`; no run is "--:--" and an
// empty bar.
struct Run {
    double seconds = 0;
    float startScale = 0;
};

// The stage line's texts after the stage text (9989): one more text id, or none.
std::optional<int> stageTail(int stage, bool held);
// The NPC attack countdown of the stage the castle is in.
std::optional<Run> npcAttackRun(const proto::MapNodeDetailProto& detail, const nlohmann::json* row, bool held,
                                double nowSec);
// Holding time: from the holder's start to the status end.
std::optional<Run> holdingRun(const proto::EmpireMainBldgNodeProto& info, double nowSec);
// Hand-in: the tribute's cool-down over the castle row's hold time.
std::optional<Run> handInRun(const proto::EmpireMainBldgNodeProto& info, const nlohmann::json* row);
// Seconds to the next output (may be negative once passed).
double nextOutputSeconds(const proto::EmpireMainBldgNodeProto& info, const nlohmann::json* row, double nowSec);
// The holding-time caption by status; none for a battle (the caption stays).
std::optional<int> statusCaption(int status);

// The holder's legion of the detail's castle state, 0 for none or without a state.
int holderOf(const proto::MapNodeDetailProto& detail);
// The troops holding at the node for the holder's legion (0: the NPC defenders), earliest end first.
std::vector<proto::MovingTroopProto> garrison(const proto::MapNodeDetailProto& detail);
std::int64_t tankCount(const proto::MovingTroopProto& troop);

// Refusal text of the attack button: level below the castle's, or no legion.
std::optional<int> attackRefusal(int level, const nlohmann::json* row, int guildId);
// Whether a refresh with `status` closes a panel that remembered `remembered`.
bool closesForProtection(int remembered, int status);

// ---- levy ----
// The levy resource (1 iron, 2 copper, 3 oil, 4 silicon, 5 diamond) and its name's text id.
int levyResource(const nlohmann::json* row);
int resourceNameText(int resource);
std::int64_t resourceOf(const proto::MovingTroopProto& troop, int resource);
// Yield per second of a slot (0 "First", 1 "Second") at a stage; 0 when the row has no such field.
double yieldPerSecond(const nlohmann::json* row, int slot, int stage);
// What an own troop in a slot carries now, never more than its capacity.
std::int64_t levyLoad(const proto::MovingTroopProto& troop, int resource, double perSecond, double nowSec);
// Where the slot's bar starts: empty for a capacity of 0.
float levyBarStart(std::int64_t hasLevy, std::int64_t capacity);
// Sending home without a question: castle-war troops holding, or a normal troop that is full.
bool returnsWithoutConfirm(const proto::MovingTroopProto& troop);
// The troop in a slot: its id when the slot names one that the detail holds.
const proto::MovingTroopProto* slotTroop(const proto::MapNodeDetailProto& detail, std::int64_t uniqid);

}  // namespace korvane::castle_war
