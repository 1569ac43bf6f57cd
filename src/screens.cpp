// The one list of every screen and popup of the client by name. The screen registry runs it once when
// it loads; features reach each other only through these names.

#include "src/app/views/Actions/EmergeController.h"
#include "src/app/views/Activities/StandIns.h"
#include "src/app/views/Arena/StandIns.h"
#include "src/app/views/Buildings/StandIns.h"
#include "src/app/views/Chat/StandIns.h"
#include "src/app/views/GameWorld/GameWorldLayer.h"
#include "src/app/views/GameWorld/StandIns.h"
#include "src/app/views/Guide/StandIns.h"
#include "src/app/views/HomeBoards/BufferLayer.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Legoin/StandIns.h"
#include "src/app/views/LittleHelper/StandIns.h"
#include "src/app/views/Mail/StandIns.h"
#include "src/app/views/MilitarySchool/StandIns.h"
#include "src/app/views/Missions/StandIns.h"
#include "src/app/views/Parts/StandIns.h"
#include "src/app/views/PersonalInfo/StandIns.h"
#include "src/app/views/Popup/StandIns.h"
#include "src/app/views/Popup11.h"
#include "src/app/views/RechargeCenter/StandIns.h"
#include "src/app/views/Task/StandIns.h"
#include "src/app/views/UserPackage/StandIns.h"
#include "src/app/views/Vip/StandIns.h"
#include "src/app/views/army/StandIns.h"
#include "src/app/views/crossWar/StandIns.h"
#include "src/app/views/equipment/StandIns.h"
#include "src/app/views/login/AccountLayers.h"
#include "src/app/views/login/AnnouncementLayer.h"
#include "src/app/views/login/CallMeLayer.h"
#include "src/app/views/login/HtmlView.h"
#include "src/app/views/login/InputNameLayer.h"
#include "src/app/views/login/SettingLayer.h"
#include "src/app/views/login/StandIns.h"
#include "src/app/views/social/StandIns.h"
#include "src/app/views/worldmap/StandIns.h"

