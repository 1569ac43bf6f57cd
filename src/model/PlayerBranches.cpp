/*
 * Turns server messages into updates of the player record and events for listeners. Builder
 * functions fill tables that pair a message id with a body type and a handler; nothing touches the
 * player while a table is built. At run time a message is looked up by id, checked against the
 * need for a player record, parsed, and handed to its handler. A handler that changes the model
 * does so first and raises the event under the same id afterwards, so listeners that read the
 * player find the new state. The tables are built once and then stay fixed.
 */
#include "src/model/PlayerBranches.h"

#include <array>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/event/EventDispatcher.h"
#include "src/model/Player.h"
#include "src/model/PlayerBranchKit.h"

namespace korvane {

namespace {

using namespace branchkit;

using IntGetter = std::int32_t (CharInfoProto::*)() const;
using CurrencyUpdate = void (Player::*)(int, std::int64_t);

// Branches for the character's own numbers: currencies, resources, ranks, looks and name. Most
// handlers read or write the record directly, which is sound only because these branches keep the
// default needsPlayer and so never run without a record.
void characterBranches(TableBuilder& b) {
    // (new value, change) for every currency; the change is read before the update.
    const std::array<std::tuple<int, IntGetter, CurrencyUpdate>, 6> currencies{{
        {svr::S2C_ENERGY_CHANGE, &CharInfoProto::energy, &Player::onEnergyChange},
        {svr::S2C_TOKEN_CHANGE, &CharInfoProto::token, &Player::onTokenChange},
        {svr::S2C_EXPERIENCE_CHANGE, &CharInfoProto::exp, &Player::onExpChange},
        {svr::S2C_SILVER_CHANGE, &CharInfoProto::silver, &Player::onSilverChange},
        {svr::S2C_GOLD1_CHANGE, &CharInfoProto::gold1, &Player::onGold1Change},
        {svr::S2C_GOLD2_CHANGE, &CharInfoProto::gold2, &Player::onGold2Change},
    }};
    // One handler body serves all six currencies; the row supplies the message id, the getter for
    // the old amount and the update to call.
    for (const auto& [id, get, update] : currencies) {
        // The captures are copies because the handler outlives this function and its local array;
        // references would dangle by the time a message arrives.
        b.on<IntValueProto>(id, [id = id, get = get, update = update](const auto& m) {
            if (!hasValue(*m, id)) return;
            const int value = m->value();
            const std::int64_t change = changeOf(value, (record().*get)());
            (player().*update)(value, change);
            raise(id, value, change);
        });
    }

    b.on<LongValuesProto>(svr::S2C_RESOURCE_CHANGED, [](const auto& m) {
        // Five amounts are required and a sixth is optional, so the check asks for five and the
        // sixth is tested on its own below.
        if (!hasPositions(*m, 5, svr::S2C_RESOURCE_CHANGED)) return;
        CharInfoProto& r = record();
        // All five old amounts are saved before the first setter runs, since the event reports
        // changes and the record no longer holds the old amounts afterwards.
        const std::array<std::int64_t, 5> old{r.ironres(), r.copperres(), r.oilres(), r.sires(), r.diamondres()};
        r.set_ironres(m->values(0));
        r.set_copperres(m->values(1));
        r.set_oilres(m->values(2));
        r.set_sires(m->values(3));
        r.set_diamondres(m->values(4));
        // An empty Value tells listeners that the sixth value was not sent, which a plain 0 could
        // not. A body of five values gives an empty one, a body of six passes the last on.
        const Value show = m->values_size() > 5 ? Value(m->values(5)) : Value();
        // Unlike the currencies, this event carries the changes without the new totals; a listener
        // that wants totals reads them from the record, already updated here.
        raise(svr::S2C_RESOURCE_CHANGED, changeOf(m->values(0), old[0]), changeOf(m->values(1), old[1]),
              changeOf(m->values(2), old[2]), changeOf(m->values(3), old[3]), changeOf(m->values(4), old[4]), show);
    });

    // The layout calls this with the player first and then raises both numbers itself, so the
    // lambda only has to store them.
    positional<2>(b, svr::S2C_PLAYER_PROSPERITY_CHANGED, [](Player& p, int current, int maximum) {
        p.charInfo->set_curprosperity(current);
        p.charInfo->set_totalprosperity(maximum);
    });

    b.on<IntValueProto>(svr::S2C_MAX_POWER_CHANGED, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_MAX_POWER_CHANGED)) return;
        // Must come before the setter: read afterwards, the old value would already be replaced by
        // the new one.
        const std::int64_t change = changeOf(m->value(), record().maxpower());
        record().set_maxpower(m->value());
        raise(svr::S2C_MAX_POWER_CHANGED, m->value(), change);
    });

    // One-value branches that write a field of the record and raise the value.
    using IntSetter = void (CharInfoProto::*)(std::int32_t);
    // Each row needs a setter that takes one 32-bit integer; a field of another type does not fit
    // this table and needs a branch of its own.
    const std::array<std::pair<int, IntSetter>, 6> fields{{
        {svr::S2C_RANK_LEVELUP, &CharInfoProto::set_ranklv},
        {svr::S2C_RANK_EXPERIENCE_DAY_CHANGED, &CharInfoProto::set_lastincreaserankday},
        {svr::S2C_PLAYER_HONOR_CHANGED, &CharInfoProto::set_honor},
        {svr::S2C_PVP_TOKEN_BOUGHT_TIME_CHANGED, &CharInfoProto::set_todayboughtpvptokentimes},
        {svr::S2C_BUY_BUILDING_WORKER_COUNT, &CharInfoProto::set_buildingworkercount},
        {svr::S2C_EQUIP_MAX_COUNT_CHANGED, &CharInfoProto::set_maxequipcount},
    }};
    // The setter pointer is copied into the update, and the layout around it checks that the value
    // is present and raises it. The event carries only the new value, with no change beside it.
    for (const auto& [id, set] : fields)
        single(b, id, [set = set](Player& p, int value) { (*p.charInfo.*set)(value); });

    // Before the first enter-game this does nothing, not even the parse (as every branch that needs the record).
    b.on<IntValuesProto>(svr::S2C_RANK_EXPERIENCE_CHANGE, [](const auto& m) {
        // Only the first value is required. The second is passed on if sent and otherwise raised
        // as 0, so (120, 20) raises 120 and 20, while (120) raises 120 and 0.
        if (!hasPositions(*m, 1, svr::S2C_RANK_EXPERIENCE_CHANGE)) return;
        record().set_rankexp(m->values(0));
        raise(svr::S2C_RANK_EXPERIENCE_CHANGE, m->values(0), m->values_size() > 1 ? m->values(1) : 0);
    });

    single(b, svr::S2C_MILITARY_RANK_UP, &Player::onMilitaryRankUp);
    // Where a Player method takes just the values of the body, its pointer goes straight to the
    // layout. The template argument is both the least number of values accepted and the number of
    // arguments passed; further values are ignored.
    positional<2>(b, svr::S2C_LEADERSHIP_LEVEL_CHANGED, &Player::onLeadershipUpgradeResult);
    positional<2>(b, svr::S2C_PHOTO_CHANGED, [](Player& p, int photo, int frame) {
        p.charInfo->set_photo(photo);
        p.charInfo->set_subphoto(frame);
    });

    // The event goes out whatever the status is, so listeners must look at the status before they
    // take the name as changed. Neither field is checked for presence; an absent one reads as its
    // default.
    b.on<NameChangedProto>(svr::S2C_NAME_CHANGED, [](const auto& m) {
        player().onHumanNameChanged(m->status(), m->name());
        raise(svr::S2C_NAME_CHANGED, m->status(), m->name());
    });

    b.on<CountChangeProto>(svr::S2C_BUY_ENERGY_COUNT_CHANGE, [](const auto& m) {
        player().onBuyEnergyCountChanged(m->count(), m->lastday());
        raise(svr::S2C_BUY_ENERGY_COUNT_CHANGE, m->count(), m->lastday());
    });
}

