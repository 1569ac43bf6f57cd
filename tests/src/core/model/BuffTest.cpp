// Bonus lists: which sources apply to an effect, in their order.
#include <gmock/gmock.h>

#include "proto/ExternalCommonProtocol.pb.h"
#include "tests/src/core/model/RulesFixture.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Enums.h"
#include "src/core/model/PlayerRules.h"

namespace rulestest {
namespace {

using namespace korvane;
using korvane::PlayerRules::BuffEntry;
using korvane::PlayerRules::getBuff;
namespace BT = mdl::BuffType;
namespace From = mdl::BuffFrom;

// The list as (from, rate) pairs, rates rounded to 1e-9, for whole-list comparisons.
std::vector<std::pair<int, double>> shape(const PlayerRules::BuffList& list) {
    // A list that tests false and a list without entries both come out as an empty vector. A test
    // that must tell the two apart checks the list itself with EXPECT_FALSE. The rounding lets a
    // sum such as 0.1 + 0.05, which is not exactly 0.15 in binary, compare equal to the literal.
    std::vector<std::pair<int, double>> out;
    if (list)
        for (const auto& e : *list) out.emplace_back(e.from, std::round(e.rateInc * 1e9) / 1e9);
    return out;
}

// Loads the secretary and general tables and installs a new world layer before each test. A test
// then describes its player in the lambda given to start() and asks getBuff() for one effect type.
// The static helpers append one record to that player's data.
class BuffTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Secretary 2 serves oil (resource 3) and 3 copper (resource 2): the rows are keyed by that type.
        table("secretaryConfig", nlohmann::json::array({{{"id", 1}, {"secretaryType", 1}},
                                                        {{"id", 2}, {"secretaryType", 3}},
                                                        {{"id", 3}, {"secretaryType", 2}},
                                                        {{"id", 4}, {"secretaryType", 4}}}));
        // Rows are found by type and level together. Type 1 has a row for level 2 only, so the
        // iron example gives its secretary that level.
        table("secretaryUpgrade", nlohmann::json::array({
                                      {{"secretaryType", 1}, {"level", 2}, {"property", 0.1}},
                                      {{"secretaryType", 2}, {"level", 1}, {"property", 0.02}},
                                      {{"secretaryType", 3}, {"level", 1}, {"property", 0.03}},
                                      {{"secretaryType", 4}, {"level", 1}, {"property", 0}},
                                  }));
        // A general's resourceAddition is added to the property of the secretary it serves under,
        // so the two end up in one entry: 0.1 + 0.05 = 0.15 in the iron example.
        table("GeneralConfig", nlohmann::json::array({{{"id", 500001}, {"quality", 2}, {"resourceAddition", 0.05}}}));
        view = std::make_shared<WorldLayer>();
        // getBuff() takes no world layer argument and finds the castles through this shared
        // holder. The fixture's own pointer lets a test empty the holder and put the same layer
        // back.
        currentWorldLayer() = view;
    }

    // The ids are instance ids of cards, as in the player's card list, not the static ids of
    // GeneralConfig.
    static void secretary(CharInfoProto& r, int id, int level, std::vector<int> cardInstIds = {}) {
        auto* s = r.mutable_secretaries()->add_secretary();
        s->set_id(id);
        s->set_level(level);
        for (std::size_t i = 0; i < cardInstIds.size(); ++i) {
            auto* g = s->add_generals();
            // The id is only the position in the list; the card itself is named by the value.
            g->set_id(static_cast<int>(i));
            g->set_value(cardInstIds[i]);
        }
    }
    static void tech(CharInfoProto& r, int id, int level) {
        auto* t = r.mutable_technologies()->add_techs();
        t->set_id(id);
        t->set_level(level);
    }
    void buff(CharInfoProto& r, int id, std::int64_t secondsFromNow) {
        auto* b = r.mutable_buffeffects()->add_buffs();
        b->set_buffid(id);
        // The end time is in milliseconds while the clock gives seconds, so the sum is multiplied
        // by 1000, in 64 bits because such a time does not fit in 32.
        b->set_buffendtime((static_cast<std::int64_t>(clock->wallSeconds()) + secondsFromNow) * 1000);
    }

