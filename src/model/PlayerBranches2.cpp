// The branches of troops and the map, tasks, mail, chat and relations, the legion, purchases and
// activities, and the cross-server war.
#include <optional>
#include <vector>

#include "src/app/views/Chat/ChatHelper.h"
#include "src/model/PlayerBranchKit.h"

namespace korvane::branchkit {

namespace {

// The body goes to listeners as it came; the model keeps nothing of it, so no player record is needed.
template <class M>
void passOn(TableBuilder& b, int id) {
    // Listeners receive the message through its shared pointer. The trailing false marks the
    // branch as needing no player record, so it also runs before one exists.
    b.on<M>(id, [id](const auto& m) { raise(id, engine::MessagePtr(m)); }, false);
}

// The one value of the body goes to listeners; the model keeps nothing of it.
template <class M>
void passValue(TableBuilder& b, int id) {
    b.on<M>(
        id,
        [id](const auto& m) {
            // A body without its value raises nothing. Read anyway, an unset field would give its
            // default, and listeners could not tell that from a number the server really sent.
            if (hasValue(*m, id)) raise(id, m->value());
        },
        false);
}

// The record goes to the update (a member of Player or a callable taking the player first), then to
// listeners.
template <class M, class Update>
void recordUpdate(TableBuilder& b, int id, Update update) {
    // The update is captured by copy because the handler stays in the table long after this call
    // has returned.
    b.on<M>(id, [id, update](const auto& m) {
        // std::invoke lets one template serve both forms: a member such as &Player::onTroopSentOut
        // is called on player(), while a lambda gets player() as its first argument. The event
        // must stay after this line, since listeners expect the changed model.
        std::invoke(update, player(), *m);
        raise(id, engine::MessagePtr(m));
    });
}

}  // namespace

// Adds the branches of troops, the map, chapters and ladder matches. Plain forwarding goes through
// passOn and passValue, and a model change with the whole record as its event goes through
// recordUpdate. A handler is written out where the event needs an old value, several arguments or
// a check first.
void troopBranches(TableBuilder& b) {
    recordUpdate<MovingTroopProto>(b, svr::S2C_TROOP_SENT_OUT, &Player::onTroopSentOut);
    b.on<LongValuesProto>(svr::S2C_TROOP_STATUS_CHANGED, [](const auto& m) {
        const std::vector<std::int64_t> values(m->values().begin(), m->values().end());
        // The update itself returns the status held before, as an optional. When there is none,
        // the event carries an empty Value, so listeners can tell an unknown old status from a
        // status of 0.
        const auto oldStatus = player().onTroopStatusChanged(values);
        raise(svr::S2C_TROOP_STATUS_CHANGED, numbersOf(*m), oldStatus ? Value(*oldStatus) : Value());
    });
    recordUpdate<StaticTroopProto>(b, svr::S2C_STATIC_TROOP_WAS_SET, &Player::onStaticTroopSet);
    passOn<StaticTroopProto>(b, svr::S2C_BASE_DEFENSE_TROOP);
    b.on<IntValuesProto>(svr::S2C_PLAYER_BASE_MOVED, [](const auto& m) {
        // Positions 0 and 1 are read below, and a protobuf list does not hand out a default for an
        // index past its end. A shorter list must therefore be dropped here, before the model
        // changes.
        if (!hasPositions(*m, 2, svr::S2C_PLAYER_BASE_MOVED)) return;
        // Copied before onBaseMoved so that the event can carry the place held before the move. A
        // move from 10, 20 to 30, 40 raises 30, 40, 10, 20.
        const int oldx = record().basex(), oldy = record().basey();
        player().onBaseMoved(m->values(0), m->values(1));
        raise(svr::S2C_PLAYER_BASE_MOVED, m->values(0), m->values(1), oldx, oldy);
    });
    b.on<IntValueProto>(svr::S2C_ATTACK_IS_COMING, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_ATTACK_IS_COMING)) return;
        player().onAttackIsComing(m->value());
        // The first argument is read back from the record, so it is whatever onAttackIsComing left
        // there; the second is the number as sent. Raising before the update would hand out the
        // old record value.
        raise(svr::S2C_ATTACK_IS_COMING, record().attackiscoming(), m->value());
    });
    passOn<MovingTroopsProto>(b, svr::S2C_COMING_ATTACK_TROOPS);
    passValue<LongValueProto>(b, svr::S2C_BROADCAST_IMPORTANT_TROOP_CHANGED);

    b.on<MapAreaInfoProto>(
        svr::S2C_MAP_AREA_INFO,
        [](const auto& m) {
            // The branch is registered as needing no player record, so onMapAreaInfo can run
            // before one is loaded. Anything added to that update has to cope with this.
            player().onMapAreaInfo(*m);
            // Nodes and line go out as two arguments. Both pointers lead into m and are valid only
            // while that message lives.
            raise(svr::S2C_MAP_AREA_INFO, partsOf(m, m->mutable_nodes()), partsOf(m, m->mutable_line()));
        },
        false);
    b.on<MailProto>(
        svr::S2C_MAP_NODE_SPY_REPORT,
        [](const auto& m) {
            // This also runs without a player record, unlike the mail branches in socialBranches
            // that update the model.
            player().onMapNodeSpyReport(*m);
            raise(svr::S2C_MAP_NODE_SPY_REPORT, engine::MessagePtr(m));
        },
        false);
    passOn<MapNearByListProto>(b, svr::S2C_MAP_NEARBY_NODES);
    passOn<MapFavoritesProto>(b, svr::S2C_FAVORITE_LIST);
    passOn<MapNodeDetailProto>(b, svr::S2C_MAP_GET_NODE_FULL_INFO);
    passOn<TroopLinesProto>(b, svr::S2C_TROOP_LINES);

    recordUpdate<ChapterProto>(b, svr::S2C_CHAPTER_STATUS_CHANGED, &Player::onChapterStatusChanged);
    passOn<InstanceBattleReportProto>(b, svr::S2C_INSTANCE_BATTLE_FINISHED);
    passOn<PVPBattleReportProto>(b, svr::S2C_LADDER_PVP_BATTLE_FINISHED);
    passOn<RankListProto>(b, svr::S2C_LADDER_PVP_OPPONENTS);
    b.on<IntValuesProto>(
        svr::S2C_PVP_LADDER_SELFINFO,
        [](const auto& m) {
            // Three positions are read, so a shorter list raises nothing. Numbers after the third
            // are ignored.
            if (!hasPositions(*m, 3, svr::S2C_PVP_LADDER_SELFINFO)) return;
            raise(svr::S2C_PVP_LADDER_SELFINFO, m->values(0), m->values(1), m->values(2));
        },
        false);
    b.on<StringValueProto>(svr::S2C_PVP_CHAMPION_CHANGED, [](const auto& m) {
        // There is no presence check here: an unset name reads as the field's default, which is
        // then both stored and raised.
        record().set_pvpchampname(m->value());
        raise(svr::S2C_PVP_CHAMPION_CHANGED, m->value());
    });
}