// Branches for buildings, technologies, skills, speed-ups and secretaries. The shared layouts
// cover the plain cases; the handlers written out here need an old value, a result from the
// update, more positions, or the whole record in the event.
void buildingBranches(TableBuilder& b) {
    positional<4>(b, svr::S2C_BUILDING_ADDED, &Player::onBuildingAdded);
    single(b, svr::S2C_BUILDING_REMOVED, &Player::onBuildingRemoved);
    keyTimes(b, svr::S2C_BUILDING_UPGRADE_STARTED, &Player::onBuildingUpgradeStarted);
    b.on<VariableValueProto>(svr::S2C_BUILDING_UPGRADE_FINISHED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BUILDING_UPGRADE_FINISHED)) return;
        // The building is looked up and its level copied before the update, which may change that
        // very entry. A building at level 4 with a message value of 5 raises new level 5 and old
        // level 4; a building that is not found gives old level 0.
        const auto* building = player().findBuildingWithInstId(m->id());
        const int oldLevel = building ? building->level() : 0;
        const int newLevel = static_cast<int>(m->value());
        player().onBuildingUpgradeFinished(m->id(), newLevel);
        raise(svr::S2C_BUILDING_UPGRADE_FINISHED, m->id(), newLevel, oldLevel);
    });
    keyOnly(b, svr::S2C_BUILDING_UPGRADE_CANCELED, &Player::onBuildingUpgradeCanceled);
    keyTimes(b, svr::S2C_TECH_UPGRADE_STARTED, &Player::onTechUpgradeStarted);
    keyLevel(b, svr::S2C_TECH_UPGRADE_FINISHED, &Player::onTechUpgradeFinished);
    keyOnly(b, svr::S2C_TECH_UPGRADE_CANCELED, &Player::onTechUpgradeCanceled);
    // Four positions: the technology id with the first start, then the first end, the second start
    // and the second end. Only the id of position 0 is read; the ids of the others are ignored.
    b.on<VariableValuesProto>(svr::S2C_TECH_UPGRADE_TIME_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 4, svr::S2C_TECH_UPGRADE_TIME_CHANGED)) return;
        const int tech = m->values(0).id();
        const std::int64_t s = m->values(0).value(), e = m->values(1).value();
        const std::int64_t ns = m->values(2).value(), ne = m->values(3).value();
        player().onTechUpgradeTimeChanged(tech, s, e, ns, ne);
        raise(svr::S2C_TECH_UPGRADE_TIME_CHANGED, tech, s, e, ns, ne);
    });
    keyLevel(b, svr::S2C_PLAYERSKILL_UPGRADE_FINISHED, &Player::onPlayerSkillUpgradeFinished);
    b.on<SpeedupSucceededProto>(svr::S2C_SPEEDUP_SUCCEEDED, [](const auto& m) {
        // The update itself returns the change, so it has to run before the event can be put
        // together.
        const std::int64_t change = player().onSpeedupSucceeded(m->speeduptype(), m->target(), m->endtime());
        raise(svr::S2C_SPEEDUP_SUCCEEDED, m->speeduptype(), m->target(), m->endtime(), change);
    });
    b.on<SecretaryProto>(svr::S2C_SECRETARY_UPGRADED, [](const auto& m) {
        // The model gets the body by reference, while the event shares ownership of the same
        // object, so a listener may keep it after the handler returns. It is not a copy: writing
        // to it would show for each holder. The flag returned by the update goes first in the
        // event.
        const bool isNew = player().onSecretaryUpgraded(*m);
        raise(svr::S2C_SECRETARY_UPGRADED, isNew, engine::MessagePtr(m));
    });
    b.on<SecretaryProto>(svr::S2C_SECRETARY_GENERAL_CHANGED, [](const auto& m) {
        player().onSecretaryGeneralChanged(*m);
        raise(svr::S2C_SECRETARY_GENERAL_CHANGED, engine::MessagePtr(m));
    });
}

