// The sign in area's front door: the sign-in gifts.
// Each screen by its registry name with its layout file; src/main/screens.cpp lists the areas.
#include "src/features/sign_in/ContinueLayer.h"
#include "src/features/sign_in/OpenServiceLayer.h"
#include "src/ui/LayerManager.h"

namespace korvane {

void registerSignInArea() {
    using L = LayerManager;
    L::add<ContinueLayer>("ContinueLayer", "ContinueLayer.csb");
    L::add<OpenServiceLayer>("OpenServiceLayer", "OpenServiceLayer.csb");
}

}  // namespace korvane
