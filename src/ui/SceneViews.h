#pragma once
// The game-world views of the main scene, as the screen registry switches them. The game-world
// container ("GameWorldLayer") implements this; the registry reaches it by its live instance.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"

namespace korvane {

enum class SceneType { kBase, kOutSide, kWorld, kLegion, kCrossWar };

// "baseScene", "outSideScene", "worldScene", "legionScene", "crossWarScene".
std::string_view sceneTypeName(SceneType type);
std::optional<SceneType> sceneTypeFromName(std::string_view name);

class GameWorldViews {
public:
    virtual ~GameWorldViews() = default;
    // The heads-up display's view switch ("btnWorld", "btnBase", "btnOutSide", "legion", "crossWar").
    virtual void changeUI(const std::string& button) = 0;
    // Makes the view of that type visible (making it on first use) and returns it.
    virtual engine::NodePtr showView(SceneType type) = 0;
    // Hides it again: the legion view is destroyed, the cross-war view leaves its room, the world view
    // stops tracking touches and scrolling.
    virtual void hideView(SceneType type) = 0;
    virtual engine::NodePtr view(SceneType type) const = 0;
    // A game reset stops the world view's march-line painter.
    virtual void stopMarchLinePainter() {}
    // Where the world view's map background lies (for the screen boundary).
    virtual engine::Vec2 worldMapPosition() const { return {}; }
    // Centres the world view on a tile; the world map view fills it in.
    virtual void gotoTile(int x, int y) { engine::log().info("game world: no world view to centre on ({}, {})", x, y); }
};

// The military school in its general-choosing state, as the troop screens open it.
class GeneralChooser {
public:
    virtual ~GeneralChooser() = default;
    virtual void setStateInChoosingGeneral() = 0;
    // Called with the instance id of the first free card of the general picked, or null when none is free.
    // The caller looks the card's level up itself and closes the school.
    virtual void addSetBattleGeneralCallback(std::function<void(const engine::Value& instId)> callback) = 0;
};

}  // namespace korvane
