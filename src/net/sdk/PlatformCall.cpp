/*
 * Carries named calls between the client and the Android side as JSON text. Outgoing calls are
 * wrapped with their parameters and handed to the device bridge. Incoming text is parsed, checked
 * for a method name and passed to SDK::callIncoming, which decides whether that name may run.
 */
#include "src/net/sdk/PlatformCall.h"

#include <stdexcept>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "native/DeviceBridge.h"
#include "src/net/sdk/SDK.h"
#include "src/core/app/ErrorHandler.h"

namespace korvane {

bool callPlatform(std::string_view method, const nlohmann::json& params) {
    if (!engine::Device::instance().isAndroid()) {
        // The desktop has no store; its stand-in completes a purchase by handing the record on as the bill.
        if (method == "pay" && native::deviceBridge().desktopPay(params)) {
            engine::log().info("callPlatform pay: handed to the desktop store");
            return true;
        }
        return false;
    }
    // Reached on Android only, so an empty name throws there and just returns false elsewhere.
    if (method.empty()) throw std::invalid_argument("callPlatform: empty method name");
    // Null parameters become the empty string, so the key is present in each message: "login"
    // without parameters gives {"calling_method_name":"login","calling_method_params":""}.
    const nlohmann::json message{{"calling_method_name", method},
                                 {"calling_method_params", params.is_null() ? nlohmann::json("") : params}};
    const bool ok = native::deviceBridge().callAndroidBridge(message.dump());
    if (ok) {
        engine::log().info("callPlatform {}: sent", method);
    } else {
        engine::log().warn("callPlatform {}: the Android side did not take it", method);
    }
    return ok;
}

namespace {

void runPlatformCall(const std::string& json) {
    const nlohmann::json message = engine::parseJson(json);
    if (!message.is_object()) {
        engine::log().error("receivePlatformCall: not a JSON object ({} bytes); nothing run", json.size());
        return;
    }
    const auto name = message.find("calling_method_name");
    // The type test must come before get, which throws on a value that is not a string.
    if (name == message.end() || !name->is_string() || name->get<std::string>().empty()) {
        engine::log().error("receivePlatformCall: no method name; nothing run");
        return;
    }
    // Absent parameters arrive as the empty string, as in outgoing calls, so operations that need
    // a record must test for an object themselves.
    SDK::callIncoming(name->get<std::string>(), message.value("calling_method_params", nlohmann::json("")));
}

}  // namespace

// The parsing and the operation both run inside runGuarded, as this is called from the native
// side.
void receivePlatformCall(const std::string& json) {
    runGuarded("receivePlatformCall", [&] { runPlatformCall(json); });
}

}  // namespace korvane
