/*
 * Loads JSON data tables, keeps the parsed documents and hands out pointers to the rows inside
 * them. getConfig() builds a table on first use: its spec names the file and key fields,
 * readDocument() parses the file, and fileRows() files each row under a key text. _init() builds
 * all tables, then adds the derived keys and the special indexes that many getters read. It can
 * run ahead of use, and configState() makes other threads wait for it. Row pointers hold until
 * reset(), which drops documents and indexes together.
 */
#include "src/core/data/GConfig.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Ahead.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "src/core/app/ReadAhead.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/data/Rows.h"

namespace korvane {

using nlohmann::json;

namespace {

// Join keeps both parts readable: 3 and 12 give "3&12". Sum folds them into one number, 3 and 12
// giving "3012", so pairs stay distinct only while the second part is within 0 to 999.
enum class Derived { None, Join, Sum };

// `name` is both what callers ask for and the top-level member of the file that holds the rows. An
// empty defaultKey means that no default key is filed.
struct TableSpec {
    std::string_view name, file, defaultKey;
    Derived derived = Derived::None;
    std::string_view first = {}, second = {};  // fields of the derived key: first "&" second, or first * 1000 + second
};

// consecutiveRewards and cumulativeRewards take different members of one file. castleConfig has
// both kinds of key, filed in the same index. A table given a Derived value here also needs a
// derive() call in _init(), or its derived keys are not filed. The array size must follow the
// list: a number too high would leave an empty spec at the end, which _init() would try to load.
constexpr std::array<TableSpec, 63> kTables{{
    {"ActivitySparePartSlot", "ActivitySparePartSlot.json", "id"},
    {"ActivityTankSlot", "ActivityTankSlot.json", "id"},
    {"BuildingConfig", "BuildingConfig.json", "id"},
    {"BuildingResourceConfig", "BuildingResourceConfig.json", "", Derived::Join, "id", "level"},
    {"BuildingUpgradeConfig", "BuildingUpgradeConfig.json", "", Derived::Join, "id", "currentLevel"},
    {"ChapterConfig", "ChapterConfig.json", "chapterId"},
    {"DayQuestGift", "DayQuestGift.json", "id"},
    {"DropConfig", "DropConfig.json", ""},
    {"FightAnimation", "FightAnimation.json", ""},
    {"FightEffects", "FightEffects.json", ""},
    {"GeneralConfig", "GeneralConfig.json", "id"},
    {"GeneralExtractDiamond", "GeneralExtractDiamond.json", "id"},
    {"GeneralExtractGold", "GeneralExtractGold.json", "id"},
    {"GeneralProperty", "GeneralProperty.json", "id"},
    {"IndexesConfig", "IndexesConfig.json", ""},
    {"InstanceConfig", "InstanceConfig.json", "instanceId"},
    {"ItemConfig", "ItemConfig.json", "Id"},
    {"ItemMade", "ItemMade.json", ""},
    {"LeadershipConfig", "LeadershipConfig.json", "leadershipLvl"},
    {"LegionBattleConfig", "LegionBattleConfig.json", "fortId"},
    {"LegionHallLvRef", "LegionHallLvRef.json", "level"},
    {"LegionScienceAndHallResourceRef", "LegionScienceAndHallResourceRef.json", ""},
    {"LegionScienceLevelRef", "LegionScienceLevelRef.json", "id"},
    {"LegionScienceTypeRef", "LegionScienceTypeRef.json", ""},
    {"LegionTechCenterLvRef", "LegionTechCenterLvRef.json", ""},
    {"MapResourceConfig", "MapResourceConfig.json", "", Derived::Sum, "typeId", "level"},
    {"MilitaryRankConfig", "MilitaryRankConfig.json", "militaryRankLvl"},
    {"MineTroopsInfo", "MineTroopsInfo.json", "troopid"},
    {"NpcCity", "NpcCity.json", "id"},
    {"PartsConfig", "PartsConfig.json", "id"},
    {"PartsEvolutionConfig", "PartsEvolutionConfig.json", "id"},
    {"PartsReinforceConfig", "PartsReinforceConfig.json", "id"},
    {"PartsSlotConfig", "PartsSlotConfig.json", "id"},
    {"PartsTransformConfig", "PartsTransformConfig.json", "id"},
    {"PlayerProsperity", "PlayerProsperity.json", ""},
    {"QuestConfig", "QuestConfig.json", "id"},
    {"SlotMachineConfig", "SlotMachineConfig.json", ""},
    {"StoryChapterConfig", "StoryChapterConfig.json", "storyChapterId"},
    {"StoryQuestConfig", "StoryQuestConfig.json", "id"},
    {"StoryTalkConfig", "StoryTalkConfig.json", "ID"},
    {"TankBuildConfig", "TankBuildConfig.json", "tankId"},
    {"TankPropertyConfig", "TankPropertyConfig.json", "id"},
    {"TankUpgradeConfig", "TankUpgradeConfig.json", "tankId"},
    {"TechConfig", "TechConfig.json", "scienceType"},
    {"TechUpgradeConfig", "TechUpgradeConfig.json", ""},
    {"TreasureConfig", "TreasureConfig.json", ""},
    {"castleConfig", "castleConfig.json", "castleId", Derived::Sum, "castleX", "castleY"},
    {"castleLocation", "castleLocation.json", "castleLocationCombination"},
    {"consecutiveRewards", "contSignTemplates.json", ""},
    {"cumulativeRewards", "contSignTemplates.json", ""},
    {"equipsDataConfig", "equipsDataConfig.json", "id"},
    {"equipsExpConfig", "equipsExpConfig.json", ""},
    {"growthFund", "growthFund.json", ""},
    {"legionGiftConfig", "legionGiftConfig.json", ""},
    {"levelConfigs", "humanLevelsConfig.json", ""},
    {"openLv", "openLv.json", "id"},
    {"paiwei", "paiwei.json", ""},
    {"playerReviveConfig", "playerReviveConfig.json", ""},
    {"ranksConfigs", "humanRanksConfig.json", ""},
    {"secretaryConfig", "secretaryConfig.json", "id"},
    {"secretaryUpgrade", "secretaryUpgrade.json", "", Derived::Join, "secretaryType", "level"},
    {"shopConfig", "shopConfig.json", "itemId"},
    {"vipGift", "vipGift.json", "", Derived::Join, "needVipLv", "type"},
}};

// The list fields of a fight effect record.
constexpr std::array<std::string_view, 10> kFightEffectLists{
    "headAttackAnimation",          "headAttackAnimationDelayTime",      "bodyAttackAnimation",
    "bodyAttackAnimationDelayTime", "leftWingAttackAnimation",           "leftWingAttackAnimationDelayTime",
    "rightWingAttackAnimation",     "rightWingAttackAnimationDelayTime", "hitOneTargetAnimationDelayTime",
    "hitTargetAnimation",
};

// Stands in for the rows of a table that could not be read, so that rows_ can be looped over and
// measured without a null check.
const json kEmptyRows = json::array();

// The fields of a row that its table's keys are made of: the default key's, then a derived key's two.
using KeyFields = std::array<const json*, 3>;
std::array<std::string_view, 3> keyFieldNames(const TableSpec& spec) {
    return {spec.defaultKey, spec.first, spec.second};
}

// Most indexes here point into the documents in `docs`, so the members belong together and are
// replaced as one by reset(). The fight effects are the exception: they are changed copies.
struct ConfigState {
    bool inited = false;
    std::unordered_map<std::string, std::unique_ptr<ConfigTable>, KeyTextHash, std::equal_to<>> tables;
    std::unordered_map<std::string, std::shared_ptr<const json>> docs;  // by file, shared by two tables
    // Per table, its rows' key fields as noted while its file was read; dropped once its keys are filed.
    std::unordered_map<std::string_view, std::vector<KeyFields>> keyFields;
    PvpExchangeGoods pvpGoods;
    GConfig::GuildTechIndex guildTech;
    std::unordered_map<std::int64_t, json> fightEffects;
    std::unordered_map<std::int64_t, const json*> fightAnimations;
    ConfigRows speedupItems;
    // The optional indexes are built by their getters on first call; an absent value means not
    // built yet, which an empty map could not tell from built without rows.
    std::optional<std::unordered_map<std::int64_t, const json*>> tankProperty;
    std::optional<std::unordered_map<std::int64_t, ConfigRows>> instancesByChapter;
    std::optional<std::unordered_map<std::int64_t, const json*>> slotRewards;
    std::unordered_map<std::string, std::shared_ptr<const void>, KeyTextHash, std::equal_to<>> typedRows;
};

engine::AheadWork& tablesAhead() {
    static engine::AheadWork work("data tables read ahead");
    return work;
}

// Every use of the tables comes here: a use on another thread than the one reading them ahead waits for it.
ConfigState& configState() {
    static ConfigState s;  // made before the work, so that it outlives it
    tablesAhead().await();
    return s;
}

const TableSpec* specOf(std::string_view name) {
    for (auto& spec : kTables)
        if (spec.name == name) return &spec;
    return nullptr;
}

// A whole-number field value, as used by the numeric indexes.
std::optional<std::int64_t> wholeNumber(const json& v) {
    // Tested first because the library's is_number_integer() is true for unsigned values too.
    // Above INT64_MAX there is no result, instead of a wrapped negative number.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(INT64_MAX) ? std::optional(std::int64_t(v.get<std::uint64_t>()))
                                                                  : std::nullopt;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 3.0 gives 3 and 3.5 gives nothing. The bound lies just under 2^53 (about 9.007e15), up
        // to which a double holds each whole number exactly; it also keeps the cast in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// nullptr means the field is absent. A field holding JSON null gives a real pointer, which
// wholeNumber() and keyText() then turn down.
const json* field(const json& row, std::string_view name) {
    if (!row.is_object()) return nullptr;
    auto it = row.find(name);
    return it == row.end() ? nullptr : &*it;
}

std::optional<std::int64_t> wholeField(const json& row, std::string_view name) {
    const json* v = field(row, name);
    return v ? wholeNumber(*v) : std::nullopt;
}

std::optional<std::string> fieldKey(const json& row, std::string_view name) {
    const json* v = field(row, name);
    return v ? GConfig::keyText(*v) : std::nullopt;
}

// A data file's document, built from the parser's events as the library's own parse builds it. Nesting is
// limited on the way, not by a scan of the whole text first; and the rows of the file's tables have their
// key fields noted as they pass, where filing the keys later would walk every row's map again (a cache
// miss a level, on tens of megabytes).
class DataFileReader {
public:
    // Tables that share the file each get an entry. For a file that no spec names the list stays
    // empty, and the reader just builds the document.
    explicit DataFileReader(std::string_view file) {
        for (auto& spec : kTables)
            if (spec.file == file) tables_.push_back({&spec, {}, false});
    }
    // The document, or nullopt with `error` set, worded as engine::parseJson words it.
    std::optional<json> read(std::string_view text, std::string& error) {
        // Fails when open() meets the depth limit or when parse_error() is called. In the second
        // case the text after the fault is still unread, so the depth check below scans the whole
        // text.
        if (json::sax_parse(text.begin(), text.end(), this)) return std::move(root_);
        // Too deep is the first fault named, as when the depth was checked before parsing.
        error = deep_ || engine::jsonNestsDeeperThan(text, engine::kJsonMaxDepth)
                    ? fmt::format("nests deeper than {} levels", engine::kJsonMaxDepth)
                    : error_;
        return std::nullopt;
    }
    // The key fields of every row of each table read whole.
    template <class F>
    void eachTable(F f) {
        for (auto& t : tables_)
            if (t.whole) f(*t.spec, std::move(t.rows));
    }

    // The parser's events.
    bool null() { return place(nullptr) != nullptr; }
    // place() returns the address of a stored value, so the scalar events let the parse go on;
    // open() and parse_error() are what stop it.
    bool boolean(bool b) { return place(b) != nullptr; }
    bool number_integer(std::int64_t n) { return place(n) != nullptr; }
    bool number_unsigned(std::uint64_t n) { return place(n) != nullptr; }
    bool number_float(double d, const std::string&) { return place(d) != nullptr; }
    bool string(std::string& text) { return place(text) != nullptr; }
    bool binary(json::binary_t&) { return place(nullptr) != nullptr; }  // not in JSON text
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        // Objects are node-based maps, so this address holds while further members are added. It
        // also holds when the rows array grows: the row values move, but their maps' nodes stay
        // where they are. The noted key fields depend on this. A repeated name gives the same
        // slot, and its later value wins.
        slot_ = &open_.back()->get_ref<json::object_t&>()[name];
        if (open_.size() == 1) {  // a member of the top level: a table's rows, perhaps
            pending_ = nullptr;
            for (auto& t : tables_)
                if (t.spec->name == name) {
                    // The pointers noted for an earlier value must go, since place() destroys that
                    // value when it overwrites the slot.
                    pending_ = &t;
                    t.whole = false;  // a repeated member replaces the rows noted so far
                    t.rows.clear();
                }
        } else if (open_.back() == row_) {
            // Reached for the row's own members only; an "id" in an object nested inside the row
            // has another object on top of open_ and is not taken for the key. Empty spec names
            // are passed over, or a member named "" would match them.
            auto names = keyFieldNames(*table_->spec);
            for (std::size_t i = 0; i < names.size(); ++i)
                if (!names[i].empty() && names[i] == name) table_->rows[rowIndex_][i] = slot_;
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        error_ = e.what();
        return false;
    }

private:
    struct Table {
        const TableSpec* spec;
        std::vector<KeyFields> rows;
        bool whole;
    };

    // Stores a value where the parse stands: as the root, at the end of the open array, or in the
    // open object's slot. A nested object leaves slot_ pointing at its own member, which does no
    // harm because the parser sends a key before each further value of the outer object.
    template <class V>
    json* place(V&& v) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<json::array_t&>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *slot_ = json(std::forward<V>(v));
        return slot_;
    }
    bool open(json::value_t type) {
        json* c = place(type);
        // Size 1 means directly under the top level. A table's member that is not an array starts
        // no noting, and pending_ is cleared below so that an array deeper inside it is not taken
        // for the rows.
        if (open_.size() == 1 && pending_ && type == json::value_t::array) {
            table_ = std::exchange(pending_, nullptr);
            rows_ = c;
        } else if (rows_ && open_.back() == rows_ && type == json::value_t::object) {
            // place() has already appended the row, so its position is size - 1. The resize also
            // fills in earlier elements that were not objects: in [{..}, 5, {..}] the second
            // object has index 2, and entry 1 is left with null fields. Entries thus match array
            // positions.
            rowIndex_ = rows_->size() - 1;
            table_->rows.resize(rowIndex_ + 1, KeyFields{});
            row_ = c;
        }
        pending_ = nullptr;
        open_.push_back(c);
        if (open_.size() > static_cast<std::size_t>(engine::kJsonMaxDepth)) {
            deep_ = true;
            return false;
        }
        return true;
    }
    bool close() {
        json* done = open_.back();
        open_.pop_back();
        if (done == row_) {
            row_ = nullptr;
        } else if (done == rows_) {
            // Covers elements after the last object, so that the count equals the array's size,
            // which takeKeyFields() checks.
            table_->rows.resize(rows_->size(), KeyFields{});
            table_->whole = true;
            table_ = nullptr;
            rows_ = nullptr;
        }
        return true;
    }

    json root_;
    std::vector<json*> open_;  // the arrays and objects being read, innermost last
    json* slot_ = nullptr;     // where an object's next value goes
    std::vector<Table> tables_;
    Table* pending_ = nullptr;  // the table named by the top-level key just read
    Table* table_ = nullptr;    // the table whose rows are being read
    json* rows_ = nullptr;
    json* row_ = nullptr;
    std::size_t rowIndex_ = 0;
    bool deep_ = false;
    std::string error_;
};

// Returns the kept document or reads the file. A failure is not kept, so a bad file is tried and
// logged again for each of its tables and for each loadConfig() call; getConfig() itself asks once
// per table, as it keeps the empty one.
std::shared_ptr<const json> readDocument(const std::string& file) {
    auto& s = configState();
    if (auto it = s.docs.find(file); it != s.docs.end()) return it->second;
    auto text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text) {
        engine::log().error("data file \"{}\": not found; its tables stay empty", file);
        return nullptr;
    }
    std::string error;
    DataFileReader reader(file);
    std::optional<json> parsed = reader.read(*text, error);
    if (!parsed) {
        engine::log().error("data file \"{}\": not valid JSON ({}); its tables stay empty", file, error);
        return nullptr;
    }
    // The rows stay where they were read: the document is moved by its top value only.
    auto doc = std::make_shared<const json>(std::move(*parsed));
    // Notes are stored for all tables of the file, including those not asked for yet; getConfig()
    // picks them up when their turn comes.
    reader.eachTable(
        [&](const TableSpec& spec, std::vector<KeyFields> rows) { s.keyFields[spec.name] = std::move(rows); });
    s.docs.emplace(file, doc);
    return doc;
}

// The rows' key fields noted while reading, or none when the table's rows are not the ones noted.
std::vector<KeyFields> takeKeyFields(const ConfigTable& table) {
    auto& s = configState();
    std::vector<KeyFields> out;
    if (auto it = s.keyFields.find(table.name()); it != s.keyFields.end()) {
        // A table emptied after an error in getConfig() has size 0 and fails this test, so notes
        // for rows it no longer shows are dropped. An empty result is no error: keyField() then
        // looks in the row itself.
        if (it->second.size() == table.size()) out = std::move(it->second);
        s.keyFields.erase(it);
    }
    return out;
}

// Field `which` of a row (0 the default key, 1 and 2 a derived key's), from the noted fields where there are.
const json* keyField(const std::vector<KeyFields>& noted, const json& row, std::size_t position, std::size_t which,
                     std::string_view name) {
    return noted.empty() ? field(row, name) : noted[position][which];
}

const json* memberRows(const json& doc, const std::string& file, std::string_view member) {
    if (!doc.is_object()) {
        engine::log().error("data file \"{}\": the top level is not an object; table {} stays empty", file, member);
        return nullptr;
    }
    auto it = doc.find(member);
    if (it == doc.end() || !it->is_array()) {
        engine::log().error("data file \"{}\": no array member \"{}\"; the table stays empty", file, member);
        return nullptr;
    }
    return &*it;
}

// Files every row under the key that `keyOf` gives; rows without one are counted and logged once.
template <class KeyOf>
void fileRows(const ConfigTable& table, ConfigKeyIndex& index, std::string_view what, KeyOf keyOf) {
    std::size_t skipped = 0, position = 0;
    // Counts the keys already present, because derived keys go into the index that holds the
    // default ones.
    index.reserve(index.size() + table.size());  // filled once: no rehash on the way
    for (const json& row : table.rows()) {
        // When two rows share a key the later one wins. The position moves on for skipped rows
        // too, as the noted fields are found by it.
        if (auto key = keyOf(row, position++)) index.insert_or_assign(std::move(*key), &row);
        else ++skipped;
    }
    if (skipped > 0)
        engine::log().warn("data table {}: {} row(s) without {} are not reachable by key", table.name(), skipped, what);
}

// Has to give the same text as the Join case of buildDerivedKeys(), or the lookups find nothing.
std::string joinKey(std::int64_t a, std::int64_t b) { return fmt::format("{}&{}", a, b); }

const json* lookup(std::string_view table, std::string_view key) { return GConfig::getConfig(table).byKey(key); }

std::int64_t openLevel(std::string_view id) {
    const json* row = lookup("openLv", id);
    auto v = row ? wholeField(*row, "maxLv") : std::nullopt;
    if (!v) {
        engine::log().error("data table openLv: row \"{}\" with a whole maxLv is missing", id);
        return 0;
    }
    return *v;
}

// Whole numbers are tried first so that "150" stays an integer; "1.5" stops at the point and is
// read again as a double, as is a whole number too large for 64 bits. The whole part must be used
// up: "12x", " 5" and the empty text give null.
json numberOrNull(std::string_view part) {
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), i);
    if (ec == std::errc() && p == part.data() + part.size() && !part.empty()) return i;
    double d = 0;
    auto [p2, ec2] = std::from_chars(part.data(), part.data() + part.size(), d);
    if (ec2 == std::errc() && p2 == part.data() + part.size() && !part.empty()) return d;
    return nullptr;
}

