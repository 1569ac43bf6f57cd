// The one list of the client's scenes and of every screen and popup by name, each with its layout file.
// wireClient runs it at start-up; features reach each other only through these names.
#include "src/screens.h"


#include "src/app/views/Actions/EmergeController.h"
#include "src/app/views/Activities/ActivityLayer.h"
#include "src/app/views/Activities/CDKeyLayer.h"
#include "src/app/views/Activities/FirstChargePop.h"
#include "src/app/views/Activities/PopGetCardReward.h"
#include "src/app/views/Activities/ContinueLayer.h"
#include "src/app/views/Activities/InvestLayer.h"
#include "src/app/views/Activities/OpenServiceLayer.h"
#include "src/app/views/Activities/DailyBonusLayer.h"
#include "src/app/views/Activities/FindLayer.h"
#include "src/app/views/Activities/PopupSlot3X3.h"
#include "src/app/views/Activities/LimitedOnSale.h"
#include "src/app/views/Activities/GrandTotalRechargeLayer.h"
#include "src/app/views/Arena/ArenaLayer.h"
#include "src/app/views/Arena/ArenaScreens.h"
#include "src/app/views/Buildings/BuildFieldLayer.h"
#include "src/app/views/Buildings/CommandLayer.h"
#include "src/app/views/Buildings/FactoryInfoLayer.h"
#include "src/app/views/Buildings/FactoryLayer.h"
#include "src/app/views/Buildings/ChariotProduceLayer.h"
#include "src/app/views/Buildings/ManuFactoryLayer.h"
#include "src/app/views/Buildings/RefitLayer.h"
#include "src/app/views/Buildings/ResProduceLayer.h"
#include "src/app/views/Buildings/TankFactoryLayer.h"
#include "src/app/views/Buildings/TechInfoLayer.h"
#include "src/app/views/Buildings/TechnologyLayer.h"
#include "src/app/views/Buildings/UpSceretaryLayer.h"
#include "src/app/views/Buildings/WarehouseLayer.h"
#include "src/app/views/Chat/ChatLayer.h"
#include "src/app/views/Chat/ChooseChatLayer.h"
#include "src/app/MyApp.h"
#include "src/app/views/GameWorld/GameWorldLayer.h"
#include "src/app/views/GameWorld/HomeScene.h"
#include "src/app/views/Guide/NoviceAnimationLayer.h"
#include "src/app/views/HomeBoards/BufferLayer.h"
#include "src/app/views/HomeLayer/HomeLayer.h"
#include "src/app/views/LayerManager.h"
#include "src/app/views/Legoin/ArmyGroupLayer.h"
#include "src/app/views/Legoin/LegoinLayer.h"
#include "src/app/views/Legoin/LegoinInfoLayer.h"
#include "src/app/views/Legoin/PopupApprovals.h"
#include "src/app/views/Legoin/PopupGuildEdit.h"
#include "src/app/views/Legoin/PopupGuildPrivilege.h"
#include "src/app/views/Legoin/LegoinHallLayer.h"
#include "src/app/views/Legoin/LegoinScienceLayer.h"
#include "src/app/views/Legoin/LegoinStoreLayer.h"
#include "src/app/views/Legoin/Popup04.h"
#include "src/app/views/Legoin/PopExchange.h"
#include "src/app/views/Legoin/LegoinWelfareLayer.h"
#include "src/app/views/Legoin/Popup09.h"
#include "src/app/views/Legoin/Popup10.h"
#include "src/app/views/Legoin/PopupDistributionMember.h"
#include "src/app/views/Legoin/PopupInputDistributeDetail.h"
#include "src/app/views/Legoin/LegoinNewsLayer.h"
#include "src/app/views/Legoin/AttackFortressLayer.h"
#include "src/app/views/LittleHelper/PopupLittleHelper.h"
#include "src/app/views/Legoin/DominionWar.h"
#include "src/app/views/Legoin/GuildWarLayer.h"
#include "src/app/views/Legoin/LegoinInstanceLayer.h"
// Castle war reports.
#include "src/app/views/Legoin/EmpireBldgReport.h"
#include "src/app/views/Legoin/SuperCastleReportLayer.h"
#include "src/app/views/Mail/MailAttachmentLayer.h"
#include "src/app/views/Mail/MailCheckLayer.h"
#include "src/app/views/Mail/MailComposeLayer.h"
#include "src/app/views/Mail/MailLayer.h"
#include "src/app/views/Mail/CommonReportLayer.h"
#include "src/app/views/Mail/MailPVPBattleReportLayer.h"
#include "src/app/views/Mail/MailReportLayer.h"
#include "src/app/views/Mail/MailSpyReportLayer.h"
#include "src/app/views/MilitarySchool/Screens.h"
#include "src/app/views/Missions/BattleLayer.h"
#include "src/app/views/Missions/ChapterLayer.h"
#include "src/app/views/Missions/Popup05.h"
#include "src/app/views/Missions/PopupSweepResult.h"
#include "src/app/views/Missions/ResultLayer.h"
#include "src/app/views/Missions/SelectMissionLayer.h"
#include "src/app/views/Missions/SelectMissionMenu.h"
#include "src/app/views/Parts/PartsLayer.h"
#include "src/app/views/Parts/PartsWarehouseLayer.h"
#include "src/app/views/PersonalInfo/DecorateLayer.h"
#include "src/app/views/PersonalInfo/FightPowerLayer.h"
#include "src/app/views/PersonalInfo/PersonalInfoLayer.h"
#include "src/app/views/PersonalInfo/PopRename.h"
#include "src/app/views/Popup/StandIns.h"
#include "src/app/views/Popup11.h"
#include "src/app/views/RechargeCenter/BuyCoinLayer.h"
#include "src/app/views/Shop/BuyLayer.h"
#include "src/app/views/Shop/ShopLayer.h"
#include "src/app/views/Task/StandIns.h"
#include "src/app/views/UserPackage/PackageLayer.h"
#include "src/app/views/UserPackage/UseResLayer.h"
#include "src/app/views/Vip/GoldNotEnoughLayer.h"
#include "src/app/views/Vip/VipLayer.h"
#include "src/app/views/army/ArmyDetails.h"
#include "src/app/views/army/ArmyLayer.h"
#include "src/app/views/army/ChooseArmyLayer.h"
#include "src/app/views/crossWar/CrossWarLayer.h"
#include "src/app/views/crossWar/CrossWarMilitaryBaseInfoLayer.h"
#include "src/app/views/crossWar/CrossWarMilitaryLayer.h"
#include "src/app/views/crossWar/CrossWarPopupNotice.h"
#include "src/app/views/crossWar/CrossWarSelectRoom.h"
#include "src/app/views/crossWar/CrossWarTroopList.h"
#include "src/app/views/crossWar/CrossWarTroopsDetailsLayer.h"
#include "src/app/views/equipment/CheckEquipLayer.h"
#include "src/app/views/equipment/EquipLayer.h"
#include "src/app/views/equipment/EquipStorageLayer.h"
#include "src/app/views/equipment/EquipUpgradeLayer.h"
#include "src/app/views/equipment/EquipViewLayer.h"
#include "src/app/views/equipment/PopupEquipmentShardShow.h"
#include "src/app/views/equipment/ReceiveEquipLayer.h"
#include "src/app/views/equipment/ExtractEquipLayer.h"
#include "src/app/views/equipment/SuitLayer.h"
#include "src/app/views/login/AccountLayers.h"
#include "src/app/views/login/AnnouncementLayer.h"
#include "src/app/views/login/CallMeLayer.h"
#include "src/app/views/login/HtmlView.h"
#include "src/app/views/login/InputNameLayer.h"
#include "src/app/views/login/LoginScene.h"
#include "src/app/views/login/SettingLayer.h"
#include "src/app/views/social/RankingLayer.h"
#include "src/app/views/social/SocialPopups.h"
#include "src/app/views/social/SocialityLayer.h"
#include "src/app/views/worldmap/PopupGuildWarNotice.h"
#include "src/app/views/worldmap/PopupSuperCastleIncrease.h"
#include "src/app/views/worldmap/StandIns.h"
#include "src/app/views/Legoin/SuperCastleLayer.h"

