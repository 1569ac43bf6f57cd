/*
 * Holds the screen guides' scripts and the code that carries out their steps. layConfig turns a
 * screen's name and height into a list of steps, and a step may carry a string key in call or
 * callBeforeShow. runAction looks such a key up in the table of actions, which open, close or turn
 * the live screens, and framedArea measures the real plots for two of the same keys. The keys are
 * matched as plain strings, so both sides have to be changed together. getBuildlvByName answers
 * with a level for a screen's name, 0 standing for none.
 */
#include "src/features/guide/GuideConfig.h"

#include <functional>
#include <map>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralRecruitLayer.h"
#include "src/features/generals/MilitarySchoolLayer.h"
#include "src/ui/StandInScreen.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"

namespace korvane::GuideConfig {
namespace {

// Horizontal positions are laid out for a width of 640 with its middle at 320; only the height
// varies, and it reaches the steps as top.
constexpr float kRight = 640, kCx = 320;
constexpr float kHudListSeconds = 0.5f;

// Sets the text alone, so the kind, the positions and the keys stay at Step's defaults.
Step dialog(int text) {
    Step s;
    s.str = text;
    return s;
}

// pos is the spot to tap and label the place of the text. Without a call the key stays empty, and
// runAction returns at once on an empty key.
Step click(int text, engine::Vec2 pos, engine::Vec2 label, std::string call = "") {
    Step s;
    s.types = StepKind::GuideClick;
    s.str = text;
    s.pos = pos;
    s.labpos = label;
    s.call = std::move(call);
    return s;
}

// A rectangle given by its centre and size.
Step rectangle(int text, engine::Vec2 centre, engine::Size size, engine::Vec2 label, std::string before = "") {
    Step s;
    s.types = StepKind::GuideRect;
    s.str = text;
    // The origin is the corner with the lowest x and y: a centre of {320, 950} and a size of 400
    // by 250 give an origin of {120, 825}.
    s.rect = engine::Rect{{centre.x - size.width / 2, centre.y - size.height / 2}, size};
    s.labpos = label;
    s.callBeforeShow = std::move(before);
    return s;
}

// Dialogues with consecutive text ids.
void dialogs(std::vector<Step>& list, int first, int last) {
    // Both ends are included, so ids 10 to 12 give three steps. An unrelated text id placed inside
    // such a range would turn up in the talk.
    for (int id = first; id <= last; ++id) list.push_back(dialog(id));
}

std::shared_ptr<ViewBase> liveScreen(const std::string& name) { return LayerManager::live(name); }

// A closed screen is passed over in silence, while an open one that is not a PagedScreen leaves a
// log line. What the page number means is up to the screen: the military school ignores it and
// selects filter 0.
void turnTo(const std::string& name, int page) {
    auto screen = liveScreen(name);
    if (!screen) return;
    if (auto* paged = dynamic_cast<PagedScreen*>(screen.get())) paged->switchToPage(page);
    else engine::log().info("guide: {} has no page {}", name, page);
}

std::shared_ptr<GameWorldLayer> gameWorld() {
    return std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
}

// The outside view at its smallest scale, scrolled to `across` percent from the left and the top.
void showOutSideArea(float across) {
    auto gw = gameWorld();
    if (!gw || !gw->outSideLayer) return;
    // The scale is set before the jump because the percentage refers to the scroll range, and that
    // range changes with the scale.
    gw->outSideLayer->changeToMinScale();
    gw->outSideLayer->scroll().jumpToPercentBothDirection({across, 0});
}

// The screen box of these plots' drawings, clipped to the screen and given a small margin: the plots of one kind
// stand at the ground's far right, where a fixed rectangle would miss them at one screen height or another.
std::optional<engine::Rect> plotsOnScreen(const std::vector<const game_world::OutSideLayer::Plot*>& plots) {
    constexpr float kMargin = 8;
    std::optional<engine::Rect> box;
    for (const auto* plot : plots) {
        // The plot's look is preferred and its button is the fallback. A drawing without a parent
        // is skipped, since the parent is needed to convert its box to screen coordinates.
        const engine::Node* drawing = plot->look ? static_cast<const engine::Node*>(plot->look.get()) : plot->btn.get();
        if (!drawing || !drawing->getParent()) continue;
        const auto local = drawing->getBoundingBox();
        const auto a = drawing->getParent()->convertToWorldSpace(local.origin);
        const auto b = drawing->getParent()->convertToWorldSpace({local.maxX(), local.maxY()});
        // Rebuilt from the smaller coordinates and the absolute distances, so the size stays
        // positive even if the conversion swaps the corners.
        engine::Rect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
        if (!box) {
            box = r;
            continue;
        }
        // Widens the box to take in this plot as well: x 100 to 200 joined with x 180 to 300
        // becomes 100 to 300.
        const float x0 = std::min(box->minX(), r.minX()), y0 = std::min(box->minY(), r.minY());
        const float x1 = std::max(box->maxX(), r.maxX()), y1 = std::max(box->maxY(), r.maxY());
        box = engine::Rect{{x0, y0}, {x1 - x0, y1 - y0}};
    }
    if (!box) return std::nullopt;
    const auto screen = ViewsHelper::screenSize();
    const engine::Rect inner{{kMargin, kMargin}, {screen.width - 2 * kMargin, screen.height - 2 * kMargin}};
    // The box grows by the margin and is then cut to the screen less the same margin. On a screen
    // 640 wide, x 500 to 700 grows to 492 to 708 and is cut to 492 to 632.
    const auto grown = engine::Rect{{box->minX() - kMargin, box->minY() - kMargin},
                                    {box->size.width + 2 * kMargin, box->size.height + 2 * kMargin}};
    if (!grown.intersects(inner)) return std::nullopt;
    const auto seen = grown.intersection(inner);
    // Boxes that merely touch can intersect with no width or height, and such an empty frame
    // counts as nothing on screen.
    if (seen.size.width <= 0 || seen.size.height <= 0) return std::nullopt;
    return seen;
}

std::shared_ptr<generals::GeneralRecruitLayer> recruitScreen() {
    return std::dynamic_pointer_cast<generals::GeneralRecruitLayer>(liveScreen("GeneralRecruitLayer"));
}

// If the first screen has been closed in the meantime, the second one is not opened over whatever
// is there now.
void openWhileOpen(const std::string& open, const std::string& name) {
    if (liveScreen(open)) LayerManager::createLayer(name);
}

// Built once, on the first call. The entries capture nothing and look their screens up each time
// they run, so the table holds no pointer to a layer that has since closed.
const std::map<std::string, std::function<void()>, std::less<>>& actions() {
    static const std::map<std::string, std::function<void()>, std::less<>> table{
        {"CommandLayer_btnSec", [] { turnTo("CommandLayer", 2); }},
        {"ManuFactoryLayer_btnManu", [] { turnTo("ManuFactoryLayer", 2); }},
        {"TankFactoryLayer_btnProduced", [] { turnTo("TankFactoryLayer", 2); }},
        {"TankFactoryLayer_btnClose",
         [] {
             LayerManager::removeLayer("TankFactoryLayer");
             // The talk that follows this step is about planes and the airfield, so the base is
             // scrolled there once the factory no longer covers it.
             if (auto gw = gameWorld(); gw && gw->baseLayer) gw->baseLayer->scrollBuildingToCenter("plane");
         }},
        {"moveOutSideToShowSilliconFactoryArea", [] { showOutSideArea(90); }},
        {"moveOutSideToShowCrystalFactoryArea", [] { showOutSideArea(100); }},
        {"PartsLayer_btnVenture",
         [] {
             if (!liveScreen("PartsLayer")) return;
             LayerManager::createLayer("ChapterLayer");
             // turnTo acts on live screens only, so the chapter screen has to be created before
             // its page is turned.
             turnTo("ChapterLayer", 2);
         }},
        {"EquipLayer_btnEquipHouse", [] { openWhileOpen("EquipLayer", "EquipStorageLayer"); }},
        {"EquipStorageLayer_btnClose", [] { LayerManager::removeLayer("EquipStorageLayer"); }},
        {"EquipLayer_btnClose",
         [] {
             LayerManager::removeLayer("EquipLayer");
             // The next step points at the campaign button, the first of the display's button list.
             auto gw = gameWorld();
             // The scroll is skipped when the world, the home layer or the button list is not
             // there; the equipment screen is closed either way.
             if (auto hud = gw ? std::dynamic_pointer_cast<HomeLayer>(gw->homeLayer) : nullptr; hud && hud->lvBtnView)
                 hud->lvBtnView->scrollToLeft(kHudListSeconds, true);
         }},
        {"EquipLayer_btnPoints", [] { LayerManager::createLayer("ChapterLayer"); }},
        {"EquipLayer_btnLabExplore", [] { turnTo("ChapterLayer", 2); }},
        {"RefitLayer_btnRefit", [] { turnTo("RefitLayer", 2); }},
        {"TechnologyLayer_btnStudy", [] { turnTo("TechnologyLayer", 2); }},
        {"ArenaLayer_btnFormation", [] { turnTo("ArenaLayer", 2); }},
        {"MilitarySchoolLayer_OpenRecruit", [] { openWhileOpen("MilitarySchoolLayer", "GeneralRecruitLayer"); }},
        {"MilitarySchoolLayer_ExitRecruit", [] { LayerManager::removeLayer("GeneralRecruitLayer"); }},
        {"MilitarySchoolLayer_TouchShowAll", [] { turnTo("MilitarySchoolLayer", 1); }},
        {"MilitarySchoolLayer_SelectPayWay",
         [] {
             if (auto r = recruitScreen()) r->guideSetCheckBox2();
         }},
        {"MilitarySchoolLayer_TouchRecruit",
         [] {
             if (auto r = recruitScreen()) r->recruit(1);
         }},
        {"MilitarySchoolLayer_RemoveRecruitResult",
         [] {
             // The result panel is hidden, not removed, so it stays a child of the recruit screen
             // under the same name.
             if (auto r = liveScreen("GeneralRecruitLayer"))
                 if (auto panel = r->getChildByName("RecruitResult")) panel->setVisible(false);
         }},
        {"MilitarySchoolLayer_TouchFirstItem",
         [] {
             auto school = std::dynamic_pointer_cast<generals::MilitarySchoolLayer>(liveScreen("MilitarySchoolLayer"));
             // With no rows there is nothing to open, and the step passes without effect.
             if (!school || !school->list() || school->list()->getItems().empty()) return;
             // Sends the release of a tap straight to the school, which opens the general whose id
             // is tagged on that first row.
             school->touchRow(school->list()->getItem(0), engine::ui::TouchEventType::Ended);
         }},
        {"MilitarySchool_ShutGeneralPropertyLayer",
         [] {
             // The card is looked for by name among the scene's children and taken off its parent
             // directly, not through LayerManager::removeLayer.
             if (auto view = LayerManager::getCurrentScene())
                 if (auto popup = view->getChildByName("GeneralPropertyLayer")) popup->removeFromParent();
         }},
        {"armygroup_openPage2", [] { turnTo("ArmyGroupLayer", 2); }},
        {"LegoinWelfareLayer_switchPage2", [] { turnTo("LegoinWelfareLayer", 2); }},
        {"LegoinInstanceLayer_switchPage2", [] { turnTo("LegoinInstanceLayer", 2); }},
        {"LegoinInstanceLayer_switchPage3", [] { turnTo("LegoinInstanceLayer", 3); }},
    };
    return table;
}

// The level of the building whose instance id the open screen shows; 0 without one.
int openScreenBuildingLevel(const std::string& name) {
    auto screen = liveScreen(name);
    if (!screen) return 0;
    std::optional<int> instId;
    if (auto* building = dynamic_cast<GuideBuildingScreen*>(screen.get())) {
        instId = building->guideInstId();
    } else if (auto* standIn = dynamic_cast<StandInScreen*>(screen.get())) {
        const auto& id = standIn->args()["instId"];
        if (id.isNumber()) instId = id.asInt();
    }
    if (!instId) return 0;
    const auto* record = Player::instance().findBuildingWithInstId(*instId);
    return record ? record->level() : 0;
}

// Each screen's steps, laid out for a screen whose top edge is at `top` (`cy` its middle).
using StepsOf = void (*)(std::vector<Step>& l, float top, float cy);

using ScreenSteps = std::map<std::string_view, StepsOf>;

// The step functions are stored as plain function pointers, so their lambdas cannot capture;
// whatever depends on the screen has to come in through top and cy. The keys are views of string
// literals, which outlive the table.
void addBuildingSteps(ScreenSteps& table) {
    table.insert({
        {"CommandLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::CommanderCommandCentreHeart, txt::guide::UpgradeOpenBuildingFields);
             // On a screen 1136 high the tap lands at {256, 974} and the text at {256, 824}. The
             // action then turns the page, so the two dialogues after it talk over the page the
             // player asked to see.
             l.push_back(
                 click(txt::guide::TapSeeSecretaries, {256, top - 162}, {256, top - 312}, "CommandLayer_btnSec"));
             dialogs(l, txt::guide::SecretariesSpeedUpWork, txt::guide::KnowCommandCentreGood);
         }},
        {"FactoryLayer",
         [](std::vector<Step>& l, float, float) {
             dialogs(l, txt::guide::ResourceFactoriesProduceResources, txt::guide::UpgradeThemProduceEvery);
         }},
        {"ManuFactoryLayer",
         [](std::vector<Step>& l, float top, float) {
             l.push_back(dialog(txt::guide::ItemFactoryBuffItems));
             l.push_back(click(txt::guide::TapSeeMake, {242, top - 162}, {242, top - 312}, "ManuFactoryLayer_btnManu"));
             dialogs(l, txt::guide::PickItemCountMake, txt::guide::ItemsInProductionWait);
         }},
        {"TankFactoryLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::TankFactoryArmyBuilt, txt::guide::HigherFactoryLevelUnlocks);
             l.push_back(click(txt::guide::TapSeeTanksProduce, {243, top - 159}, {243, top - 312},
                               "TankFactoryLayer_btnProduced"));
             dialogs(l, txt::guide::ChooseTankHowMany, txt::guide::ProductionTakesResourcesTime);
             // The close button sits in the upper right corner, at x 595.5 and 58.5 below the top
             // edge. The text is placed by a share of the height instead: 0.8 of 1136 is 908.8.
             l.push_back(click(txt::guide::CloseFactoryReturnBase, {kRight - 44.5f, top - 58.5f}, {kCx, top * 0.8f},
                               "TankFactoryLayer_btnClose"));
             l.push_back(dialog(txt::guide::PlanesGuardBaseAirfield));
         }},
        {"PartsLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::TankPartsMakeEvery, txt::guide::PartsWonInVenture);
             // This spot is measured from the bottom edge, so it stays at y 89 on screens of
             // different heights.
             l.push_back(click(txt::guide::TapGoOnVenture, {141.5f, 89}, {kCx, top * 0.2f}, "PartsLayer_btnVenture"));
             dialogs(l, txt::guide::VentureChaptersGiveParts, txt::guide::ComeBackFitParts);
         }},
        {"EquipLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::EquipmentStrengthensTroopsPositions, txt::guide::SpareEquipmentWaitsIn);
             // From here on the steps form a chain in which one action prepares the screen the
             // next step points at: storage opened, storage closed, equipment closed, campaign
             // opened, page turned. Moving one of them would leave a later step pointing at the
             // wrong screen.
             l.push_back(click(txt::guide::TapOpenEquipmentStorage, {197, top - 482}, {kCx, top * 0.4f},
                               "EquipLayer_btnEquipHouse"));
             dialogs(l, txt::guide::FindEquipmentOwn, txt::guide::StrongEquipmentWinsBattles);
             l.push_back(click(txt::guide::CloseStorage, {kRight - 44.5f, top - 58.5f}, {kCx, top * 0.8f},
                               "EquipStorageLayer_btnClose"));
             l.push_back(click(txt::guide::CloseEquipmentScreen, {kRight - 44.5f, top - 58.5f}, {kCx, top * 0.8f},
                               "EquipLayer_btnClose"));
             // The fixed spot counts on the button list standing at its left end, which the action
             // of the step before sees to.
             l.push_back(click(txt::guide::TapCampaignButton, {210, 45.6f}, {kCx, top * 0.2f}, "EquipLayer_btnPoints"));
             l.push_back(click(txt::guide::TapSeeVentureChapters, {246, top - 163}, {243, top - 312},
                               "EquipLayer_btnLabExplore"));
             dialogs(l, txt::guide::VentureBattlesDropEquipment, txt::guide::WinThemDressTroops);
         }},
        {"RefitLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::RefitFactory, txt::guide::RefittingTurnsTanksStronger);
             l.push_back(click(txt::guide::TapSeeRefitList, {245, top - 161}, {243, top - 312}, "RefitLayer_btnRefit"));
             dialogs(l, txt::guide::ChooseTankHowManyRefit, txt::guide::RefittedTanksFightMuch);
         }},
        {"TechnologyLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::ScienceCentre, txt::guide::ResearchMakesWholeBase);
             l.push_back(
                 click(txt::guide::TapSeeResearchList, {242, top - 163}, {243, top - 312}, "TechnologyLayer_btnStudy"));
             dialogs(l, txt::guide::PickTechnologyResearch, txt::guide::HigherCentreLevelUnlocks);
         }},
        {"ArenaLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::WelcomeArena, txt::guide::RankEarnsPointsRewards);
             l.push_back(click(txt::guide::TapSetArenaFormation, {252, top - 162}, {243, top - 312},
                               "ArenaLayer_btnFormation"));
             dialogs(l, txt::guide::FormationDefendsOthersAttack, txt::guide::SpendPointsInArena);
         }},
    });
}

