/*
 * Pure functions that decide what a commander page action may do and compute the figures shown
 * with it. They get their state through parameters, including the server day and level caps, and
 * read no player data themselves. The refusal checks run in a fixed order and the first failure
 * decides the message, so reordering them changes what the player is told. renameRefusal relies on
 * codePoints to measure the name.
 */
#include "src/features/commander/CommanderRules.h"
#include "src/core/app/TextIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvane::commander {
namespace {

// One entry for each prosperity level from 0 to 10; prosperityTanks clamps its index to that
// range.
constexpr std::array<int, 11> kProsperityTanks{0, 5, 10, 15, 25, 35, 45, 60, 75, 90, 110};
constexpr int kItemsFactory = 10, kEquipFactory = 12, kCommandCenter = 6;
constexpr int kStorage1 = 7, kStorage2 = 8, kStorage1Level = 6, kStorage2Level = 13;

}  // namespace

// With VIP 2, three purchases fit in a day: after one today the next costs (1 + 1) * 5 = 10, and
// after three the offer is refused. A last purchase day later than today is refused too.
EnergyOffer energyOffer(int energy, int vip, int buyCount, int lastBuyDay, std::int64_t today) {
    if (energy >= kEnergyMax) return {txt::personalinfo::EnergyFull, 0};
    const bool boughtToday = lastBuyDay == today;
    if (!(lastBuyDay < today || (boughtToday && buyCount < vip + 1)))
        return {txt::personalinfo::NoEnergyPurchaseLeft, 0};
    // The stored count belongs to the last purchase day, so on a new day it is treated as zero.
    const int made = boughtToday ? buyCount : 0;
    return {0, (made + 1) * 5};
}

// Every 600 points make a level, rounded down: 1799 gives 2, and 6000 or more gives 10.
int prosperityLevel(std::int64_t totalProsperity) {
    return static_cast<int>(std::clamp<std::int64_t>(totalProsperity / 600, 0, 10));
}

int prosperityTanks(int level) { return kProsperityTanks[static_cast<std::size_t>(std::clamp(level, 0, 10))]; }

// Rounds up: level 10 gives 3.54 + 7.3 + 10 = 20.84, so 21.
int baseTanks(int lv) { return static_cast<int>(std::ceil(3.54 + 0.73 * lv + 0.1 * lv * lv)); }

int leadershipBonus(int l) { return static_cast<int>(std::ceil(1.677 * l + 0.047 * l * l)); }

// A fiftieth of the missing points, rounded up: 51 missing cost 2. The tiny subtraction keeps a
// product that should be whole, such as 50 * 0.02, from being rounded up by floating-point error.
int prosperityGold(std::int64_t current, std::int64_t total) {
    return static_cast<int>(std::ceil(static_cast<double>(total - current) * 0.02 - 1e-9));
}

int rankRefusal(std::int64_t reqLvl, std::int64_t reqDiamond, std::int64_t levelCap, int level, std::int64_t diamonds) {
    if (reqLvl >= levelCap || reqLvl < 0) return txt::personalinfo::AlreadyHighestLevel;
    if (level < reqLvl) return txt::personalinfo::LevelTooLow;
    if (diamonds < reqDiamond) return txt::personalinfo::NotEnoughDiamonds;
    return 0;
}

// A level equal to the requirement is enough. When it isn't met, a player already at the cap is
// told that the top is reached, since no further level could help.
LeadershipStep leadershipStep(std::int64_t reqPlayerLvl, int level, std::int64_t levelCap, int items) {
    using K = LeadershipStep::Kind;
    if (reqPlayerLvl < 0) return {K::Refuse, txt::personalinfo::AlreadyHighestLevel};
    if (reqPlayerLvl <= level) return {items >= 1 ? K::SendNow : K::AskGold, 0};
    return {K::Refuse, level >= levelCap ? txt::personalinfo::AlreadyHighestLevel : txt::personalinfo::LevelTooLow};
}

