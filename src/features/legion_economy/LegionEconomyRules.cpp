/*
 * Works out what the legion's hall, science and store screens show and allow, from the config
 * tables and the player's record. donationRows combines today's counts, the price table and the
 * player's stock into six rows, which the refusal functions then judge. The upgrade and bar
 * functions compare experience with the need of a level. The store part turns shopConfig rows into
 * display entries, and storeBuy decides what a tap on one leads to. Nothing here sends requests or
 * keeps changing state; bad config data gives zeros, empty results or a logged warning.
 */
#include "src/features/legion_economy/LegionEconomyRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/data/GConfig.h"

namespace korvane::legion {

namespace {

using nlohmann::json;

// kUsedUpText is a sentence ending that follows the name of the resource, while kVipText stands
// alone. The science texts below follow the same pattern.
constexpr TextId kVipText = txt::legioneconomy::GoldDonationsOpenVIP,
                 kUsedUpText = txt::legioneconomy::DonationsUsedUpToday;
constexpr TextId kScienceVipText = txt::legioneconomy::GoldDonationsTechnologyOpen,
                 kScienceUsedUpText = txt::legioneconomy::DonationsTechnologyUsedUp,
                 kSciencePoorText = txt::legioneconomy::NotEnoughNextDonation;
constexpr TextId kWarPoorText = txt::legioneconomy::NotEnoughWarContribution,
                 kPoorText = txt::legioneconomy::NotEnoughLegionContribution;
// Has to stay the index of gold in donationKinds, because the VIP rule applies to that row alone.
constexpr std::size_t kGoldRow = 0;

// The day's counts of a record in row order.
std::array<std::int64_t, kDonationRows> countsOf(const proto::GuildMemberContribRecordProto& r) {
    // The order is gold, diamond, iron, copper, oil, silicon. donationKinds and ownedFor use the
    // same positions, so a change of order must be made in all three.
    return {r.goldcontribtimes(),   r.diamondcontribtimes(), r.ironcontribtimes(),
            r.coppercontribtimes(), r.oilcontribtimes(),     r.sicontribtimes()};
}

// Here count is the ordinal of a donation within the day, not an amount: n = 4 finds the price of
// the fourth donation. Returns null if the table has no such row.
const json* priceRow(int resourcesType, std::int64_t n) {
    for (const json& row : GCfg("LegionScienceAndHallResourceRef"))
        if (whole(row, "resourcesType") == resourcesType && whole(row, "count") == n) return &row;
    return nullptr;
}

// An absent level gives nullopt, which callers can tell apart from a level whose need is 0.
std::optional<std::int64_t> needScoreOf(const ConfigTable& table, std::int64_t level) {
    for (const json& row : table)
        if (whole(row, "level") == level) return whole(row, "needScore");
    return std::nullopt;
}

std::string numberText(double v) {
    // Whole values print without decimals. The bound keeps the cast well inside the range of a
    // 64-bit integer; larger values take the path below.
    if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<std::int64_t>(v));
    std::string s = std::to_string(v);
    // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and is cut to "2.5". If
    // only the point is left at the end, the next line removes it.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// The fractional counterpart of whole: numbers and numeric strings are read, and anything else,
// including an absent key, gives 0.
double real(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

// The position in this table is the row index used throughout. The resourcesType of 1 for gold and
// 2 for the others selects the price rows, so the five raw materials share one price list and one
// limit.
const std::array<DonationKind, kDonationRows>& donationKinds() {
    static const std::array<DonationKind, kDonationRows> kinds{{
        {txt::things::Gold, 0, 1, "jinbi1.png"},
        {txt::things::DiamondMine, 5, 2, "Itembaoshi.png"},
        {txt::things::IronMine, 1, 2, "Itemtie.png"},
        {txt::things::CopperMine, 2, 2, "Itemtong.png"},
        {txt::things::OilWell, 3, 2, "Itemyou.png"},
        {txt::things::SiliconMine, 4, 2, "Itemgui.png"},
    }};
    return kinds;
}

std::int64_t ownedFor(const proto::CharInfoProto& me, std::size_t row) {
    switch (row) {
        // The first part is widened before the addition, so the sum of both gold amounts is formed
        // in 64 bits.
        case 0: return static_cast<std::int64_t>(me.gold1()) + me.gold2();
        case 1: return me.diamondres();
        case 2: return me.ironres();
        case 3: return me.copperres();
        case 4: return me.oilres();
        case 5: return me.sires();
        default: return 0;
    }
}

std::array<DonationRow, kDonationRows> donationRows(const proto::CharInfoProto& me, int recordType,
                                                    std::int64_t today) {
    std::array<DonationRow, kDonationRows> rows{};
    int goldLimit = 0, resourceLimit = 0;
    // The daily limit is not stored anywhere; it is the number of price rows of a type. Ten rows
    // of type 2 allow ten donations of each raw material, so adding a price row also raises the
    // limit.
    for (const json& row : GCfg("LegionScienceAndHallResourceRef")) {
        const auto type = whole(row, "resourcesType");
        if (type == 1) ++goldLimit;
        if (type == 2) ++resourceLimit;
    }
    std::array<std::int64_t, kDonationRows> counts{};
    for (const auto& r : me.guildcontribrecords().records())
        if (r.recordtype() == recordType) {
            // Counts from an earlier day are ignored and stay 0, which is how the daily reset
            // shows. Only the first record of the wanted type is looked at.
            if (r.lastcontribday() == today) counts = countsOf(r);
            break;
        }
    for (std::size_t i = 0; i < kDonationRows; ++i) {
        const DonationKind& kind = donationKinds()[i];
        DonationRow& row = rows[i];
        row.limit = kind.resourcesType == 1 ? goldLimit : resourceLimit;
        row.count = static_cast<int>(counts[i]);
        row.owned = ownedFor(me, i);
        // The price shown is that of the next donation, held at the last one once the limit is
        // reached. With a limit of 10, a count of 3 looks up the fourth price and a count of 10
        // still the tenth.
        const std::int64_t n = std::min<std::int64_t>(row.count + 1, row.limit);
        if (const json* price = priceRow(kind.resourcesType, n)) {
            row.priced = true;
            row.price = whole(*price, "needResources");
            row.score = whole(*price, "getScore");
            row.contribute = whole(*price, "getContribute");
        } else {
            // The row keeps its count, limit and stock but is not marked as priced, so price,
            // score and contribution are not filled in.
            engine::log().warn("LegionScienceAndHallResourceRef: no row of type {} for donation {}", kind.resourcesType,
                               n);
        }
    }
    return rows;
}

// Returns the text to show, or nullopt if nothing here stands against the donation. Unlike the
// science check it does not look at whether the player can afford it.
std::optional<std::string> hallDonateRefusal(std::size_t row, const DonationRow& r, int vipLevel) {
    if (row >= kDonationRows) return std::nullopt;
    if (row == kGoldRow && vipLevel <= 0) return TT(kVipText).text();
    if (r.count == r.limit) return TT(donationKinds()[row].nameText).text() + TT(kUsedUpText).text();
    return std::nullopt;
}

// The order decides which text wins: VIP for gold, then the used-up limit, then too little stock.
std::optional<std::string> scienceDonateRefusal(std::size_t row, const DonationRow& r, int vipLevel) {
    // Must come before the name is looked up, as donationKinds has no entry beyond the last row.
    if (row >= kDonationRows) return std::nullopt;
    const std::string& name = TT(donationKinds()[row].nameText).text();
    if (row == kGoldRow && vipLevel <= 0) return TT(kScienceVipText).text();
    if (r.count == r.limit) return name + TT(kScienceUsedUpText).text();
    if (!r.affordable()) return name + TT(kSciencePoorText).text();
    return std::nullopt;
}

// Only positive numbers get a sign: 5 becomes "+5", 0 stays "0" and -3 stays "-3".
std::string plusNumber(std::int64_t n) { return n > 0 ? "+" + std::to_string(n) : std::to_string(n); }

std::optional<std::int64_t> hallNeedScore(std::int64_t level) { return needScoreOf(GCfg("LegionHallLvRef"), level); }

std::optional<std::int64_t> centreNeedScore(std::int64_t level) {
    return needScoreOf(GCfg("LegionTechCenterLvRef"), level);
}

UpgradeState hallUpgrade(std::int64_t level, std::int64_t exp) {
    const auto need = hallNeedScore(level);
    // No row for the level means there is no need to meet, so the default state is returned.
    if (!need) return {};
    const bool enough = *need <= exp;
    // The hall has no condition besides experience, so both values agree; in centreUpgrade they
    // can differ.
    return {enough, enough};
}

UpgradeState centreUpgrade(std::int64_t centreLevel, std::int64_t exp, std::int64_t legionLevel) {
    const auto need = centreNeedScore(centreLevel);
    if (!need) return {};
    const bool enough = *need <= exp;
    // The centre must also be below the legion's level. With enough experience, centre 4 in a
    // level 5 legion may rise; at centre 5 the first value is false while the second still reports
    // the experience as sufficient.
    return {enough && centreLevel < legionLevel, enough};
}

// Gives 0 when the config has no row for this type and level, which techBar draws as a full bar.
std::int64_t techNeedExp(std::int64_t type, std::int64_t level) {
    const json* row = GConfig::getGuildTechnologyLevelConfig(type, level);
    return row ? whole(*row, "needExp") : 0;
}

float techBar(std::int64_t exp, std::int64_t needExp) {
    // Catches a need of 0 before the division.
    if (needExp <= 0) return 1.0f;
    // 30 of 120 gives 0.25; experience beyond the need stays at 1.
    return std::clamp(static_cast<float>(exp) / static_cast<float>(needExp), 0.0f, 1.0f);
}

std::int64_t whole(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::string textOf(const json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return numberText(it->get<double>());
    return {};
}

// Joins the tank's stats above 0 in the order of the table, separated by spaces.
std::string tankDescription(const json& tank) {
    static constexpr std::pair<const char*, int> kStats[] = {
        {"atk", txt::equipment::Attack},    {"maxHp", txt::equipment::Life},
        {"hitRate", txt::equipment::Hit},   {"dodgeRate", txt::equipment::Dodge},
        {"critRate", txt::equipment::Crit}, {"deCritRate", txt::equipment::AntiCrit},
        {"spear", txt::army::Spear},        {"armor", txt::things::Defence},
        {"load", txt::production::Load}};
    std::string out;
    for (const auto& [key, label] : kStats) {
        const double v = real(tank, key);
        if (v <= 0) continue;
        // Values above 1 print as they are; values up to and including 1 count as shares and print
        // as percent, so 0.15 becomes "15%".
        std::string part = TT(label).text() + ":" + (v > 1 ? numberText(v) : numberText(v * 100) + "%");
        if (!out.empty()) out += " ";
        out += part;
    }
    return out;
}

// Builds one store entry from a shop row and the data row of what it gives. The reward text has
// the form kind:id:count; "item:9117:2" has its colons at 4 and 9 and splits into "item", "9117"
// and "2".
std::optional<json> InfoHelper::storeEntry(const json& shopRow) {
    const std::string rewards = textOf(shopRow, "rewards");
    const auto a = rewards.find(':');
    // If the first colon is missing, b takes over npos, so the single test below covers a lack of
    // either colon.
    const auto b = a == std::string::npos ? a : rewards.find(':', a + 1);
    if (b == std::string::npos) {
        engine::log().warn("shopConfig: row {} has no reward \"kind:id:count\"", whole(shopRow, "itemId"));
        return std::nullopt;
    }
    const std::string kind = rewards.substr(0, a), id = rewards.substr(a + 1, b - a - 1);
    const std::string count = rewards.substr(b + 1);
    json entry = shopRow;
    const json* data = nullptr;
    // Each kind names its quality field differently; the one chosen here is copied to iconbg
    // below, so readers of the entry need just one key.
    const char* quality = nullptr;
    if (kind == "item") {
        data = GCfg("ItemConfig").byKey(id);
        quality = "iconbg";
    } else if (kind == "equip") {
        data = GCfg("equipsDataConfig").byKey(id);
        quality = "ColorLvl";
    } else if (kind == "tank") {
        data = GCfg("TankPropertyConfig").byKey(id);
        quality = "color";
    } else {
        engine::log().warn("shopConfig: row {} gives \"{}\", which the legion store does not sell",
                           whole(shopRow, "itemId"), kind);
        return std::nullopt;
    }
    if (!data || !data->is_object()) {
        engine::log().warn("shopConfig: row {} gives {} {} without its data row", whole(shopRow, "itemId"), kind, id);
        return std::nullopt;
    }
    // The data row is laid over the shop row and wins where both have a key. The reward fields
    // follow afterwards so that the data row cannot overwrite them.
    for (const auto& [k, v] : data->items()) entry[k] = v;
    entry["rewardType"] = kind;
    // Wraps the text in a small object to reuse the conversion of whole; an id that is not numeric
    // becomes 0.
    entry["rewardid"] = whole(json{{"v", id}}, "v");
    entry["rewardCount"] = whole(json{{"v", count}}, "v");
    entry["iconbg"] = whole(*data, quality);
    if (kind == "tank") entry["desc"] = tankDescription(*data);
    return entry;
}

// Keeps the table's order. A row that storeEntry rejects is left out with its warning logged, so
// one bad row does not empty the page.
std::vector<json> InfoHelper::storeEntries(std::int64_t priceType, std::int64_t pageType) {
    std::vector<json> out;
    for (const json& row : GCfg("shopConfig"))
        if (whole(row, "priceType") == priceType && whole(row, "pageType") == pageType)
            if (auto entry = storeEntry(row)) out.push_back(std::move(*entry));
    return out;
}

std::vector<json> InfoHelper::getStoreNormalItemsInfo() { return storeEntries(3, 8); }
std::vector<json> InfoHelper::getStoreAdvancedItemsInfo() { return storeEntries(3, 9); }
std::vector<json> InfoHelper::getStoreTenPageItemsInfo() { return storeEntries(4, 10); }

// Page 3 is paid with war contribution, the other pages with legion contribution.
std::int64_t pageCurrency(int page, const proto::CharInfoProto& me) {
    return page == 3 ? me.guildwarcontribution() : me.guildcontribution();
}

// An empty step means the tap does nothing. Page 3 can buy several at once: with 250 in hand and a
// price of 100 the picker opens with a maximum of 2, while 150 buys one directly. The other pages
// buy one at a time.
BuyStep storeBuy(int page, const json& entry, const proto::CharInfoProto& me) {
    const std::int64_t price = whole(entry, "price");
    const std::int64_t have = pageCurrency(page, me);
    if (page == 3) {
        if (!me.has_empiremainbldginfo()) return {};
        // Has to precede the division below, which would fail on a price of 0.
        if (price <= 0) {
            engine::log().warn("LegoinStoreLayer: exchange row {} has no price", whole(entry, "refId"));
            return {};
        }
        if (have < price) return {BuyStep::Kind::Notice, TT(kWarPoorText).text() + "!", 0};
        const std::int64_t n = have / price;
        if (n > 1) return {BuyStep::Kind::Picker, {}, n};
        return {BuyStep::Kind::Buy, {}, 1};
    }
    if (have < price) return {BuyStep::Kind::Notice, TT(kPoorText).text(), 0};
    return {BuyStep::Kind::Buy, {}, 1};
}

std::int64_t pickerCountAt(int percent, std::int64_t maxNum) {
    if (maxNum <= 0) return 0;
    const std::int64_t p = std::clamp(percent, 0, 100);
    // Rounds up: 50 percent of 7 is (350 + 99) / 100 = 4. At 0 percent the result would be 0, and
    // the clamp lifts it to 1, so the picker offers at least one.
    const std::int64_t n = (p * maxNum + 99) / 100;
    return std::clamp<std::int64_t>(n, 1, maxNum);
}

int pickerPercent(std::int64_t count, std::int64_t maxNum) {
    if (maxNum <= 0) return 0;
    // Rounds up as well: 1 of 3 is (100 + 2) / 3 = 34. A count of at least 1 therefore never shows
    // as 0 percent.
    return static_cast<int>(std::clamp<std::int64_t>((count * 100 + maxNum - 1) / maxNum, 0, 100));
}

}  // namespace korvane::legion
