/*
 * Checks the clock, random number and device queries that are answered for the whole process. The
 * installed clock, the seed, the device settings and the environment are shared state, so the
 * tests set them up or put them back around their checks. A manual clock, a repeated seed and
 * scoped environment variables fix the expected values where the host would otherwise decide them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/Random.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using platformtest::ScopedEnv;

TEST(Clock, ManualClockDrivesCurrentAndSystemClockComesBack) {
    auto manual = std::make_shared<engine::ManualClock>(1'700'000'000.25);
    engine::Clock::install(manual);
    EXPECT_EQ(engine::Clock::current().monotonicSeconds(), 0.0);
    manual->advance(1.5);
    EXPECT_DOUBLE_EQ(engine::Clock::current().monotonicSeconds(), 1.5);
    // advance() moves the wall clock too: 1700000000.25 + 1.5 seconds is 1700000001.75, or
    // 1700000001750 milliseconds.
    EXPECT_DOUBLE_EQ(engine::Clock::current().wallMilliseconds(), 1'700'000'001'750.0);
    manual->setWall(10.0);
    EXPECT_DOUBLE_EQ(engine::Clock::current().wallSeconds(), 10.0);
    EXPECT_DOUBLE_EQ(engine::Clock::current().monotonicSeconds(), 1.5);

    // Null brings the system clock back, which also keeps the manual one from reaching later
    // tests.
    engine::Clock::install(nullptr);
    auto& system = engine::Clock::current();
    EXPECT_NE(dynamic_cast<engine::SystemClock*>(&system), nullptr);
    double a = system.monotonicSeconds(), b = system.monotonicSeconds();
    EXPECT_LE(a, b);
    // time() drops the fraction, so the two readings can differ by almost a second even when taken
    // together.
    EXPECT_NEAR(system.wallSeconds(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(Clock, FormatsUtcAndLocalTime) {
    const std::int64_t t = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(engine::formatUtcTime("%Y-%m-%d %H:%M:%S", t), "2023-11-14 22:13:20");
    EXPECT_EQ(engine::formatUtcTime("%H:%M", 0), "00:00");
    EXPECT_EQ(engine::formatUtcTime("", t), "");
    EXPECT_EQ(engine::formatUtcTime("no fields", t), "no fields");
    std::string longPattern(500, 'x');
    // The result is 504 characters long and must come back whole.
    EXPECT_EQ(engine::formatUtcTime(longPattern + "%Y", t), longPattern + "2023");

    {
        ScopedEnv tz("TZ", "UTC-8");  // eight hours east of UTC, without needing zone files
        // The C library has to reread TZ after each change, here and again once the scope has
        // ended. 22:13:20 plus eight hours is 06:13:20 the next day.
        tzset();
        EXPECT_EQ(engine::formatLocalTime("%Y-%m-%d %H:%M:%S", t), "2023-11-15 06:13:20");
    }
    tzset();
}

TEST(Random, SeedRepeatsAndRangesAreInclusive) {
    engine::Random::seed(42);
    std::vector<std::int64_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(engine::Random::uniform(1, 1000));
    engine::Random::seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::uniform(1, 1000), first[static_cast<std::size_t>(i)]);

    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        auto v = engine::Random::uniform(3, -2);  // reversed bounds are swapped
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
        double u = engine::Random::unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    // The range -2 to 3 holds six values, so this shows that both ends are reached.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(engine::Random::uniform(7, 7), 7);
}

TEST(Device, ParsesPosixLocales) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    // The language comes out in lower case and the region in upper. What follows a dot or @ is
    // dropped, the script in zh-Hans-CN is skipped, and C, POSIX or an empty locale falls back to
    // en without a region.
    for (auto c : {Case{"zh_TW.UTF-8", "zh", "TW"}, Case{"en_US", "en", "US"}, Case{"de", "de", ""},
                   Case{"C", "en", ""}, Case{"POSIX", "en", ""}, Case{"C.UTF-8", "en", ""}, Case{"", "en", ""},
                   Case{"sr_RS@latin", "sr", "RS"}, Case{"zh-Hans-CN", "zh", "CN"}, Case{"PT_br", "pt", "BR"}}) {
        auto l = engine::Device::parseLocale(c.locale);
        EXPECT_EQ(l.language, c.language) << c.locale;
        EXPECT_EQ(l.region, c.region) << c.locale;
    }
}

TEST(Device, OverridesComeBeforeSettingsBeforeTheHost) {
    auto& d = engine::Device::instance();
    d.reset();
    ScopedEnv all("LC_ALL", "zh_TW.UTF-8"), lang("LANG", "fr_FR.UTF-8"), p("KORVANE_PLATFORM", nullptr),
        l("KORVANE_LANGUAGE", nullptr), r("KORVANE_REGION", nullptr);
    EXPECT_EQ(d.platform(), engine::Device::hostPlatform());
    EXPECT_EQ(d.language(), "zh");  // LC_ALL wins over LANG
    EXPECT_EQ(d.region(), "US");    // a desktop's own locale gives no region
    // The setting is kept but has no effect on a desktop; it shows once the platform becomes
    // android.
    d.setRegion("TW");
    EXPECT_EQ(d.region(), "US");
    d.setPlatform("android");
    EXPECT_EQ(d.region(), "TW");
    d.reset();
    d.setPlatform("ios");
    EXPECT_EQ(d.region(), "TW");  // the host's locale stands for the phone's
    d.reset();

    ScopedEnv p2("KORVANE_PLATFORM", "Android"), l2("KORVANE_LANGUAGE", "en"), r2("KORVANE_REGION", "us");
    EXPECT_TRUE(d.isAndroid());
    EXPECT_EQ(d.language(), "en");
    EXPECT_EQ(d.region(), "US");

    // The setters win over the KORVANE_ variables, which win over the host. After the reset below,
    // the variable's android shows again.
    d.setPlatform("ios");
    d.setLanguage("ZH");
    d.setRegion("cn");
    EXPECT_TRUE(d.isIOS());
    EXPECT_FALSE(d.isAndroid());
    EXPECT_EQ(d.language(), "zh");
    EXPECT_EQ(d.region(), "CN");

    d.reset();
    EXPECT_EQ(d.platform(), "android");
}
