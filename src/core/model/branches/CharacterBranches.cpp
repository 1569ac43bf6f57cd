// The player model's branches of the character's currencies, resources, figures, name and head.
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "src/core/model/branches/BranchKit.h"

namespace korvane::branchkit {

namespace {

using IntGetter = std::int32_t (CharInfoProto::*)() const;
using CurrencyUpdate = void (Player::*)(int, std::int64_t);

// The currencies and resources: each event carries the change, read before the update.
void currencyBranches(MessageBranches& b) {
    // (new value, change) for every currency; the change is read before the update.
    const std::array<std::tuple<int, IntGetter, CurrencyUpdate>, 6> currencies{{
        {svr::S2C_ENERGY_CHANGE, &CharInfoProto::energy, &Player::onEnergyChange},
        {svr::S2C_TOKEN_CHANGE, &CharInfoProto::token, &Player::onTokenChange},
        {svr::S2C_EXPERIENCE_CHANGE, &CharInfoProto::exp, &Player::onExpChange},
        {svr::S2C_SILVER_CHANGE, &CharInfoProto::silver, &Player::onSilverChange},
        {svr::S2C_GOLD1_CHANGE, &CharInfoProto::gold1, &Player::onGold1Change},
        {svr::S2C_GOLD2_CHANGE, &CharInfoProto::gold2, &Player::onGold2Change},
    }};
    // The id and member pointers are copied into the handler, which runs long after this local
    // table is gone.
    for (const auto& [id, get, update] : currencies) {
        b.on<IntValueProto>(id, [id = id, get = get, update = update](const auto& m) {
            if (!hasValue(*m, id)) return;
            const int value = m->value();
            // record() dereferences charInfo without a test. That holds because these branches
            // keep the default need for a player record, so they do not run before there is one.
            // The change is 64-bit because the difference of two 32-bit amounts may not fit in 32
            // bits.
            const std::int64_t change = changeOf(value, (record().*get)());
            (player().*update)(value, change);
            raise(id, value, change);
        });
    }

    b.on<LongValuesProto>(svr::S2C_RESOURCE_CHANGED, [](const auto& m) {
        if (!hasPositions(*m, 5, svr::S2C_RESOURCE_CHANGED)) return;
        CharInfoProto& r = record();
        // All five old amounts are copied out before the first setter runs, since the record then
        // holds the new ones. The event carries changes alone; a listener that wants totals reads
        // them from the record.
        const std::array<std::int64_t, 5> old{r.ironres(), r.copperres(), r.oilres(), r.sires(), r.diamondres()};
        r.set_ironres(m->values(0));
        r.set_copperres(m->values(1));
        r.set_oilres(m->values(2));
        r.set_sires(m->values(3));
        r.set_diamondres(m->values(4));
        // The sixth value is optional and is not stored. When missing it is raised as an empty
        // Value, which listeners can tell apart from a sent 0.
        const Value show = m->values_size() > 5 ? Value(m->values(5)) : Value();
        raise(svr::S2C_RESOURCE_CHANGED, changeOf(m->values(0), old[0]), changeOf(m->values(1), old[1]),
              changeOf(m->values(2), old[2]), changeOf(m->values(3), old[3]), changeOf(m->values(4), old[4]), show);
    });
}

// The character's figures, ranks, head and name.
void figureBranches(MessageBranches& b) {
    // The current figure comes first on the wire, the maximum second; a body with fewer than two
    // values is dropped by the layout.
    positional<2>(b, svr::S2C_PLAYER_PROSPERITY_CHANGED, [](Player& p, int current, int maximum) {
        p.charInfo->set_curprosperity(current);
        p.charInfo->set_totalprosperity(maximum);
    });

    b.on<IntValueProto>(svr::S2C_MAX_POWER_CHANGED, [](const auto& m) {
        if (!hasValue(*m, svr::S2C_MAX_POWER_CHANGED)) return;
        // Has to come before set_maxpower, or the new value would be compared with itself.
        const std::int64_t change = changeOf(m->value(), record().maxpower());
        record().set_maxpower(m->value());
        raise(svr::S2C_MAX_POWER_CHANGED, m->value(), change);
    });

    // One-value branches that write a field of the record and raise the value.
    using IntSetter = void (CharInfoProto::*)(std::int32_t);
    // A row fits here if the message has one 32-bit value that is stored unchanged; anything that
    // needs the old value or further work gets its own handler, as above.
    const std::array<std::pair<int, IntSetter>, 6> fields{{
        {svr::S2C_RANK_LEVELUP, &CharInfoProto::set_ranklv},
        {svr::S2C_RANK_EXPERIENCE_DAY_CHANGED, &CharInfoProto::set_lastincreaserankday},
        {svr::S2C_PLAYER_HONOR_CHANGED, &CharInfoProto::set_honor},
        {svr::S2C_PVP_TOKEN_BOUGHT_TIME_CHANGED, &CharInfoProto::set_todayboughtpvptokentimes},
        {svr::S2C_BUY_BUILDING_WORKER_COUNT, &CharInfoProto::set_buildingworkercount},
        {svr::S2C_EQUIP_MAX_COUNT_CHANGED, &CharInfoProto::set_maxequipcount},
    }};
    for (const auto& [id, set] : fields)
        single(b, id, [set = set](Player& p, int value) { (*p.charInfo.*set)(value); });

    // Before the first enter-game this does nothing, not even the parse (as every branch that needs the record).
    b.on<IntValuesProto>(svr::S2C_RANK_EXPERIENCE_CHANGE, [](const auto& m) {
        // One value is enough. The second goes to listeners without being stored, and is raised as
        // 0 when missing, unlike the empty Value of the resource branch.
        if (!hasPositions(*m, 1, svr::S2C_RANK_EXPERIENCE_CHANGE)) return;
        record().set_rankexp(m->values(0));
        raise(svr::S2C_RANK_EXPERIENCE_CHANGE, m->values(0), m->values_size() > 1 ? m->values(1) : 0);
    });

    single(b, svr::S2C_MILITARY_RANK_UP, &Player::onMilitaryRankUp);
    positional<2>(b, svr::S2C_LEADERSHIP_LEVEL_CHANGED, &Player::onLeadershipUpgradeResult);
    positional<2>(b, svr::S2C_PHOTO_CHANGED, [](Player& p, int photo, int frame) {
        p.charInfo->set_photo(photo);
        p.charInfo->set_subphoto(frame);
    });

    b.on<NameChangedProto>(svr::S2C_NAME_CHANGED, [](const auto& m) {
        // The status is passed on with the name, and the event goes out whatever the status is, so
        // listeners have to look at it before treating the name as changed.
        player().onHumanNameChanged(m->status(), m->name());
        raise(svr::S2C_NAME_CHANGED, m->status(), m->name());
    });

    b.on<CountChangeProto>(svr::S2C_BUY_ENERGY_COUNT_CHANGE, [](const auto& m) {
        player().onBuyEnergyCountChanged(m->count(), m->lastday());
        raise(svr::S2C_BUY_ENERGY_COUNT_CHANGE, m->count(), m->lastday());
    });
}

}  // namespace

// The two halves register different message ids, so their order does not matter.
void characterBranches(MessageBranches& b) {
    currencyBranches(b);
    figureBranches(b);
}

}  // namespace korvane::branchkit
