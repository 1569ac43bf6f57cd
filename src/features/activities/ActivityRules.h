#pragma once
// The activity hub's and the login offers' rules, without nodes: which briefs get an entry, what a tap or an
// item-list reply leads to, the fixed entries' badges, the second-day countdown and cells, the card claims.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"

namespace korvane {
class Player;
}

namespace korvane::activities {

// The hub's fixed entries, in list order; server activity ids are positive.
namespace StableItemId {
inline constexpr int loginGift = -5, monthlyGift = -4, growthFund = -3, drawEquipment = -2, luckDrawBox = -1,
                     redeemReward = -6;
}
inline constexpr int kFixedEntries[6] = {StableItemId::loginGift,   StableItemId::monthlyGift,
                                         StableItemId::growthFund,  StableItemId::drawEquipment,
                                         StableItemId::luckDrawBox, StableItemId::redeemReward};

// The activity's kind code: its id's last two decimal digits.
int kindCode(int activityId);
bool isRewardListType(int type);
bool isSaleType(int type);

// The briefs that get an entry, in reply order: no sale, started by `now` (server seconds) and not ended.
std::vector<proto::NormalActivityBriefProto> hubBriefs(
    const google::protobuf::RepeatedPtrField<proto::NormalActivityBriefProto>& briefs, std::int64_t now);

// What a tap on a server entry does.
enum class Tap { None, TankSlot, SparePartSlot, ItemList };
Tap tapAction(const proto::NormalActivityBriefProto& brief);

// The screen an item-list reply opens.
enum class Opens { None, RewardList, Sale };
Opens itemListOpens(const proto::NormalActivityItemsProto& reply);

// The server's reward count of an activity when above 0.
std::optional<std::int64_t> rewardCount(const std::optional<std::vector<proto::VariableValueProto>>& counts, int id);

// The growth fund's rows open to a claim: of `buildLevels` (the table's rows) those the command centre's `level`
// has reached and the fund `record` does not list as claimed; 0 while the fund is not bought.
int growthFundBadge(const proto::GrowthFundProto* record, int level, const std::vector<int>& buildLevels);
// A fixed entry's badge from the model (0 for the gift code).
int fixedBadge(const Player& p, int entryId);

// The second-day countdown's start in seconds, none when the label is hidden.
std::optional<std::int64_t> secondDayCountdown(std::int64_t serverTime, int cumulativeNum, int cumulativeRewardNum);

// One reward cell of the second-day offer.
struct RewardCell {
    std::string icon;
    std::string name;
    std::int64_t amount = 0;
    std::int64_t quality = 0;  // 0: no quality frame
    Rgb colour = CLR::WHITE;
};
inline constexpr std::size_t kSecondDayCells = 8;
// The cells of a day row of "cumulativeRewards" in order: energy, gold, experience, then its items (other reward
// kinds take no cell); at most eight, the rest left out with a log line.
std::vector<RewardCell> dayRewardCells(const nlohmann::json& row);

// A card whose reward of `day` is not claimed yet.
bool cardClaimable(const proto::MonthlyCardProto& card, std::int64_t day);

}  // namespace korvane::activities