// Adds the branches of ordinary, daily and story quests and of the guide step. Where an event
// reports what a value was before, the handler copies it out of the record first, because record()
// gives access to the live data.
void questBranches(TableBuilder& b) {
    recordUpdate<QuestProto>(b, svr::S2C_QUEST_PROGRESS_CHANGED, &Player::onQuestProgressChanged);
    single(b, svr::S2C_QUEST_REWARD_CLAIMED, &Player::onQuestRewardClaimed);
    b.on<QuestsProto>(svr::S2C_QUEST_ADD_LIST, [](const auto& m) {
        // The model takes the new quests first; listeners then get the same list from the message,
        // not from the model.
        player().onAddedNewQuestsList(m->quests());
        raise(svr::S2C_QUEST_ADD_LIST, partsOf(m, m->mutable_quests()));
    });
    b.on<IntValuesProto>(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 2, svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED)) return;
        // Taken as a plain number before the record is overwritten. With 40 points stored and a
        // message of 60 and 1, the record ends with 60 and 1, and the event carries 60, 1, 40.
        const int oldPoints = record().todaydailyquestactivevalue();
        record().set_todaydailyquestactivevalue(m->values(0));
        record().set_todayclaimeddailyquestbox(m->values(1));
        raise(svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED, m->values(0), m->values(1), oldPoints);
    });
    recordUpdate<QuestProto>(b, svr::S2C_STORY_QUEST_PROGRESS_CHANGED, &Player::onStoryQuestProgressChanged);
    b.on<IntValueProto>(svr::S2C_STORY_QUEST_REWARD_CLAIMED, [](const auto& m) {
        // A claim without a quest id ends here: nothing is logged, changed or raised.
        if (!m->has_value()) return;
        engine::log().info("S2C_STORY_QUEST_REWARD_CLAIMED {}", m->value());
        player().onStoryQuestRewardClaimed(m->value());
        raise(svr::S2C_STORY_QUEST_REWARD_CLAIMED, m->value());
    });
    recordUpdate<QuestsProto>(b, svr::S2C_STORY_QUEST_NEW_CHAPTER, &Player::onStoryQuestNewChapter);
    b.on<VariableValueProto>(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, [](const auto& m) {
        // This is a reference to the live record, not a copy, so the old status has to be turned
        // into a Value before the update below runs.
        const CharInfoProto& r = record();
        const bool known = r.has_storyquests() && r.storyquests().has_storychapterstatus();
        // Without story quests or a chapter status, reading on would give a default number. The
        // empty Value tells listeners that no earlier status was known.
        const Value oldStatus = known ? Value(r.storyquests().storychapterstatus().value()) : Value();
        player().onStoryQuestChapterStatusChanged(*m);
        raise(svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED, m->id(), m->value(), oldStatus);
    });
    b.on<IntValueProto>(svr::S2C_GUIDE_STEP_CHANGE, [](const auto& m) {
        // The step is only stored and no event goes out. A message without a value leaves the
        // stored step as it was.
        if (m->has_value()) record().set_guidestep(m->value());
    });
}