// Branches for jobs that make or upgrade tanks, for tank counts and for item building. Their
// bodies are lists of id and value pairs in which the position decides the meaning, so the indexes
// below must match the layouts given above each table.
void productionBranches(TableBuilder& b) {
    // ((tank id, count), (factory instance id, start), (-, end)) for all six job messages.
    using TankJob = void (Player::*)(int, int, int, std::int64_t, std::int64_t);
    const std::array<std::pair<int, TankJob>, 6> tankJobs{{
        {svr::S2C_TANK_CREATE_STARTED, &Player::onCreateTanksStarted},
        {svr::S2C_TANK_CREATE_FINISHED, &Player::onCreateTanksFinished},
        {svr::S2C_TANK_CREATE_CANCELED, &Player::onCreateTanksCanceled},
        {svr::S2C_TANK_UPGRADE_STARTED, &Player::onUpgradeTanksStarted},
        {svr::S2C_TANK_UPGRADE_FINISHED, &Player::onUpgradeTanksFinished},
        {svr::S2C_TANK_UPGRADE_CANCELED, &Player::onUpgradeTanksCanceled},
    }};
    // A body of ((12, 50), (3, 1000), (-, 1600)) becomes tank 12, count 50, factory 3, start 1000,
    // end 1600, and both the update and the event get the five numbers in that order. Counts are
    // narrowed to int; times stay 64-bit.
    for (const auto& [id, op] : tankJobs) {
        b.on<VariableValuesProto>(id, [id = id, op = op](const auto& m) {
            if (!hasPositions(*m, 3, id)) return;
            const int tank = m->values(0).id(), count = static_cast<int>(m->values(0).value());
            const int factory = m->values(1).id();
            const std::int64_t start = m->values(1).value(), end = m->values(2).value();
            (player().*op)(tank, count, factory, start, end);
            raise(id, tank, count, factory, start, end);
        });
    }
    // The job layout with a second pair of times behind it, hence five positions: tank and count,
    // factory and first start, first end, second start, second end.
    b.on<VariableValuesProto>(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 5, svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED)) return;
        const int tank = m->values(0).id(), count = static_cast<int>(m->values(0).value());
        const int factory = m->values(1).id();
        const std::int64_t s = m->values(1).value(), e = m->values(2).value();
        const std::int64_t ns = m->values(3).value(), ne = m->values(4).value();
        player().onTanksCreateUpgradeTimeChanged(tank, count, factory, s, e, ns, ne);
        raise(svr::S2C_TANK_CREATE_UPGRADE_TIME_CHANGED, tank, count, factory, s, e, ns, ne);
    });
    b.on<VariableValueProto>(svr::S2C_BASE_TANK_COUNT_CHANGED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BASE_TANK_COUNT_CHANGED)) return;
        const int count = static_cast<int>(m->value());
        // The event carries the new count and the change that the update returns, so a listener
        // need not remember the former count.
        const std::int64_t change = player().onBaseTankCountChanged(m->id(), count);
        raise(svr::S2C_BASE_TANK_COUNT_CHANGED, m->id(), count, change);
    });
    b.on<VariableValueProto>(svr::S2C_REPAIR_TANK_COUNT_CHANGED, [](const auto& m) {
        // An absent id is a damaged body, not the 0 that empties the list.
        if (!hasId(*m, svr::S2C_REPAIR_TANK_COUNT_CHANGED)) return;
        const int count = static_cast<int>(m->value());
        player().onRepairTankCountChanged(m->id(), count);
        raise(svr::S2C_REPAIR_TANK_COUNT_CHANGED, m->id(), count);
    });
    // Only for the gain pop-ups: no model change.
    positional<3>(b, svr::S2C_SHOW_TANK_COUNT_REMINDER, [](Player&, int, int, int) {});
    // The layout has no parameter for this flag, so it is cleared on the branch just added. This
    // line must directly follow that call; with another registration in between it would let the
    // wrong branch run without a player record. It is sound here because the update ignores the
    // player.
    b.branches.back().needsPlayer = false;

    // ((made item id, count), (-, start), (-, end)) for the three job messages.
    using ItemJob = void (Player::*)(int, int, std::int64_t, std::int64_t);
    const std::array<std::pair<int, ItemJob>, 3> itemJobs{{
        {svr::S2C_BUFFITEM_CREATE_STARTED, &Player::onItemBuildStarted},
        {svr::S2C_BUFFITEM_CREATE_FINISHED, &Player::onItemBuildFinished},
        {svr::S2C_BUFFITEM_CREATE_CANCELED, &Player::onItemBuildCanceled},
    }};
    // Like the tank jobs but without a factory: ((7, 2), (-, 1000), (-, 1300)) becomes item 7,
    // count 2, start 1000, end 1300. The id in the second position is not read.
    for (const auto& [id, op] : itemJobs) {
        b.on<VariableValuesProto>(id, [id = id, op = op](const auto& m) {
            if (!hasPositions(*m, 3, id)) return;
            const int item = m->values(0).id(), count = static_cast<int>(m->values(0).value());
            const std::int64_t start = m->values(1).value(), end = m->values(2).value();
            (player().*op)(item, count, start, end);
            raise(id, item, count, start, end);
        });
    }
    // Positions 1 and 2 hold the first start and end, positions 3 and 4 the second pair; a body
    // with fewer than five is dropped whole.
    b.on<VariableValuesProto>(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 5, svr::S2C_BUFFITEM_CREATE_TIME_CHANGED)) return;
        const int item = m->values(0).id(), count = static_cast<int>(m->values(0).value());
        const std::int64_t s = m->values(1).value(), e = m->values(2).value();
        const std::int64_t ns = m->values(3).value(), ne = m->values(4).value();
        player().onItemBuildTimeChanged(item, count, s, e, ns, ne);
        raise(svr::S2C_BUFFITEM_CREATE_TIME_CHANGED, item, count, s, e, ns, ne);
    });
}

