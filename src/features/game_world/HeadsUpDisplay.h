#pragma once
// The heads-up display as the game-world container sees it: the registry's "HomeLayer" implements it, and the
// container wires it to its views and tells it which view shows, without knowing the display's screen.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace korvane {

class HeadsUpDisplay {
public:
    virtual ~HeadsUpDisplay() = default;

    // The view switch of the scene buttons ("btnWorld", "btnBase", "btnOutSide", "legion", "crossWar").
    virtual void changeUI(const std::string& uiType) = 0;
    // A touch on the world map folds the castle-war board; a drag over it closes the chat channel list.
    virtual void shutChannelSelection() = 0;
    virtual void foldCastleWarBoard() = 0;

    // Set by the container. The entry notice of the view that a scene button switched to.
    std::function<void(const engine::NodePtr& view)> showEnterTips;
    // The world view's jump to a tile and dominion-area switch; unset while the world map is not built.
    std::function<void(int x, int y)> gotoTile;
    std::function<bool()> changeDominionAreaVisible;
};

}  // namespace korvane
