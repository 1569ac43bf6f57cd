// The player rules that screens call most on the sample data: the combat power of a full troop and the bonus
// list of every buff type, against the baseline of copying the player record they read.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerPower.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"

using namespace korvane;

namespace {

// The path has no trailing slash, so each use adds its own, as setUpPlayer does when it builds the
// search paths.
const std::string kRes = std::string(KORVANE_SOURCE_DIR) + "/res";

// A player in the late game: every technology and skill, equipment at every position, fitted parts of every
// tank type, secretaries with generals, a legion with castles around the base.
void setUpPlayer() {
    // The player is process-wide state shared by the three benchmarks, and the library may enter a
    // benchmark function several times while it settles the iteration count. The flag makes the
    // repeated calls return at once, so the record is built a single time whichever benchmark runs
    // first.
    static bool done = false;
    if (done) return;
    done = true;
    engine::setConsoleLevel(spdlog::level::err);
    engine::FileUtils::instance().setSearchPaths({kRes + "/configEN/", kRes + "/"});
    GConfig::_init();
    auto r = std::make_shared<CharInfoProto>();
    r->set_cid(1);
    r->set_lv(60);
    r->set_leadershiplevel(30);
    r->set_curprosperity(5000);
    // Guild 9 must stay the same here, in the last winner of the empire building and in the
    // setDominion call below, so that all three name the player's own legion.
    r->set_guildid(9);
    r->set_basex(120);
    r->set_basey(80);
    r->mutable_vip()->set_level(10);
    for (int id = 1; id <= 17; ++id) {
        auto* t = r->mutable_technologies()->add_techs();
        t->set_id(id);
        t->set_level(20);
        auto* s = r->mutable_playerskills()->add_skills();
        s->set_id(id);
        s->set_level(15);
    }
    const auto& equips = GCfg("equipsDataConfig");
    // One counter runs through worn equipment, stored equipment and parts, so their instance ids
    // do not overlap: 1 to 36 are worn, 37 to 76 are in the store, and parts go on from 77.
    int inst = 1;
    for (int position = 1; position <= 6; ++position)
        for (int k = 0; k < 6; ++k) {
            // byPosition counts from 1, hence the + 1 after the modulo, which wraps round when the
            // table is short. Position 1 with k = 0 gives 6 % size + 1, which is row 7 in a table
            // of more than six rows. The table must not be empty.
            const auto* row = equips.byPosition(static_cast<std::size_t>((position * 6 + k) % equips.size() + 1));
            auto* e = r->mutable_equips()->add_equips();
            e->set_id((*row)["id"].get<int>());
            e->set_instid(inst++);
            e->set_level(30);
            e->set_ownerpositionid(position);
        }
    for (int k = 0; k < 40; ++k) r->mutable_equips()->add_equips()->set_instid(inst++);  // in the store
    const auto& parts = GCfg("PartsConfig");
    for (std::size_t k = 1; k <= parts.size(); k += 3) {
        auto* p = r->mutable_parts()->add_parts();
        p->set_staticid((*parts.byPosition(k))["id"].get<int>());
        p->set_instid(inst++);
        p->set_level(10);
        p->set_star(2);
        p->set_equippedpositionid(k % 2 == 0 ? 0 : static_cast<int>(k % 6) + 1);
    }
    const auto& generals = GCfg("GeneralConfig");
    for (std::size_t k = 1; k <= generals.size(); ++k) {
        auto* c = r->mutable_generalcards()->add_generalcards();
        c->set_staticid((*generals.byPosition(k))["id"].get<int>());
        // Cards are numbered from 1001 in table order, and the secretaries below refer to them by
        // these numbers.
        c->set_instid(static_cast<int>(1000 + k));
        c->set_level(5);
    }
    for (int id = 1; id <= 5; ++id) {
        auto* s = r->mutable_secretaries()->add_secretary();
        s->set_id(id);
        s->set_level(3);
        for (int place = 0; place < 3; ++place) {
            auto* g = s->add_generals();
            g->set_id(place);
            // Ids 1 to 5 with places 0 to 2 give 1002 to 1008, so the general table needs at least
            // eight rows for each value to match a card.
            g->set_value(1001 + id + place);
        }
    }
    for (int id = 1; id <= 5; ++id) {
        auto* b = r->mutable_buffeffects()->add_buffs();
        b->set_buffid(id);
        b->set_buffendtime(4'000'000'000'000);
    }
    r->mutable_empiremainbldginfo()->set_status(mdl::EmpireBldgStatus::Protected);
    r->mutable_empiremainbldginfo()->set_lastwinnerguildid(9);
    Player::instance().onEnterGameRet(r);
    auto legion = std::make_shared<proto::GuildFullInfoProto>();
    for (int id = 1; id <= 12; ++id) {
        auto* tech = legion->mutable_detail()->add_techs();
        tech->set_techid(id);
        tech->set_level(10);
    }
    Player::instance().guildInfo.fullInfo() = legion;
    auto view = std::make_shared<WorldLayer>();
    CastleBuffRows castles;
    // The list holds pointers to the rows, so the loop variable has to be a reference: a copy
    // would leave each pointer dangling after its pass.
    for (const auto& row : GCfg("castleLocation")) castles.push_back(&row);
    view->setDominion(9, 1, castles);
    currentWorldLayer() = view;
}

// Call this after setUpPlayer, which loads the tables. Slots 1 to 6 go to indexes 0 to 5 and take
// tank rows 2, 4 and so on up to 12, so the table needs at least twelve rows.
std::vector<proto::TroopUnitProto> fullTroop() {
    std::vector<proto::TroopUnitProto> units(6);
    const auto& tanks = GCfg("TankPropertyConfig");
    for (int slot = 1; slot <= 6; ++slot) {
        auto& u = units[static_cast<std::size_t>(slot - 1)];
        u.set_slotid(slot);
        u.mutable_tankinfo()->set_id((*tanks.byPosition(static_cast<std::size_t>(slot * 2)))["id"].get<int>());
        u.mutable_tankinfo()->set_count(200);
    }
    return units;
}

void BM_CopyRecordBaseline(benchmark::State& state) {
    setUpPlayer();
    for (auto _ : state) {
        // The message copy is deep, and both making and destroying it fall inside the timed loop.
        CharInfoProto copy(*Player::instance().charInfo);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyRecordBaseline);

void BM_FullTroopPower(benchmark::State& state) {
    setUpPlayer();
    const auto units = fullTroop();
    // The troop, the helper and the general's id are prepared before the loop, so the timing
    // covers getTroopsPower alone.
    const PowerHelper power(Player::instance());
    const int general = (*GCfg("GeneralConfig").byPosition(5))["id"].get<int>();
    for (auto _ : state) benchmark::DoNotOptimize(power.getTroopsPower(units, general));
}
BENCHMARK(BM_FullTroopPower);

void BM_BonusListOfEveryBuffType(benchmark::State& state) {
    setUpPlayer();
    namespace BT = mdl::BuffType;
    const std::vector<int> types{BT::IronYieldUp,     BT::CopperYieldUp,      BT::OilYieldUp,     BT::SiYieldUp,
                                 BT::DiamondYieldUp,  BT::ResourceProtection, BT::ProsperityHurt, BT::IncreaseMapSpeed,
                                 BT::NoWarProtection, BT::CollectRateUp};
    const auto& player = Player::instance();
    // One iteration asks for all ten types in the list, so the reported time is for ten getBuff
    // calls, not one.
    for (auto _ : state)
        for (int type : types) benchmark::DoNotOptimize(PlayerRules::getBuff(player, type));
}
BENCHMARK(BM_BonusListOfEveryBuffType);

}  // namespace
