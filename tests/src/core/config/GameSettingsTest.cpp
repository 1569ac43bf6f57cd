/*
 * Checks how the language is settled at start: init() reads the stored setting, a named language
 * wins, and "auto" is worked out from the device's language and region. The tests play a phone
 * through the Device singleton and keep the store in the fixture's writable folder.
 * setLocaleLanguage() changes the stored value, while "auto" is resolved by the next init(). The
 * last test pins constants and the data folders of the languages.
 */
#include <gtest/gtest.h>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "src/core/config/Config.h"
#include "src/core/config/GameSettings.h"
#include "src/core/tools/ProcessReset.h"

using namespace korvane;

struct ChoiceCase {
    const char* stored;  // nullptr: nothing stored
    const char* deviceLanguage;
    const char* region;
    const char* expected;
};

class GameSettingsTest : public apptest::AppCoreTest {
protected:
    void TearDown() override {
        engine::Device::instance().reset();  // the phone these tests play stays here
        AppCoreTest::TearDown();
    }
};

TEST_F(GameSettingsTest, ChoosesFromTheStoredSettingAndTheDevice) {
    // "auto" with Chinese gives "cn" for region CN and "tw" for the other regions tried, the empty
    // one included; a different device language gives "en". Nothing stored, an empty text and the
    // unlisted "fr" also give "en", whatever the device says.
    const ChoiceCase cases[] = {
        {nullptr, "zh", "CN", "en"}, {"auto", "zh", "CN", "cn"}, {"auto", "zh", "TW", "tw"}, {"auto", "zh", "HK", "tw"},
        {"auto", "zh", "", "tw"},    {"auto", "ja", "JP", "en"}, {"auto", "en", "CN", "en"}, {"fr", "zh", "CN", "en"},
        {"", "zh", "CN", "en"},      {"tw", "en", "US", "tw"},   {"cn", "en", "US", "cn"},   {"en", "zh", "CN", "en"},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh process state, or the language chosen for the row before could
        // stay; the writable path is set again before the store is touched.
        korvane::resetProcess();
        engine::FileUtils::instance().setWritablePath(writable.str());
        auto& store = engine::UserDefault::instance();
        store.deleteValueForKey("language");
        if (c.stored) store.setStringForKey("language", c.stored);
        engine::Device::instance().setPlatform("android");
        engine::Device::instance().setLanguage(c.deviceLanguage);
        engine::Device::instance().setRegion(c.region);
        GameSettings::init();
        EXPECT_EQ(GameSettings::LocaleLanguage(), c.expected)
            << (c.stored ? c.stored : "(none)") << " " << c.deviceLanguage << "/" << c.region;
    }
}

// Only a phone's region counts: a desktop in Chinese with region CN reads as "US", so "auto" gives "tw".
TEST_F(GameSettingsTest, OnlyAPhonesRegionCounts) {
    struct Case {
        const char* platform;
        const char* expected;
    };
    for (const auto& c : {Case{"android", "cn"}, Case{"ios", "cn"}, Case{"linux", "tw"}, Case{"windows", "tw"}}) {
        korvane::resetProcess();
        engine::FileUtils::instance().setWritablePath(writable.str());
        engine::UserDefault::instance().setStringForKey("language", "auto");
        engine::Device::instance().setPlatform(c.platform);
        engine::Device::instance().setLanguage("zh");
        engine::Device::instance().setRegion("CN");
        GameSettings::init();
        EXPECT_EQ(GameSettings::LocaleLanguage(), c.expected) << c.platform;
    }
}

TEST_F(GameSettingsTest, AChoiceIsStoredAtOnceAndAppliesAtTheNextStart) {
    engine::Device::instance().setPlatform("android");
    engine::Device::instance().setLanguage("zh");
    engine::Device::instance().setRegion("CN");
    GameSettings::setLocaleLanguage("auto");
    // The raw setting shows until the next init(), which turns it into "cn".
    EXPECT_EQ(GameSettings::LocaleLanguage(), "auto");
    // The next start: the store is read again from disk.
    engine::UserDefault::instance().reset();
    // Still "auto" after the reset, so the setter had written it to disk.
    EXPECT_EQ(engine::UserDefault::instance().getStringForKey("language"), "auto");
    GameSettings::init();
    EXPECT_EQ(GameSettings::LocaleLanguage(), "cn");
    GameSettings::setLocaleLanguage("tw");
    EXPECT_EQ(SpecialLanguageDict.at("tw").at(0), "重啟游戲即可生效");
    GameSettings::init();
    EXPECT_EQ(GameSettings::LocaleLanguage(), "tw");
}

TEST(ControlConstants, DefaultsAndFolders) {
    EXPECT_EQ(ControlConstants.DefaultLanguage, "en");
    EXPECT_EQ(ControlConstants.FirstChargeGeneral, 500005);
    EXPECT_EQ(ControlConstants.BillingType, InAppBillingType::Google);
    EXPECT_EQ(CodeVersion, 20220804);
    EXPECT_EQ(dataTableFolder("tw"), "/configTW");
    EXPECT_EQ(dataTableFolder("en"), "/configEN");
    EXPECT_EQ(dataTableFolder("cn"), "/config");
    // "auto" has no folder of its own and falls to the default, the one "cn" uses too.
    EXPECT_EQ(dataTableFolder("auto"), "/config");
}
