/*
 * Checks how tableRows turns the JSON of a data table into typed rows and what it reports on the
 * way. Both tests write small table files, start a LogCapture and then read, since faults are
 * logged during the read. A broken row keeps its place with the bad field empty, so the rows after
 * it do not shift. The second test also compares typed rows with the raw GConfig rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/data/Rows.h"

using namespace korvane;
using nlohmann::json;

class RowsTest : public apptest::AppCoreTest {
protected:
    // The single search path is the directory write() fills, so tables come from the test and not
    // from the shipped resources.
    void useFixture() { engine::FileUtils::instance().setSearchPaths({writable.str() + "/data/"}); }
    void write(const std::string& file, const json& doc) { writable.write("data/" + file, doc.dump()); }
};

// A broken row is named once, by table, row and field; its sound fields and every other row still load.
TEST_F(RowsTest, BrokenRowsAreNamedAndTheRestLoads) {
    useFixture();
    // The cases patch this complete row. It leaves out extendProp, so the sound case also covers
    // an absent optional field: no log line, and std::nullopt.
    json item = {{"Id", 1},        {"name", "Gear"},  {"desc", ""},     {"icon", "a.png"}, {"iconbg", 1},
                 {"Type", 9},      {"filterType", 2}, {"isEffect", 0},  {"display", 1},    {"prop1", "0"},
                 {"prop2", "600"}, {"bagArrange", 3}, {"canUseMore", 0}};
    struct Case {
        const char* what;
        json row;
        std::vector<std::string> logged;  // fragments of the row's one line; none for a sound row
    };
    // A merge patch removes the keys it sets to null, so {"name", nullptr} gives a row without a
    // name rather than one holding null.
    auto with = [&](json patch) {
        json row = item;
        row.merge_patch(patch);
        return row;
    };
    // Row numbers in the messages count from 1 in file order. Adding or moving a case shifts the
    // numbers expected after it, and the byPosition() checks below.
    std::vector<Case> cases = {
        {"sound", with({{"Id", 10}}), {}},
        {"wrong type",
         with({{"Id", 11}, {"Type", "nine"}}),
         {"row 2 (Id 11)", "field \"Type\" is \"nine\", not a whole number"}},
        {"missing field", with({{"Id", 12}, {"name", nullptr}}), {"row 3 (Id 12)", "field \"name\" missing"}},
        {"two faults, one line",
         with({{"Id", 13}, {"icon", json::array()}, {"iconbg", 1.5}}),
         {"row 4 (Id 13)", "field \"icon\" is [], not text", "field \"iconbg\" is 1.5, not a whole number"}},
        {"numbers written as text", with({{"Id", 14}, {"Type", "4"}, {"prop1", 7}}), {}},
        {"not a record", json(5), {"row 6: is not a record"}},
        {"sound after the broken ones", with({{"Id", 16}, {"extendProp", 3}}), {}},
    };
    json rows = json::array();
    for (auto& c : cases) rows.push_back(c.row);
    write("ItemConfig.json", {{"ItemConfig", rows}});

    engine::LogCapture log;
    const auto& items = tableRows<ItemConfigRow>();
    ASSERT_EQ(items.size(), cases.size());
    std::size_t broken = 0;
    for (auto& c : cases) {
        if (c.logged.empty()) continue;
        ++broken;
        std::size_t found = 0;
        // The first fragment finds the line and the others must be on that same line, so two
        // faults in a row may not spread over two lines.
        for (auto& line : log.texts()) {
            if (line.find(c.logged.front()) == std::string::npos) continue;
            ++found;
            EXPECT_NE(line.find("data table ItemConfig"), std::string::npos) << c.what << ": " << line;
            for (auto& part : c.logged) EXPECT_NE(line.find(part), std::string::npos) << c.what << ": " << line;
        }
        EXPECT_EQ(found, 1u) << c.what;
    }
    // Four of the seven rows are broken; an equal count shows that the sound ones, numbers written
    // as text included, add no line.
    EXPECT_EQ(log.count("data table ItemConfig, row"), broken);

    const ItemConfigRow* wrongType = items.byKey(11);
    ASSERT_NE(wrongType, nullptr);
    EXPECT_EQ(wrongType->Type, 0);       // the bad field reads empty...
    EXPECT_EQ(wrongType->name, "Gear");  // ...its neighbours do not
    EXPECT_EQ(items.byKey(12)->name, "");
    EXPECT_EQ(items.byKey(12)->prop2, "600");
    EXPECT_EQ(items.byKey(13)->icon, "");
    EXPECT_EQ(items.byKey(14)->Type, 4);
    EXPECT_EQ(items.byKey(14)->prop1, "7");
    // The bare 5 still takes position 6 as a row of defaults, so Id 16 sits at position 7.
    EXPECT_EQ(items.byPosition(6)->Id, 0);
    EXPECT_EQ(items.byKey(16)->extendProp, 3);
    EXPECT_EQ(items.byKey(10)->extendProp, std::nullopt);
    EXPECT_EQ(items.byKey(16), items.byPosition(7));
    EXPECT_EQ(items.byKey(99), nullptr);
    EXPECT_EQ(&tableRows<ItemConfigRow>(), &items);  // read once
}

// The typed rows follow the raw rows' keys, derived keys included, and are read again after a reset.
TEST_F(RowsTest, TypedRowsShareTheRawKeys) {
    useShippedRes("en");
    GConfig::_init();
    const auto& ups = tableRows<BuildingUpgradeConfigRow>();
    // The key is derived from two fields: id 6 and currentLevel 12, joined by &.
    const BuildingUpgradeConfigRow* up = ups.byKey("6&12");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->id, 6);
    EXPECT_EQ(up->currentLevel, 12);
    EXPECT_EQ(ups.of(GConfig::getBuildingUpgradeConfig(6, 12)), up);
    EXPECT_EQ(ups.of(GConfig::getConfig("ItemConfig").byPosition(1)), nullptr);  // another table's row
    EXPECT_EQ(ups.of(nullptr), nullptr);
    const auto& shop = tableRows<ShopConfigRow>();
    ASSERT_FALSE(shop.empty());
    EXPECT_EQ(shop.size(), GConfig::getConfig("shopConfig").size());

    // Without the reset, the next tableRows call would return the rows held since the first read
    // and never look at the file written below.
    GConfig::reset();
    useFixture();
    write("shopConfig.json", {{"shopConfig", json::array({{{"itemId", 4},
                                                           {"price", 2},
                                                           {"priceType", 1},
                                                           {"pageType", 1},
                                                           {"refId", 9},
                                                           {"rewards", ""},
                                                           {"originalPrice", "cheap"}}})}});
    engine::LogCapture log;
    const auto& again = tableRows<ShopConfigRow>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.byKey(4)->price, 2);
    EXPECT_EQ(again.byKey(4)->originalPrice, std::nullopt);  // an optional field that is there but unreadable
    EXPECT_TRUE(log.contains(
        "data table shopConfig, row 1 (itemId 4): field \"originalPrice\" is \"cheap\", not a whole number"));
}
