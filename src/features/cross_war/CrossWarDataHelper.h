#pragma once
// The war map's data side, shared by every war screen: the fort positions (recorded once when the map view is
// built), the edge points troops from outside the map fly in from, the forts' one-way move links and the score
// tally that turns the server's fort holders into legion scores.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "engine/render/Types.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane {

class CrossWarDataHelper {
public:
    // ---- positions (map units) ----
    static void setMapSize(engine::Size size);
    static engine::Size getMapSize();
    // Records a fort's point and raises the highest id when `id` is above it.
    static void setRawPos(int id, float x, float y);
    // The fort's point; with `fake` its edge point. Nothing for a fort without a point (or, for an edge point,
    // while the centre fort has none).
    static std::optional<engine::Vec2> getRawPos(int id, bool fake = false);
    static void setBaseNormalizedPos(int id, float fx, float fy);
    static std::optional<engine::Vec2> getBaseNormalizedPos(int id);
    static const std::map<int, engine::Vec2>& baseNormalizedPositions();
    // Both records of one fort from its point on the map, with the map size given before.
    static void recordFort(int id, engine::Vec2 point);
    static int maxId();
    static bool hasPositions();

    // ---- the fort table ----
    // The fort's move targets in their written order (empty for a fort without a row). Shared: copy to change.
    static const std::vector<int>& getBaseMoveTargets(int fortId);
    // "3|4|x||7" -> {3, 4, 7}: pieces that are no number are skipped.
    static std::vector<int> parseMoveTargets(std::string_view text);
    static int fortScore(int fortId);
    static std::string fortName(int fortId);
    // The fort's name for a screen line: its id, with a log line naming `screen`, when the fort has no row.
    static std::string fortLabel(int fortId, std::string_view screen);
    static int fortType(int fortId);

    // ---- the score tally ----
    struct GuildEntry {
        int score = 0;
        int colorid = 0;
        int serverid = 0;  // 0 until known
        std::string guildname;
        bool operator==(const GuildEntry&) const = default;
    };

    class Statistics {
    public:
        using Brief = proto::CrossRoomMapNodeBriefProto;
        void updateWithCrossRoomMapNodeBriefs(const google::protobuf::RepeatedPtrField<Brief>& briefs);
        void updateWithCrossRoomMapNodeBriefs(std::span<const Brief> briefs);
        // A copy of the legion entries, by legion id.
        std::map<std::int64_t, GuildEntry> getResult() const { return guilds_; }
        // The fort's holder as last reported (0: nobody, or not seen yet).
        std::int64_t ownerOf(int fortId) const;

    private:
        void fold(const Brief& brief);
        std::map<int, std::int64_t> owners_;
        std::map<std::int64_t, GuildEntry> guilds_;
    };

    // A new, empty tally (one per room binding).
    static Statistics getStatistics() { return {}; }

    // Forgets the positions and the parsed links (tests; a process keeps them for its life).
    static void reset();
};

}  // namespace korvane