namespace korvane {
namespace {

// The mark of a screen built in code.
constexpr const char* kInCode = "";

}  // namespace

// Ties scene names to functions that build them; no scene is created here. The login name is also
// used outside this list, by the SDK facade when it returns the player to the login scene, so it
// cannot be changed here alone.
void registerScenes() {
    // Registered without a check, unlike "HomeScene" below. The function ignores the app it is
    // given and relies on create() alone, with no separate call to show the scene.
    MyApp::registerScene("LoginScene", [](MyApp&) { LoginScene::create(); });
    // A "HomeScene" registered earlier stays in force, so code that supplies its own must do so
    // before this function runs. The default one needs two steps: create() builds it and
    // showWithScene() puts it on display.
    if (!MyApp::hasScene("HomeScene"))
        MyApp::registerScene("HomeScene", [](MyApp&) { GameWorld::HomeScene::create()->showWithScene(); });
}

// Each add ties a view class to a name and a layout file. The name repeats the class name without
// its namespace, but it is plain text: renaming a class does not change it, and the compiler
// cannot find callers that still use an old name. The layout is a separate choice and often
// differs, as with "ChatLayer" on "TalkingLayer.csb" or "BuyCoinLayer" on "GotCoinLayer.csb", so
// never derive one from the other. Each name occurs once in this function; check the whole
// function, not only one group, before adding another.
void registerScreens() {
    // Scenes and screens are registered by this one call, so start-up code that calls
    // registerScreens() need not call registerScenes() as well.
    registerScenes();
    using L = LayerManager;
    // UI framework
    L::add<Popup11>("Popup11", "Popup11.csb");
    // This entry is an object, not a class with a layout: create() runs right here, during
    // registration, so EmergeController must not depend on a scene or screen being open when it is
    // built.
    L::registerObject("EmergeController", EmergeController::create());
    // The numbered popups are spread over the groups by the feature they serve: 02, 06, 07, 08 and
    // 11 stand here, 12 with the world map, 05 with the battles, and 04, 09 and 10 with the
    // legion. Look through all of them before taking a new number.
    L::add<NoticeLayer>("NoticeLayer", "NoticeLayer.csb");
    L::add<Popup02>("Popup02", "Popup02.csb");
    L::add<Popup06>("Popup06", "Popup06.csb");
    L::add<Popup07>("Popup07", "Popup07.csb");
    L::add<Popup08>("Popup08", "Popup08.csb");
    // Login, account and device bridge
    L::add<LoginLayer>("LoginLayer", "LoginLayer.csb");
    L::add<RegisterLayer>("RegisterLayer", "RegisterLayer.csb");
    L::add<OldIDLayer>("OldIDLayer", "OldIDLayer.csb");
    // The layout is "ServerLayer.csb", without the "Choose" of the screen name.
    L::add<ChooseServerLayer>("ChooseServerLayer", "ServerLayer.csb");
    L::add<InputNameLayer>("InputNameLayer", "InputNameLayer.csb");
    // The classes in the settings namespace are registered under their bare names. A class of the
    // same name in another namespace would therefore need a different registered name.
    L::add<settings::SettingLayer>("SettingLayer", "SettingLayer.csb");
    // kInCode stands where the others name a layout file, so this class has to build its nodes
    // itself. The same holds for WebView, GameWorldLayer and NoviceAnimationLayer; a layout file
    // made for one of them has no effect until its entry here names it.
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
            // Stays null when the current scene is not a HomeScene, and HomeLayer is then built
            // with null tips, so its code has to allow for that.
            std::shared_ptr<engine::Node> tips;
            // The scene is looked up each time the function runs, not at registration, when no
            // home scene need exist yet. To get the tip buttons, HomeLayer must be made while the
            // HomeScene is already the current scene and has its tipButtons set; during the login
            // scene the cast gives null.
            if (auto home = std::dynamic_pointer_cast<GameWorld::HomeScene>(LayerManager::getCurrentScene()))
                tips = home->tipButtons;
            // The constructor takes the tips, a value known only when the screen is made. That is
            // why this screen is registered with its own function and not through add, which is
            // given just a class, a name and a layout. The Value passed to the function is not
            // used.
            return std::make_shared<HomeLayer>(tips);
        },
        "MainMenu.csb", "HomeLayer");
    L::add<BufferLayer>("BufferLayer", "BufferLayer.csb");
    // Buildings, research and production
    L::add<WarehouseLayer>("WarehouseLayer", "WarehouseLayer.csb");
    L::add<CommandLayer>("CommandLayer", "CommandLayer.csb");
    // "TechLayer.csb" belongs to this screen and "TechInfoLayer.csb" to TechInfoLayer below; the
    // two are easy to mix up when a layout is edited.
    L::add<TechnologyLayer>("TechnologyLayer", "TechLayer.csb");
    L::add<BuildFieldLayer>("BuildFieldLayer", "BuildFieldLayer.csb");
    // Both factory screens use layouts with building names: FactoryLayer has "BuildingsLayer.csb"
    // and FactoryInfoLayer has "BuildInfoLayer.csb". Neither is the "BuildFieldLayer.csb" of the
    // entry above.
    L::add<FactoryLayer>("FactoryLayer", "BuildingsLayer.csb");
    L::add<FactoryInfoLayer>("FactoryInfoLayer", "BuildInfoLayer.csb");
    // The same spelling appears in the class, the registered name and the layout file. Changing
    // the name means changing the text used by callers too, and changing the layout means renaming
    // the file.
    L::add<UpSceretaryLayer>("UpSceretaryLayer", "UpSceretaryLayer.csb");
    L::add<TechInfoLayer>("TechInfoLayer", "TechInfoLayer.csb");
    // Uses "TankLayer.csb". The tank layouts of the army group, "AdvanceTankLayer.csb" and
    // "TankDetailLayer.csb", belong to other screens.
    L::add<TankFactoryLayer>("TankFactoryLayer", "TankLayer.csb");
    L::add<RefitLayer>("RefitLayer", "RefitLayer.csb");
    // A screen of its own beside FactoryLayer, with its own layout, despite the similar name.
    L::add<ManuFactoryLayer>("ManuFactoryLayer", "ManuFactoryLayer.csb");
    L::add<ResProduceLayer>("ResProduceLayer", "ResProduceLayer.csb");
    L::add<ChariotProduceLayer>("ChariotProduceLayer", "ChariotProduceLayer.csb");
    // Army and troops
    L::add<ArmyLayer>("ArmyLayer", "ArmyLayer.csb");
    // The cross-server war has its own counterpart, CrossWarTroopsDetailsLayer, with a separate
    // class and layout, so a change to this screen's layout does not reach that one.
    L::add<TroopsDetailsLayer>("TroopsDetailsLayer", "TroopsDetailsLayer.csb");
    L::add<AdvanceTankLayer>("AdvanceTankLayer", "AdvanceTankLayer.csb");
    L::add<TankDetailLayer>("TankDetailLayer", "TankDetailLayer.csb");
    L::add<ChooseArmyLayer>("ChooseArmyLayer", "ChooseArmyLayer.csb");
    L::add<EnemyStrikeLayer>("EnemyStrikeLayer", "EnemyStrikeLayer.csb");
    // World map
    L::add<NpcCityLayer>("NpcCityLayer", "NpcCityLayer.csb");
    L::add<TargetInfoLayer>("TargetInfoLayer", "TargetInfoLayer.csb");
    // "SeekNearbyLayer.csb" is shared with AttackFortressLayer in the legion group. Renaming or
    // removing a node in that layout affects both classes, so check both after an edit.
    L::add<NearbyLayer>("NearbyLayer", "SeekNearbyLayer.csb");
    L::add<PlayerScanPop>("PlayerScanPop", "PlayerScanPop.csb");
    L::add<Popup12>("Popup12", "Popup12.csb");
    L::add<PopupSuperCastleIncrease>("PopupSuperCastleIncrease", "PopupSuperCastleIncrease.csb");
    // Only the notice stands in this group; the war screen itself, GuildWarLayer, is registered
    // with the legion.
    L::add<PopupGuildWarNotice>("PopupGuildWarNotice", "PopupGuildWarNotice.csb");
    L::add<PopWorldIntroduce>("PopWorldIntroduce", "PopWorldIntroduce.csb");
    // Battle and campaign
    L::add<ChapterLayer>("ChapterLayer", "ChapterLayer.csb");
    L::add<SelectMissionLayer>("SelectMissionLayer", "SelectMissionLayer.csb");
    L::add<BattleLayer>("BattleLayer", "BattleLayer.csb");
    L::add<Popup05>("Popup05", "Popup05.csb");
    L::add<PopupSweepResult>("PopupSweepResult", "PopupSweepResult.csb");
    L::add<ResultLayer>("ResultLayer", "ResultLayer.csb");
    // SelectMissionMenu and SelectMissionLayer are two screens with two layouts, so a caller has
    // to pick the right ending.
    L::add<SelectMissionMenu>("SelectMissionMenu", "SelectMissionMenu.csb");
    // Arena
    L::add<ArenaReportBox>("ArenaReportBox", "ArenaReportBox.csb");
    L::add<ArenaLayer>("ArenaLayer", "ArenaLayer.csb");
    L::add<PVPExchangeLayer>("PVPExchangeLayer", "PVPExchangeLayer.csb");
    L::add<PVPClaimRewardLayer>("PVPClaimRewardLayer", "PVPClaimRewardLayer.csb");
    // Equipment
    L::add<EquipLayer>("EquipLayer", "ArmyEquipLayer.csb");
    // From here to the end of the group each layout is named after its screen. Only EquipLayer
    // above differs, with "ArmyEquipLayer.csb".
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
    // Not the WarehouseLayer of the buildings group: class, name and layout are all separate.
    L::add<PartsWarehouseLayer>("PartsWarehouseLayer", "PartsWarehouseLayer.csb");
    // Commander
    L::add<PersonalInfoLayer>("PersonalInfoLayer", "PersonalInfoLayer.csb");
    L::add<DecorateLayer>("DecorateLayer", "DecorateLayer.csb");
    L::add<FightPowerLayer>("FightPowerLayer", "FightPowerLayer.csb");
    // The legion has its own rename popup, "PopGuildReName", written with a capital N. Copying the
    // spelling from one name to the other gives a name that is not registered here.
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
    // The layout is "MailCompose.csb", without the "Layer" that ends the screen name.
    L::add<MailComposeLayer>("MailComposeLayer", "MailCompose.csb");
    // The layout name leaves out "Battle": MailPVPBattleReportLayer uses "MailPVPReportLayer.csb".
    // MailReportLayer and CommonReportLayer are separate report screens with layouts of their own.
    L::add<MailPVPBattleReportLayer>("MailPVPBattleReportLayer", "MailPVPReportLayer.csb");
    L::add<CommonReportLayer>("CommonReportLayer", "CommonReportLayer.csb");
    // Chat
    L::add<ChatLayer>("ChatLayer", "TalkingLayer.csb");
    L::add<ChooseChatLayer>("ChooseChatLayer", "ChooseChatLayer.csb");
    // Friends and rankings
    L::add<SocialityLayer>("SocialityLayer", "SocialityLayer.csb");
    L::add<RankingLayer>("RankingLayer", "RankingLayer.csb");
    // Friend requests have their own popup; "PopupApprovals" in the legion group is a different
    // class and layout.
    L::add<PopupFriendApprovals>("PopupFriendApprovals", "PopupFriendApprovals.csb");
    L::add<PopupSocialSearchPlayerResult>("PopupSocialSearchPlayerResult",
           "PopupSocialSearchPlayerResult.csb");
    // Legion, legion wars and castles
    L::add<ArmyGroupLayer>("ArmyGroupLayer", "ArmyGroupLayer.csb");
    L::add<LegoinHallLayer>("LegoinHallLayer", "LegoinHallLayer.csb");
    L::add<LegoinScienceLayer>("LegoinScienceLayer", "LegoinScienceLayer.csb");
    L::add<LegoinWelfareLayer>("LegoinWelfareLayer", "LegoinWelfareLayer.csb");
    L::add<LegoinNewsLayer>("LegoinNewsLayer", "LegoinNewsLayer.csb");
    L::add<LegoinStoreLayer>("LegoinStoreLayer", "LegoinStoreLayer.csb");
    L::add<LegoinInfoLayer>("LegoinInfoLayer", "LegoinInfoLayer.csb");
    L::add<Popup04>("Popup04", "Popup04.csb");
    L::add<Popup09>("Popup09", "Popup09.csb");
    L::add<Popup10>("Popup10", "Popup10.csb");
    L::add<PopGuildReName>("PopGuildReName", "PopGuildReName.csb");
    L::add<PopupApprovals>("PopupApprovals", "PopupApprovals.csb");
    L::add<PopupGuildEdit>("PopupGuildEdit", "PopupGuildEdit.csb");
    L::add<PopupDistributionMember>("PopupDistributionMember", "PopupDistributionMember.csb");
    L::add<PopupInputDistributeDetail>("PopupInputDistributeDetail",
           "PopupInputDistributeDetail.csb");
    L::add<OtherGuildScan>("OtherGuildScan", "OtherGuildScan.csb");
    L::add<PopupGuildPrivilege>("PopupGuildPrivilege", "PopupGuildPrivilege.csb");
    L::add<PopExchange>("PopExchange", "PopExchange.csb");
    L::add<LegoinLayer>("LegoinLayer", "LegoinLayer.csb");
    L::add<FieldTrials>("FieldTrials", "FieldTrials.csb");
    L::add<LegoinInstanceLayer>("LegoinInstanceLayer", "LegoinInstanceLayer.csb");
    L::add<SuperCastleLayer>("SuperCastleLayer", "SuperCastleLayer.csb");
    L::add<SuperCastleReportLayer>("SuperCastleReportLayer", "SuperCastleReportLayer.csb");
    L::add<EmpireBldgReport>("EmpireBldgReport", "EmpireBldgReport.csb");
    L::add<GuildWarLayer>("GuildWarLayer", "GuildWarLayer.csb");
    L::add<DominionWar>("DominionWar", "DominionWar.csb");
    // Uses the same layout file as NearbyLayer in the world map group, so there is no
    // "AttackFortressLayer.csb" in this list. If this screen needs a different look, it needs its
    // own file here, or NearbyLayer changes with it.
    L::add<AttackFortressLayer>("AttackFortressLayer", "SeekNearbyLayer.csb");
    // Cross-server war
    L::add<CrossWarMilitaryBaseInfoLayer>("CrossWarMilitaryBaseInfoLayer", "CrossWarMilitaryBaseInfoLayer.csb");
    L::add<CrossWarSelectRoom>("CrossWarSelectRoom", "CrossWarSelectRoom.csb");
    L::add<CrossWarTroopList>("CrossWarTroopList", "CrossWarTroopList.csb");
    L::add<CrossWarMilitaryLayer>("CrossWarMilitaryLayer", "CrossWarMilitaryLayer.csb");
    // The prefix sets this apart from the army group's TroopsDetailsLayer. Leaving it out of a
    // request asks for the other screen, which is registered as well, so the mistake would not
    // show up as an unknown name.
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
    // Monthly and weekly card rewards are two classes with two layouts, not one screen with a
    // parameter, so a change meant for both has to be made in each layout.
    L::add<PopGetMonthlyCardReward>("PopGetMonthlyCardReward", "PopGetMonthlyCardReward.csb");
    L::add<PopGetWeeklyCardReward>("PopGetWeeklyCardReward", "PopGetWeeklyCardReward.csb");
    L::add<PopupSlot3X3>("PopupSlot3X3", "PopupSlot3X3.csb");
    L::add<FirstChargePop>("FirstChargePop", "FirstChargePop.csb");
    L::add<SecondDayLogin>("SecondDayLogin", "SecondDayLogin.csb");
    // Shop and recharge
    L::add<BuyCoinLayer>("BuyCoinLayer", "GotCoinLayer.csb");
    // The shop and the coin purchase above are separate screens. The coin screen is requested as
    // "BuyCoinLayer", although its layout is "GotCoinLayer.csb".
    L::add<ShopLayer>("ShopLayer", "ShopLayer.csb");
    // VIP
    L::add<VipLayer>("VipLayer", "VipLayer.csb");
    L::add<GoldNotEnoughLayer>("GoldNotEnoughLayer", "GoldNotEnoughLayer.csb");
    // Bag
    L::add<UserPackage::PackageLayer>("PackageLayer", "PackageLayer.csb");
    // Grouped with the bag, although its header lies in the Shop view folder. PackageLayer above
    // is the reverse case of a longer path: its class lies in the UserPackage namespace, but
    // callers ask for plain "PackageLayer".
    L::add<BuyLayer>("BuyLayer", "BuyLayer.csb");
    L::add<UseResLayer>("UseResLayer", "UseResLayer.csb");
}

}  // namespace korvane
