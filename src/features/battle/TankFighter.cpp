/*
 * Shows one unit of a battle: its model with count and blood bar, its attacks, the hits it takes
 * and its destruction. After enterBattleGround the model hovers about battlePos_. An attack goes
 * from fire through attackStep to launch, which counts its shots down and then reports back. A hit
 * goes from onHit through arrive to completeHit, which updates the display and hands over to
 * onDied at a count of zero. The steps are timed by actions on sprite_, which death stops, so
 * pending_ remembers the hits whose callbacks onDied must still run, and dead_ turns later ones
 * away.
 */
#include "src/features/battle/TankFighter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Ease.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "src/features/battle/BattleHelper.h"
#include "src/features/battle/BattleLayer.h"
#include "src/core/data/GConfig.h"

namespace korvane {
namespace {

// Marks the hover action, so it can be stopped without touching the shot and hit sequences that
// run on the same sprite.
constexpr int kHoverTag = 7101;
constexpr float kBarWidth = 36, kBarHeight = 8;
constexpr engine::Color3B kCountGreen{0, 255, 0}, kCountYellow{255, 255, 0}, kCountRed{220, 0, 0};

// A null row, a missing column or a value that isn't a string gives empty text. Callers rely on
// this and pass rows on without checking them first.
std::string textOfTankFighter(const nlohmann::json* row, const char* column) {
    if (!row || !row->contains(column) || !(*row)[column].is_string()) return {};
    return (*row)[column].get<std::string>();
}

// Reads any JSON number and cuts off its fraction; a null row, a missing column or another type
// gives the fallback.
std::int64_t wholeOfTankFighter(const nlohmann::json* row, const char* column, std::int64_t fallback) {
    if (!row || !row->contains(column) || !(*row)[column].is_number()) return fallback;
    return static_cast<std::int64_t>((*row)[column].get<double>());
}

// Looks at the direct children first and then searches each subtree in depth, so a near match wins
// over a deeper one. The returned pointer doesn't own the node; it lasts as long as the tree holds
// it.
engine::Node* namedChild(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (auto c = root->getChildByName(name)) return c.get();
    for (const auto& c : root->getChildren())
        if (auto* found = namedChild(c.get(), name)) return found;
    return nullptr;
}

// Fills the "b" and "c" children of a fly-out or strike layout with models of a tank type.
void fillFlyers(engine::Node* layout, const nlohmann::json* tank) {
    if (!layout) return;
    for (const auto& child : layout->getChildren()) {
        const std::string& name = child->getName();
        // rfind with position 0 tests for a prefix: names starting with "b" take the right-facing
        // column, those starting with "c" the left one, and other children are left alone.
        const char* column = name.rfind('b', 0) == 0 ? "battleRight" : name.rfind('c', 0) == 0 ? "battleLeft" : nullptr;
        if (!column) continue;
        auto model = BattleHelper::createPlaneNode(textOfTankFighter(tank, column));
        if (model.node) child->addChild(model.node);
    }
}

void playSoundTankFighter(const std::string& file) {
    if (!file.empty()) engine::Audio::instance().playEffect(file);
}

}  // namespace

// The colour changes below 70 % and again below 20 %. Of 10 tanks, 7 give nullopt, 6 down to 2
// give yellow, and 1 or 0 give red. With nullopt the caller leaves the label as it is, which is
// the green set in the constructor until a threshold has been passed.
std::optional<engine::Color3B> TankFighter::countColour(int curCount, int maxCount) {
    if (maxCount <= 0) return std::nullopt;
    const double share = static_cast<double>(curCount) / maxCount;
    if (share < 0.2) return kCountRed;
    if (share < 0.7) return kCountYellow;
    return std::nullopt;
}

// The limits belong to the lower colour: 0.5 gives the green image 18 wide, exactly 0.4 already
// yellow at 14.4 and exactly 0.2 red at 7.2. Clamping keeps the bar between empty and its frame's
// width for hit points outside the range.
std::pair<const char*, float> TankFighter::bloodBar(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    const char* image = fraction > 0.4 ? "t_TankBloodG.png" : fraction > 0.2 ? "t_TankBloodY.png" : "t_TankBloodR.png";
    return {image, static_cast<float>(kBarWidth * fraction)};
}

// Builds the model and hangs the label and bar on it, so they move and vanish together with it. A
// missing config row is logged and the unit still takes part, since tankInfo_ may be null for the
// helpers that read it.
TankFighter::TankFighter(BattleLayer& battleLayer, int posid, int tankid, int maxcount, std::int64_t maxhp)
    : battle_(battleLayer), posid_(posid), tankid_(tankid), maxcount_(maxcount), maxhp_(maxhp), curhp_(maxhp) {
    tankInfo_ = GConfig::getTankProperty(tankid);
    if (!tankInfo_) engine::log().warn("battle: no TankPropertyConfig row for tank {}", tankid);
    countLabel_ = engine::Label::createWithSystemFont(std::to_string(maxcount), 24);
    countLabel_->setColor(kCountGreen);
    auto model = BattleHelper::createPlaneNode(textOfTankFighter(tankInfo_, sideA() ? "battleLeft" : "battleRight"));
    // An empty node stands in when no model could be made, so everything that positions, runs
    // actions or adds children through sprite_ keeps working.
    sprite_ = model.node ? model.node : engine::Node::create();
    half()->addChild(sprite_, BattleHelper::airCraftZOrder);
    // Place of the count label when the model brings no "hpNode" of its own.
    engine::Vec2 hp(-22, 48);
    if (auto* node = namedChild(sprite_.get(), "hpNode")) hp = node->getPosition();
    countLabel_->setPosition(hp);
    sprite_->addChild(countLabel_, 1);
    battlePos_ = BattleHelper::getBattlePos(posid).value_or(engine::Vec2());
    sprite_->setPosition(battlePos_);
    // Taken once from the starting text, so the bar keeps its place when the count later has fewer
    // digits.
    const float labelRight = hp.x + countLabel_->getContentSize().width / 2;
    // The frame is 4 larger than the bar each way, 40 by 12 around 36 by 8, and the bar starts 2
    // further right, which leaves an even border of 2.
    hpFrame_ = engine::Sprite::createWithSpriteFrameName("t_BloodBar2.png", {kBarWidth + 4, kBarHeight + 4});
    hpFrame_->setAnchorPoint({0, 0.5f});
    hpFrame_->setPosition({labelRight + 8, hp.y});
    sprite_->addChild(hpFrame_, 1);
    hpBar_ = engine::Sprite::createWithSpriteFrameName("t_TankBloodG.png", {kBarWidth, kBarHeight});
    // Anchored at the left edge, so scaling in refreshBloodBar shortens the bar from the right.
    hpBar_->setAnchorPoint({0, 0.5f});
    hpBar_->setPosition({labelRight + 10, hp.y});
    sprite_->addChild(hpBar_, 2);
    // Needs hpBar_ to exist; curhp_ still equals maxhp_ here, so a positive maximum draws a full
    // bar.
    refreshBloodBar();
}

// The root of the unit's own side. Missiles, blasts, loss figures and fragments hang here and not
// on the sprite, so they neither follow its hover nor vanish when it is hidden.
engine::Node* TankFighter::half() const { return sideA() ? battle_.leftRoot() : battle_.rightRoot(); }

// Converts a named point of the model to the coordinates of half() by way of world space, because
// the point may lie several nodes deep. If the model lacks the point, the origin of the sprite is
// used.
engine::Vec2 TankFighter::placeInHalf(const char* point) const {
    engine::Node* node = namedChild(sprite_.get(), point);
    const engine::Vec2 world = node ? node->convertToWorldSpaceAR({0, 0}) : sprite_->convertToWorldSpaceAR({0, 0});
    return half()->convertToNodeSpace(world);
}

// Moves the sprite to battlePos_ from wherever it stands. The constructor already places it there,
// so an entry is visible only if the sprite has been moved away beforehand.
void TankFighter::enterBattleGround() {
    auto settle = engine::EaseSineOut(engine::MoveTo::create(0.6f, battlePos_));
    sprite_->runAction(engine::Sequence::create(settle, engine::CallFunc::create([this] {
                                                    // The drift direction is drawn before the first
                                                    // hover, which multiplies its offsets by it; the
                                                    // battle layer is told in between.
                                                    randomMoveDirect_ = engine::Random::unit() < 0.5 ? -1.f : 1.f;
                                                    battle_.onTankEnteredBattleGround(*this);
                                                    hover();
                                                })));
}

// Drifts to a random point near the battle position, then flips the direction and calls itself
// again. The old hover is stopped first, so a second call replaces the loop instead of adding one
// that would fight over the position.
void TankFighter::hover() {
    sprite_->stopActionByTag(kHoverTag);
    const float dx = static_cast<float>(engine::Random::unit() * 12),
                dy = static_cast<float>(engine::Random::unit() * 12);
    // Offsets are taken from battlePos_, not from the current position, so the drift never builds
    // up. With direction 1, dx 6 and dy 3 the target is (-6, -3) from the base; the next one lies
    // on the opposite side, at most 12 away on each axis.
    const engine::Vec2 to = battlePos_ - engine::Vec2(randomMoveDirect_ * dx, randomMoveDirect_ * dy);
    auto step = engine::Sequence::create(engine::MoveTo::create(2.0f, to), engine::CallFunc::create([this] {
                                             randomMoveDirect_ = -randomMoveDirect_;
                                             hover();
                                         }));
    step->setTag(kHoverTag);
    sprite_->runAction(step);
}

void TankFighter::fire(const battle::AttackAction& attackAction, std::function<void()> doHitCallback) {
    if (dead_) return;
    sprite_->stopActionByTag(kHoverTag);
    attackStep(attackAction, std::move(doHitCallback));
    // Hovering resumes at once, while the shots are still waiting for their delays, so the sprite
    // may have moved by the time one leaves.
    hover();
}

// Figures 1 and 2 first play a fly-out in place of the model and launch afterwards; other skills
// launch directly. A skill without a row has nothing to show, so it reports done straight away to
// keep the battle going.
void TankFighter::attackStep(const battle::AttackAction& action, std::function<void()> done) {
    const nlohmann::json* effect = GConfig::getFightEffect(action.skillId);
    if (!effect) {
        engine::log().warn("battle: no FightEffects row for skill {}", action.skillId);
        if (done) done();
        return;
    }
    const std::int64_t figure = wholeOfTankFighter(effect, "figureAttack", -1);
    if (figure == 1 || figure == 2) {
        const std::string name = "hongzha_" + std::to_string(figure) + (sideA() ? "_FS_XDS" : "_FS_SDX");
        // Stays without a root if loading throws, and the code then falls through to the plain
        // launch at the end.
        engine::ui::LoadedLayout fly;
        try {
            fly = engine::ui::LayoutReader::loadWithTimeline(name + ".csb");
        } catch (const std::exception& e) {
            engine::log().warn("battle: fly-out {}: {}", name, e.what());
        }
        if (fly.root) {
            fillFlyers(fly.root.get(), tankInfo_);
            fly.root->setPosition(sprite_->getPosition());
            half()->addChild(fly.root, BattleHelper::airCraftZOrder);
            fly.root->runAction(fly.timeline);
            sprite_->setVisible(false);
            // Both clip lengths are read up front, because the sequence on the sprite below times
            // the two halves by delays and not by the end of the timeline.
            const float out = BattleHelper::timelineSeconds(*fly.timeline, "chufa");
            const float back = BattleHelper::timelineSeconds(*fly.timeline, "fanhui");
            fly.timeline->play("chufa", false);
            auto timeline = fly.timeline;
            engine::Node* flyNode = fly.root.get();
            // The row is copied for the callback, which runs only after both clips.
            const nlohmann::json row = *effect;
            sprite_->runAction(engine::Sequence::create(
                engine::DelayTime::create(out),
                engine::CallFunc::create([timeline] { timeline->play("fanhui", false); }),
                engine::DelayTime::create(back), engine::CallFunc::create([this, flyNode, row, done] {
                    // The model is back in view before the launch, and the fly-out goes, so the
                    // two aren't shown together.
                    sprite_->setVisible(true);
                    flyNode->removeFromParent();
                    launch(row, done);
                })));
            return;
        }
    }
    launch(*effect, std::move(done));
}

// Starts the shots of all four fire points and runs done after the last one has ended. The effect
// row is read completely before this returns; the delayed callbacks keep just ids and names, so
// the row need not outlive the call.
void TankFighter::launch(const nlohmann::json& effect, std::function<void()> done) {
    struct Point {
        const char* node;
        const char* list;
        const char* delays;
    };
    static constexpr Point kPoints[] = {{"headFire", "headAttackAnimation", "headAttackAnimationDelayTime"},
                                        {"bodyFire", "bodyAttackAnimation", "bodyAttackAnimationDelayTime"},
                                        {"leftFire", "leftWingAttackAnimation", "leftWingAttackAnimationDelayTime"},
                                        {"rightFire", "rightWingAttackAnimation", "rightWingAttackAnimationDelayTime"}};
    // Counter and callback are shared, since each shot holds its own copy of entryDone and all of
    // them must count down the same number.
    auto left = std::make_shared<int>(0);
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    auto entryDone = [left, finish] {
        if (--*left == 0 && *finish) {
            // The callback is taken out and cleared before it runs, so it can't run a second time
            // from here.
            auto f = std::move(*finish);
            *finish = nullptr;
            f();
        }
    };
    std::vector<std::pair<const char*, std::pair<std::int64_t, double>>> entries;
    // Ids and delays are matched by index and the shorter list decides: 3 ids with 2 delays give 2
    // shots. Delays count from the launch, not from the previous shot, so shots of different
    // points can overlap.
    for (const Point& p : kPoints) {
        const auto ids = battle::numberList(&effect, p.list);
        const auto delays = battle::numberList(&effect, p.delays);
        if (delays.size() < ids.size())
            engine::log().warn("battle: skill {} {} has fewer delays than shots; the rest is skipped",
                               wholeOfTankFighter(&effect, "id", 0), p.list);
        for (std::size_t i = 0; i < std::min(ids.size(), delays.size()); ++i)
            entries.push_back({p.node, {static_cast<std::int64_t>(ids[i]), delays[i]}});
    }
    // With no shots the countdown would never start, so the callback has to run here.
    if (entries.empty()) {
        if (*finish) (*finish)();
        return;
    }
    *left = static_cast<int>(entries.size());
    for (const auto& [point, shot] : entries) {
        const std::int64_t animationId = shot.first;  // named, not bound: lambdas capture it below
        const double delay = shot.second;
        const char* at = point;
        sprite_->runAction(engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(delay)),
            engine::CallFunc::create([this, at, animationId, entryDone] {
                const nlohmann::json* row = GConfig::getFightAnimation(animationId);
                if (!row) {
                    engine::log().warn("battle: no FightAnimation row {}", animationId);
                    return entryDone();
                }
                playSoundTankFighter(textOfTankFighter(row, "launchAnimationSound"));
                // Looked up when the shot leaves and not when it is planned, because the model
                // hovers in the meantime.
                const engine::Vec2 place = placeInHalf(at);
                if (auto muzzle = BattleHelper::createOneShot(textOfTankFighter(row, "launchAnimationName"));
                    muzzle && !textOfTankFighter(row, "launchAnimationName").empty()) {
                    muzzle->setPosition(place);
                    if (sideA()) muzzle->setRotation(180);
                    half()->addChild(muzzle, BattleHelper::airCraftBulletBelowZorder);
                }
                auto missile = BattleHelper::createBullet(textOfTankFighter(row, "missileJetName"),
                                                          textOfTankFighter(row, "missilePicture"),
                                                          textOfTankFighter(row, "missileOrbital"));
                if (!missile.node) return entryDone();
                missile.node->setPosition(place);
                half()->addChild(missile.node, BattleHelper::airCraftBulletBelowZorder);
                engine::Node* node = missile.node.get();
                missile.timeline->setEndCallback([node, entryDone](const std::string&) {
                    node->removeFromParent();
                    entryDone();
                });
                // A clip that can't be played won't reach its end callback, so the missile is
                // removed and counted off here. The two sides use separate clips.
                if (!missile.timeline->play(sideA() ? "XiaDaShangFS" : "ShangDaXiaFS", false)) {
                    node->removeFromParent();
                    entryDone();
                }
            })));
    }
}