// Adds to the same table as addBuildingSteps. A map's insert keeps the entry that is already
// there, so a screen named in both functions would keep the steps from the first.
void addSchoolFieldAndLegionSteps(ScreenSteps& table) {
    table.insert({
        {"MilitarySchoolLayer",
         [](std::vector<Step>& l, float top, float cy) {
             l.push_back(dialog(txt::guide::MilitarySchoolTrainsGenerals));
             l.push_back(
                 click(txt::guide::TapRecruitGenerals, {250, 90}, {kCx, 300}, "MilitarySchoolLayer_OpenRecruit"));
             // This step and the three after it act on the recruit screen, although they belong to
             // the school's list. If that screen is gone, their actions do nothing.
             l.push_back(click(txt::guide::ChooseWayPaying, {400, 250}, {kCx, 80}, "MilitarySchoolLayer_SelectPayWay"));
             l.push_back(
                 click(txt::guide::TapRecruitOneGeneral, {150, 100}, {kCx, 250}, "MilitarySchoolLayer_TouchRecruit"));
             l.push_back(
                 click(txt::guide::TapCloseResult, {160, 80}, {kCx, 250}, "MilitarySchoolLayer_RemoveRecruitResult"));
             l.push_back(click(txt::guide::CloseRecruitScreen, {kRight - 45, top - 55}, {kCx - 30, top - 100},
                               "MilitarySchoolLayer_ExitRecruit"));
             // The school answers the page turn with filter 0 and a refresh that draws the first
             // row at once, so the step after this finds a row to tap if a general is held.
             l.push_back(click(txt::guide::TapShowGenerals, {90, top - 180}, {kCx, top - 300},
                               "MilitarySchoolLayer_TouchShowAll"));
             l.push_back(click(txt::guide::TapNewGeneral, {kCx, top - 300}, {kCx, top - 580},
                               "MilitarySchoolLayer_TouchFirstItem"));
             // The steps on the general card are measured from cy, the middle of the screen, not
             // from its top: at a height of 1136 this tap is at {140, 148}. The key is left out,
             // so the step only points at the button.
             l.push_back(click(txt::guide::LevelUpGeneral, {kCx - 180, cy - 420}, {kCx, cy - 200}));
             l.push_back(click(txt::guide::AdvanceGeneral, {kCx + 80, cy - 420}, {kCx, cy - 200}));
             l.push_back(click(txt::guide::CloseGeneralDetails, {kCx + 270, cy + 420}, {kCx, cy + 400},
                               "MilitarySchool_ShutGeneralPropertyLayer"));
             l.push_back(click(txt::guide::GeneralsLeadTroopsBattle, {kCx + 100, 90}, {kCx, 300}));
         }},
        {"OutSide",
         [](std::vector<Step>& l, float top, float cy) {
             dialogs(l, txt::guide::CommanderFieldsOutsideBase, txt::guide::FieldsOpenCommandCentre);
             // The key goes into callBeforeShow here. framedArea knows the same key and can give
             // the plots' real place, while this fixed rectangle is, at a height of 1136, 400 by
             // 250 with its origin at {120, 561}.
             l.push_back(rectangle(20147, {kCx, top - 450}, {400, 250}, {kCx, cy - 300},
                                   "moveOutSideToShowSilliconFactoryArea"));
             l.push_back(dialog(txt::guide::EveryFactoryYieldsResource));
             l.push_back(rectangle(20149, {kCx + 100, top - 600}, {200, 200}, {kCx, top - 900},
                                   "moveOutSideToShowCrystalFactoryArea"));
             l.push_back(dialog(txt::guide::DiamondsRareGuardThem));
             // Without a key there is no scroll and no measured frame. The rectangle is a strip
             // over the full width, from 150 to 70 below the top edge.
             l.push_back(rectangle(20151, {kCx, top - 110}, {640, 80}, {kCx, top - 250}));
         }},
        {"ArmyGroupLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::LegionsAlliancesCommanders, txt::guide::JoinLegionFightSide);
             l.push_back(
                 click(txt::guide::TapCreateOwnLegion, {kCx - 70, top - 160}, {kCx, top - 350}, "armygroup_openPage2"));
             l.push_back(dialog(txt::guide::PickLegionListApply));
         }},
        {"LegoinHallLayer", [](std::vector<Step>& l, float,
                               float) { dialogs(l, txt::guide::LegionHall, txt::guide::StrongerLegionHelpsEvery); }},
        {"LegoinScienceLayer", [](std::vector<Step>& l, float,
                                  float) { dialogs(l, txt::guide::LegionScience, txt::guide::PickResearchHelps); }},
        {"LegoinNewsLayer", [](std::vector<Step>& l, float,
                               float) { dialogs(l, txt::guide::LegionNews, txt::guide::StayInformedCommander); }},
        {"LegoinStoreLayer", [](std::vector<Step>& l, float,
                                float) { dialogs(l, txt::guide::LegionStore, txt::guide::GoodsChangeTimeTime); }},
        {"LegoinWelfareLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::LegionWelfare, txt::guide::HigherLegionLevelsGive);
             l.push_back(click(txt::guide::TapSeeSecondPage, {kCx - 70, top - 160}, {kCx, top - 350},
                               "LegoinWelfareLayer_switchPage2"));
             dialogs(l, txt::guide::LegionLeaderHandsOut, txt::guide::ClaimGiven);
         }},
        {"LegoinInstanceLayer",
         [](std::vector<Step>& l, float top, float) {
             dialogs(l, txt::guide::LegionWarBuilding, txt::guide::LegionJoinsWars);
             l.push_back(click(txt::guide::TapReadWarReports, {kCx - 70, top - 160}, {kCx, top - 350},
                               "LegoinInstanceLayer_switchPage2"));
             l.push_back(dialog(txt::guide::EveryBattleLegionReported));
             // The second tap lies 140 to the right of the first, at x 390 against 250, and turns
             // to page 3 after the earlier one turned to page 2.
             l.push_back(click(txt::guide::TapSeeContributionRanking, {kCx + 70, top - 160}, {kCx, top - 350},
                               "LegoinInstanceLayer_switchPage3"));
             l.push_back(dialog(txt::guide::BestFightersLeadRanking));
         }},
    });
}

