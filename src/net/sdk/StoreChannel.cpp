/*
 * Turns a product key into a purchase that the phone's native side carries out. makeStoreChannel
 * picks a channel by billing type and gives it a product table read from JSON; each pay() looks
 * the key up there first and starts nothing when it is missing. The Android path ends once
 * callPlatform has the request, while the iOS path hands over a callback that later asks the
 * server for the bill. Server, region and account are read from Global and UtilTools at the moment
 * of purchase, so they must be set by then. The iOS channel also routes native login, logout and
 * exit events back into SDK and UtilTools.
 */
#include "src/net/sdk/StoreChannel.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/platform/FileUtils.h"
#include "native/DeviceBridge.h"
#include "src/net/sdk/IosBridge.h"
#include "src/net/sdk/PlatformCall.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/config/Config.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/ScreenPort.h"

namespace korvane {
// Goes through ScreenPort, so the store code needs no view header.
void showStoreNotice(TextEntry text) { ScreenPort::instance().notice(text); }

// A missing file gives an empty table, not a failure: the channel is still created, but its pay()
// refuses each key and its price text is kUnknownPrice.
ProductTable ProductTable::load(const std::string& file) {
    auto text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text) {
        engine::log().error("store: product table {} not found; the channel knows no product", file);
        return {};
    }
    return fromJson(*text, file);
}

ProductTable ProductTable::fromJson(std::string_view json, const std::string& origin) {
    ProductTable table;
    const auto doc = engine::parseJson(json);
    // is_object() has to be tested first, because value() throws on JSON that is not an object. A
    // missing field becomes null here and fails its type test like a field of the wrong type.
    if (!doc.is_object() || !doc.value("storeIdPrefix", nlohmann::json()).is_string() ||
        !doc.value("products", nlohmann::json()).is_array()) {
        engine::log().error("store: product table {} is broken; the channel knows no product", origin);
        return table;
    }
    const std::string prefix = doc["storeIdPrefix"].get<std::string>();
    for (const auto& row : doc["products"]) {
        const auto key = row.value("key", nlohmann::json());
        const auto tail = row.value("tail", nlohmann::json());
        const auto price = row.value("price", nlohmann::json());
        // The key must be text in the file: a row with "key": "7" is found by ProductKey(7), whose
        // text is "7", while a row with the bare number 7 is skipped. A bad row costs only itself;
        // the rows around it are kept.
        if (!key.is_string() || !tail.is_string() || !price.is_number()) {
            engine::log().warn("store: {} has a product row without key, tail or price; skipped", origin);
            continue;
        }
        // The shortest decimal form: 0.99 shows "0.99", 40 shows "40".
        table.rows_[key.get<std::string>()] = {prefix + tail.get<std::string>(), price.dump()};
    }
    return table;
}

// Looks up without inserting, so a miss leaves the table unchanged and gives null. The pointer
// refers to a row inside the table and must not outlive it.
const ProductRow* ProductTable::find(const ProductKey& key) const {
    auto it = rows_.find(key.text);
    return it == rows_.end() ? nullptr : &it->second;
}

std::string StoreChannel::getProductIdStringFromCustomId(const ProductKey& key) const {
    const auto* row = table_.find(key);
    return row ? row->storeId : std::string();
}

// A miss gives text that looks like a real price, so a caller that has to tell the two apart must
// ask table().find() instead.
std::string StoreChannel::getStorePriceStrForProductId(const ProductKey& key) const {
    const auto* row = table_.find(key);
    return row ? row->price : std::string(kUnknownPrice);
}

// A key outside the table is refused with a notice built from "error:" and the key, such as
// "error:8" for key 8, and the native side is not called.
bool GoogleChannel::pay(const ProductKey& key, std::optional<std::int64_t> activityId) {
    const auto* row = table_.find(key);
    if (!row) {
        showStoreNotice(TextEntry("error:" + key.text));
        return false;
    }
    // Only a purchase that reached the native side counts as started, so the caller can offer it again.
    return callPlatform("pay", {{"productid", row->storeId},
                                {"userid", UtilTools::userid},
                                {"serverid", static_cast<int>(Global.selectedServerId)},
                                {"regionid", Global.regionid},
                                {"activityid", activityId ? nlohmann::json(*activityId) : nlohmann::json("")}});
}

