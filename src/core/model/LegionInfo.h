#pragma once
// What the client knows of the player's own legion: its full information as last sent, the members by
// player id, the legion ranking gathered from the ranking replies and the legion's news; and the legion
// rules several features ask (technology bonus, member cap, castles held, taking over from an absent
// leader). The player model owns one PlayerLegion (Player.guildInfo).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "proto/ProtocolForward.h"
#include "src/core/model/MailStore.h"  // AccountScope

namespace korvane {

using GuildMemberPtr = std::shared_ptr<proto::GuildMemberProto>;
using GuildNewsList = google::protobuf::RepeatedPtrField<proto::GuildNewsInfoProto>;

class PlayerLegion {
public:
    PlayerLegion() = default;
    // One record per player model: a copy would share the news.
    PlayerLegion(const PlayerLegion&) = delete;
    PlayerLegion& operator=(const PlayerLegion&) = delete;
    // What the record needs of the player model and the request builders.
    struct PlayerView {
        std::function<std::optional<int>()> cid;      // Player.charInfo.cid; absent without a record
        std::function<std::optional<int>()> guildId;  // Player.charInfo.guildId; absent without a record
        std::function<double()> serverTime;           // Player:getServerTime, seconds
        // Player.mapEmpireNodeOccupiedInfo: the holder's legion id per castle, 0 for none; absent before
        // the first occupation message.
        std::function<std::optional<std::vector<int>>()> castleHolders;
        // Player.guildNameCache[guildId] = name
        std::function<void(int guildId, const std::string& name)> cacheGuildName;
        std::function<void()> sendC2SGetSelfGuildFullInfo;
        std::function<void(int guildId)> sendC2SGetGuildBriefInfo;
    };

    // The military and civil news (src/core/model/LegionNews.h), kept apart so that the record's header needs
    // only the message names.
    struct Intelligence;

    PlayerView& playerView() { return view_; }

    // ---- updates ----
    // S2C_GUILD_FULL_INFO: the record becomes a copy of the message and the member index is rebuilt.
    void onGetGuildFullInfo(const proto::GuildFullInfoProto* info);
    // S2C_LEFT_GUILD: the record is emptied in place, so every holder sees it empty.
    void onLeftGuild();
    void onGuildExpLevelChanged(int level, int exp);
    void onGuildTechExpLevelChanged(const proto::GuildTechProto& tech);
    void onGuildBuildingLevelChanged(int buildingType, int level);
    void onGetGuildRankList(const proto::GuildRankListProto* list);
    void onGetGuildMilitaryInfo(const proto::MilitaryInfosProto& infos);
    void onGetGuildCivilianInfo(const proto::CivilianInfosProto& infos);
    void onGuildMember(const proto::GuildMemberProto& member);
    // newRank is -1 when the reply carried none.
    void onGuildRankOperationRet(int operation, int resultCode, int targetPlayerId, int newRank);
    void onGuildLeaderChanged(int newLeaderId, int oldLeaderId);
    // S2C_ATTACK_IS_COMING with a value other than 0 and 1.
    void onAttackIsComing(int value);
    // Game reset: the record goes; member index, ranking and news stay until replaced.
    void reSet();

    // ---- requests ----
    void requestSelfGuildFullInfo();
    void requestGuildBrifByGuildId(int guildId);

    // ---- queries ----
    // The shared record; nullptr until the first full information and after a game reset.
    const std::shared_ptr<proto::GuildFullInfoProto>& fullInfo() const { return fullInfo_; }
    std::shared_ptr<proto::GuildFullInfoProto>& fullInfo() { return fullInfo_; }
    const std::shared_ptr<proto::GuildRankListProto>& ranklist() const { return ranklist_; }
    const Intelligence& intelligence() const { return *intelligence_; }

    const proto::GuildRankEntryProto* getGuildBrifByGuildId(int guildId) const;
    double getGuildTechBuffAsDoublePercent(int techType) const;
    GuildMemberPtr getMember(int playerId) const;
    // nullptr without a record or without its detail.
    const google::protobuf::RepeatedPtrField<proto::GuildMemberProto>* getAllMembers() const;
    int getGuildMemberNum() const;
    int getLegionMaxCapacity() const;
    std::map<int, int> getMemberNumInDifferentGuildRank() const;
    // One entry (the legion id) per castle the player's legion holds; absent when it holds none.
    std::optional<std::vector<int>> getOccupiedCastle() const;
    bool getAttackComing() const;
    std::int64_t getLeaderOfflineTime() const;  // ms, or -1 when the leader is not indexed
    int getReplaceLeaderNeedWaitTime() const;   // seconds, or -1 when the player's rank may not take over
    double getReplaceLeaderRestWaitTime() const;
    bool canReplaceLeader() const;

    // ---- lifecycle ----
    // The player model calls this on every enter-game with the account's key (cid and server). Another
    // account or server than the last one drops everything; the same account keeps it. Returns whether
    // the record was emptied.
    bool onEnterGame(const std::string& accountKey);
    // Back to the state of a new record; the wiring stays.
    void reset();

private:
    void indexMember(proto::GuildMemberProto* member);
    void forgetAll();

    PlayerView view_;
    std::shared_ptr<proto::GuildFullInfoProto> fullInfo_;
    // The members of the record they came with. Each entry keeps its record alive, so the index stays
    // good after the record is emptied or dropped.
    std::unordered_map<int, GuildMemberPtr> members_;
    std::shared_ptr<proto::GuildRankListProto> ranklist_;
    std::shared_ptr<Intelligence> intelligence_ = newIntelligence();
    static std::shared_ptr<Intelligence> newIntelligence();
    AccountScope account_;
};

}  // namespace korvane
