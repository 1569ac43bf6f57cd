/*
 * Reads the gift and item tables and settles what the welfare pages show and permit. Table cells
 * pass through two tolerant readers, so a missing or mistyped cell becomes an empty text or a
 * default number and does not throw. parseGift turns a gift text into GiftInfo values, and card()
 * turns one of those into the record for the item card. HandOutCount keeps a count between 0 and a
 * maximum fixed at construction, whichever way the count is changed.
 */
#include "src/features/legion_welfare/LegionWelfareRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/data/GConfig.h"

namespace korvane::legion {

namespace {

using nlohmann::json;

std::string textOfLegionWelfareRules(const json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A fraction is cut toward zero, so 2.9 reads as 2. A number stored as text, such as "5", is not
// converted and gives the fallback.
std::int64_t numberOf(const json& row, const char* key, std::int64_t fallback = 0) {
    const auto it = row.find(key);
    if (it == row.end()) return fallback;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    return fallback;
}

// stoll stops at the first character it cannot use, so "20x" consumes 2 of 3 characters and is
// refused by the length check. It throws when there are no digits or the value overflows, and both
// end as an absent number.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long long n = std::stoll(text, &used);
        if (used != text.size()) return std::nullopt;
        return n;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A row without a level reads as -1, so it cannot pass for level 0.
const json* rowOfLevel(std::int64_t level) {
    for (const json& row : GCfg("legionGiftConfig"))
        if (numberOf(row, "level", -1) == level) return &row;
    return nullptr;
}

}  // namespace

engine::Value GiftInfo::card() const {
    const Rgb colour = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
    // The background falls back from the gift's own quality to that of quality 1, then to an empty
    // text. The keys iconBg (a picture name) and iconbg (the quality number) differ in case alone
    // and must both stay.
    return engine::Value::record({
        {"desc", desc},
        {"iconBg", std::string(UtilTools::ItemBg(quality).value_or(UtilTools::ItemBg(1).value_or("")))},
        {"iconbg", quality},
        {"itemName", itemName},
        {"icon", icon},
        {"isEffect", isEffect ? 1 : 0},
        {"count", count},
        {"color", engine::Value::record({{"r", int{colour.r}}, {"g", int{colour.g}}, {"b", int{colour.b}}})},
    });
}

// Entries keep their order in the text, but a skipped one leaves no gap, so an index here need not
// match the position in the text. "item:20001:2" splits into three parts and yields id 20001 and
// count 2.
std::vector<GiftInfo> parseGift(const std::string& gift) {
    std::vector<GiftInfo> out;
    if (gift.empty()) return out;
    for (const std::string& entry : UtilTools::stringSplit(gift, ',')) {
        const auto parts = UtilTools::stringSplit(entry, ':');
        const std::string& kind = parts.front();
        GiftInfo info;
        if (kind == "PrestigeExp" && parts.size() == 2) {
            const auto count = wholeNumber(parts[1]);
            if (!count) {
                engine::log().warn("legionGiftConfig: the gift entry \"{}\" has no count", entry);
                continue;
            }
            info.itemName = TT(txt::things::RankExperience).text();
            info.desc = TT(txt::signin::RaisesCommanderRank).text();
            info.icon = "shengwang.png";
            info.quality = 1;
            info.count = *count;
        } else if ((kind == "item" || kind == "equip") && parts.size() == 3) {
            const auto id = wholeNumber(parts[1]);
            const auto count = wholeNumber(parts[2]);
            const bool item = kind == "item";
            // An unreadable id skips the lookup and leaves the row null, so the one check below
            // covers a bad id and an unknown one alike.
            const json* row = id ? GCfg(item ? "ItemConfig" : "equipsDataConfig").byKey(*id) : nullptr;
            if (!row || !count) {
                engine::log().warn("legionGiftConfig: the gift entry \"{}\" names no {} row", entry,
                                   item ? "ItemConfig" : "equipsDataConfig");
                continue;
            }
            info.itemName = textOfLegionWelfareRules(*row, "name");
            info.desc = textOfLegionWelfareRules(*row, "desc");
            info.icon = textOfLegionWelfareRules(*row, "icon");
            info.isEffect = numberOf(*row, "isEffect") == 1;
            // Items and equipment keep their quality in different columns; without a value either
            // counts as quality 1.
            info.quality = numberOf(*row, item ? "iconbg" : "ColorLvl", 1);
            info.count = *count;
        } else {
            engine::log().warn("legionGiftConfig: the gift entry \"{}\" is of no kind the page shows", entry);
            continue;
        }
        out.push_back(std::move(info));
    }
    return out;
}

// With rows for levels 1, 5 and 10, level 7 passes 1 and 5, stops at 10 and returns the row of 5.
// The early stop relies on the table being in ascending level order.
const json* giftRowForLevel(std::int64_t buildingLevel) {
    const json* before = nullptr;
    for (const json& row : GCfg("legionGiftConfig")) {
        if (numberOf(row, "level") > buildingLevel) return before;
        before = &row;
    }
    return before;
}

// The level must match exactly here, with no step down to a lower row. A matching row without
// needScore gives 0, which differs from an absent result.
std::optional<std::int64_t> getScoreByLevel(std::int64_t level) {
    if (const json* row = rowOfLevel(level)) return numberOf(*row, "needScore");
    return std::nullopt;
}

std::optional<std::int64_t> getDedicateByLevel(std::int64_t level) {
    if (const json* row = rowOfLevel(level)) return numberOf(*row, "needDedicate");
    return std::nullopt;
}

WelfareUpgrade welfareUpgrade(std::int64_t buildingLevel, std::int64_t legionLevel, std::int64_t exp,
                              std::int64_t needScore) {
    // Experience is tested first, so a building short of experience and also at the legion's level
    // reports ShortOfExp. Exactly the needed amount is enough.
    if (exp < needScore) return WelfareUpgrade::ShortOfExp;
    return buildingLevel < legionLevel ? WelfareUpgrade::Allowed : WelfareUpgrade::AtLegionLevel;
}

std::vector<LegionItem> sortedLegionItems(const proto::ItemsProto& items) {
    std::vector<LegionItem> out;
    out.reserve(static_cast<std::size_t>(items.items_size()));
    for (const auto& it : items.items()) {
        LegionItem item{it.id(), it.num(), 0};
        // The id is looked up as text here; an item without a row keeps quality 0.
        if (const json* row = GCfg("ItemConfig").byKey(std::to_string(it.id())))
            item.quality = numberOf(*row, "iconbg");
        out.push_back(item);
    }
    std::stable_sort(out.begin(), out.end(), [](const LegionItem& a, const LegionItem& b) {
        return a.quality != b.quality ? a.quality > b.quality : a.id > b.id;
    });
    return out;
}

// max_ is declared before count_ and so is initialised first, which count_ depends on. A stock of
// 250 gives maximum 100 and count 1; a stock of 0 or less gives 0 and 0.
HandOutCount::HandOutCount(int stock) : max_(std::clamp(stock, 0, kHandOutCap)), count_(max_ > 0 ? 1 : 0) {}

// The division drops the fraction: 1 of 30 gives 3. The test on max_ also prevents a division by
// zero.
int HandOutCount::startPercent() const { return max_ > 0 ? std::max(0, 100 * count_ / max_) : 0; }

void HandOutCount::slideTo(int percent) {
    const int p = std::clamp(percent, 0, 100);
    // Rounding up makes the smallest move count: with a maximum of 30, 1 % is 0.3 and becomes 1.
    // It also brings the starting percent of 3 back to 1, as 0.9 rounds up.
    count_ = static_cast<int>(std::ceil(static_cast<double>(p) * max_ / 100.0));
}

bool HandOutCount::increase() {
    if (count_ >= max_) return false;
    ++count_;
    return true;
}

bool HandOutCount::decrease() {
    if (count_ <= 0) return false;
    --count_;
    return true;
}

}  // namespace korvane::legion
