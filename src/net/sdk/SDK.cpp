/*
 * Joins the client to the platform's sign-in, store and role reporting. load must run first: it
 * sets the native receivers and picks the store channel that login on iOS, payments and prices
 * then use. Results from Android come in through callIncoming and a fixed table of names, while
 * Apple's sign-in result has its own entry. Both sign-ins check the ids, then set the shared
 * passport and token. The rest of the state is one object that reset replaces as a whole.
 */
#include "src/net/sdk/SDK.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "native/DeviceBridge.h"
#include "native/Msg.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/net/sdk/IosBridge.h"
#include "src/net/sdk/PlatformCall.h"
#include "src/core/app/AppHooks.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/config/Config.h"
#include "src/core/model/Player.h"
#include "src/net/requests/ItemRequests.h"
#include "src/net/ScreenPort.h"

namespace korvane {
namespace {

// State shared by the static methods of SDK. The channel is null before load and also when no
// channel fits the billing type. Prices are keyed by the store's product id text, and submitted
// lists the role data types asked for, whether or not they were sent.
struct SdkState {
    SdkServices services;
    std::unique_ptr<StoreChannel> channel;
    std::map<std::string, std::string> prices;
    std::optional<nlohmann::json> loginResult;
    std::vector<std::string> submitted;
};
SdkState& sdkState() {
    static SdkState s;
    return s;
}

// Channel and user ids become one passport "<channel>_<uid>" that travels in session requests and names
// local files, so only a bounded set of plain characters is taken.
std::optional<std::string> accountId(const nlohmann::json& v) {
    std::string text;
    if (v.is_string()) {
        text = v.get<std::string>();
    } else if (v.is_number_integer()) {
        // A whole number is taken as its decimal text, so 1024 and "1024" give the same id; a
        // fraction is refused.
        text = v.dump();
    } else {
        return std::nullopt;
    }
    if (text.empty() || text.size() > SDK::kMaxAccountIdLength) return std::nullopt;
    const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
        // isalnum must not be given a negative char, hence the cast. The limit of 0x80 keeps out
        // bytes that some locales count as letters.
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x80 && std::isalnum(c)) || c == '_' || c == '-' || c == '.';
    });
    if (!plain) return std::nullopt;
    return text;
}

// Runs the action after SDK::kDelayedSeconds as an action of the running scene. The text in what
// is kept only as a view until then, so callers must pass one that lives long enough, such as a
// literal.
void afterDelay(std::function<void()> action, std::string_view what) {
    auto* scene = engine::Director::instance().getRunningScene();
    if (!scene) {
        engine::log().warn("SDK: no running scene for the delayed {}; done at once", what);
        // With no scene there is nothing to time the delay, so the action runs before this
        // function returns; callers cannot count on a later moment.
        action();
        return;
    }
    auto guarded = [action = std::move(action), what] { runGuarded(what, action); };
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(SDK::kDelayedSeconds),
                                              engine::CallFunc::create(std::move(guarded))));
}

using Incoming = void (*)(const nlohmann::json&);
// One row of the table of incoming names. The plain function pointer allows only lambdas without
// captures, which keeps the table constexpr. Its size is written by hand, so a new row needs a
// larger number there.
struct IncomingOperation {
    std::string_view name;
    Incoming run;
};
// Stands behind names that are accepted without any effect. callIncoming returns true for them
// instead of logging a refusal.
void ignore(const nlohmann::json&) {}
// Every operation the Android side may name; nothing else of the client is reachable from there.
constexpr std::array<IncomingOperation, 12> kIncoming{{
    {"onLoginResult", [](const nlohmann::json& p) { SDK::onLoginResult(p); }},
    {"onStoreSkuDetailReceived", [](const nlohmann::json& p) { SDK::onStoreSkuDetailReceived(p); }},
    {"enableShowPlatformUserCenter", [](const nlohmann::json&) { SDK::enableShowPlatformUserCenter(); }},
    {"back2LoginUi", [](const nlohmann::json&) { SDK::back2LoginUi(); }},
    {"back2LoginUiDelayed", [](const nlohmann::json&) { SDK::back2LoginUiDelayed(); }},
    {"sendExtraDataForExitGame", [](const nlohmann::json&) { SDK::sendExtraDataForExitGame(); }},
    {"onResult", ignore},
    {"onInitResult", ignore},
    {"onSwitchAccount", ignore},
    {"onLogout", ignore},
    {"onAuthResult", ignore},
    {"onPayResult", ignore},
}};

}  // namespace

// Gives out the live object, so callers set their callbacks by writing through the reference; a
// reset empties them.
SdkServices& SDK::services() { return sdkState().services; }

