#pragma once
// The one dynamic record type for what travels by name: screen open arguments, event values,
// and the JSON-shaped records the game passes around.
// Everything else is typed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace google::protobuf {
class Message;
}

namespace engine {

class Value;
using ValueList = std::vector<Value>;
using ValueRecord = std::map<std::string, Value, std::less<>>;
using ValueCallable = std::function<Value(const ValueList&)>;
using MessagePtr = std::shared_ptr<google::protobuf::Message>;

class Value {
public:
    enum class Kind { Null, Bool, Integer, Real, Text, List, Record, Callable, Message };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(ValueList l) : v_(std::move(l)) {}
    Value(ValueRecord r) : v_(std::move(r)) {}
    Value(ValueCallable f) : v_(std::move(f)) {}
    Value(MessagePtr m) : v_(std::move(m)) {}

    static Value list(std::initializer_list<Value> items = {}) { return Value(ValueList(items)); }
    static Value record(std::initializer_list<std::pair<const std::string, Value>> items = {}) {
        return Value(ValueRecord(items));
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isList() const { return kind() == Kind::List; }
    bool isRecord() const { return kind() == Kind::Record; }
    bool isCallable() const { return kind() == Kind::Callable; }
    bool isMessage() const { return kind() == Kind::Message; }

    // Lenient readers: a value of another kind gives the fallback (numbers convert between
    // integer and real; text is never parsed).
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asReal(double fallback = 0.0) const;
    const std::string& asText() const;  // empty text for non-text
    std::string toText() const;         // text, or the value written as JSON

    const ValueList& asList() const;      // empty list for non-lists
    ValueList& mutableList();             // turns a null into an empty list; throws for other kinds
    const ValueRecord& asRecord() const;  // empty record for non-records
    ValueRecord& mutableRecord();         // turns a null into an empty record; throws for other kinds
    const ValueCallable& asCallable() const;
    const MessagePtr& asMessage() const;

    template <class T>
    std::shared_ptr<T> messageAs() const {
        return std::dynamic_pointer_cast<T>(asMessage());
    }

    // Record access: a missing key reads as null.
    const Value& operator[](std::string_view key) const;
    Value& operator[](std::string_view key);
    bool has(std::string_view key) const;
    // List access: out of range reads as null.
    const Value& operator[](std::size_t index) const;
    std::size_t size() const;  // list or record size, else 0
    void push(Value v) { mutableList().push_back(std::move(v)); }

    Value call(const ValueList& args = {}) const;  // null when not callable

    bool operator==(const Value& other) const;  // callables and messages compare by identity

    nlohmann::json toJson() const;  // callables and messages become null
    static Value fromJson(const nlohmann::json& j);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueList, ValueRecord, ValueCallable,
                 MessagePtr>
        v_;
};

std::string toString(Value::Kind kind);

}  // namespace engine