// Records the hit as pending, waits for its turn, lets its missiles arrive and then completes it.
// hitIndex starts at 1 for the first target.
void TankFighter::onHit(const battle::Hit& hitmsg, std::function<void()> onHitEndCallback, int hitIndex) {
    auto pending = std::make_shared<PendingHit>();
    pending->end = std::move(onHitEndCallback);
    if (dead_) {  // a unit destroyed earlier in the report: nothing more to show
        if (pending->end) pending->end();
        return;
    }
    // Listed before any action starts, so onDied can finish this hit even if its delay is still
    // running.
    pending_.push_back(pending);
    // The new value is stored at once, but the bar shows it only when completeHit redraws it.
    curhp_ = hitmsg.curHp;
    const nlohmann::json* effect = GConfig::getFightEffect(hitmsg.skillId);
    // Targets are hit one after another: a gap of 0.2 starts index 1 after 0.2 s and index 3 after
    // 0.6 s. Without a number in the row the gap stays 0.
    double gap = 0;
    if (effect && effect->contains("hitAllTargetAnimationDelayTime") &&
        (*effect)["hitAllTargetAnimationDelayTime"].is_number())
        gap = (*effect)["hitAllTargetAnimationDelayTime"].get<double>();
    // A copy, because the callbacks run long after the caller's reference may be gone.
    const battle::Hit hit = hitmsg;
    auto complete = [this, pending, hit] { completeHit(pending, hit); };
    sprite_->runAction(engine::Sequence::create(
        engine::DelayTime::create(static_cast<float>(gap * hitIndex)),
        engine::CallFunc::create([this, effect, hit, hitIndex, complete] {
            // The strike crosses the field once per skill, so just the first target starts it.
            if (hitIndex == 1) playStrike(effect, hit);
            const auto ids = battle::numberList(effect, "hitTargetAnimation");
            const auto delays = battle::numberList(effect, "hitOneTargetAnimationDelayTime");
            const std::size_t n = std::min(ids.size(), delays.size());
            if (n < ids.size())
                engine::log().warn("battle: skill {} has fewer arrival delays than arrivals; the rest is skipped",
                                   hit.skillId);
            // A skill without arrivals still has to show its loss and end the hit.
            if (n == 0) return complete();
            // The hit completes when the last missile has gone, whichever that is, and not after
            // the longest delay. arrive therefore has to report back on each of its paths.
            auto left = std::make_shared<std::size_t>(n);
            for (std::size_t i = 0; i < n; ++i) {
                const auto animationId = static_cast<std::int64_t>(ids[i]);
                sprite_->runAction(
                    engine::Sequence::create(engine::DelayTime::create(static_cast<float>(delays[i])),
                                             engine::CallFunc::create([this, animationId, left, complete] {
                                                 arrive(animationId, [left, complete] {
                                                     if (--*left == 0) complete();
                                                 });
                                             })));
            }
        })));
}

