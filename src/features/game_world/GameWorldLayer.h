#pragma once
// The game-world container under everything else in the main scene: the world map, inner base and outside
// views (made once, only shown and hidden), the legion view while the legion scene shows, the cross-war view
// once entered, the heads-up display over them and the distance arrow over that. The scene switch of the
// screen registry shows and hides the views through the GameWorldViews interface.
//
// HomeScene (HomeScene::current() is the live one) opens it. The display is the registry's "HomeLayer" at z 1, made
// beside the scene's tip buttons and known here only as a HeadsUpDisplay, so this folder includes nothing of
// src/features/home. The legion and cross-war views are the registry's classes made with LayerManager::makeScreen,
// outside the stack. The world map view is made once, hidden, and is currentWorldLayer(); where it is made, the
// display's and the events board's gotoTile, the world tour (WorldGuideMap.h), GameWorldViews::gotoTile (the army's
// "centre on a tile"), AppHooks.tileToScreen/screenToTile and worldMapEnterForeground are wired to it. The staged
// world map of the tutorial (showGuideWorldLayer) comes through ViewHooks::stagedWorldMap.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "src/features/game_world/BaseLayer.h"
#include "src/features/game_world/OutSideLayer.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewBase.h"
#include "src/features/world_map/WorldLayerView.h"

namespace korvane {

class GameWorldLayer : public ViewBase, public GameWorldViews {
public:
    explicit GameWorldLayer(const engine::Value& args = {});

    void changeUI(const std::string& button) override;
    engine::NodePtr showView(SceneType type) override;
    void hideView(SceneType type) override;
    engine::NodePtr view(SceneType type) const override;
    // The map background's position in the tilted ground layer.
    engine::Vec2 worldMapPosition() const override;
    void onShowAgain() override;
    // The march lines' clock starts again from the server time.
    void onEnterForeground(double secondsAway) override;

    void showLegionLayer();
    void hideLegionLayer();
    void showCrossWarLayer();
    void hideCrossWarLayer(bool remove = false);
    // The tutorial's fake world map, under the heads-up display and the distance arrow, which it hides.
    engine::NodePtr showGuideWorldLayer();
    void removeGuideWorldLayer();
    void stopMarchLinePainter() override;
    void gotoTile(int x, int y) override;

    // The world map view, made once and hidden; the legion and cross-war views come from the registry.
    std::shared_ptr<WorldLayerView> worldLayer;
    std::shared_ptr<game_world::BaseLayer> baseLayer;
    std::shared_ptr<game_world::OutSideLayer> outSideLayer;
    engine::NodePtr homeLayer, distanceTip, legionLayer, crossWarLayer, guideWorldLayer;
    std::vector<std::string> uiSwitches;  // the heads-up display's button groups, as switched

private:
    void makeViews();
    void makeDisplay();
    void wireWorldMap();
    void makeDistanceTip();
    void keepDisplayControlsClear();
};

}  // namespace korvane
