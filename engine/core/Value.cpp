/*
 * Reads, changes, compares and converts a value that holds one kind of data at a time, from null
 * to message. Asked for a kind it doesn't hold, a const reader gives the caller's fallback or a
 * shared empty object, so lookups can be chained through missing data. The mutable accessors turn
 * a null into the container asked for and throw std::logic_error on other kinds. Conversion to and
 * from JSON recurses through lists and records, and what JSON can't express becomes null.
 */
#include "engine/core/Value.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace {
// The const accessors return references, so what they return for a missing or mismatched value
// must outlive the call; these constants are shared by all Values.
const Value kNull;
const std::string kEmptyText;
const ValueList kEmptyList;
const ValueRecord kEmptyRecord;
const ValueCallable kNoCallable;
const MessagePtr kNoMessage;
}  // namespace

// Integers count as true unless zero; a real is not converted and gives the fallback, even 1.0.
bool Value::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i != 0;
    return fallback;
}

// Reals lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int64_t Value::asInt(std::int64_t fallback) const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*d);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return fallback;
}

// Unlike asInt, this doesn't convert a bool: true gives the fallback, not 1.0.
double Value::asReal(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return fallback;
}

const std::string& Value::asText() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return kEmptyText;
}

// Text comes back bare, without JSON quotes, and null as an empty string. Other kinds are written
// as JSON, so integer 5 gives "5", while a callable or a message gives the word "null".
std::string Value::toText() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (isNull()) return {};
    return toJson().dump();
}

const ValueList& Value::asList() const {
    if (auto* l = std::get_if<ValueList>(&v_)) return *l;
    return kEmptyList;
}

// Only null is replaced by an empty list; another kind throws, so its content isn't silently
// overwritten.
ValueList& Value::mutableList() {
    if (isNull()) v_ = ValueList{};
    if (auto* l = std::get_if<ValueList>(&v_)) return *l;
    throw std::logic_error("Value: " + toString(kind()) + " used as a list");
}

const ValueRecord& Value::asRecord() const {
    if (auto* r = std::get_if<ValueRecord>(&v_)) return *r;
    return kEmptyRecord;
}

ValueRecord& Value::mutableRecord() {
    if (isNull()) v_ = ValueRecord{};
    if (auto* r = std::get_if<ValueRecord>(&v_)) return *r;
    throw std::logic_error("Value: " + toString(kind()) + " used as a record");
}

const ValueCallable& Value::asCallable() const {
    if (auto* f = std::get_if<ValueCallable>(&v_)) return *f;
    return kNoCallable;
}

const MessagePtr& Value::asMessage() const {
    if (auto* m = std::get_if<MessagePtr>(&v_)) return *m;
    return kNoMessage;
}

const Value& Value::operator[](std::string_view key) const {
    const auto& r = asRecord();
    auto it = r.find(key);
    return it == r.end() ? kNull : it->second;
}

// Unlike the const overload, this adds a null entry for a missing key, and turns a null Value into
// a record first. Even a plain read through a non-const Value can therefore change it; use has()
// to test for a key.
Value& Value::operator[](std::string_view key) {
    auto& r = mutableRecord();
    auto it = r.find(key);
    if (it == r.end()) it = r.emplace(std::string(key), Value()).first;
    return it->second;
}

bool Value::has(std::string_view key) const {
    const auto& r = asRecord();
    return r.find(key) != r.end();
}

const Value& Value::operator[](std::size_t index) const {
    const auto& l = asList();
    return index < l.size() ? l[index] : kNull;
}

std::size_t Value::size() const {
    if (auto* l = std::get_if<ValueList>(&v_)) return l->size();
    if (auto* r = std::get_if<ValueRecord>(&v_)) return r->size();
    return 0;
}

// An empty std::function would throw when called, so it gives null, as does a Value that isn't
// callable.
Value Value::call(const ValueList& args) const {
    if (auto* f = std::get_if<ValueCallable>(&v_); f && *f) return (*f)(args);
    return {};
}

bool Value::operator==(const Value& other) const {
    if (v_.index() != other.v_.index()) {
        // Integer and real meet as doubles, so 2 equals 2.0; integers beyond 2^53 may be rounded
        // before the comparison.
        if (isNumber() && other.isNumber()) return asReal() == other.asReal();
        return false;
    }
    switch (kind()) {
        case Kind::Null: return true;
        case Kind::Bool: return std::get<bool>(v_) == std::get<bool>(other.v_);
        case Kind::Integer: return std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
        case Kind::Real: return std::get<double>(v_) == std::get<double>(other.v_);
        case Kind::Text: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
        case Kind::List: return std::get<ValueList>(v_) == std::get<ValueList>(other.v_);
        case Kind::Record: return std::get<ValueRecord>(v_) == std::get<ValueRecord>(other.v_);
        case Kind::Callable: {
            // std::function has no equality; two callables are equal only when both are empty.
            return !std::get<ValueCallable>(v_) && !std::get<ValueCallable>(other.v_);
        }
        case Kind::Message: return std::get<MessagePtr>(v_) == std::get<MessagePtr>(other.v_);
    }
    return false;
}

// Callables and messages become null here, so a round trip through fromJson doesn't bring them
// back.
nlohmann::json Value::toJson() const {
    switch (kind()) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return std::get<bool>(v_);
        case Kind::Integer: return std::get<std::int64_t>(v_);
        case Kind::Real: return std::get<double>(v_);
        case Kind::Text: return std::get<std::string>(v_);
        case Kind::List: {
            auto j = nlohmann::json::array();
            for (const auto& item : std::get<ValueList>(v_)) j.push_back(item.toJson());
            return j;
        }
        case Kind::Record: {
            auto j = nlohmann::json::object();
            for (const auto& [k, item] : std::get<ValueRecord>(v_)) j[k] = item.toJson();
            return j;
        }
        case Kind::Callable:
        case Kind::Message: return nullptr;
    }
    return nullptr;
}

// A discarded document, which parseJson returns on failure, becomes null just like a JSON null, so
// callers who must tell them apart check before converting. The recursion goes one call deeper per
// nesting level and relies on the depth limit applied at parsing.
Value Value::fromJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: return {};
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return j.get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            // Above INT64_MAX a cast to int64 would turn negative, so the number becomes a real
            // and loses precision: 18446744073709551615 turns into about 1.8447e19.
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return static_cast<double>(u);
            return static_cast<std::int64_t>(u);
        }
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::array: {
            ValueList l;
            l.reserve(j.size());
            for (const auto& item : j) l.push_back(fromJson(item));
            return l;
        }
        case nlohmann::json::value_t::object: {
            ValueRecord r;
            for (const auto& [k, item] : j.items()) r.emplace(k, fromJson(item));
            return r;
        }
        case nlohmann::json::value_t::binary: return {};
    }
    return {};
}

std::string toString(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Bool: return "bool";
        case Value::Kind::Integer: return "integer";
        case Value::Kind::Real: return "real";
        case Value::Kind::Text: return "text";
        case Value::Kind::List: return "list";
        case Value::Kind::Record: return "record";
        case Value::Kind::Callable: return "callable";
        case Value::Kind::Message: return "message";
    }
    return "?";
}

}  // namespace engine
