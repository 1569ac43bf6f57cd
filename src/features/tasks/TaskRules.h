#pragma once
// The rules the task screens share: which tab opens, list order, the activity bar, reward texts, the quest
// the heads-up bar shows and the tank factory a go entry opens. No drawing here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::TaskRules {

inline constexpr int kDailyType = 4;
inline constexpr int kBoxes = 8;
// Where the eight boxes sit on the activity bar, in percent.
inline constexpr int kBoxPoints[kBoxes] = {5, 15, 28, 40, 54, 66, 80, 100};

// The number before the first ":" of a condition text; none for an empty or unreadable text.
std::optional<int> conditionNumber(std::string_view cond);
// The quest's data row type, or none without a row.
std::optional<int> questType(int questId);
// 1 (ordinary quests) or 3 (daily quests): page 3 only when quests are finished and none of them is an
// ordinary quest with a data row.
int firstPage(const std::vector<proto::QuestProto>& quests);
// Finished first, then unfinished by ascending id.
void sortQuests(std::vector<proto::QuestProto>& quests);
// The progress shown on the ordinary tab: quests 2000 to 2999 count their target one lower.
std::string progressText(const proto::QuestProto& quest, bool ordinaryTab);
// The activity bar's percent for `active` points against the boxes' needs (in box order).
double activityPercent(int active, const std::vector<int>& needs);
enum class BoxLook { NotReached, Claimable, Claimed };
BoxLook boxLook(int active, int need, int claimedBits, int box);
// Scroll position that brings item k of n (1-based, items 150 high) into view, kept in 0..100.
float scrollPercentFor(std::size_t k, std::size_t n, float innerHeight);

// A reward text's entries, each split at ":".
std::vector<std::vector<std::string>> parseReward(std::string_view text);
struct RewardKind {
    const char* icon;
    int nameText;
};
// The icon and name text of a two-part reward kind; none for a kind outside the table.
std::optional<RewardKind> rewardKind(std::string_view kind);
// Icon, name and, for items, the quality frame of one reward entry; empty icon when there is no data.
struct RewardCell {
    std::string icon, name, frame, count;
    bool known = false;
};
RewardCell rewardCell(const std::vector<std::string>& parts);

// The quest the heads-up bar shows: finished first, then the smallest questGuide, earlier on a tie.
std::optional<proto::QuestProto> topQuest(const std::vector<proto::QuestProto>& quests);

// The tank factory a go entry opens. `anyLevel` counts factories of level 0 too (the heads-up bar's table);
// on equal levels the task screen takes the second and the bar the later one, which is the same for two.
std::optional<proto::BuildingProto> chooseTankFactory(const proto::CharInfoProto& info, bool anyLevel);

// An absent legion id counts as no legion.
bool inLegion(const proto::CharInfoProto& info);

}  // namespace korvane::TaskRules