// Branches for items, buffs, equipment and tank parts. Some messages change the model, while
// others are only passed on as events and therefore run without a player record.
void possessionBranches(TableBuilder& b) {
    b.on<VariableValueProto>(svr::S2C_ITEM_NUM_CHANGE, [](const auto& m) {
        if (!hasId(*m, svr::S2C_ITEM_NUM_CHANGE)) return;
        const int count = static_cast<int>(m->value());
        const std::int64_t change = player().onItemNumChanged(m->id(), count);
        // Three states reach the listener: true, false, or an empty Value when the server did not
        // send the flag.
        const Value flag = m->has_showflyingreminder() ? Value(m->showflyingreminder()) : Value();
        raise(svr::S2C_ITEM_NUM_CHANGE, m->id(), count, change, flag);
    });
    // Passed on without a model change, so the last argument lets them run before enter-game. The
    // id is not checked for presence here, and the value goes out at its full width.
    for (int id : {svr::S2C_ITEM_PURCHASED, svr::S2C_ITEM_CONSUMED})
        b.on<VariableValueProto>(id, [id](const auto& m) { raise(id, m->id(), m->value()); }, false);
    b.on<VariableValueProto>(svr::S2C_BUFF_STATUS_CHANGED, [](const auto& m) {
        if (!hasId(*m, svr::S2C_BUFF_STATUS_CHANGED)) return;
        player().onBuffStatusChanged(m->id(), m->value());
        raise(svr::S2C_BUFF_STATUS_CHANGED, m->id(), m->value());
    });

    // The four fields are handed on without presence checks; what was not sent arrives as the
    // field's default.
    b.on<EquipProto>(svr::S2C_EQUIP_ADD, [](const auto& m) {
        player().onEquipAdded(m->id(), m->instid(), m->level(), m->star());
        raise(svr::S2C_EQUIP_ADD, m->id(), m->instid(), m->level(), m->star());
    });
    single(b, svr::S2C_EQUIP_REMOVE, &Player::onEquipRemoved);
    single(b, svr::S2C_EQUIP_ALMOST_FULL, &Player::onEquipsAlmostFull);
    single(b, svr::S2C_EQUIP_FULL, &Player::onEquipsFull);
    positional<2>(b, svr::S2C_POSITION_DRESSED_EQUIP, &Player::onEquipDressed);
    positional<2>(b, svr::S2C_POSITION_UNDRESSED_EQUIP, &Player::onEquipUnDressed);
    b.on<EquipLevelExperienceProto>(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, [](const auto& m) {
        player().onEquipLevelExpChanged(m->equipinstid(), m->level(), m->experience());
        raise(svr::S2C_EQUIP_LEVEL_EXPERIENCE_CHANGE, m->equipinstid(), m->level(), m->experience());
    });
    // The draw details go to the model only, and the event carries just the list of equipment. An
    // empty list still raises the event.
    b.on<EquipDrawedProto>(svr::S2C_EQUIP_DRAWED, [](const auto& m) {
        player().onEquipDrawed(m->boxquality(), m->newlastdrawtime(), m->cangetpurpleequipcount());
        ValueList drawn;
        // Each entry points into the body and keeps the whole body alive, so no equipment is
        // copied. The mutable accessor is needed because the list entries are non-const message
        // pointers.
        for (auto& e : *m->mutable_equips()) drawn.emplace_back(partOf(m, &e));
        raise(svr::S2C_EQUIP_DRAWED, std::move(drawn));
    });
    // Events only: the model is left alone and no player record is needed, but a body without its
    // value is still passed on with the default.
    for (int id : {svr::S2C_AUTO_DRESS_EQUIP_4_TROOP, svr::S2C_COMBINE_EQUIPMENT_SUCCEEDED})
        b.on<IntValueProto>(id, [id](const auto& m) { raise(id, m->value()); }, false);

    // Tank parts: the record goes to the model and with the event.
    using PartUpdate = void (Player::*)(const SparePartProto&);
    const std::array<std::pair<int, PartUpdate>, 4> parts{{
        {svr::S2C_SPAREPART_ADDED, &Player::onSparePartAdded},
        {svr::S2C_SPAREPART_REMOVED, &Player::onSparePartRemoved},
        {svr::S2C_SPAREPART_DRESSED, &Player::onSparePartDressed},
        {svr::S2C_SPAREPART_UNDRESSED, &Player::onSparePartUnDressed},
    }};
    // The update sees the part by reference for the length of the call, whereas the event shares
    // the parsed body, so listeners can hold the part even after the model has removed its own.
    for (const auto& [id, op] : parts) {
        b.on<SparePartProto>(id, [id = id, op = op](const auto& m) {
            (player().*op)(*m);
            raise(id, engine::MessagePtr(m));
        });
    }
    positional<3>(b, svr::S2C_SPAREPART_STRENGTHENED, &Player::onSparePartStrengthened);
    positional<3>(b, svr::S2C_SPAREPART_INC_STAR_RESULT, &Player::onSparePartIncreaseStarResult);
}

