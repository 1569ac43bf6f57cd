#pragma once
// Generic dialogs: the speed-up dialog, the item card and the static info windows.
#include "src/ui/NoticeLayer.h"
#include "src/ui/dialogs/Popup02.h"
#include "src/ui/dialogs/StaticWindows.h"
