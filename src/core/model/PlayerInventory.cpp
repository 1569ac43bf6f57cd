/*
 * Reads a player's items, equipment, social lists, purchases and rewards, mostly from the
 * character record, with a neutral answer such as 0, false or nullopt when it is absent. Only
 * onRMBPurchasesChanged and onGuildMiliCiviReadInfo write to the player. The draw timing of
 * solveFreeTimesOfEquips passes through drawsReady into getCountOfEquips, and getActRewardNum adds
 * that to the sign-in days and activity counts for one badge number.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

#include "src/core/app/HttpHelpers.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/ServerValues.h"

namespace korvane::PlayerRules {

namespace {

constexpr int kSkillBook = 9104;
constexpr std::int64_t kMaxRewardCount = 1'000'000;  // a badge's count; more is no count a server means
constexpr int kLeadershipItem = 9105;
constexpr int kGeneralComposeItem = 9601;

// Box item id -> equipment added per box.
constexpr std::array<std::pair<int, int>, 9> kEquipsPerBox{{
    {1708, 1},
    {1709, 1},
    {1714, 1},
    {99031, 1},
    {99032, 1},
    {99402, 1},
    {99502, 1},
    {99412, 2},
    {99512, 5},
}};

template <class List>
bool holdsId(const List& list, int id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.id() == id; });
}

// Callers never get an empty vector, since an empty list becomes nullopt. The entries are copies
// and stay valid when the record changes.
template <class List>
std::optional<std::vector<proto::BriefPlayerProto>> copyUnlessEmpty(const List& list) {
    if (list.empty()) return std::nullopt;
    return std::vector<proto::BriefPlayerProto>(list.begin(), list.end());
}

// A last draw ahead of the server time gives a negative number, which getCountOfEquips turns into
// 0.
int drawsReady(const Player& p, std::int64_t lastDrawMs, int interval) {
    return static_cast<int>(std::floor(solveFreeTimesOfEquips(p, lastDrawMs, interval)));
}

}  // namespace

int getItemNum(const Player& p, int itemId) {
    if (!p.charInfo) return 0;
    // The first entry with the id decides; amounts of further entries with the same id are not
    // added.
    for (const auto& item : p.charInfo->items().items())
        if (item.id() == itemId) return item.num();
    return 0;
}

int getSkillBookNum(const Player& p) { return getItemNum(p, kSkillBook); }
int getUpgradeLeadershipItemNum(const Player& p) { return getItemNum(p, kLeadershipItem); }
int getGeneralComposeItemNum(const Player& p) { return getItemNum(p, kGeneralComposeItem); }

int getCanUseItemNum(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& table = tableRows<ItemConfigRow>();
    int count = 0;
    for (const auto& item : p.charInfo->items().items()) {
        const auto* row = table.byKey(std::int64_t{item.id()});
        if (!row) continue;
        const int type = static_cast<int>(row->Type);
        // Counts entries, not pieces: a stack of 50 adds 1. Items without a config row were
        // already passed over.
        if (type != mdl::ItemUsageType::partShards && type != mdl::ItemUsageType::speedupItem) ++count;
    }
    return count;
}

int getMaxEquipsNum(const Player& p) { return p.charInfo ? p.charInfo->maxequipcount() : 0; }
int getCurrentEquipsNum(const Player& p) { return p.charInfo ? p.charInfo->equips().equips_size() : 0; }
// Goes negative when more equipment is held than the limit allows.
int getEquipPackFreePosition(const Player& p) { return getMaxEquipsNum(p) - getCurrentEquipsNum(p); }

// There are three answers: nullopt without a box count, false for no box or one that adds no
// equipment by the table, and otherwise the result of the comparison.
std::optional<bool> isBoxOpenEquipsFull(const Player& p, std::optional<int> boxItemId, std::optional<int> boxCount) {
    if (!boxCount) return std::nullopt;
    if (!boxItemId) return false;
    const auto it = std::find_if(kEquipsPerBox.begin(), kEquipsPerBox.end(),
                                 [&](const auto& e) { return e.first == *boxItemId; });
    if (it == kEquipsPerBox.end()) return false;
    // Filling the pack exactly is still allowed. With 98 of 100 places used, one box 99412 reaches
    // 100 and gives false, while one box 99502 reaches 103 and gives true. The 64-bit product
    // keeps a large box count from overflowing.
    return getCurrentEquipsNum(p) + static_cast<std::int64_t>(it->second) * *boxCount > getMaxEquipsNum(p);
}

double solveFreeTimesOfEquips(const Player& p, std::int64_t lastDrawTimeMs, int intervalSeconds) {
    // The server time is in seconds and the draw time in milliseconds, so the latter is divided
    // first. Server time 10000, last draw 9400000 and an interval of 300 give 2 draws. The
    // interval must not be 0.
    return (static_cast<double>(p.getServerTime()) - static_cast<double>(lastDrawTimeMs) / 1000) / intervalSeconds;
}

int getCountOfEquips(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& c = *p.charInfo;
    namespace TI = UtilTools::timeInterval;
    // Green draws pile up to five, while blue and purple give at most one each however long the
    // wait, so the sum lies between 0 and 7.
    const int green = std::clamp(drawsReady(p, c.lastequipbox1drawtime(), TI::timeGreen), 0, 5);
    const int blue = drawsReady(p, c.lastequipbox2drawtime(), TI::timeBlue) >= 1 ? 1 : 0;
    const int purple = drawsReady(p, c.lastequipbox3drawtime(), TI::timePurple) >= 1 ? 1 : 0;
    return green + blue + purple;
}

// ---- Social, purchase and progress ----

bool isConcerned(const Player& p, int playerId) {
    return p.charInfo && holdsId(p.charInfo->relation().concerns(), playerId);
}

bool isFriend(const Player& p, int playerId) {
    return p.charInfo && holdsId(p.charInfo->relation().friends(), playerId);
}

// Copies the whole concerns list as it stands; the friends list is not consulted.
std::optional<std::vector<proto::BriefPlayerProto>> getConcernerNotFriend(const Player& p) {
    if (!p.charInfo) return std::nullopt;
    return copyUnlessEmpty(p.charInfo->relation().concerns());
}

std::optional<std::vector<proto::BriefPlayerProto>> getFollowerNotFriend(const Player& p) {
    if (!p.charInfo) return std::nullopt;
    return copyUnlessEmpty(p.charInfo->relation().followers());
}

// Points into the record, so it is valid only until the friends list changes.
const proto::BriefPlayerProto* getFriendBaseInfo(const Player& p, int playerId) {
    if (!p.charInfo) return nullptr;
    for (const auto& f : p.charInfo->relation().friends())
        if (f.id() == playerId) return &f;
    return nullptr;
}

std::optional<std::string> getBlessStatus(const Player& p, int friendId) {
    if (!p.charInfo || !p.charInfo->has_blessings()) return std::nullopt;
    const auto& b = p.charInfo->blessings();
    // A blessing waiting to be collected comes before giving one. Only when none waits from this
    // friend does the given list decide: already given means nullopt, otherwise "toGive".
    for (const auto& r : b.received())
        if (r.id() == friendId && r.status() == 0) return "toGet";
    if (holdsId(b.given(), friendId)) return std::nullopt;
    return "toGive";
}

int getReceivedBlessingNum(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& received = p.charInfo->blessings().received();
    return static_cast<int>(
        std::count_if(received.begin(), received.end(), [](const auto& r) { return r.status() == 0; }));
}

bool isInBlackList(const Player& p, int playerId) {
    if (!p.charInfo) return false;
    // These entries carry playerid instead of id, which is why holdsId cannot be used.
    const auto& blocked = p.charInfo->blacklist().blockedplayers();
    return std::any_of(blocked.begin(), blocked.end(), [&](const auto& b) { return b.playerid() == playerId; });
}

bool isPaidPlayer(const Player& p) { return p.charInfo && p.charInfo->rmbpurchases().paidrmb() > 0; }

bool hasPurchasedCounterId(const Player& p, int counterId) {
    if (!p.charInfo || !p.charInfo->rmbpurchases().has_purchasedproductidcount()) return false;
    for (const auto& e : p.charInfo->rmbpurchases().purchasedproductidcount().values())
        if (e.id() == counterId) return e.value() > 0;
    // Reached only when no entry has the id; an entry with a count of 0 has already answered
    // false.
    return false;
}

bool hasPurchasedProductId(const Player& p, std::string_view productId) {
    const auto counter = UtilTools::stringProductId2IntValue(productId);
    // The range is checked before narrowing, so that a large number cannot wrap round to the id of
    // another counter.
    return counter && *counter >= INT32_MIN && *counter <= INT32_MAX &&
           hasPurchasedCounterId(p, static_cast<int>(*counter));
}

std::string getWeeklyCardStatus(const Player& p) {
    if (!p.charInfo) return "invalid";
    const auto& card = p.charInfo->weeklycard();
    const auto today = p.getServerDay();
    // Both end days are included, and validity is tested before the claim. For a card bought on
    // day 10, expiring on day 16 and last claimed on day 12, day 12 gives "claimed", day 13
    // "ready" and day 17 "invalid".
    if (today < card.buyday() || today > card.expireday()) return "invalid";
    if (today <= card.lastclaimedday()) return "claimed";
    return "ready";
}

bool instanceIsFinished(const Player& p, int instanceId) {
    if (!p.charInfo || !p.charInfo->has_chapters()) return false;
    const auto* row = tableRows<InstanceConfigRow>().byKey(std::int64_t{instanceId});
    if (!row) return false;
    const int chapterId = static_cast<int>(row->chapterId);
    // Relies on instance ids rising within a chapter: if 105 was finished last, 103 counts as
    // finished and 106 does not. A chapter not in the record means unfinished.
    for (const auto& chapter : p.charInfo->chapters().chapters())
        if (chapter.id() == chapterId) return instanceId <= chapter.lastfinishedinstanceid();
    return false;
}

std::optional<proto::VariableValueProto> getStoryQuestChapterData(const Player& p) {
    if (!p.charInfo || !p.charInfo->has_storyquests()) return std::nullopt;
    return p.charInfo->storyquests().storychapterstatus();
}

int getQuestFinishedNum(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& quests = p.charInfo->quests().quests();
    return static_cast<int>(std::count_if(quests.begin(), quests.end(), [](const auto& q) { return q.finished(); }));
}

int getGender(const Player& p) { return p.charInfo ? p.charInfo->gender() : mdl::Gender::UNKNOWN; }

int unclaimedSignInDays(const Player& p) {
    if (!p.charInfo) return 0;
    const auto& sign = p.charInfo->contsign();
    int days = 0;
    // Bit i - 1 marks day i as claimed. Five days with flag 5 (binary 101) have days 1 and 3
    // claimed, which leaves 3. The limit of 31 keeps the shift at 30 or less, within a positive
    // int.
    for (int i = 1; i <= sign.consecutivenum() && i <= 31; ++i)
        if (!(sign.consecutivereceiveflag() & (1 << (i - 1)))) ++days;
    return days;
}

// The new message replaces the old one whole, without merging. With no character record the update
// is dropped.
void onRMBPurchasesChanged(Player& p, const proto::RMBPurchasesProto& purchases) {
    if (p.charInfo) *p.charInfo->mutable_rmbpurchases() = purchases;
}

// Id 1 selects the military flag and any other id the civilian one; a value other than 1 clears
// the flag.
void onGuildMiliCiviReadInfo(Player& p, int id, int value) {
    (id == 1 ? p.hasUnreadMilitaryInfo : p.hasUnreadCivilianInfo) = value == 1;
}

int getUnreadMailNum(const Player& p) {
    const auto& mail = p.mailMgr;
    return mail.getUnreadNorMailNum() + mail.getUnreadReportMailNum() + mail.getUnreadSysMailNum();
}

bool isLeader(const Player& p) {
    const auto& legion = p.guildInfo.fullInfo();
    // An unset owner would read as the field's default value, so its presence is checked before
    // the ids are compared.
    return p.charInfo && legion && legion->has_ownerhumanid() && legion->ownerhumanid() == p.charInfo->cid();
}

int getActRewardNum(const Player& p, const std::vector<proto::VariableValueProto>& counts) {
    if (!p.charInfo) return 0;
    // The first entry for the activity counts, and an activity without one adds 0.
    auto countOf = [&](int activityId) -> std::int64_t {
        for (const auto& c : counts)
            if (c.id() == activityId)
                return clampedServerValue<std::int64_t>(c.value(), -kMaxRewardCount, kMaxRewardCount, "reward count");
        return 0;
    };
    // The first entry is taken as the overall count by its position, without looking at its id.
    const std::int64_t all = counts.empty() ? 0
                                            : clampedServerValue<std::int64_t>(counts.front().value(), -kMaxRewardCount,
                                                                               kMaxRewardCount, "reward count");
    std::int64_t limited = 0;
    // Limited activities are taken out of the overall count. An overall 10 with 3 limited, 2
    // sign-in days, 1 cumulative reward and 4 equipment draws gives 14.
    for (const auto& brief : p.activityList.getLimitedActives()) limited += countOf(brief.id());
    const auto badge = all - limited + unclaimedSignInDays(p) + p.charInfo->contsign().cumulativerewardnum() +
                       getCountOfEquips(p) + p.charInfo->freetreasuredrawtimes();
    // The sum is built in 64 bits and clamped before the cast, so the narrowing cannot change its
    // sign.
    return static_cast<int>(std::clamp<std::int64_t>(badge, INT_MIN, INT_MAX));
}

}  // namespace korvane::PlayerRules