// Adds the branches of mail, chat, other players, relations and blessings. Several mail and chat
// updates take the shared pointer instead of a reference, which lets the model hold on to the
// message after the handler ends.
void socialBranches(TableBuilder& b) {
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
    // Both ids carry the same body and need the same update. Each handler captures its own copy of
    // id, so it raises the id it was registered for; a reference to the loop variable would dangle
    // after the loop.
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
        // Only the mail manager gets the content; the report does not pass through
        // onMailDetailInfo as the two ids above do.
        player().mailMgr.updateMailContent(m);
        raise(svr::S2C_SHARED_MAIL_REPORT_INFO, engine::MessagePtr(m));
    });
    // The body type is that of S2C_MAIL_LIST, but these briefs go to listeners only and do not
    // pass through onMailList.
    b.on<MailListProto>(
        svr::S2C_GLOBAL_PVP_GET_LIST,
        [](const auto& m) { raise(svr::S2C_GLOBAL_PVP_GET_LIST, partsOf(m, m->mutable_mailbriefs())); }, false);

    b.on<S2CTalkProto>(svr::S2C_TALK, [](const auto& m) {
        // Too long or too deep to read safely: neither the store nor the chat line gets it.
        if (auto why = ChatHelper::refusedChatText(m->msg())) {
            // The line names the sender and the reason but leaves out the text itself.
            engine::log().warn("S2C_TALK from {} dropped: {}", m->sendplayerid(), *why);
            return;
        }
        player().onTalkMessage(m);
        raise(svr::S2C_TALK, engine::MessagePtr(m));
    });
    passValue<IntValueProto>(b, svr::S2C_TALK_FAILED);

    passOn<OtherPlayerInfoProto>(b, svr::S2C_OTHERPLAYERINFO);
    passOn<SearchPlayerResultsProto>(b, svr::S2C_SEARCH_PLAYER_BY_NAME);
    passOn<RankListProto>(b, svr::S2C_RANKING_LIST);
    recordUpdate<BlacklistProto>(b, svr::S2C_BLACK_LIST, &Player::onBlackList);
    recordUpdate<BriefPlayersProto>(b, svr::S2C_RELATION_INFO, &Player::onRelationInfo);
    recordUpdate<BriefPlayersProto>(b, svr::S2C_CONCERNS_INFO, &Player::onConcernsInfo);
    // Both answers to adding a concern only notify listeners. The model changes in the
    // S2C_SOCIAL_BECOME_CONCERN and S2C_SOCIAL_REMOVE_CONCERN branches below.
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_SUCCESS);
    passValue<IntValueProto>(b, svr::S2C_ADD_CONCERN_FAIL);
    single(b, svr::S2C_SOCIAL_REMOVE_CONCERN, &Player::onSocialRemoveConcern);
    single(b, svr::S2C_SOCIAL_BECOME_CONCERN, &Player::onSocialBecomeConcern);
    single(b, svr::S2C_SOCIAL_BECOME_FRIEND, &Player::onSocialBecomeFriend);
    recordUpdate<BriefPlayerProto>(b, svr::S2C_SOCIAL_NEW_FOLLOWER, &Player::onSocialNewFollower);
    single(b, svr::S2C_SOCIAL_REMOVE_FOLLOWER, &Player::onSocialRemoveFollower);

    // Failed blessings update the model as well, from the same body type as successful ones but
    // through a method of their own.
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_SUCCEED, &Player::onSocialBlessSucceed);
    recordUpdate<BlessResultProto>(b, svr::S2C_SOCIAL_BLESS_FAILED, &Player::onSocialBlessFaild);
    single(b, svr::S2C_SOCIAL_RECEIVE_BLESS, &Player::onSocialReceiveBless);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_SUCCEED, &Player::onSocialGetBlessSucceed);
    recordUpdate<GetBlessResultProto>(b, svr::S2C_SOCIAL_GET_BLESS_FAILED, &Player::onSocialGetBlessFailed);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_BATCH, &Player::onSocialBlessBatch);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_GET_BLESS_BATCH, &Player::onSocialGetBlessBatch);
    recordUpdate<BlessingsProto>(b, svr::S2C_SOCIAL_BLESS_INFO, &Player::onSocialBlessInfo);
}