// Unlike the Google channel, an unknown key is only logged here and the player sees no notice. A
// true result means the purchase has started; its outcome arrives later through the callback.
bool IosChannel::pay(const ProductKey& key, std::optional<std::int64_t> activityId) {
    const auto* row = table_.find(key);
    if (!row) {
        engine::log().warn("store: iOS channel has no product {}; no purchase", key.text);
        return false;
    }
    const std::string activity = activityId ? std::to_string(*activityId) : std::string();
    // The bill id joins store id and activity: "com.a.b.gold1" with activity 42 gives
    // "com.a.b.gold1-42". Without an activity the dash stays at the end. The native side gets the
    // two parts separately; the joined form is for the server's bill request.
    const std::string billId = row->storeId + "-" + activity;
    // The store reports once; a second report of the same purchase must not ask for a second bill.
    auto reported = std::make_shared<bool>(false);
    // Runs after pay() has returned, so it captures the bill id by value and shares ownership of
    // the flag. Copies of the callable then still see the same flag.
    engine::Value callback(engine::ValueCallable([billId, reported](const engine::ValueList& args) {
        runGuarded("InAppPurchase callback", [&] {
            // The flag is tested before anything else and set before the outcome is handled, so
            // even a report that arrives during that handling is ignored.
            if (*reported) {
                engine::log().warn("store: purchase {} reported again; ignored", billId);
                return;
            }
            *reported = true;
            // Done for whatever outcome the first report brings, so a cancelled or failed purchase
            // does not leave the screen masked.
            ScreenPort::instance().unmask();
            // A report without arguments counts as an unknown outcome and ends in the log branch
            // below.
            const std::string outcome = args.empty() ? std::string() : args.front().asText();
            if (outcome == "complete") {
                // The bill request goes out before the notice, and the notice does not wait for
                // the server's answer.
                ProtoBuilder::sendC2SGetBill(billId);
                showStoreNotice(TT(kCompleteText));
            } else if (outcome == "cancelled") {
                showStoreNotice(TT(kCancelledText));
            } else {
                engine::log().info("store: purchase {} ended with '{}'", billId, outcome);
            }
        });
        return engine::Value();
    }));
    auto answer = IosBridge::callStatic(native::kIosPurchaseClass, "buy",
                                        engine::Value::record({{"orderId", row->storeId},
                                                               {"activityId", activity},
                                                               {"billingBaseUrl", Global.billingBaseUrl},
                                                               {"regionid", Global.regionid},
                                                               {"serverid", static_cast<int>(Global.selectedServerId)},
                                                               {"passport", UtilTools::userid},
                                                               {"callback", callback}}));
    // A call that reached no native side (logged by the bridge) started no purchase.
    return answer.ok;
}

// The handlers capture nothing, so they do not depend on this channel object staying alive.
void IosChannel::initNativePeer() {
    IosBridge::callStatic(native::kIosLoginDelegate, native::kIosRegisterPeer,
                          engine::Value::record({{"callback", IosBridge::nativeEventCallback()}}));
    IosBridge::registerHandler("loginSuccess", [](const engine::Value& params) {
        // params is const, so the handler edits its own Value and passes on the record without
        // "key".
        engine::Value data = params;
        data.mutableRecord().erase("key");
        SDK::onAppleLoginResult(data);
    });
    // The iOS side signed the player out: forget the account and start over at the login scene.
    IosBridge::registerHandler("onLogoutResult", [](const engine::Value&) {
        // The kept result is cleared before the scene change, so the login scene does not start
        // with the signed-out account still kept.
        SDK::cleariOSLoginResult();
        SDK::back2LoginUi();
    });
    IosBridge::registerHandler("onSDKExit", [](const engine::Value&) { UtilTools::quitApplication(); });
}

// The answer of this call is not used: the account arrives through the "loginSuccess" handler, so
// initNativePeer() has to run first.
void IosChannel::login() { IosBridge::callStatic(native::kIosLoginDelegate, "login"); }

// The table is read here, once per channel made. A null result means that no channel was selected,
// not that the table failed to load.
std::unique_ptr<StoreChannel> makeStoreChannel(std::string_view billingType) {
    if (billingType == InAppBillingType::Google)
        return std::make_unique<GoogleChannel>(ProductTable::load(std::string(GoogleChannel::kTableFile)));
    if (billingType == InAppBillingType::IOS)
        return std::make_unique<IosChannel>(ProductTable::load(std::string(IosChannel::kTableFile)));
    // Varsel is a known type that has no store channel, so it gives null without an error in the
    // log.
    if (billingType != InAppBillingType::Varsel)
        engine::log().error("store: unknown billing type '{}'; no store channel", billingType);
    return nullptr;
}

}  // namespace korvane