namespace korvane {

void registerScreens() {
    using L = LayerManager;
    // UI framework
    L::add<Popup11>("Popup11");
    L::registerObject("EmergeController", EmergeController::create());
    L::add<NoticeLayer>("NoticeLayer");
    L::add<Popup02>("Popup02");
    L::add<Popup06>("Popup06");
    L::add<Popup07>("Popup07");
    L::add<Popup08>("Popup08");
    // Login, account and device bridge
    L::add<LoginLayer>("LoginLayer");
    L::add<RegisterLayer>("RegisterLayer");
    L::add<OldIDLayer>("OldIDLayer");
    L::add<ChooseServerLayer>("ChooseServerLayer");
    L::add<InputNameLayer>("InputNameLayer");
    L::add<settings::SettingLayer>("SettingLayer");
    L::add<settings::HtmlView>("HtmlView");
    L::add<settings::WebView>("WebView");
    L::add<settings::CallMeLayer>("CallMeLayer");
    L::add<settings::AnnouncementLayer>("AnnouncementLayer");
    // Main screen and base scenes
    L::add<GameWorldLayer>("GameWorldLayer");
    L::add<BufferLayer>("BufferLayer");
    // Buildings, research and production
    L::add<WarehouseLayer>("WarehouseLayer");
    L::add<CommandLayer>("CommandLayer");
    L::add<TechnologyLayer>("TechnologyLayer");
    L::add<BuildFieldLayer>("BuildFieldLayer");
    L::add<FactoryLayer>("FactoryLayer");
    L::add<FactoryInfoLayer>("FactoryInfoLayer");
    L::add<UpSceretaryLayer>("UpSceretaryLayer");
    L::add<TechInfoLayer>("TechInfoLayer");
    L::add<TankFactoryLayer>("TankFactoryLayer");
    L::add<RefitLayer>("RefitLayer");
    L::add<ManuFactoryLayer>("ManuFactoryLayer");
    L::add<ResProduceLayer>("ResProduceLayer");
    L::add<ChariotProduceLayer>("ChariotProduceLayer");
    // Army and troops
    L::add<ArmyLayer>("ArmyLayer");
    L::add<TroopsDetailsLayer>("TroopsDetailsLayer");
    L::add<AdvanceTankLayer>("AdvanceTankLayer");
    L::add<TankDetailLayer>("TankDetailLayer");
    L::add<ChooseArmyLayer>("ChooseArmyLayer");
    L::add<EnemyStrikeLayer>("EnemyStrikeLayer");
    // World map
    L::add<NpcCityLayer>("NpcCityLayer");
    L::add<TargetInfoLayer>("TargetInfoLayer");
    L::add<NearbyLayer>("NearbyLayer");
    L::add<PlayerScanPop>("PlayerScanPop");
    L::add<Popup12>("Popup12");
    L::add<PopupSuperCastleIncrease>("PopupSuperCastleIncrease");
    L::add<PopupGuildWarNotice>("PopupGuildWarNotice");
    L::add<PopWorldIntroduce>("PopWorldIntroduce");
    // Battle and campaign
    L::add<ChapterLayer>("ChapterLayer");
    L::add<SelectMissionLayer>("SelectMissionLayer");
    L::add<BattleLayer>("BattleLayer");
    L::add<Popup05>("Popup05");
    L::add<PopupSweepResult>("PopupSweepResult");
    L::add<ResultLayer>("ResultLayer");
    L::add<SelectMissionMenu>("SelectMissionMenu");
    // Arena
    L::add<ArenaReportBox>("ArenaReportBox");
    L::add<ArenaLayer>("ArenaLayer");
    L::add<PVPExchangeLayer>("PVPExchangeLayer");
    L::add<PVPClaimRewardLayer>("PVPClaimRewardLayer");
    // Equipment
    L::add<EquipLayer>("EquipLayer");
    L::add<EquipStorageLayer>("EquipStorageLayer");
    L::add<EquipViewLayer>("EquipViewLayer");
    L::add<EquipUpgradeLayer>("EquipUpgradeLayer");
    L::add<ReceiveEquipLayer>("ReceiveEquipLayer");
    L::add<ExtractEquipLayer>("ExtractEquipLayer");
    L::add<CheckEquipLayer>("CheckEquipLayer");
    L::add<SuitLayer>("SuitLayer");
    L::add<PopupEquipmentShardShow>("PopupEquipmentShardShow");
    // Tank parts
    L::add<PartsLayer>("PartsLayer");
    L::add<PartsWarehouseLayer>("PartsWarehouseLayer");
    // Commander
    L::add<PersonalInfoLayer>("PersonalInfoLayer");
    L::add<DecorateLayer>("DecorateLayer");
    L::add<FightPowerLayer>("FightPowerLayer");
    L::add<PopRename>("PopRename");
    // Generals
    L::add<MilitarySchoolLayer>("MilitarySchoolLayer");
    L::add<GeneralBookLayer>("GeneralBookLayer");
    L::add<GeneralRecruitLayer>("GeneralRecruitLayer");
    L::add<GeneralAdvancedLayer>("GeneralAdvancedLayer");
    L::add<GeneralLevelUpLayer>("GeneralLevelUpLayer");
    L::add<GeneralPropertyLayer>("GeneralPropertyLayer");
    // Tutorial
    L::add<NoviceAnimationLayer>("NoviceAnimationLayer");
    // Tasks
    L::add<TaskLayer>("TaskLayer");
    L::add<StoryTaskLayer>("StoryTaskLayer");
    L::add<StoryRewardLayer>("StoryRewardLayer");
    // Little helper
    L::add<PopupLittleHelper>("PopupLittleHelper");
    // Mail and reports
    L::add<MailLayer>("MailLayer");
    L::add<MailCheckLayer>("MailCheckLayer");
    L::add<MailReportLayer>("MailReportLayer");
    L::add<MailAttachmentLayer>("MailAttachmentLayer");
    L::add<MailSpyReportLayer>("MailSpyReportLayer");
    L::add<MailComposeLayer>("MailComposeLayer");
    L::add<MailPVPBattleReportLayer>("MailPVPBattleReportLayer");
    L::add<CommonReportLayer>("CommonReportLayer");
    // Chat
    L::add<ChatLayer>("ChatLayer");
    L::add<ChooseChatLayer>("ChooseChatLayer");
    // Friends and rankings
    L::add<SocialityLayer>("SocialityLayer");
    L::add<RankingLayer>("RankingLayer");
    L::add<PopupFriendApprovals>("PopupFriendApprovals");
    L::add<PopupSocialSearchPlayerResult>("PopupSocialSearchPlayerResult");
    // Legion, legion wars and castles
    L::add<ArmyGroupLayer>("ArmyGroupLayer");
    L::add<LegoinHallLayer>("LegoinHallLayer");
    L::add<LegoinScienceLayer>("LegoinScienceLayer");
    L::add<LegoinWelfareLayer>("LegoinWelfareLayer");
    L::add<LegoinNewsLayer>("LegoinNewsLayer");
    L::add<LegoinStoreLayer>("LegoinStoreLayer");
    L::add<LegoinInfoLayer>("LegoinInfoLayer");
    L::add<Popup04>("Popup04");
    L::add<Popup09>("Popup09");
    L::add<Popup10>("Popup10");
    L::add<PopGuildReName>("PopGuildReName");
    L::add<PopupApprovals>("PopupApprovals");
    L::add<PopupGuildEdit>("PopupGuildEdit");
    L::add<PopupDistributionMember>("PopupDistributionMember");
    L::add<PopupInputDistributeDetail>("PopupInputDistributeDetail");
    L::add<OtherGuildScan>("OtherGuildScan");
    L::add<PopupGuildPrivilege>("PopupGuildPrivilege");
    L::add<PopExchange>("PopExchange");
    L::add<LegoinLayer>("LegoinLayer");
    L::add<FieldTrials>("FieldTrials");
    L::add<LegoinInstanceLayer>("LegoinInstanceLayer");
    L::add<SuperCastleLayer>("SuperCastleLayer");
    L::add<SuperCastleReportLayer>("SuperCastleReportLayer");
    L::add<EmpireBldgReport>("EmpireBldgReport");
    L::add<GuildWarLayer>("GuildWarLayer");
    L::add<DominionWar>("DominionWar");
    L::add<AttackFortressLayer>("AttackFortressLayer");
    // Cross-server war
    L::add<CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer");
    L::add<CrossWarSelectRoom>("CrossWarSelectRoom");
    L::add<CrossWarTroopList>("CrossWarTroopList");
    L::add<CrossWarMilitaryLayer>("CrossWarMilitaryLayer");
    L::add<CrossWarTroopsDetailsLayer>("CrossWarTroopsDetailsLayer");
    L::add<CrossWarPopupNotice>("CrossWarPopupNotice");
    L::add<CrossWarLayer>("CrossWarLayer");
    // Activities and rewards
    L::add<ContinueLayer>("ContinueLayer");
    L::add<InvestLayer>("InvestLayer");
    L::add<ActivityLayer>("ActivityLayer");
    L::add<LimitedOnSale>("LimitedOnSale");
    L::add<FindLayer>("FindLayer");
    L::add<OpenServiceLayer>("OpenServiceLayer");
    L::add<GrandTotalRechargeLayer>("GrandTotalRechargeLayer");
    L::add<DailyBonusLayer>("DailyBonusLayer");
    L::add<CDKeyLayer>("CDKeyLayer");
    L::add<PopGetMonthlyCardReward>("PopGetMonthlyCardReward");
    L::add<PopGetWeeklyCardReward>("PopGetWeeklyCardReward");
    L::add<PopupSlot3X3>("PopupSlot3X3");
    L::add<FirstChargePop>("FirstChargePop");
    L::add<SecondDayLogin>("SecondDayLogin");
    // Shop and recharge
    L::add<BuyCoinLayer>("BuyCoinLayer");
    L::add<ShopLayer>("ShopLayer");
    // VIP
    L::add<VipLayer>("VipLayer");
    L::add<GoldNotEnoughLayer>("GoldNotEnoughLayer");
    // Bag
    L::add<PackageLayer>("PackageLayer");
    L::add<BuyLayer>("BuyLayer");
    L::add<UseResLayer>("UseResLayer");
}

}  // namespace korvane