// Adds the branches of the legion and of the empire war on the map. Much of this state lives in
// Player::guildInfo or charInfo, so many updates are small lambdas that reach from the player into
// those objects.
void legionBranches(TableBuilder& b) {
    // The guild id is written straight into the record, which relies on charInfo being set when
    // the branch runs.
    single(b, svr::S2C_CREATE_GUILD_SUCCEEDED, [](Player& p, int guildId) { p.charInfo->set_guildid(guildId); });
    // The founding's own branch above raised its event; the full record is asked for after it.
    b.branches.back().handler = [h = b.branches.back().handler](const PlayerBranch::MessagePtr& m) {
        // The wrapped handler runs first, so the guild id is stored and the event is out before
        // the full record is requested.
        h(m);
        // The wrapper sees only the base message type, and this cast holds only while the branch's
        // body is an IntValueProto. The value is tested again because the wrapped handler returns
        // nothing that would show whether it acted.
        if (std::static_pointer_cast<IntValueProto>(m)->has_value()) player().guildInfo.requestSelfGuildFullInfo();
    };
    passValue<IntValueProto>(b, svr::S2C_CREATE_GUILD_FAILED);
    // Joining stores the guild id just as founding does, but this branch does not ask for the full
    // record.
    single(b, svr::S2C_JOINED_GUILD, [](Player& p, int guildId) { p.charInfo->set_guildid(guildId); });
    b.on<IntValueProto>(svr::S2C_LEFT_GUILD, [](const auto& m) {
        player().onLeftGuild();
        // The player leaves the guild whether or not the message has a value. A missing one
        // reaches listeners as an empty Value instead of a default number.
        raise(svr::S2C_LEFT_GUILD, m->has_value() ? Value(m->value()) : Value());
    });

    b.on<GuildFullInfoProto>(svr::S2C_GUILD_FULL_INFO, [](const auto& m) {
        // A raw pointer carries no ownership: m keeps the message alive for this call, but
        // guildInfo cannot extend its life through the pointer.
        player().guildInfo.onGetGuildFullInfo(m.get());
        // Indexing adds the guild when it is new and overwrites its name otherwise, so a later
        // record replaces an outdated name.
        player().guildNameCache[m->guildid()] = m->name();
        raise(svr::S2C_GUILD_FULL_INFO, engine::MessagePtr(m));
    });
    // The model keeps only the name from the brief record; listeners get the whole of it.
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
        if (!hasPositions(*m, 3, svr::S2C_GUILD_RANK_OPERATION_RET)) return;
        // The fourth position is optional. A list of three numbers gives a new rank of -1, and
        // both the model and listeners see that -1, so they have to treat it as no rank given.
        const int newRank = m->values_size() > 3 ? m->values(3) : -1;
        player().guildInfo.onGuildRankOperationRet(m->values(0), m->values(1), m->values(2), newRank);
        raise(svr::S2C_GUILD_RANK_OPERATION_RET, m->values(0), m->values(1), m->values(2), newRank);
    });
    // The numbers arrive by position, the new leader before the old one. The template argument has
    // to match the count of numbers the lambda takes.
    positional<2>(b, svr::S2C_GUILD_LEADER_TRANSATION, [](Player& p, int newLeader, int oldLeader) {
        p.guildInfo.onGuildLeaderChanged(newLeader, oldLeader);
    });
    // Level comes before experience. Both are plain ints, so swapping the parameters would still
    // compile and store each in the other's place.
    positional<2>(b, svr::S2C_GUILD_EXP_LEVEL_CHANGED,
                  [](Player& p, int level, int exp) { p.guildInfo.onGuildExpLevelChanged(level, exp); });
    // recordUpdate passes the Player first, so a method of guildInfo cannot be given directly; the
    // lambda makes the extra step.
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
        // The id is checked before the model is touched, because the update and the event both use
        // it.
        if (!hasId(*m, svr::S2C_GUILD_MILICIVI_READ_INFO)) return;
        player().onGuildMiliCiviReadInfo(m->id(), m->value());
        raise(svr::S2C_GUILD_MILICIVI_READ_INFO, m->id(), m->value());
    });
    passOn<ItemsProto>(b, svr::S2C_GUILD_GET_GUILD_ITEMS);
    single(b, svr::S2C_GUILD_WELFARE_CLAIMED,
           [](Player& p, int day) { p.charInfo->set_lastclaimguildwelfareday(day); });

    single(b, svr::S2C_GUILD_CONTRIBUTION_CHANGED, [](Player& p, int v) { p.charInfo->set_guildcontribution(v); });
    b.on<IntValueProto>(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED)) return;
        // The old figure is read before it is overwritten. Going from 120 to 150 raises 150, 120.
        const int old = record().guildwarcontribution();
        record().set_guildwarcontribution(m->value());
        raise(svr::S2C_GUILD_WAR_CONTRIBUTION_CHANGED, m->value(), old);
    });
    recordUpdate<GuildMemberContribRecordsProto>(b, svr::S2C_GUILD_ALL_CONTRIB_INFOS,
                                                 [](Player& p, const GuildMemberContribRecordsProto& r) {
                                                     // CopyFrom clears the stored records before copying,
                                                     // so a member who is missing from the message also
                                                     // disappears from the model. Merging would keep old
                                                     // entries and add the new ones to them.
                                                     p.charInfo->mutable_guildcontribrecords()->CopyFrom(r);
                                                 });
    recordUpdate<GuildMemberContribRecordProto>(b, svr::S2C_GUILD_CONTRIB_INFO, &Player::onGuildContribInfoChanged);

    passOn<MovingTroopsProto>(b, svr::S2C_GUILD_COMING_ATTACK_TROOPS);
    passValue<LongValueProto>(b, svr::S2C_RETURN_GUILD_TROOP_SUCCEED);
    b.on<EmpireMainBldgNodeProto>(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, [](const auto& m) {
        // The result of the update travels as a second argument. The event goes out even when
        // nothing changed, so listeners have to look at it.
        const bool changed = player().onEmpireMainBldgInfo(*m);
        raise(svr::S2C_MAP_EMPIRE_MAIN_BLDG_INFO, engine::MessagePtr(m), changed);
    });
    b.on<IntValuesProto>(
        svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO,
        [](const auto& m) {
            Player& p = player();
            // The hook is tested before it is called, as it may not be set. Without the hook, or
            // with the war closed, the whole message is dropped: the model stays as it was and no
            // event goes out.
            if (!p.hooks.isCastleEmpireWarOpen || !p.hooks.isCastleEmpireWarOpen()) return;
            p.onMapEmpireNodeOccupiedInfo(std::vector<int>(m->values().begin(), m->values().end()));
            // This hook is optional too. It runs after the model has the new occupation and before
            // listeners hear of it.
            if (p.hooks.updateWorldOccupiedInfo) p.hooks.updateWorldOccupiedInfo();
            raise(svr::S2C_MAP_EMPIRE_NODE_OCCUPIED_INFO, numbersOf(*m));
        },
        false);
    b.on<TroopLinesProto>(
        svr::S2C_EMPIRE_TROOPS_ON_MAP,
        [](const auto& m) { raise(svr::S2C_EMPIRE_TROOPS_ON_MAP, partsOf(m, m->mutable_lines())); }, false);
    b.on<IntValuesProto>(
        svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS,
        [](const auto& m) { raise(svr::S2C_BROADCAST_CHANGED_EMPIRE_NODE_IDS, numbersOf(*m)); }, false);
}