    std::shared_ptr<WorldLayer> view;
    // The castles differ in each field, so an expected sum shows which castles and which field
    // were read. For both together productionSpeed gives 0.15, acquisitionSpeed 0.3,
    // shelterQuantity 0.1 and boomReduce 0.03.
    const nlohmann::json castleA{
        {"productionSpeed", 0.1}, {"acquisitionSpeed", 0.2}, {"shelterQuantity", 0.04}, {"boomReduce", 0.02}};
    const nlohmann::json castleB{
        {"productionSpeed", 0.05}, {"acquisitionSpeed", 0.1}, {"shelterQuantity", 0.06}, {"boomReduce", 0.01}};
};

// Gives the player one source of each kind that applies here. The vectors are compared whole, so a
// changed order of sources fails just as a changed rate does.
TEST_F(BuffTest, IronYieldExampleInItsOrder) {
    start([&](CharInfoProto& r) {
        r.set_guildid(7);
        r.set_basex(10);
        r.set_basey(20);
        buff(r, BT::IronYieldUp, 3600);
        tech(r, mdl::TechType::IronRefine, 4);
        auto* skill = r.mutable_playerskills()->add_skills();
        skill->set_id(mdl::PlayerSkillType::IronSkillUp);
        skill->set_level(5);
        // The level 2 row gives 0.1, and card 31, added just below as static id 500001, gives 0.05
        // more.
        secretary(r, 1, 2, {31});
        auto* card = r.mutable_generalcards()->add_generalcards();
        card->set_staticid(500001);
        card->set_instid(31);
    });
    // Both castles belong to legion 7 in the area that holds the base at (10, 20). They are merged
    // into one entry of 0.1 + 0.05 = 0.15.
    view->setDominion(7, 1, {&castleA, &castleB});
    const auto buffs = getBuff(player, BT::IronYieldUp);
    EXPECT_EQ(shape(buffs), (std::vector<std::pair<int, double>>{{From::Item, 0.5},
                                                                 {From::Tech, 0.2},
                                                                 {From::EmpireBuff1Bldg, 0.15},
                                                                 {From::Skill, 0.05},
                                                                 {From::Secretary, 0.15}}));
    // 0.5 + 0.2 + 0.15 + 0.05 + 0.15 = 1.05. The rates are summed unrounded here, hence the
    // tolerance.
    EXPECT_NEAR(PlayerRules::sumRates(buffs), 1.05, 1e-12);
}

TEST_F(BuffTest, ItemBuffCountsOnlyBeforeItsEnd) {
    struct Case {
        std::int64_t endsIn;
        bool counts;
    };
    // The end itself is already too late: with 0 seconds left the buff gives nothing, with 1
    // second left it counts in full.
    for (const auto& c : std::vector<Case>{{-60, false}, {0, false}, {1, true}, {86400, true}}) {
        start([&](CharInfoProto& r) { buff(r, BT::CopperYieldUp, c.endsIn); });
        EXPECT_EQ(
            shape(getBuff(player, BT::CopperYieldUp)),
            (c.counts ? std::vector<std::pair<int, double>>{{From::Item, 0.5}} : std::vector<std::pair<int, double>>{}))
            << c.endsIn;
    }
}

TEST_F(BuffTest, VipEntriesByLevel) {
    struct Case {
        int vip;
        // An empty optional means that there is no VIP entry at all, which is not the same as an
        // entry with rate 0.
        std::optional<double> mapSpeed, prosperity, collect;
    };
    // The rows sit around the levels where a rate changes: collecting starts between 5 and 6 and
    // rises between 9 and 10. Levels 12 and 14 expect the same rates.
    for (const auto& c : std::vector<Case>{{0, {}, {}, {}},
                                           {1, {}, 0.2, {}},
                                           {2, 0.2, 0.4, {}},
                                           {5, 0.2, 1, {}},
                                           {6, 0.2, 1.5, 1},
                                           {8, 0.4, 2.5, 1},
                                           {9, 0.4, 3.5, 1},
                                           {10, 0.4, 4.5, 4},
                                           {12, 0.4, 6, 4},
                                           {14, 0.4, 6, 4}}) {
        start([&](CharInfoProto& r) { r.mutable_vip()->set_level(c.vip); });
        auto vipOnly = [](std::optional<double> rate) {
            return rate ? std::vector<std::pair<int, double>>{{From::Vip, *rate}}
                        : std::vector<std::pair<int, double>>{};
        };
        EXPECT_EQ(shape(getBuff(player, BT::IncreaseMapSpeed)), vipOnly(c.mapSpeed)) << "VIP " << c.vip;
        EXPECT_EQ(shape(getBuff(player, BT::ProsperityHurt)), vipOnly(c.prosperity)) << "VIP " << c.vip;
        EXPECT_EQ(shape(getBuff(player, BT::CollectRateUp)), vipOnly(c.collect)) << "VIP " << c.vip;
    }
}

