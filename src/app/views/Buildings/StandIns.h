#pragma once
// Buildings, research, and tank and item production: screens whose classes are not built yet. Each alias
// is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {


}  // namespace korvane
