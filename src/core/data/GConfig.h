#pragma once
// The game's data tables: JSON files of the run's language folder, loaded once at start-up and read-only.
// Rows stay JSON rows. A numeric position and a text key are two different lookups: byPosition(3) is the
// third row, byKey("3") the row whose key field reads 3.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane {

struct KeyTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using ConfigKeyIndex = std::unordered_map<std::string, const nlohmann::json*, KeyTextHash, std::equal_to<>>;
using ConfigRows = std::vector<const nlohmann::json*>;

class ConfigTable {
public:
    const std::string& name() const { return name_; }
    std::size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }
    // 1 is the first row; nullptr past the end (and for 0).
    const nlohmann::json* byPosition(std::size_t position) const;
    // The row filed under this key text (default key, then derived keys; a later row wins); nullptr if none.
    const nlohmann::json* byKey(std::string_view key) const;
    const nlohmann::json* byKey(std::int64_t key) const;  // the number's decimal text as the key
    // The rows in file order.
    const nlohmann::json& rows() const { return *rows_; }
    nlohmann::json::const_iterator begin() const { return rows_->cbegin(); }
    nlohmann::json::const_iterator end() const { return rows_->cend(); }
    // Key text to row, each reachable row once per key, in no fixed order.
    const ConfigKeyIndex& keyIndex() const { return index_; }

private:
    friend class GConfig;
    std::string name_;
    std::shared_ptr<const nlohmann::json> doc_;
    const nlohmann::json* rows_ = nullptr;
    ConfigKeyIndex index_;
};

struct PvpExchangeGoods {
    ConfigRows allGoods, goodsInPage1, goodsInPage2, goodsInPage3;
};

class GConfig {
public:
    // Loads every table and builds the derived keys and indexes; a second call does nothing.
    static void _init();
    static bool isInited();
    // The loaded table (loaded on first request). A name outside the mapping throws std::invalid_argument.
    // A missing or broken file leaves the table empty with one log line naming the file and the fault.
    static const ConfigTable& getConfig(std::string_view tableName);
    // Reads `file` through the search paths and returns its member `member` (an array); nullopt with a
    // log line when the file is missing, is not JSON or has no such array.
    static std::optional<nlohmann::json> loadConfig(const std::string& file, const std::string& member);

    static const std::map<std::string, std::string, std::less<>>& fileMapping();
    static const std::map<std::string, std::string, std::less<>>& defaultKeys();  // tables with a default key
    // The key text of a field value: text as it is, whole numbers in decimal without a point.
    static std::optional<std::string> keyText(const nlohmann::json& value);

    // Two-field keys, built as the start-up index files them ("3&12").
    static const nlohmann::json* getBuildingUpgradeConfig(std::int64_t buildingId, std::int64_t currentLevel);
    static const nlohmann::json* getBuildingResourceConfig(std::int64_t buildingId, std::int64_t level);
    static const nlohmann::json* getSecretaryUpgradeConfig(std::int64_t secretaryType, std::int64_t level);
    static const nlohmann::json* getTankProperty(std::int64_t tankId);
    static const ConfigRows* getInstancesByChapterId(std::int64_t chapterId);
    // The fight effect record: the row with its "|"-separated list fields turned into number lists.
    static const nlohmann::json* getFightEffect(std::int64_t skillId);
    static const nlohmann::json* getFightAnimation(std::int64_t animationId);
    // `rewardItem` of the slot machine row; nullptr for an id the table lacks.
    static const nlohmann::json* getDailyBonusReward(std::int64_t symbolId);
    static const PvpExchangeGoods& getPVPExchangeGoodsFinder();
    // "type_<type>" -> "level_<level>" -> row of LegionScienceLevelRef.
    using GuildTechIndex = std::unordered_map<std::string, std::unordered_map<std::string, const nlohmann::json*>>;
    static const GuildTechIndex& getGuildTechnologyLevelConfigTypeIndex();
    static const nlohmann::json* getGuildTechnologyLevelConfig(std::int64_t type, std::int64_t level);
    // Copies the caller may filter and sort.
    static std::vector<nlohmann::json> getSpeedupItemsConfig();
    static std::optional<nlohmann::json> getStoryTalkCfg(std::int64_t dialogueId);
    // Level limits from the openLv rows "1" to "5" (0 with a log line when a row is missing).
    static std::int64_t getPlayerLvLmt();
    static std::int64_t getPrestigeLvLmt();
    static std::int64_t getEquipmentLvLmt();
    static std::int64_t getSparePartLvLmt();
    static std::int64_t getChapterLmt();  // openLv "5" plus 100

    static void reset();  // tests: forget every table and index
};

// The same tables by name.
inline const ConfigTable& GCfg(std::string_view tableName) { return GConfig::getConfig(tableName); }

}  // namespace korvane
