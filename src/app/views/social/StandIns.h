#pragma once
// Friends and rankings: screens whose classes are not built yet. Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

using SocialityLayer = StandIn<"SocialityLayer">;
using RankingLayer = StandIn<"RankingLayer">;
using PopupFriendApprovals = StandIn<"PopupFriendApprovals">;
using PopupSocialSearchPlayerResult = StandIn<"PopupSocialSearchPlayerResult">;

}  // namespace korvane
