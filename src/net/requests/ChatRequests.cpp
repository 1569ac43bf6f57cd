// The requests of chat: a line said.
#include "src/net/requests/ChatRequests.h"

#include "src/net/requests/RequestKit.h"

namespace korvane::ProtoBuilder {

using namespace detail;
using namespace korvane::proto;

void sendC2STalk(int channelType, const std::string& chatMsg, int targetPlayerId) {
    C2STalkProto m;
    m.set_channeltype(channelType);
    m.set_msg(chatMsg);
    m.set_playerid(targetPlayerId);
    sendBody(svr::C2S_TALK, m);
}

}  // namespace korvane::ProtoBuilder
