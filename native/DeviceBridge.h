#pragma once
// The phone's native side as the client reaches it. A phone build puts the platform's own calls behind
// this interface; this one is a stand-in that plays a chosen platform. Playing none (the desktop), every
// call fails as "no native side". Playing Android or iOS it takes the calls as that device would, keeps
// them for inspection, and lets a test speak as the device: login results, store prices, purchase
// outcomes, exit.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Value.h"

namespace native {

enum class NativePlatform { None, Android, IOS };

// Names the client and the native side agree on.
inline constexpr std::string_view kAndroidBridgeClass = "PlatformBridge";
inline constexpr std::string_view kAndroidBridgeMethod = "callFromClient";
inline constexpr std::string_view kIosLoginDelegate = "LoginDelegate";
inline constexpr std::string_view kIosRegisterPeer = "registerScriptPeer";
inline constexpr std::string_view kIosPurchaseClass = "InAppPurchase";

class DeviceBridge {
public:
    // The client's global entry for Android calls (one JSON string).
    using AndroidReceiver = std::function<void(const std::string& json)>;

    struct StaticResult {
        bool ok = false;       // the call reached a native method
        engine::Value result;  // the method's result; null when it has none
    };
    struct AndroidMessage {
        std::string method;
        nlohmann::json params;  // the empty string when the client sent none
    };
    struct StaticCall {
        std::string cls;
        std::string method;
        engine::Value args;
    };

    void play(NativePlatform platform) { platform_ = platform; }
    NativePlatform playing() const { return platform_; }

    // ---- client to native ----
    // The Android bridge class's one static method taking a string. False when no Android side answers.
    bool callAndroidBridge(const std::string& json);
    // A static method of an iOS class with an argument map (or null).
    StaticResult callStatic(std::string_view cls, std::string_view method, const engine::Value& args);

    // ---- native to client (tests speak as the device) ----
    void setAndroidReceiver(AndroidReceiver receiver) { receiver_ = std::move(receiver); }
    // The Android side names an operation of the client with its parameters.
    void androidCall(std::string_view name, const nlohmann::json& params = "");
    // Any text at all through the same entry (broken or hostile messages).
    void androidSendRaw(const std::string& text);
    // An iOS event through the registered peer callback; false when no peer is registered.
    bool iosEvent(const std::string& key, engine::ValueRecord data = {});
    // Ends the oldest open iOS purchase with the outcome text ("complete", "cancelled", ...); false when
    // none is open.
    bool iosFinishPurchase(const std::string& outcome);
    // Calls the callback of the oldest purchase, finished or not, once more (a native side that reports
    // twice).
    bool iosRepeatLastOutcome(const std::string& outcome);

    // ---- what the native side received ----
    const std::vector<AndroidMessage>& androidReceived() const { return android_; }
    // The "submitExtraData" parameters received, oldest first.
    std::vector<nlohmann::json> roleDataReceived() const;
    const std::vector<StaticCall>& iosReceived() const { return ios_; }
    std::size_t openPurchases() const { return open_.size(); }
    bool peerRegistered() const { return peer_.isCallable(); }

    void setAppleSignInAvailable(bool available) { appleSignIn_ = available; }

    // On the desktop no store exists: a "pay" record is handed to this instead, which sends it to the game
    // server as the purchase's bill. Set once by the client's wiring; kept by reset().
    using DesktopPurchase = std::function<void(const nlohmann::json& payRecord)>;
    void setDesktopPurchase(DesktopPurchase purchase) { desktopPurchase_ = std::move(purchase); }
    // True when the desktop took the purchase (playing no platform, with a purchase hand-on set).
    bool desktopPay(const nlohmann::json& payRecord);

    // Back to the desktop, with nothing received or open; the receiver stays.
    void reset();

private:
    NativePlatform platform_ = NativePlatform::None;
    AndroidReceiver receiver_;
    std::vector<AndroidMessage> android_;
    std::vector<StaticCall> ios_;
    engine::Value peer_;
    std::vector<engine::Value> open_;  // callbacks of purchases without an outcome yet
    engine::Value lastFinished_;       // callback of the last finished purchase
    bool appleSignIn_ = true;
    DesktopPurchase desktopPurchase_;
};

DeviceBridge& deviceBridge();

}  // namespace native