void buildDerivedKeys(const ConfigTable& table, ConfigKeyIndex& index, const TableSpec& spec,
                      const std::vector<KeyFields>& noted);

}  // namespace

// Positions count from 1: position 1 is the first row in the file, and 0 or a position past the
// end gives nullptr.
const json* ConfigTable::byPosition(std::size_t position) const {
    if (position == 0 || position > rows_->size()) return nullptr;
    return &(*rows_)[position - 1];
}

const json* ConfigTable::byKey(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
}

const json* ConfigTable::byKey(std::int64_t key) const {
    // The longest 64-bit value, "-9223372036854775808", takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, key);
    return byKey(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

// Brings keys to one text form, so that 7, 7.0 and "7" in a file are all found as "7"; 2.5 becomes
// "2.5". Null, arrays and objects cannot be keys and give nothing.
std::optional<std::string> GConfig::keyText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_float()) {
        if (auto whole = wholeNumber(v)) return std::to_string(*whole);
        return fmt::format("{:.14g}", v.get<double>());
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return std::nullopt;
}

// Returns a copy of the member's rows, which the caller may change and keep past reset(). No table
// is built or kept for it.
std::optional<json> GConfig::loadConfig(const std::string& file, const std::string& member) {
    auto doc = readDocument(file);
    if (!doc) return std::nullopt;
    const json* rows = memberRows(*doc, file, member);
    if (!rows) return std::nullopt;
    return *rows;
}

// An unknown name throws, as a mistake in the calling code; a file that is missing or malformed
// gives an empty table. Either way the built table is kept, and the reference holds until reset().
// Derived keys are not filed here but in _init().
const ConfigTable& GConfig::getConfig(std::string_view tableName) {
    auto& s = configState();
    if (auto it = s.tables.find(tableName); it != s.tables.end()) return *it->second;
    const TableSpec* spec = specOf(tableName);
    if (!spec) throw std::invalid_argument(fmt::format("GConfig: no data table named \"{}\"", tableName));

    auto table = std::make_unique<ConfigTable>();
    table->name_ = std::string(tableName);
    table->rows_ = &kEmptyRows;
    std::string file(spec->file);
    if (auto doc = readDocument(file)) {
        if (const json* rows = memberRows(*doc, file, spec->name)) {
            table->doc_ = doc;
            table->rows_ = rows;
        }
    }
    // Comes after rows_ is set, because the notes are accepted by comparing their count with the
    // table's size.
    std::vector<KeyFields> noted = takeKeyFields(*table);
    try {
        if (!spec->defaultKey.empty())
            fileRows(*table, table->index_, spec->defaultKey, [&](const json& row, std::size_t i) {
                const json* v = keyField(noted, row, i, 0, spec->defaultKey);
                return v ? GConfig::keyText(*v) : std::nullopt;
            });
    } catch (const json::exception& e) {
        engine::log().error("data table {}: {} ({}); the table stays empty", tableName, e.what(), file);
        table->index_.clear();
        table->rows_ = &kEmptyRows;
    }
    // A derived key is filed by _init, from the same noted fields.
    if (spec->derived != Derived::None && !noted.empty()) s.keyFields[spec->name] = std::move(noted);
    auto& stored = s.tables[table->name_];
    stored = std::move(table);
    return *stored;
}

namespace {
// Adds the derived keys to the table's index beside any default keys; where the texts are equal,
// the derived key's row takes the place. Join accepts any value that keyText() does, while Sum
// needs two whole numbers.
void buildDerivedKeys(const ConfigTable& table, ConfigKeyIndex& index, const TableSpec& spec,
                      const std::vector<KeyFields>& noted) {
    std::string what = fmt::format("{} and {}", spec.first, spec.second);
    auto keyText = [](const json* v) { return v ? GConfig::keyText(*v) : std::nullopt; };
    auto whole = [](const json* v) { return v ? wholeNumber(*v) : std::nullopt; };
    if (spec.derived == Derived::Join) {
        fileRows(table, index, what, [&](const json& row, std::size_t i) -> std::optional<std::string> {
            auto a = keyText(keyField(noted, row, i, 1, spec.first));
            auto b = keyText(keyField(noted, row, i, 2, spec.second));
            if (!a || !b) return std::nullopt;
            return *a + "&" + *b;
        });
    } else if (spec.derived == Derived::Sum) {
        fileRows(table, index, what, [&](const json& row, std::size_t i) -> std::optional<std::string> {
            auto x = whole(keyField(noted, row, i, 1, spec.first));
            auto y = whole(keyField(noted, row, i, 2, spec.second));
            if (!x || !y) return std::nullopt;
            std::int64_t key = 0;
            // 12 and 34 give 12034. The checked operations are needed because signed overflow is
            // undefined in C++; a row that overflows is logged with its values here and counted
            // again in the summary of fileRows().
            if (__builtin_mul_overflow(*x, 1000, &key) || __builtin_add_overflow(key, *y, &key)) {
                engine::log().warn("data table {}: {} {} and {} {} give no key in range; row not reachable by key",
                                   table.name(), spec.first, *x, spec.second, *y);
                return std::nullopt;
            }
            return std::to_string(key);
        });
    }
}
}  // namespace

// Must have run before the getters for joined keys, fight records, exchange goods, guild
// technology and speed-up items: they do not call it and find nothing until then. A second call
// returns at once.
void GConfig::_init() {
    auto& s = configState();
    if (s.inited) return;
    for (auto& spec : kTables) getConfig(spec.name);

    // Arena points exchange: rows reachable by key, in file order.
    const ConfigTable& shop = getConfig("shopConfig");
    for (const json& row : shop) {
        auto key = fieldKey(row, "itemId");
        // Of several rows with the same itemId, byKey() gives the last, so the earlier ones are
        // left out here and each item is listed once.
        if (!key || shop.byKey(*key) != &row) continue;
        // A missing or fractional priceType gives an empty optional, which is unequal to 2, so
        // such a row is left out as well.
        if (wholeField(row, "priceType") != 2) continue;
        s.pvpGoods.allGoods.push_back(&row);
        auto p = wholeField(row, "pageType");
        if (p == 5) s.pvpGoods.goodsInPage1.push_back(&row);
        else if (p == 6) s.pvpGoods.goodsInPage2.push_back(&row);
        else if (p == 7) s.pvpGoods.goodsInPage3.push_back(&row);
    }

    const ConfigTable& science = getConfig("LegionScienceLevelRef");
    for (const json& row : science) {
        auto key = fieldKey(row, "id");
        auto type = fieldKey(row, "type");
        auto level = fieldKey(row, "level");
        if (!key || science.byKey(*key) != &row || !type || !level) continue;
        // Type 2 at level 10 is filed under "type_2" and then "level_10", the texts that
        // getGuildTechnologyLevelConfig() builds. A later row with the same pair replaces the
        // earlier one.
        s.guildTech["type_" + *type]["level_" + *level] = &row;
    }

    // Fight effects are separate records; the FightEffects table keeps its texts.
    for (const json& row : getConfig("FightEffects")) {
        auto n = wholeField(row, "id");
        if (!n) continue;
        json record = row;
        for (auto name : kFightEffectLists) {
            auto it = record.find(name);
            if (it == record.end()) continue;
            // "100|250" becomes [100, 250] and a plain 100 becomes [100]; a part that is not a
            // number becomes null and keeps its place. Values of other types end as an empty list,
            // and a field the record lacks is not added.
            json list = json::array();
            if (it->is_string()) {
                for (auto& part : UtilTools::stringSplit(it->get<std::string>(), '|'))
                    list.push_back(numberOrNull(part));
            } else if (it->is_number()) {
                list.push_back(*it);
            }
            *it = std::move(list);
        }
        s.fightEffects.insert_or_assign(*n, std::move(record));
    }

    for (const json& row : getConfig("FightAnimation")) {
        if (auto n = wholeField(row, "animationId")) s.fightAnimations.insert_or_assign(*n, &row);
    }

    auto derive = [&s](std::string_view name) {
        getConfig(name);
        // getConfig() returns a const table, so the one to change is taken from the map, where
        // that call has made sure it exists.
        ConfigTable& table = *s.tables.find(name)->second;
        buildDerivedKeys(table, table.index_, *specOf(name), takeKeyFields(table));
    };
    derive("BuildingResourceConfig");
    derive("BuildingUpgradeConfig");
    derive("secretaryUpgrade");

    for (const json& row : getConfig("ItemConfig")) {
        if (wholeField(row, "Type") == 9) s.speedupItems.push_back(&row);
    }

    derive("vipGift");
    derive("castleConfig");
    derive("MapResourceConfig");
    loadTableRows();
    // Set last, so that it is true only once the steps above have finished.
    s.inited = true;
}

// Goes through configState(), so a call from another thread during the ahead read waits for its
// end instead of getting false.
bool GConfig::isInited() { return configState().inited; }

void readDataTablesAhead() {
    // What the work reads is made before it, so that it outlives the work at the process's end (statics go in
    // the reverse order of their making, and the work is waited for when its holder goes).
    GConfig::fileMapping();
    GConfig::defaultKeys();
    configState();
    tablesAhead().start([] { GConfig::_init(); });
}

const std::map<std::string, std::string, std::less<>>& GConfig::fileMapping() {
    static const auto mapping = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (auto& spec : kTables) m.emplace(spec.name, spec.file);
        return m;
    }();
    return mapping;
}