// Adds the branches of VIP, cards, funds, sign-in rewards, activities, slots, treasure draws and
// coupons. Cards and sign-in records are copied whole into charInfo, while activity lists go to
// Player::activityList.
void purchaseBranches(TableBuilder& b) {
    b.on<VipProto>(svr::S2C_VIP_CHANGE, [](const auto& m) {
        // Worked out from the new and the stored level before onVipChanged runs; afterwards the
        // record may already hold the new level and the difference would be lost.
        const std::int64_t change = changeOf(m->level(), record().vip().level());
        player().onVipChanged(*m);
        raise(svr::S2C_VIP_CHANGE, engine::MessagePtr(m), change);
    });
    // The lambda turns the reference that recordUpdate passes into the pointer this method takes.
    recordUpdate<VipProto>(b, svr::S2C_BUY_VIP_BOX_SUCCEEDED,
                           [](Player& p, const VipProto& vip) { p.onBuyVipBoxSucceeded(&vip); });
    recordUpdate<RMBPurchasesProto>(b, svr::S2C_RMB_PURCHASES_CHANGED, &Player::onRMBPurchasesChanged);
    recordUpdate<MonthlyCardProto>(b, svr::S2C_MONTHLY_CARD_CHANGED, [](Player& p, const MonthlyCardProto& c) {
        // The stored card is replaced, not merged, so a field that is unset in the message becomes
        // unset in the record too.
        p.charInfo->mutable_monthlycard()->CopyFrom(c);
    });
    // The weekly card shares the monthly card's message type, and only the target field keeps the
    // two apart.
    recordUpdate<MonthlyCardProto>(b, svr::S2C_WEEKLY_CARD_CHANGED, [](Player& p, const MonthlyCardProto& c) {
        p.charInfo->mutable_weeklycard()->CopyFrom(c);
    });
    recordUpdate<GrowthFundProto>(b, svr::S2C_GROWTH_FUND_REWARD_GOTTEN_INFO, &Player::onGrowthFundRewardGottenInfo);
    passValue<IntValueProto>(b, svr::S2C_GET_GROWTH_FUND_REWARD_SUCCEED);

    recordUpdate<ContSignProto>(b, svr::S2C_CONTSIGN,
                                [](Player& p, const ContSignProto& c) { p.charInfo->mutable_contsign()->CopyFrom(c); });
    passValue<IntValueProto>(b, svr::S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED);
    // The body is not read and the event has no arguments; its arrival is the whole message.
    b.onEmpty(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED, [] { raise(svr::S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED); },
              false);

    b.on<NormalActivitiesProto>(svr::S2C_NORMAL_ACTIVITY_LIST, [](const auto& m) {
        player().activityList.onGetActivityList(m);
        raise(svr::S2C_NORMAL_ACTIVITY_LIST, partsOf(m, m->mutable_activities()));
    });
    b.on<NormalActivityItemsProto>(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, [](const auto& m) {
        player().activityList.onGetActivityItemList(m);
        raise(svr::S2C_NORMAL_ACTIVITY_ITEM_LIST, engine::MessagePtr(m));
    });
    b.on<NormalBatchActivityItemsProto>(svr::S2C_NORMAL_BATCH_ACTIVITY_ITEMS, [](const auto& m) {
        player().activityList.onGetBatchActivityItems(m);
        raise(svr::S2C_NORMAL_BATCH_ACTIVITY_ITEMS, engine::MessagePtr(m));
    });
    b.on<VariableValueProto>(svr::S2C_NORMAL_ACTIVITY_GOTTEN, [](const auto& m) {
        if (!hasId(*m, svr::S2C_NORMAL_ACTIVITY_GOTTEN)) return;
        player().activityList.onOnNormalActivityGotten(m->id(), m->value());
        raise(svr::S2C_NORMAL_ACTIVITY_GOTTEN, m->id(), m->value());
    });
    // The limited-sale page keeps the argument as its last refresh and subtracts it from the server time in
    // seconds: it goes out in seconds.
    b.on<LongValueProto>(svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME)) return;
        player().activityList.onNormalActivityOperateTime(m->value());
        // The argument is read back from the activity list, so the update has to come first.
        // Raising m->value() directly would bypass the conversion to seconds.
        raise(svr::S2C_NORMAL_ACTIVITY_OPERATE_TIME, player().activityList.getNormalActivityOperateTimeInSecond());
    });
    recordUpdate<OnlineActivityProto>(b, svr::S2C_ONLINE_ACTIVITY, [](Player& p, const OnlineActivityProto& o) {
        p.activityList.onOnlineActivity(o);
    });
    b.on<VariableValuesProto>(svr::S2C_SALE_ACTIVITIES, [](const auto& m) {
        player().onSaleActivities(m->values());
        raise(svr::S2C_SALE_ACTIVITIES, partsOf(m, m->mutable_values()));
    });
    b.on<VariableValuesProto>(svr::S2C_ACTIVITY_REWARD_COUNT, [](const auto& m) {
        player().onActivityRewardCount(m->values());
        raise(svr::S2C_ACTIVITY_REWARD_COUNT, partsOf(m, m->mutable_values()));
    });

    // Slot results: positions 1, 2, 4 and 6; 3 and 5 are not read.
    b.on<IntValuesProto>(svr::S2C_SPIN_DAILY_SLOT_RESULT, [](const auto& m) {
        // Six positions are required although four are used, because the last index read is 5. A
        // list of 7, 8, 9, 10, 11, 12 gives 7, 8, 10, 12.
        if (!hasPositions(*m, 6, svr::S2C_SPIN_DAILY_SLOT_RESULT)) return;
        player().onSpinDailySlotResult(m->values(0), m->values(1), m->values(3), m->values(5));
        raise(svr::S2C_SPIN_DAILY_SLOT_RESULT, m->values(0), m->values(1), m->values(3), m->values(5));
    });
    // The body is declared and therefore parsed, but its value is ignored and the event has no
    // arguments.
    b.on<IntValueProto>(svr::S2C_DAILY_SLOT_CLAIMED, [](const auto&) { raise(svr::S2C_DAILY_SLOT_CLAIMED); }, false);
    b.on<IntValuesProto>(
        svr::S2C_SPIN_3X3_SLOT,
        [](const auto& m) {
            // The positions are those of the daily slot above, but this result is not stored in
            // the model.
            if (!hasPositions(*m, 6, svr::S2C_SPIN_3X3_SLOT)) return;
            raise(svr::S2C_SPIN_3X3_SLOT, m->values(0), m->values(1), m->values(3), m->values(5));
        },
        false);
    passValue<IntValueProto>(b, svr::S2C_3X3_SLOT_CLAIMED);
    b.on<IntValueProto>(
        svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED,
        [](const auto& m) {
            if (!hasValue(*m, svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED)) return;
            // The branch also runs without a player record, hence the test. The count is then not
            // stored, but the event still goes out with it.
            if (auto& r = player().charInfo) r->set_freetreasuredrawtimes(m->value());
            raise(svr::S2C_DRAW_TREASURE_FREE_TIME_CHANGED, m->value());
        },
        false);
    passValue<IntValueProto>(b, svr::S2C_DRAW_TREASURE_ITEM);
    passOn<RewardProto>(b, svr::S2C_GET_COUPON);
    // The event carries one empty Value, unlike S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED above,
    // which has no argument at all. Listeners that read a first argument find one here.
    b.onEmpty(svr::S2C_GET_COUPON_ERROR, [] { raise(svr::S2C_GET_COUPON_ERROR, Value()); }, false);
}

