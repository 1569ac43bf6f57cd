// The requests of character, guide, tasks and client state.
#include "src/net/requests/CharacterRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

// The sex travels in the message's job field; no other field is filled with it.
void sendC2SCreateChar(const std::string& name, int sex) {
    CreateCharProto m;
    m.set_name(name);
    m.set_job(sex);
    sendBody(svr::C2S_CREATECHAR, m);
}
void sendC2SGuideFinished(int stepid) { sendInt(svr::C2S_GUIDE_NEXT, stepid); }
void sendC2SGuideChapterTalkFinished(int id, int flag) { sendInts(svr::C2S_GUIDE_CHAPTER_TALK_FINISHED, {id, flag}); }
// The id comes as a loose Value and is narrowed to an int before sending. An id that does not pass
// is dropped silently, so the caller cannot tell from the call whether a message went out.
void sendC2SSubguideFinished(const engine::Value& id) {
    if (auto n = wholeNumber(id)) sendInt(svr::C2S_SUBGUIDE_FINISHED, *n);
}
void sendC2SSubmitStoryQuest(const engine::Value& id) {
    if (auto n = wholeNumber(id)) sendInt(svr::C2S_SUBMIT_STORY_QUEST, *n);
}
void sendC2SClaimQuestReward(int questId) { sendInt(svr::C2S_QUEST_CLAIM_REWARD, questId); }
void sendC2SClaimDailyQuestGift(int giftIndex) { sendInt(svr::C2S_CLAIM_DAILY_QUEST_ACTIVE_GIFT, giftIndex); }
void sendClientEnterBackground() { sendEmpty(svr::C2S_CLIENT_ENTER_BACKGROUND); }
void sendClientEnterForeground() { sendEmpty(svr::C2S_CLIENT_ENTER_FOREGROUND); }
// Called as the last step of onEnterGameRet, after the player record is installed and the event
// has been raised.
void sendClientEnterGameSucceeded() { sendEmpty(svr::C2S_CLIENT_ENTERGAME_SUCCEEDED); }
void sendTestCommand(const std::string& command) { sendString(svr::C2S_TEST, command); }

}  // namespace korvane::ProtoBuilder
