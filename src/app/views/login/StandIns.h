#pragma once
// Login, account and device bridge: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using SettingLayer = StandIn<"SettingLayer">;
using HtmlView = StandIn<"HtmlView">;
using WebView = StandIn<"WebView">;
using CallMeLayer = StandIn<"CallMeLayer">;
using AnnouncementLayer = StandIn<"AnnouncementLayer">;

}  // namespace korvane
