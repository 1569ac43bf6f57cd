// The player model's branches of tasks, story chapters and the guide step.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Binds the messages about tasks, story chapters and the guide step to handlers on b. The task and
// story updates go to player().quests, while the daily points and the guide step are written
// straight into the record. Where an event also reports an old value, that value is read before
// the update.
void questBranches(MessageBranches& b) {
    const auto quests = [](auto update) { return inStore(&Player::quests, update); };
    recordUpdate<QuestProto>(b, svr::S2C_QUEST_PROGRESS_CHANGED, quests(&QuestStore::onProgressChanged));
    single(b, svr::S2C_QUEST_REWARD_CLAIMED, quests(&QuestStore::onRewardClaimed));
    b.on<QuestsProto>(svr::S2C_QUEST_ADD_LIST, [](const auto& m) {
        player().quests.onAddedNewList(m->quests());
        raise(svr::S2C_QUEST_ADD_LIST, partsOf(m, m->mutable_quests()));
    });
    b.on<IntValuesProto>(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 2, svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED)) return;
        // Read before the setter below overwrites it: with 40 stored and (60, 3) sent, the event
        // carries 60, 3 and 40.
        const int oldPoints = record().todaydailyquestactivevalue();
        record().set_todaydailyquestactivevalue(m->values(0));
        record().set_todayclaimeddailyquestbox(m->values(1));
        raise(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, m->values(0), m->values(1), oldPoints);
    });
    recordUpdate<QuestProto>(b, svr::S2C_STORY_QUEST_PROGRESS_CHANGED, quests(&QuestStore::onStoryProgressChanged));
    b.on<IntValueProto>(svr::S2C_STORY_QUEST_REWARD_CLAIMED, [](const auto& m) {
        // A claim without a value names no task, so it is dropped before the log, the store and
        // the event.
        if (!m->has_value()) return;
        engine::log().info("S2C_STORY_QUEST_REWARD_CLAIMED {}", m->value());
        player().quests.onStoryRewardClaimed(m->value());
        raise(svr::S2C_STORY_QUEST_REWARD_CLAIMED, m->value());
    });
    recordUpdate<QuestsProto>(b, svr::S2C_STORY_QUEST_NEW_CHAPTER, quests(&QuestStore::onStoryNewChapter));
    b.on<VariableValueProto>(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, [](const auto& m) {
        const CharInfoProto& r = record();
        const bool known = r.has_storyquests() && r.storyquests().has_storychapterstatus();
        // r refers to the live record, so the old status must be copied before the store's update.
        // If none was stored, an empty Value goes out, not a default that looks like a real
        // status.
        const Value oldStatus = known ? Value(r.storyquests().storychapterstatus().value()) : Value();
        player().quests.onStoryChapterStatusChanged(*m);
        raise(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, m->id(), m->value(), oldStatus);
    });
    b.on<IntValueProto>(svr::S2C_GUIDE_STEP_CHANGE, [](const auto& m) {
        // An absent value keeps the stored step. No event is raised in either case.
        if (m->has_value()) record().set_guidestep(m->value());
    });
}

}  // namespace korvane::branchkit