void SDK::load() {
    auto& s = sdkState();
    native::deviceBridge().setAndroidReceiver(receivePlatformCall);
    // The desktop's stand-in store completes a purchase at once: its "pay" record goes to the server as the bill.
    native::deviceBridge().setDesktopPurchase(
        [](const nlohmann::json& record) { ProtoBuilder::sendC2SGetBill(record.dump()); });
    // The application core's own Android calls (scripts ready, the back key's "exit") go the same way.
    AppHooks.callPlatform = [](const std::string& method, const std::string& params) { callPlatform(method, params); };
    const std::string platform = engine::Device::instance().platform();
    // Must come before makeStoreChannel, which is given this billing type; on other platforms the
    // configured value stays.
    if (platform == "ios") ControlConstants.BillingType = std::string(InAppBillingType::IOS);
    s.channel = makeStoreChannel(ControlConstants.BillingType);
    // The cast gives null for another kind of channel and for no channel at all, so the peer is
    // set up only for the iOS one.
    if (auto* ios = dynamic_cast<IosChannel*>(s.channel.get())) ios->initNativePeer();
    engine::log().info("SDK: platform {}, store channel {}", platform,
                       s.channel ? std::string(s.channel->name()) : std::string("none"));
}

void SDK::login() {
    if (engine::Device::instance().isIOS()) {
        if (auto* ios = dynamic_cast<IosChannel*>(channel())) {
            ios->login();
        } else {
            engine::log().error("SDK: iOS login without the iOS store channel");
        }
        // Returns in both cases, so iOS never falls through to the Android call below.
        return;
    }
    callPlatform("login");
}

bool SDK::supportAppleSignIn() {
    auto answer = IosBridge::callStatic(native::kIosLoginDelegate, "supportAppleSignIn");
    // A failed call, an answer that is not a number and a number other than 1 all count as not
    // supported.
    return answer.ok && answer.result.isNumber() && answer.result.asInt() == 1;
}

// Checks the ids before it changes anything, so a refused result leaves the earlier account in
// place. The return value tells whether the sign-in was taken.
bool SDK::onLoginResult(const nlohmann::json& params) {
    if (!params.is_object()) {
        engine::log().error("SDK: Android login result is not a record; ignored");
        return false;
    }
    // A missing field becomes null, which accountId refuses just like a malformed one.
    auto channel = accountId(params.value("channel", nlohmann::json()));
    auto uid = accountId(params.value("uid", nlohmann::json()));
    if (!channel || !uid) {
        engine::log().error("SDK: Android login result without a usable channel or user id; ignored");
        return false;
    }
    // The token is optional, unlike the ids: when it is missing or not a string, the sign-in goes
    // on with an empty token.
    const auto token = params.value("sessiontoken", nlohmann::json());
    // Channel "abc" and uid 42 give the passport "abc_42".
    UtilTools::userid = *channel + "_" + *uid;
    UtilTools::SDKSessionToken = token.is_string() ? token.get<std::string>() : std::string();
    sdkState().loginResult = params;
    engine::log().info("SDK: signed in through the channel as {}", UtilTools::userid);
    return true;
}

// Follows the same steps as onLoginResult, but also sets the display name and may notify the login
// scene.
bool SDK::onAppleLoginResult(const engine::Value& data) {
    auto channel = accountId(data["channelId"].toJson());
    auto uid = accountId(data["userId"].toJson());
    if (!channel || !uid) {
        engine::log().error("SDK: Apple login result without a usable channel or user id; ignored");
        return false;
    }
    // The token is URL-encoded here, whereas the Android path stores it as received.
    UtilTools::SDKSessionToken = UtilTools::urlencode(data["token"].asText());
    UtilTools::userid = *channel + "_" + *uid;
    UtilTools::username = data["displayname"].asText();
    sdkState().loginResult = data.toJson();
    engine::log().info("SDK: signed in with Apple as {}", UtilTools::userid);
    auto view = ScreenPort::instance().view();
    // The scene is tested now and the callback runs later, so the login scene may already have
    // gone by then.
    if (view && view->getName() == "LoginScene")
        afterDelay(
            [] {
                // The callback is read when the delay ends, so one that was set or replaced in the
                // meantime is the one that runs.
                if (services().onLoginStatusChanged) services().onLoginStatusChanged();
            },
            "login status");
    return true;
}

// Returns a copy of the last accepted result, and despite the name that can be one from Android
// too.
std::optional<nlohmann::json> SDK::getiOSLoginResult() { return sdkState().loginResult; }

// Drops only the stored record; the passport and the token stay as they are.
void SDK::cleariOSLoginResult() { sdkState().loginResult.reset(); }

// Builds the role record from the current player and server. Without a player record there is no
// result, and a guild or server name that is not known is left out instead of being sent empty.
std::optional<nlohmann::json> SDK::roleData(const std::string& type) {
    const auto& player = Player::instance();
    if (!player.charInfo) return std::nullopt;
    const auto& c = *player.charInfo;
    nlohmann::json data;
    data["Server_Id"] = static_cast<int>(Global.selectedServerId);
    data["Role_Id"] = c.cid();
    data["Role_Name"] = c.name();
    data["Role_Grade"] = c.lv();
    // One side is widened before the addition so that the sum is made in 64 bits: 2,000,000,000 +
    // 500,000,000 would not fit in a 32-bit int.
    data["Role_Balance"] = static_cast<std::int64_t>(c.gold1()) + c.gold2();
    data["Role_VipLevel"] = c.vip().level();
    // The name comes from the local cache only; nothing is requested when it is not there.
    if (c.guildid() > 0) {
        if (auto it = player.guildNameCache.find(c.guildid()); it != player.guildNameCache.end())
            data["Role_GuildName"] = it->second;
    }
    // The end test comes first, since a missing entry must not be read.
    if (auto name = Global.latelyService.find("name");
        name != Global.latelyService.end() && name->is_string() && !name->get<std::string>().empty())
        data["Server_Name"] = *name;
    data["Submit_Type"] = type;
    return data;
}

