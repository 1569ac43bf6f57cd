#pragma once
// Names of the message classes for headers that only pass them by pointer or reference, so that they need not
// include the generated header, the largest the client has. A file that reads a message's fields includes
// "proto/ExternalCommonProtocol.pb.h" itself.
namespace google::protobuf {
class Message;
template <typename Element>
class RepeatedPtrField;
}  // namespace google::protobuf

namespace korvane::proto {
class BlacklistProto;
class BlessResultProto;
class BlessingsProto;
class BriefPlayerProto;
class BriefPlayersProto;
class BuffProto;
class BuildingProto;
class ChapterProto;
class CharInfoProto;
class CivilianInfosProto;
class EmpireMainBldgNodeProto;
class EquipProto;
class GeneralCardProto;
class GeneralCardsProto;
class GeneralUsageProto;
class GetBlessResultProto;
class GrowthFundProto;
class GuildFullInfoProto;
class GuildMemberContribRecordProto;
class GuildMemberProto;
class GuildNameListProto;
class GuildNewsInfoProto;
class GuildRankEntryProto;
class GuildRankListProto;
class GuildTechProto;
class MailBriefProto;
class MailListProto;
class MailNumProto;
class MailProto;
class MapAreaInfoProto;
class MilitaryInfosProto;
class MovingTroopProto;
class NormalActivitiesProto;
class NormalActivityBriefProto;
class NormalActivityItemsProto;
class NormalBatchActivityItemsProto;
class OnlineActivityProto;
class PlayerSkillProto;
class QuestProto;
class QuestsProto;
class RMBPurchasesProto;
class S2CTalkProto;
class SecretaryProto;
class SparePartProto;
class StaticTroopProto;
class TankInBuildProto;
class TechProto;
class VariableValueProto;
class VipProto;
}  // namespace korvane::proto
