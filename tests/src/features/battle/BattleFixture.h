#pragma once
// Battle reports built in code, and a playback fixture on the sample tables.
#include <memory>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/features/battle/BattleLayer.h"
#include "tests/src/ui/ViewsFixture.h"

namespace battletest {

namespace pb = korvane::proto;

struct Effect {
    int target, caster, type;
    long long changeHp, curHp;
    int curCount;
    int skill = 0;
};

class ReportBuilder {
public:
    ReportBuilder& fighter(int id, int tank, int count, long long hp) {
        auto* f = r.add_fighters();
        f->set_id(id);
        f->set_tankid(tank);
        f->set_tankcount(count);
        f->set_maxhp(hp);
        return *this;
    }
    ReportBuilder& round() {
        r.add_battlerounds();
        return *this;
    }
    // One action in the last round: an attack start by `actor`, then the effects.
    ReportBuilder& action(int actor, const std::vector<Effect>& effects, int skill = 0) {
        if (r.battlerounds_size() == 0) round();
        auto* act = r.mutable_battlerounds(r.battlerounds_size() - 1)->add_battleactions();
        start(act, actor, skill);
        for (const auto& e : effects) effect(act, e);
        return *this;
    }
    pb::BattleActionProto* rawAction() {
        if (r.battlerounds_size() == 0) round();
        return r.mutable_battlerounds(r.battlerounds_size() - 1)->add_battleactions();
    }
    static void start(pb::BattleActionProto* act, int actor, int skill = 0) {
        pb::StartSkillProto s;
        s.set_actorid(actor);
        s.set_skillid(skill);
        auto* m = act->add_battlemessages();
        m->set_type(1);
        m->set_data(s.SerializeAsString());
    }
    static void effect(pb::BattleActionProto* act, const Effect& e) {
        pb::BeEffectProto b;
        b.set_actorid(e.target);
        b.set_casterid(e.caster);
        b.set_type(e.type);
        b.set_changehp(e.changeHp);
        b.set_curhp(e.curHp);
        b.set_curcount(e.curCount);
        b.set_skillid(e.skill);
        auto* m = act->add_battlemessages();
        m->set_type(2);
        m->set_data(b.SerializeAsString());
    }
    std::shared_ptr<pb::BattleResultProto> build() const { return std::make_shared<pb::BattleResultProto>(r); }

    pb::BattleResultProto r;
};

// Sample tanks: 100001 has skill 1 (no strike, 2 s actions), 100002 skill 2 (fly-out and strike, 3.2 s).
inline constexpr int kPlainTank = 100001, kStrikeTank = 100002;

class BattleTest : public viewstest::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        useSampleTables();
    }
    // A playback of the report in the battle root, as a mission's replay opens it.
    std::shared_ptr<korvane::BattleLayer> replay(const pb::BattleResultProto& report, bool withEnvelope = true) {
        auto envelope = std::make_shared<pb::InstanceBattleReportProto>();
        envelope->set_result(0);
        *envelope->mutable_battleresult() = report;
        std::shared_ptr<korvane::ViewBase> layer;
        if (withEnvelope) {
            layer = korvane::LayerManager::showBattle(engine::Value(engine::MessagePtr(envelope)), "Rex", "Ann");
        } else {
            layer = korvane::LayerManager::createLayer(
                "BattleLayer", nullptr,
                engine::Value::record(
                    {{"battle", engine::Value(engine::MessagePtr(std::make_shared<pb::BattleResultProto>(report)))}}));
        }
        return std::dynamic_pointer_cast<korvane::BattleLayer>(layer);
    }
    // Steps frames until every unit has settled (the intro and the settling are over).
    void untilSettled(korvane::BattleLayer& b) {
        const int all = static_cast<int>(b.aTanks().size() + b.bTanks().size());
        for (int i = 0; i < 60 * 10 && b.readyTanksNum() < all; ++i) step(1.0f / 60);
        ASSERT_EQ(b.readyTanksNum(), all);
    }
};

}  // namespace battletest
