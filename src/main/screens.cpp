// The one list of the client's scenes and of every screen and popup by name, each with its layout file.
// wireClient runs it at start-up; features reach each other only through these names.
#include "src/main/screens.h"


#include "src/ui/animation/GainPopupQueue.h"
#include "src/features/activities/ActivityLayer.h"
#include "src/features/activities/CDKeyLayer.h"
#include "src/features/activities/FirstChargePop.h"
#include "src/features/activities/PopGetCardReward.h"
#include "src/features/sign_in/ContinueLayer.h"
#include "src/features/activities/InvestLayer.h"
#include "src/features/sign_in/OpenServiceLayer.h"
#include "src/features/slots/DailyBonusLayer.h"
#include "src/features/slots/FindLayer.h"
#include "src/features/slots/SlotMachinePopup.h"
#include "src/features/sales/LimitedOnSale.h"
#include "src/features/sales/GrandTotalRechargeLayer.h"
#include "src/features/arena/ArenaLayer.h"
#include "src/features/arena/ArenaScreens.h"
#include "src/features/buildings/BuildFieldLayer.h"
#include "src/features/buildings/CommandLayer.h"
#include "src/features/buildings/FactoryInfoLayer.h"
#include "src/features/buildings/FactoryLayer.h"
#include "src/features/buildings/ChariotProduceLayer.h"
#include "src/features/buildings/ManuFactoryLayer.h"
#include "src/features/buildings/RefitLayer.h"
#include "src/features/buildings/ResProduceLayer.h"
#include "src/features/buildings/TankFactoryLayer.h"
#include "src/features/buildings/TechInfoLayer.h"
#include "src/features/buildings/TechnologyLayer.h"
#include "src/features/buildings/UpSecretaryLayer.h"
#include "src/features/buildings/WarehouseLayer.h"
#include "src/features/chat/ChatLayer.h"
#include "src/features/chat/ChooseChatLayer.h"
#include "src/core/app/MyApp.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/game_world/HomeScene.h"
#include "src/features/guide/NoviceAnimationLayer.h"
#include "src/features/home_boards/BuffListLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionListLayer.h"
#include "src/features/legion/LegionLayer.h"
#include "src/features/legion/LegionInfoLayer.h"
#include "src/features/legion/PopupApprovals.h"
#include "src/features/legion/PopupLegionEdit.h"
#include "src/features/legion/PopupLegionPrivilege.h"
#include "src/features/legion_economy/LegionHallLayer.h"
#include "src/features/legion_economy/LegionScienceLayer.h"
#include "src/features/legion_economy/LegionStoreLayer.h"
#include "src/features/legion_economy/ScienceDonationPopup.h"
#include "src/features/legion_economy/PopExchange.h"
#include "src/features/legion_welfare/LegionWelfareLayer.h"
#include "src/features/legion_welfare/WelfareGiftsPopup.h"
#include "src/features/legion_welfare/WelfareRulesPopup.h"
#include "src/features/legion_welfare/PopupDistributionMember.h"
#include "src/features/legion_welfare/PopupInputDistributeDetail.h"
#include "src/features/legion/LegionNewsLayer.h"
#include "src/features/castle_war/AttackFortressLayer.h"
#include "src/features/little_helper/PopupLittleHelper.h"
#include "src/features/dominion/DominionWar.h"
#include "src/features/legion_war/LegionWarLayer.h"
#include "src/features/legion_war/LegionInstanceLayer.h"
// Castle war reports.
#include "src/features/castle_war/CastleWarReport.h"
#include "src/features/castle_war/SuperCastleReportLayer.h"
#include "src/features/mail/MailAttachmentLayer.h"
#include "src/features/mail/MailCheckLayer.h"
#include "src/features/mail/MailComposeLayer.h"
#include "src/features/mail/MailLayer.h"
#include "src/features/mail/CommonReportLayer.h"
#include "src/features/mail/MailPVPBattleReportLayer.h"
#include "src/features/mail/MailReportLayer.h"
#include "src/features/mail/MailSpyReportLayer.h"
#include "src/features/generals/GeneralScreens.h"
#include "src/features/battle/BattleLayer.h"
#include "src/features/campaign/ChapterLayer.h"
#include "src/features/campaign/MissionInfoPopup.h"
#include "src/features/campaign/PopupSweepResult.h"
#include "src/features/battle/ResultLayer.h"
#include "src/features/campaign/SelectMissionLayer.h"
#include "src/features/campaign/SelectMissionMenu.h"
#include "src/features/parts/PartsLayer.h"
#include "src/features/parts/PartsWarehouseLayer.h"
#include "src/features/commander/DecorateLayer.h"
#include "src/features/commander/FightPowerLayer.h"
#include "src/features/commander/PersonalInfoLayer.h"
#include "src/features/commander/PopRename.h"
#include "src/ui/dialogs/DialogScreens.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/recharge/BuyCoinLayer.h"
#include "src/features/shop/BuyLayer.h"
#include "src/features/shop/ShopLayer.h"
#include "src/features/tasks/TaskScreens.h"
#include "src/features/bag/BagLayer.h"
#include "src/features/bag/UseResLayer.h"
#include "src/features/vip/GoldNotEnoughLayer.h"
#include "src/features/vip/VipLayer.h"
#include "src/features/army/ArmyDetails.h"
#include "src/features/army/ArmyLayer.h"
#include "src/features/army/ChooseArmyLayer.h"
#include "src/features/cross_war/CrossWarLayer.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/features/cross_war/CrossWarMilitaryLayer.h"
#include "src/features/cross_war/CrossWarPopupNotice.h"
#include "src/features/cross_war/CrossWarSelectRoom.h"
#include "src/features/cross_war/CrossWarTroopList.h"
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"
#include "src/features/equipment/CheckEquipLayer.h"
#include "src/features/equipment/EquipLayer.h"
#include "src/features/equipment/EquipStorageLayer.h"
#include "src/features/equipment/EquipUpgradeLayer.h"
#include "src/features/equipment/EquipViewLayer.h"
#include "src/features/equipment/PopupEquipmentShardShow.h"
#include "src/features/equipment/ReceiveEquipLayer.h"
#include "src/features/equipment/ExtractEquipLayer.h"
#include "src/features/equipment/SuitLayer.h"
#include "src/features/login/AccountLayers.h"
#include "src/features/login/AnnouncementLayer.h"
#include "src/features/login/CallMeLayer.h"
#include "src/features/login/HtmlView.h"
#include "src/features/login/InputNameLayer.h"
#include "src/features/login/LoginScene.h"
#include "src/features/login/SettingLayer.h"
#include "src/features/social/RankingLayer.h"
#include "src/features/social/SocialPopups.h"
#include "src/features/social/SocialityLayer.h"
#include "src/features/world_map/PopupLegionWarNotice.h"
#include "src/features/world_map/PopupSuperCastleIncrease.h"
#include "src/features/world_map/WorldMapScreens.h"
#include "src/features/castle_war/SuperCastleLayer.h"

