#pragma once
// Typed data-table rows: the structs are generated (TableRows.h, by tools/gen_data.py); a table's rows are read
// once, at the load, beside its raw rows. A row with a bad field gets one log line naming the table, the row
// and the field, keeps the field's empty value and its other fields; the rest of the table loads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/data/GConfig.h"
#include "src/core/data/TableRows.h"

namespace korvane {

// Reads one row's fields into its struct and notes what it could not read.
class RowReader {
public:
    RowReader(std::string_view table, std::size_t position, const nlohmann::json& row);
    // A field every row has: missing or unreadable is a fault.
    void field(const nlohmann::json& row, const char* name, std::int64_t& out);
    void field(const nlohmann::json& row, const char* name, double& out);
    void field(const nlohmann::json& row, const char* name, std::string& out);
    void field(const nlohmann::json& row, const char* name, nlohmann::json& out);
    // A field some rows lack: only an unreadable value is a fault.
    template <class T>
    void optional(const nlohmann::json& row, const char* name, std::optional<T>& out) {
        auto it = row.find(name);
        if (it == row.end() || it->is_null()) return;
        T value{};
        if (read(*it, name, value)) out = std::move(value);
    }
    // One log line with every fault of the row; nothing for a sound row.
    void report() const;
    bool sound() const { return faults_.empty(); }
    const std::string& faults() const { return faults_; }

private:
    bool read(const nlohmann::json& v, const char* name, std::int64_t& out);
    bool read(const nlohmann::json& v, const char* name, double& out);
    bool read(const nlohmann::json& v, const char* name, std::string& out);
    bool read(const nlohmann::json& v, const char* name, nlohmann::json& out);
    template <class T>
    void required(const nlohmann::json& row, const char* name, T& out) {
        auto it = row.find(name);
        if (it == row.end() || it->is_null()) return fault(name, "missing");
        read(*it, name, out);
    }
    void fault(const char* name, std::string_view what);

    std::string_view table_;
    std::string where_;
    std::string faults_;
};

// A table's typed rows in file order, found by the same positions and keys as its raw rows.
template <class Row>
class TableRowsOf {
public:
    explicit TableRowsOf(const ConfigTable& raw) : raw_(&raw) {
        rows_.reserve(raw.size());
        std::size_t position = 0;
        for (const nlohmann::json& j : raw.rows()) {
            RowReader in(Row::kTable, ++position, j);
            Row row;
            if (j.is_object()) readRow(in, j, row);
            in.report();
            rows_.push_back(std::move(row));
        }
    }
    const std::vector<Row>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    typename std::vector<Row>::const_iterator begin() const { return rows_.begin(); }
    typename std::vector<Row>::const_iterator end() const { return rows_.end(); }
    // 1 is the first row; nullptr past the end (and for 0).
    const Row* byPosition(std::size_t position) const {
        return position >= 1 && position <= rows_.size() ? &rows_[position - 1] : nullptr;
    }
    const Row* byKey(std::string_view key) const { return of(raw_->byKey(key)); }
    const Row* byKey(std::int64_t key) const { return of(raw_->byKey(key)); }
    // The typed row of one of this table's raw rows; nullptr for null or a row of another table.
    const Row* of(const nlohmann::json* raw) const {
        if (!raw || rows_.empty()) return nullptr;
        const nlohmann::json* first = &raw_->rows().front();
        std::less<const nlohmann::json*> before;
        if (before(raw, first) || !before(raw, first + rows_.size())) return nullptr;
        return &rows_[static_cast<std::size_t>(raw - first)];
    }
    const ConfigTable& raw() const { return *raw_; }

private:
    const ConfigTable* raw_;
    std::vector<Row> rows_;
};

// Where a table's typed rows are kept: beside its raw rows, dropped with them by GConfig::reset.
std::shared_ptr<const void>& tableRowsSlot(std::string_view tableName);

// The typed rows of Row's table, read on first use (GConfig::_init reads them all) and kept until GConfig::reset.
template <class Row>
const TableRowsOf<Row>& tableRows() {
    std::shared_ptr<const void>& slot = tableRowsSlot(Row::kTable);
    if (!slot) {
        const ConfigTable& raw = GConfig::getConfig(Row::kTable);
        slot = std::make_shared<const TableRowsOf<Row>>(raw);
    }
    return *static_cast<const TableRowsOf<Row>*>(slot.get());
}

// What a card of a thing shows from its row: the quality (for the frame and the name's colour), icon and name.
struct ThingLook {
    std::int64_t quality = 0;
    std::string icon, name;
};
template <class Row>
std::optional<ThingLook> thingLook(std::int64_t Row::*quality, const Row* row) {
    if (!row) return std::nullopt;
    return ThingLook{row->*quality, row->icon, row->name};
}

// A row that came as JSON from elsewhere than its table (a record handed on, a test's row), read as the table
// reads its rows.
template <class Row>
Row rowFromJson(const nlohmann::json& j, std::size_t position = 1) {
    RowReader in(Row::kTable, position, j);
    Row row;
    if (j.is_object()) readRow(in, j, row);
    in.report();
    return row;
}

}  // namespace korvane
