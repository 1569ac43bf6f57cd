// Tasks: the ordinary and daily quests count the buildings their rows name (pushed as they change); claiming a
// finished quest grants its reward once and hands out the next quest of its line; daily
// quests add their points to the day's activity, whose boxes are claimed once each; story quests and the
// chapter reward are claimed once, and the closing story of a chapter ends it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// QuestConfig rows of this "type" also pay their "questStar" into the day's points when claimQuest
// settles them.
constexpr int kDailyType = 4;
// maybeNewChapter opens nothing beyond this chapter, even if the table has a row for it.
constexpr int kLastChapter = 3;
// Both the number of quest records storyRecords makes for a chapter and the target of the
// chapter's own record, so the two must stay equal for a chapter to be finishable.
constexpr int kStoryQuests = 5;
constexpr int kQuestLines = 4;  // quest ids k, k + 4, k + 8 ... follow one another

// A sample data table by its key field, read once.
const std::map<std::int64_t, json>& table(const std::string& name, const char* key) {
    // The cache lives as long as the process, and neither of its maps drops entries, so the
    // pointers row() hands out stay valid. It is keyed by table name alone: the first call's key
    // field decides the index, and a table must be asked for with the same key field each time.
    static std::map<std::string, std::map<std::int64_t, json>> cache;
    // The empty entry goes in before the file is read. A failed read therefore leaves an empty
    // table that later calls return at once, without another try or another log line.
    auto [it, fresh] = cache.try_emplace(name);
    if (!fresh) return it->second;
    const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" / (name + ".json");
    std::ifstream in(file);
    // With exceptions off, broken JSON gives a discarded value, which is no object and so ends in
    // the error branch below, the same as a file that cannot be opened.
    const json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.contains(name) || !doc[name].is_array()) {
        engine::log().error("testserver: cannot read the table {}", file.string());
        return it->second;
    }
    // Rows that share a key overwrite one another; the last in the file stays.
    for (const json& row : doc[name]) it->second[num(row, key)] = row;
    return it->second;
}

