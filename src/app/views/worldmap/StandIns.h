#pragma once
// World map: the screens the map opens, built in this folder.
#include "src/app/views/worldmap/NearbyLayer.h"
#include "src/app/views/worldmap/PopWorldIntroduce.h"
#include "src/app/views/worldmap/WorldCards.h"
