#pragma once
// One legion news record as a line of the rich text's simple markup, with the tiles its tappable runs jump
// to. Names from players and the server go into the markup escaped, never as markup.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::legion {

enum class NewsLog { Military = 1, Civil = 2 };

struct NewsLine {
    std::string markup;
    // Run flag ("1", "2") -> the tile it jumps to.
    std::map<std::string, std::pair<int, int>> jumps;
};

// Records without a kind, or with a kind of 0 or less, are not shown.
bool isShownNews(const proto::GuildNewsInfoProto& record);
NewsLine newsLine(NewsLog log, const proto::GuildNewsInfoProto& record);
// The record's time (ms) as "%m-%d\n%H:%M:%S" in the device's time zone.
std::string newsTime(std::int64_t ms);

// The names the lines take from the data tables; empty with a log line when the table lacks the row.
std::string castleName(std::int64_t castleId);
std::string itemName(std::int64_t itemId);
std::string technologyName(std::int64_t techId);

}  // namespace korvane::legion
