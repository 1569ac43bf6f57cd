/*
 * Keeps the ordinary quests, the story quests and the chapters of the player record in step with
 * quest messages. Progress replaces the entry of the same id or adds it, and a claimed reward
 * removes the quest from its list. Ordinary and story quests live in separate lists, so an id is
 * searched only in the list its message belongs to.
 */
#include "src/core/model/QuestStore.h"

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

namespace {

auto byQuestId(int questId) {
    return [questId](const proto::QuestProto& q) { return q.questid() == questId; };
}

}  // namespace

void QuestStore::onProgressChanged(const proto::QuestProto& quest) {
    if (!player_.charInfo) return;
    replaceOrAppend(player_.charInfo->mutable_quests()->mutable_quests(), quest, byQuestId(quest.questid()));
}

void QuestStore::onRewardClaimed(int questId) {
    if (player_.charInfo && player_.charInfo->has_quests())
        removeFirst(player_.charInfo->mutable_quests()->mutable_quests(), byQuestId(questId));
}

void QuestStore::onAddedNewList(const google::protobuf::RepeatedPtrField<proto::QuestProto>& quests) {
    if (!player_.charInfo) return;
    // Appended without a look at the ids already held, unlike progress changes, so the batch
    // should contain only quests that are new to the list.
    for (const auto& q : quests) player_.charInfo->mutable_quests()->add_quests()->CopyFrom(q);
}

void QuestStore::onStoryProgressChanged(const proto::QuestProto& quest) {
    if (!player_.charInfo) return;
    replaceOrAppend(player_.charInfo->mutable_storyquests()->mutable_quests(), quest, byQuestId(quest.questid()));
}

void QuestStore::onStoryRewardClaimed(int questId) {
    if (player_.charInfo && player_.charInfo->has_storyquests())
        removeFirst(player_.charInfo->mutable_storyquests()->mutable_quests(), byQuestId(questId));
}

void QuestStore::onStoryNewChapter(const proto::QuestsProto& quests) {
    // The copy replaces the whole story record, so quests of the former chapter go, and its
    // chapter status too unless the message brings one.
    if (player_.charInfo) player_.charInfo->mutable_storyquests()->CopyFrom(quests);
}

void QuestStore::onStoryChapterStatusChanged(const proto::VariableValueProto& status) {
    if (player_.charInfo) player_.charInfo->mutable_storyquests()->mutable_storychapterstatus()->CopyFrom(status);
}

void QuestStore::onChapterStatusChanged(const proto::ChapterProto& chapter) {
    if (!player_.charInfo) return;
    replaceOrAppend(player_.charInfo->mutable_chapters()->mutable_chapters(), chapter,
                    [&](const auto& c) { return c.id() == chapter.id(); });
}

}  // namespace korvane
