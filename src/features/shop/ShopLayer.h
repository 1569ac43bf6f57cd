#pragma once
// The item shop: four pages (resources, buffs, growth, special) of the gold rows of the shop table, each
// joined with its item and sorted by its shop id. Kept alive between openings: a page's rows are built the
// first time it shows and stay. A buy button opens the buy dialog; an icon opens the item card.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class ShopLayer : public ViewBase, public PagedScreen {
public:
    static constexpr int kPages = 4;
    explicit ShopLayer(const engine::Value& args = {});

    // Shows page n (1 to 4), lights its tab and builds its rows once.
    void switchToPage(int n) override;
    const std::string& pageName() const { return pageName_; }
    // The entries of page n (1 to 4), in row order; shared with the rows, the buy dialog and the item card.
    const std::vector<engine::Value>& entries(int n) const { return entries_.at(static_cast<std::size_t>(n - 1)); }
    std::shared_ptr<engine::ui::ListView> list(int n) const;

private:
    void buildRows(int n);
    std::shared_ptr<engine::ui::Widget> makeRow(int n, int position, const engine::Value& e);
    void tapRow(int n, int position, bool icon);
    void close();

    std::string pageName_ = "pResource";
    std::array<std::vector<engine::Value>, kPages> entries_;
};

}  // namespace korvane
