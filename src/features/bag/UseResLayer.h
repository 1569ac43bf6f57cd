#pragma once
// The use-or-buy popup: up to five items for one need (a timed buff or more of a resource), each with its
// count held and gold price. An item held is used at once; one not held is bought after a confirmation
// and, once the server reports the purchase, used.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

struct ItemConfigRow;

class UseResLayer : public ViewBase {
public:
    struct Offer {
        int itemId = 0;
        int refId = 0;  // shop row; 0 when the item has none
        std::int64_t price = 0;
    };
    // {buffid, bufftype}
    explicit UseResLayer(const engine::Value& args);
    void onEnter() override;
    void onExit() override;

    // The offers of the first IndexesConfig row of that kind and id, up to its first empty item id.
    static std::vector<Offer> offersFor(int bufftype, int buffid);
    const std::vector<Offer>& offers() const { return offers_; }

private:
    std::shared_ptr<engine::ui::Widget> makeRow(std::size_t i, const ItemConfigRow& item);
    void tapUse(int position, const std::shared_ptr<engine::ui::Button>& button);
    void onPurchased(EventDispatcher&, const EventDispatcher::Args&);
    void onConsumed(EventDispatcher&, const EventDispatcher::Args&);
    void showCount(int position);

    std::vector<Offer> offers_;
    std::vector<std::shared_ptr<engine::ui::Text>> counts_;  // by offer position; null without a row
    int idx_ = -1;                                           // the offer last tapped
    std::weak_ptr<engine::ui::Button> tempBtn_;
    bool buying_ = false;  // this popup's purchase is under way
    Subscriptions events_;
};

}  // namespace korvane