// Adds the branches of the cross-server war. Room, map and troop messages are only forwarded; the
// last branch alone changes the model.
void crossWarBranches(TableBuilder& b) {
    passOn<CrossRoomListProto>(b, svr::S2C_CROSS_ROOM_LIST);
    passOn<CrossRoomWholeMapBriefProto>(b, svr::S2C_CROSS_ROOM_MAP_BRIEF_INFO);
    passOn<CrossRoomMapNodeProto>(b, svr::S2C_CROSS_ROOM_NODE_INFO);
    passOn<CrossRoomMovingTroopsProto>(b, svr::S2C_CROSS_GET_TROOPS_LIST);
    passOn<CrossRoomMovingTroopsProto>(b, svr::S2C_CROSS_ROOM_TROOPS_CHANGED);
    passOn<CrossRoomMapNodeBriefsProto>(b, svr::S2C_CROSS_ROOM_MAP_NODE_CHANGED);
    passOn<CrossRoomMilitaryInfosProto>(b, svr::S2C_CROSS_ROOM_MILITARY_INFO);
    passOn<CrossRoomBriefProto>(b, svr::S2C_CROSS_ROOM_STATUS_CHANGED);
    recordUpdate<CrossWarStatusInfo>(b, svr::S2C_CROSS_WAR_STATUS, [](Player& p, const CrossWarStatusInfo& s) {
        // Only the status is kept in the record, while listeners get the full message.
        p.charInfo->set_crosswaractive(s.status());
    });
}

}  // namespace korvane::branchkit
