#pragma once
// The Android transport: one outgoing call that names a native method, and the global entry through which
// the Android side names an operation of the facade. Both carry {"calling_method_name", "calling_method_params"}.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvane {

// Sends the method and its parameters (the empty string when there are none) to the Android side. Does
// nothing on other platforms. The outcome is logged with the method name only: parameters can carry
// purchase and account data. Returns whether the Android side took the call.
bool callPlatform(std::string_view method, const nlohmann::json& params = "");

// The entry the Android side calls. A string that is not a JSON object with a method name, or a name that
// is not one of the facade's incoming operations, is refused with a log line and runs nothing.
void receivePlatformCall(const std::string& json);

}  // namespace korvane
