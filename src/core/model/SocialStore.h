#pragma once
// The player's relations (concerns, followers, friends), blessings given and received, and the block list,
// kept in the player record. The player model owns one (Player.social); the social branches hand it their
// messages. Every update does nothing before the first enter-game.
#include "proto/ProtocolForward.h"

namespace korvane {

class Player;

class SocialStore {
public:
    explicit SocialStore(Player& player) : player_(player) {}

    void onRelationInfo(const proto::BriefPlayersProto& players);
    void onConcernsInfo(const proto::BriefPlayersProto& players);
    void onNewFollower(const proto::BriefPlayerProto& follower);
    void onRemoveFollower(int followerId);
    void onBecomeFriend(int playerId);
    void onBecomeConcern(int playerId);
    void onRemoveConcern(int concernId);
    void onBlessSucceed(const proto::BlessResultProto& result);
    void onBlessFailed(const proto::BlessResultProto&) {}
    void onGetBlessSucceed(const proto::GetBlessResultProto& result);
    void onGetBlessFailed(const proto::GetBlessResultProto&) {}
    void onReceiveBless(int friendId);
    void onBlessBatch(const proto::BlessingsProto& blessings);
    void onGetBlessBatch(const proto::BlessingsProto& blessings);
    void onBlessInfo(const proto::BlessingsProto& blessings);
    void onBlackList(const proto::BlacklistProto& list);

    bool isInBlackList(int playerId) const;

private:
    void mergeRelations(const proto::BriefPlayersProto& players);

    Player& player_;
};

}  // namespace korvane
