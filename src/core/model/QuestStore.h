#pragma once
// The player's tasks, story tasks with their chapter status, and campaign chapters, kept in the player record.
// The player model owns one (Player.quests); the task and campaign branches hand it their messages. Every
// update does nothing before the first enter-game.
#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class QuestStore {
public:
    explicit QuestStore(Player& player) : player_(player) {}

    void onProgressChanged(const proto::QuestProto& quest);
    void onRewardClaimed(int questId);
    void onAddedNewList(const google::protobuf::RepeatedPtrField<proto::QuestProto>& quests);
    void onStoryProgressChanged(const proto::QuestProto& quest);
    void onStoryRewardClaimed(int questId);
    void onStoryNewChapter(const proto::QuestsProto& quests);
    void onStoryChapterStatusChanged(const proto::VariableValueProto& status);
    void onChapterStatusChanged(const proto::ChapterProto& chapter);

private:
    Player& player_;
};

}  // namespace korvane