// Shows the outcome of a hit and ends it once. A hit that is already done is ignored, and one that
// finds the unit dead is left to onDied.
void TankFighter::completeHit(const std::shared_ptr<PendingHit>& pending, const battle::Hit& hit) {
    if (pending->done) return;
    if (dead_) return;
    countLabel_->setString(std::to_string(hit.curCount));
    if (auto c = countColour(hit.curCount, maxcount_)) countLabel_->setColor(*c);
    showLoss(hit);
    refreshBloodBar();
    if (hit.curCount == 0) {
        // The hit is marked done but stays in pending_, and its callback passes to onDied. The
        // mark keeps the loop there from running the same callback again.
        pending->done = true;
        onDied(hit, pending->end);
    } else {
        pending->done = true;
        // Taken off the list before its callback runs, so a callback that starts another hit finds
        // the list up to date.
        std::erase(pending_, pending);
        if (pending->end) pending->end();
    }
}

// A skill with a strike figure flies its aircraft over the field once, with the first hit.
void TankFighter::playStrike(const nlohmann::json* effect, const battle::Hit& hit) {
    const std::int64_t strike = wholeOfTankFighter(effect, "figureAttackHit", -1);
    // The fallback of -1 ends here too, so a skill without the column has neither a flight nor its
    // sound.
    if (strike < 1 || strike > 6) return;
    const std::string name = "hongzha_" + std::to_string(strike) + (sideA() ? "_MZ_SDX" : "_MZ_XDS");
    if (auto layout = BattleHelper::createOneShot(name)) {
        // The aircraft are the attacker's, so its tank type supplies the models, not the one of
        // this unit. If the attacker isn't found, type 0 is looked up, and a missing row means
        // empty model names.
        const TankFighter* attacker = battle_.getTankFighterByPosId(hit.attackerId);
        fillFlyers(layout.get(), GConfig::getTankProperty(attacker ? attacker->tankid() : 0));
        const auto screen = engine::Director::instance().getVisibleSize();
        // The centre of the screen, converted to the coordinates of the side that holds the
        // layout.
        layout->setPosition(half()->convertToNodeSpace({screen.width / 2, screen.height / 2}));
        half()->addChild(layout, BattleHelper::airCraftZOrder);
    }
    playSoundTankFighter("huxiao.mp3");
}

