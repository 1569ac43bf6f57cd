#pragma once
// Stand-in for the game-world container until the main screen is built: the five game-world views as
// plain nodes (the legion and cross-war views made on first use, the legion view destroyed when hidden),
// the heads-up display's view switches recorded, and the popup queue resumed by onShowAgain while the
// base view shows.
#include <array>
#include <string>
#include <vector>

#include "src/app/views/LayerManager.h"
#include "src/app/views/SceneViews.h"
#include "src/app/views/StandInScreen.h"

namespace korvane {

class GameWorldLayer : public StandInScreen, public GameWorldViews {
public:
    explicit GameWorldLayer(const engine::Value& args) : StandInScreen("GameWorldLayer", args) {
        LayerManager::clearShowSceneType();
        for (SceneType t : {SceneType::kWorld, SceneType::kBase, SceneType::kOutSide}) makeView(t)->setVisible(false);
    }

    void changeUI(const std::string& button) override { uiSwitches.push_back(button); }
    engine::NodePtr showView(SceneType type) override {
        auto v = view(type);
        if (!v) v = makeView(type);
        v->setVisible(true);
        return v;
    }
    void hideView(SceneType type) override {
        auto v = view(type);
        if (!v) return;
        if (type == SceneType::kLegoin) {
            v->removeFromParent();
        } else {
            v->setVisible(false);
        }
    }
    engine::NodePtr view(SceneType type) const override { return getChildByName(keyOf(type)); }
    // The world view stands for its map background.
    engine::Vec2 worldMapPosition() const override {
        auto world = view(SceneType::kWorld);
        return world ? world->getPosition() : engine::Vec2();
    }

    void onShowAgain() override {
        StandInScreen::onShowAgain();
        auto base = view(SceneType::kBase);
        if (base && base->isVisible()) LayerManager::popChainResume();
    }

    std::vector<std::string> uiSwitches;

private:
    static std::string keyOf(SceneType type) {
        static const std::array<const char*, 5> keys{"baseLayer", "outSideLayer", "worldLayer", "legoinLayer",
                                                     "crossWarLayer"};
        return keys[static_cast<std::size_t>(type)];
    }
    engine::NodePtr makeView(SceneType type) {
        auto v = engine::Node::create();
        v->setContentSize(getContentSize());
        addChild(v, 0, keyOf(type));
        return v;
    }
};

}  // namespace korvane
