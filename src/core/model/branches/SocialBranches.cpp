// The player model's branches of friends, relations, blessings and rankings.
#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Binds the messages about other players, relations, blessings and rankings to handlers on b. The
// local helper social turns a SocialStore method into an update on player().social, which is then
// registered with the message type and id it belongs to. Player details, search results, rankings
// and the answers to adding a concern are registered without an update, so no store method is
// named for them.
void socialBranches(MessageBranches& b) {
    const auto social = [](auto update) { return inStore(&Player::social, update); };
    passOn<OtherPlayerInfoProto>(b, svr::S2C_OTHERPLAYERINFO);
    passOn<SearchPlayerResultsProto>(b, svr::S2C_SEARCH_PLAYER_BY_NAME);
    passOn<RankListProto>(b, svr::S2C_RANKING_LIST);
    recordUpdate<BlacklistProto>(b, svr::S2C_BLACK_LIST, social(&SocialStore::onBlackList));
    recordUpdate<BriefPlayersProto>(b, svr::S2C_RELATION_INFO, social(&SocialStore::onRelationInfo));
    recordUpdate<BriefPlayersProto>(b, svr::S2C_CONCERNS_INFO, social(&SocialStore::onConcernsInfo));
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_SUCCESS);
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_FAIL);
    // This message holds a single value, while the lists above bring whole records; hence single
    // here and recordUpdate there.
    single(b, svr::S2C_SOCIAL_REMOVE_CONCERN, social(&SocialStore::onRemoveConcern));
    single(b, svr::S2C_SOCIAL_BECOME_CONCERN, social(&SocialStore::onBecomeConcern));
    single(b, svr::S2C_SOCIAL_BECOME_FRIEND, social(&SocialStore::onBecomeFriend));
    // A new follower comes as a brief player record, while the removal below needs only one value.
    recordUpdate<BriefPlayerProto>(b, svr::S2C_SOCIAL_NEW_FOLLOWER, social(&SocialStore::onNewFollower));
    single(b, svr::S2C_SOCIAL_REMOVE_FOLLOWER, social(&SocialStore::onRemoveFollower));

    // Success and failure share a message type but have separate store methods. A swapped pair
    // would compile, so the id and the method must be kept matched by hand.
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_SUCCEED, social(&SocialStore::onBlessSucceed));
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_FAILED, social(&SocialStore::onBlessFailed));
    single(b, svr::S2C_SOCIAL_RECEIVE_BLESS, social(&SocialStore::onReceiveBless));
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_SUCCEED, social(&SocialStore::onGetBlessSucceed));
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_FAILED, social(&SocialStore::onGetBlessFailed));
    // The three blessing messages from here on also share one type, and only the id decides which
    // store method runs.
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_BATCH, social(&SocialStore::onBlessBatch));
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_GET_BLESS_BATCH, social(&SocialStore::onGetBlessBatch));
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_INFO, social(&SocialStore::onBlessInfo));
}

}  // namespace korvane::branchkit
