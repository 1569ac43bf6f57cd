// The client's areas, each registering its own scenes, screens and popups in its front door
// (src/features/<area>/<Area>Area.cpp). wireClient runs them at start-up; features reach each other only by
// the names registered there.
#include "src/main/screens.h"

#include "src/ui/LayerManager.h"

namespace korvane {

// Each area's front door.
void registerDominionArea();
// These declarations stand in for the areas' headers, so this code depends on nothing else of an
// area. Each name needs a definition in namespace korvane with this exact signature, or the link
// fails; a new area needs both a declaration here and a row in the table below.
void registerHomeBoardsArea();
void registerArmyArea();
void registerBuildingsArea();
void registerCampaignArea();
void registerEquipmentArea();
void registerGeneralsArea();
void registerBattleArea();
void registerChatArea();
void registerMailArea();
void registerArenaArea();
void registerPartsArea();
void registerCommanderArea();
void registerShopArea();
void registerBagArea();
void registerRechargeArea();
void registerSignInArea();
void registerActivitiesArea();
void registerSlotsArea();
void registerSocialArea();
void registerTasksArea();
void registerWorldMapArea();
void registerCastleWarArea();
void registerCrossWarArea();
void registerGameWorldArea();
void registerHomeArea();
void registerLegionArea();
void registerLegionEconomyArea();
void registerLegionWarArea();
void registerLegionWelfareArea();
void registerLoginArea();
void registerGuideArea();
void registerLittleHelperArea();
void registerSalesArea();
void registerVipArea();

// The table is a function-local static, built on the first call, so the span handed out stays
// valid after the return and each caller sees the same rows. Row order is the order in which the
// areas register.
std::span<const ClientArea> clientAreas() {
    // Bottom first, as the areas stack.
    static const ClientArea areas[] = {
        {"dominion", registerDominionArea},
        {"home_boards", registerHomeBoardsArea},
        {"army", registerArmyArea},
        {"buildings", registerBuildingsArea},
        {"campaign", registerCampaignArea},
        {"equipment", registerEquipmentArea},
        {"generals", registerGeneralsArea},
        {"battle", registerBattleArea},
        {"chat", registerChatArea},
        {"mail", registerMailArea},
        {"arena", registerArenaArea},
        {"parts", registerPartsArea},
        {"commander", registerCommanderArea},
        {"shop", registerShopArea},
        {"bag", registerBagArea},
        {"recharge", registerRechargeArea},
        {"sign_in", registerSignInArea},
        {"activities", registerActivitiesArea},
        {"slots", registerSlotsArea},
        {"social", registerSocialArea},
        {"tasks", registerTasksArea},
        {"world_map", registerWorldMapArea},
        {"castle_war", registerCastleWarArea},
        {"cross_war", registerCrossWarArea},
        {"game_world", registerGameWorldArea},
        {"home", registerHomeArea},
        {"legion", registerLegionArea},
        {"legion_economy", registerLegionEconomyArea},
        {"legion_war", registerLegionWarArea},
        {"legion_welfare", registerLegionWelfareArea},
        {"login", registerLoginArea},
        {"guide", registerGuideArea},
        {"little_helper", registerLittleHelperArea},
        {"sales", registerSalesArea},
        {"vip", registerVipArea},
    };
    // The span takes its length from the array type, so adding or removing a row needs no count to
    // be kept in step.
    return areas;
}

// Keeps no record of having run: a second call would run each registration again.
void registerScreens() {
    // The framework's own screens go in before those of any area.
    registerUiScreens();
    // Walks the table from first row to last, so dominion registers first and vip last. Each
    // pointer is called unchecked, so a row must not leave it null.
    for (const ClientArea& area : clientAreas()) area.registerAll();
}

}  // namespace korvane