// Branches for general cards. Adding or changing a card also hands listeners a copy of the stored
// card, as the message fields alone need not be all that the model holds.
void generalBranches(TableBuilder& b) {
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_ADD, [](const auto& m) {
        // The usage pointer is null when the message has none, and otherwise points into the body,
        // so it lasts only as long as the body does. The returned card belongs to the model and
        // may be null, in which case the event ends with an empty Value.
        const auto* card = player().onGeneralCardAdded(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
                                                       m->has_generalusage() ? &m->generalusage() : nullptr);
        raise(svr::S2C_GENERAL_CARD_ADD, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
              copyOf(card));
    });
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_REMOVE, [](const auto& m) {
        player().onGeneralCardRemoved(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid());
        raise(svr::S2C_GENERAL_CARD_REMOVE, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid());
    });
    b.on<GeneralCardProto>(svr::S2C_GENERAL_CARD_STATE_CHANGED, [](const auto& m) {
        // The optional keeps a brief that was not sent apart from one sent as 0, so the update can
        // tell the two cases apart.
        const auto brief = m->has_secretarybrief() ? std::optional<int>(m->secretarybrief()) : std::nullopt;
        const auto* card =
            player().onGeneralCardChanged(m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(), brief,
                                          m->has_generalusage() ? &m->generalusage() : nullptr);
        raise(svr::S2C_GENERAL_CARD_STATE_CHANGED, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid(),
              copyOf(card));
    });
    // Announcements without a model change: they run without a player record and, having no stored
    // card to copy, raise only the four message fields.
    for (int id : {svr::S2C_GENERAL_CARD_COMPOSED, svr::S2C_GENERAL_CARD_STRENGTHENED}) {
        b.on<GeneralCardProto>(
            id, [id](const auto& m) { raise(id, m->staticid(), m->level(), m->instid(), m->movingtroopuniqid()); },
            false);
    }
    // No least number of values is asked for, so an empty body reaches the model as an empty list
    // and still raises the event.
    b.on<IntValuesProto>(svr::S2C_GENERAL_CARD_BATCH_REMOVE, [](const auto& m) {
        const std::vector<int> ids(m->values().begin(), m->values().end());
        player().onGeneralCardBatchRemoved(ids);
        ValueList list(ids.begin(), ids.end());
        raise(svr::S2C_GENERAL_CARD_BATCH_REMOVE, std::move(list));
    });
    b.on<GeneralCardsProto>(svr::S2C_GENERAL_CARD_DRAWED, [](const auto& m) {
        player().onGeneralCardDrawed(*m);
        raise(svr::S2C_GENERAL_CARD_DRAWED, engine::MessagePtr(m));
    });
}

