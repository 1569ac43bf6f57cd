// The activities area's front door: the activity hub, offers, card claims, gift code and growth fund.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/activities/ActivityLayer.h"
#include "src/features/activities/CDKeyLayer.h"
#include "src/features/activities/FirstChargePop.h"
#include "src/features/activities/InvestLayer.h"
#include "src/features/activities/PopGetCardReward.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerActivitiesArea() {
    using L = LayerManager;
    L::add<InvestLayer>("InvestLayer", "InvestLayer.csb");
    L::add<ActivityLayer>("ActivityLayer", "ActivityLayer.csb");
    L::add<CDKeyLayer>("CDKeyLayer", "CDKeyLayer.csb");
    L::add<PopGetMonthlyCardReward>("PopGetMonthlyCardReward", "PopGetMonthlyCardReward.csb");
    L::add<PopGetWeeklyCardReward>("PopGetWeeklyCardReward", "PopGetWeeklyCardReward.csb");
    L::add<FirstChargePop>("FirstChargePop", "FirstChargePop.csb");
    L::add<SecondDayLogin>("SecondDayLogin", "SecondDayLogin.csb");
}

}  // namespace korvane
