#pragma once
// Legion colours of the war map: the server gives each fort holder a colour id 1..57; the player's own
// legion is always shown in green instead.
#include <cstdint>
#include <memory>
#include <optional>

namespace korvane {

class CrossWarLegionColorManager {
public:
    static constexpr std::uint32_t kOwnLegionColor = 0x00FF00;
    static constexpr int kColorCount = 57;

    static std::shared_ptr<CrossWarLegionColorManager> create();

    // The 0xRRGGBB colour for a fort or legion. The own colour only when a legion id is given, the player is
    // in a legion and it is that legion; otherwise the colour id's entry; nothing for ids outside 1..57.
    std::optional<std::uint32_t> getColorWithColoridFromServer(int colorid, std::optional<std::int64_t> guildId) const;

    // The fixed table's entry for a colour id, without the own-legion rule.
    static std::optional<std::uint32_t> colorOfId(int colorid);
};

}  // namespace korvane