// Collects the families into one table. Their order matters only if two of them register the same
// id, since the lookup stops at the first match.
std::vector<PlayerBranch> buildTable() {
    TableBuilder b;
    characterBranches(b);
    buildingBranches(b);
    productionBranches(b);
    possessionBranches(b);
    generalBranches(b);
    // The explicit move is needed because a member of a local object is not moved on return by
    // itself; without it the whole table would be copied.
    return std::move(b.branches);
}

}  // namespace

// Built on the first call and never changed after, so the span and pointers to its entries stay
// valid while the program runs.
std::span<const PlayerBranch> playerBranches() {
    static const std::vector<PlayerBranch> table = buildTable();
    return table;
}

// The second table, with the same one-time build and lifetime. The build runs inside the
// initialiser so that the finished vector can be const.
std::span<const PlayerBranch> morePlayerBranches() {
    static const std::vector<PlayerBranch> table = [] {
        branchkit::TableBuilder b;
        branchkit::troopBranches(b);
        branchkit::questBranches(b);
        branchkit::socialBranches(b);
        branchkit::legionBranches(b);
        branchkit::purchaseBranches(b);
        branchkit::crossWarBranches(b);
        return std::move(b.branches);
    }();
    return table;
}

// Searches the first table and then the second, one entry after the other, so an id present in
// both is answered by the first. The result points into a static table: the caller must not free
// it and may keep it. Null means that no branch has this id.
const PlayerBranch* findPlayerBranch(int id) {
    for (auto table : {playerBranches(), morePlayerBranches()})
        for (const auto& b : table)
            if (b.id == id) return &b;
    return nullptr;
}

