#pragma once
// Generic dialogs: the speed-up dialog, the item card and the static info windows.
#include "src/app/views/NoticeLayer.h"
#include "src/app/views/Popup/Popup02.h"
#include "src/app/views/Popup/StaticWindows.h"
