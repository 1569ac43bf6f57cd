// The player model's branches of items, equipment, buffs and tank parts.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

// Binds the messages about items, buffs, equipment and tank parts to handlers on b. Most handlers
// check the message where they must, update the player or one of its stores, and then raise an
// event under the same id with the same values. Purchases, consumption, automatic dressing and
// combining only raise. Messages of one shape are registered from small loops or tables, the rest
// one by one.
void possessionBranches(MessageBranches& b) {
    b.on<VariableValueProto>(svr::S2C_ITEM_NUM_CHANGE, [](const auto& m) {
        if (!hasId(*m, svr::S2C_ITEM_NUM_CHANGE)) return;
        // The value is narrowed to int once, so the model and the event get the same count.
        const int count = static_cast<int>(m->value());
        const std::int64_t change = player().onItemNumChanged(m->id(), count);
        // An unsent reminder flag goes out as an empty Value, so listeners can tell it from one
        // sent as false.
        const Value flag = m->has_showflyingreminder() ? Value(m->showflyingreminder()) : Value();
        raise(svr::S2C_ITEM_NUM_CHANGE, m->id(), count, change, flag);
    });
    // These two only announce the purchase or use. The item count itself is changed by
    // S2C_ITEM_NUM_CHANGE above.
    for (int id : {svr::S2C_ITEM_PURCHASED, svr::S2C_ITEM_CONSUMED})
        b.on<VariableValueProto>(
            id, [id](const auto& m) { raise(id, m->id(), m->value()); }, NeedsPlayer::No);
    b.on<VariableValueProto>(svr::S2C_BUFF_STATUS_CHANGED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BUFF_STATUS_CHANGED)) return;
        player().onBuffStatusChanged(m->id(), m->value());
        raise(svr::S2C_BUFF_STATUS_CHANGED, m->id(), m->value());
    });

    b.on<EquipProto>(svr::S2C_EQUIP_ADD, [](const auto& m) {
        player().equipment.onAdded(m->id(), m->instid(), m->level(), m->star());
        raise(svr::S2C_EQUIP_ADD, m->id(), m->instid(), m->level(), m->star());
    });
    // inStore joins a Player member and a method of that store into the update function that
    // single and positional take.
    single(b, svr::S2C_EQUIP_REMOVE, inStore(&Player::equipment, &EquipmentStore::onRemoved));
    single(b, svr::S2C_EQUIP_ALMOST_FULL, inStore(&Player::equipment, &EquipmentStore::onAlmostFull));
    single(b, svr::S2C_EQUIP_FULL, inStore(&Player::equipment, &EquipmentStore::onFull));
    positional<2>(b, svr::S2C_POSITION_DRESSED_EQUIP, inStore(&Player::equipment, &EquipmentStore::onDressed));
    positional<2>(b, svr::S2C_POSITION_UNDRESSED_EQUIP, inStore(&Player::equipment, &EquipmentStore::onUnDressed));
    b.on<EquipLevelExperienceProto>(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, [](const auto& m) {
        player().equipment.onLevelExpChanged(m->equipinstid(), m->level(), m->experience());
        raise(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, m->equipinstid(), m->level(), m->experience());
    });
    b.on<EquipDrawedProto>(svr::S2C_EQUIP_DRAWED, [](const auto& m) {
        // The store gets only the quality, the draw time and the count. The drawn pieces
        // themselves go out with the event below and are not added to the store here.
        player().equipment.onDrawed(m->boxquality(), m->newlastdrawtime(), m->cangetpurpleequipcount());
        ValueList drawn;
        for (auto& e : *m->mutable_equips()) drawn.emplace_back(partOf(m, &e));
        raise(svr::S2C_EQUIP_DRAWED, std::move(drawn));
    });
    for (int id : {svr::S2C_AUTO_DRESS_EQUIP_4_TROOP, svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED})
        b.on<IntValueProto>(
            id, [id](const auto& m) { raise(id, m->value()); }, NeedsPlayer::No);

    // Tank parts: the record goes to the model and with the event.
    using PartUpdate = void (PartsStore::*)(const SparePartProto&);
    // The size must match the rows. A fifth row would not compile at size 4, but a missing one
    // would leave an entry with id 0 and a null method pointer.
    const std::array<std::pair<int, PartUpdate>, 4> parts{{
        {svr::S2C_SPAREPART_ADDED, &PartsStore::onAdded},
        {svr::S2C_SPAREPART_REMOVED, &PartsStore::onRemoved},
        {svr::S2C_SPAREPART_DRESSED, &PartsStore::onDressed},
        {svr::S2C_SPAREPART_UNDRESSED, &PartsStore::onUnDressed},
    }};
    for (const auto& [id, op] : parts) {
        // The captures copy id and op out of the table, because the handler runs after this
        // function has returned and the local array is gone.
        b.on<SparePartProto>(id, [id = id, op = op](const auto& m) {
            (player().parts.*op)(*m);
            raise(id, engine::MessagePtr(m));
        });
    }
    positional<3>(b, svr::S2C_SPAREPART_STRENGTHENED, inStore(&Player::parts, &PartsStore::onStrengthened));
    positional<3>(b, svr::S2C_SPAREPART_INC_STAR_RESULT, inStore(&Player::parts, &PartsStore::onIncreaseStarResult));
}

}  // namespace korvane::branchkit
