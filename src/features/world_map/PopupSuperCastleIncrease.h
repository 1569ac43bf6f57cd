#pragma once
// The bonuses the player's base enjoys from the super castle (when the player's legion holds it) and from
// the castles the legion holds around the base. Filled once when made.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupSuperCastleIncrease : public ViewClass<> {
public:
    struct Row {
        std::string icon;
        std::string description;
        std::optional<std::string> source;  // none for the super castle's rows
        bool operator==(const Row&) const = default;
    };
    static constexpr int kSuperCastleId = 37;

    explicit PopupSuperCastleIncrease(const engine::Value& args = {});

    // The rows from the model and the world view's dominion index, in list order.
    static std::vector<Row> buffRows();
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};

}  // namespace korvane
