/*
 * Acts as the device in memory. Calls from the client pass a platform check, are logged in
 * android_ or ios_, and leave behind the callbacks they carry: peer_ for events, open_ for
 * purchases. The calls that speak for the device then run those callbacks, so an iOS event needs
 * an earlier peer registration and an outcome needs an earlier "buy".
 */
#include "native/DeviceBridge.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace native {

bool DeviceBridge::callAndroidBridge(const std::string& json) {
    if (platform_ != NativePlatform::Android) return false;
    // The device's own side would act on the message; the stand-in only keeps it.
    nlohmann::json message = engine::parseJson(json);
    // An unreadable message still returns true, because an Android side did answer; it is just not
    // added to android_.
    if (!message.is_object() || !message.contains("calling_method_name")) {
        engine::log().warn("device bridge: Android side got a message it cannot read");
        return true;
    }
    android_.push_back({message.value("calling_method_name", std::string()),
                        message.value("calling_method_params", nlohmann::json(""))});
    return true;
}

bool DeviceBridge::desktopPay(const nlohmann::json& payRecord) {
    if (platform_ != NativePlatform::None || !desktopPurchase_) return false;
    desktopPurchase_(payRecord);
    return true;
}

DeviceBridge::StaticResult DeviceBridge::callStatic(std::string_view cls, std::string_view method,
                                                    const engine::Value& args) {
    if (platform_ != NativePlatform::IOS) return {};
    // Logged before the class and method are looked at, so iosReceived() also shows calls that end
    // with ok false.
    ios_.push_back({std::string(cls), std::string(method), args});
    if (cls == kIosLoginDelegate) {
        if (method == kIosRegisterPeer) {
            // A later registration replaces the earlier callback; there is one peer at a time.
            peer_ = args["callback"];
            return {true, {}};
        }
        if (method == "login") return {true, {}};
        if (method == "supportAppleSignIn") return {true, appleSignIn_ ? 1 : 0};
    } else if (cls == kIosPurchaseClass && method == "buy") {
        // Callbacks queue in the order of the "buy" calls, which is what lets iosFinishPurchase()
        // end the oldest by taking the front.
        open_.push_back(args["callback"]);
        return {true, {}};
    }
    return {};  // no such method on the device
}

void DeviceBridge::androidCall(std::string_view name, const nlohmann::json& params) {
    androidSendRaw(nlohmann::json{{"calling_method_name", name}, {"calling_method_params", params}}.dump());
}

void DeviceBridge::androidSendRaw(const std::string& text) {
    if (receiver_) receiver_(text);
}

bool DeviceBridge::iosEvent(const std::string& key, engine::ValueRecord data) {
    if (!peer_.isCallable()) return false;
    data["key"] = key;
    peer_.call({engine::Value(std::move(data))});
    return true;
}

bool DeviceBridge::iosFinishPurchase(const std::string& outcome) {
    if (open_.empty()) return false;
    lastFinished_ = open_.front();
    // Removed before the callback runs, so a callback that buys again or reads openPurchases() no
    // longer finds this purchase among the open ones.
    open_.erase(open_.begin());
    lastFinished_.call({outcome});
    return true;
}

bool DeviceBridge::iosRepeatLastOutcome(const std::string& outcome) {
    if (!lastFinished_.isCallable()) return false;
    lastFinished_.call({outcome});
    return true;
}

std::vector<nlohmann::json> DeviceBridge::roleDataReceived() const {
    std::vector<nlohmann::json> out;
    for (const auto& m : android_)
        if (m.method == "submitExtraData") out.push_back(m.params);
    return out;
}

void DeviceBridge::reset() {
    platform_ = NativePlatform::None;
    android_.clear();
    ios_.clear();
    peer_ = {};
    open_.clear();
    lastFinished_ = {};
    appleSignIn_ = true;
}

DeviceBridge& deviceBridge() {
    static DeviceBridge bridge;
    return bridge;
}

}  // namespace native