// Tables without a default key have no entry, even those with a derived one, such as
// BuildingUpgradeConfig.
const std::map<std::string, std::string, std::less<>>& GConfig::defaultKeys() {
    static const auto keys = [] {
        std::map<std::string, std::string, std::less<>> m;
        for (auto& spec : kTables)
            if (!spec.defaultKey.empty()) m.emplace(spec.name, spec.defaultKey);
        return m;
    }();
    return keys;
}

// Building 3 at level 4 is looked up as "3&4". nullptr means there is no such row, or that _init()
// has not filed the keys yet.
const json* GConfig::getBuildingUpgradeConfig(std::int64_t buildingId, std::int64_t currentLevel) {
    return lookup("BuildingUpgradeConfig", joinKey(buildingId, currentLevel));
}

const json* GConfig::getBuildingResourceConfig(std::int64_t buildingId, std::int64_t level) {
    return lookup("BuildingResourceConfig", joinKey(buildingId, level));
}

const json* GConfig::getSecretaryUpgradeConfig(std::int64_t secretaryType, std::int64_t level) {
    return lookup("secretaryUpgrade", joinKey(secretaryType, level));
}

// Builds its number index on the first call, so it works without _init(). Rows without a whole id
// are left out, and the last of several equal ids wins.
const json* GConfig::getTankProperty(std::int64_t tankId) {
    auto& s = configState();
    if (!s.tankProperty) {
        s.tankProperty.emplace();
        for (const json& row : getConfig("TankPropertyConfig")) {
            if (auto n = wholeField(row, "id")) s.tankProperty->insert_or_assign(*n, &row);
        }
    }
    auto it = s.tankProperty->find(tankId);
    return it == s.tankProperty->end() ? nullptr : it->second;
}

