#pragma once
// Treasure search without nodes: the search button of each page, what a search press leads to, the reward of
// a "TreasureConfig" row and the decoy rows the other eight boxes show.
#include <cstdint>
#include "src/core/app/TextIds.h"
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane::Treasure {

inline constexpr int kNormal = 1, kExpert = 2;
inline constexpr int kBoxes = 9;
// Free draws a search uses, and its gold price once they run short.
constexpr int freeCost(int drawType) { return drawType == kExpert ? 3 : 1; }
constexpr int goldCost(int drawType) { return drawType == kExpert ? 45 : 15; }

// The search button: text 915 (free) or 8055 (for gold), and whether the gold icon and price show.
struct SearchButton {
    int text = txt::equipstore::FreeDraw;
    bool priceShown = false;
};
SearchButton searchButton(int drawType, std::int64_t freeDraws);

enum class Search { Free, Paid, GoldShort };
Search searchStep(int drawType, std::int64_t freeDraws, std::int64_t gold);

// A row's level band "low:high" holds the level (both inclusive); a band that does not read holds nothing.
bool inBand(const std::string& band, std::int64_t level);

// What a reward text "kind:id:count" shows, from the row of its table; absent for another kind or a missing row.
struct Reward {
    std::string kind;
    const nlohmann::json* row = nullptr;
    std::int64_t count = 0;
    std::int64_t quality = 1;
    std::string icon, name;
    bool effect = false;
    bool tank() const { return kind == "tank"; }
};
std::optional<Reward> rewardOf(const std::string& text);

// The first row of that id.
const nlohmann::json* rowById(int id);

// Eight decoy rows for the boxes other than the tapped one, in box order: three picks from the page's
// ordinary rows of the player's level band, five from its valuable rows, each with replacement, ordered by a
// random rank (rank 2 first). A pick from an empty pool is null: its box stays empty.
std::vector<const nlohmann::json*> decoys(int pageType, std::int64_t level, std::mt19937& random);

}  // namespace korvane::Treasure