void SDK::submitExtraDataForSDK(const std::string& type) {
    // Noted before the checks, so the list also holds types whose data was not sent.
    sdkState().submitted.push_back(type);
    auto data = roleData(type);
    if (!data) {
        engine::log().error("SDK: role data {} without a player record; not sent", type);
        return;
    }
    if (engine::Device::instance().isAndroid()) callPlatform("submitExtraData", *data);
}

void SDK::onStoreSkuDetailReceived(const nlohmann::json& prices) {
    if (!prices.is_object()) {
        engine::log().error("SDK: store prices are not a record; ignored");
        return;
    }
    // Prices are merged into those already held: a repeated id takes the new text and ids not
    // named here keep theirs. A bad entry is skipped without losing the others.
    for (const auto& [id, price] : prices.items()) {
        if (!price.is_string()) {
            engine::log().warn("SDK: store price of {} is not a text; ignored", id);
            continue;
        }
        sdkState().prices[id] = price.get<std::string>();
    }
}

void SDK::enableShowPlatformUserCenter() { Global.channelSupportsUserCenter = true; }

// The order matters: the old connection is closed first, then the game state is reset and the
// passport cleared, and the login scene starts last.
void SDK::back2LoginUi() {
    Global.canShowFirstChargeAndSecondDay = true;
    // No message of the old session may reach the new one.
    native::msg().Disconnect();
    OnGameRest();
    // The passport goes before the scene runs, so a scene that fails to start leaves no stale account.
    UtilTools::userid.clear();
    MyApp::create()->run("LoginScene");
}

// Waits through afterDelay, so without a running scene the return happens at once.
void SDK::back2LoginUiDelayed() { afterDelay(back2LoginUi, "return to the login scene"); }

void SDK::sendExtraDataForExitGame() { submitExtraDataForSDK("SR_EXIT_GAME"); }

// Looks for an exact match of the name. True means only that the name is in the table: the result
// of the operation, such as a refused sign-in, is not passed back.
bool SDK::callIncoming(std::string_view name, const nlohmann::json& params) {
    for (const auto& op : kIncoming) {
        if (op.name == name) {
            op.run(params);
            return true;
        }
    }
    engine::log().error("SDK: the native side named '{}', which is not an incoming operation; refused", name);
    return false;
}

// Needs both a product key and a store channel. Either one missing shows the player the same
// notice, but only a missing channel is logged as an error, because then the setup and not the
// product is the cause.
bool SDK::payForId(const std::optional<ProductKey>& key, std::optional<std::int64_t> activityId) {
    if (!key || !channel()) {
        if (key)
            engine::log().error("SDKImp is not inited: no store channel for billing type '{}'",
                                ControlConstants.BillingType);
        showStoreNotice(TextEntry(std::string(kNoProductText)));
        return false;
    }
    // From here the channel decides the result; the key is known to be present.
    return channel()->pay(*key, activityId);
}

// The source depends on the platform: iOS asks the channel, Android prefers a price received from
// the store, and elsewhere there is no price.
std::optional<std::string> SDK::getStorePriceStrForProductId(const ProductKey& key) {
    auto* c = channel();
    if (!c) return std::nullopt;
    const auto& device = engine::Device::instance();
    if (device.isIOS()) return c->getStorePriceStrForProductId(key);
    if (!device.isAndroid()) return std::nullopt;
    const auto& prices = sdkState().prices;
    // The received prices are keyed by the store's id, so the game's own key is translated first.
    // If the store has sent no price for it, the channel's own answer is used.
    if (auto it = prices.find(c->getProductIdStringFromCustomId(key)); it != prices.end()) return it->second;
    return c->getStorePriceStrForProductId(key);
}

// The state keeps ownership. A second load or a reset destroys the channel, so callers should ask
// again instead of keeping the pointer.
StoreChannel* SDK::channel() { return sdkState().channel.get(); }

const std::map<std::string, std::string>& SDK::storePriceDict() { return sdkState().prices; }

const std::vector<std::string>& SDK::submitted() { return sdkState().submitted; }

// Replaces the whole state, which destroys the channel and drops callbacks, prices and the login
// result, and then clears the iOS handlers. The hooks that load set outside this object stay, as
// do the passport and token, and load must run again before a channel exists.
void SDK::reset() {
    sdkState() = SdkState{};
    IosBridge::reset();
}

}  // namespace korvane
