/*
 * Registers the entries of morePlayerBranches() with the dispatcher and gives the player model its
 * way to ask for guild names. Each entry is matched by body type name against WorldBodyTypes
 * inside registerTableBranch, which throws std::logic_error when no listed type fits. Handlers
 * therefore receive a typed body, while the table itself stays free of types.
 */
#include "src/server/InboundWorld.h"

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/model/Player.h"
#include "src/model/PlayerBranches.h"
#include "src/server/BranchTableRegistration.h"
#include "src/server/ProtoBuilder.h"

namespace korvane {

namespace {

// Every body type of the table: its entries are type-erased, the dispatcher registers by type.
using WorldBodyTypes = BodyTypes<
    proto::IntValueProto, proto::IntValuesProto, proto::LongValueProto, proto::LongValuesProto,
    proto::StringValueProto, proto::VariableValueProto, proto::VariableValuesProto, proto::IntStringProto,
    proto::MovingTroopProto, proto::MovingTroopsProto, proto::StaticTroopProto, proto::MapAreaInfoProto,
    proto::MailProto, proto::MapNearByListProto, proto::MapFavoritesProto, proto::MapNodeDetailProto,
    proto::TroopLinesProto, proto::ChapterProto, proto::InstanceBattleReportProto, proto::PVPBattleReportProto,
    proto::RankListProto, proto::QuestProto, proto::QuestsProto, proto::MailNumProto, proto::MailListProto,
    proto::S2CTalkProto, proto::OtherPlayerInfoProto, proto::SearchPlayerResultsProto, proto::BlacklistProto,
    proto::BriefPlayersProto, proto::BriefPlayerProto, proto::BlessResultProto, proto::GetBlessResultProto,
    proto::BlessingsProto, proto::GuildFullInfoProto, proto::GuildBriefInfoProto, proto::GuildNameListProto,
    proto::GuildRankListProto, proto::GuildMemberProto, proto::GuildTechProto, proto::MilitaryInfosProto,
    proto::CivilianInfosProto, proto::ItemsProto, proto::GuildMemberContribRecordsProto,
    proto::GuildMemberContribRecordProto, proto::EmpireMainBldgNodeProto, proto::VipProto, proto::RMBPurchasesProto,
    proto::MonthlyCardProto, proto::GrowthFundProto, proto::ContSignProto, proto::NormalActivitiesProto,
    proto::NormalActivityItemsProto, proto::NormalBatchActivityItemsProto, proto::OnlineActivityProto,
    proto::RewardProto, proto::CrossRoomListProto, proto::CrossRoomWholeMapBriefProto, proto::CrossRoomMapNodeProto,
    proto::CrossRoomMovingTroopsProto, proto::CrossRoomMapNodeBriefsProto, proto::CrossRoomMilitaryInfosProto,
    proto::CrossRoomBriefProto, proto::CrossWarStatusInfo>;

// Sets a single slot of the hooks object that the player's own registration also fills. The two
// touch different slots, so neither undoes the other, whichever runs first.
void installWorldServices() {
    PlayerHooks& hooks = Player::instance().hooks;
    hooks.seekGuildNames = [](const std::vector<int>& guildIds) { ProtoBuilder::sendC2SSeekGuildName(guildIds); };
    // The castle war's switch, the world view and the chat screen set their own hooks when they land.
}

}  // namespace

// A new table entry with a new body type needs that type added to WorldBodyTypes as well;
// otherwise start-up stops with the exception.
void registerWorldBranches(MessageBranches& branches) {
    for (const PlayerBranch& branch : morePlayerBranches())
        registerTableBranch(branches, branch, WorldBodyTypes{}, "world");
    // Reached only when every entry has been registered, since a throw in the loop leaves the
    // function.
    installWorldServices();
}

}  // namespace korvane
