/*
 * Turns a quest's condition number into a jump to the place where the quest is done. The entry
 * point picks one or both of two switch tables, whose entries open a screen, change the scene or
 * show a notice. True means the number has an entry, even if nothing opened. The daily table hands
 * several numbers to the ordinary one, so a change there reaches both. The caller decides which
 * window closes afterwards and, for some entries, which variant runs; the quest's row matters to
 * only a few entries.
 */
#include "src/features/tasks/TaskGo.h"

#include <string>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/features/tasks/TaskRules.h"
#include "src/core/model/Player.h"

namespace korvane::TaskGo {
namespace {

using engine::Value;

void closeCaller(Caller caller) {
    if (caller == Caller::TaskScreen) LayerManager::removeLayer("TaskLayer");
    if (caller == Caller::StoryWindow) LayerManager::removeLayer("StoryTaskLayer");
}

void notice(int text) { LayerManager::createNotice(LayerManager::Notice(TT(text))); }

// Opens the screen on `page` (0: its first) unless it is already on the stack.
void openIfNot(const std::string& name, int page = 0, const Value& args = Value::record({})) {
    // A screen already showing stays as it is: neither the requested page nor the arguments are
    // applied to it.
    if (LayerManager::isShowing(name)) return;
    if (page > 0) openOnPage(name, page, args);
    else LayerManager::createLayer(name, nullptr, args);
}

// Here id is the building type, the value compared with 8 for a tank factory and with the type in
// a story condition; instId and posId are handed over separately.
Value buildingArgs(const proto::BuildingProto& b) {
    return Value::record({{"level", Value(b.level())},
                          {"instId", Value(b.instid())},
                          {"posId", Value(b.positionid())},
                          {"id", Value(b.id())}});
}

// The bar accepts a building of type 8 at any level, while the other callers need one above level
// 0. So a lone factory at level 0 brings the build notice from the task screen but passes the test
// from the bar. If the chooser then returns none, nothing opens.
void tankFactory(Caller caller) {
    const auto& info = Player::instance().charInfo;
    if (info) {
        const bool bar = caller == Caller::Bar;
        const bool any = bar ? std::any_of(info->buildings().buildings().begin(), info->buildings().buildings().end(),
                                           [](const auto& b) { return b.id() == 8; })
                             : std::any_of(info->buildings().buildings().begin(), info->buildings().buildings().end(),
                                           [](const auto& b) { return b.id() == 8 && b.level() > 0; });
        if (!any) notice(txt::task::BuildTankFactoryFirst);
        else if (const auto f = TaskRules::chooseTankFactory(*info, bar))
            openOnPage("TankFactoryLayer", 2, buildingArgs(*f));
    }
    // Only the story window closes here, and it does so even when just the notice was shown. The
    // task screen is left to its own code.
    if (caller == Caller::StoryWindow) closeCaller(caller);
}

// The scene change comes first because the list is attached to whatever scene is current
// afterwards. A list already there is made visible again instead of adding a second one.
void nearby() {
    LayerManager::changeScene(SceneType::kWorld);
    auto scene = LayerManager::getCurrentScene();
    if (!scene) return;
    if (auto existing = scene->getChildByName("NearbyLayer")) {
        existing->setVisible(true);
        return;
    }
    if (auto list = LayerManager::makeScreen("NearbyLayer")) {
        // The lookup above finds the list by this name on the next call; without it each call
        // would add another list.
        list->setName("NearbyLayer");
        scene->addChild(list, LayerManager::kModalZOrder);
    }
}

// The building type named by a story condition ("103:<type>,..."); none for an ordinary quest's row.
std::optional<int> conditionBuildingType(const nlohmann::json& row) {
    const auto cond = row.value("storyQuestCompleteCond", std::string());
    const auto colon = cond.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // Takes the text between the colon and the next comma: "103:4,2" gives "4". With no comma the
    // length comes out huge and substr stops at the end of the string, so "103:4" also gives "4".
    const auto text = cond.substr(colon + 1, cond.find(',', colon + 1) - colon - 1);
    return TaskRules::conditionNumber(text);
}

// True means the number was handled here, false that this table has no entry. Run uses that to
// decide whether to try the daily table.
bool ordinary(int number, Caller caller, const nlohmann::json& row) {
    const bool bar = caller == Caller::Bar;
    switch (number) {
        case 3:
        case 6: openIfNot("PersonalInfoLayer", 1); return true;
        case 4:
            // With the chapter screen already on the stack nothing is done, and the caller's
            // window stays open too.
            if (LayerManager::isShowing("ChapterLayer")) return true;
            LayerManager::createLayer("ChapterLayer", nullptr, Value::record({}));
            closeCaller(caller);
            return true;
        case 12:
        case 13:
            LayerManager::changeScene(SceneType::kWorld);
            closeCaller(caller);
            return true;
        case 14: tankFactory(caller); return true;
        case 101:
        case 202:
        case 203:
        case 205:
            LayerManager::changeScene(SceneType::kOutSide);
            closeCaller(caller);
            return true;
        // A story condition naming a building type from 1 to 5 that the player does not own leads
        // to the outside scene with all layers removed. Otherwise page 3 of the info screen opens.
        // For "103:3,1", having no type 3 building goes outside, while owning one, even at level
        // 0, opens the page. The bar does not read the type, so it takes the second way.
        case 103: {
            const auto type = bar ? std::nullopt : conditionBuildingType(row);
            const auto* info = Player::instance().charInfo.get();
            const bool owned = info && type &&
                               std::any_of(info->buildings().buildings().begin(), info->buildings().buildings().end(),
                                           [&](const auto& b) { return b.id() == *type; });
            if (type && *type >= 1 && *type <= 5 && !owned) {
                LayerManager::removeAllLayers();
                LayerManager::changeScene(SceneType::kOutSide);
            } else {
                openIfNot("PersonalInfoLayer", 3);
            }
            closeCaller(caller);
            return true;
        }
        default: return false;
    }
}

bool daily(int number, Caller caller, const nlohmann::json& row) {
    const bool bar = caller == Caller::Bar;
    const auto* info = Player::instance().charInfo.get();
    const bool legion = info && TaskRules::inLegion(*info);
    // Like ordinary entry 4, but lands on page 2. The caller closes only when the chapter screen
    // was really opened by this call.
    auto chapterPage2 = [&] {
        if (LayerManager::isShowing("ChapterLayer")) return;
        openOnPage("ChapterLayer", 2, Value::record({}));
        closeCaller(caller);
    };
    switch (number) {
        case 901: openIfNot("PersonalInfoLayer", 3); return true;
        case 902: {
            if (LayerManager::isShowing("TechnologyLayer")) return true;
            // Uses the first building of type 7. Having none still counts as handled, so the
            // result is true although nothing opens.
            const auto centres = Player::instance().findBuildingsWithTypeId(7);
            if (centres.empty() || !centres.front()) return true;
            const auto& c = *centres.front();
            // From the bar, a centre at level 0 opens the screen without a page and adds a notice.
            // The other callers go to page 2 at any level and pass the building's data along.
            if (bar) {
                if (c.level() > 0) {
                    openOnPage("TechnologyLayer", 2, Value::record({}));
                } else {
                    LayerManager::createLayer("TechnologyLayer", nullptr, Value::record({}));
                    notice(txt::task::BuildUpScienceCentre);
                }
            } else {
                openOnPage("TechnologyLayer", 2, buildingArgs(c));
            }
            return true;
        }
        case 903:
            closeCaller(caller);
            nearby();
            return true;
        // The conditional covers the whole test: page 2 needs a row with storyChapter and a caller
        // other than the bar. Otherwise the 0 opens the screen on its first page.
        case 904: openIfNot("PackageLayer", row.contains("storyChapter") && !bar ? 2 : 0); return true;
        // Shared with ordinary entry 14, including its rule for closing the caller. Entries 907,
        // 910, 919 and 924 borrow in the same way from 4, 13, 6 and 3.
        case 905: return ordinary(14, caller, row);
        case 906: openIfNot("ArmyLayer", 3); return true;
        case 907: return ordinary(4, caller, row);
        case 908:
        case 909: chapterPage2(); return true;
        case 910: return ordinary(13, caller, row);
        case 911: openIfNot("ArenaLayer"); return true;
        case 912: openIfNot("GeneralRecruitLayer"); return true;
        case 913: openIfNot("MilitarySchoolLayer"); return true;
        case 914: openIfNot("PartsWarehouseLayer"); return true;
        case 915: openIfNot("PartsLayer"); return true;
        case 916: openIfNot("EquipLayer"); return true;
        case 917: openIfNot("ExtractEquipLayer"); return true;
        case 918: openIfNot("PersonalInfoLayer", 2); return true;
        case 919: return ordinary(6, caller, row);
        case 920: openIfNot("BuyCoinLayer"); return true;
        // Without a legion the bar only shows a notice, while the other callers are taken to
        // ArmyGroupLayer.
        case 921:
            if (legion) openIfNot("LegoinHallLayer", 0, Value());
            else if (bar) notice(txt::task::JoinLegionFirst);
            else LayerManager::createLayer("ArmyGroupLayer");
            return true;
        case 922:
        case 923:
            // Unlike entry 921, a player without a legion gets the notice from every caller. The
            // result is still true.
            if (!legion) notice(txt::task::JoinLegionFirst);
            else openIfNot(number == 922 ? "LegoinScienceLayer" : "LegoinWelfareLayer", 0, Value());
            return true;
        case 924: return ordinary(3, caller, row);
        default: return false;
    }
}

}  // namespace

// Story and Bar try the ordinary table first, and the short circuit keeps the daily one from
// running after a match. The two tables share no number, the ordinary ones ending at 205 and the
// daily ones starting at 901, so at most one entry applies.
bool run(Table table, int number, Caller caller, const nlohmann::json& row) {
    switch (table) {
        case Table::Ordinary: return ordinary(number, caller, row);
        case Table::Daily: return daily(number, caller, row);
        case Table::Story:
        case Table::Bar: return ordinary(number, caller, row) || daily(number, caller, row);
    }
    // Reached only if the table holds a value outside the enum.
    return false;
}

}  // namespace korvane::TaskGo
