#pragma once
// The senders of character, guide, tasks and client state.
// Bodies in CharacterRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <string>

#include "engine/core/Value.h"
#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2SCreateChar(const std::string& name, int sex);
void sendC2SGuideFinished(int stepid);
void sendC2SGuideChapterTalkFinished(int id, int flag);
// These two send only for an id that is a whole number.
void sendC2SSubguideFinished(const engine::Value& id);
void sendC2SSubmitStoryQuest(const engine::Value& id);
void sendC2SClaimQuestReward(int questId);
void sendC2SClaimDailyQuestGift(int giftIndex);
void sendClientEnterBackground();
void sendClientEnterForeground();
void sendClientEnterGameSucceeded();
void sendTestCommand(const std::string& command);

}  // namespace korvane::ProtoBuilder
