// The player model's branches of mail, chat, friends, relations and rankings.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/app/ChatHelper.h"
#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

void socialBranches(MessageBranches& b) {
    b.on<MailNumProto>(svr::S2C_MAIL_NUM_CHANGE, [](const auto& m) {
        engine::log().debug("S2C_MAIL_NUM_CHANGE {}", m->ShortDebugString());
        player().onMailNumChange(*m);
        raise(svr::S2C_MAIL_NUM_CHANGE, engine::MessagePtr(m));
    });
    b.on<MailListProto>(svr::S2C_MAIL_LIST, [](const auto& m) {
        engine::log().debug("S2C_MAIL_LIST {}", m->ShortDebugString());
        player().onMailList(m);
        // No legion mail counts as newly arrived here: the gain pop-ups show their sign from elsewhere.
        raise(svr::S2C_MAIL_LIST, engine::MessagePtr(m), 0);
    });
    for (int id : {svr::S2C_MAIL_INFO, svr::S2C_GLOBAL_PVP_GET_INFO}) {
        b.on<MailProto>(id, [id](const auto& m) {
            player().onMailDetailInfo(m);
            raise(id, engine::MessagePtr(m));
        });
    }
    single<LongValueProto>(b, svr::S2C_MAIL_GOTTEN, &Player::onMailRewardGotten);
    single<LongValueProto>(b, svr::S2C_MAIL_REMOVE, &Player::onMailRemoved);
    passValue<LongValueProto>(b, svr::S2C_MAIL_REPORT_SHARED);
    b.on<MailProto>(svr::S2C_SHARED_MAIL_REPORT_INFO, [](const auto& m) {
        player().mailMgr.updateMailContent(m);
        raise(svr::S2C_SHARED_MAIL_REPORT_INFO, engine::MessagePtr(m));
    });
    b.on<MailListProto>(
        svr::S2C_GLOBAL_PVP_GET_LIST,
        [](const auto& m) { raise(svr::S2C_GLOBAL_PVP_GET_LIST, partsOf(m, m->mutable_mailbriefs())); }, NeedsPlayer::No);

    b.on<S2CTalkProto>(svr::S2C_TALK, [](const auto& m) {
        // Too long or too deep to read safely (the store says so, once): no chat line gets it either.
        if (!player().onTalkMessage(m)) return;
        raise(svr::S2C_TALK, engine::MessagePtr(m));
    });
    passValue<IntValueProto>(b, svr::S2C_TALK_FAILED);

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
    recordUpdate<BriefPlayerProto>(b, svr::S2C_SOCIAL_NEW_FOLLOWER, &Player::onSocialNewFollower);
    single(b, svr::S2C_SOCIAL_REMOVE_FOLLOWER, &Player::onSocialRemoveFollower);

    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_SUCCEED, &Player::onSocialBlessSucceed);
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_FAILED, &Player::onSocialBlessFaild);
    single(b, svr::S2C_SOCIAL_RECEIVE_BLESS, &Player::onSocialReceiveBless);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_SUCCEED, &Player::onSocialGetBlessSucceed);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_FAILED, &Player::onSocialGetBlessFailed);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_BATCH, &Player::onSocialBlessBatch);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_GET_BLESS_BATCH, &Player::onSocialGetBlessBatch);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_INFO, &Player::onSocialBlessInfo);
}

}  // namespace korvane::branchkit
