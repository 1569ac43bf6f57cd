/*
 * Checks the data tables: how JSON files become rows, how rows are found by position or by key,
 * and what the getters hand out. A test picks its files first, either its own through useFixture()
 * and write() or the shipped ones through useShippedRes(), then mostly calls GConfig::_init(),
 * which reads the tables and builds the derived keys and lists, so the files must be in place by
 * then. Tables are shared state, so tests that read twice call reset() or resetProcess() in
 * between. Where log lines are checked, the capture starts before the reading does.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "tests/src/core/app/AppCoreFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/data/GConfig.h"
#include "src/core/app/ReadAhead.h"
#include "src/core/tools/ProcessReset.h"

using namespace korvane;
using nlohmann::json;

class GConfigTest : public apptest::AppCoreTest {
protected:
    // A data folder of our own: only the files written here exist.
    void useFixture() { engine::FileUtils::instance().setSearchPaths({writable.str() + "/data/"}); }
    // write() dumps a parsed document, so it can only produce valid JSON; tests of broken or
    // repeated text write the raw string to the same data/ folder through writable.
    void write(const std::string& file, const json& doc) { writable.write("data/" + file, doc.dump()); }
};

TEST_F(GConfigTest, PositionAndKeyAreDifferentLookups) {
    useFixture();
    write("BuildingConfig.json",
          {{"BuildingConfig",
            json::array({{{"id", 7}}, {{"id", 1}}, {{"id", 3}}, {{"id", 5}}, {{"id", 3}, {"name", "later"}}})}});
    // No _init() here: the file was written just above, so the first getConfig() has to read it.
    // The second call returns the same object.
    const ConfigTable& b = GConfig::getConfig("BuildingConfig");
    EXPECT_EQ(&b, &GConfig::getConfig("BuildingConfig"));
    ASSERT_EQ(b.size(), 5u);
    // Positions count from 1 in file order, keys come from the id field. The ids are 7, 1, 3, 5,
    // 3: position 1 holds id 7, and key "3" matches positions 3 and 5, of which the index keeps 5.
    EXPECT_EQ((*b.byPosition(3))["id"], 3);
    EXPECT_EQ(b.byPosition(1), &b.rows()[0]);
    EXPECT_EQ((*b.byKey("7"))["id"], 7);
    EXPECT_EQ(b.byKey("3")->value("name", ""), "later");  // duplicate key: the later row wins
    EXPECT_EQ(b.byKey(3), b.byKey("3"));
    EXPECT_EQ(b.byPosition(5), b.byKey("3"));  // both rows stay reachable by position
    EXPECT_EQ(b.byKey("999"), nullptr);
    // Valid positions run from 1 to size(), here 5; 0 and 6 give nullptr rather than a wrapped or
    // clamped row.
    EXPECT_EQ(b.byPosition(0), nullptr);
    EXPECT_EQ(b.byPosition(6), nullptr);
}

TEST_F(GConfigTest, KeyTextOfFieldValues) {
    EXPECT_EQ(GConfig::keyText(json(3)), "3");
    // A whole real drops its fraction, so 3 and 3.0 name the same key, while 2.5 keeps its digits.
    // Null has no key text, so there is nothing to file such a row under.
    EXPECT_EQ(GConfig::keyText(json(3.0)), "3");
    EXPECT_EQ(GConfig::keyText(json(2.5)), "2.5");
    EXPECT_EQ(GConfig::keyText(json("1,2")), "1,2");
    EXPECT_FALSE(GConfig::keyText(json()).has_value());
}

TEST_F(GConfigTest, DerivedKeysOnTheSampleData) {
    useShippedRes("en");
    GConfig::_init();
    // The getter joins both fields with &, so building 6 at level 12 is key "6&12". The level is
    // the one the upgrade starts from, hence 0 is valid.
    const json* up = GConfig::getBuildingUpgradeConfig(1, 0);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ((*up)["id"], 1);
    EXPECT_EQ((*up)["currentLevel"], 0);
    EXPECT_EQ(GConfig::getConfig("BuildingUpgradeConfig").byKey("6&12"), GConfig::getBuildingUpgradeConfig(6, 12));
    EXPECT_EQ(GConfig::getBuildingUpgradeConfig(1, 99), nullptr);
    EXPECT_EQ(GConfig::getConfig("BuildingUpgradeConfig").byKey("1"), nullptr);  // no default key

    const ConfigTable& castles = GConfig::getConfig("castleConfig");
    const json* first = castles.byPosition(1);
    // The map key is castleX * 1000 + castleY as text; a castle at 300,300 gets 300 * 1000 + 300 =
    // 300300. The castleId stays a second key for the same row.
    std::string coords = std::to_string((*first)["castleX"].get<int>() * 1000 + (*first)["castleY"].get<int>());
    EXPECT_EQ(castles.byKey(coords), first);
    EXPECT_EQ(castles.byKey((*first)["castleId"].get<std::int64_t>()), first);
    EXPECT_EQ(castles.byKey("300300"), castles.byKey("37"));  // the super castle in the centre

    EXPECT_NE(GConfig::getBuildingResourceConfig(5, 30), nullptr);
    EXPECT_NE(GConfig::getSecretaryUpgradeConfig(2, 10), nullptr);
    // vipGift joins needVipLv and type, so "12&1" is type 1 at level 12, and level 0 has an entry
    // as well.
    EXPECT_NE(GConfig::getConfig("vipGift").byKey("12&1"), nullptr);
    EXPECT_NE(GConfig::getConfig("vipGift").byKey("0&0"), nullptr);
    EXPECT_NE(GConfig::getConfig("MapResourceConfig").byKey("3010"), nullptr);
}

TEST_F(GConfigTest, DerivedKeyReplacesAnEqualDefaultKey) {
    useFixture();
    // Row 2 at 1,2 derives 1 * 1000 + 2 = 1002, which is also the castleId of row 1. The derived
    // key wins over the id, so "1002" finds row 2, and row 1 is left with 9009 from its own
    // coordinates.
    write("castleConfig.json", {{"castleConfig", json::array({{{"castleId", 1002}, {"castleX", 9}, {"castleY", 9}},
                                                              {{"castleId", 5}, {"castleX", 1}, {"castleY", 2}}})}});
    GConfig::_init();
    const ConfigTable& c = GConfig::getConfig("castleConfig");
    EXPECT_EQ(c.byKey("1002"), c.byPosition(2));
    EXPECT_EQ(c.byKey("9009"), c.byPosition(1));
    EXPECT_EQ(c.byKey("5"), c.byPosition(2));
}

TEST_F(GConfigTest, SharedFileAndTablesWithoutDefaultKey) {
    useShippedRes("cn");
    GConfig::_init();
    const ConfigTable& cons = GConfig::getConfig("consecutiveRewards");
    const ConfigTable& cumu = GConfig::getConfig("cumulativeRewards");
    EXPECT_NE(&cons.rows(), &cumu.rows());
    EXPECT_EQ(cons.size(), 8u);
    EXPECT_EQ(cumu.size(), 30u);
    const ConfigTable& levels = GConfig::getConfig("levelConfigs");
    // Rows of levelConfigs are not indexed by a key field, so a row is found by position, where 2
    // means rows()[1].
    EXPECT_EQ(levels.byKey("1"), nullptr);
    EXPECT_EQ(levels.byPosition(2), &levels.rows()[1]);
    // An unknown table name throws, whereas a known table whose file is missing or broken is just
    // empty, so callers have to expect both outcomes.
    EXPECT_THROW(GConfig::getConfig("NoSuchTable"), std::invalid_argument);
}

TEST_F(GConfigTest, BrokenFilesLeaveOnlyTheirTableEmpty) {
    useFixture();
    // Three different failures are set up: this text breaks off inside the array,
    // ChapterConfig.json is valid but its member has another name, and BuildingConfig.json is not
    // written. Each has its own log line.
    writable.write("data/ItemConfig.json", "{\"ItemConfig\": [ {\"Id\": 1}, ");
    write("ChapterConfig.json", {{"Chapters", json::array()}});
    write("openLv.json", {{"openLv", json::array({{{"id", 5}, {"maxLv", 12}}})}});
    engine::LogCapture log;
    GConfig::_init();
    EXPECT_TRUE(GConfig::getConfig("ItemConfig").empty());
    EXPECT_TRUE(GConfig::getConfig("ChapterConfig").empty());
    EXPECT_TRUE(GConfig::getConfig("BuildingConfig").empty());
    EXPECT_EQ(log.count("data file \"ItemConfig.json\": not valid JSON"), 1u);
    EXPECT_EQ(log.count("data file \"ChapterConfig.json\": no array member \"ChapterConfig\""), 1u);
    EXPECT_EQ(log.count("data file \"BuildingConfig.json\": not found"), 1u);
    // ChapterConfig is empty here, so 112 does not depend on that table.
    EXPECT_EQ(GConfig::getChapterLmt(), 112);
    // The player limit is read under key "1" of openLv. Only id 5 exists, so the result is 0 with
    // a log line naming the missing row.
    EXPECT_EQ(GConfig::getPlayerLvLmt(), 0);
    EXPECT_TRUE(log.contains("openLv: row \"1\""));
    EXPECT_TRUE(GConfig::getSpeedupItemsConfig().empty());
}

// An out-of-range number or a deep row leaves only its own file's tables empty; start-up goes on.
TEST_F(GConfigTest, OutOfRangeNumberOrDeepRowLeavesOnlyItsTableEmpty) {
    useFixture();
    // 1e1000 is far above the largest double, about 1.8e308. Type 9 would make this row a speed-up
    // item, so the empty speed-up list below shows that the whole table was dropped and not just
    // the number.
    writable.write("data/ItemConfig.json", R"({"ItemConfig": [{"Id": 1, "Type": 9, "price": 1e1000}]})");
    // The brackets are balanced, so depth alone is what makes this text unacceptable; 20000 levels
    // could exhaust the stack of code that walks a document by recursion.
    std::string deep = R"({"FightEffects": [{"id": 1, "x": )" + std::string(20000, '[') + std::string(20000, ']');
    writable.write("data/FightEffects.json", deep + "}]}");
    // An object may not open directly with another object, so this is bad grammar as well. The
    // expected message is still the one about depth, which means the depth check runs as the
    // braces come in and the limit is reached within these 500.
    writable.write("data/StoryTalkConfig.json",
                   R"({"StoryTalkConfig": [{"ID": 3, "t": )" + std::string(500, '{') + "}]}");
    // An intact table with id 1 shows that reading went on despite the three bad files: its maxLv
    // of 12 is the player limit.
    write("openLv.json", {{"openLv", json::array({{{"id", 1}, {"maxLv", 12}}})}});
    engine::LogCapture log;
    GConfig::_init();
    EXPECT_TRUE(GConfig::getConfig("ItemConfig").empty());
    EXPECT_TRUE(GConfig::getSpeedupItemsConfig().empty());
    EXPECT_TRUE(GConfig::getConfig("FightEffects").empty());
    EXPECT_EQ(GConfig::getFightEffect(1), nullptr);
    EXPECT_FALSE(GConfig::getStoryTalkCfg(3).has_value());
    EXPECT_TRUE(log.contains("data file \"ItemConfig.json\": not valid JSON"));
    EXPECT_TRUE(log.contains("number overflow"));
    EXPECT_TRUE(log.contains("data file \"FightEffects.json\": not valid JSON (nests deeper than"));
    EXPECT_TRUE(log.contains("data file \"StoryTalkConfig.json\": not valid JSON (nests deeper than"));
    EXPECT_EQ(GConfig::getPlayerLvLmt(), 12);
}

// x * 1000 + y must not overflow: such rows are refused, the others keep their keys.
TEST_F(GConfigTest, DerivedSumKeysThatDoNotFitAreRefused) {
    useFixture();
    constexpr std::int64_t big = 9223372036854775807;
    // Row 2 fits exactly: 9223372036854775 * 1000 + 807 is the largest signed 64-bit value, and
    // one more in row 3 is out of range. Rows 1 and 4 overflow in the multiplication, upwards and
    // downwards. Row 5 has a castleX that is itself above the signed range. Row 6 gives the
    // ordinary 4005.
    write("castleConfig.json",
          {{"castleConfig", json::array({{{"castleId", 1}, {"castleX", big}, {"castleY", 1}},
                                         {{"castleId", 2}, {"castleX", 9223372036854775}, {"castleY", 807}},
                                         {{"castleId", 3}, {"castleX", 9223372036854775}, {"castleY", 808}},
                                         {{"castleId", 4}, {"castleX", -big}, {"castleY", 0}},
                                         {{"castleId", 5}, {"castleX", 18446744073709551615ull}, {"castleY", 0}},
                                         {{"castleId", 6}, {"castleX", 4}, {"castleY", 5}}})}});
    engine::LogCapture log;
    GConfig::_init();
    const ConfigTable& c = GConfig::getConfig("castleConfig");
    EXPECT_EQ(c.byKey("4005"), c.byPosition(6));
    EXPECT_EQ(c.byKey(big), c.byPosition(2));
    // Three range lines but four rows in the summary: rows 1, 3 and 4 have coordinates that fit
    // and a sum that does not, while in row 5 the coordinate itself does not fit.
    EXPECT_EQ(log.count("give no key in range"), 3u);
    EXPECT_TRUE(log.contains("castleConfig: 4 row(s) without castleX and castleY"));
}

TEST_F(GConfigTest, RowsWithoutDerivedKeyFieldsAreSkippedWithALogLine) {
    useFixture();
    // The second row has no currentLevel, so no joined key can be built for it; the row is counted
    // in the log and the first keeps its key.
    write("BuildingUpgradeConfig.json",
          {{"BuildingUpgradeConfig", json::array({{{"id", 1}, {"currentLevel", 0}}, {{"id", 1}}})}});
    engine::LogCapture log;
    GConfig::_init();
    EXPECT_NE(GConfig::getBuildingUpgradeConfig(1, 0), nullptr);
    EXPECT_TRUE(log.contains("BuildingUpgradeConfig: 1 row(s) without id and currentLevel"));
}

TEST_F(GConfigTest, GettersAndPreparedIndexes) {
    useShippedRes("en");
    GConfig::_init();
    ASSERT_NE(GConfig::getTankProperty(101), nullptr);
    EXPECT_EQ((*GConfig::getTankProperty(101))["id"], 101);
    EXPECT_EQ(GConfig::getTankProperty(999), nullptr);

    auto a = GConfig::getSpeedupItemsConfig();
    auto b = GConfig::getSpeedupItemsConfig();
    ASSERT_EQ(a.size(), 24u);
    // The list is returned by value. After ten rows are erased, a[0] is the former index 10, so
    // that is the place where a change leaking into the shared data would show.
    a.erase(a.begin(), a.begin() + 10);
    a[0]["name"] = "changed";
    EXPECT_EQ(b.size(), 24u);
    EXPECT_NE(GConfig::getSpeedupItemsConfig()[10]["name"], "changed");
    for (auto& item : b) EXPECT_EQ(item["Type"], 9);

    // The list holds pointers to the mission rows of one chapter, from 10101 at the front to 10108
    // at the back for chapter 101. An unknown chapter gives nullptr, not an empty list, so callers
    // must test before using front().
    const ConfigRows* missions = GConfig::getInstancesByChapterId(101);
    ASSERT_NE(missions, nullptr);
    EXPECT_EQ(missions->front()->at("instanceId"), 10101);
    EXPECT_EQ(missions->back()->at("instanceId"), 10108);
    EXPECT_EQ(GConfig::getInstancesByChapterId(99), nullptr);

    EXPECT_EQ(GConfig::getChapterLmt(), 112);
    EXPECT_EQ(GConfig::getPlayerLvLmt(), 80);
    EXPECT_EQ(GConfig::getPrestigeLvLmt(), 60);
    EXPECT_EQ(GConfig::getEquipmentLvLmt(), 80);
    EXPECT_EQ(GConfig::getSparePartLvLmt(), 50);

    // The talk comes as a copy in an optional, so it may be edited; the table's own row must keep
    // its text.
    auto talk = GConfig::getStoryTalkCfg(3);
    ASSERT_TRUE(talk.has_value());
    (*talk)["storyTalk"] = "x";
    EXPECT_NE(GConfig::getConfig("StoryTalkConfig").byKey("3")->at("storyTalk"), "x");
    EXPECT_FALSE(GConfig::getStoryTalkCfg(9999).has_value());

    ASSERT_NE(GConfig::getDailyBonusReward(1), nullptr);
    EXPECT_TRUE(GConfig::getDailyBonusReward(1)->is_string());
    EXPECT_EQ(GConfig::getDailyBonusReward(99), nullptr);
    EXPECT_NE(GConfig::getFightAnimation(1), nullptr);

    const json* level0 = GConfig::getGuildTechnologyLevelConfig(3, 0);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ((*level0)["level"], 0);
    // The nested index and the getter must lead to the very same row, compared here by address;
    // its keys are the numbers with type_ and level_ in front.
    EXPECT_EQ(GConfig::getGuildTechnologyLevelConfigTypeIndex().at("type_3").at("level_0"), level0);
}

TEST_F(GConfigTest, FightEffectListsAreSplitInACopy) {
    useFixture();
    // Lists are split at the bar into numbers. "2||0.5" has an empty part, which becomes null so
    // that 0.5 stays third; the bare number 9 becomes a list of one; figureAttack is not split and
    // stays -1.
    write("FightEffects.json", {{"FightEffects", json::array({{{"id", 4},
                                                               {"headAttackAnimation", "3|5|7"},
                                                               {"bodyAttackAnimation", "2||0.5"},
                                                               {"hitTargetAnimation", 9},
                                                               {"figureAttack", -1}}})}});
    GConfig::_init();
    const json* fx = GConfig::getFightEffect(4);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ((*fx)["headAttackAnimation"], json::array({3, 5, 7}));
    EXPECT_EQ((*fx)["bodyAttackAnimation"], json::parse("[2, null, 0.5]"));
    EXPECT_EQ((*fx)["hitTargetAnimation"], json::array({9}));
    EXPECT_EQ((*fx)["figureAttack"], -1);
    // Splitting works on a copy: the table row still holds the original text.
    EXPECT_EQ(GConfig::getConfig("FightEffects").byPosition(1)->at("headAttackAnimation"), "3|5|7");
    EXPECT_EQ(GConfig::getFightEffect(5), nullptr);
}

TEST_F(GConfigTest, PvpExchangeGoodsByPage) {
    useFixture();
    // Row 2 is out because its priceType is 1. Rows 3 and 4 share itemId 3, so the later one
    // counts, and that leaves nothing with pageType 5: goodsInPage1 is empty, while pageType 6 and
    // 7 fill goodsInPage2 and goodsInPage3.
    write("shopConfig.json", {{"shopConfig", json::array({{{"itemId", 1}, {"priceType", 2}, {"pageType", 6}},
                                                          {{"itemId", 2}, {"priceType", 1}, {"pageType", 5}},
                                                          {{"itemId", 3}, {"priceType", 2}, {"pageType", 5}},
                                                          {{"itemId", 3}, {"priceType", 2}, {"pageType", 7}}})}});
    GConfig::_init();
    auto& goods = GConfig::getPVPExchangeGoodsFinder();
    const ConfigTable& shop = GConfig::getConfig("shopConfig");
    EXPECT_EQ(goods.allGoods, (ConfigRows{shop.byPosition(1), shop.byPosition(4)}));
    EXPECT_EQ(goods.goodsInPage1, ConfigRows{});
    EXPECT_EQ(goods.goodsInPage2, ConfigRows{shop.byPosition(1)});
    EXPECT_EQ(goods.goodsInPage3, ConfigRows{shop.byPosition(4)});
}

// The fields the game reads from each table; every sample row of every language carries them.
TEST_F(GConfigTest, SampleDataHoldsEveryTableWithItsFields) {
    // An empty list, as for DropConfig, asks only that the table has rows.
    const std::map<std::string, std::vector<std::string>> fields = {
        {"ActivitySparePartSlot", {"id", "rewardItem"}},
        {"ActivityTankSlot", {"id", "rewardItem"}},
        {"BuildingConfig", {"id", "name", "icon", "maxLevel", "maxCount", "prosperityRate"}},
        {"BuildingResourceConfig", {"id", "level", "yield", "cap", "rateInc"}},
        {"BuildingUpgradeConfig",
         {"id", "currentLevel", "reqTime", "reqIron", "reqOil", "reqCopper", "reqSi", "reqDiamond", "reqGold",
          "reqCommandCenterLevel"}},
        {"ChapterConfig",
         {"chapterId", "type", "name", "desc", "icon", "militaryRankLimit", "backImg", "levelOneNeededStar",
          "levelTwoNeededStar", "levelThreeNeededStar", "levelOneReward", "levelTwoReward", "levelThreeReward"}},
        {"DayQuestGift", {"id", "needQuestStar", "giftName", "giftReward"}},
        {"DropConfig", {}},
        {"FightAnimation",
         {"animationId", "launchAnimationName", "launchAnimationSound", "explodeName", "explodeSound", "missileJetName",
          "missilePicture", "missileOrbital"}},
        {"FightEffects",
         {"id", "headAttackAnimation", "headAttackAnimationDelayTime", "bodyAttackAnimation",
          "bodyAttackAnimationDelayTime", "leftWingAttackAnimation", "leftWingAttackAnimationDelayTime",
          "rightWingAttackAnimation", "rightWingAttackAnimationDelayTime", "hitOneTargetAnimationDelayTime",
          "hitTargetAnimation", "hitAllTargetAnimationDelayTime", "figureAttack", "figureAttackHit"}},
        {"GeneralConfig",
         {"id", "name", "icon", "smallIcon", "bigIcon", "quality", "level", "FirstAttack", "photoId", "property",
          "propertyDec", "resourceType", "resourceAddition", "resourceAdditionDesc", "resourceAdditionLowDesc",
          "skillName", "resolve", "upgradeNeed", "upgradeTarget"}},
        {"GeneralExtractDiamond", {"id", "Diamond"}},
        {"GeneralExtractGold", {"id", "gold"}},
        {"GeneralProperty", {"id", "propertyType", "propertyValue"}},
        {"IndexesConfig", {"id", "type", "shopId1", "shopId2", "shopId3", "shopId4", "shopId5"}},
        {"InstanceConfig",
         {"instanceId", "chapterId", "name", "instanceIcon", "nextInstance", "troopPower", "description", "tank0",
          "tank1", "tank2", "tank3", "tank4", "tank5"}},
        {"ItemConfig",
         {"Id", "name", "desc", "icon", "iconbg", "Type", "filterType", "isEffect", "display", "prop1", "prop2",
          "bagArrange"}},
        {"ItemMade", {"id", "productItemId", "reqItems", "reqDiamond", "reqTime"}},
        {"LeadershipConfig", {"leadershipLvl", "reqPlayerLvl", "succeedChance"}},
        {"LegionBattleConfig", {"fortId", "name", "fortName", "fortType", "moveFortID", "Score"}},
        {"LegionHallLvRef", {"level", "needScore", "personNum"}},
        {"LegionScienceAndHallResourceRef", {"resourcesType", "count", "needResources", "getContribute", "getScore"}},
        {"LegionScienceLevelRef", {"id", "type", "level", "needExp"}},
        {"LegionScienceTypeRef", {"type", "name", "icon", "desc", "MuseumNeedLevel"}},
        {"LegionTechCenterLvRef", {"level", "needScore"}},
        {"MapResourceConfig", {"typeId", "level", "yield", "yieLimit", "reqEnergy"}},
        {"MilitaryRankConfig", {"militaryRankLvl", "rankName", "rankIcon", "dailyRankExp", "reqLvl", "reqDiamond"}},
        {"MineTroopsInfo", {"troopid", "tank1", "tank2", "tank3", "tank4", "tank5", "tank6"}},
        {"NpcCity", {"id", "name", "level", "npcCityIcon", "NpcTroop"}},
        {"PartsConfig",
         {"id", "name", "icon", "quality", "part", "tankType", "needItems", "atkBase", "atkReinforce", "hpBase",
          "hpReinforce", "hpTransform", "armorBase", "armorReinforce", "armorTransform", "spearBase", "spearReinforce",
          "spearTransform"}},
        {"PartsEvolutionConfig", {"id", "part", "quality", "remouldLv"}},
        {"PartsReinforceConfig", {"id", "part", "quality", "reinforceLv", "resolveDiamond"}},
        {"PartsSlotConfig", {"id", "openPlayerLv"}},
        {"PartsTransformConfig",
         {"id", "part", "quality", "remouldLv", "remouldItem1", "remouldItem2", "remouldItem3", "remouldItem4"}},
        {"PlayerProsperity", {}},
        {"QuestConfig",
         {"id", "type", "name", "description", "icon", "questStar", "questGuide", "reward", "completeCond"}},
        {"SlotMachineConfig", {"id", "rewardItem"}},
        {"StoryChapterConfig",
         {"storyChapterId", "StoryChapterUnlockNeedLv", "storyQuestName", "storyQuestDescription", "storyChapterReward",
          "storyTalkOrderStart", "storyTalkOrderEnd"}},
        {"StoryQuestConfig", {"id", "storyQuestName", "storyQuestDescription", "storyQuestReward"}},
        {"StoryTalkConfig", {"ID", "TalkId", "storyTalk"}},
        {"TankBuildConfig", {"tankId", "reqTime", "reqIron", "reqOil", "reqCopper", "reqSi", "reqFactLevel"}},
        {"TankPropertyConfig",
         {"id", "name", "desc", "icon", "color", "type", "atk", "maxHp", "armor", "spear", "hitRate", "dodgeRate",
          "critRate", "deCritRate", "load", "repairDiamond", "battleLeft", "battleRight", "isEffect"}},
        {"TankUpgradeConfig",
         {"tankId", "reqTankId", "reqTime", "reqIron", "reqOil", "reqCopper", "reqSi", "reqFactLevel"}},
        {"TechConfig", {"scienceType", "id", "name", "desc", "icon", "reqScienceCenterLevel"}},
        {"TechUpgradeConfig",
         {"TypeId", "level", "reqTime", "reqIron", "reqOil", "reqCopper", "reqSi", "reqDiamond", "reqPrestige",
          "reqScienceCenterLevel"}},
        {"TreasureConfig", {"id", "type", "level"}},
        {"castleConfig",
         {"castleId", "castleName", "castleX", "castleY", "areaID", "areaIDName", "castleLocationID", "PayTaxesType",
          "tribute", "handedInCD", "handedInHoldTime", "NpcAttackStage1", "NpcAttackStage10"}},
        {"castleLocation",
         {"castleLocationCombination", "quality", "areaInterval1", "areaInterval8", "productionSpeed",
          "acquisitionSpeed", "shelterQuantity", "guardAttack", "boomReduce", "buffName"}},
        {"consecutiveRewards", {"gold", "experience", "items"}},
        {"cumulativeRewards", {"gold", "experience", "energy", "items"}},
        {"equipsDataConfig",
         {"id", "name", "desc", "icon", "ColorLvl", "isEffect", "equipBuffType", "baseattack", "attackfactor",
          "baselife", "lifefactor", "hit", "HITGrow", "cri", "CRIGrow", "deCri", "DeCriGrow", "dod", "DODGrow"}},
        {"equipsExpConfig",
         {"equiplevel", "WhiteEquipExp", "DiamondEquipExp", "WhiteEquipEatedExp", "DiamondEquipEatedExp"}},
        {"growthFund", {"buildLevel", "gold"}},
        {"legionGiftConfig", {"level", "needDedicate", "needScore", "gift"}},
        {"levelConfigs", {"experience"}},
        {"openLv", {"id", "maxLv"}},
        {"paiwei", {"ID", "type", "priority"}},
        {"playerReviveConfig", {"scatterAreaID"}},
        {"ranksConfigs", {"experience"}},
        {"secretaryConfig", {"id", "name", "secretaryType", "reqCommandLevel"}},
        {"secretaryUpgrade", {"secretaryType", "level", "property", "propertyDec", "upgradeNeed"}},
        {"shopConfig", {"itemId", "price", "priceType", "pageType", "refId", "rewards"}},
        {"vipGift", {"needVipLv", "type", "refId", "rewards", "buyPrice", "showPrice", "icon", "color", "isEffect"}},
    };
    // getConfig() throws on a name it does not know, so equal counts of 63 mean that the list
    // above covers the whole mapping. A table added to the mapping needs an entry here too.
    ASSERT_EQ(fields.size(), 63u);
    ASSERT_EQ(GConfig::fileMapping().size(), 63u);
    for (const char* lang : {"cn", "tw", "en"}) {
        // Tables and paths of the previous language must be gone before the next is read; the
        // writable path belongs to the state that is set up again.
        korvane::resetProcess();
        engine::FileUtils::instance().setWritablePath(writable.str());
        useShippedRes(lang);
        engine::LogCapture log;
        GConfig::_init();
        // Sample data has to load without a single log line; a row skipped for lack of its key
        // fields would leave one.
        EXPECT_TRUE(log.lines().empty()) << lang << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
        for (auto& [table, names] : fields) {
            const ConfigTable& t = GConfig::getConfig(table);
            EXPECT_FALSE(t.empty()) << lang << " " << table;
            for (const json& row : t)
                for (auto& f : names) ASSERT_TRUE(row.contains(f)) << lang << " " << table << " " << f;
        }
        const ConfigTable& buildings = GConfig::getConfig("BuildingConfig");
        // The building type doubles as the row's position, so the ids must run 1, 2, 3 without
        // gaps. Upgrade rows are keyed by the level they start from: a maxLevel of 3 needs levels
        // 0, 1 and 2, and none for 3.
        for (std::size_t type = 1; type <= buildings.size(); ++type) {
            EXPECT_EQ(buildings.byPosition(type)->at("id"), type);
            for (std::int64_t lv = 0; lv < buildings.byPosition(type)->at("maxLevel").get<std::int64_t>(); ++lv)
                EXPECT_NE(GConfig::getBuildingUpgradeConfig(type, lv), nullptr) << type << " " << lv;
        }
        for (int vip = 0; vip <= 12; ++vip)
            EXPECT_NE(GConfig::getConfig("vipGift").byKey(std::to_string(vip) + "&0"), nullptr);
    }
}

// The data files are read from the parser's events with the rows' key fields noted on the way: the
// documents are the library's own parse of the same text, and every key index is the one the rows'
// fields give when looked up afterwards.
TEST_F(GConfigTest, ShippedTablesReadAsTheLibraryParsesThemWithTheKeysTheirRowsGive) {
    for (const char* language : {"en", "cn", "tw"}) {
        GConfig::reset();
        useShippedRes(language);
        GConfig::_init();
        for (const auto& [table, file] : GConfig::fileMapping()) {
            auto text = engine::FileUtils::instance().getStringFromFile(file);
            ASSERT_TRUE(text) << file;
            const ConfigTable& t = GConfig::getConfig(table);
            EXPECT_EQ(t.rows(), json::parse(*text).at(table)) << language << " " << table;
            auto key = GConfig::defaultKeys().find(table);
            if (key == GConfig::defaultKeys().end()) continue;
            std::map<std::string, const json*> expected;  // the later row wins, as the index files them
            for (const json& row : t)
                if (auto it = row.find(key->second); it != row.end())
                    if (auto k = GConfig::keyText(*it)) expected[*k] = &row;
            if (table == "castleConfig") continue;  // its x,y key may take the place of an equal castle id
            for (const auto& [k, row] : expected)
                EXPECT_EQ(t.byKey(k), row) << language << " " << table << " key " << k;
        }
        EXPECT_NE(GConfig::getBuildingUpgradeConfig(1, 0), nullptr) << language;
    }
}

// Start-up reads the tables on a worker; the first use waits for it and finds what a read in place gives, and
// a broken file logs the same line and leaves only its table empty.
TEST_F(GConfigTest, TablesReadAheadEqualTheTablesReadInPlace) {
    useShippedRes("en");
    GConfig::_init();
    // Baselines are copied as values, because reset() discards the tables they came from before
    // the second read.
    std::map<std::string, json> rows;
    std::map<std::string, std::size_t> keys;
    for (const auto& [table, file] : GConfig::fileMapping()) {
        rows[table] = GConfig::getConfig(table).rows();
        keys[table] = GConfig::getConfig(table).keyIndex().size();
    }
    const json upgrade = *GConfig::getBuildingUpgradeConfig(1, 0);
    const auto speedups = GConfig::getSpeedupItemsConfig();
    const auto goods = GConfig::getPVPExchangeGoodsFinder().allGoods.size();

    GConfig::reset();
    readDataTablesAhead();
    EXPECT_TRUE(GConfig::isInited());
    for (const auto& [table, file] : GConfig::fileMapping()) {
        EXPECT_EQ(GConfig::getConfig(table).rows(), rows[table]) << table;
        EXPECT_EQ(GConfig::getConfig(table).keyIndex().size(), keys[table]) << table;
    }
    EXPECT_EQ(*GConfig::getBuildingUpgradeConfig(1, 0), upgrade);
    EXPECT_EQ(GConfig::getSpeedupItemsConfig(), speedups);
    EXPECT_EQ(GConfig::getPVPExchangeGoodsFinder().allGoods.size(), goods);

    GConfig::reset();
    useFixture();
    writable.write("data/ItemConfig.json", "{\"ItemConfig\": [ {\"Id\": 1}, ");
    write("openLv.json", {{"openLv", json::array({{{"id", 5}, {"maxLv", 12}}})}});
    // The capture starts before the worker so that its lines are caught; a count of 1 also rules
    // out that the first use repeats the read.
    engine::LogCapture log;
    readDataTablesAhead();
    EXPECT_TRUE(GConfig::getConfig("ItemConfig").empty());
    EXPECT_EQ(log.count("data file \"ItemConfig.json\": not valid JSON"), 1u);
    EXPECT_EQ(log.count("data file \"BuildingConfig.json\": not found"), 1u);
    EXPECT_EQ(GConfig::getChapterLmt(), 112);
}

TEST_F(GConfigTest, RepeatedFieldsNestedKeysAndARepeatedTableKeyAsTheDocumentHoldsThem) {
    useFixture();
    // Written as text: the table appears twice (the second one counts), a row repeats its key field (the
    // last value counts), one key sits in a nested object, one is an object, one row is no object at all.
    writable.write("data/ItemConfig.json", R"({"ItemConfig": [{"Id": 1}],
        "ItemConfig": [{"Id": 7, "x": {"Id": 99}}, {"Id": 8, "Id": 9}, 5, {"Id": {"a": 1}}, {"name": "none"}]})");
    // Row 1 is filed as "1&2", since its last currentLevel wins. In row 2 the id sits in a nested
    // object and does not count, so there is no "4&3". Row 3 gets "5&6", unaffected by the
    // incomplete row before it.
    writable.write("data/BuildingUpgradeConfig.json", R"({"BuildingUpgradeConfig": [
        {"id": 1, "currentLevel": 0, "currentLevel": 2}, {"currentLevel": 3, "x": {"id": 4}}, {"id": 5, "currentLevel": 6}]})");
    engine::LogCapture log;
    GConfig::_init();
    const ConfigTable& items = GConfig::getConfig("ItemConfig");
    ASSERT_EQ(items.size(), 5u);
    // Only a field of the row itself counts: the 99 inside x is ignored, and of 8 and 9 the last
    // value is filed.
    EXPECT_EQ(items.byKey("7"), items.byPosition(1));
    EXPECT_EQ(items.byKey("9"), items.byPosition(2));
    EXPECT_EQ(items.byKey("1"), nullptr);
    EXPECT_EQ(items.byKey("8"), nullptr);
    EXPECT_EQ(items.byKey("99"), nullptr);
    // The three are the plain 5, the row whose Id is an object, and the one with no Id at all.
    EXPECT_TRUE(log.contains("ItemConfig: 3 row(s) without Id"));
    EXPECT_EQ(GConfig::getBuildingUpgradeConfig(1, 2), GConfig::getConfig("BuildingUpgradeConfig").byPosition(1));
    EXPECT_EQ(GConfig::getBuildingUpgradeConfig(1, 0), nullptr);
    EXPECT_EQ(GConfig::getBuildingUpgradeConfig(4, 3), nullptr);
    EXPECT_NE(GConfig::getBuildingUpgradeConfig(5, 6), nullptr);
    EXPECT_TRUE(log.contains("BuildingUpgradeConfig: 1 row(s) without id and currentLevel"));
}
