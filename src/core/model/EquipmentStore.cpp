/*
 * Applies equipment messages to the pieces and draw times inside the player record
 * (player_.charInfo); the store holds no copy of its own. Changes to an existing piece go through
 * findEquipWithInstId, and an instance id it can't find leaves the record untouched. The two store
 * warnings touch no data and meet in showStoreFullBox, which works through the player's hooks.
 */
#include "src/core/model/EquipmentStore.h"

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerListOps.h"

namespace korvane {

using namespace listops;

namespace {

constexpr int kStoreFullPopupZOrder = 9999;

}  // namespace

proto::EquipProto* EquipmentStore::findEquipWithInstId(int equipInstId) const {
    // Tests has_equips() first because mutable_equips() would create the missing sub-record during
    // a mere lookup. The pointer returned reaches into the player record, so it must not be used
    // after the piece is removed.
    if (!player_.charInfo || !player_.charInfo->has_equips()) return nullptr;
    return findFirst(player_.charInfo->mutable_equips()->mutable_equips(),
                     [&](const auto& e) { return e.instid() == equipInstId; });
}

void EquipmentStore::onAdded(int staticId, int equipInstId, int level, int star) {
    if (!player_.charInfo) return;
    auto* e = player_.charInfo->mutable_equips()->add_equips();
    e->set_id(staticId);
    e->set_instid(equipInstId);
    e->set_level(level);
    e->set_star(star);
    e->set_experience(0);
    e->set_starexp(0);
    // Position 0 means worn by nobody; onUnDressed writes the same value.
    e->set_ownerpositionid(0);
}

void EquipmentStore::onRemoved(int equipInstId) {
    if (!player_.charInfo || !player_.charInfo->has_equips()) return;
    removeFirst(player_.charInfo->mutable_equips()->mutable_equips(),
                [&](const auto& e) { return e.instid() == equipInstId; });
}

void EquipmentStore::onDressed(int positionId, int equipInstId) {
    // A troop has six places; any other position would hide the item from every screen.
    if (positionId < 1 || positionId > 6) {
        engine::log().warn("equipment {} dressed on position {}, not 1 to 6: ignored", equipInstId, positionId);
        return;
    }
    if (auto* e = findEquipWithInstId(equipInstId)) e->set_ownerpositionid(positionId);
}

void EquipmentStore::onUnDressed(int, int equipInstId) {
    if (auto* e = findEquipWithInstId(equipInstId)) e->set_ownerpositionid(0);
}

void EquipmentStore::onLevelExpChanged(int equipInstId, int level, int experience) {
    if (auto* e = findEquipWithInstId(equipInstId)) {
        e->set_level(level);
        e->set_experience(experience);
    }
}

void EquipmentStore::onDrawed(int boxQuality, std::int64_t newLastDrawTime, int canGetPurpleEquipCount) {
    if (!player_.charInfo) return;
    // A time of zero or less keeps the stored one, but the purple count for box 3 is still taken:
    // (3, 0, 4) changes only the count, to 4.
    if (newLastDrawTime > 0) {
        if (boxQuality == 1) player_.charInfo->set_lastequipbox1drawtime(newLastDrawTime);
        if (boxQuality == 2) player_.charInfo->set_lastequipbox2drawtime(newLastDrawTime);
        if (boxQuality == 3) player_.charInfo->set_lastequipbox3drawtime(newLastDrawTime);
    }
    if (boxQuality == 3) player_.charInfo->set_cangetpurpleequipcount(canGetPurpleEquipCount);
}

void EquipmentStore::showStoreFullBox(int textId) {
    if (!player_.hooks.openMessageBox) {
        engine::log().warn("Player: equipment store message {} with no message box to show it", textId);
        return;
    }
    // hasModal is optional: without it the box opens with no check for an open popup.
    if (player_.hooks.hasModal && player_.hooks.hasModal("Popup11")) return;
    player_.hooks.openMessageBox(textId, kStoreFullPopupZOrder);
}

void EquipmentStore::onAlmostFull(int) { showStoreFullBox(9826); }

void EquipmentStore::onFull(int) { showStoreFullBox(9827); }

}  // namespace korvane