TEST_F(BuffTest, TechnologyEntryNeedsALevel) {
    // A technology at level 0 yields no list, not an entry of rate 0.
    start([](CharInfoProto& r) { tech(r, mdl::TechType::EngineRefine, 0); });
    EXPECT_FALSE(getBuff(player, BT::IncreaseMapSpeed));
    // Level 3 gives 0.15 and level 4 of the iron technology gives 0.2 above, which is 0.05 a level
    // in both.
    start([](CharInfoProto& r) { tech(r, mdl::TechType::StorageRefine, 3); });
    EXPECT_EQ(shape(getBuff(player, BT::ResourceProtection)),
              (std::vector<std::pair<int, double>>{{From::Tech, 0.15}}));
}

TEST_F(BuffTest, SecretariesByResource) {
    // The secretaries are added in reverse order, so a lookup by position instead of by id would
    // give wrong rates.
    start([](CharInfoProto& r) {
        secretary(r, 4, 1);        // property 0, no generals
        secretary(r, 3, 1, {99});  // a card the player lacks adds nothing
        secretary(r, 2, 1);
    });
    using Pairs = std::vector<std::pair<int, double>>;
    // A property of 0 still produces an entry, unlike a technology at level 0. Code that only
    // tests whether a list exists will see this one.
    EXPECT_EQ(shape(getBuff(player, BT::SiYieldUp)), (Pairs{{From::Secretary, 0}}));
    // Copper comes from secretary 3 through type 2 and its 0.02; oil comes from secretary 2
    // through type 3 and its 0.03.
    EXPECT_EQ(shape(getBuff(player, BT::CopperYieldUp)), (Pairs{{From::Secretary, 0.02}}));
    EXPECT_EQ(shape(getBuff(player, BT::OilYieldUp)), (Pairs{{From::Secretary, 0.03}}));
    // Secretary 1 is the one for iron and was not added, so there is no entry.
    EXPECT_FALSE(getBuff(player, BT::IronYieldUp));
    EXPECT_FALSE(PlayerRules::isBuffInSecretary(player, BT::DiamondYieldUp));
}

TEST_F(BuffTest, CastleEntriesByTileAndField) {
    start([](CharInfoProto& r) {
        r.set_guildid(7);
        r.set_basex(10);
        r.set_basey(20);
    });
    view->setDominion(7, 1, {&castleA, &castleB});
    // The second area holds castle A alone, so its collecting rate is 0.2 against 0.2 + 0.1 = 0.3
    // around the base.
    view->setDominion(7, 9, {&castleA});
    using Pairs = std::vector<std::pair<int, double>>;
    EXPECT_EQ(shape(getBuff(player, BT::CollectRateUp)), (Pairs{{From::EmpireBuff1Bldg, 0.3}}));
    // Coordinates passed in replace the base as the place whose castles count. At (599, 0) the
    // legion holds no castle, so the next call gives no list.
    EXPECT_EQ(shape(getBuff(player, BT::CollectRateUp, 300, 300)), (Pairs{{From::EmpireBuff1Bldg, 0.2}}));
    EXPECT_FALSE(getBuff(player, BT::CollectRateUp, 599, 0));
    // The two kinds of castle bonus of their own: shelter and prosperity-loss reduction.
    EXPECT_EQ(shape(getBuff(player, BT::ResourceProtection)), (Pairs{{From::EmpireBuff1Bldg, 0.1}}));
    EXPECT_EQ(shape(getBuff(player, BT::ProsperityHurt)), (Pairs{{From::EmpireBuff1Bldg, 0.03}}));
    // No view, or no legion: no castle entries.
    currentWorldLayer().reset();
    EXPECT_FALSE(getBuff(player, BT::CollectRateUp));
    // The layer is put back first, so that the next check can fail to find castles only because
    // the legion is gone.
    currentWorldLayer() = view;
    player.charInfo->set_guildid(0);
    EXPECT_FALSE(getBuff(player, BT::CollectRateUp));
}

