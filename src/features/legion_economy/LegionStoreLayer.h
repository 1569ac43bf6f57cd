#pragma once
// The legion store: two pages of goods for legion contribution and the exchange for legion-war contribution
// (page 3, which the castle-war help and the super castle open with switchToPage(3)). Rows are drawn one a
// frame per page; the server's currency answers refill the page shown, where only the rows whose look changed
// (a price turning green or red) are drawn again.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

namespace korvane {

class LegionStoreLayer : public FullScreenPageBase, public PagedScreen {
public:
    explicit LegionStoreLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void switchToPage(int n) override;
    int page() const { return page_; }
    std::shared_ptr<engine::ui::ListView> list(int page) const;
    // The entries of a page's last fill, and whether that fill still has rows to draw.
    const std::vector<nlohmann::json>& entries(int page) const;
    bool filling(int page) const;
    void refill(int page);
    // Rows drawn since opening, over all pages.
    std::size_t rowDraws() const { return draws_; }
    // A buy tap on row k of the page shown.
    void buy(std::size_t row);
    void buyCount(const nlohmann::json& entry, std::int64_t count);

protected:
private:
    struct Fill {
        std::vector<nlohmann::json> entries;
        std::size_t next = 0;
        bool active = false;
        std::vector<std::string> drawn;  // what each row shows (its look), to leave rows that stay the same
    };
    std::string lookOf(int page, const nlohmann::json& entry) const;
    void close();
    void showCurrency();
    void drawRow(int page, std::size_t k);
    void onContribution(EventDispatcher&, const EventDispatcher::Args& a);
    void onWarContribution(EventDispatcher&, const EventDispatcher::Args& a);

    int page_ = 1;
    std::vector<engine::ui::Button*> tabs_;
    std::array<std::shared_ptr<engine::ui::ListView>, 3> lists_;
    std::array<Fill, 3> fills_;
    std::size_t draws_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