// Null for an id the table lacks, which is also the answer for each id when the table could not be
// read.
const json* row(const std::string& name, const char* key, std::int64_t id) {
    const auto& t = table(name, key);
    const auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

// A body without a whole-number "value" counts as 0, which the callers then refuse as an id or box
// they do not hold.
int requestValue(const json& body) {
    return body.is_object() && body.contains("value") && body["value"].is_number_integer() ? body["value"].get<int>()
                                                                                           : 0;
}

// The pointer goes into the array itself, so writes through it change the record; any erase or
// push_back on that list makes it invalid.
json* findQuest(json& list, int id) {
    for (json& q : list)
        if (num(q, "questId") == id) return &q;
    return nullptr;
}

// Takes out the first record with the id and stops, since the positions behind it have shifted. An
// id that is not in the list changes nothing.
void erase(json& list, int id) {
    for (std::size_t k = 0; k < list.size(); ++k)
        if (num(list[k], "questId") == id) {
            list.erase(k);
            return;
        }
}

// Grants a task reward text ("copper:1500,item:9001:2,exp:500") and sends what changed.
void grant(Turn& t, const std::string& reward) { grantRewards(t, rewardsOfText(reward)); }

// An ordinary quest's condition "<go action>:<building type>:<level>": a building of that type at that level.
std::optional<std::pair<int, int>> buildingGoal(const json& row) {
    // Splits at the colons: "3:12:5" gives {12, 5}, the leading number being parsed but not used.
    // A part that is empty, not a number or too large makes stoi throw, and fewer than three parts
    // are rejected too; either way the quest has no building goal and count() leaves it alone.
    std::vector<int> parts;
    std::stringstream text(row.value("completeCond", std::string()));
    for (std::string p; std::getline(text, p, ':');) try {
            parts.push_back(std::stoi(p));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    if (parts.size() < 3) return std::nullopt;
    return std::pair{parts[1], parts[2]};
}

// The best single building of the type counts, not the sum; 0 when the player has none.
int highestLevel(const PlayerState& s, int type) {
    int level = 0;
    for (const BuildingState& b : s.buildings)
        if (b.id == type) level = std::max(level, b.level);
    return level;
}

// Brings a quest record to what its row counts (only a quest of that building type, when one is given); true
// when it changed.
bool count(const PlayerState& s, json& quest, std::optional<int> type = std::nullopt) {
    const json* data = row("QuestConfig", "id", num(quest, "questId"));
    const auto goal = data ? buildingGoal(*data) : std::nullopt;
    // A finished quest is never counted again, so its progress cannot fall back before it is
    // claimed.
    if (!goal || quest.value("finished", false) || (type && goal->first != *type)) return false;
    // Capped at the goal: with a goal of level 5, a level 7 building gives 5 of 5 and a level 3
    // building 3 of 5.
    const std::int64_t cur = std::min(highestLevel(s, goal->first), goal->second);
    // The target is compared as well because a quest just handed out carries a target of 1. With
    // no building yet and a goal of level 5, curValue is already right at 0, but the target must
    // still become 5.
    if (cur == num(quest, "curValue") && num(quest, "targetValue") == goal->second) return false;
    quest["curValue"] = cur;
    quest["targetValue"] = goal->second;
    quest["finished"] = cur >= goal->second;
    return true;
}

// Chapter 2 gives record 2 with a target of 5, then quests 2001 to 2005, of which 2001 is finished
// from the start. The chapter's record and its quests share one list, and submitStory tells them
// apart by the size of the id.
json storyRecords(int chapter) {
    json list = json::array();
    list.push_back({{"questId", chapter}, {"finished", false}, {"curValue", 0}, {"targetValue", kStoryQuests}});
    for (int i = 1; i <= kStoryQuests; ++i)
        list.push_back(
            {{"questId", chapter * 1000 + i}, {"finished", i == 1}, {"curValue", i == 1 ? 1 : 0}, {"targetValue", 1}});
    return list;
}

void claimQuest(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const int id = requestValue(body);
    json* quest = findQuest(s.quests, id);
    const json* data = row("QuestConfig", "id", id);
    // Both the held record and its table row are needed, and both are checked before anything
    // changes, so a refusal leaves the state as it was.
    if (!quest || !data) {
        t.refuse("C2S_QUEST_CLAIM_REWARD", "the player holds no quest " + std::to_string(id));
        return;
    }
    if (!quest->value("finished", false)) {
        t.refuse("C2S_QUEST_CLAIM_REWARD", "quest " + std::to_string(id) + " is not finished");
        return;
    }
    // Removing the record is what makes the reward a single one: a second claim finds no quest.
    // The quest pointer is invalid from here on, so the code below uses only id and data.
    erase(s.quests, id);
    grant(t, data->value("reward", std::string()));
    t.send("S2C_QUEST_REWARD_CLAIMED", {{"value", id}});
    if (num(*data, "type") == kDailyType) {
        s.dailyPoints += static_cast<int>(num(*data, "questStar"));
        t.send("S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED", {{"values", {s.dailyPoints, s.dailyBoxes}}});
    }
    // The next quest of the line, begun.
    int next = id + kQuestLines;
    while (findQuest(s.quests, next)) next += kQuestLines;
    // Quests of the line that are still held were stepped over: claiming 5 while 9 is held leads
    // to 13. Without a row for the id reached, the line hands out nothing.
    if (row("QuestConfig", "id", next)) {
        json q = {{"questId", next}, {"finished", false}, {"curValue", 0}, {"targetValue", 1}};
        // Counted before it is stored and sent, so the client gets the real progress at once; a
        // quest whose building is already high enough arrives finished.
        count(s, q);
        s.quests.push_back(q);
        t.send("S2C_QUEST_ADD_LIST", {{"quests", json::array({q})}});
    }
}

void claimBox(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const int box = requestValue(body);
    const json* data = row("DayQuestGift", "id", box);
    // The box number is used as a bit position in an int, so the range of 1 to 30 keeps the shift
    // within its positive values.
    if (!data || box < 1 || box > 30) {
        t.refuse("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", "no box " + std::to_string(box));
        return;
    }
    // The points are a threshold and are not spent, so one total can open several boxes. Box 3 is
    // claimed when bit 1 << 3 = 8 is set in dailyBoxes.
    if (s.dailyPoints < num(*data, "needQuestStar") || (s.dailyBoxes & (1 << box)) != 0) {
        t.refuse("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", "box " + std::to_string(box) + " is not claimable");
        return;
    }
    s.dailyBoxes |= 1 << box;
    grant(t, data->value("giftReward", std::string()));
    t.send("S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED", {{"values", {s.dailyPoints, s.dailyBoxes}}});
}

// 0 when the account has no chapter status; maybeNewChapter takes that as nothing to advance.
int chapterOf(const PlayerState& s) {
    return s.storyChapterStatus.is_object() ? static_cast<int>(num(s.storyChapterStatus, "id")) : 0;
}

void submitStory(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const int id = requestValue(body);
    const int chapter = chapterOf(s);
    json* record = findQuest(s.storyQuests, id);
    if (!record || !record->value("finished", false)) {
        t.refuse("C2S_SUBMIT_STORY_QUEST", "story record " + std::to_string(id) + " is not held or not finished");
        return;
    }
    // Ids below 15 are chapter records, higher ones are story quests such as 2001. The chapter
    // status "value" runs 0, then 1 after the first talk, 2 once the chapter reward is claimed
    // here, and 3 after the closing talk.
    if (id < 15) {
        if (id != chapter) {
            t.refuse("C2S_SUBMIT_STORY_QUEST", "chapter " + std::to_string(id) + " is not the current one");
            return;
        }
        erase(s.storyQuests, id);
        if (const json* c = row("StoryChapterConfig", "storyChapterId", id))
            grant(t, c->value("storyChapterReward", std::string()));
        t.send("S2C_STORY_QUEST_REWARD_CLAIMED", {{"value", id}});
        // Status 2 is what chapterTalkFinished requires before it accepts part 2, the closing
        // talk.
        s.storyChapterStatus["value"] = 2;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", id}, {"value", 2}});
        return;
    }
    // The erase moves the records behind it, so record may no longer be used; the chapter's record
    // and the next quest are looked up anew below.
    erase(s.storyQuests, id);
    if (const json* q = row("StoryQuestConfig", "id", id)) grant(t, q->value("storyQuestReward", std::string()));
    t.send("S2C_STORY_QUEST_REWARD_CLAIMED", {{"value", id}});
    if (json* own = findQuest(s.storyQuests, chapter)) {
        // One step for each quest handed in, never past the target: the fifth claim brings 4 to 5
        // and finishes the chapter's record, which can then be submitted itself.
        const std::int64_t cur = std::min<std::int64_t>(num(*own, "curValue") + 1, num(*own, "targetValue"));
        (*own)["curValue"] = cur;
        (*own)["finished"] = cur >= num(*own, "targetValue");
        t.send("S2C_STORY_QUEST_PROGRESS_CHANGED", *own);
    }
    // The next quest of the chapter becomes done at once, so the chapter can be played through.
    if (json* next = findQuest(s.storyQuests, id + 1); next && !next->value("finished", false)) {
        (*next)["finished"] = true;
        (*next)["curValue"] = num(*next, "targetValue");
        t.send("S2C_STORY_QUEST_PROGRESS_CHANGED", *next);
    }
}

// The next chapter, when its level is reached.
void maybeNewChapter(Turn& t) {
    PlayerState& s = t.state;
    const int chapter = chapterOf(s);
    // Goes on only from chapter 1 or 2, and only when its closing talk has set the status to 3.
    if (chapter <= 0 || chapter >= kLastChapter || num(s.storyChapterStatus, "value") != 3) return;
    const json* next = row("StoryChapterConfig", "storyChapterId", chapter + 1);
    if (!next || s.level < num(*next, "StoryChapterUnlockNeedLv")) return;
    // Replaces the whole list, so any record of the old chapter still in it is dropped.
    s.storyQuests = storyRecords(chapter + 1);
    // Status 0 makes the new chapter wait for its own first talk.
    s.storyChapterStatus = {{"id", chapter + 1}, {"value", 0}};
    t.send("S2C_STORY_QUEST_NEW_CHAPTER", {{"quests", s.storyQuests}, {"storyChapterStatus", s.storyChapterStatus}});
}

void chapterTalkFinished(const json& body, Turn& t) {
    PlayerState& s = t.state;
    // The body must hold exactly two integers, the chapter and the story part; checking the types
    // here keeps the reads below from throwing.
    const bool pair = body.is_object() && body.contains("values") && body["values"].is_array() &&
                      body["values"].size() == 2 && body["values"][0].is_number_integer() &&
                      body["values"][1].is_number_integer();
    if (!pair) {
        t.refuse("C2S_GUIDE_CHAPTER_TALK_FINISHED", "no chapter and story part");
        return;
    }
    const int chapter = body["values"][0].get<int>(), part = body["values"][1].get<int>();
    if (chapter != chapterOf(s)) {
        // Answered with the chapter the server keeps, so that the client's wait for an answer ends.
        t.refuse("C2S_GUIDE_CHAPTER_TALK_FINISHED", "chapter " + std::to_string(chapter) + " is not the current one");
        if (!s.storyChapterStatus.is_null())
            t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED",
                   {{"id", chapterOf(s)}, {"value", num(s.storyChapterStatus, "value")}});
        return;
    }
    const auto status = num(s.storyChapterStatus, "value");
    // Each part moves the status only from the one value before it, so a repeated or early message
    // cannot set a chapter back or skip its reward; it gets a plain acknowledgement instead.
    if (part == 1 && status == 0) {
        s.storyChapterStatus["value"] = 1;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", chapter}, {"value", 1}});
    } else if (part == 2 && status == 2) {
        s.storyChapterStatus["value"] = 3;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", chapter}, {"value", 3}});
        // Called after the status is 3, which it checks, and after that change is sent, so the
        // client sees the old chapter close before the new one opens.
        maybeNewChapter(t);
    } else {
        t.send("S2C_ACK");
    }
}

}  // namespace

