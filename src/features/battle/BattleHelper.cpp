/*
 * Turns position ids into window points and layout names into running scene nodes for the battle
 * playback. The three builders share loadLayout, which turns a thrown load error into an empty
 * result, so each checks the root before it touches the timeline. Each runs the timeline as an
 * action on its own root first, and the caller then adds the returned node to the scene.
 */
#include "src/features/battle/BattleHelper.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"
#include "src/features/battle/BattleReport.h"

namespace korvane::BattleHelper {
namespace {

struct Spot {
    float x, y;
};
// Indexed directly by position id, so the order of the entries is the mapping. The coordinates are
// for a window 960 high.
constexpr Spot kPositions[battle::kPositions] = {{145, 304}, {260, 196}, {422, 115}, {142, 450},
                                                 {314, 372}, {465, 251}, {195, 686}, {375, 619},
                                                 {541, 535}, {258, 835}, {413, 775}, {563, 666}};

// Takes the bare layout name and adds the suffix itself; `what` serves the log line alone.
engine::ui::LoadedLayout loadLayout(const std::string& name, const char* what) {
    try {
        return engine::ui::LayoutReader::loadWithTimeline(name + ".csb");
    } catch (const std::exception& e) {
        engine::log().warn("BattleHelper:{} error: {}", what, e.what());
        return {};
    }
}

}  // namespace

std::optional<engine::Vec2> getBattlePos(int posid, float windowHeight) {
    if (posid < 0 || posid >= battle::kPositions) return std::nullopt;
    const Spot& s = kPositions[posid];
    // Position 3 in a window 1136 high lands at x 142, y 450 * 1136 / 960 = 532.5; x is not
    // scaled.
    return engine::Vec2(s.x, s.y * windowHeight / 960.0f);
}

std::optional<engine::Vec2> getBattlePos(int posid) {
    return getBattlePos(posid, engine::Director::instance().getVisibleSize().height);
}

double calculateFireDelayTime(std::int64_t skillId) { return battle::calculateFireDelayTime(skillId); }

float timelineSeconds(const engine::ui::Timeline& timeline, const std::string& range) {
    auto it = timeline.ranges().find(range);
    if (it == timeline.ranges().end()) return 0;
    return static_cast<float>(it->second.end - it->second.start) / engine::ui::Timeline::kFramesPerSecond;
}

Built createBullet(const std::string& jetName, const std::string& bulletPic, const std::string& orbital) {
    auto l = loadLayout(orbital, "createBullet orbital");
    if (!l.root) return {};
    l.root->runAction(l.timeline);
    auto bullet = l.root->getChildByName("bulletNode");
    // Without the carrier node the bare flight layout is still returned, so the caller gets a node
    // and a timeline to work with.
    if (!bullet) {
        engine::log().warn("BattleHelper:createBullet orbital error: {} has no bulletNode", orbital);
        return {l.root, l.timeline};
    }
    auto jet = bullet->getChildByName("jetNode");
    float picHeight = 0;
    if (!bulletPic.empty()) {
        auto pic = engine::Sprite::createWithSpriteFrameName(bulletPic);
        if (!pic) {
            engine::log().warn("BattleHelper:createBullet bulletPic error: {}", bulletPic);
        } else {
            picHeight = pic->getContentSize().height;
            bullet->addChild(pic);
        }
    }
    if (!jetName.empty() && jet) {
        auto flame = loadLayout(jetName, "createBullet jetName");
        if (flame.root) {
            jet->addChild(flame.root);
            flame.root->runAction(flame.timeline);
            flame.timeline->play(defaultAniName, true);
            // Shifts the jet by half the picture's height, 40 for a picture 80 high, so it sits at
            // the tail. Without a picture it stays where the layout put it.
            if (picHeight > 0) jet->setPosition(jet->getPosition() - engine::Vec2(0, picHeight / 2));
        }
    }
    // The flight timeline is running but no range has been started on it; that is left to the
    // caller.
    return {l.root, l.timeline};
}

Built createPlaneNode(const std::string& name) {
    auto l = loadLayout(name, "createPlaneNode");
    if (!l.root) return {};
    l.root->runAction(l.timeline);
    if (l.timeline->ranges().count(defaultAniName)) l.timeline->play(defaultAniName, true);
    return {l.root, l.timeline};
}

engine::NodePtr createOneShot(const std::string& name) {
    auto l = loadLayout(name, "effect");
    if (!l.root) return nullptr;
    l.root->runAction(l.timeline);
    engine::Node* root = l.root.get();
    // Captures a raw pointer: a shared one, stored in a timeline that runs on this very node,
    // would form a cycle and keep the node alive.
    l.timeline->setEndCallback([root](const std::string&) { root->removeFromParent(); });
    if (!l.timeline->play(defaultAniName, false)) {
        // Nothing to play: the effect shows for a moment only.
        root->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
    }
    return l.root;
}

}  // namespace korvane::BattleHelper
