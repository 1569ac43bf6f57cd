#pragma once
// One unit of a battle playback: a stack of one tank type at one of the twelve positions, drawn in its side's
// half. It hovers, plays its attacks, takes hits (count, hit-point bar, loss figures) and is destroyed.
// Every timed step of a unit runs on its model, so stopping the model's steps cancels them all.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "src/features/battle/BattleReport.h"

namespace korvane {

class BattleLayer;

class TankFighter {
public:
    TankFighter(BattleLayer& battleLayer, int posid, int tankid, int maxcount, std::int64_t maxhp);
    TankFighter(const TankFighter&) = delete;
    TankFighter& operator=(const TankFighter&) = delete;

    void enterBattleGround();
    // Plays one attack; `doHitCallback` runs once, when all launches have ended.
    void fire(const battle::AttackAction& attackAction, std::function<void()> doHitCallback);
    // Plays one hit as the `hitIndex`-th (from 1) of its action; `onHitEndCallback` runs once, when it is shown
    // (after the destruction when it destroys the unit, and also when another hit destroys the unit first).
    void onHit(const battle::Hit& hitmsg, std::function<void()> onHitEndCallback, int hitIndex);
    void onDied(const battle::Hit& hitmsg, std::function<void()> onHitEndCallback);
    void refreshBloodBar();

    int posid() const { return posid_; }
    int tankid() const { return tankid_; }
    bool sideA() const { return battle::isSideA(posid_); }
    int maxcount() const { return maxcount_; }
    std::int64_t maxhp() const { return maxhp_; }
    std::int64_t curhp() const { return curhp_; }
    bool dead() const { return dead_; }
    engine::Node* sprite() const { return sprite_.get(); }
    engine::Label* countLabel() const { return countLabel_.get(); }
    engine::Sprite* hpBar() const { return hpBar_.get(); }
    engine::Vec2 battlePos() const { return battlePos_; }
    // The label's colour after a count: red below 0.2 of the start, yellow below 0.7, else unchanged.
    static std::optional<engine::Color3B> countColour(int curCount, int maxCount);
    // The bar's picture and width for a fraction of the hit points.
    static std::pair<const char*, float> bloodBar(double fraction);

private:
    engine::Node* half() const;
    engine::Vec2 placeInHalf(const char* point) const;  // a fire point's place in the unit's half
    void hover();
    void attackStep(const battle::AttackAction& action, std::function<void()> done);
    void launch(const nlohmann::json& effect, std::function<void()> done);
    void showLoss(const battle::Hit& hit);
    void playStrike(const nlohmann::json* effect, const battle::Hit& hit);
    void arrive(std::int64_t animationId, std::function<void()> entryDone);
    void flyFragments();

    BattleLayer& battle_;
    int posid_, tankid_, maxcount_;
    std::int64_t maxhp_, curhp_;
    const nlohmann::json* tankInfo_ = nullptr;
    engine::NodePtr sprite_;
    std::shared_ptr<engine::Label> countLabel_;
    std::shared_ptr<engine::Sprite> hpBar_, hpFrame_;
    engine::Vec2 battlePos_;
    float randomMoveDirect_ = 1;
    bool dead_ = false;
    // The hits still playing on this unit: ended at once when the unit is destroyed.
    struct PendingHit {
        std::function<void()> end;
        bool done = false;
    };
    std::vector<std::shared_ptr<PendingHit>> pending_;
    // A hit's loss shown once its missiles have arrived (or once it has none).
    void completeHit(const std::shared_ptr<PendingHit>& pending, const battle::Hit& hit);
};

}  // namespace korvane
