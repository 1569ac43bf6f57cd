/*
 * Passes calls to native classes and spreads native events to the handlers registered for their
 * key. Both the registrations and the id counter live in one shared object that is built on first
 * use. An event enters through the callback value, is looked up by its key and runs a copy of that
 * key's list. Nothing here takes a lock.
 */
#include "src/net/sdk/IosBridge.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "native/DeviceBridge.h"
#include "src/core/app/ErrorHandler.h"

namespace korvane {
namespace {

struct Registered {
    IosBridge::HandlerId id;
    IosBridge::Handler handler;
};

// Ids start at 1 and grow with each registration, across all keys. A reset starts them at 1 again,
// so an id must not be kept across a reset.
struct Handlers {
    std::map<std::string, std::vector<Registered>, std::less<>> byKey;
    IosBridge::HandlerId next = 1;
};
Handlers& handlers() {
    static Handlers h;
    return h;
}

}  // namespace

IosBridge::Result IosBridge::callStatic(std::string_view cls, std::string_view method, const engine::Value& args) {
    auto answer = native::deviceBridge().callStatic(cls, method, args);
    if (!answer.ok) engine::log().warn("IosBridge: {}.{} failed", cls, method);
    // The native answer is passed on even when the call failed, so callers must look at ok before
    // they use result.
    return {answer.ok, std::move(answer.result)};
}

void IosBridge::onNativeEvent(const engine::Value& params) {
    const std::string& key = params["key"].asText();
    auto it = handlers().byKey.find(key);
    // An empty list counts as no handler too, because removal leaves the key in the map.
    if (it == handlers().byKey.end() || it->second.empty()) {
        engine::log().warn("IosBridge: no handler for native event '{}'", key);
        return;
    }
    // A handler may register or remove handlers; run the list as it was when the event came.
    const auto list = it->second;
    // Since the copy is run, a handler removed by an earlier one still gets this event, and one
    // added meanwhile waits for the next.
    for (const auto& r : list) r.handler(params);
}

engine::Value IosBridge::nativeEventCallback() {
    return engine::Value(engine::ValueCallable([](const engine::ValueList& args) {
        // A call without arguments is passed on as an empty value; further arguments are dropped.
        runGuarded("onNativeEvent", [&] { onNativeEvent(args.empty() ? engine::Value() : args.front()); });
        return engine::Value();
    }));
}

IosBridge::HandlerId IosBridge::registerHandler(const std::string& key, Handler handler) {
    auto& h = handlers();
    const HandlerId id = h.next++;
    h.byKey[key].push_back({id, std::move(handler)});
    return id;
}

void IosBridge::removeHandlerByKey(const std::string& key) {
    if (auto it = handlers().byKey.find(key); it != handlers().byKey.end()) it->second.clear();
}

// The id does not tell its key, so the lists are searched one after another. An unknown id changes
// nothing.
void IosBridge::removeHandlerByCall(HandlerId id) {
    for (auto& [key, list] : handlers().byKey) {
        auto at = std::find_if(list.begin(), list.end(), [id](const Registered& r) { return r.id == id; });
        if (at != list.end()) list.erase(at);
    }
}

void IosBridge::reset() { handlers() = Handlers{}; }

}  // namespace korvane
