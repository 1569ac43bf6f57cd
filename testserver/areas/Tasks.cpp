// Tasks: claiming a finished quest grants its reward once and hands out the next quest of its line; daily
// quests add their points to the day's activity, whose boxes are claimed once each; story quests and the
// chapter reward are claimed once, and the closing story of a chapter ends it.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "testserver/GameState.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kDailyType = 4;
constexpr int kLastChapter = 3;
constexpr int kStoryQuests = 5;
constexpr int kQuestLines = 4;  // quest ids k, k + 4, k + 8 ... follow one another

// A sample data table by its key field, read once.
const std::map<std::int64_t, json>& table(const std::string& name, const char* key) {
    static std::map<std::string, std::map<std::int64_t, json>> cache;
    auto [it, fresh] = cache.try_emplace(name);
    if (!fresh) return it->second;
    const auto file = std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / ".." / "res" / "config" / (name + ".json");
    std::ifstream in(file);
    const json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object() || !doc.contains(name) || !doc[name].is_array()) {
        engine::log().error("testserver: cannot read the table {}", file.string());
        return it->second;
    }
    for (const json& row : doc[name]) it->second[num(row, key)] = row;
    return it->second;
}

const json* row(const std::string& name, const char* key, std::int64_t id) {
    const auto& t = table(name, key);
    const auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

int requestValue(const json& body) {
    return body.is_object() && body.contains("value") && body["value"].is_number_integer() ? body["value"].get<int>()
                                                                                           : 0;
}

json* findQuest(json& list, int id) {
    for (json& q : list)
        if (num(q, "questId") == id) return &q;
    return nullptr;
}

void erase(json& list, int id) {
    for (std::size_t k = 0; k < list.size(); ++k)
        if (num(list[k], "questId") == id) {
            list.erase(k);
            return;
        }
}

// Grants a task reward text ("copper:1500,item:9001:2,exp:500") and sends what changed.
void grant(Turn& t, const std::string& reward) {
    PlayerState& s = t.state;
    bool resources = false;
    std::stringstream entries(reward);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        std::vector<std::string> parts;
        std::stringstream ps(entry);
        for (std::string p; std::getline(ps, p, ':');) parts.push_back(p);
        auto amount = [&](const std::string& text) -> std::int64_t {
            try {
                return std::stoll(text);
            } catch (const std::exception&) {
                return 0;
            }
        };
        if (parts.size() == 2) {
            const auto a = amount(parts[1]);
            const std::string& kind = parts[0];
            if (kind == "iron") s.iron += a, resources = true;
            if (kind == "copper") s.copper += a, resources = true;
            if (kind == "oil") s.oil += a, resources = true;
            if (kind == "si") s.si += a, resources = true;
            if (kind == "diamond") s.diamond += a, resources = true;
            if (kind == "exp") {
                s.exp += a;
                t.send("S2C_EXPERIENCE_CHANGE", {{"value", s.exp}});
            }
        } else if (parts.size() == 3 && parts[0] == "item") {
            const int id = static_cast<int>(amount(parts[1]));
            s.setItemCount(id, s.itemCount(id) + amount(parts[2]));
            t.send("S2C_ITEM_NUM_CHANGE", {{"id", id}, {"value", s.itemCount(id)}});
        }
    }
    if (resources) t.send("S2C_RESOURCE_CHANGED", {{"values", {s.iron, s.copper, s.oil, s.si, s.diamond}}});
}

json storyRecords(int chapter) {
    json list = json::array();
    list.push_back({{"questId", chapter}, {"finished", false}, {"curValue", 0}, {"targetValue", kStoryQuests}});
    for (int i = 1; i <= kStoryQuests; ++i)
        list.push_back({{"questId", chapter * 1000 + i}, {"finished", i == 1}, {"curValue", i == 1 ? 1 : 0},
                        {"targetValue", 1}});
    return list;
}

