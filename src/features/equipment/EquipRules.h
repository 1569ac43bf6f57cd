#pragma once
// The equipment screens' rules that need no nodes: item rows and values, suits, counts, the storage checks,
// the start position, the attribute list, the swap's requests, the choice list's rows and the shard combine.
// Everything reads the player record when called; screens keep instance ids, never records.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"

namespace korvane {
class Player;
}

namespace korvane::EquipRules {

inline constexpr int kPositions = 6;
inline constexpr int kWornMost = 36;
inline constexpr int kCapacityCeiling = 500;
inline constexpr int kBlue = 3, kPurple = 4;
inline constexpr int kBlueSuitBonus = 5, kPurpleSuitBonus = 10;
inline constexpr TextId kFullAtCeilingText = txt::equipment::EquipmentStorageFull,
                        kFullText = txt::equipment::EquipmentStorageFullExpand;
inline constexpr TextId kCombineFullText = txt::equipment::EquipmentStorageFullCombining,
                        kTooFewShardsText = txt::equipment::NotEnoughShards;

// Opening player level of positions 1 to 6 (index 0 is position 1).
inline constexpr std::array<int, kPositions> kPositionOpenLevel{5, 1, 6, 10, 2, 15};
// The position the equipment screen selects when it opens.
int startPosition(int playerLevel);
bool validPosition(int position);

// The item kind's row of "equipsDataConfig"; null without one.
const nlohmann::json* equipRow(int staticId);
// The row's quality 1 to 6; none (with a log line) for any other.
std::optional<int> qualityOf(const nlohmann::json& row);
int buffTypeOf(const nlohmann::json& row);
// Name text id of a buff type 1 to 6; none for others.
std::optional<int> buffNameText(int buffType);

// One item as the screens use it: the model's instance id with its kind's row.
struct Item {
    int instId = 0;
    int staticId = 0;
    int level = 0;
    int position = 0;  // 0 in storage
    const nlohmann::json* row = nullptr;
};
// Every item whose kind has a row, in list order; items without a row or with a position out of 0 to 6
// are left out with a log line.
std::vector<Item> items(const Player& p);
std::vector<Item> wornAt(const Player& p, int position);
// The item of that instance id as the model holds it now; none when it is gone or has no row.
std::optional<Item> findItem(const Player& p, int instId);

struct Suit {
    int blue = 0;
    int purple = 0;
    int bonus = 0;    // 0: no suit
    int quality = 0;  // kBlue, kPurple or 0
};
Suit suitOf(int blue, int purple);
Suit suitAt(const Player& p, int position);

struct Counts {
    int owned = 0;  // every record, rows or not
    int worn = 0;
    int unused = 0;    // stored, not an exp card
    int material = 0;  // stored exp cards
};
Counts counts(const Player& p);

// The notice text that refuses adding `n` items; none when they fit (filling the storage exactly fits).
std::optional<int> storageFullText(const Player& p, int n);
// The same for opening `count` boxes of a bag item (only the boxes that hold equipment can be refused).
std::optional<int> boxFullText(const Player& p, int boxItemId, int count);

// The value text of an item without suit bonus ("+7%"), and the value; none for an exp card.
struct Value {
    int buffType = 0;
    double value = 0;
    std::string text;
};
std::optional<Value> valueOf(const Item& item, double suitBonus = 0);

// One row of the screen's attribute list.
struct AttributeRow {
    int buffType = 0;
    int captionText = 0;
    bool occupied = false;
    double value = 0;
    double rank = 0;    // value + type / 100: of equal values the higher type ranks first
    std::string label;  // "Attack +0%" or the name, a blank and the value text with the suit bonus
};
// The six rows (attack, life, hit, dodge, crit, de-crit) for the position, ordered by rank, largest first.
std::vector<AttributeRow> attributeRows(const Player& p, int position);
// The buff type of the position's item of the largest value (no suit bonus); none when it wears nothing.
std::optional<int> bestBuff(const Player& p, int position);

// A swap of positions i and j: the dress requests (instance id, position) in the order they are sent.
std::vector<std::pair<int, int>> swapRequests(const Player& p, int i, int j);

// The choice list's rows for a buff type: every item of that type, wherever it is, highest quality first,
// leaving `leaveOut` out when given.
std::vector<Item> choiceRows(const Player& p, int buffType, std::optional<int> leaveOut);
// Text 912 with the position: the ordinal in English ("1st"), the number otherwise.
std::string positionText(int position);

// A shard's "prop1": the equipment kind it combines into and the shards one item takes. Strict: two whole
// numbers joined by ":", the need above 0; anything else is none.
struct ShardRecipe {
    int equipId = 0;
    int need = 0;
};
std::optional<ShardRecipe> parseShardRecipe(std::string_view prop1);
// What a tap on combine does: send (and remember the kind), or show a notice.
struct CombineCheck {
    bool send = false;
    int equipId = 0;
    int noticeText = 0;
};
CombineCheck combineCheck(const Player& p, int shardCount, std::string_view prop1);

}  // namespace korvane::EquipRules
