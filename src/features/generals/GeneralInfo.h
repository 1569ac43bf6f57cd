#pragma once
// What the generals' screens work out from the card list and the data tables: the codex entries, card
// counts by quality, display properties, decompose yields, recruit prices and the advance chooser's window.
// Stateless: every call reads the current model and tables.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/model/Player.h"

namespace korvane::generals {

// The `GeneralConfig` row of a static id, or null.
const nlohmann::json* generalRow(std::int64_t staticId);
// A text or number field of a row as text; empty when absent.
std::string textField(const nlohmann::json* row, const char* key);
std::int64_t intField(const nlohmann::json* row, const char* key, std::int64_t otherwise = 0);

struct PropertyLine {
    std::string name, value;  // value begins with "+"
    bool operator==(const PropertyLine&) const = default;
};
struct DecomposeOutput {
    std::string name, num, icon;  // num is "+" and the count per card
    int quality = 1;
    std::int64_t count = 0;
    bool operator==(const DecomposeOutput&) const = default;
};
// An entry of a cost or yield text ("kind:id:count,...").
struct ItemNeed {
    int itemId = 0;
    std::int64_t count = 0;
    bool operator==(const ItemNeed&) const = default;
};

class InfoHelper {
public:
    // Copies of every row that is its own codex row, in table order, each with "own" set when the player
    // holds a card of a row that names it as its photoId.
    static std::vector<nlohmann::json> getGeneralsBooksInfo();
    // 0: all the player's cards; 1 to 5: the cards whose row has that quality.
    static int getGeneralsNum(int quality);
    static bool isGeneralCanStrengthen(std::int64_t staticId);
    // `propertyDec` split on the full-width comma, each piece on "+".
    static std::vector<PropertyLine> getGeneralPropertiesDescription(std::int64_t staticId);
    static std::vector<DecomposeOutput> getGeneralDecomposeOutPut(std::int64_t staticId);
};

std::vector<PropertyLine> splitPropertyText(const std::string& text);
std::vector<ItemNeed> parseItemList(const std::string& text);

// Price of recruiting `count` with pay type 1 (gold) or 2 (diamond) after `drawsToday` draws; the draws past
// the table's last row cost its last price. 0 with an empty table.
std::int64_t recruitPrice(int payType, int count, int drawsToday);

// The advance chooser's window over `total` offered entries: 20 shown from `start` (1-based), moved by 10
// rows on a bounce. Returns the new start, or nothing when the window stays.
std::optional<int> pageAtBottom(int start, int total);
std::optional<int> pageAtTop(int start, int total);
inline constexpr int kChooserWindow = 20;

}  // namespace korvane::generals