// Runs the branch for one message. False means an unknown id, a player branch before the record
// exists, or a body that does not parse; only the last two are logged. True means the handler was
// called, not that the model changed, because a handler can still drop a body that is too short or
// lacks its value.
bool runPlayerBranch(int id, std::string_view body) {
    const PlayerBranch* branch = findPlayerBranch(id);
    if (!branch) return false;
    // Checked before anything is parsed, because handlers dereference the record without testing
    // it. Branches that cleared needsPlayer pass straight through.
    if (branch->needsPlayer && !Player::instance().charInfo) {
        engine::log().warn("{} before the player record; message dropped", nameOf(id));
        return false;
    }
    // A branch registered through onEmpty has no factory. Its handler ignores the argument, so
    // null is passed and the body, whatever its length, is not looked at.
    if (!branch->make) {
        branch->handler(nullptr);
        return true;
    }
    // Each run gets a fresh message, so listeners that keep the body or a part of it are not
    // affected by the next message with the same id.
    auto message = branch->make();
    if (!message->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        engine::log().error("{}: body of {} bytes does not parse as {}; message dropped", nameOf(id), body.size(),
                            branch->bodyType);
        return false;
    }
    // The handler casts the message to its own type without a check. That holds because the
    // factory and the handler of a branch are set together from the same template argument.
    branch->handler(message);
    return true;
}

}  // namespace korvane