// One missile of a hit flies to a random fire point of the unit and explodes there; `entryDone` runs once
// it has gone (or at once when it cannot be shown).
void TankFighter::arrive(std::int64_t animationId, std::function<void()> entryDone) {
    static constexpr const char* kPoints[] = {"bodyFire", "leftFire", "rightFire", "headFire"};
    const char* point = kPoints[engine::Random::uniform(0, 3)];
    const nlohmann::json* row = GConfig::getFightAnimation(animationId);
    if (!row) return entryDone();
    auto missile = BattleHelper::createBullet(textOfTankFighter(row, "missileJetName"),
                                              textOfTankFighter(row, "missilePicture"),
                                              textOfTankFighter(row, "missileOrbital"));
    if (!missile.node) return entryDone();
    missile.node->setPosition(placeInHalf(point));
    half()->addChild(missile.node, BattleHelper::airCraftBulletAboveZOrder);
    engine::Node* node = missile.node.get();
    // The texts are copied now, since the callback that uses them runs at the end of the flight.
    const std::string sound = textOfTankFighter(row, "explodeSound"), explode = textOfTankFighter(row, "explodeName");
    missile.timeline->setEndCallback([this, node, point, sound, explode, entryDone](const std::string&) {
        // The unit may have been destroyed while the missile was in the air. Sound, jolt and blast
        // are then left out, but the missile must still be removed and counted.
        if (!dead_) {
            playSoundTankFighter(sound);
            const float d = sideA() ? 1.f : -1.f;
            // A short jolt of 0.05 s away and 0.05 s back. The two moves cancel out, (-5, -3) and
            // (5, 3) on side A and mirrored on the other, so the sprite isn't shifted by repeated
            // hits.
            sprite_->runAction(
                engine::Sequence::create(engine::EaseExponentialOut(engine::MoveBy::create(0.05f, {-5 * d, -3 * d})),
                                         engine::EaseExponentialIn(engine::MoveBy::create(0.05f, {5 * d, 3 * d}))));
            if (!explode.empty()) {
                if (auto blast = BattleHelper::createOneShot(explode)) {
                    // Unlike the missile, the blast hangs on the sprite, above the bar, and so
                    // moves with the jolt and the hover.
                    engine::Node* at = namedChild(sprite_.get(), point);
                    blast->setPosition(at ? at->getPosition() : engine::Vec2());
                    sprite_->addChild(blast, 3);
                }
            }
        }
        node->removeFromParent();
        entryDone();
    });
    // If the clip doesn't start, no end callback will follow, so the missile is cleaned up and
    // counted here.
    if (!missile.timeline->play(sideA() ? "ShangDaXiaMZ" : "XiaDaShangMZ", false)) {
        node->removeFromParent();
        entryDone();
    }
}

