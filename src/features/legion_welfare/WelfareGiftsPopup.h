#pragma once
// Every welfare gift of the table, one row per welfare-building level with its heading; a tap on a gift
// opens its item card.
#include <vector>

#include "engine/core/Value.h"
#include "src/features/legion_welfare/LegionWelfareRules.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class WelfareGiftsPopup : public ViewBase {
public:
    static constexpr float kHeadingWidth = 480;

    explicit WelfareGiftsPopup(const engine::Value& args = {});
    // Gifts per table row, in table order.
    const std::vector<std::vector<legion::GiftInfo>>& rows() const { return rows_; }
    // The heading of table row k (from 0).
    std::string heading(std::size_t k) const;

private:
    std::vector<std::vector<legion::GiftInfo>> rows_;
    std::vector<std::string> headings_;
};

}  // namespace korvane
