#pragma once
// Generic dialogs: the speed-up dialog, the item card and the static info windows.
#include "src/ui/NoticeLayer.h"
#include "src/ui/dialogs/SpeedUpPopup.h"
#include "src/ui/dialogs/StaticWindows.h"
