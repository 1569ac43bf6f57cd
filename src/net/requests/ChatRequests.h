#pragma once
// The senders of chat: a line said.
// Bodies in ChatRequests.cpp; the common send path is src/net/ProtoBuilder.h.
#include <string>

#include "src/net/ProtoBuilder.h"

namespace korvane::ProtoBuilder {

void sendC2STalk(int channelType, const std::string& chatMsg, int targetPlayerId);

}  // namespace korvane::ProtoBuilder
