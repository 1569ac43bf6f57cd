#pragma once
// Equipment: screens whose classes are not built yet (none left). Each alias is replaced by the real class.
#include "src/app/views/StandInScreen.h"

namespace korvane {

}  // namespace korvane
