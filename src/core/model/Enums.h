/*
 * Fixes the numbers that the rest of the program compares plain integers against; nearly all of it
 * is constants and it holds no state. The separate namespaces let one name recur with different
 * numbers: IncreaseHit is 1 as a player skill, 4 as an equipment bonus and 2 as a legion
 * technology. Since the enums convert to int silently, the compiler does not notice a number of
 * one family tested against a member of another. The logic sits in two constexpr functions: boxOf
 * turns a mail type into a mail box, and isBox tells whether an integer is a box id.
 */
#pragma once
// The game's enumerations: the numbers that server messages, requests and data tables carry, gaps
// included. Each enumeration is a namespace with an unscoped enum `Value`, so its members compare with
// the plain integers of the wire: mdl::MailBoxId::Normal == 1.
#include <optional>
#include <string_view>

namespace korvane::mdl {

// Economy and base
namespace BuildingType {
// Values 1 to 5 line up with ResourceType: OilFactory and Oil are both 3, for example. Renumbering
// one enumeration alone would break that match.
enum Value : int {
    IronFactory = 1,
    CopperFactory = 2,
    OilFactory = 3,
    SiFactory = 4,
    DiamondFactory = 5,
    CommandCenter = 6,
    ScienceCenter = 7,
    TankFactory = 8,
    RemodelFactory = 9,
    ItemsFactory = 10,
    Storage = 11,
    EquipFactory = 12,
};
}
namespace ResourceType {
// The same 1 to 5 recur for the mines of MapNodeType and the yield bonuses of BuffType.
// RewardItemType numbers these resources in another order (Iron 11, Copper 10, Oil 9), so convert
// to it by name; no cast or fixed offset works.
enum Value : int { Iron = 1, Copper = 2, Oil = 3, Silicon = 4, Diamond = 5 };
}
namespace TechType {
// The tank types are not in numeric order: type 2 has 2 and 3, type 1 has 5 and 6, type 3 has 8
// and 9. Map a tank type to its technology case by case, not by arithmetic.
enum Value : int {
    IronRefine = 1,
    TankType2Life = 2,
    TankType2Attack = 3,
    OilRefine = 4,
    TankType1Life = 5,
    TankType1Attack = 6,
    CopperRefine = 7,
    TankType3Life = 8,
    TankType3Attack = 9,
    SiRefine = 10,
    TankType4Life = 11,
    TankType4Attack = 12,
    BuildingRefine = 13,
    DiamondRefine = 14,
    StorageRefine = 15,
    WarExpRefine = 16,
    EngineRefine = 17,
};
}
namespace PlayerSkillType {
// TankType2Life is 5 here but 2 in TechType, so the two families must not be mixed. The resource
// skills at the end do follow ResourceType, shifted by 12: Silicon 4 gives SiSkillUp 16.
enum Value : int {
    IncreaseHit = 1,
    IncreaseDodge = 2,
    IncreaseCrit = 3,
    IncreaseDeCrit = 4,
    TankType2Life = 5,
    TankType2Attack = 6,
    TankType1Life = 7,
    TankType1Attack = 8,
    TankType3Life = 9,
    TankType3Attack = 10,
    TankType4Life = 11,
    TankType4Attack = 12,
    IronSkillUp = 13,
    CopperSkillUp = 14,
    OilSkillUp = 15,
    SiSkillUp = 16,
    DiamondSkillUp = 17,
};
}
namespace SpeedupType {
enum Value : int { Building = 1, Plane = 2, Tech = 3, Troop = 4 };
}
namespace ItemUsageType {
// partShards (2) and partsShards (12) are separate values whose names differ by one letter.
enum Value : int {
    partShards = 2,
    speedupItem = 9,
    equipmentShards = 11,
    partsShards = 12,
    materials = 13,
    exchange = 100,
    indirectUse = 101,
};
}
namespace ItemFilterType {
// partShards is 0 here and 2 in ItemUsageType, so a usage type cannot serve directly as a filter.
enum Value : int { partShards = 0, resInPack = 1, buffInPack = 2, othersInPack = 3, partMaterial = 4, equipShards = 5 };
}
namespace RewardItemType {
// Zero is a real kind, Card, so it cannot stand for "no reward".
enum Value : int {
    Card = 0,
    Item = 1,
    Gold = 2,
    Silver = 3,
    ExpFormula = 4,
    PrestigeExp = 5,
    Tank = 6,
    SkillPoint = 7,
    Diamond = 8,
    Oil = 9,
    Copper = 10,
    Iron = 11,
    Silicon = 12,
    Equip = 13,
    SparePart = 14,
    General = 15,
};
}

// Bonuses and combat power
namespace BuffType {
// The values have holes (8, 9 and 109, among others), so a loop over a range would meet numbers
// without a name.
enum Value : int {
    IronYieldUp = 1,
    CopperYieldUp = 2,
    OilYieldUp = 3,
    SiYieldUp = 4,
    DiamondYieldUp = 5,
    ResourceProtection = 6,
    ProsperityHurt = 7,
    IncreaseMapSpeed = 10,
    NoWarProtection = 11,
    TimedBuffIncreaseSelf20Hurt = 19,
    TimedBuffDecreaseEnemy20Hurt = 20,
    WarBuffBase = 101,
    ResourcBuffBase = 102,
    FairyTaleBuffBase = 103,
    DiabloBase = 104,
    DesertBase = 105,
    FakeCopperBase = 106,
    FakeSiBase = 107,
    NewYearBuffBase = 108,
    ChineseNewYearBase = 110,
    CollectRateUp = 1001,
};
}
namespace BuffFrom {
// The empire building values 20 to 26 equal those of MapNodeType, so a change in one needs the
// same change in the other.
enum Value : int {
    Vip = 1,
    Guild = 2,
    Item = 3,
    Tech = 4,
    GuildTech = 5,
    Skill = 6,
    Secretary = 7,
    EmpireMainBldg = 20,
    EmpireSide1Bldg = 21,
    EmpireSide2Bldg = 22,
    EmpireBuff1Bldg = 23,
    EmpireBuff2Bldg = 24,
    EmpireBuff3Bldg = 25,
    EmpireBuff4Bldg = 26,
};
}
namespace EquipBuffType {
enum Value : int {
    IncreaseCrit = 1,
    IncreaseLife = 2,
    IncreaseAttack = 3,
    IncreaseHit = 4,
    IncreaseDodge = 5,
    IncreaseDeCrit = 6,
    ExpCard = 99,
};
}

// Coefficients of the combat-power formulas.
namespace PowerBaseParams {
// All are doubles, the whole numbers included, so a product with an integer keeps its fraction: 3
// * AtkCoef is 1.5.
inline constexpr double AtkCoef = 0.5;
inline constexpr double HpCoef = 0.1;
inline constexpr double HitRateCoef = 100;
inline constexpr double DodgeRateCoef = 100;
inline constexpr double CritRateCoef = 100;
inline constexpr double DeCritRateCoef = 100;
inline constexpr double SpearCoef = 10;
inline constexpr double ArmorCoef = 10;
inline constexpr double Type1Factor = 1;
inline constexpr double Type2Factor = 3.2;
inline constexpr double Type3Factor = 2.1;
inline constexpr double Type4Factor = 6.7;
}  // namespace PowerBaseParams

// Local date and time of mail lists and reports (strftime; callers divide milliseconds by 1000).
inline constexpr std::string_view TimeFormat = "%Y-%m-%d %H:%M:%S";

// World map, troops and castles
namespace MapNodeType {
// Zero is a valid node, free space, and not a missing one. Values 1 to 5 match ResourceType, so
// SiMine and Silicon are both 4.
enum Value : int {
    FREE_SPACE = 0,
    IronMine = 1,
    CopperMine = 2,
    OilMine = 3,
    SiMine = 4,
    DiamondMine = 5,
    NpcCity = 6,
    EmpireMainBldg = 20,
    EmpireSide1Bldg = 21,
    EmpireSide2Bldg = 22,
    EmpireBuff1Bldg = 23,
    EmpireBuff2Bldg = 24,
    EmpireBuff3Bldg = 25,
    EmpireBuff4Bldg = 26,
    PlayerBase = 100,
};
}
namespace TroopStatus {
// The numbers do not follow the course of a march: CollectingResource is 2, while CastleCollecting
// is 8, above AllDead. Test for single values, not for ranges.
enum Value : int {
    OnWay2Target = 1,
    CollectingResource = 2,
    OnWayBackBase = 3,
    CollectFull = 4,
    TroopIsFighting = 5,
    AllDead = 6,
    OnHoldInNodeWait4Battle = 7,
    CastleCollecting = 8,
    Removed = 1000,
};
}
namespace MovingTroopType {
enum Value : int { Normal = 1, TopEmpire = 2, LocalEmpire = 3, NpcCity = 4, CrossNormal = 20 };
}
namespace StaticTroopType {
enum Value : int { BaseDefenseTroop = 1, DefaultTroopTemplate = 2, LadderPvpTroopTemplate = 3 };
}
namespace EmpireBldgStatus {
enum Value : int { Protected = 0, Preparing = 1, OpenNoBattle = 2, OpenInBattle = 3 };
}
namespace CastleType {
enum Value : int { SmallCastle = 1, MiddleCastle = 2, LargeCastle = 3, SuperCaslte = 4 };
}
namespace FreeMoveBaseStatus {
enum Value : int { Unaccessible = 0, Accessible = 1, Usedup = 2 };
}
namespace GeneralCardUsage {
enum Value : int { Free = 0, NormalTroop = 1, Secretary = 2, CrossWarTroop = 3 };
}

// Mail, chat and rankings
namespace MailBoxId {
// isBox takes Normal to Guild as one unbroken run and adds CrossWar by name. A new box outside 1
// to 5 has to be added to that test as well.
enum Value : int { Normal = 1, Report = 2, System = 3, PvpReport = 4, Guild = 5, CrossWar = 8 };
// Box ids 6 and 7 do not exist.
constexpr bool isBox(int id) { return (id >= Normal && id <= Guild) || id == CrossWar; }
}  // namespace MailBoxId
namespace MailSubtype {
enum Value : int { None = 0, GmReward = 1, LevelupReward = 2, CrossWarResult = 3 };
}
namespace MailType {
// boxOf uses AttackerMineReport and Report as the ends of a range. A type added above 27 has no
// box until boxOf names it or its upper bound moves.
enum Value : int {
    Normal = 1,
    System = 2,
    AttackerMineReport = 3,
    AttackerPlayerBaseReport = 4,
    SpyReport = 5,
    DefendMineReport = 6,
    DefendPlayerBaseReport = 7,
    AttackerReturnOnFreeSpace = 8,
    AttackerReturnOnAlreadyOccupied = 9,
    LadderPVPAttackerReport = 10,
    LadderPVPDefenderReport = 11,
    UserSentMail = 12,
    AttackReturnOnProtected = 13,
    AttackCastleWarReport = 14,
    DefendCastleWarReport = 15,
    GuildLeaderTransferItem = 16,
    TroopReturnOnEmpireWarOver = 17,
    AttackEmpireReturnOnProtected = 18,
    PlayerPowerRankingActivityReward = 19,
    AttackReturnOnGuildFriendOccupied = 20,
    ReturnCollectTroopWithNotEnergy = 21,
    CastleCollectingTroopReturned = 22,
    ReturnedByGuildLeader = 23,
    ReturnTroopForCastleSlotBusy = 24,
    AttackCrossRoomNodeReport = 25,
    DefendCrossRoomNodeReport = 26,
    Report = 27,
};
// The box a mail type belongs to; none for a value outside the list.
constexpr std::optional<MailBoxId::Value> boxOf(int type) {
    // Types with a box of their own are picked out first, because the range test after the switch
    // would otherwise claim many of them for the Report box. Inside this namespace a bare Normal
    // or System is the mail type; the box of the same name needs its MailBoxId prefix.
    switch (type) {
        case Normal:
        case UserSentMail: return MailBoxId::Normal;
        case System:
        case PlayerPowerRankingActivityReward: return MailBoxId::System;
        case LadderPVPAttackerReport:
        case LadderPVPDefenderReport: return MailBoxId::PvpReport;
        case AttackCastleWarReport:
        case DefendCastleWarReport:
        case GuildLeaderTransferItem:
        case TroopReturnOnEmpireWarOver:
        case AttackEmpireReturnOnProtected: return MailBoxId::Guild;
        case AttackCrossRoomNodeReport:
        case DefendCrossRoomNodeReport: return MailBoxId::CrossWar;
        default: break;
    }
    // What the switch left over between 3 and 27 is a report: SpyReport (5) and
    // ReturnedByGuildLeader (23) land here, while LadderPVPAttackerReport (10) has already
    // returned PvpReport. A new type inside the range becomes a report unless it gets a case
    // above.
    if (type >= AttackerMineReport && type <= Report) return MailBoxId::Report;
    // Reached by numbers such as 0 or 28, so callers must check the optional before using the box.
    return std::nullopt;
}
}  // namespace MailType
namespace TalkChannelType {
// 3 is not a channel, so the values cannot index a dense array of four.
enum Value : int { WORLDCHANNEL = 0, GUILDCHANNEL = 1, PRIVATECHANNEL = 2, SYSTEMCHANNEL = 4 };
}
namespace RankingListType {
enum Value : int { LadderPvP = 1 };
}

// Legion
namespace GuildRank {
// A higher number is a higher rank, with 1, 3 and 5 unused. Zero is the lowest real rank, not a
// missing one.
enum Value : int {
    JuniorSoldier = 0,
    SeniorSoldier = 2,
    JuniorCommander = 4,
    SeniorCommander = 6,
    SupremeLeader = 100,
};
}
namespace GuildJoinType {
enum Value : int { free = 0, approve = 1 };
}
namespace GuildTechType {
// PlayerLegion's bonus query counts IncreaseTroopAidSpeed at 0.1 a level and the other
// technologies at 0.01.
enum Value : int {
    LoadRefine = 1,
    IncreaseHit = 2,
    IncreaseDodge = 3,
    IncreaseCrit = 4,
    IncreaseDeCrit = 5,
    IncreaseStorage = 6,
    IncreaseBaseAttack = 7,
    IncreaseBaseDefense = 8,
    IncreaseBattleExp = 9,
    IncreaseInstanceAttack = 10,
    IncreaseInstanceDefense = 11,
    IncreaseTroopAidSpeed = 12,
};
}
namespace GuildBLDGType {
// GuildHall has no level field of its own in PlayerLegion: its level is stored as the legion's
// level.
enum Value : int { GuildHall = 0, GuildTechBLDG = 1, GuildWelfareBLDG = 2 };
}

// Activities, quests and the rest
namespace NormalActivityType {
enum Value : int {
    stage = 0,
    charge = 1,
    consume = 2,
    exchange = 3,
    sale = 4,
    sparePartSlot = 5,
    tankSlot = 6,
    bldgLevel = 7,
    limitTimeConsume = 8,
    treasureNormal = 9,
    treasureAdvance = 10,
    playerPowerRank = 11,
    guildPowerRank = 12,
    dailyOnlineTime = 13,
    playerPowerGoal = 14,
};
}
namespace Slot3X3 {
enum Value : int { TankSlot = 1, SparePartSlot = 2 };
}
namespace TimeChangeActionType {
enum Value : int { number = 1, time = 2 };
}
namespace QuestType {
enum Value : int { RoleQuest = 1, DevlopmentQuest = 2, ProductionQuest = 3, DailyQuest = 4 };
}
namespace Gender {
enum Value : int { UNKNOWN = 0, MALE = 1, FEMALE = 2 };
}
namespace RoomStatus {
enum Value : int {
    NotStarted = 0,
    GameStarted = 1,
    GameEnded = 2,
    EnterFinish = 3,
    AwardDistributed = 4,
    AllDone = 99,
};
}
namespace CrossWarStatus {
enum Value : int { CLOSED = 0, PREENDED = 1, PRESTARTED = 2, STARTED = 3 };
}

}  // namespace korvane::mdl
