#pragma once
// A screen with pages that another screen can turn to right after opening it (the legion store's
// war-contribution exchange, the legion instance screen's war reports).
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PagedScreen {
public:
    virtual ~PagedScreen() = default;
    virtual void switchToPage(int page) = 0;
};

// Opens the stacked screen `name` with `args` and turns it to `page`. A screen without pages stays on its
// first one, with a log line.
std::shared_ptr<ViewBase> openOnPage(const std::string& name, int page, const engine::Value& args = {});

}  // namespace korvane