namespace korvane {
namespace {

// The mark of a screen built in code.
constexpr const char* kInCode = "";

}  // namespace

void registerScenes() {
    MyApp::registerScene("LoginScene", [](MyApp&) { LoginScene::create(); });
    if (!MyApp::hasScene("HomeScene"))
        MyApp::registerScene("HomeScene", [](MyApp&) { game_world::HomeScene::create()->showWithScene(); });
}

void registerScreens() {
    registerScenes();
    using L = LayerManager;
    // UI framework
    L::add<MessageBox>("Popup11", "Popup11.csb");
    L::registerObject("EmergeController", GainPopupQueue::create());
    L::add<NoticeLayer>("NoticeLayer", "NoticeLayer.csb");
    L::add<SpeedUpPopup>("Popup02", "Popup02.csb");
    L::add<FightListWindow>("Popup06", "Popup06.csb");
    L::add<LevelPowerWindow>("Popup07", "Popup07.csb");
    L::add<CurrentRankWindow>("Popup08", "Popup08.csb");
    // Login, account and device bridge
    L::add<LoginLayer>("LoginLayer", "LoginLayer.csb");
    L::add<RegisterLayer>("RegisterLayer", "RegisterLayer.csb");
    L::add<OldIDLayer>("OldIDLayer", "OldIDLayer.csb");
    L::add<ChooseServerLayer>("ChooseServerLayer", "ServerLayer.csb");
    L::add<InputNameLayer>("InputNameLayer", "InputNameLayer.csb");
    L::add<settings::SettingLayer>("SettingLayer", "SettingLayer.csb");
    L::add<settings::HtmlView>("HtmlView", kInCode);
    L::add<settings::WebView>("WebView", kInCode);
    L::add<settings::CallMeLayer>("CallMeLayer", "CallMeLayer.csb");
    L::add<settings::AnnouncementLayer>("AnnouncementLayer", "AnnouncementLayer.csb");
    // Main screen and base scenes
    L::add<GameWorldLayer>("GameWorldLayer", kInCode);
    // The heads-up display, made by the game-world container beside the main scene's tip buttons.
    L::registerScreen(
        "HomeLayer",
        [](const engine::Value&) -> std::shared_ptr<ViewBase> {
            std::shared_ptr<engine::Node> tips;
            if (auto home = std::dynamic_pointer_cast<game_world::HomeScene>(LayerManager::getCurrentScene()))
                tips = home->tipButtons;
            return std::make_shared<HomeLayer>(tips);
        },
        "MainMenu.csb", "HomeLayer");
    L::add<BuffListLayer>("BufferLayer", "BufferLayer.csb");
    // Buildings, research and production
    L::add<WarehouseLayer>("WarehouseLayer", "WarehouseLayer.csb");
    L::add<CommandLayer>("CommandLayer", "CommandLayer.csb");
    L::add<TechnologyLayer>("TechnologyLayer", "TechLayer.csb");
    L::add<BuildFieldLayer>("BuildFieldLayer", "BuildFieldLayer.csb");
    L::add<FactoryLayer>("FactoryLayer", "BuildingsLayer.csb");
    L::add<FactoryInfoLayer>("FactoryInfoLayer", "BuildInfoLayer.csb");
    L::add<UpSecretaryLayer>("UpSceretaryLayer", "UpSceretaryLayer.csb");
    L::add<TechInfoLayer>("TechInfoLayer", "TechInfoLayer.csb");
    L::add<TankFactoryLayer>("TankFactoryLayer", "TankLayer.csb");
    L::add<RefitLayer>("RefitLayer", "RefitLayer.csb");
    L::add<ManuFactoryLayer>("ManuFactoryLayer", "ManuFactoryLayer.csb");
    L::add<ResProduceLayer>("ResProduceLayer", "ResProduceLayer.csb");
    L::add<ChariotProduceLayer>("ChariotProduceLayer", "ChariotProduceLayer.csb");
    // Army and troops
    L::add<ArmyLayer>("ArmyLayer", "ArmyLayer.csb");
    L::add<TroopsDetailsLayer>("TroopsDetailsLayer", "TroopsDetailsLayer.csb");
    L::add<AdvanceTankLayer>("AdvanceTankLayer", "AdvanceTankLayer.csb");
    L::add<TankDetailLayer>("TankDetailLayer", "TankDetailLayer.csb");
    L::add<ChooseArmyLayer>("ChooseArmyLayer", "ChooseArmyLayer.csb");
    L::add<EnemyStrikeLayer>("EnemyStrikeLayer", "EnemyStrikeLayer.csb");
    // World map
    L::add<NpcCityLayer>("NpcCityLayer", "NpcCityLayer.csb");
    L::add<TargetInfoLayer>("TargetInfoLayer", "TargetInfoLayer.csb");
    L::add<NearbyLayer>("NearbyLayer", "SeekNearbyLayer.csb");
    L::add<PlayerScanPop>("PlayerScanPop", "PlayerScanPop.csb");
    L::add<BookmarkPopup>("Popup12", "Popup12.csb");
    L::add<PopupSuperCastleIncrease>("PopupSuperCastleIncrease", "PopupSuperCastleIncrease.csb");
    L::add<PopupLegionWarNotice>("PopupGuildWarNotice", "PopupGuildWarNotice.csb");
    L::add<PopWorldIntroduce>("PopWorldIntroduce", "PopWorldIntroduce.csb");
    // Battle and campaign
    L::add<ChapterLayer>("ChapterLayer", "ChapterLayer.csb");
    L::add<SelectMissionLayer>("SelectMissionLayer", "SelectMissionLayer.csb");
    L::add<BattleLayer>("BattleLayer", "BattleLayer.csb");
    L::add<MissionInfoPopup>("Popup05", "Popup05.csb");
    L::add<PopupSweepResult>("PopupSweepResult", "PopupSweepResult.csb");
    L::add<ResultLayer>("ResultLayer", "ResultLayer.csb");
    L::add<SelectMissionMenu>("SelectMissionMenu", "SelectMissionMenu.csb");
    // Arena
    L::add<ArenaReportBox>("ArenaReportBox", "ArenaReportBox.csb");
    L::add<ArenaLayer>("ArenaLayer", "ArenaLayer.csb");
    L::add<PVPExchangeLayer>("PVPExchangeLayer", "PVPExchangeLayer.csb");
    L::add<PVPClaimRewardLayer>("PVPClaimRewardLayer", "PVPClaimRewardLayer.csb");
    // Equipment
    L::add<EquipLayer>("EquipLayer", "ArmyEquipLayer.csb");
    L::add<EquipStorageLayer>("EquipStorageLayer", "EquipStorageLayer.csb");
    L::add<EquipViewLayer>("EquipViewLayer", "EquipViewLayer.csb");
    L::add<EquipUpgradeLayer>("EquipUpgradeLayer", "EquipUpgradeLayer.csb");
    L::add<ReceiveEquipLayer>("ReceiveEquipLayer", "ReceiveEquipLayer.csb");
    L::add<ExtractEquipLayer>("ExtractEquipLayer", "ExtractEquipLayer.csb");
    L::add<CheckEquipLayer>("CheckEquipLayer", "CheckEquipLayer.csb");
    L::add<SuitLayer>("SuitLayer", "SuitLayer.csb");
    L::add<PopupEquipmentShardShow>("PopupEquipmentShardShow", "PopupEquipmentShardShow.csb");
    // Tank parts
    L::add<PartsLayer>("PartsLayer", "PartsLayer.csb");
    L::add<PartsWarehouseLayer>("PartsWarehouseLayer", "PartsWarehouseLayer.csb");
    // Commander
    L::add<PersonalInfoLayer>("PersonalInfoLayer", "PersonalInfoLayer.csb");
    L::add<DecorateLayer>("DecorateLayer", "DecorateLayer.csb");
    L::add<FightPowerLayer>("FightPowerLayer", "FightPowerLayer.csb");
    L::add<PopRename>("PopRename", "PopRename.csb");
    // Generals
    L::add<MilitarySchoolLayer>("MilitarySchoolLayer", "MilitarySchoolLayer.csb");
    L::add<GeneralBookLayer>("GeneralBookLayer", "GeneralBookLayer.csb");
    L::add<GeneralRecruitLayer>("GeneralRecruitLayer", "GeneralRecruitLayer.csb");
    L::add<GeneralAdvancedLayer>("GeneralAdvancedLayer", "GeneralAdvancedLayer.csb");
    L::add<GeneralLevelUpLayer>("GeneralLevelUpLayer", "GeneralLevelUpLayer.csb");
    L::add<GeneralPropertyLayer>("GeneralPropertyLayer", "GeneralPropertyLayer.csb");
    // Tutorial
    L::add<NoviceAnimationLayer>("NoviceAnimationLayer", kInCode);
    // Tasks
    L::add<TaskLayer>("TaskLayer", "TaskLayer.csb");
    L::add<StoryTaskLayer>("StoryTaskLayer", "StoryTaskLayer.csb");
    L::add<StoryRewardLayer>("StoryRewardLayer", "");
    // Little helper
    L::add<PopupLittleHelper>("PopupLittleHelper", "PopupLittleHelper.csb");
    // Mail and reports
    L::add<MailLayer>("MailLayer", "MailLayer.csb");
    L::add<MailCheckLayer>("MailCheckLayer", "MailCheckLayer.csb");
    L::add<MailReportLayer>("MailReportLayer", "MailReportLayer.csb");
    L::add<MailAttachmentLayer>("MailAttachmentLayer", "MailAttachmentLayer.csb");
    L::add<MailSpyReportLayer>("MailSpyReportLayer", "MailSpyReportLayer.csb");
    L::add<MailComposeLayer>("MailComposeLayer", "MailCompose.csb");
    L::add<MailPVPBattleReportLayer>("MailPVPBattleReportLayer", "MailPVPReportLayer.csb");
    L::add<CommonReportLayer>("CommonReportLayer", "CommonReportLayer.csb");
    // Chat
    L::add<ChatLayer>("ChatLayer", "TalkingLayer.csb");
    L::add<ChooseChatLayer>("ChooseChatLayer", "ChooseChatLayer.csb");
    // Friends and rankings
    L::add<SocialityLayer>("SocialityLayer", "SocialityLayer.csb");
    L::add<RankingLayer>("RankingLayer", "RankingLayer.csb");
    L::add<PopupFriendApprovals>("PopupFriendApprovals", "PopupFriendApprovals.csb");
    L::add<PopupSocialSearchPlayerResult>("PopupSocialSearchPlayerResult",
           "PopupSocialSearchPlayerResult.csb");
    // Legion, legion wars and castles
    L::add<LegionListLayer>("ArmyGroupLayer", "ArmyGroupLayer.csb");
    L::add<LegionHallLayer>("LegoinHallLayer", "LegoinHallLayer.csb");
    L::add<LegionScienceLayer>("LegoinScienceLayer", "LegoinScienceLayer.csb");
    L::add<LegionWelfareLayer>("LegoinWelfareLayer", "LegoinWelfareLayer.csb");
    L::add<LegionNewsLayer>("LegoinNewsLayer", "LegoinNewsLayer.csb");
    L::add<LegionStoreLayer>("LegoinStoreLayer", "LegoinStoreLayer.csb");
    L::add<LegionInfoLayer>("LegoinInfoLayer", "LegoinInfoLayer.csb");
    L::add<ScienceDonationPopup>("Popup04", "Popup04.csb");
    L::add<WelfareGiftsPopup>("Popup09", "Popup09.csb");
    L::add<WelfareRulesPopup>("Popup10", "Popup10.csb");
    L::add<PopLegionRename>("PopGuildReName", "PopGuildReName.csb");
    L::add<PopupApprovals>("PopupApprovals", "PopupApprovals.csb");
    L::add<PopupLegionEdit>("PopupGuildEdit", "PopupGuildEdit.csb");
    L::add<PopupDistributionMember>("PopupDistributionMember", "PopupDistributionMember.csb");
    L::add<PopupInputDistributeDetail>("PopupInputDistributeDetail",
           "PopupInputDistributeDetail.csb");
    L::add<OtherLegionScan>("OtherGuildScan", "OtherGuildScan.csb");
    L::add<PopupLegionPrivilege>("PopupGuildPrivilege", "PopupGuildPrivilege.csb");
    L::add<PopExchange>("PopExchange", "PopExchange.csb");
    L::add<LegionLayer>("LegoinLayer", "LegoinLayer.csb");
    L::add<FieldTrials>("FieldTrials", "FieldTrials.csb");
    L::add<LegionInstanceLayer>("LegoinInstanceLayer", "LegoinInstanceLayer.csb");
    L::add<SuperCastleLayer>("SuperCastleLayer", "SuperCastleLayer.csb");
    L::add<SuperCastleReportLayer>("SuperCastleReportLayer", "SuperCastleReportLayer.csb");
    L::add<CastleWarReport>("EmpireBldgReport", "EmpireBldgReport.csb");
    L::add<LegionWarLayer>("GuildWarLayer", "GuildWarLayer.csb");
    L::add<DominionWar>("DominionWar", "DominionWar.csb");
    L::add<AttackFortressLayer>("AttackFortressLayer", "SeekNearbyLayer.csb");
    // Cross-server war
    L::add<CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer", "CrossWarMilitaryBaseInfoLayer.csb");
    L::add<CrossWarSelectRoom>("CrossWarSelectRoom", "CrossWarSelectRoom.csb");
    L::add<CrossWarTroopList>("CrossWarTroopList", "CrossWarTroopList.csb");
    L::add<CrossWarMilitaryLayer>("CrossWarMilitaryLayer", "CrossWarMilitaryLayer.csb");
    L::add<CrossWarTroopsDetailsLayer>("CrossWarTroopsDetailsLayer", "CrossWarTroopsDetailsLayer.csb");
    L::add<CrossWarPopupNotice>("CrossWarPopupNotice", "CrossWarPopupNotice.csb");
    L::add<CrossWarLayer>("CrossWarLayer", "CrossWarLayer.csb");
    // Activities and rewards
    L::add<ContinueLayer>("ContinueLayer", "ContinueLayer.csb");
    L::add<InvestLayer>("InvestLayer", "InvestLayer.csb");
    L::add<ActivityLayer>("ActivityLayer", "ActivityLayer.csb");
    L::add<LimitedOnSale>("LimitedOnSale", "LimitedOnSale.csb");
    L::add<FindLayer>("FindLayer", "FindLayer.csb");
    L::add<OpenServiceLayer>("OpenServiceLayer", "OpenServiceLayer.csb");
    L::add<GrandTotalRechargeLayer>("GrandTotalRechargeLayer", "GrandTotalRechargeLayer.csb");
    L::add<DailyBonusLayer>("DailyBonusLayer", "DailyBonusLayer.csb");
    L::add<CDKeyLayer>("CDKeyLayer", "CDKeyLayer.csb");
    L::add<PopGetMonthlyCardReward>("PopGetMonthlyCardReward", "PopGetMonthlyCardReward.csb");
    L::add<PopGetWeeklyCardReward>("PopGetWeeklyCardReward", "PopGetWeeklyCardReward.csb");
    L::add<SlotMachinePopup>("PopupSlot3X3", "PopupSlot3X3.csb");
    L::add<FirstChargePop>("FirstChargePop", "FirstChargePop.csb");
    L::add<SecondDayLogin>("SecondDayLogin", "SecondDayLogin.csb");
    // Shop and recharge
    L::add<BuyCoinLayer>("BuyCoinLayer", "GotCoinLayer.csb");
    L::add<ShopLayer>("ShopLayer", "ShopLayer.csb");
    // VIP
    L::add<VipLayer>("VipLayer", "VipLayer.csb");
    L::add<GoldNotEnoughLayer>("GoldNotEnoughLayer", "GoldNotEnoughLayer.csb");
    // Bag
    L::add<bag::BagLayer>("PackageLayer", "PackageLayer.csb");
    L::add<BuyLayer>("BuyLayer", "BuyLayer.csb");
    L::add<UseResLayer>("UseResLayer", "UseResLayer.csb");
}

}  // namespace korvane
