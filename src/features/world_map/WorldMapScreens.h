#pragma once
// World map: the screens the map opens, built in this folder.
#include "src/features/world_map/NearbyLayer.h"
#include "src/features/world_map/PopWorldIntroduce.h"
#include "src/features/world_map/WorldCards.h"