void claimQuest(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const int id = requestValue(body);
    json* quest = findQuest(s.quests, id);
    const json* data = row("QuestConfig", "id", id);
    if (!quest || !data) {
        t.refuse("C2S_QUEST_CLAIM_REWARD", "the player holds no quest " + std::to_string(id));
        return;
    }
    if (!quest->value("finished", false)) {
        t.refuse("C2S_QUEST_CLAIM_REWARD", "quest " + std::to_string(id) + " is not finished");
        return;
    }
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
    if (row("QuestConfig", "id", next)) {
        json q = {{"questId", next}, {"finished", false}, {"curValue", 0}, {"targetValue", 1 + next / 4}};
        s.quests.push_back(q);
        t.send("S2C_QUEST_ADD_LIST", {{"quests", json::array({q})}});
    }
}

void claimBox(const json& body, Turn& t) {
    PlayerState& s = t.state;
    const int box = requestValue(body);
    const json* data = row("DayQuestGift", "id", box);
    if (!data || box < 1 || box > 30) {
        t.refuse("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", "no box " + std::to_string(box));
        return;
    }
    if (s.dailyPoints < num(*data, "needQuestStar") || (s.dailyBoxes & (1 << box)) != 0) {
        t.refuse("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", "box " + std::to_string(box) + " is not claimable");
        return;
    }
    s.dailyBoxes |= 1 << box;
    grant(t, data->value("giftReward", std::string()));
    t.send("S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED", {{"values", {s.dailyPoints, s.dailyBoxes}}});
}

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
    if (id < 15) {
        if (id != chapter) {
            t.refuse("C2S_SUBMIT_STORY_QUEST", "chapter " + std::to_string(id) + " is not the current one");
            return;
        }
        erase(s.storyQuests, id);
        if (const json* c = row("StoryChapterConfig", "storyChapterId", id))
            grant(t, c->value("storyChapterReward", std::string()));
        t.send("S2C_STORY_QUEST_REWARD_CLAIMED", {{"value", id}});
        s.storyChapterStatus["value"] = 2;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", id}, {"value", 2}});
        return;
    }
    erase(s.storyQuests, id);
    if (const json* q = row("StoryQuestConfig", "id", id)) grant(t, q->value("storyQuestReward", std::string()));
    t.send("S2C_STORY_QUEST_REWARD_CLAIMED", {{"value", id}});
    if (json* own = findQuest(s.storyQuests, chapter)) {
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
    if (chapter <= 0 || chapter >= kLastChapter || num(s.storyChapterStatus, "value") != 3) return;
    const json* next = row("StoryChapterConfig", "storyChapterId", chapter + 1);
    if (!next || s.level < num(*next, "StoryChapterUnlockNeedLv")) return;
    s.storyQuests = storyRecords(chapter + 1);
    s.storyChapterStatus = {{"id", chapter + 1}, {"value", 0}};
    t.send("S2C_STORY_QUEST_NEW_CHAPTER", {{"quests", s.storyQuests}, {"storyChapterStatus", s.storyChapterStatus}});
}

void chapterTalkFinished(const json& body, Turn& t) {
    PlayerState& s = t.state;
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
    if (part == 1 && status == 0) {
        s.storyChapterStatus["value"] = 1;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", chapter}, {"value", 1}});
    } else if (part == 2 && status == 2) {
        s.storyChapterStatus["value"] = 3;
        t.send("S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED", {{"id", chapter}, {"value", 3}});
        maybeNewChapter(t);
    } else {
        t.send("S2C_ACK");
    }
}

}  // namespace

void registerTasks(AreaHandlers& table) {
    table.on("C2S_QUEST_CLAIM_REWARD", claimQuest);
    table.on("C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT", claimBox);
    table.on("C2S_SUBMIT_STORY_QUEST", submitStory);
    table.on("C2S_GUIDE_CHAPTER_TALK_FINISHED", chapterTalkFinished);
}

}  // namespace testserver
