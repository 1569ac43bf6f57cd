/*
 * Opens a layer by name and turns it to a page through a cross-cast, since ViewBase and
 * PagedScreen are separate bases; a failed creation returns null.
 */
#include "src/features/home_boards/PagedScreen.h"

#include "engine/core/Log.h"
#include "src/ui/LayerManager.h"

namespace korvane {

std::shared_ptr<ViewBase> openOnPage(const std::string& name, int page, const engine::Value& args) {
    auto screen = LayerManager::createLayer(name, nullptr, args);
    if (!screen) return nullptr;
    if (auto* paged = dynamic_cast<PagedScreen*>(screen.get())) paged->switchToPage(page);
    else engine::log().warn("{} has no pages; page {} is not shown", name, page);
    return screen;
}

}  // namespace korvane
