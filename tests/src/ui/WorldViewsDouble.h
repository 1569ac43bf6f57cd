#pragma once
// The game-world container as the registry reaches it, for screens that switch views or centre the map:
// records the display modes, the views shown and the tiles it is told to centre on.
#include <string>
#include <utility>
#include <vector>

#include "src/ui/SceneViews.h"
#include "src/ui/StandInScreen.h"

namespace viewstest {

class WorldViewsDouble : public korvane::StandInScreen, public korvane::GameWorldViews {
public:
    explicit WorldViewsDouble(const engine::Value& args = {}) : StandInScreen("GameWorldLayer", args) {}
    void changeUI(const std::string& button) override { buttons.push_back(button); }
    engine::NodePtr showView(korvane::SceneType type) override {
        shown.push_back(type);
        tilesAtShow.push_back(tiles.size());
        return nullptr;
    }
    void hideView(korvane::SceneType) override {}
    engine::NodePtr view(korvane::SceneType) const override { return nullptr; }
    void gotoTile(int x, int y) override { tiles.emplace_back(x, y); }

    std::vector<std::string> buttons;
    std::vector<korvane::SceneType> shown;
    std::vector<std::pair<int, int>> tiles;
    std::vector<std::size_t> tilesAtShow;  // how many centrings each showing came after
};

}  // namespace viewstest
