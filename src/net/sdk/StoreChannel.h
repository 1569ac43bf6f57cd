#pragma once
// Store channels: a product table that maps the game's product keys to the store's ids and list prices,
// and a purchase that hands the product to the phone's native side. The server credits a purchase; the
// client never does.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/core/app/TextTable.h"
#include "src/core/app/TextIds.h"

namespace korvane {

// The game's own product id: 1 to 6 gold packs, 7 monthly card, 69 weekly card, "giftpack" and a price
// number for the limited packs. Kept as text, the form the product tables are keyed by.
struct ProductKey {
    std::string text;
    ProductKey(int key) : text(std::to_string(key)) {}
    ProductKey(std::string key) : text(std::move(key)) {}
    ProductKey(const char* key) : text(key) {}
};

struct ProductRow {
    std::string storeId;  // "com.<account>.<product>.<tail>"
    std::string price;    // the list price as shown, "0.99", "40"
};

class ProductTable {
public:
    // Reads {"storeIdPrefix", "products": [{"key", "tail", "price"}]} through the search paths. A missing or
    // broken file, or a broken row, is logged; what could be read is kept.
    static ProductTable load(const std::string& file);
    static ProductTable fromJson(std::string_view json, const std::string& origin);

    const ProductRow* find(const ProductKey& key) const;
    std::size_t size() const { return rows_.size(); }

private:
    std::map<std::string, ProductRow, std::less<>> rows_;
};

class StoreChannel {
public:
    static constexpr std::string_view kUnknownPrice = "99.99";

    explicit StoreChannel(ProductTable table) : table_(std::move(table)) {}
    virtual ~StoreChannel() = default;

    virtual std::string_view name() const = 0;
    // True when the purchase was handed to the native side; false when the key is not in the table or no
    // native side took the call.
    virtual bool pay(const ProductKey& key, std::optional<std::int64_t> activityId) = 0;

    // The key's store id, or "" when the table lacks it.
    std::string getProductIdStringFromCustomId(const ProductKey& key) const;
    // The key's list price, or kUnknownPrice when the table lacks it.
    std::string getStorePriceStrForProductId(const ProductKey& key) const;
    const ProductTable& table() const { return table_; }

protected:
    ProductTable table_;
};

// Android purchases through the "pay" method of the Android side; nothing comes back to the client.
class GoogleChannel : public StoreChannel {
public:
    static constexpr std::string_view kTableFile = "store/google.json";
    using StoreChannel::StoreChannel;
    std::string_view name() const override { return "google"; }
    bool pay(const ProductKey& key, std::optional<std::int64_t> activityId) override;
};

// iOS purchases through "InAppPurchase" "buy"; the outcome comes back once through a callback.
class IosChannel : public StoreChannel {
public:
    static constexpr std::string_view kTableFile = "store/ios.json";
    static constexpr TextId kCompleteText = txt::words::PurchaseComplete;
    static constexpr TextId kCancelledText = txt::words::PurchaseCancelled;
    using StoreChannel::StoreChannel;
    std::string_view name() const override { return "IOS"; }
    bool pay(const ProductKey& key, std::optional<std::int64_t> activityId) override;

    // Registers the event peer and the handlers of "loginSuccess", "onLogoutResult" and "onSDKExit".
    void initNativePeer();
    void login();
};

// A floating word notice on the scene view (refusals and purchase outcomes).
void showStoreNotice(TextEntry text);

// The channel that the billing type selects, with its table read; null for a type that selects none.
std::unique_ptr<StoreChannel> makeStoreChannel(std::string_view billingType);

}  // namespace korvane