SkillStep skillStep(int skillLevel, int playerLevel, std::int64_t levelCap, int books) {
    using K = SkillStep::Kind;
    // The next skill level sets both the player level and the number of books needed. From skill 4
    // that is level 5 and 5 books; with 2 books, the missing 3 cost 27 gold.
    const int need = skillLevel + 1;
    if (skillLevel >= levelCap) return {K::Refuse, txt::personalinfo::AlreadyHighestLevel, 0, 0};
    if (playerLevel < need) return {K::Refuse, txt::personalinfo::NeedsPlayerLevel3, need, 0};
    if (books < need) return {K::AskGold, 0, 0, (need - books) * kSkillBookGold};
    return {K::SendNow, 0, 0, 0};
}

bool buildingCanShow(int type, int instId, int level, int commandCenterLevel) {
    if (type == kEquipFactory) return false;
    if (type == kItemsFactory) return level == 0;
    if (instId == kStorage1) return commandCenterLevel >= kStorage1Level;
    if (instId == kStorage2) return commandCenterLevel >= kStorage2Level;
    return true;
}

// Packs three criteria into one number where smaller comes first: upgrading, then upgradable, then
// the rest, each by level and instId. Level 3 with instId 7 gives 3007, 10003007 or 11003007. The
// fields stay apart while level and instId are below 1000.
std::int64_t buildingSortKey(bool upgrading, bool upgradable, int level, int instId) {
    const std::int64_t key0 = upgrading ? 0 : 1;
    const std::int64_t key1 = upgrading || upgradable ? 0 : 1;
    return key0 * 10000000 + key1 * 1000000 + std::int64_t{level} * 1000 + instId;
}

int greyedUpgradeRefusal(bool commandCentre, int level, std::int64_t maxLevel, std::optional<std::int64_t> reqCc) {
    if (commandCentre && level >= maxLevel) return txt::equipstore::EquipmentReachedHighestLevel;
    // A requirement of -1 marks the top level; an absent one falls through to the unmet-needs
    // text.
    if (reqCc && *reqCc == -1) return txt::equipstore::EquipmentReachedHighestLevel;
    return txt::research::ResearchNeedsNotMet;
}

int boostRefusal(int flag, int rankLv, std::int64_t rankCap, int lastIncreaseDay, std::int64_t today,
                 std::int64_t diamonds, std::int64_t gold) {
    constexpr std::array<std::int64_t, 4> kGold{0, 10, 40, 100};
    if (rankLv >= rankCap) return txt::equipstore::EquipmentReachedHighestLevel;
    if (lastIncreaseDay == today) return txt::personalinfo::BoostedRankExperienceToday;
    if (flag == 0 && diamonds < txt::social::ArenaRanking) return txt::personalinfo::NotEnoughDiamonds2;
    // The range test also guards the array index.
    if (flag >= 1 && flag <= 3 && gold < kGold[static_cast<std::size_t>(flag)]) return txt::personalinfo::NotEnoughGold;
    return 0;
}

// Decodes each sequence from its lead byte and counts it once. The bytes C3 A9 give (0x03 << 6) |
// 0x29 = 0xE9, one code point. An empty text gives 0, which differs from the empty result for
// invalid input.
std::optional<std::size_t> codePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return std::nullopt;
        }
        // Must precede the loop below, which reads the continuation bytes without a bounds check.
        if (i + len > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte overlong forms need no test here, because lead bytes C0 and C1 were already
        // rejected.
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
        i += len;
    }
    return count;
}

int renameRefusal(int items, std::string_view name, bool banned) {
    if (items < 1) return txt::personalinfo::NoRenameCard;
    const auto length = codePoints(name);
    if (!length || *length < 1 || *length > kMaxNameLength) return txt::personalinfo::Name16Characters;
    if (banned) return txt::personalinfo::NameContainsBannedWord;
    return 0;
}

}  // namespace korvane::commander
