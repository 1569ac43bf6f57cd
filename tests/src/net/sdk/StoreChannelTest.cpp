// Store channels: purchases handed to the native side, the bill request of a completed iOS purchase, and
// the price texts per channel.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/net/sdk/StoreChannel.h"
#include "src/core/app/HttpHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/config/Config.h"
#include "tests/src/net/sdk/SdkFixture.h"
#include "tests/src/net/MessageLayerSupport.h"

namespace {

using korvane::SDK;
using native::NativePlatform;
using nlohmann::json;

// Picks the bill requests out of everything sent to the server and returns their string values in
// sending order. A message without a body is parsed as an empty string, which protobuf reads as a
// message with its defaults, so it still adds an (empty) entry and the size stays the number of
// requests.
std::vector<std::string> billsSent() {
    std::vector<std::string> bills;
    for (const auto& s : servertest::sent()) {
        if (s.id != svr::C2S_GET_BILL) continue;
        korvane::proto::StringValueProto m;
        m.ParseFromString(s.body.value_or(""));
        bills.push_back(m.value());
    }
    return bills;
}

// Matches the whole text, not a part of it, so a notice with anything added before or after does
// not count as shown.
bool noticeShown(const std::string& text) {
    const auto& n = korvane::LayerManager::notices();
    return std::find(n.begin(), n.end(), text) != n.end();
}

// Two purchases are started, then finished one at a time in the order they were started. Each
// completion must produce exactly one bill request, and a completion reported again must produce
// none.
TEST_F(SdkTest, CompletedIosPurchasesAskForTheBillOnce) {
    play(NativePlatform::IOS);
    korvane::UtilTools::userid = "c_7";
    ASSERT_TRUE(SDK::payForId(1));
    ASSERT_TRUE(SDK::payForId("giftpack60", 12));
    // The last call on the native side belongs to the second purchase, so its order id is the
    // store prefix plus "giftpack60".
    const auto& buy = device().iosReceived().back();
    EXPECT_EQ(buy.cls, "InAppPurchase");
    EXPECT_EQ(buy.args["orderId"].asText(), "com.halvercott.riseofhalvard.giftpack60");
    // The activity is handed over as text on this channel: the number 12 arrives as "12". The
    // Android channel passes the number itself.
    EXPECT_EQ(buy.args["activityId"].asText(), "12");
    EXPECT_EQ(buy.args["passport"].asText(), "c_7");
    EXPECT_EQ(buy.args["serverid"].asInt(), 8);
    EXPECT_EQ(buy.args["billingBaseUrl"].asText(), "http://127.0.0.1/bill/");

    // Put up by hand so that the check after the first completion has a mask to see removed.
    korvane::LayerManager::showLoading();
    ASSERT_TRUE(device().iosFinishPurchase("complete"));
    EXPECT_FALSE(servertest::hasPlainMask());
    ASSERT_TRUE(device().iosFinishPurchase("complete"));
    // A bill is the store id, a dash and the activity id. The dash stays when there is no
    // activity, so product 1 gives "...gold1-" and the gift pack with activity 12 gives
    // "...giftpack60-12".
    EXPECT_EQ(billsSent(), (std::vector<std::string>{"com.halvercott.riseofhalvard.gold1-",
                                                     "com.halvercott.riseofhalvard.giftpack60-12"}));
    EXPECT_TRUE(noticeShown(korvane::TT(korvane::IosChannel::kCompleteText)));

    // The repeated report concerns a purchase already finished. It must leave the count at the two
    // bills above and only write a log line; a third request would ask for the same purchase
    // twice.
    engine::LogCapture log;
    device().iosRepeatLastOutcome("complete");
    EXPECT_EQ(billsSent().size(), 2u);
    EXPECT_TRUE(log.contains("reported again"));
}

// Only "complete" leads to a bill. A cancelled purchase tells the player so, while "failed" passes
// without a notice.
TEST_F(SdkTest, CancelledAndOtherIosOutcomesAskForNoBill) {
    play(NativePlatform::IOS);
    SDK::payForId(2);
    SDK::payForId(3);
    device().iosFinishPurchase("cancelled");
    EXPECT_TRUE(noticeShown(korvane::TT(korvane::IosChannel::kCancelledText)));
    // Counted after the cancel notice, so an equal count later shows that "failed" added nothing.
    const auto shown = korvane::LayerManager::notices().size();
    device().iosFinishPurchase("failed");
    EXPECT_EQ(korvane::LayerManager::notices().size(), shown);
    EXPECT_TRUE(billsSent().empty());
}

// An unknown key is refused on both channels before the native side is called, but the player sees
// different things: nothing on iOS, the text "error:" plus the key on Android.
TEST_F(SdkTest, KeysOutsideTheChannelsTableBuyNothing) {
    play(NativePlatform::IOS);
    // Taken after the start-up in play, so calls made there do not disturb the comparison.
    const auto calls = device().iosReceived().size();
    EXPECT_FALSE(SDK::payForId("giftpack2"));
    EXPECT_EQ(device().iosReceived().size(), calls);
    EXPECT_TRUE(korvane::LayerManager::notices().empty());

    // Both the channel and the constants go back to their start state, so that the second play
    // chooses a channel afresh instead of keeping the iOS one.
    SDK::reset();
    korvane::ControlConstants.reset();
    play(NativePlatform::Android);
    EXPECT_FALSE(SDK::payForId("giftpack2"));
    EXPECT_TRUE(noticeShown("error:giftpack2"));
    // With no key at all there is nothing to name in an error text, so the general no-product text
    // is shown instead.
    EXPECT_FALSE(SDK::payForId(std::nullopt));
    EXPECT_TRUE(noticeShown(std::string(SDK::kNoProductText)));
    EXPECT_TRUE(device().androidReceived().empty());
}

// The parameters must reach the native side complete, while the log may name only the method
// called. The capture therefore covers both purchases and is searched for the user id and for a
// piece of the store id.
TEST_F(SdkTest, GooglePurchaseHandsThePayParametersOverWithoutLoggingThem) {
    play(NativePlatform::Android);
    korvane::UtilTools::userid = "c_7";
    engine::LogCapture log;
    ASSERT_TRUE(SDK::payForId(69));
    ASSERT_TRUE(SDK::payForId("giftpack18", 5));
    const auto& got = device().androidReceived();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "pay");
    // A purchase without an activity still carries the "activityid" field, as an empty text. With
    // an activity the field holds a number, 5 in the second purchase.
    EXPECT_EQ(got[0].params, (json{{"productid", "com.ostrevane.marchofcinder.gold40"},
                                   {"userid", "c_7"},
                                   {"serverid", 8},
                                   {"regionid", "3"},
                                   {"activityid", ""}}));
    EXPECT_EQ(got[1].params["activityid"], 5);
    EXPECT_TRUE(log.contains("callPlatform pay"));
    EXPECT_FALSE(log.contains("c_7"));
    EXPECT_FALSE(log.contains("marchofcinder"));
    EXPECT_TRUE(billsSent().empty());  // the server credits Android purchases on its own

