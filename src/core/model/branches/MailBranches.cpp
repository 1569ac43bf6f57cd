// The player model's branches of mail: the boxes' counts and lists, a mail's details, rewards, removal and
// shared reports. Each goes straight to the mail store; the branches need the player record, so the store
// changes only after an enter-game.
#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

void mailBranches(MessageBranches& b) {
    b.on<MailNumProto>(svr::S2C_MAIL_NUM_CHANGE, [](const auto& m) {
        engine::log().debug("S2C_MAIL_NUM_CHANGE {}", m->ShortDebugString());
        player().mailMgr.mailNumChange(*m);
        raise<svr::S2C_MAIL_NUM_CHANGE>(m);
    });
    b.on<MailListProto>(svr::S2C_MAIL_LIST, [](const auto& m) {
        engine::log().debug("S2C_MAIL_LIST {}", m->ShortDebugString());
        player().mailMgr.updateMailBriefs(m);
        // No legion mail counts as newly arrived here: the gain pop-ups show their sign from elsewhere.
        raise<svr::S2C_MAIL_LIST>(m, 0);
    });
    b.on<MailProto>(svr::S2C_MAIL_INFO, [](const auto& m) {
        player().mailMgr.updateMailContent(m);
        raise<svr::S2C_MAIL_INFO>(m);
    });
    b.on<MailProto>(svr::S2C_GLOBAL_PVP_GET_INFO, [](const auto& m) {
        player().mailMgr.updateMailContent(m);
        raise<svr::S2C_GLOBAL_PVP_GET_INFO>(m);
    });
    single<LongValueProto>(b, svr::S2C_MAIL_GOTTEN,
                           [](Player& p, std::int64_t id) { p.mailMgr.onMailRewardGotten(id); });
    single<LongValueProto>(b, svr::S2C_MAIL_REMOVE, [](Player& p, std::int64_t id) { p.mailMgr.removeMail(id); });
    passValue<LongValueProto>(b, svr::S2C_MAIL_REPORT_SHARED);
    b.on<MailProto>(svr::S2C_SHARED_MAIL_REPORT_INFO, [](const auto& m) {
        player().mailMgr.updateMailContent(m);
        raise<svr::S2C_SHARED_MAIL_REPORT_INFO>(m);
    });
    b.on<MailListProto>(
        svr::S2C_GLOBAL_PVP_GET_LIST,
        [](const auto& m) { raise<svr::S2C_GLOBAL_PVP_GET_LIST>(partsOf(m, m->mutable_mailbriefs())); },
        NeedsPlayer::No);
}

}  // namespace korvane::branchkit
