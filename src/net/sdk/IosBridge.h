#pragma once
// The iOS transport: static calls on native classes with an argument map, and native events by key that
// arrive through one callback and go to the handlers registered under that key.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace korvane {

class IosBridge {
public:
    using Handler = std::function<void(const engine::Value& params)>;
    using HandlerId = std::uint64_t;

    struct Result {
        bool ok = false;
        engine::Value result;
    };
    static Result callStatic(std::string_view cls, std::string_view method, const engine::Value& args = {});

    // The one callback the native side calls for every event: params["key"] names it. Runs the key's
    // handlers in registration order, each with the whole map.
    static void onNativeEvent(const engine::Value& params);
    // onNativeEvent as a value the native side can keep.
    static engine::Value nativeEventCallback();

    static HandlerId registerHandler(const std::string& key, Handler handler);
    static void removeHandlerByKey(const std::string& key);
    // Removes the handler that registerHandler returned this id for, from every key.
    static void removeHandlerByCall(HandlerId id);

    static void reset();  // tests: no handlers
};

}  // namespace korvane
