#pragma once
// The legion's military and civil news as the store keeps them (PlayerLegion::intelligence()).
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/LegionInfo.h"

namespace korvane {

struct PlayerLegion::Intelligence {
    GuildNewsList miliInfo;
    GuildNewsList civiInfo;
};

}  // namespace korvane
