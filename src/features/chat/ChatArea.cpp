// The chat area's front door: the chat and its channel list.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/ChooseChatLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerChatArea() {
    using L = LayerManager;
    L::add<ChatLayer>("ChatLayer", "TalkingLayer.csb");
    L::add<ChooseChatLayer>("ChooseChatLayer", "ChooseChatLayer.csb");
}

}  // namespace korvane