// Types 0 and 1 show the lost points, 250 as "-250", with type 1 ending at full size instead of
// 0.6. Type 2 shows the miss image. Other types get an empty label, so the code below has a node
// to animate in each case.
void TankFighter::showLoss(const battle::Hit& hit) {
    engine::NodePtr figure;
    float endScale = 0.6f;
    if (hit.type == 0 || hit.type == 1) {
        figure = engine::Label::createWithBMFont("number_attack_new.fnt", "-" + std::to_string(hit.changeHp));
        if (hit.type == 1) endScale = 1.0f;
    } else if (hit.type == 2) {
        figure = engine::Sprite::createWithSpriteFrameName("MISS.png");
    } else {
        figure = engine::Label::createWithSystemFont("", 24);
    }
    figure->setName("lossFigure");
    figure->setPosition(sprite_->getPosition());
    figure->setOpacity(0);
    half()->addChild(figure, BattleHelper::airCraftZOrder);
    // Rises 60 while fading in, rests, then rises another 60 while fading out: 0.15 + 0.5 + 0.3 =
    // 0.95 s in all, after which the figure removes itself.
    figure->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(0.15f), engine::MoveBy::create(0.15f, {0, 60}),
                              engine::ScaleTo::create(0.15f, endScale)),
        engine::DelayTime::create(0.5f),
        engine::Spawn::create(engine::FadeOut::create(0.3f), engine::MoveBy::create(0.3f, {0, 60})),
        engine::RemoveSelf::create()));
}

