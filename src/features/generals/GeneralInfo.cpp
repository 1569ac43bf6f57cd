/*
 * Turns data table rows and the player's card list into the values the generals' screens show.
 * generalRow finds a row, and textField and intField read it and accept a null row, so a failed
 * lookup can be passed straight on and yields the fallback. The text parsers build on split and
 * number, and the InfoHelper methods join them with the tables. The price and paging functions at
 * the end are plain arithmetic over their arguments and, for prices, a table.
 */
#include "src/features/generals/GeneralInfo.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/data/GConfig.h"

namespace korvane::generals {
namespace {

constexpr std::string_view kWideComma = "\xEF\xBC\x8C";  // "，"

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part, which is why the
// parsers test for empty text first. The separator must not be empty, or the search would stop
// advancing and the loop would not end.
std::vector<std::string> split(std::string_view text, std::string_view by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(by, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + by.size();
    }
    return parts;
}

// Accepts a whole number with spaces around it: " 12 " gives 12. An empty text, "12a", "+5" or a
// value too large for 64 bits gives nothing.
std::optional<std::int64_t> number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Null until the character info is there and has a card list. The pointer leads into the player
// model, so use it at once and do not store it.
const google::protobuf::RepeatedPtrField<proto::GeneralCardProto>* cards() {
    const auto& info = Player::instance().charInfo;
    if (!info || !info->has_generalcards()) return nullptr;
    return &info->generalcards().generalcards();
}

}  // namespace

const nlohmann::json* generalRow(std::int64_t staticId) { return GCfg("GeneralConfig").byKey(staticId); }

std::string textField(const nlohmann::json* row, const char* key) {
    if (!row) return {};
    const auto it = row->find(key);
    if (it == row->end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Numbers become text too, so a column may hold 5 or "5" alike. Booleans, nulls, arrays and
    // objects read as empty.
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) return it->dump();
    return {};
}

std::int64_t intField(const nlohmann::json* row, const char* key, std::int64_t otherwise) {
    if (!row) return otherwise;
    const auto it = row->find(key);
    if (it == row->end()) return otherwise;
    // Goes through double, which cuts fractions toward zero (3.9 gives 3) and is exact for whole
    // numbers up to 2^53.
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    if (it->is_string()) return number(it->get<std::string>()).value_or(otherwise);
    return otherwise;
}

std::vector<nlohmann::json> InfoHelper::getGeneralsBooksInfo() {
    std::vector<nlohmann::json> books;
    // The differing fallbacks, -1 and 0, keep a row whose two fields are both unreadable from
    // counting as its own codex row.
    for (const auto& row : GCfg("GeneralConfig"))
        if (row.contains("id") && row.contains("photoId") && intField(&row, "photoId", -1) == intField(&row, "id"))
            books.push_back(row);
    if (const auto* list = cards())
        for (const auto& card : *list) {
            const auto* row = generalRow(card.staticid());
            if (!row) continue;
            const auto photo = intField(row, "photoId", -1);
            // A held card marks the entry its row's photoId points to, so a card of another row
            // with photoId 300001 marks entry 300001. Further cards just set the same flag again.
            for (auto& book : books)
                if (intField(&book, "id") == photo) book["own"] = true;
        }
    return books;
}

int InfoHelper::getGeneralsNum(int quality) {
    const auto* list = cards();
    if (!list) return 0;
    if (quality == 0) return static_cast<int>(list->size());
    // Cards without a table row are left out here, though quality 0 above counts them.
    return static_cast<int>(std::count_if(list->begin(), list->end(), [&](const auto& card) {
        const auto* row = generalRow(card.staticid());
        return row && intField(row, "quality") == quality;
    }));
}

bool InfoHelper::isGeneralCanStrengthen(std::int64_t staticId) {
    const auto* row = generalRow(staticId);
    if (!row) return false;
    // Read as text so that an absent field (empty) and a 0, stored as number or string, all mean
    // there is no next step.
    const auto target = textField(row, "upgradeTarget");
    return !target.empty() && target != "0";
}

std::vector<PropertyLine> splitPropertyText(const std::string& text) {
    std::vector<PropertyLine> lines;
    if (text.empty()) return lines;
    for (const auto& piece : split(text, kWideComma)) {
        const auto parts = split(piece, "+");
        // "Attack+10" becomes the name "Attack" and the value "+10"; split removes the plus, so it
        // is put back. A piece without a plus is dropped.
        if (parts.size() >= 2) lines.push_back({parts[0], "+" + parts[1]});
    }
    return lines;
}

std::vector<PropertyLine> InfoHelper::getGeneralPropertiesDescription(std::int64_t staticId) {
    return splitPropertyText(textField(generalRow(staticId), "propertyDec"));
}

std::vector<ItemNeed> parseItemList(const std::string& text) {
    std::vector<ItemNeed> needs;
    if (text.empty()) return needs;
    // "1:2001:5,1:2002:10" gives item 2001 five times and item 2002 ten times. The first field is
    // not read, and a malformed entry is logged and skipped without losing the others.
    for (const auto& entry : split(text, ",")) {
        const auto fields = split(entry, ":");
        const auto id = fields.size() >= 3 ? number(fields[1]) : std::nullopt;
        const auto count = fields.size() >= 3 ? number(fields[2]) : std::nullopt;
        if (!id || !count) {
            engine::log().warn("generals: \"{}\" is not a kind:id:count entry", entry);
            continue;
        }
        needs.push_back({static_cast<int>(*id), *count});
    }
    return needs;
}

std::vector<DecomposeOutput> InfoHelper::getGeneralDecomposeOutPut(std::int64_t staticId) {
    std::vector<DecomposeOutput> out;
    for (const auto& need : parseItemList(textField(generalRow(staticId), "resolve"))) {
        const auto* item = GCfg("ItemConfig").byKey(std::int64_t{need.itemId});
        // An unknown item still yields an output, with blank name and icon and quality 1, so its
        // count stays visible.
        if (!item) engine::log().warn("generals: no ItemConfig row for the decompose item {}", need.itemId);
        out.push_back({textField(item, "name"), "+" + std::to_string(need.count), textField(item, "icon"),
                       static_cast<int>(intField(item, "iconbg", 1)), need.count});
    }
    return out;
}

std::int64_t recruitPrice(int payType, int count, int drawsToday) {
    const auto& table = GCfg(payType == 2 ? "GeneralExtractDiamond" : "GeneralExtractGold");
    const char* field = payType == 2 ? "Diamond" : "gold";
    const auto rows = static_cast<std::int64_t>(table.size());
    if (rows == 0) return 0;
    std::int64_t sum = 0;
    for (int i = 1; i <= count; ++i) {
        // Prices each draw by its place in the day, with row ids counted from 1. With 4 rows and 3
        // draws made, two more cost row 4 twice, since draw 5 is held at the last row.
        const auto id = std::min<std::int64_t>(std::int64_t{drawsToday} + i, rows);
        const auto* row = table.byKey(id);
        if (!row) engine::log().warn("generals: no recruit price row {}", id);
        sum += intField(row, field);
    }
    return sum;
}

std::optional<int> pageAtBottom(int start, int total) {
    if (total <= kChooserWindow) return std::nullopt;
    // Near the end the window snaps to the last odd start that reaches the total. With 45 entries,
    // 11 moves to 21, then 21 + 29 > 45 gives (23 - 10) * 2 + 1 = 27. From 27 the result is 27
    // again, so nothing is returned.
    const int next = start + 29 > total ? ((total + 1) / 2 - 10) * 2 + 1 : start + 10;
    return next == start ? std::nullopt : std::optional<int>(next);
}

std::optional<int> pageAtTop(int start, int total) {
    if (total <= kChooserWindow) return std::nullopt;
    // Steps back by 10 and stops at 1: 27 goes to 17, 7 and then 1, where the window stays.
    const int next = start < 10 ? 1 : start - 10;
    return next == start ? std::nullopt : std::optional<int>(next);
}

}  // namespace korvane::generals
