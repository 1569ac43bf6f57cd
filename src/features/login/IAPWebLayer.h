#pragma once
// The purchase page popup: the announcement's page in a bare panel, hidden until shown. It is not in the
// screen registry; whoever needs it makes one.
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Standins.h"
#include "src/ui/ViewBase.h"

namespace korvane::settings {

class IAPWebLayer : public ViewClass<> {
public:
    static constexpr float kGrowSeconds = 0.2f;

    explicit IAPWebLayer(const engine::Value& args = {});

    // Shows the popup and its page, the panel growing from a tenth of its height.
    void showSelf();

    std::shared_ptr<engine::ui::WebView> web;  // null when the platform has none
};

}  // namespace korvane::settings
