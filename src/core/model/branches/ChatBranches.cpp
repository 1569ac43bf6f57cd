// The player model's branches of chat: a line said and a line refused.
#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

void chatBranches(MessageBranches& b) {
    b.on<S2CTalkProto>(svr::S2C_TALK, [](const auto& m) {
        // Too long or too deep to read safely (the store says so, once): no chat line gets it either.
        if (!player().talkMgr.addTalkMessage(m)) return;
        if (const auto& refresh = player().hooks.refreshChatScreen) refresh();
        raise(svr::S2C_TALK, engine::MessagePtr(m));
    });
    passValue<IntValueProto>(b, svr::S2C_TALK_FAILED);
}

}  // namespace korvane::branchkit
