#pragma once
// The recharge centre: the store products of the build's channel (weekly card, monthly card, six gold packs)
// with their store prices, the gold, VIP level and VIP progress held, and the first-recharge reward for a
// player who has never paid. A price starts a store purchase; what it credits arrives as server updates.
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/ScrollView.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class BuyCoinLayer : public ViewBase {
public:
    static constexpr int kWeeklyCard = 69;
    struct Product {
        int id = 0;        // the store key and purchase counter
        int itemType = 0;  // 1 gold pack, 2 monthly card, 3 weekly card
        std::string price, str1, str2, icon;
    };
    // The rows of a channel's table ("google", "ios-cn"), texts resolved; read once per channel.
    static const std::vector<Product>& products(const std::string& channel);
    // The VIP bar: label text and fill (0 to 1) from the cumulative experience against the next level's.
    struct VipBar {
        std::string label;
        float fill = 0;
    };
    static VipBar vipBar(int level, std::int64_t exp);
    // Whether a card record is running today.
    static bool cardActive(bool has, std::int64_t buyDay, std::int64_t expireDay, std::int64_t today);

    explicit BuyCoinLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    std::shared_ptr<engine::ui::ListView> list() const { return child<engine::ui::ListView>("lvItems"); }

private:
    void showGold();
    void showVip();
    void drawRow(engine::ui::Widget& row, const Product& p);
    void drawBadgeAndPrice(engine::ui::Widget& row, const Product& p);
    void buy(const Product& p);
    void firstChargeRule();
    void onGold(EventDispatcher& d, const EventDispatcher::Args& a);
    void onVip(EventDispatcher& d, const EventDispatcher::Args& a);
    void onPurchases(EventDispatcher& d, const EventDispatcher::Args& a);
    void onMonthly(EventDispatcher& d, const EventDispatcher::Args& a);
    void onWeekly(EventDispatcher& d, const EventDispatcher::Args& a);
    void close();

    std::vector<Product> rows_;
    bool previewHidden_ = false;
    Subscriptions events_;
};

}  // namespace korvane
