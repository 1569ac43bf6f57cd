#pragma once
// The chapter window opened as a player opens it: the display's campaign button, scrolled into view first.
#include <memory>

#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/home/HomeLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/ChapterLayer.h"
#include "tests/e2e/DeviceLogin.h"

namespace e2etest {

class CampaignFlowTest : public DeviceLoginTest {
protected:
    static std::shared_ptr<korvane::ChapterLayer> openChaptersFromTheDisplay() {
        using korvane::LayerManager;
        auto world = std::dynamic_pointer_cast<korvane::GameWorldLayer>(LayerManager::live("GameWorldLayer"));
        auto hud = world ? std::dynamic_pointer_cast<korvane::HomeLayer>(world->homeLayer) : nullptr;
        if (!hud) return nullptr;
        auto button = hud->findChildByName("btnPoints");
        if (!button) return nullptr;
        // The menu row scrolls; bring the button into the screen first.
        if (hud->lvBtnView)
            for (float percent : {0.0f, 50.0f, 100.0f}) {
                hud->lvBtnView->jumpToPercentHorizontal(percent);
                const float x = button->convertToScreenSpace({0, 0}).x;
                if (x > 0 && x + button->getContentSize().width < 640) break;
            }
        seconds(0.1f);
        tap(*button);
        seconds(0.6f);
        return std::dynamic_pointer_cast<korvane::ChapterLayer>(LayerManager::live("ChapterLayer"));
    }
};

}  // namespace e2etest