    // Off the phones the desktop's stand-in store completes the purchase: its "pay" record goes to the server
    // as the bill, and the client still credits nothing.
    SDK::reset();
    play(NativePlatform::None);
    EXPECT_TRUE(SDK::payForId(1));
    ASSERT_EQ(billsSent().size(), 1u);
    // Unlike the iOS bill, this value is a JSON record, so the product is read from its
    // "productid" field. No bill had been sent up to this point, which makes the single entry the
    // desktop's.
    EXPECT_EQ(json::parse(billsSent()[0])["productid"], "com.ostrevane.marchofcinder.gold1");
    // Without that stand-in a purchase reaches no store and says so.
    device().setDesktopPurchase(nullptr);
    EXPECT_FALSE(SDK::payForId(1));
    EXPECT_EQ(billsSent().size(), 1u);
}

// The billing type has to be set before play, because the channel is chosen there. With no channel
// every request must end in a refusal or an absent price, not in a call through a null channel.
TEST_F(SdkTest, WithoutAChannelPricesAreAbsentAndPurchasesAreRefused) {
    korvane::ControlConstants.BillingType = "Varsel";
    play(NativePlatform::Android);
    EXPECT_EQ(SDK::channel(), nullptr);
    engine::LogCapture log;
    EXPECT_FALSE(SDK::payForId(1));
    EXPECT_TRUE(log.contains("SDKImp is not inited"));
    EXPECT_TRUE(noticeShown(std::string(SDK::kNoProductText)));
    EXPECT_EQ(SDK::getStorePriceStrForProductId(1), std::nullopt);
    EXPECT_TRUE(device().androidReceived().empty());
}

