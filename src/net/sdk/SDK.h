#pragma once
// The one facade over the phone's native side: platform login and its results, role data, the return to
// the login scene, purchases by product key and store prices. Its incoming operations are the only ones
// the Android side may name.
//
// Outside itself the facade writes UtilTools::userid, username and SDKSessionToken, reads the selected server,
// region and billing address of Global, resets through OnGameRest and runs "LoginScene" through MyApp. A channel and
// a user id are 1 to kMaxAccountIdLength letters, digits, "_", "-" or ".". Without a store channel prices are absent
// and purchases are refused. On the desktop, which has no store, the bridge's stand-in hands back the Google
// channel's "pay" record and load() sends it as the bill (C2S_GET_BILL), so a purchase plays through against the
// test server. The facade and the message layer are one layer, korvane_net (role data on enter-game, the bill).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "src/net/sdk/StoreChannel.h"

namespace korvane {

// Services of subsystems that are not built yet; the start-up wiring sets them.
struct SdkServices {
    // The login scene shows the signed-in account (its Apple button becomes Start). Unset: nothing.
    std::function<void()> onLoginStatusChanged;
};

class SDK {
public:
    static constexpr float kDelayedSeconds = 0.3f;
    static constexpr std::size_t kMaxAccountIdLength = 64;

    static SdkServices& services();

    // Once at start-up: takes the Android side's calls and carries the application core's; on iOS the
    // billing type becomes the iOS channel's; then the channel is chosen.
    static void load();

    // ---- login side ----
    static void login();
    static bool supportAppleSignIn();
    // Android: {"user_sdk", "uid", "channel", "sessiontoken"}. False (nothing changed) for a result without
    // a usable channel or user id.
    static bool onLoginResult(const nlohmann::json& params);
    // iOS: {"userId", "channelId", "displayname", "token", "appId"}.
    static bool onAppleLoginResult(const engine::Value& data);
    static std::optional<nlohmann::json> getiOSLoginResult();
    static void cleariOSLoginResult();

    // Builds the role data from the selected server and the player record; sends it on Android only.
    static void submitExtraDataForSDK(const std::string& type);
    // The role data for a submit type; absent without a player record.
    static std::optional<nlohmann::json> roleData(const std::string& type);

    // ---- named by the Android side ----
    static void onStoreSkuDetailReceived(const nlohmann::json& prices);
    static void enableShowPlatformUserCenter();
    // Back to the login scene: the old session's connection is closed before the reset.
    static void back2LoginUi();
    static void back2LoginUiDelayed();
    static void sendExtraDataForExitGame();
    // Runs the incoming operation of that name; false (and a log line) for any name not on the list.
    static bool callIncoming(std::string_view name, const nlohmann::json& params);

    // ---- store ----
    static constexpr std::string_view kNoProductText = "商品不存在";
    // True when the purchase was handed to the native side.
    static bool payForId(const std::optional<ProductKey>& key, std::optional<std::int64_t> activityId = std::nullopt);
    // The price text to show; absent off the phones and without a channel (the caller shows its own).
    static std::optional<std::string> getStorePriceStrForProductId(const ProductKey& key);
    static StoreChannel* channel();
    static const std::map<std::string, std::string>& storePriceDict();

    // Tests: the submit types since the last reset, in order.
    static const std::vector<std::string>& submitted();
    // Tests: no channel, no prices, no kept result, no services, no iOS handlers.
    static void reset();
};

}  // namespace korvane