TEST_F(BuffTest, EmpireMainBuildingAndLegionTechnology) {
    start([](CharInfoProto& r) {
        r.set_guildid(7);
        // The main building pays only while it is protected and its last winner is the player's
        // own legion, so both fields are set.
        r.mutable_empiremainbldginfo()->set_status(mdl::EmpireBldgStatus::Protected);
        r.mutable_empiremainbldginfo()->set_lastwinnerguildid(7);
    });
    legionTech(mdl::GuildTechType::IncreaseTroopAidSpeed, 3);
    legionTech(mdl::GuildTechType::IncreaseStorage, 0);
    using Pairs = std::vector<std::pair<int, double>>;
    EXPECT_EQ(shape(getBuff(player, BT::IncreaseMapSpeed)),
              (Pairs{{From::GuildTech, 0.3}, {From::EmpireMainBldg, 0.5}}));
    EXPECT_EQ(shape(getBuff(player, BT::DiamondYieldUp)), (Pairs{{From::EmpireMainBldg, 1}}));
    EXPECT_EQ(shape(getBuff(player, BT::CollectRateUp)), (Pairs{{From::EmpireMainBldg, 0.5}}));
    // Changing the status removes the main building's entry and leaves the legion technology's in
    // place.
    player.charInfo->mutable_empiremainbldginfo()->set_status(mdl::EmpireBldgStatus::Preparing);
    EXPECT_EQ(shape(getBuff(player, BT::IncreaseMapSpeed)), (Pairs{{From::GuildTech, 0.3}}));
    // The technology level is still set, but without a legion it no longer counts.
    player.charInfo->set_guildid(0);
    EXPECT_FALSE(getBuff(player, BT::IncreaseMapSpeed));
}

// A protected castle nobody has won has winner 0, which is no legion: a player outside a legion gets nothing.
TEST_F(BuffTest, TheUnwonSuperCastleGivesNothingOutsideALegion) {
    start([](CharInfoProto& r) {
        // Player and winner both carry 0 here, so comparing the two ids alone would match and hand
        // out the bonus.
        r.set_guildid(0);
        r.mutable_empiremainbldginfo()->set_status(mdl::EmpireBldgStatus::Protected);
        r.mutable_empiremainbldginfo()->set_lastwinnerguildid(0);
    });
    // Three of these types got an entry from the main building in the test before, so an empty
    // result here is due to the missing legion.
    for (const int type : {BT::IncreaseMapSpeed, BT::IronYieldUp, BT::DiamondYieldUp, BT::CollectRateUp}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(getBuff(player, type));
    }
}

TEST_F(BuffTest, TypesWithoutARuleGiveNoValue) {
    start([&](CharInfoProto& r) {
        // A high VIP level and two running item buffs are in place, so the lists are empty for
        // want of a rule and not for want of a source.
        r.mutable_vip()->set_level(12);
        buff(r, BT::NoWarProtection, 3600);
        buff(r, BT::TimedBuffIncreaseSelf20Hurt, 3600);
    });
    // The casts give the braced list a single element type, which the loop needs. 0 and 9999 stand
    // for numbers that name no effect.
    for (int type : {int(BT::NoWarProtection), int(BT::TimedBuffIncreaseSelf20Hurt), int(BT::WarBuffBase), 0, 9999})
        EXPECT_FALSE(getBuff(player, type)) << type;
    player.reset();
    EXPECT_FALSE(getBuff(player, BT::IronYieldUp));
}

}  // namespace
}  // namespace rulestest
