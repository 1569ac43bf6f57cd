// The social area's front door: friends, rankings and their popups.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/social/RankingLayer.h"
#include "src/features/social/SocialPopups.h"
#include "src/features/social/SocialityLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerSocialArea() {
    using L = LayerManager;
    L::add<SocialityLayer>("SocialityLayer", "SocialityLayer.csb");
    L::add<RankingLayer>("RankingLayer", "RankingLayer.csb");
    L::add<PopupFriendApprovals>("PopupFriendApprovals", "PopupFriendApprovals.csb");
    L::add<PopupSocialSearchPlayerResult>("PopupSocialSearchPlayerResult", "PopupSocialSearchPlayerResult.csb");
}

}  // namespace korvane
