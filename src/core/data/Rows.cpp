/*
 * Turns one JSON table row into typed fields and gathers what went wrong into a single log line.
 * The constructor works out how the row is named in that line, then each field goes through a
 * `read` overload chosen by the type of its target. A failed read adds a fault and leaves the
 * target as it was, so later fields are still read. `report` comes last, once the faults are
 * complete.
 */
#include "src/core/data/Rows.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace korvane {

using nlohmann::json;

namespace {

// Invalid UTF-8 is replaced because `dump` would otherwise throw on it. A 41-byte text becomes its
// first 37 bytes plus "...", 40 in all.
std::string shown(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// Numbers written as text read as numbers: the tables' editors write both.
std::optional<double> numberOfText(const std::string& s) {
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text must be consumed: "12" reads as 12, while "12a" and "12 " are refused.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return d;
}

std::optional<double> numberOf(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return numberOfText(v.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace

RowReader::RowReader(std::string_view table, std::size_t position, const json& row) : table_(table) {
    where_ = fmt::format("row {}", position);
    if (!row.is_object()) {
        faults_ = "is not a record: " + shown(row);
        return;
    }
    const auto& keys = GConfig::defaultKeys();
    if (auto k = keys.find(table); k != keys.end()) {
        if (auto it = row.find(k->second); it != row.end())
            if (auto text = GConfig::keyText(*it)) where_ += fmt::format(" ({} {})", k->second, *text);
    }
}

void RowReader::fault(const char* name, std::string_view what) {
    if (!faults_.empty()) faults_ += "; ";
    faults_ += fmt::format("field \"{}\" {}", name, what);
}

void RowReader::report() const {
    if (!faults_.empty()) engine::log().error("data table {}, {}: {}", table_, where_, faults_);
}

bool RowReader::read(const json& v, const char* name, std::int64_t& out) {
    if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
        return true;
    }
    auto d = numberOf(v);
    // Accepts 12.0 and "12" as 12 but refuses 2.5. Text such as "inf" parses as a double, hence
    // the finite check. The bound stays below 2^63 (about 9.22e18), so the cast cannot overflow.
    if (d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e18) {
        out = static_cast<std::int64_t>(*d);
        return true;
    }
    fault(name, fmt::format("is {}, not a whole number", shown(v)));
    return false;
}

bool RowReader::read(const json& v, const char* name, double& out) {
    if (auto d = numberOf(v)) {
        out = *d;
        return true;
    }
    fault(name, fmt::format("is {}, not a number", shown(v)));
    return false;
}

bool RowReader::read(const json& v, const char* name, std::string& out) {
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    if (v.is_number()) {  // a number where text is kept: its key text ("3", "2.5")
        out = GConfig::keyText(v).value_or("");
        return true;
    }
    fault(name, fmt::format("is {}, not text", shown(v)));
    return false;
}

// Takes any value, so it adds no fault; callers have already filtered out null.
bool RowReader::read(const json& v, const char*, json& out) {
    out = v;
    return true;
}

void RowReader::field(const json& row, const char* name, std::int64_t& out) { required(row, name, out); }
void RowReader::field(const json& row, const char* name, double& out) { required(row, name, out); }
void RowReader::field(const json& row, const char* name, std::string& out) { required(row, name, out); }
void RowReader::field(const json& row, const char* name, json& out) { required(row, name, out); }

}  // namespace korvane
