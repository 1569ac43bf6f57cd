#pragma once
// The rules of the legion welfare screen and the leader's item hand-out, apart from the widgets: the gift
// texts of "legionGiftConfig", which row a welfare-building level takes, the claim and upgrade states, the
// order of the legion's items and the hand-out count.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace korvane::legion {

// One gift of a gift text, as the item card shows it.
struct GiftInfo {
    std::string itemName, icon, desc;
    std::int64_t quality = 1;
    std::int64_t count = 0;
    bool isEffect = false;
    // {desc, iconBg, itemName, icon, isEffect, count, color}, the item card's Info.
    engine::Value card() const;
};

// "PrestigeExp:20,item:20001:2,equip:1003:1": entries of another kind, broken entries and ids without a
// data row are left out with a log line.
std::vector<GiftInfo> parseGift(const std::string& gift);

// The row for a welfare-building level: the row before the first one whose level is above it, the last
// row when none is; null when the level lies below the first row or the table is empty.
const nlohmann::json* giftRowForLevel(std::int64_t buildingLevel);
// needScore and needDedicate of the row whose level matches; absent without one.
std::optional<std::int64_t> getScoreByLevel(std::int64_t level);
std::optional<std::int64_t> getDedicateByLevel(std::int64_t level);

// The leader's upgrade of the welfare building.
enum class WelfareUpgrade {
    Allowed,        // enough experience, below the legion's level
    AtLegionLevel,  // enough experience, but the building is at the legion's level
    ShortOfExp,     // experience below the need
};
WelfareUpgrade welfareUpgrade(std::int64_t buildingLevel, std::int64_t legionLevel, std::int64_t exp,
                              std::int64_t needScore);

// The client refuses a claim below this contribution (the figure the page shows is another).
inline constexpr std::int64_t kClaimContribution = 5;
inline bool welfareClaimable(std::int64_t today, std::int64_t lastClaimDay) { return today - lastClaimDay >= 1; }

// A legion item with its quality ("iconbg" of its ItemConfig row, 0 without one).
struct LegionItem {
    int id = 0;
    int num = 0;
    std::int64_t quality = 0;
};
// Quality descending, then id descending.
std::vector<LegionItem> sortedLegionItems(const proto::ItemsProto& items);

// The count picker of a hand-out.
inline constexpr int kHandOutCap = 100;
class HandOutCount {
public:
    // The legion's stock of the item; the maximum is the stock, at most 100, and never below 0.
    explicit HandOutCount(int stock);
    int maximum() const { return max_; }
    int count() const { return count_; }
    // The slider's starting percent: 100 x count / maximum; 0 with nothing to hand out.
    int startPercent() const;
    // The slider moved to p %: the count becomes ceil(p x maximum / 100).
    void slideTo(int percent);
    // False (and no change) at the maximum, or at 0.
    bool increase();
    bool decrease();
    bool valid() const { return count_ > 0 && count_ <= max_; }

private:
    int max_ = 0;
    int count_ = 0;
};

}  // namespace korvane::legion
