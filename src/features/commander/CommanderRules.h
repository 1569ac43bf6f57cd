#pragma once
// The commander page's node-free rules: the checks a tap makes before it asks the server, the numbers the
// information rows show and the buildings tab's order. Text ids are returned as refusals; 0 means "go on".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::commander {

inline constexpr int kSkillBook = 9104;
inline constexpr int kLeadershipItem = 9105;
inline constexpr int kRenameItem = 9115;
inline constexpr int kEnergyMax = 100;
inline constexpr int kLeadershipGold = 28;
inline constexpr int kSkillBookGold = 9;
inline constexpr int kMaxNameLength = 6;

// ---- energy ----
struct EnergyOffer {
    int refusal = 0;  // 226 full, 225 no purchase left today
    int price = 0;    // gold of the next purchase
};
// VIP level + 1 purchases a server day; the n-th of the day costs 5 n gold.
EnergyOffer energyOffer(int energy, int vip, int buyCount, int lastBuyDay, std::int64_t today);

// ---- prosperity, leadership and tanks per slot ----
int prosperityLevel(std::int64_t totalProsperity);  // 0 to 10
int prosperityTanks(int level);                     // of level 0 to 10, clamped
int baseTanks(int playerLevel);
int leadershipBonus(int leadershipLevel);
int prosperityGold(std::int64_t current, std::int64_t total);

// ---- military rank ----
// 278 top rank (its requirement at or past the level cap, or negative), 227 level, 228 diamonds.
int rankRefusal(std::int64_t reqLvl, std::int64_t reqDiamond, std::int64_t levelCap, int level, std::int64_t diamonds);

// ---- leadership upgrade ----
struct LeadershipStep {
    enum class Kind { Refuse, SendNow, AskGold } kind = Kind::Refuse;
    int refusal = 0;  // 278 or 227
};
LeadershipStep leadershipStep(std::int64_t reqPlayerLvl, int level, std::int64_t levelCap, int items);

// ---- skills ----
struct SkillStep {
    enum class Kind { Refuse, SendNow, AskGold } kind = Kind::Refuse;
    int refusal = 0;  // 278 at the cap, 279 level too low (with `needLevel`)
    int needLevel = 0;
    int gold = 0;  // of the books missing
};
SkillStep skillStep(int skillLevel, int playerLevel, std::int64_t levelCap, int books);

// ---- buildings tab ----
// The item factory is listed only at level 0, the equipment factory never, the two storages 7 and 8 from
// command-centre levels 6 and 13.
bool buildingCanShow(int type, int instId, int level, int commandCenterLevel);
std::int64_t buildingSortKey(bool upgrading, bool upgradable, int level, int instId);
// The free speed-up applies while the remaining seconds are at most the free time.
inline bool freeSpeedup(std::int64_t remaining, std::int64_t freeSeconds) { return remaining <= freeSeconds; }
// The refusal of a greyed upgrade button: 237 at the top, else 604.
int greyedUpgradeRefusal(bool commandCentre, int level, std::int64_t maxLevel, std::optional<std::int64_t> reqCc);

// ---- rank-experience boost ----
inline constexpr int kBoostExp[4] = {10, 100, 400, 1200};
// 237 rank at its cap, 273 boosted today, 274 diamonds, 275 gold.
int boostRefusal(int flag, int rankLv, std::int64_t rankCap, int lastIncreaseDay, std::int64_t today,
                 std::int64_t diamonds, std::int64_t gold);

// ---- rename ----
// Code points of valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF); none when invalid.
std::optional<std::size_t> codePoints(std::string_view text);
// 10062 no rename item, 10063 length (or invalid UTF-8), 10064 a banned word.
int renameRefusal(int items, std::string_view name, bool banned);

}  // namespace korvane::commander