// Redraws the bar from curhp_. A maximum of zero or less counts as empty, which avoids the
// division and gives the red image with no width.
void TankFighter::refreshBloodBar() {
    const double fraction = maxhp_ > 0 ? static_cast<double>(curhp_) / static_cast<double>(maxhp_) : 0.0;
    const auto [image, width] = bloodBar(fraction);
    hpBar_->setSpriteFrame(image);
    hpBar_->setName(image);
    // Measured after the image has been changed, because the scale depends on the size of the new
    // one. An image 72 wide that should show 18 gets a scale of 0.25; an image without width is
    // scaled to 0 instead of dividing by zero.
    const auto size = hpBar_->getContentSize();
    hpBar_->setScaleX(size.width > 0 ? width / size.width : 0);
    hpBar_->setScaleY(size.height > 0 ? kBarHeight / size.height : 1);
}

// Plays the explosion and, 0.1 s later, swaps the model for fragments and ends the outstanding
// hits. The callback of the fatal hit comes first, then those of the hits that were still waiting.
void TankFighter::onDied(const battle::Hit& hitmsg, std::function<void()> onHitEndCallback) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("WarImage/tankDieAni.plist");
    countLabel_->setString(std::to_string(hitmsg.curCount));
    playSoundTankFighter("Tank_Dead.mp3");
    battle_.shakeRootNode(sideA());
    if (auto blast = BattleHelper::createOneShot("dead1")) {
        // The blast hangs on the side's root, so it goes on after the sprite is hidden.
        blast->setPosition(placeInHalf("bodyFire"));
        half()->addChild(blast, BattleHelper::airCraftBulletBelowZorder);
    }
    sprite_->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([this, onHitEndCallback] {
                                     flyFragments();
                                     // Set before any callback runs: a callback that sends another
                                     // hit to this unit then gets it ended at once in onHit
                                     // instead of queued on a stopped sprite.
                                     dead_ = true;
                                     // Every step of the model stops, the hover and the hits still waiting on it; those
                                     // hits end here.
                                     sprite_->stopAllActions();
                                     sprite_->setVisible(false);
                                     // The list is moved out and emptied first, so callbacks that
                                     // reach pending_ can't disturb the loop below.
                                     auto waiting = std::move(pending_);
                                     pending_.clear();
                                     if (onHitEndCallback) onHitEndCallback();
                                     for (auto& p : waiting) {
                                         // Skips the fatal hit, whose callback has just run.
                                         if (p->done) continue;
                                         p->done = true;
                                         if (p->end) p->end();
                                     }
                                 })));
}

