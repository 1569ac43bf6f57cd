// The legion welfare area's front door: the welfare page and its popups.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/legion_welfare/LegionWelfareLayer.h"
#include "src/features/legion_welfare/PopupDistributionMember.h"
#include "src/features/legion_welfare/PopupInputDistributeDetail.h"
#include "src/features/legion_welfare/WelfareGiftsPopup.h"
#include "src/features/legion_welfare/WelfareRulesPopup.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerLegionWelfareArea() {
    using L = LayerManager;
    L::add<LegionWelfareLayer>("LegoinWelfareLayer", "LegoinWelfareLayer.csb");
    L::add<WelfareGiftsPopup>("Popup09", "Popup09.csb");
    L::add<WelfareRulesPopup>("Popup10", "Popup10.csb");
    L::add<PopupDistributionMember>("PopupDistributionMember", "PopupDistributionMember.csb");
    L::add<PopupInputDistributeDetail>("PopupInputDistributeDetail", "PopupInputDistributeDetail.csb");
}

}  // namespace korvane
