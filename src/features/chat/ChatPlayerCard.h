#pragma once
// Another player's card over the chat window: profile, mail, private chat, block or unblock, follow. The
// block button's text and action follow the black list as it was when the card was made.
#include <memory>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class ChatLayer;

class ChatPlayerCard : public ViewBase {
public:
    ChatPlayerCard(std::shared_ptr<proto::OtherPlayerInfoProto> info, ChatLayer* window);

    const proto::OtherPlayerInfoProto& info() const { return *info_; }
    bool blockedWhenMade() const { return blocked_; }
    // The prosperity bar's horizontal scale: 36 for a full bar, 0 for a total of 0.
    static float prosperityScale(std::int64_t current, std::int64_t total);

private:
    void close();
    void writeMail();
    // Offers to block the player, or to lift the block.
    void toggleBlock();
    void follow();
    void chatInPrivate();
    std::shared_ptr<proto::OtherPlayerInfoProto> info_;
    ChatLayer* window_;
    bool blocked_ = false;
};

}  // namespace korvane
