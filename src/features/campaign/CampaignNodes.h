#pragma once
// Node helpers the campaign screens share.
#include "src/ui/ViewNodes.h"

namespace korvane::campaign {

using viewnodes::findIn;
using viewnodes::setColour;
using viewnodes::setText;

}  // namespace korvane::campaign
