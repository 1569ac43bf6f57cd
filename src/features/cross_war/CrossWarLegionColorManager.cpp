/*
 * Chooses the colour that stands for a legion on the war map. A legion id equal to the player's
 * own wins over the colour id; otherwise the colour id is looked up in a fixed table. The own
 * legion is read from the player record on each call, so joining or leaving one takes effect at
 * the next lookup.
 */
#include "src/features/cross_war/CrossWarLegionColorManager.h"

#include <array>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"

namespace korvane {

namespace {

// The order is the meaning: the server's ids count positions here, so moving an entry recolours
// legions.
constexpr std::array<std::uint32_t, CrossWarLegionColorManager::kColorCount> kColors = {
    0xFFDEAD, 0x9370DB, 0x008B8B, 0x2F4F4F, 0x696969, 0x778899, 0x191970, 0x483D8B,             // 1-8
    0x7B68EE, 0x0000CD, 0x4169E1, 0x1E90FF, 0x00BFFF, 0x87CEEB, 0x4682B4, 0xADD8E6,             // 9-16
    0x5F9EA0, 0x8B658B, 0x556B2F, 0xE066FF, 0x6B8E23, 0xBDB76B, 0xEEE8AA, 0xFFFF00,             // 17-24
    0xFFD700, 0xDAA520, 0xB8860B, 0xBC8F8F, 0x8B4513, 0xA0522D, 0xCD853F, 0xB22222,             // 25-32
    0xFF8C00, 0xF08080, 0xFF6347, 0xFF0000, 0xFF69B4, 0xFF1493, 0xB03060, 0xEE82EE,             // 33-40
    0xA020F0, 0xCAE1FF, 0x00E5EE, 0x53868B, 0xEEE685, 0xCDBE70, 0xCDCD00, 0xCDAD00,             // 41-48
    0x8B6969, 0xEE6363, 0xE066FF, 0xEE9A49, 0xEE8262, 0x8B4500, 0xCD1076, 0xEE30A7, 0xFFE4E1};  // 49-57

// Gives 0 while no character record is loaded, which callers treat as being outside a legion.
std::int64_t ownGuildId() {
    const auto& info = Player::instance().charInfo;
    return info ? info->guildid() : 0;
}

}  // namespace

std::shared_ptr<CrossWarLegionColorManager> CrossWarLegionColorManager::create() {
    return std::make_shared<CrossWarLegionColorManager>();
}

// Ids start at 1 and the array at 0: id 1 reads index 0 and id 57 index 56. The range check must
// stay ahead of the subtraction, since id 0 would otherwise index far outside the array.
std::optional<std::uint32_t> CrossWarLegionColorManager::colorOfId(int colorid) {
    if (colorid < 1 || colorid > kColorCount) return std::nullopt;
    return kColors[static_cast<std::size_t>(colorid - 1)];
}

std::optional<std::uint32_t> CrossWarLegionColorManager::getColorWithColoridFromServer(
    int colorid, std::optional<std::int64_t> guildId) const {
    // Outside a legion (own id 0) legion id 0 must not count as "own": unowned forts would turn green.
    const auto own = ownGuildId();
    if (guildId && own > 0 && *guildId == own) return kOwnLegionColor;
    return colorOfId(colorid);
}

}  // namespace korvane
