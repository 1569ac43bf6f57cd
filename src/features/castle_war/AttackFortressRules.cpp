#include "src/features/castle_war/AttackFortressRules.h"

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/data/GConfig.h"

namespace korvane::AttackFortress {

namespace {
constexpr TextId kNoLegionText = txt::attackfortress::NoneText;

std::string textField(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string attackerName(const proto::MovingTroopProto& troop) {
    if (troop.npccityid() <= 0) return troop.sendername();
    const auto* row = GCfg("NpcCity").byKey(static_cast<std::int64_t>(troop.npccityid()));
    return row ? textField(*row, "name") : std::string("NPC");
}

std::string legionName(const proto::MovingTroopProto& troop) {
    return troop.ownerid() == 0 ? TT(kNoLegionText).text() : troop.senderguildname();
}

std::string targetText(const proto::MovingTroopProto& troop) {
    const std::int64_t key = 1000LL * troop.targetx() + troop.targety();
    const auto* row = GCfg("castleConfig").byKey(key);
    if (!row) return {};
    return textField(*row, "castleName") + "(" + std::to_string(troop.targetx()) + "," +
           std::to_string(troop.targety()) + ")";
}

std::string headImage(const proto::MovingTroopProto& troop) {
    return "small_" + std::to_string(UtilTools::getRealPhotoId(troop.senderphoto())) + ".png";
}

}  // namespace korvane::AttackFortress