// Rows of one chapter stay in file order. A chapter without rows gives nullptr, not an empty list.
const ConfigRows* GConfig::getInstancesByChapterId(std::int64_t chapterId) {
    auto& s = configState();
    if (!s.instancesByChapter) {
        s.instancesByChapter.emplace();
        for (const json& row : getConfig("InstanceConfig")) {
            if (auto n = wholeField(row, "chapterId")) (*s.instancesByChapter)[*n].push_back(&row);
        }
    }
    auto it = s.instancesByChapter->find(chapterId);
    return it == s.instancesByChapter->end() ? nullptr : &it->second;
}

// Gives the separate record with its list fields split, not the row of the FightEffects table,
// where they are still text.
const json* GConfig::getFightEffect(std::int64_t skillId) {
    auto& m = configState().fightEffects;
    auto it = m.find(skillId);
    return it == m.end() ? nullptr : &it->second;
}

const json* GConfig::getFightAnimation(std::int64_t animationId) {
    auto& m = configState().fightAnimations;
    auto it = m.find(animationId);
    return it == m.end() ? nullptr : it->second;
}

// nullptr covers both an unknown symbol and a row without a rewardItem.
const json* GConfig::getDailyBonusReward(std::int64_t symbolId) {
    auto& s = configState();
    if (!s.slotRewards) {
        s.slotRewards.emplace();
        for (const json& row : getConfig("SlotMachineConfig")) {
            if (auto n = wholeField(row, "id")) s.slotRewards->insert_or_assign(*n, &row);
        }
    }
    auto it = s.slotRewards->find(symbolId);
    return it == s.slotRewards->end() ? nullptr : field(*it->second, "rewardItem");
}

