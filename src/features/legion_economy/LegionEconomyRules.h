#pragma once
// The legion hall's, science's and store's rules without nodes: the six donation rows and their refusals,
// the upgrade states of the hall and the technology centre, the technology bars, the store's entries and
// what a buy tap leads to, and the exchange picker's count.
// Legion:: functions. The donation rows come from the player's records of the current server day, one per target
// (0 the hall, else a technology id); a technology level needing nothing is full; a store entry (Legion::InfoHelper)
// is a shop row with its reward's data row over it, and an exchange priced 0 or less is never bought. The screens:
// LegionHallLayer (six donation rows fixed in its layout), LegionScienceLayer (one row per "LegionScienceTypeRef"
// row, redrawn from the legion record's `techs`), LegionStoreLayer (a PagedScreen: openOnPage("LegoinStoreLayer", 3)
// opens the war-contribution exchange). Layouts: tools/gen_legioneconomy_layouts.py. The test server's side is
// testserver/areas/LegionEconomy.cpp (levels turn over by "LegionScienceLevelRef"; the store's goods are sold
// through C2S_BUY_ITEM's handler, buyLegionGood, called from areas/Shop.cpp: contribution goods one at a time,
// exchange goods up to 100 at once, each from its `legionLevelOpen`).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::legion {

// The donation rows in their fixed order: gold, diamond, iron, copper, oil, silicon.
struct DonationKind {
    int nameText;       // 1701 to 1706
    int material;       // sent with the donation: 0 gold, else the resource number
    int resourcesType;  // the price rows' type: 1 gold, 2 any resource
    const char* icon;
};
inline constexpr std::size_t kDonationRows = 6;
const std::array<DonationKind, kDonationRows>& donationKinds();

struct DonationRow {
    int count = 0;  // today's donations
    int limit = 0;  // the day's maximum: the number of price rows of the kind's type
    // The next donation (the last one once the day's donations are used up); unpriced without a table row.
    bool priced = false;
    std::int64_t price = 0, score = 0, contribute = 0;
    std::int64_t owned = 0;
    bool affordable() const { return priced && owned >= price; }
};

// The stock each row compares with its price.
std::int64_t ownedFor(const proto::CharInfoProto& me, std::size_t row);
// The six rows for a donation target (0 the hall, else a technology id) on server day `today`: a record of an
// earlier day counts nothing.
std::array<DonationRow, kDonationRows> donationRows(const proto::CharInfoProto& me, int recordType, std::int64_t today);

// What a donate tap shows instead of sending; none when it sends. The hall's row: VIP 0 on gold (1707), the
// day used up (the name and 1708). The science popup's: 2105, the name and 2106, the name and 2107 (too poor).
std::optional<std::string> hallDonateRefusal(std::size_t row, const DonationRow& r, int vipLevel);
std::optional<std::string> scienceDonateRefusal(std::size_t row, const DonationRow& r, int vipLevel);

// "+n" above 0, the plain number otherwise.
std::string plusNumber(std::int64_t n);

// The legion experience needed to upgrade the hall from `level`; none without its row.
std::optional<std::int64_t> hallNeedScore(std::int64_t level);
// The same for the technology centre.
std::optional<std::int64_t> centreNeedScore(std::int64_t level);
struct UpgradeState {
    bool enabled = false;  // the button may be tapped (while the leader sees it)
    bool enough = false;   // the needed experience is shown green
};
// The hall: enough experience enables it (equal is enough); no row, nothing to reach.
UpgradeState hallUpgrade(std::int64_t level, std::int64_t exp);
// The centre: enough experience and below the legion's level.
UpgradeState centreUpgrade(std::int64_t centreLevel, std::int64_t exp, std::int64_t legionLevel);

// A technology's needed experience at a level (0 without its row) and its bar, 0 to 1: a level that needs no
// experience shows full.
std::int64_t techNeedExp(std::int64_t type, std::int64_t level);
float techBar(std::int64_t exp, std::int64_t needExp);

// The store's entries: a copy of the shop row with its reward's data row copied over it (the reward's value
// wins), and rewardType, rewardid, rewardCount, iconbg (quality) and desc.
struct InfoHelper {
    static std::vector<nlohmann::json> getStoreNormalItemsInfo();    // page 1: price type 3, page type 8
    static std::vector<nlohmann::json> getStoreAdvancedItemsInfo();  // page 2: price type 3, page type 9
    static std::vector<nlohmann::json> getStoreTenPageItemsInfo();   // page 3: price type 4, page type 10
    static std::vector<nlohmann::json> storeEntries(std::int64_t priceType, std::int64_t pageType);
    // One entry from its shop row; none (with a log line) when the reward is of another kind or has no row.
    static std::optional<nlohmann::json> storeEntry(const nlohmann::json& shopRow);
};
// A tank's stats as the store describes it: "label:value" above 1, "label:value%" for a rate, one blank apart.
std::string tankDescription(const nlohmann::json& tankRow);
std::int64_t whole(const nlohmann::json& row, const char* key);
std::string textOf(const nlohmann::json& row, const char* key);

// What a buy tap on a store row does.
struct BuyStep {
    enum class Kind { Nothing, Notice, Picker, Buy } kind = Kind::Nothing;
    std::string notice;
    std::int64_t count = 0;  // Buy: the count; Picker: its maximum
};
// page 1..3; the legion's level and the player's record.
BuyStep storeBuy(int page, const nlohmann::json& entry, const proto::CharInfoProto& me);
// The currency a page pays with.
std::int64_t pageCurrency(int page, const proto::CharInfoProto& me);

// The exchange picker: the count at a slider position (0 to 100) and the slider position of a count.
std::int64_t pickerCountAt(int percent, std::int64_t maxNum);
int pickerPercent(std::int64_t count, std::int64_t maxNum);

}  // namespace korvane::legion
