#pragma once
// The world map view, as far as the layers below the screens read it: the dominion index (which castle bonuses
// a legion holds on which sub-districts of a district) and its lookups, rebuilt from the castle holders list,
// and the current tile. The view itself (WorldLayerView, the screens' layer) is a WorldLayer, so
// currentWorldLayer() is the live view while the game-world container lives.
// The message layer's hook (src/net/NetPorts.cpp) runs updateWorldOccupiedInfo when the castle holders change; the
// castle bonus list (PopupSuperCastleIncrease) reads the index.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"

namespace korvane {

// Rows of the "castleLocation" table.
using CastleBuffRows = std::vector<const nlohmann::json*>;

// District (1 to 9) and sub-district (1 to 100) of a tile.
struct DistrictPosition {
    int district = 0;
    int subDistrict = 0;
    bool operator==(const DistrictPosition&) const = default;
};

// Up to 100 sub-districts of one district: sub-district k is bit (k - 1) mod 25 of word ceil(k / 25).
struct SubDistrictSet {
    std::array<std::uint32_t, 4> words{};

    void add(int k);
    bool contains(int k) const;
    static SubDistrictSet all();
    // Ranges "start,end" separated by ":", both ends included; anything else in the text is skipped.
    void addRanges(std::string_view text);
};

struct DominionEntry {
    SubDistrictSet set;
    CastleBuffRows buffs;
};

class WorldLayer : public engine::Node {
public:
    // The ground layer leans back by this many degrees; upright nodes on it are turned back by as much.
    static constexpr float groundLayerRotateAngleInDegree = 30;
    // The tile at the view's centre; -1 before the view first goes to a tile.
    int curTileX = -1;
    int curTileY = -1;

    // None for a tile off the map.
    static std::optional<DistrictPosition> getPositionDistrictId(int x, int y);

    // The castle bonus rows that the legion's held castles grant on tile (x, y); none when the legion holds no
    // dominion over the tile's sub-district or the tile is off the map.
    std::optional<CastleBuffRows> getCastleBuff(int guildId, int x, int y) const;
    // A legion whose dominion holds the tile; none when no dominion does.
    std::optional<int> getOccupiedGuild(int x, int y) const;

    // Rebuilds the index from Player::mapEmpireNodeOccupiedInfo and the "castleConfig" and "castleLocation"
    // tables; without a holders list the index is empty.
    void updateWorldOccupiedInfo();
    void updateWorldOccupiedInfo(const std::optional<std::vector<int>>& holders);

    // Sets one entry by hand; without a set the legion rules the whole district.
    void setDominion(int guildId, int districtId, CastleBuffRows rows, SubDistrictSet set = SubDistrictSet::all());
    // Flips whether the dominion name plates show (Global.dominionAreaVisible) and returns the new state.
    bool changeDominionAreaVisible();

    void clearDominion() { dominion_.clear(); }
    const std::map<int, std::map<int, DominionEntry>>& worldOccupiedInfo() const { return dominion_; }

private:
    std::map<int, std::map<int, DominionEntry>> dominion_;  // legion -> district -> entry
};

// The world map view of the game-world container; empty while the container is missing.
std::shared_ptr<WorldLayer>& currentWorldLayer();

}  // namespace korvane
