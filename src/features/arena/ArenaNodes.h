#pragma once
// Node helpers the arena screens share.
#include "src/ui/ViewNodes.h"

namespace korvane::arena {

using viewnodes::findIn;
using viewnodes::setText;

}  // namespace korvane::arena