// The table is filled once, on first use, and read-only afterwards. It stores functions instead of
// finished steps because the positions depend on the height given to each call.
const ScreenSteps& screenSteps() {
    static const ScreenSteps table = [] {
        ScreenSteps t;
        addBuildingSteps(t);
        addSchoolFieldAndLegionSteps(t);
        return t;
    }();
    return table;
}

}  // namespace

// An unknown name gives nullopt, which a caller can tell from a list without steps. The list is
// built anew on each call and belongs to the caller; for top 1136 the steps get 568 as cy.
std::optional<std::vector<Step>> layConfig(std::string_view name, float top) {
    const auto& table = screenSteps();
    const auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    std::vector<Step> l;
    it->second(l, top, top / 2);
    return l;
}

void runAction(const std::string& key) {
    // Steps without a key are normal, so they pass without the log line that an unknown key gets.
    if (key.empty()) return;
    const auto& table = actions();
    if (auto it = table.find(key); it != table.end()) {
        it->second();
        return;
    }
    // The screens these act on are not built yet; the list goes on.
    engine::log().info("guide: the action {} has nothing to act on", key);
}

// Only measures and does not scroll, so the action with the same key has to run first or the plots
// may still be out of view. The result is nullopt for other keys, without the outside view, or
// when no plot can be seen.
std::optional<engine::Rect> framedArea(const std::string& key) {
    auto gw = gameWorld();
    if (!gw || !gw->outSideLayer) return std::nullopt;
    // These pointers are borrowed from the outside layer and are used only within this call.
    std::vector<const game_world::OutSideLayer::Plot*> plots;
    if (key == "moveOutSideToShowSilliconFactoryArea") {
        for (const auto& plot : gw->outSideLayer->sis()) plots.push_back(&plot);
    } else if (key == "moveOutSideToShowCrystalFactoryArea") {
        plots.push_back(&gw->outSideLayer->gem());
    } else {
        return std::nullopt;
    }
    // The plots open at the player's level; all of them, where they will stand, while none is open yet.
    std::vector<const game_world::OutSideLayer::Plot*> open;
    for (const auto* plot : plots)
        if (plot->btn && plot->btn->isVisible()) open.push_back(plot);
    // With six plots of which two are open, the frame spans those two; with none open it spans all
    // six.
    return plotsOnScreen(open.empty() ? plots : open);
}

int getBuildlvByName(std::string_view name) {
    if (name == "CommandLayer") {
        const auto& info = Player::instance().charInfo;
        if (!info) return 0;
        // Takes the level from the player's data, so the screen itself need not be open. The first
        // building with id 6 decides.
        for (const auto& b : info->buildings().buildings())
            if (b.id() == 6) return b.level();
        return 0;
    }
    // For these screens the level belongs to the very building the open screen shows, found by
    // instance id, so the answer is 0 while the screen is closed.
    if (name == "FactoryLayer" || name == "ManuFactoryLayer" || name == "TankFactoryLayer" || name == "RefitLayer" ||
        name == "TechnologyLayer")
        return openScreenBuildingLevel(std::string(name));
    // No building is looked up for these, and they count as level 1 whatever the player has.
    if (name == "PartsLayer" || name == "EquipLayer" || name == "ArenaLayer" || name == "MilitarySchoolLayer") return 1;
    // Other names give 0, among them the outside view and the legion screens, although layConfig
    // does have steps for them.
    return 0;
}

}  // namespace korvane::GuideConfig