// Works on quests whose goal names this building type. Only records that count() reports as
// changed are sent, so a level the quest does not need causes no message.
void countQuests(Turn& t, int buildingType) {
    for (json& q : t.state.quests)
        if (count(t.state, q, buildingType)) t.send("S2C_QUEST_PROGRESS_CHANGED", q);
}

TaskState TaskState::fromEnterGame(const json& c) {
    TaskState s;
    s.quests = recordList(c, "quests", "quests");
    s.storyQuests = recordList(c, "storyQuests", "quests");
    // The chapter status sits inside the "storyQuests" object beside its list. When it is absent
    // the member keeps its initial value.
    if (c.contains("storyQuests") && c["storyQuests"].is_object() && c["storyQuests"].contains("storyChapterStatus"))
        s.storyChapterStatus = c["storyQuests"]["storyChapterStatus"];
    s.dailyPoints = static_cast<int>(num(c, "todayDailyQuestActiveValue"));
    s.dailyBoxes = static_cast<int>(num(c, "todayClaimedDailyQuestBox"));
    return s;
}

void TaskState::applyTo(json& c) const {
    c["quests"] = {{"quests", quests}};
    // This assignment replaces the whole "storyQuests" object, so the chapter status has to be put
    // in after it. A null status is left out rather than written as null.
    c["storyQuests"] = {{"quests", storyQuests}};
    if (!storyChapterStatus.is_null()) c["storyQuests"]["storyChapterStatus"] = storyChapterStatus;
    c["todayDailyQuestActiveValue"] = dailyPoints;
    c["todayClaimedDailyQuestBox"] = dailyBoxes;
}

void registerTasks(AreaHandlers& table) {
    // A scenario's quests start as far as its buildings already take them.
    table.onSeed([](PlayerState& s, json& record) {
        // The changes are not announced here; the counted list is written into the seeded record
        // instead, so the state and the record agree.
        for (json& q : s.quests) count(s, q);
        record["quests"] = {{"quests", s.quests}};
    });
    table.on("C2S_QUEST_CLAIM_REWARD", claimQuest);
    table.on("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", claimBox);
    table.on("C2S_SUBMIT_STORY_QUEST", submitStory);
    table.on("C2S_GUIDE_CHAPTER_TALK_FINISHED", chapterTalkFinished);
}

}  // namespace testserver