const PvpExchangeGoods& GConfig::getPVPExchangeGoodsFinder() { return configState().pvpGoods; }

const GConfig::GuildTechIndex& GConfig::getGuildTechnologyLevelConfigTypeIndex() { return configState().guildTech; }

const json* GConfig::getGuildTechnologyLevelConfig(std::int64_t type, std::int64_t level) {
    auto& index = configState().guildTech;
    auto t = index.find("type_" + std::to_string(type));
    if (t == index.end()) return nullptr;
    auto l = t->second.find("level_" + std::to_string(level));
    return l == t->second.end() ? nullptr : l->second;
}

std::vector<json> GConfig::getSpeedupItemsConfig() {
    std::vector<json> copy;
    copy.reserve(configState().speedupItems.size());
    for (const json* row : configState().speedupItems) copy.push_back(*row);
    return copy;
}

std::optional<json> GConfig::getStoryTalkCfg(std::int64_t dialogueId) {
    const json* row = getConfig("StoryTalkConfig").byKey(dialogueId);
    if (!row) return std::nullopt;
    return *row;
}

std::int64_t GConfig::getPlayerLvLmt() { return openLevel("1"); }
std::int64_t GConfig::getPrestigeLvLmt() { return openLevel("2"); }
std::int64_t GConfig::getEquipmentLvLmt() { return openLevel("3"); }
std::int64_t GConfig::getSparePartLvLmt() { return openLevel("4"); }
// A maxLv of 12 gives 112. If the row is missing, openLevel() logs it and returns 0, so the result
// is 100.
std::int64_t GConfig::getChapterLmt() { return openLevel("5") + 100; }

// Makes a null slot on the first request for a name. Map elements keep their address as the map
// grows, so the reference holds until reset(). The pointer carries no type: whoever reads it must
// cast to the type stored under that name.
std::shared_ptr<const void>& tableRowsSlot(std::string_view tableName) {
    auto& rows = configState().typedRows;
    auto it = rows.find(tableName);
    if (it == rows.end()) it = rows.emplace(std::string(tableName), nullptr).first;
    return it->second;
}

// Ends all row pointers, table references and slots handed out so far. It also clears the inited
// mark, so _init() has to run again before the indexes it fills can be used.
void GConfig::reset() { configState() = ConfigState{}; }

}  // namespace korvane
