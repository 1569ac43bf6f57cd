// The player model's branches of the own legion, legion wars and the empire castles.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

namespace {

// Founding, joining and leaving; the legion's records, ranks, levels and reports.
void legionMembershipBranches(MessageBranches& b) {
    // The founding's event goes out first; the full record is asked for after it.
    single(
        b, svr::S2C_CREATE_GUILD_SUCCEEDED, [](Player& p, int guildId) { p.charInfo->set_guildid(guildId); },
        [] { player().guildInfo.requestSelfGuildFullInfo(); });
    passValue<IntValueProto>(b, svr::S2C_CREATE_GUILD_FAILED);
    // Only the record's legion id changes on joining. Unlike the founding above, this branch does
    // not ask for the full record.
    single(b, svr::S2C_JOINED_GUILD, [](Player& p, int guildId) { p.charInfo->set_guildid(guildId); });
    b.on<IntValueProto>(svr::S2C_LEFT_GUILD, [](const auto& m) {
        // The model's update takes no legion id; the id is only for listeners, who get an empty
        // Value rather than 0 when it was not sent.
        player().onLeftGuild();
        raise(svr::S2C_LEFT_GUILD, m->has_value() ? Value(m->value()) : Value());
    });

    b.on<GuildFullInfoProto>(svr::S2C_GUILD_FULL_INFO, [](const auto& m) {
        player().guildInfo.onGetGuildFullInfo(m.get());
        // The full record also refreshes the name cache, so a legion that comes again under the
        // same id has its cached name overwritten.
        player().guildNameCache[m->guildid()] = m->name();
        raise<svr::S2C_GUILD_FULL_INFO>(m);
    });
    // Brief information changes nothing in the model but the cached name; guildInfo is not
    // touched.
    recordUpdate<GuildBriefInfoProto>(b, svr::S2C_GUILD_BRIEF_INFO, [](Player& p, const GuildBriefInfoProto& m) {
        p.guildNameCache[m.guildid()] = m.name();
    });
    recordUpdate<GuildNameListProto>(b, svr::S2C_GUILD_NAME_LIST, &Player::onGuildNameList);
    b.on<GuildRankListProto>(svr::S2C_GUILD_RANKING_LIST, [](const auto& m) {
        player().guildInfo.onGetGuildRankList(m.get());
        raise(svr::S2C_GUILD_RANKING_LIST, engine::MessagePtr(m));
    });
    recordUpdate<GuildMemberProto>(b, svr::S2C_GUILD_MEMBER, &Player::onGuildMember);
    b.on<IntValuesProto>(svr::S2C_GUILD_RANK_OPERATION_RET, [](const auto& m) {
        // Three positions are required because values(0) to values(2) are read unconditionally; a
        // shorter message changes nothing and raises no event.
        if (!hasPositions(*m, 3, svr::S2C_GUILD_RANK_OPERATION_RET)) return;
        // The fourth position is optional. Values (5, 1, 0, 2) give a newRank of 2, while (5, 1,
        // 0) gives -1, and both the store and the listeners receive that -1 as the sign that no
        // rank was sent.
        const int newRank = m->values_size() > 3 ? m->values(3) : -1;
        player().guildInfo.onGuildRankOperationRet(m->values(0), m->values(1), m->values(2), newRank);
        raise(svr::S2C_GUILD_RANK_OPERATION_RET, m->values(0), m->values(1), m->values(2), newRank);
    });
    // The new leader comes first and the old one second. Both are plain ints, so swapping them
    // would still compile.
    positional<2>(b, svr::S2C_GUILD_LEADER_TRANSATION, [](Player& p, int newLeader, int oldLeader) {
        p.guildInfo.onGuildLeaderChanged(newLeader, oldLeader);
    });
    // Position 0 is the level and position 1 the experience, in the same order that the store's
    // method takes them.
    positional<2>(b, svr::S2C_GUILD_EXP_LEVEL_CHANGED,
                  [](Player& p, int level, int exp) { p.guildInfo.onGuildExpLevelChanged(level, exp); });
    recordUpdate<GuildTechProto>(b, svr::S2C_GUILD_TECH_EXP_LEVEL_CHANGED,
                                 [](Player& p, const GuildTechProto& t) { p.guildInfo.onGuildTechExpLevelChanged(t); });
    positional<2>(b, svr::S2C_GUILD_UPGRADE_BLDG,
                  [](Player& p, int type, int level) { p.guildInfo.onGuildBuildingLevelChanged(type, level); });
    b.on<IntStringProto>(svr::S2C_GUILD_GUILD_NAME_CHANGED, [](const auto& m) {
        player().onGuildNameChanged(m->intvalue(), m->stringvalue());
        raise(svr::S2C_GUILD_GUILD_NAME_CHANGED, m->intvalue(), m->stringvalue());
    });
    recordUpdate<MilitaryInfosProto>(b, svr::S2C_GUILD_MILITARY_INFO, [](Player& p, const MilitaryInfosProto& i) {
        p.guildInfo.onGetGuildMilitaryInfo(i);
    });
    recordUpdate<CivilianInfosProto>(b, svr::S2C_GUILD_CIVILIAN_INFO, [](Player& p, const CivilianInfosProto& i) {
        p.guildInfo.onGetGuildCivilianInfo(i);
    });
    b.on<VariableValueProto>(svr::S2C_GUILD_MILICIVI_READ_INFO, [](const auto& m) {
        // An absent id would read as the field's default and mark the wrong entry, so the message
        // is dropped before the model and the event.
        if (!hasId(*m, svr::S2C_GUILD_MILICIVI_READ_INFO)) return;
        player().onGuildMiliCiviReadInfo(m->id(), m->value());
        raise(svr::S2C_GUILD_MILICIVI_READ_INFO, m->id(), m->value());
    });
}

// The legion's store and welfare, and the player's contributions.
void legionContributionBranches(MessageBranches& b) {
    passOn<ItemsProto>(b, svr::S2C_GUILD_GET_GUILD_ITEMS);
    single(b, svr::S2C_GUILD_WELFARE_CLAIMED,
           [](Player& p, int day) { p.charInfo->set_lastclaimguildwelfareday(day); });

    // The record is simply overwritten here. The war contribution below needs its own handler
    // because its event also carries the old value.
    single(b, svr::S2C_GUILD_CONTRIBUTION_CHANGED, [](Player& p, int v) { p.charInfo->set_guildcontribution(v); });
    b.on<IntValueProto>(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED)) return;
        // The old value must be read before the setter overwrites it. With 120 in the record and
        // 150 in the message, the event carries 150 and then 120.
        const int old = record().guildwarcontribution();
        record().set_guildwarcontribution(m->value());
        raise(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, m->value(), old);
    });
    recordUpdate<GuildMemberContribRecordsProto>(b, svr::S2C_GUILD_ALL_CONTRIB_INFOS,
                                                 [](Player& p, const GuildMemberContribRecordsProto& r) {
                                                     // CopyFrom clears the stored records before copying,
                                                     // so this list replaces the former one whole; Merge
                                                     // would append the new entries to the old ones.
                                                     p.charInfo->mutable_guildcontribrecords()->CopyFrom(r);
                                                 });
    // A single member's record goes through the Player's own update instead of replacing the whole
    // list as above.
    recordUpdate<GuildMemberContribRecordProto>(b, svr::S2C_GUILD_CONTRIB_INFO, &Player::onGuildContribInfoChanged);
}

