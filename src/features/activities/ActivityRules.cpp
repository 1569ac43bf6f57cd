/*
 * Decides, without keeping state, which activities the hub lists, what a tap or an item list reply
 * opens, and which counts the badges show; it also works out the second-day login countdown and
 * rewards and whether a card can be claimed. An activity's kind code is looked at before its type,
 * both for taps and for replies. Inputs come from the caller, apart from the growthFund and
 * ItemConfig tables, which are read through GCfg. Activity start and end times are in
 * milliseconds, while the current time is in seconds.
 */
#include "src/features/activities/ActivityRules.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/sign_in/SignInRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"

namespace korvane::activities {

// The last two decimal digits of the id: 1204 gives 4 and 1312 gives 12.
int kindCode(int activityId) { return activityId % 100; }

// Applied to a brief's type in tapAction and to the type of a reply's first item in itemListOpens.
bool isRewardListType(int type) {
    using T = mdl::NormalActivityType::Value;
    switch (type) {
        case T::charge:
        case T::bldgLevel:
        case T::treasureNormal:
        case T::treasureAdvance:
        case T::playerPowerRank:
        case T::guildPowerRank:
        case T::dailyOnlineTime:
        case T::playerPowerGoal: return true;
        default: return false;
    }
}

bool isSaleType(int type) {
    return type == mdl::NormalActivityType::sale || type == mdl::NormalActivityType::limitTimeConsume;
}

// Keeps the server's order and leaves out sale types, whatever their times.
std::vector<proto::NormalActivityBriefProto> hubBriefs(
    const google::protobuf::RepeatedPtrField<proto::NormalActivityBriefProto>& briefs, std::int64_t now) {
    std::vector<proto::NormalActivityBriefProto> out;
    for (const auto& b : briefs) {
        if (isSaleType(b.type())) continue;
        // Division drops the milliseconds and both ends are included: an end time of 5999 becomes
        // 5, so the activity is still listed at second 5 and gone at 6. Without an end time it
        // does not run out.
        const bool notStarted = b.starttime() / 1000 > now;
        const bool ended = b.has_endtime() && b.endtime() / 1000 < now;
        if (!notStarted && !ended) out.push_back(b);
    }
    return out;
}

// The slot kinds win over the type, so an id ending in 04 or 05 opens its slot even if its type is
// a reward list.
Tap tapAction(const proto::NormalActivityBriefProto& brief) {
    const int k = kindCode(brief.id());
    if (k == 4) return Tap::TankSlot;
    if (k == 5) return Tap::SparePartSlot;
    if (k == 2 || k == 3 || k == 6 || isRewardListType(brief.type())) return Tap::ItemList;
    return Tap::None;
}

Opens itemListOpens(const proto::NormalActivityItemsProto& reply) {
    const int k = kindCode(reply.id());
    // Kinds 2, 3 and 6 are settled by the id alone, even when the reply holds no items.
    if (k == 2 || k == 3) return Opens::RewardList;
    if (k == 6) return Opens::Sale;
    // Must come before items(0), which needs at least one item. The first item's type then stands
    // for the whole reply.
    if (reply.items_size() == 0) return Opens::None;
    const int first = reply.items(0).type();
    if (isRewardListType(first)) return Opens::RewardList;
    if (first == mdl::NormalActivityType::limitTimeConsume) return Opens::Sale;
    return Opens::None;
}

// The first record with the id decides. A count of zero or less is reported as none, the same as a
// missing one.
std::optional<std::int64_t> rewardCount(const std::optional<std::vector<proto::VariableValueProto>>& counts, int id) {
    if (!counts) return std::nullopt;
    for (const auto& c : *counts)
        if (c.id() == id) return c.value() > 0 ? std::optional<std::int64_t>(c.value()) : std::nullopt;
    return std::nullopt;
}

// Counts the build levels whose fund row is enabled for this level. The record may be null, when
// the player has no growth fund data.
int growthFundBadge(const proto::GrowthFundProto* record, int level, const std::vector<int>& buildLevels) {
    return static_cast<int>(std::count_if(buildLevels.begin(), buildLevels.end(),
                                          [&](int row) { return sign_in::fundRow(row, record, level).enabled; }));
}

int fixedBadge(const Player& p, int entryId) {
    // Before the character data has arrived there is nothing to count.
    if (!p.charInfo) return 0;
    const auto& c = *p.charInfo;
    switch (entryId) {
        case StableItemId::loginGift: return PlayerRules::unclaimedSignInDays(p);
        case StableItemId::monthlyGift: return c.contsign().cumulativerewardnum();
        case StableItemId::growthFund: {
            std::vector<int> levels;
            for (const auto& row : GCfg("growthFund").rows()) {
                // Rows without a numeric buildLevel are skipped, so they cannot add to the count.
                const auto it = row.find("buildLevel");
                if (it != row.end() && it->is_number()) levels.push_back(it->get<int>());
            }
            return growthFundBadge(c.has_growthfundation() ? &c.growthfundation() : nullptr,
                                   PlayerRules::getCommandCenterLevel(p), levels);
        }
        case StableItemId::drawEquipment: return PlayerRules::getCountOfEquips(p);
        case StableItemId::luckDrawBox: return c.freetreasuredrawtimes();
        // Covers the gift code, which has no count, and ids that are not fixed entries.
        default: return 0;
    }
}

// Seconds until the second sign-in day's reward; none once two days are signed in, or for a
// negative count.
std::optional<std::int64_t> secondDayCountdown(std::int64_t serverTime, int cumulativeNum, int cumulativeRewardNum) {
    if (cumulativeRewardNum + 2 <= cumulativeNum || cumulativeNum >= 2 || cumulativeNum < 0) return std::nullopt;
    // Days turn at midnight UTC+8, hence the 28800 s shift. At serverTime 0 the day is 0 and the
    // rest is 86400 - 28800 = 57600 s, or 16 hours; with no day signed in yet, one more day makes
    // it 144000. Exactly at midnight the rest is a full 86400, not 0.
    const std::int64_t day = (serverTime + 28800) / 86400;
    const std::int64_t rest = (day + 1) * 86400 - 28800 - serverTime;
    return cumulativeNum == 0 ? rest + 86400 : rest;
}

namespace {
// A missing or non-numeric field reads as 0, which the "greater than 0" tests in dayRewardCells
// then leave out.
std::int64_t numberOf(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}
}  // namespace

// Cells come in a fixed order: energy, gold, experience, then the items as the row lists them.
std::vector<RewardCell> dayRewardCells(const nlohmann::json& row) {
    std::vector<RewardCell> cells;
    if (const auto energy = numberOf(row, "energy"); energy > 0)
        cells.push_back({"energy.png", TT(txt::things::Energy).text(), energy, 0, CLR::WHITE});
    if (const auto gold = numberOf(row, "gold"); gold > 0)
        cells.push_back({"jinbi1.png", TT(txt::things::Gold).text(), gold, 0, CLR::GOLDEN});
    if (const auto exp = numberOf(row, "experience"); exp > 0)
        cells.push_back({"shengwang.png", TT(txt::things::RankExperience).text(), exp, 0, CLR::WHITE});
    const auto items = row.find("items");
    if (items != row.end() && items->is_array())
        for (const auto& it : *items) {
            if (!it.is_object() || numberOf(it, "itemType") != mdl::RewardItemType::Item) continue;
            const auto id = numberOf(it, "itemId");
            const auto* item = GCfg("ItemConfig").byKey(std::to_string(id));
            // An item without a table row has no name or icon to show, so it is logged and
            // skipped, and the others still appear.
            if (!item) {
                engine::log().warn("second-day reward: no ItemConfig row {}", id);
                continue;
            }
            // The item's quality is stored in the cell and also picks the colour, white when
            // TankQuality knows none.
            const auto q = numberOf(*item, "iconbg");
            const auto name = item->find("name");
            const auto icon = item->find("icon");
            cells.push_back({icon != item->end() && icon->is_string() ? icon->get<std::string>() : "",
                             name != item->end() && name->is_string() ? name->get<std::string>() : "",
                             numberOf(it, "num"), q, UtilTools::TankQuality(q).value_or(CLR::WHITE)});
        }
    // Cutting from the end drops items first, since energy, gold and experience were added before
    // them.
    if (cells.size() > kSecondDayCells) {
        engine::log().warn("second-day reward: {} rewards, the popup shows {}", cells.size(), kSecondDayCells);
        cells.resize(kSecondDayCells);
    }
    return cells;
}

bool cardClaimable(const proto::MonthlyCardProto& card, std::int64_t day) {
    // Purchase day and expiry day both count, and a claim blocks the rest of its day: bought on
    // day 10, expiring on 39 and last claimed on 12, the card is refused on 12, allowed on 13 and
    // refused on 40.
    return day >= card.buyday() && day <= card.expireday() && day - card.lastclaimedday() >= 1;
}

}  // namespace korvane::activities
