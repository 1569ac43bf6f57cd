#pragma once
// One row of the refit and item queues: picture, name, bar with its time label, speed-up and cancel.
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"

#include "engine/ui/Widgets.h"
#include "src/app/ColorConfig.h"

namespace korvane {

struct JobRow {
    std::shared_ptr<engine::ui::Widget> root;
    std::shared_ptr<engine::ui::Text> name, time;
    std::shared_ptr<engine::ui::ImageView> bar;
    std::shared_ptr<engine::ui::Button> speed, cancel;

    // `frame` is a quality frame behind the icon, or empty.
    static JobRow make(const std::string& icon, const std::string& frame, const std::string& name,
                       std::optional<Rgb> colour);
    // The bar's share of its length, as it is drawn.
    float barFraction() const { return bar ? bar->getScaleX() : 0; }
};

// The refit and item factories' offer, when resources are short, to start building for the row's gold.
// Returns false (so the plain refusal shows) when the level has no upgrade row.
bool offerGoldStart(engine::Node& screen, int buildingType, int level, int instId);

}  // namespace korvane
