#pragma once
// The codex: every general of the game once, owned or not, three to a row with a quality filter; generals
// never held are dimmed. A tap opens the general's card read-only.
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollView.h"
#include "src/ui/ViewBase.h"

namespace korvane::generals {

class GeneralBookLayer : public ViewClass<ViewBase> {
public:
    static constexpr int kPerRow = 3;

    explicit GeneralBookLayer(const engine::Value& args = {});

    int filter() const { return filter_; }
    void selectFilter(int filter);
    // The entries in the grid, in grid order.
    const std::vector<nlohmann::json>& shown() const { return shown_; }
    std::shared_ptr<engine::ui::ListView> list() const { return list_; }

private:
    void build();

    int filter_ = 0;
    std::vector<nlohmann::json> shown_;
    std::shared_ptr<engine::ui::ListView> list_;
};

}  // namespace korvane::generals
