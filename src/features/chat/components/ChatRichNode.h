#pragma once
// A message body drawn: the pieces of ChatHelper::createChatRichText laid from the top-left corner in lines
// that wrap at 450, with the link nodes a screen hit-tests and the extent the text really takes.
#include <vector>

#include "engine/scene/Node.h"
#include "src/core/app/ChatHelper.h"

namespace korvane {

struct ChatRichNode {
    engine::NodePtr node;                       // content size: the laid-out extent
    std::vector<ChatHelper::LinkRecord> links;  // in element order
    std::vector<engine::NodePtr> linkNodes;     // the node of each link record
    engine::Size extent;
};

ChatRichNode buildChatRichNode(const ChatHelper::ChatRichText& text);

}  // namespace korvane