// The same key can have a different price on each channel: "giftpack488" is "74.99" on iOS and
// "69.99" on Android. A price text does not mean the key can be bought: "giftpack2" is refused on
// iOS and still gets "99.99". Off the phones there is no price, although the desktop does accept
// purchases.
TEST_F(SdkTest, PriceTextsPerChannel) {
    struct Case {
        NativePlatform platform;
        korvane::ProductKey key;
        std::optional<std::string> price;
    };
    const std::vector<Case> cases{
        {NativePlatform::IOS, 1, "0.99"},
        {NativePlatform::IOS, "giftpack488", "74.99"},
        {NativePlatform::IOS, "giftpack40", "40"},
        {NativePlatform::IOS, "giftpack2", "99.99"},
        {NativePlatform::Android, 1, "0.99"},
        {NativePlatform::Android, "giftpack488", "69.99"},
        {NativePlatform::Android, "giftpack40", "99.99"},
        {NativePlatform::None, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without the resets the channel of the previous case could answer for the next platform.
        SDK::reset();
        korvane::ControlConstants.reset();
        play(c.platform);
        EXPECT_EQ(SDK::getStorePriceStrForProductId(c.key), c.price) << c.key.text;
    }
}

// The store's reply maps store ids to price texts, which are passed on unchanged, currency sign
// included. Only product 1 is in the reply, so product 2 keeps its list price of "4.99".
TEST_F(SdkTest, AndroidStorePricesReplaceTheListPrice) {
    play(NativePlatform::Android);
    device().androidCall("onStoreSkuDetailReceived", json{{"com.ostrevane.marchofcinder.gold1", "US$1.09"}});
    EXPECT_EQ(SDK::getStorePriceStrForProductId(1), "US$1.09");
    EXPECT_EQ(SDK::getStorePriceStrForProductId(2), "4.99");
}

// A bad entry costs only itself: of the three, the one with a number as key and the one with a
// text as price are skipped with a log line each, and one remains. A root that is not an object
// gives an empty table and a log line with the name passed in.
TEST(ProductTable, ShippedTablesAndBrokenInput) {
    engine::LogCapture log;
    auto table = korvane::ProductTable::fromJson(
        R"({"storeIdPrefix": "com.a.b.", "products": [{"key": "1", "tail": "gold1", "price": 0.99},
            {"key": 2, "tail": "gold2", "price": 4.99}, {"key": "3", "tail": "gold3", "price": "x"}]})",
        "test");
    EXPECT_EQ(table.size(), 1u);
    ASSERT_NE(table.find(1), nullptr);
    EXPECT_EQ(table.find(1)->storeId, "com.a.b.gold1");
    EXPECT_EQ(log.count("skipped"), 2u);
    EXPECT_EQ(korvane::ProductTable::fromJson("[]", "bad").size(), 0u);
    EXPECT_TRUE(log.contains("bad is broken"));

    // The shipped tables are read from the source tree, so the environment variable must name its
    // root. The two counts have to be changed together with the product files. The search paths
    // are shared by the whole process and are reset afterwards for the tests that follow.
    engine::FileUtils::instance().setSearchPaths({std::string(std::getenv("KORVANE_SOURCE_DIR")) + "/res/"});
    EXPECT_EQ(korvane::ProductTable::load("store/google.json").size(), 15u);
    EXPECT_EQ(korvane::ProductTable::load("store/ios.json").size(), 69u);
    engine::FileUtils::instance().reset();
}

}  // namespace
