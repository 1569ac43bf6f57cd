#pragma once
// Commander: screens whose classes are not built yet. Each alias is replaced by the real class.
#include <optional>

#include "src/app/views/HomeBoards/PagedScreen.h"
#include "src/app/views/StandInScreen.h"

namespace korvane {

// The player's profile; its pages are turned to from other screens (the buildings page from the builders'
// queue button), so the stand-in keeps the page it was asked for.
class PersonalInfoLayer : public StandIn<"PersonalInfoLayer">, public PagedScreen {
public:
    using StandIn::StandIn;
    void switchToPage(int page) override { page_ = page; }
    std::optional<int> page() const { return page_; }

private:
    std::optional<int> page_;
};

using DecorateLayer = StandIn<"DecorateLayer">;
using PopRename = StandIn<"PopRename">;

}  // namespace korvane
