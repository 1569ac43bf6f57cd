// The player model's branches of friends, relations, blessings and rankings.
#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Ties each social message to its treatment in a single line, with no logic of its own. Lookups,
// rankings and the two add-concern results name no model step; the others name the Player method
// that applies them. Each such method must accept the body type, or the single value, that its
// message delivers.
void socialBranches(MessageBranches& b) {
    passOn<OtherPlayerInfoProto>(b, svr::S2C_OTHERPLAYERINFO);
    passOn<SearchPlayerResultsProto>(b, svr::S2C_SEARCH_PLAYER_BY_NAME);
    passOn<RankListProto>(b, svr::S2C_RANKING_LIST);
    recordUpdate<BlacklistProto>(b, svr::S2C_BLACK_LIST, &Player::onBlackList);
    recordUpdate<BriefPlayersProto>(b, svr::S2C_RELATION_INFO, &Player::onRelationInfo);
    recordUpdate<BriefPlayersProto>(b, svr::S2C_CONCERNS_INFO, &Player::onConcernsInfo);
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_SUCCESS);
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_FAIL);
    single(b, svr::S2C_SOCIAL_REMOVE_CONCERN, &Player::onSocialRemoveConcern);
    single(b, svr::S2C_SOCIAL_BECOME_CONCERN, &Player::onSocialBecomeConcern);
    single(b, svr::S2C_SOCIAL_BECOME_FRIEND, &Player::onSocialBecomeFriend);
    // A new follower arrives as a whole brief player, while the removal below carries one value.
    recordUpdate<BriefPlayerProto>(b, svr::S2C_SOCIAL_NEW_FOLLOWER, &Player::onSocialNewFollower);
    single(b, svr::S2C_SOCIAL_REMOVE_FOLLOWER, &Player::onSocialRemoveFollower);

    // Success and failure share a body type but go to separate methods, so the outcome is told by
    // the message id.
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_SUCCEED, &Player::onSocialBlessSucceed);
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_FAILED, &Player::onSocialBlessFailed);
    single(b, svr::S2C_SOCIAL_RECEIVE_BLESS, &Player::onSocialReceiveBless);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_SUCCEED, &Player::onSocialGetBlessSucceed);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_FAILED, &Player::onSocialGetBlessFailed);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_BATCH, &Player::onSocialBlessBatch);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_GET_BLESS_BATCH, &Player::onSocialGetBlessBatch);
    // The third message with a BlessingsProto body; the id alone decides which method gets it.
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_INFO, &Player::onSocialBlessInfo);
}

}  // namespace korvane::branchkit