// Legion wars and the empire castles on the map.
void empireCastleBranches(MessageBranches& b) {
    passOn<MovingTroopsProto>(b, svr::S2C_GUILD_COMING_ATTACK_TROOPS);
    passValue<LongValueProto>(b, svr::S2C_RETURN_GUILD_TROOP_SUCCEED);
    b.on<EmpireMainBldgNodeProto>(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, [](const auto& m) {
        // The update itself reports whether anything changed, so it has to run before the event
        // that passes the answer on.
        const bool changed = player().onEmpireMainBldgInfo(*m);
        raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, engine::MessagePtr(m), changed);
    });
    b.on<IntValuesProto>(
        svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO,
        [](const auto& m) {
            Player& p = player();
            // This branch is registered without needing the player record, so the hook is its own
            // gate. When the hook is not set, or says the war is closed, the message is dropped
            // whole: no model change, no refresh and no event.
            if (!p.hooks.isCastleEmpireWarOpen || !p.hooks.isCastleEmpireWarOpen()) return;
            p.onMapEmpireNodeOccupiedInfo(std::vector<int>(m->values().begin(), m->values().end()));
            // The world refresh runs after the model has the new occupation and before the event,
            // so both the hook and the listeners work from updated data. Unlike the hook above,
            // this one may be missing without stopping the event.
            if (p.hooks.updateWorldOccupiedInfo) p.hooks.updateWorldOccupiedInfo();
            raise(svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, numbersOf(*m));
        },
        NeedsPlayer::No);
    // No model change: the event carries the message's lines as parts rather than the message
    // itself.
    b.on<TroopLinesProto>(
        svr::S2C_EMPIRE_TROOPS_ON_MAP,
        [](const auto& m) { raise(svr::S2C_EMPIRE_TROOPS_ON_MAP, partsOf(m, m->mutable_lines())); }, NeedsPlayer::No);
    b.on<IntValuesProto>(
        svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS,
        [](const auto& m) { raise(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, numbersOf(*m)); }, NeedsPlayer::No);
}

}  // namespace

// Registers the three groups above. No message id appears in two of them, so the order of these
// calls does not decide which handler gets a message.
void legionBranches(MessageBranches& b) {
    legionMembershipBranches(b);
    legionContributionBranches(b);
    empireCastleBranches(b);
}

}  // namespace korvane::branchkit
