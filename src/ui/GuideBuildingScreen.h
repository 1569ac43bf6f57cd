#pragma once
// What a building screen tells the guides: which building it shows. Sits below both so the building screens
// need not include the guides that measure them.
#include <optional>

namespace korvane {

class GuideBuildingScreen {
public:
    virtual ~GuideBuildingScreen() = default;
    virtual std::optional<int> guideInstId() const = 0;
};

}  // namespace korvane