// Cuts the picture of the body into quarters and scatters eight grey pieces, each quarter twice.
// The frame comes from the first child of "_body", either an image view or a plain sprite; without
// one the pieces are blank sprites that go through the same motion.
void TankFighter::flyFragments() {
    engine::Node* body = namedChild(sprite_.get(), "_body");
    engine::SpriteFramePtr frame;
    if (body && !body->getChildren().empty()) {
        engine::Node* first = body->getChildren().front().get();
        if (auto* view = dynamic_cast<engine::ui::ImageView*>(first); view && view->getImageRenderer())
            frame = view->getImageRenderer()->getSpriteFrame();
        else if (auto* sprite = dynamic_cast<engine::Sprite*>(first)) frame = sprite->getSpriteFrame();
    }
    const auto screen = engine::Director::instance().getVisibleSize();
    const float s = sideA() ? -1.f : 1.f;
    for (int j = 0; j < 8; ++j) {
        // q / 2 picks the column and q % 2 the row, both in whole numbers. For a frame of 80 by
        // 60, q = 3 gives the part at (40, 30) with a size of 40 by 30, and q = 1 the one at (0,
        // 30).
        const int q = j % 4;
        std::shared_ptr<engine::Sprite> piece;
        if (frame) {
            const auto size = frame->getOriginalSize();
            const engine::Rect part((q / 2) * size.width / 2, (q % 2) * size.height / 2, size.width / 2,
                                    size.height / 2);
            piece = engine::Sprite::createWithFramePart(frame, part);
        }
        // Also covers a frame whose part couldn't be made into a sprite.
        if (!piece) piece = engine::Sprite::create();
        piece->setName("fragment" + std::to_string(q));
        piece->setColor({128, 128, 128});  // grey, as the wreck
        piece->setPosition(sprite_->getPosition());
        half()->addChild(piece, BattleHelper::airCraftZOrder);
        const float r1 = static_cast<float>(engine::Random::unit()), r2 = static_cast<float>(engine::Random::unit());
        float turn = static_cast<float>(engine::Random::uniform(50, 200));
        if (engine::Random::unit() < 0.5) turn = -turn;
        // Over 2 s a piece flies up to half a screen width to either side and between 0.35 of the
        // height up and 0.65 down, so more of them fall than rise. It shrinks to a tenth, turns 50
        // to 200 degrees either way and then removes itself.
        piece->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::EaseOut(engine::MoveBy::create(2.0f, {s * screen.width * (r1 - 0.5f),
                                                                                -screen.height * (r2 - 0.35f)}),
                                                  2.0f),
                                  engine::ScaleTo::create(2.0f, 0.1f), engine::RotateBy::create(2.0f, turn)),
            engine::RemoveSelf::create()));
    }
}

}  // namespace korvane
