// The framework's own popups by name: the message box, notices, the speed-up popup, the static info
// windows, and the gain pop-up queue's object.
#include "src/ui/LayerManager.h"
#include "src/ui/NoticeLayer.h"
#include "src/ui/animation/GainPopupQueue.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/ui/dialogs/StaticWindows.h"

namespace korvane {

void registerUiScreens() {
    using L = LayerManager;
    L::add<MessageBox>("Popup11", "Popup11.csb");
    L::registerObject("EmergeController", GainPopupQueue::create());
    L::add<NoticeLayer>("NoticeLayer", "NoticeLayer.csb");
    L::add<SpeedUpPopup>("Popup02", "Popup02.csb");
    L::add<FightListWindow>("Popup06", "Popup06.csb");
    L::add<LevelPowerWindow>("Popup07", "Popup07.csb");
    L::add<CurrentRankWindow>("Popup08", "Popup08.csb");
}

}  // namespace korvane
