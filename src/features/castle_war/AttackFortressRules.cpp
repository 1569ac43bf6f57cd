/*
 * Stateless lookups that turn one troop message into the strings of a popup row. Where a table has
 * no matching row, the result is a fixed word or an empty string, so callers need no null checks.
 */
#include "src/features/castle_war/AttackFortressRules.h"

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"

namespace korvane::AttackFortress {

namespace {
constexpr TextId kNoLegionText = txt::attackfortress::NoneText;
}  // namespace

std::string attackerName(const proto::MovingTroopProto& troop) {
    if (troop.npccityid() <= 0) return troop.sendername();
    const auto* row = tableRows<NpcCityRow>().byKey(static_cast<std::int64_t>(troop.npccityid()));
    return row ? row->name : std::string("NPC");
}

std::string legionName(const proto::MovingTroopProto& troop) {
    return troop.ownerid() == 0 ? TT(kNoLegionText).text() : troop.senderguildname();
}

std::string targetText(const proto::MovingTroopProto& troop) {
    // The castle table is keyed by tile as 1000 * x + y, so (12, 34) becomes 12034. Two tiles can
    // only share a key once y leaves 0 to 999.
    const std::int64_t key = 1000LL * troop.targetx() + troop.targety();
    const auto* row = tableRows<CastleConfigRow>().byKey(key);
    if (!row) return {};
    return row->castleName + "(" + std::to_string(troop.targetx()) + "," + std::to_string(troop.targety()) + ")";
}

std::string headImage(const proto::MovingTroopProto& troop) {
    return "small_" + std::to_string(UtilTools::getRealPhotoId(troop.senderphoto())) + ".png";
}

}  // namespace korvane::AttackFortress
