#pragma once
// The battle playback's fixed positions, draw orders and its two builders: missiles and unit models.
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Timeline.h"

namespace korvane::BattleHelper {

inline constexpr int airCraftZOrder = 5;             // units, loss figures, fly-out and strike layouts
inline constexpr int airCraftBulletAboveZOrder = 6;  // arriving missiles
inline constexpr int airCraftBulletBelowZorder = 4;  // leaving missiles, muzzle effects, death blasts
inline constexpr const char* defaultAniName = "animation0";

// The position's place for the current window: design x, y times window height / 960; none outside 0 to 11.
std::optional<engine::Vec2> getBattlePos(int posid);
// The same for a window of that height (in design units).
std::optional<engine::Vec2> getBattlePos(int posid, float windowHeight);

double calculateFireDelayTime(std::int64_t skillId);

struct Built {
    engine::NodePtr node;
    std::shared_ptr<engine::ui::Timeline> timeline;  // running on the node
};

// A missile: the flight layout with the picture on "bulletNode" and the looping jet on "jetNode" below it.
// A missing layout gives no node (logged).
Built createBullet(const std::string& jetName, const std::string& bulletPic, const std::string& orbital);
// A unit model from its layout, its timeline running and "animation0" looping when it has one.
Built createPlaneNode(const std::string& name);
// A one-shot effect layout: plays "animation0" once and removes itself at its last frame.
engine::NodePtr createOneShot(const std::string& name);

// Frames of a named timeline range, as seconds ((end - start) / 60); 0 when the range is missing.
float timelineSeconds(const engine::ui::Timeline& timeline, const std::string& range);

}  // namespace korvane::BattleHelper
