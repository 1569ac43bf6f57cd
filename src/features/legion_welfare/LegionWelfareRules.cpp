/*
 * Turns the gift text of a table row into displayable gifts, picks the table row for a building
 * level, judges the leader's upgrade, orders the legion's items and keeps the hand-out count
 * within bounds. The functions hold no state of their own: they read the config tables on each
 * call and return values, or a pointer into the table. HandOutCount alone carries state, a maximum
 * fixed at construction and a count that its methods keep between 0 and that maximum.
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
#include "src/core/data/Rows.h"

namespace korvane::legion {

namespace {

using nlohmann::json;

std::optional<std::int64_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // stoll stops at the first character that is no digit and reports how far it got, so comparing
    // that with the length rejects trailing text: "12x" uses 2 of 3 characters and gives nothing.
    // Text without a number and numbers out of range throw, and end in the catch.
    std::size_t used = 0;
    try {
        const long long n = std::stoll(text, &used);
        if (used != text.size()) return std::nullopt;
        return n;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Needs an exact match, unlike giftRowForLevel(); should two rows share a level, the first in
// table order wins.
const LegionGiftConfigRow* rowOfLevel(std::int64_t level) {
    for (const LegionGiftConfigRow& row : tableRows<LegionGiftConfigRow>())
        if (row.level == level) return &row;
    return nullptr;
}

// What a gift entry shows of its item or equipment row.
template <class Row>
void takeLook(GiftInfo& info, const Row& row, std::int64_t quality) {
    // Items and equipment share these column names, but keep their quality in different columns,
    // so the caller passes it in.
    info.itemName = row.name;
    info.desc = row.desc;
    info.icon = row.icon;
    info.isEffect = row.isEffect == 1;
    info.quality = quality;
}

}  // namespace

engine::Value GiftInfo::card() const {
    // A quality without a colour shows white, and one without a background picture below takes
    // that of quality 1, then an empty name, so the card gets every field whatever the quality.
    const Rgb colour = UtilTools::TankQuality(quality).value_or(CLR::WHITE);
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

std::vector<GiftInfo> parseGift(const std::string& gift) {
    std::vector<GiftInfo> out;
    // An empty text means no gifts and returns before the split, so it logs no warning.
    if (gift.empty()) return out;
    for (const std::string& entry : UtilTools::stringSplit(gift, ',')) {
        // The kind decides how many parts are right: "PrestigeExp:20" has two, "item:20001:2"
        // three. A known kind with another number of parts falls through to the last branch and is
        // skipped.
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
            // At most one of the two lookups runs, chosen by the kind, so at most one row pointer
            // is set; the check below then covers a bad id and an unknown id together.
            const ItemConfigRow* itemRow = id && item ? tableRows<ItemConfigRow>().byKey(*id) : nullptr;
            const EquipsDataConfigRow* equipRow = id && !item ? tableRows<EquipsDataConfigRow>().byKey(*id) : nullptr;
            if ((!itemRow && !equipRow) || !count) {
                engine::log().warn("legionGiftConfig: the gift entry \"{}\" names no {} row", entry,
                                   item ? "ItemConfig" : "equipsDataConfig");
                continue;
            }
            if (itemRow) takeLook(info, *itemRow, itemRow->iconbg);
            else takeLook(info, *equipRow, equipRow->ColorLvl);
            info.count = *count;
        } else {
            engine::log().warn("legionGiftConfig: the gift entry \"{}\" is of no kind the page shows", entry);
            continue;
        }
        out.push_back(std::move(info));
    }
    return out;
}

const json* giftRowForLevel(std::int64_t buildingLevel) {
    const auto& gifts = tableRows<LegionGiftConfigRow>();
    const json* before = nullptr;
    // Relies on the rows standing in ascending level order. With levels 1, 5 and 10, a building at
    // 7 passes 1 and 5, stops at 10 and gets the row of 5; a building at 0 stops at once and gets
    // null. The typed rows and the raw rows are read with the same index.
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        if (gifts.rows()[i].level > buildingLevel) return before;
        before = &gifts.raw().rows()[i];
    }
    return before;
}

std::optional<std::int64_t> getScoreByLevel(std::int64_t level) {
    if (const auto* row = rowOfLevel(level)) return row->needScore;
    return std::nullopt;
}

std::optional<std::int64_t> getDedicateByLevel(std::int64_t level) {
    if (const auto* row = rowOfLevel(level)) return row->needDedicate;
    return std::nullopt;
}

WelfareUpgrade welfareUpgrade(std::int64_t buildingLevel, std::int64_t legionLevel, std::int64_t exp,
                              std::int64_t needScore) {
    // Experience is tested first, so a building that is short of experience and also at the
    // legion's level reports ShortOfExp. Experience equal to the need is enough.
    if (exp < needScore) return WelfareUpgrade::ShortOfExp;
    return buildingLevel < legionLevel ? WelfareUpgrade::Allowed : WelfareUpgrade::AtLegionLevel;
}

std::vector<LegionItem> sortedLegionItems(const proto::ItemsProto& items) {
    std::vector<LegionItem> out;
    out.reserve(static_cast<std::size_t>(items.items_size()));
    for (const auto& it : items.items()) {
        LegionItem item{it.id(), it.num(), 0};
        // An item without a data row keeps quality 0 and stays in the list.
        if (const auto* row = tableRows<ItemConfigRow>().byKey(std::to_string(it.id()))) item.quality = row->iconbg;
        out.push_back(item);
    }
    // Items 5 and 9 of quality 3 and item 7 of quality 4 come out as 7, 9, 5.
    std::stable_sort(out.begin(), out.end(), [](const LegionItem& a, const LegionItem& b) {
        return a.quality != b.quality ? a.quality > b.quality : a.id > b.id;
    });
    return out;
}

// The count reads max_, which works because max_ is declared first and so initialised first. A
// stock of 250 gives maximum 100 and count 1; a stock of -1 gives 0 and 0.
HandOutCount::HandOutCount(int stock) : max_(std::clamp(stock, 0, kHandOutCap)), count_(max_ > 0 ? 1 : 0) {}

// The division rounds down and slideTo() rounds up, so the two agree: with 7 in stock, count 1
// gives 14 %, and 14 % gives ceil(0.98) = 1. The test for 0 keeps the division defined.
int HandOutCount::startPercent() const { return max_ > 0 ? std::max(0, 100 * count_ / max_) : 0; }

void HandOutCount::slideTo(int percent) {
    const int p = std::clamp(percent, 0, 100);
    // Rounding up makes the smallest move off 0 pick at least one item when there is stock: of 7,
    // 1 % gives 1, 50 % gives 4 and 100 % gives 7.
    count_ = static_cast<int>(std::ceil(static_cast<double>(p) * max_ / 100.0));
}

bool HandOutCount::increase() {
    if (count_ >= max_) return false;
    ++count_;
    return true;
}

bool HandOutCount::decrease() {
    // The count may go down to 0, which valid() refuses, so the caller must check before sending.
    if (count_ <= 0) return false;
    --count_;
    return true;
}

}  // namespace korvane::legion
