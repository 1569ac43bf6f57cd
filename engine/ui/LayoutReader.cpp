/*
 * Turns a JSON layout into a tree of nodes and a timeline. Doc takes the JSON library's parse
 * events, or walks a ready document, and packs the values into Items that point into its own
 * blocks; a DocLease holds that Doc for the length of one read. buildLayout walks the Items:
 * readTree makes a node through the kind table, adds the common properties and keyframes, and goes
 * down into the children. Reader carries file name, node path and timeline along, and faults in
 * the layout are thrown as LayoutError naming the place.
 */
#include "engine/ui/LayoutReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Special.h"
#include "engine/ui/Standins.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

using nlohmann::json;

namespace {

// One hook for the whole process, shared by all readers and threads; it is empty until setNodeHook
// fills it.
LayoutReader::NodeHook& nodeHook() {
    static LayoutReader::NodeHook hook;
    return hook;
}

// One value of a layout file. A file is read as the JSON library's stream of events into items kept in a
// few large blocks, an object's members side by side: the library's own document (a map node and a key
// string per member) costs more to build than reading the text. As in that document, an object's members
// are in key order and a repeated key keeps its last value.
class Item {
public:
    // In text, the library reports a whole number without a minus sign as unsigned and one with it
    // as integer, so code that wants a whole number has to accept both.
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isBoolean() const { return type_ == Type::Boolean; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float; }
    bool isInteger() const { return type_ == Type::Integer || type_ == Type::Unsigned; }  // whole, either sign
    bool isUnsigned() const { return type_ == Type::Unsigned; }

    // Call it only after isNumber: other types would fall to the last branch and read a union
    // member that was not set.
    double asDouble() const {
        return type_ == Type::Float      ? v_.d
               : type_ == Type::Unsigned ? static_cast<double>(v_.u)
                                         : static_cast<double>(v_.i);
    }
    // An unsigned value above the signed 64-bit range turns negative here, so Reader::integer
    // checks the unsigned form first.
    std::int64_t asInt() const {  // of a whole number
        return type_ == Type::Unsigned ? static_cast<std::int64_t>(v_.u) : type_ == Type::Integer ? v_.i : 0;
    }
    std::uint64_t asUnsigned() const { return type_ == Type::Unsigned ? v_.u : static_cast<std::uint64_t>(asInt()); }
    // Does not look at the type; the caller must have checked isBoolean.
    bool asBool() const { return v_.b; }
    // The view points into the Doc's text blocks, so it ends with that Doc's next read. The caller
    // must have checked isString.
    std::string_view asText() const { return {v_.s.p, v_.s.n}; }

    // Arrays and objects: their members in order (objects: by key).
    std::size_t size() const { return isArray() || isObject() ? count_ : 0; }
    // Scalars give an empty range, so a loop over a value of the wrong type simply does nothing.
    const Item* begin() const { return isArray() || isObject() ? v_.m : nullptr; }
    const Item* end() const { return begin() + size(); }
    std::string_view key() const { return key_; }  // of an object's member
    const Item* find(std::string_view k) const;    // nullptr when absent or not an object
    bool contains(std::string_view k) const { return find(k) != nullptr; }
    // Dereferences the result of find directly, so an absent key is not allowed: ask contains
    // first.
    const Item& operator[](std::string_view k) const { return *find(k); }  // for a key known to be there

    static Item scalar(Type t) {
        Item i;
        i.type_ = t;
        return i;
    }
    static Item boolean(bool b) {
        Item i = scalar(Type::Boolean);
        i.v_.b = b;
        return i;
    }
    static Item integer(std::int64_t n) {
        Item i = scalar(Type::Integer);
        i.v_.i = n;
        return i;
    }
    static Item whole(std::uint64_t n) {
        Item i = scalar(Type::Unsigned);
        i.v_.u = n;
        return i;
    }
    static Item real(double d) {
        Item i = scalar(Type::Float);
        i.v_.d = d;
        return i;
    }
    static Item text(std::string_view s) {
        Item i = scalar(Type::String);
        i.v_.s = {s.data(), s.size()};
        return i;
    }
    // The members are not owned; they stay in the Doc's item blocks, which must outlive the
    // container.
    static Item container(Type t, const Item* members, std::uint32_t count) {
        Item i = scalar(t);
        i.v_.m = members;
        i.count_ = count;
        return i;
    }
    void setKey(std::string_view k) { key_ = k; }

private:
    Type type_ = Type::Null;
    std::uint32_t count_ = 0;
    // Empty for array elements and for the top value.
    std::string_view key_;
    // type_ tells which member is set. All of them are plain values or pointers, so items can be
    // copied and sorted without any upkeep.
    union {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d;
        struct {
            const char* p;
            std::size_t n;
        } s;
        const Item* m;
    } v_{};
};

// Property names are short: compared in at most two overlapping 8-byte loads each, without a call.
inline bool sameKey(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    // Below eight bytes the second load would start before the text, so short names are compared
    // byte by byte.
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    // Two loads cover at most 16 bytes; a longer name would have an unchecked middle.
    if (n > 16) return a == b;
    std::uint64_t x0, y0, x1, y1;
    // For the ten letters of "layoutType" the loads cover bytes 0 to 7 and 2 to 9; the overlap
    // does no harm. memcpy allows any alignment.
    std::memcpy(&x0, a.data(), 8);
    std::memcpy(&y0, b.data(), 8);
    std::memcpy(&x1, a.data() + n - 8, 8);
    std::memcpy(&y1, b.data() + n - 8, 8);
    return x0 == y0 && x1 == y1;
}

const Item* Item::find(std::string_view k) const {
    if (!isObject()) return nullptr;
    // A straight scan, although the members are sorted: objects are small, and repeated keys are
    // already gone, so the first match is the only one.
    for (const Item& m : *this)
        if (sameKey(m.key_, k)) return &m;
    return nullptr;
}

// The items of one file and the text they point into, in blocks kept from file to file.
class Doc {
public:
    // The file's top value, or nullptr when it nests deeper than `maxDepth` (found on the way, with no
    // scan of the text first). Other faults throw the library's own exceptions, as its parse() does.
    const Item* parse(std::string_view text, std::size_t maxDepth) {
        // Whatever an earlier read returned is void from here on, because its blocks are filled
        // again.
        clear();
        maxDepth_ = maxDepth;
        // The parser returns false only if an event does, and the one that can is open() beyond
        // the depth limit; syntax faults leave by parse_error's throw.
        if (!json::sax_parse(text.begin(), text.end(), this)) return nullptr;
        return &root();
    }
    // The same items from the library's document.
    const Item& from(const json& doc) {
        clear();
        // Ends in the same state as a parse, with one finished item left in open_ for root() to
        // take.
        open_.push_back(convert(doc));
        return root();
    }

    // The library's events.
    bool null() { return add(Item::scalar(Item::Type::Null)); }
    bool boolean(bool b) { return add(Item::boolean(b)); }
    bool number_integer(std::int64_t n) { return add(Item::integer(n)); }
    bool number_unsigned(std::uint64_t n) { return add(Item::whole(n)); }
    bool number_float(double d, const std::string&) { return add(Item::real(d)); }
    // The library's string does not outlast the event, so the characters are copied into the text
    // blocks.
    bool string(std::string& s) { return add(Item::text(keep(s))); }
    bool binary(json::binary_t&) { return add(Item::scalar(Item::Type::Null)); }  // not in JSON text
    bool key(std::string& k) {
        // Held until the value's own event arrives, where add() or open() takes it.
        key_ = keep(k);
        return true;
    }
    bool start_object(std::size_t) { return open(); }
    bool end_object() { return close(Item::Type::Object); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(Item::Type::Array); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        // Thrown by its concrete type, which LayoutReader::parse needs to read the byte position
        // from a parse error.
        throw e;
    }

private:
    // Counted in elements: 2048 items and 16384 characters for each ordinary block.
    static constexpr std::size_t kItemBlock = 2048, kTextBlock = 16 << 10;

    template <class T>
    struct Blocks {
        // The vector may grow and move its entries, but the storage they own stays put, so
        // pointers handed out earlier remain good.
        std::vector<std::pair<std::unique_ptr<T[]>, std::size_t>> blocks;  // storage, capacity
        std::size_t current = 0, used = 0;
        // Returns n elements side by side. If 2040 of 2048 are used and 20 are wanted, the last 8
        // are left unused and the next block is tried.
        T* take(std::size_t n, std::size_t blockSize) {
            while (current < blocks.size() && blocks[current].second - used < n) ++current, used = 0;
            if (current == blocks.size()) {
                // A request larger than the usual block gets a block of exactly its own size.
                const std::size_t cap = std::max(n, blockSize);
                blocks.emplace_back(std::make_unique<T[]>(cap), cap);
            }
            T* out = blocks[current].first.get() + used;
            used += n;
            return out;
        }
        // Only the position goes back; the memory stays for the next file.
        void reset() { current = used = 0; }
    };

    // Also clears what a read broken off by an exception left in the stacks.
    void clear() {
        items_.reset();
        text_.reset();
        open_.clear();
        starts_.clear();
        keys_.clear();
        key_ = {};
    }
    const Item& root() {
        // Copied out of open_ so that the returned reference does not depend on that vector. With
        // nothing read it is a Null item.
        top_ = open_.empty() ? Item() : open_.back();
        return top_;
    }
    std::string_view keep(std::string_view s) {
        // An empty text takes no space and becomes a view without data.
        if (s.empty()) return {};
        char* out = text_.take(s.size(), kTextBlock);
        std::memcpy(out, s.data(), s.size());
        return {out, s.size()};
    }
    bool add(Item i) {
        // Taking the key also empties it, so the next array element does not inherit it.
        i.setKey(std::exchange(key_, {}));
        open_.push_back(i);
        return true;
    }
    bool open() {
        // Remembers where this container's members will start. Its own key moves to keys_, since
        // the members' keys are about to use key_.
        starts_.push_back(open_.size());
        keys_.push_back(std::exchange(key_, {}));
        // The number of open containers is the depth: with a limit of 2, the third nested bracket
        // returns false and ends the parse.
        return starts_.size() <= maxDepth_;
    }
    // With two finished items before it and three members, start is 2 and n is 3: the three move
    // to a block, open_ shrinks to two, and the container is pushed as the third.
    bool close(Item::Type type) {
        const std::size_t start = starts_.back();
        std::size_t n = open_.size() - start;
        Item* members = items_.take(n, kItemBlock);
        // open_ is reused and may move as it grows, so the members need a lasting place before the
        // container can point to them.
        std::copy(open_.begin() + static_cast<std::ptrdiff_t>(start), open_.end(), members);
        // Repeated keys make n smaller; the slots left over in the block are not used again during
        // this read.
        if (type == Item::Type::Object) n = sortByKey(members, n);
        open_.resize(start);
        starts_.pop_back();
        Item c = Item::container(type, members, static_cast<std::uint32_t>(n));
        // Gives the container the key that was put aside when it was opened.
        c.setKey(keys_.back());
        keys_.pop_back();
        open_.push_back(c);
        return true;
    }
    // In key order, a later repeat replacing an earlier one; a node's dozen members sort by insertion.
    static std::size_t sortByKey(Item* m, std::size_t n) {
        for (std::size_t i = 1; i < n; ++i) {
            const Item x = m[i];
            std::size_t j = i;
            // The strict comparison keeps equal keys in file order, which the next loop needs to
            // find the last one.
            for (; j > 0 && x.key() < m[j - 1].key(); --j) m[j] = m[j - 1];
            m[j] = x;
        }
        std::size_t out = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Skips an entry when the next has the same key: a=1, b=2, a=3 sorts to a=1, a=3, b=2,
            // and a=3 and b=2 remain.
            if (i + 1 < n && m[i].key() == m[i + 1].key()) continue;
            m[out++] = m[i];
        }
        return out;
    }
    Item convert(const json& j) {
        switch (j.type()) {
            case json::value_t::boolean: return Item::boolean(j.get<bool>());
            case json::value_t::number_integer: return Item::integer(j.get<std::int64_t>());
            case json::value_t::number_unsigned: return Item::whole(j.get<std::uint64_t>());
            case json::value_t::number_float: return Item::real(j.get<double>());
            case json::value_t::string: return Item::text(keep(j.get_ref<const std::string&>()));
            case json::value_t::array:
            case json::value_t::object: {
                // All slots are taken before going deeper, so the members stay side by side while
                // nested containers take theirs after them.
                Item* members = items_.take(j.size(), kItemBlock);
                std::size_t i = 0;
                // The library's objects already run in key order without repeats, so no sorting is
                // needed.
                for (auto it = j.begin(); it != j.end(); ++it, ++i) {
                    members[i] = convert(*it);
                    // convert() returns an item without a key, so the key is set after the
                    // assignment, not before.
                    if (j.is_object()) members[i].setKey(keep(it.key()));
                }
                return Item::container(j.is_object() ? Item::Type::Object : Item::Type::Array, members,
                                       static_cast<std::uint32_t>(i));
            }
            // Null and the kinds that have no JSON text form all become Null.
            default: return Item::scalar(Item::Type::Null);
        }
    }

    Blocks<Item> items_;
    Blocks<char> text_;
    std::vector<Item> open_;              // members of the arrays and objects being read, innermost last
    std::vector<std::size_t> starts_;     // where each open one's members begin in open_
    std::vector<std::string_view> keys_;  // the key each open one has in its parent
    std::string_view key_;                // the key of the value to come
    Item top_;
    // No limit until parse() sets one; from() does not look at it.
    std::size_t maxDepth_ = SIZE_MAX;
};

// A document for one read. Reads nest (a node hook may load a layout): the inner one takes a fresh one.
class DocLease {
public:
    // Taking the spare leaves the slot empty, which is how a nested read on the same thread
    // notices that it needs a Doc of its own.
    DocLease() : doc_(std::exchange(spare(), nullptr)) {
        if (!doc_) doc_ = std::make_unique<Doc>();
    }
    ~DocLease() {
        // After nested reads the inner Doc fills the slot first, and the outer one finds it taken
        // and is freed. At most one stays per thread.
        if (!spare()) spare() = std::move(doc_);
    }
    DocLease(const DocLease&) = delete;
    DocLease& operator=(const DocLease&) = delete;
    Doc& operator*() { return *doc_; }
    Doc* operator->() { return doc_.get(); }

private:
    static std::unique_ptr<Doc>& spare() {
        thread_local std::unique_ptr<Doc> d;
        return d;
    }
    std::unique_ptr<Doc> doc_;
};

// Reading one node: the file and the node's path name every fault.
struct Reader {
    // A reference: the name has to outlive the Reader.
    const std::string& file;
    // Names from the root down to the node being read; joined only when a fault needs them.
    std::vector<std::string> parts;
    // With the parts root, panel, ok, joined(0) is "root/panel/ok", used in messages, and
    // joined(1) is "panel/ok", used as a timeline path.
    std::string joined(std::size_t from) const {
        std::string out;
        for (std::size_t i = from; i < parts.size(); ++i) out += (i > from ? "/" : "") + parts[i];
        return out;
    }
    // Tracks from the whole tree are gathered here while it is read.
    std::shared_ptr<Timeline> timeline;

    [[noreturn]] void fail(const std::string& what) const {
        // Before any node is entered the path is empty and "root" stands in for it.
        throw LayoutError(file + ": " + (parts.empty() ? "root" : joined(0)) + ": " + what);
    }
    float number(const Item& v, const char* key) const {
        if (!v.isNumber()) fail(std::string("\"") + key + "\" must be a number");
        const double d = v.asDouble();
        // Written as a negated comparison so that NaN fails too. A value such as 1e300 is refused
        // here instead of overflowing in the cast.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) fail(std::string("\"") + key + "\" is out of range");
        return static_cast<float>(d);
    }
    int integer(const Item& v, const char* key) const {
        // A number with a decimal point is stored as Float and refused, even 10.0.
        if (!v.isInteger()) fail(std::string("\"") + key + "\" must be a whole number");
        // The unsigned form is compared as unsigned, because asInt could turn a huge value
        // negative and let it through: 2147483647 passes, 2147483648 does not.
        if (v.isUnsigned() ? v.asUnsigned() > std::uint64_t(std::numeric_limits<int>::max())
                           : v.asInt() < std::numeric_limits<int>::min() || v.asInt() > std::numeric_limits<int>::max())
            fail(std::string("\"") + key + "\" is out of range");
        return static_cast<int>(v.asInt());
    }
    bool boolean(const Item& v, const char* key) const {
        if (!v.isBoolean()) fail(std::string("\"") + key + "\" must be true or false");
        return v.asBool();
    }
    std::string text(const Item& v, const char* key) const { return std::string(view(v, key)); }
    // Points into the Doc without copying, so it holds only during this read; text() makes a copy
    // for keeping.
    std::string_view view(const Item& v, const char* key) const {
        if (!v.isString()) fail(std::string("\"") + key + "\" must be a text");
        return v.asText();
    }
    // Up to four numbers, kept on the stack: every node has a position or a size.
    std::array<float, 4> numbers(const Item& v, const char* key, std::size_t n) const {
        // n may be at most 4, the size of the array; the entries after n stay zero.
        if (!v.isArray() || v.size() != n)
            fail(std::string("\"") + key + "\" must be a list of " + std::to_string(n) + " numbers");
        std::array<float, 4> out{};
        std::size_t i = 0;
        for (auto& x : v) out[i++] = number(x, key);
        return out;
    }
    Vec2 vec2(const Item& v, const char* key) const {
        auto n = numbers(v, key, 2);
        return {n[0], n[1]};
    }
    Size size(const Item& v, const char* key) const {
        auto n = numbers(v, key, 2);
        if (n[0] < 0 || n[1] < 0) fail(std::string("\"") + key + "\" must not be negative");
        return {n[0], n[1]};
    }
    Rect rect(const Item& v, const char* key) const {
        // Order is x, y, width, height. Unlike size(), negative numbers pass.
        auto n = numbers(v, key, 4);
        return {n[0], n[1], n[2], n[3]};
    }
    // [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
    Color4B color(const Item& v, const char* key) const {
        auto byte = [&](float f) {
            if (f < 0 || f > 255) fail(std::string("\"") + key + "\" parts must be 0 to 255");
            // Fractions are cut off, not rounded: 127.9 gives 127.
            return static_cast<std::uint8_t>(f);
        };
        if (v.isArray() && (v.size() == 3 || v.size() == 4)) {
            auto n = numbers(v, key, v.size());
            // Three parts mean fully opaque. A list of another length falls through to the message
            // at the end.
            return {byte(n[0]), byte(n[1]), byte(n[2]), v.size() == 4 ? byte(n[3]) : std::uint8_t{255}};
        }
        if (v.isString()) {
            const std::string_view s = v.asText();
            // The digits are checked beforehand, so the number conversion below cannot throw.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                // Reads the two digits at position i: "#ff8000" gives 255, 128 and 0, and alpha
                // 255 as there is no fourth pair.
                auto part = [&](std::size_t i) {
                    return static_cast<std::uint8_t>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16));
                };
                return {part(1), part(3), part(5), s.size() == 9 ? part(7) : std::uint8_t{255}};
            }
        }
        fail(std::string("\"") + key + "\" must be [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    }
    Color3B color3(const Item& v, const char* key) const {
        // An alpha part is accepted and checked, then dropped.
        Color4B c = color(v, key);
        return {c.r, c.g, c.b};
    }
    template <class E>
    E choice(const Item& v, const char* key, std::initializer_list<std::pair<const char*, E>> options) const {
        return choiceOf(view(v, key), key, options);
    }
    template <class E>
    E choiceOf(std::string_view s, const char* key, std::initializer_list<std::pair<const char*, E>> options) const {
        // Collects the names passed over, so that when nothing matches the message can list every
        // valid choice.
        std::string all;
        for (auto& [name, value] : options) {
            if (s == name) return value;
            all += std::string(all.empty() ? "" : ", ") + name;
        }
        fail("\"" + std::string(key) + "\" is \"" + std::string(s) + "\"; one of " + all + " was expected");
    }
    ImageSource source(const Item& o, const char* key) const {
        const Item* v = o.find(key);
        // Without the key, images are taken as files.
        if (!v) return ImageSource::File;
        return choice<ImageSource>(*v, key, {{"file", ImageSource::File}, {"frame", ImageSource::Frame}});
    }
    void checkKeys(const Item& o, std::span<const std::string_view> common,
                   std::initializer_list<std::string_view> own) const {
        for (const Item& m : o) checkKey(m.key(), common, own);
    }
    // A short scan with sameKey beats hashing: the lists hold a few dozen short names.
    void checkKey(std::string_view k, std::span<const std::string_view> common,
                  std::initializer_list<std::string_view> own) const {
        auto is = [k](std::string_view name) { return sameKey(k, name); };
        // Nested objects such as an outline pass an empty common list, so a node's properties are
        // not accepted inside them.
        if (std::any_of(common.begin(), common.end(), is) || std::any_of(own.begin(), own.end(), is)) return;
        fail("unknown property \"" + std::string(k) + "\"");
    }
};

// Accepted for every kind. A new common property needs an entry here as well as its reading in
// makeNode; "frames" and "children" are read in readTree, and "comment" is allowed but not read.
constexpr std::string_view kCommonKeys[] = {"kind",     "name",    "tag",      "position", "anchor", "size",  "scale",
                                            "rotation", "visible", "opacity",  "color",    "z",      "touch", "enabled",
                                            "bright",   "layout",  "children", "frames",   "comment"};
std::span<const std::string_view> commonKeys() { return kCommonKeys; }
bool isCommonKey(std::string_view k) {
    return std::any_of(std::begin(kCommonKeys), std::end(kCommonKeys),
                       [k](std::string_view c) { return sameKey(k, c); });
}

// Shared by panels and the scrolling kinds, which readPanel serves alike.
const std::initializer_list<std::string_view> kPanelKeys = {
    "layoutType",       "backgroundColor",     "backgroundImage", "backgroundImageSource",
    "backgroundScale9", "backgroundCapInsets", "clipping"};

template <class... L>
std::vector<std::string_view> join(L... lists) {
    // The result holds views only, so the joined lists must consist of names that live on, such as
    // literals.
    std::vector<std::string_view> out;
    (out.insert(out.end(), lists.begin(), lists.end()), ...);
    return out;
}

void readLayoutSettings(const Reader& r, const Item& o, LayoutSettings& s) {
    // Writes straight into the widget's settings, so whatever the file does not name keeps its
    // value.
    if (!o.isObject()) r.fail("\"layout\" must be an object");
    for (const Item& v : o) {
        const std::string_view k = v.key();
        if (sameKey(k, "left")) s.left = r.number(v, "left");
        else if (sameKey(k, "right")) s.right = r.number(v, "right");
        else if (sameKey(k, "top")) s.top = r.number(v, "top");
        else if (sameKey(k, "bottom")) s.bottom = r.number(v, "bottom");
        else if (sameKey(k, "stretchWidth")) s.stretchWidth = r.boolean(v, "stretchWidth");
        else if (sameKey(k, "stretchHeight")) s.stretchHeight = r.boolean(v, "stretchHeight");
        else if (sameKey(k, "percentPosition")) s.percentPosition = r.vec2(v, "percentPosition");
        else if (sameKey(k, "percentSize")) s.percentSize = r.size(v, "percentSize");
        else if (sameKey(k, "centerX")) s.centerX = r.boolean(v, "centerX");
        else if (sameKey(k, "centerY")) s.centerY = r.boolean(v, "centerY");
        else if (sameKey(k, "margin")) {
            auto m = r.numbers(v, "margin", 4);
            // The order is left, top, right, bottom: [5, 10, 15, 20] gives a left margin of 5 and
            // a top margin of 10.
            s.marginLeft = m[0], s.marginTop = m[1], s.marginRight = m[2], s.marginBottom = m[3];
        } else if (sameKey(k, "align")) {
            using A = LayoutSettings::Align;
            s.align = r.choice<A>(v, "align",
                                  {{"left", A::Left},
                                   {"right", A::Right},
                                   {"top", A::Top},
                                   {"bottom", A::Bottom},
                                   {"center", A::Center},
                                   {"topLeft", A::TopLeft},
                                   {"topRight", A::TopRight},
                                   {"bottomLeft", A::BottomLeft},
                                   {"bottomRight", A::BottomRight},
                                   {"centerLeft", A::CenterLeft},
                                   {"centerRight", A::CenterRight},
                                   {"centerTop", A::CenterTop},
                                   {"centerBottom", A::CenterBottom},
                                   {"aboveLeft", A::AboveLeft},
                                   {"above", A::AboveCenter},
                                   {"aboveRight", A::AboveRight},
                                   {"belowLeft", A::BelowLeft},
                                   {"below", A::BelowCenter},
                                   {"belowRight", A::BelowRight},
                                   {"leftOfTop", A::LeftOfTop},
                                   {"leftOf", A::LeftOfCenter},
                                   {"leftOfBottom", A::LeftOfBottom},
                                   {"rightOfTop", A::RightOfTop},
                                   {"rightOf", A::RightOfCenter},
                                   {"rightOfBottom", A::RightOfBottom}});
        } else if (sameKey(k, "relativeTo")) {
            s.relativeTo = r.text(v, "relativeTo");
            if (s.relativeTo.empty()) r.fail("\"relativeTo\" must name a sibling");
        } else {
            r.fail("unknown layout setting \"" + std::string(k) + "\"");
        }
    }
    // Checked after the loop, since members come in key order and "align" is read before
    // "relativeTo". Each of the two is useless without the other, so both directions are refused.
    if (s.alignsToSibling() && s.relativeTo.empty()) r.fail("a sibling-relative \"align\" needs \"relativeTo\"");
    if (!s.relativeTo.empty() && !s.alignsToSibling())
        r.fail("\"relativeTo\" needs a sibling-relative \"align\" (above, below, leftOf, rightOf ...)");
}

// Sibling-relative settings only mean something in relative panels, and only for a sibling that exists.
void checkSiblings(Reader& r, const Node& parent) {
    // Runs once all children are attached, so a child may name a sibling that comes later in the
    // file. Longer loops between siblings are not found here; arranging the panel warns about
    // them.
    auto* panel = dynamic_cast<const Layout*>(&parent);
    const bool relative = panel && panel->getLayoutType() == Layout::Type::Relative;
    std::size_t index = 0;
    for (const auto& c : parent.getChildren()) {
        auto* w = dynamic_cast<const Widget*>(c.get());
        const std::string& to = w ? w->layoutSettings().relativeTo : std::string();
        if (!to.empty()) {
            // Puts the child on the path so that the message names it and not the panel.
            r.parts.push_back(c->getName().empty() ? std::string("#").append(std::to_string(index)) : c->getName());
            if (!relative) r.fail("\"relativeTo\" works only in a panel with \"layoutType\": \"relative\"");
            if (to == c->getName()) r.fail("\"relativeTo\" names the node itself");
            if (!parent.getChildByName(to)) r.fail("\"relativeTo\": no sibling is named \"" + to + "\"");
            r.parts.pop_back();
        }
        ++index;
    }
}

void readFrames(Reader& r, const Item& o, const std::string& nodePath) {
    if (!o.isObject()) r.fail("\"frames\" must be an object of property to keyframes");
    using P = Timeline::Property;
    for (const Item& v : o) {
        const std::string k(v.key());
        Timeline::Track t;
        // The path leaves out the root's name, so the root's own tracks have an empty path.
        t.nodePath = nodePath;
        // The member's key is itself the choice here, so it is matched directly instead of through
        // a value.
        t.property = r.choiceOf<P>(k, "frames",
                                   {{"position", P::Position},
                                    {"scale", P::Scale},
                                    {"rotation", P::Rotation},
                                    {"opacity", P::Opacity},
                                    {"visible", P::Visible},
                                    {"image", P::Image}});
        if (!v.isArray()) r.fail("keyframes of \"" + k + "\" must be a list");
        for (auto& key : v) {
            if (!key.isObject() || !key.contains("frame") || !key.contains("value"))
                r.fail("a keyframe of \"" + k + "\" needs \"frame\" and \"value\"");
            Timeline::Key kf;
            // Compared one by one rather than by checkKeys, so that the message speaks of a
            // keyframe property.
            for (const Item& m : key)
                if (m.key() != "frame" && m.key() != "value" && m.key() != "ease")
                    r.fail("unknown keyframe property \"" + std::string(m.key()) + "\"");
            kf.frame = r.integer(key["frame"], "frame");
            if (kf.frame < 0) r.fail("\"frame\" must not be negative");
            const Item& val = key["value"];
            switch (t.property) {
                case P::Position: {
                    Vec2 p = r.vec2(val, "value");
                    // The two numbers of a key are shared by the properties: x and y here, the two
                    // scales below, and a alone for rotation, opacity and visibility.
                    kf.a = p.x, kf.b = p.y;
                    break;
                }
                case P::Scale:
                    // A single number scales both axes.
                    if (val.isNumber()) kf.a = kf.b = r.number(val, "value");
                    else {
                        Vec2 s = r.vec2(val, "value");
                        kf.a = s.x, kf.b = s.y;
                    }
                    break;
                case P::Rotation: kf.a = r.number(val, "value"); break;
                case P::Opacity: kf.a = r.number(val, "value"); break;
                // There is nothing between shown and hidden, so the default ease is a step; the
                // same holds for images.
                case P::Visible: kf.a = r.boolean(val, "value") ? 1 : 0, kf.ease = Timeline::Ease::Step; break;
                case P::Image: kf.image = r.text(val, "value"), kf.ease = Timeline::Ease::Step; break;
            }
            // Read after the value, so an ease given in the file replaces the step set above.
            if (key.contains("ease")) {
                using E = Timeline::Ease;
                kf.ease = r.choice<E>(
                    key["ease"], "ease",
                    {{"linear", E::Linear}, {"in", E::In}, {"out", E::Out}, {"inOut", E::InOut}, {"step", E::Step}});
            }
            t.keys.push_back(std::move(kf));
        }
        // Keys go to the track in the order of the file; no order of frames is asked for here.
        r.timeline->addTrack(std::move(t));
    }
}

void readPanel(const Reader& r, const Item& o, Layout& l) {
    using T = Layout::Type;
    if (const Item* v = o.find("layoutType"))
        l.setLayoutType(r.choice<T>(*v, "layoutType",
                                    {{"absolute", T::Absolute},
                                     {"vertical", T::Vertical},
                                     {"horizontal", T::Horizontal},
                                     {"relative", T::Relative}}));
    if (const Item* v = o.find("backgroundColor")) l.setBackgroundColor(r.color(*v, "backgroundColor"));
    // Nine-slice and insets are set before the image, so the image is built once and in the right
    // form; switching nine-slice later would build it again.
    if (const Item* v = o.find("backgroundScale9"))
        l.setBackgroundImageScale9Enabled(r.boolean(*v, "backgroundScale9"));
    if (const Item* v = o.find("backgroundCapInsets")) l.setBackgroundImageCapInsets(r.rect(*v, "backgroundCapInsets"));
    // The source key is looked at only when there is an image.
    if (const Item* v = o.find("backgroundImage"))
        l.setBackgroundImage(r.text(*v, "backgroundImage"), r.source(o, "backgroundImageSource") == ImageSource::Frame);
    if (const Item* v = o.find("clipping")) l.setClippingEnabled(r.boolean(*v, "clipping"));
}

std::string str(const Reader& r, const Item& o, const char* key, const std::string& fallback = "") {
    const Item* v = o.find(key);
    // The fallback serves an absent key only; a value that is not a text still fails.
    return v ? r.text(*v, key) : fallback;
}

template <class F>
void with(const Item& o, const char* key, F f) {
    // An absent key leaves the node's own default untouched, so no default has to be repeated
    // here.
    if (const Item* v = o.find(key)) f(*v);
}

void checkKeysList(const Reader& r, const Item& o, const std::vector<std::string_view>& own) {
    // Does the work of Reader::checkKeys for a list put together at run time, which an initializer
    // list cannot hold.
    for (const Item& m : o) {
        const std::string_view k = m.key();
        if (!isCommonKey(k) && std::none_of(own.begin(), own.end(), [&k](std::string_view c) { return sameKey(k, c); }))
            r.fail("unknown property \"" + std::string(k) + "\"");
    }
}

// Each kind's node with its own properties read; the common ones follow in makeNode.

NodePtr makePlainNode(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({});
    // A plain node is a Widget, so touch, layout and the other widget-only properties work on it
    // too.
    return Widget::create();
}

NodePtr makePanel(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    // Unknown names are refused before anything is built, as in the other makers; makeNode relies
    // on this and does not check again.
    check(kPanelKeys);
    auto l = Layout::create();
    readPanel(r, o, *l);
    return l;
}

NodePtr makeButton(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"normal", "pressed", "disabled", "imageSource", "scale9", "capInsets", "title", "titleFont", "titleSize",
           "titleColor", "titleFitWidth", "pressedZoom"});
    auto b = std::make_shared<Button>();
    // Nine-slice, insets and size are in place before the textures are loaded. makeNode sets the
    // same size again with the common properties.
    with(o, "scale9", [&](auto& v) { b->setScale9Enabled(r.boolean(v, "scale9")); });
    with(o, "capInsets", [&](auto& v) { b->setCapInsets(r.rect(v, "capInsets")); });
    if (o.contains("size")) b->setSize(r.size(o["size"], "size"));
    // One source counts for all three images; a state without an image gets an empty name.
    b->loadTextures(str(r, o, "normal"), str(r, o, "pressed"), str(r, o, "disabled"), r.source(o, "imageSource"));
    // Font and size before the text: the title is measured once.
    with(o, "titleFont", [&](auto& v) { b->setTitleFontName(r.text(v, "titleFont")); });
    with(o, "titleSize", [&](auto& v) { b->setTitleFontSize(r.number(v, "titleSize")); });
    with(o, "title", [&](auto& v) { b->setTitleText(r.text(v, "title")); });
    with(o, "titleColor", [&](auto& v) { b->setTitleColor(r.color3(v, "titleColor")); });
    with(o, "titleFitWidth", [&](auto& v) { b->setTitleFitWidth(r.number(v, "titleFitWidth")); });
    with(o, "pressedZoom", [&](auto& v) { b->setPressedZoom(r.number(v, "pressedZoom")); });
    return b;
}

NodePtr makeImage(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"image", "imageSource", "scale9", "capInsets"});
    auto v = std::make_shared<ImageView>();
    with(o, "scale9", [&](auto& x) { v->setScale9Enabled(r.boolean(x, "scale9")); });
    with(o, "capInsets", [&](auto& x) { v->setCapInsets(r.rect(x, "capInsets")); });
    // Given before the texture is loaded, as for buttons; makeNode repeats it later.
    if (o.contains("size")) v->setSize(r.size(o["size"], "size"));
    v->loadTexture(str(r, o, "image"), r.source(o, "imageSource"));
    return v;
}

NodePtr makeText(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"text", "font", "fontSize", "textColor", "outline", "shadow", "hAlign", "vAlign", "box", "wrapWidth"});
    // Without "fontSize" the text is 24 high.
    auto t = Text::create(str(r, o, "text"), str(r, o, "font"),
                          o.contains("fontSize") ? r.number(o["fontSize"], "fontSize") : 24);
    with(o, "textColor", [&](auto& v) { t->setTextColor(r.color(v, "textColor")); });
    with(o, "outline", [&](auto& v) {
        if (!v.isObject()) r.fail("\"outline\" must be an object with \"color\" and \"size\"");
        // The common list is empty here, so only these two names pass.
        r.checkKeys(v, {}, {"color", "size"});
        // An empty outline object still switches the outline on, black and of size 1.
        t->enableOutline(v.contains("color") ? r.color(v["color"], "color") : Color4B{0, 0, 0, 255},
                         v.contains("size") ? r.integer(v["size"], "size") : 1);
    });
    with(o, "shadow", [&](auto& v) {
        if (!v.isObject()) r.fail("\"shadow\" must be an object with \"color\" and \"offset\"");
        r.checkKeys(v, {}, {"color", "offset"});
        // Defaults to black at about half opacity; with y pointing up, the offset (2, -2) goes
        // right and down.
        t->enableShadow(v.contains("color") ? r.color(v["color"], "color") : Color4B{0, 0, 0, 128},
                        v.contains("offset") ? r.vec2(v["offset"], "offset") : Vec2{2, -2});
    });
    with(o, "hAlign", [&](auto& v) {
        t->setTextHorizontalAlignment(r.choice<TextHAlign>(
            v, "hAlign", {{"left", TextHAlign::Left}, {"center", TextHAlign::Center}, {"right", TextHAlign::Right}}));
    });
    with(o, "vAlign", [&](auto& v) {
        t->setTextVerticalAlignment(r.choice<TextVAlign>(
            v, "vAlign", {{"top", TextVAlign::Top}, {"center", TextVAlign::Center}, {"bottom", TextVAlign::Bottom}}));
    });
    with(o, "wrapWidth", [&](auto& v) { t->setWrapWidth(r.number(v, "wrapWidth")); });
    with(o, "box", [&](auto& v) { t->setTextAreaSize(r.size(v, "box")); });
    return t;
}

NodePtr makeBitmapText(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"text", "fnt"});
    // Both names are optional and become empty texts when absent.
    return TextBMFont::create(str(r, o, "text"), str(r, o, "fnt"));
}

NodePtr makeRichText(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"wrapWidth", "verticalSpace", "hAlign", "elements"});
    auto t = RichText::create();
    with(o, "wrapWidth", [&](auto& v) { t->setWrapWidth(r.number(v, "wrapWidth")); });
    with(o, "verticalSpace", [&](auto& v) { t->setVerticalSpace(r.number(v, "verticalSpace")); });
    with(o, "hAlign", [&](auto& v) {
        t->setHorizontalAlignment(r.choice<TextHAlign>(
            v, "hAlign", {{"left", TextHAlign::Left}, {"center", TextHAlign::Center}, {"right", TextHAlign::Right}}));
    });
    with(o, "elements", [&](auto& list) {
        if (!list.isArray()) r.fail("\"elements\" must be a list");
        for (auto& e : list) {
            if (!e.isObject()) r.fail("each rich-text element must be an object");
            using K = RichElement::Kind;
            const Item* type = e.find("type");
            // An element without a type is a text.
            K k = r.choiceOf<K>(type ? r.view(*type, "type") : "text", "type",
                                {{"text", K::Text}, {"image", K::Image}, {"newline", K::NewLine}});
            r.checkKeys(e, {},
                        {"type", "text", "color", "opacity", "font", "size", "underline", "strike", "outline",
                         "outlineColor", "tag", "image", "imageSize"});
            RichElement el;
            el.kind = k;
            with(e, "tag", [&](auto& v) { el.tag = r.integer(v, "tag"); });
            with(e, "color", [&](auto& v) { el.color = r.color3(v, "color"); });
            with(e, "opacity", [&](auto& v) {
                // Clamped, where a node's own "opacity" would be refused: 300 becomes 255.
                el.opacity = static_cast<std::uint8_t>(std::clamp(r.number(v, "opacity"), 0.f, 255.f));
            });
            with(e, "text", [&](auto& v) { el.text = r.text(v, "text"); });
            // An image element carries its name in the text field. It is read after "text", so if
            // both are given the image name remains.
            with(e, "image", [&](auto& v) { el.text = r.text(v, "image"); });
            with(e, "imageSize", [&](auto& v) { el.imageSize = r.size(v, "imageSize"); });
            with(e, "font", [&](auto& v) { el.font = r.text(v, "font"); });
            with(e, "size", [&](auto& v) { el.fontSize = r.number(v, "size"); });
            with(e, "underline", [&](auto& v) { el.underline = r.boolean(v, "underline"); });
            with(e, "strike", [&](auto& v) { el.strikethrough = r.boolean(v, "strike"); });
            with(e, "outline", [&](auto& v) { el.outlineSize = r.integer(v, "outline"); });
            with(e, "outlineColor", [&](auto& v) { el.outlineColor = r.color(v, "outlineColor"); });
            // Elements are added in the order of the list, which is their reading order.
            t->pushBackElement(std::move(el));
        }
    });
    return t;
}

NodePtr makeTextField(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"placeholder", "text", "font", "fontSize", "textColor", "placeholderColor", "maxLength", "password",
           "passwordChar", "box"});
    auto f = TextField::create(str(r, o, "placeholder"), str(r, o, "font"),
                               o.contains("fontSize") ? r.number(o["fontSize"], "fontSize") : 24);
    with(o, "textColor", [&](auto& v) { f->setTextColor(r.color(v, "textColor")); });
    with(o, "placeholderColor", [&](auto& v) { f->setPlaceHolderColor(r.color(v, "placeholderColor")); });
    with(o, "maxLength", [&](auto& v) {
        // Naming a length also switches the limit on; without the key the field keeps its default.
        f->setMaxLengthEnabled(true);
        f->setMaxLength(r.integer(v, "maxLength"));
    });
    with(o, "password", [&](auto& v) { f->setPasswordEnabled(r.boolean(v, "password")); });
    with(o, "passwordChar", [&](auto& v) { f->setPasswordStyleText(r.text(v, "passwordChar")); });
    with(o, "box", [&](auto& v) { f->setTextAreaSize(r.size(v, "box")); });
    // The text goes in last, when the length limit and the password settings already apply.
    with(o, "text", [&](auto& v) { f->setString(r.text(v, "text")); });
    return f;
}

NodePtr makeCheckBox(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"background", "backgroundSelected", "cross", "backgroundDisabled", "crossDisabled", "imageSource",
           "selected"});
    auto c = std::make_shared<CheckBox>();
    // All five images come from one source, and absent ones are passed as empty names.
    c->loadTextures(str(r, o, "background"), str(r, o, "backgroundSelected"), str(r, o, "cross"),
                    str(r, o, "backgroundDisabled"), str(r, o, "crossDisabled"), r.source(o, "imageSource"));
    with(o, "selected", [&](auto& v) { c->setSelected(r.boolean(v, "selected")); });
    return c;
}

NodePtr makeSlider(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"bar", "progressBar", "ball", "ballPressed", "ballDisabled", "imageSource", "percent"});
    auto s = std::make_shared<Slider>();
    auto src = r.source(o, "imageSource");
    if (o.contains("size")) s->setSize(r.size(o["size"], "size"));
    s->loadBarTexture(str(r, o, "bar"), src);
    // Loaded only if named, while the bar and the ball are always loaded, with an empty name if
    // need be.
    with(o, "progressBar", [&](auto& v) { s->loadProgressBarTexture(r.text(v, "progressBar"), src); });
    s->loadSlidBallTextures(str(r, o, "ball"), str(r, o, "ballPressed"), str(r, o, "ballDisabled"), src);
    // Has to be a whole number here; a loading bar's percent may have a fraction.
    with(o, "percent", [&](auto& v) { s->setPercent(r.integer(v, "percent")); });
    return s;
}

NodePtr makeLoadingBar(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"image", "imageSource", "percent", "direction", "scale9"});
    auto b = std::make_shared<LoadingBar>();
    with(o, "scale9", [&](auto& v) { b->setScale9Enabled(r.boolean(v, "scale9")); });
    // The size is known before the texture is loaded, and the percent follows after it.
    if (o.contains("size")) b->setSize(r.size(o["size"], "size"));
    b->loadTexture(str(r, o, "image"), r.source(o, "imageSource"));
    with(o, "percent", [&](auto& v) { b->setPercent(r.number(v, "percent")); });
    with(o, "direction", [&](auto& v) {
        b->setDirection(r.choice<LoadingBar::Direction>(
            v, "direction", {{"left", LoadingBar::Direction::Left}, {"right", LoadingBar::Direction::Right}}));
    });
    return b;
}

NodePtr makeScroller(Reader& r, const Item& o, std::string_view kind) {
    // One maker for ScrollView, ListView and PageView: the kind decides which names are allowed
    // and which class is made.
    std::vector<std::string_view> own = join(
        kPanelKeys, std::initializer_list<std::string_view>{"direction", "bounce", "innerSize", "inertia"});
    // Not only a check of names: the casts to ListView and PageView further down are valid only
    // because these keys are refused for the other kinds.
    if (kind == "ListView") own.insert(own.end(), {"itemsMargin", "gravity"});
    if (kind == "PageView") own.insert(own.end(), {"turnThreshold"});
    checkKeysList(r, o, own);
    std::shared_ptr<ScrollView> s = kind == "ListView" ? std::make_shared<ListView>()
                                    : kind == "PageView"
                                        ? std::static_pointer_cast<ScrollView>(std::make_shared<PageView>())
                                        : std::make_shared<ScrollView>();
    readPanel(r, o, *s);
    using D = ScrollView::Direction;
    with(o, "direction", [&](auto& v) {
        D d = r.choice<D>(
            v, "direction",
            {{"vertical", D::Vertical}, {"horizontal", D::Horizontal}, {"both", D::Both}, {"none", D::None}});
        // A list is called through its own type, so that the lookup finds ListView's setDirection.
        if (auto* lv = dynamic_cast<ListView*>(s.get())) lv->setDirection(d);
        else s->setDirection(d);
    });
    with(o, "bounce", [&](auto& v) { s->setBounceEnabled(r.boolean(v, "bounce")); });
    with(o, "innerSize", [&](auto& v) { s->setInnerContainerSize(r.size(v, "innerSize")); });
    with(o, "inertia", [&](auto& v) { s->setInertiaScrollEnabled(r.boolean(v, "inertia")); });
    // Runs only for a ListView, since no other kind passes the key check with this name.
    with(o, "itemsMargin", [&](auto& v) { static_cast<ListView&>(*s).setItemsMargin(r.number(v, "itemsMargin")); });
    with(o, "gravity", [&](auto& v) {
        using G = ListView::Gravity;
        static_cast<ListView&>(*s).setGravity(r.choice<G>(v, "gravity",
                                                          {{"left", G::Left},
                                                           {"right", G::Right},
                                                           {"center", G::CenterHorizontal},
                                                           {"top", G::Top},
                                                           {"bottom", G::Bottom},
                                                           {"middle", G::CenterVertical}}));
    });
    with(o, "turnThreshold",
         [&](auto& v) { static_cast<PageView&>(*s).setCustomScrollThreshold(r.number(v, "turnThreshold")); });
    return s;
}

NodePtr makeClippingNode(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"stencil", "inverted", "alphaThreshold"});
    auto c = ClippingNode::create();
    with(o, "stencil", [&](auto& v) {
        if (!v.isObject()) r.fail("\"stencil\" must be an object");
        r.checkKeys(v, {}, {"shape", "rect", "center", "radius", "image", "imageSource", "position"});
        // An image decides the shape even if "shape" names another; with neither, a rectangle is
        // taken.
        std::string shape = v.contains("image") ? "image" : str(r, v, "shape", "rect");
        if (shape == "image") {
            auto img = makeImageNode(r.text(v["image"], "image"), r.source(v, "imageSource") == ImageSource::Frame,
                                     false, {}, {});
            if (v.contains("position")) img->setPosition(r.vec2(v["position"], "position"));
            c->setStencil(img);
        } else if (shape == "rect") {
            // Without "rect" the rectangle is empty, so the stencil has no area.
            Rect rc = v.contains("rect") ? r.rect(v["rect"], "rect") : Rect{};
            auto d = DrawNode::create();
            // Drawn in opaque white; the stencil serves as a mask, not as something to look at.
            d->drawSolidRect(rc.origin, {rc.maxX(), rc.maxY()}, {255, 255, 255, 255});
            c->setStencil(d);
        } else if (shape == "circle") {
            auto d = DrawNode::create();
            d->drawSolidCircle(v.contains("center") ? r.vec2(v["center"], "center") : Vec2{},
                               v.contains("radius") ? r.number(v["radius"], "radius") : 50, {255, 255, 255, 255}, 64);
            c->setStencil(d);
        } else {
            r.fail("\"shape\" is \"" + shape + "\"; one of rect, circle was expected");
        }
    });
    with(o, "inverted", [&](auto& v) { c->setInverted(r.boolean(v, "inverted")); });
    with(o, "alphaThreshold", [&](auto& v) { c->setAlphaThreshold(r.number(v, "alphaThreshold")); });
    return c;
}

NodePtr makeDrawNode(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"shapes"});
    auto d = DrawNode::create();
    auto point = [&r](const Item& shape, const char* key) {
        const Item* v = shape.find(key);
        // An absent point is the node's origin.
        return v ? r.vec2(*v, key) : Vec2{};
    };
    with(o, "shapes", [&](auto& list) {
        if (!list.isArray()) r.fail("\"shapes\" must be a list");
        for (auto& s : list) {
            if (!s.isObject()) r.fail("each shape must be an object");
            r.checkKeys(
                s, {},
                {"type", "from", "to", "width", "color", "points", "fill", "borderWidth", "border", "at", "radius"});
            std::string type = str(r, s, "type");
            Color4B col = s.contains("color") ? r.color(s["color"], "color") : Color4B{255, 255, 255, 255};
            if (type == "line") {
                // The shape's width is halved for the call: 6 is passed as 3. Without a width it
                // is 1, the same as a width of 2.
                d->drawSegment(point(s, "from"), point(s, "to"),
                               s.contains("width") ? r.number(s["width"], "width") / 2 : 1, col);
            } else if (type == "polygon") {
                std::vector<Vec2> pts;
                if (!s.contains("points") || !s["points"].isArray()) r.fail("a polygon needs \"points\"");
                for (auto& p : s["points"]) pts.push_back(r.vec2(p, "points"));
                // Without "fill" only the border can show, and a border without its own colour
                // takes the shape's "color". The border width is 0 unless given.
                d->drawPolygon(pts, s.contains("fill") ? r.color(s["fill"], "fill") : Color4B{0, 0, 0, 0},
                               s.contains("borderWidth") ? r.number(s["borderWidth"], "borderWidth") : 0,
                               s.contains("border") ? r.color(s["border"], "border") : col);
            } else if (type == "dot") {
                d->drawDot(point(s, "at"), s.contains("radius") ? r.number(s["radius"], "radius") : 4, col);
            } else {
                r.fail("shape \"type\" is \"" + type + "\"; one of line, polygon, dot was expected");
            }
        }
    });
    return d;
}

NodePtr makeProgressTimer(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"image", "imageSource", "type", "percent", "midpoint", "barChangeRate", "reverse"});
    // The wanted size is handed to makeImageNode; without one an empty size is passed.
    Size intended = o.contains("size") ? r.size(o["size"], "size") : Size{};
    auto p = ProgressTimer::create(
        makeImageNode(str(r, o, "image"), r.source(o, "imageSource") == ImageSource::Frame, false, {}, intended));
    with(o, "type", [&](auto& v) {
        p->setType(r.choice<ProgressTimer::Type>(
            v, "type", {{"radial", ProgressTimer::Type::Radial}, {"bar", ProgressTimer::Type::Bar}}));
    });
    with(o, "percent", [&](auto& v) { p->setPercentage(r.number(v, "percent")); });
    with(o, "midpoint", [&](auto& v) { p->setMidpoint(r.vec2(v, "midpoint")); });
    with(o, "barChangeRate", [&](auto& v) { p->setBarChangeRate(r.vec2(v, "barChangeRate")); });
    with(o, "reverse", [&](auto& v) { p->setReverseDirection(r.boolean(v, "reverse")); });
    return p;
}

NodePtr makeTiltedLayer(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"tilt"});
    // Without "tilt" the angle is 0.
    return TiltedLayer::create(o.contains("tilt") ? r.number(o["tilt"], "tilt") : 0);
}

NodePtr makeSkeleton(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"figure", "animations", "play", "loop", "timeScale"});
    // Maps each animation's name to its length in seconds, as the file states it.
    std::map<std::string, float> anims;
    with(o, "animations", [&](auto& v) {
        if (!v.isObject()) r.fail("\"animations\" must map names to seconds");
        for (const Item& sec : v) anims[std::string(sec.key())] = r.number(sec, "animations");
    });
    auto s = SkeletonFigure::create(str(r, o, "figure"), anims);
    with(o, "timeScale", [&](auto& v) { s->setTimeScale(r.number(v, "timeScale")); });
    with(o, "play", [&](auto& v) {
        // Loops unless the file says otherwise. "loop" is read only together with "play".
        s->setAnimation(0, r.text(v, "play"), o.contains("loop") ? r.boolean(o["loop"], "loop") : true);
    });
    return s;
}

NodePtr makeParticle(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"system", "duration", "rate", "life"});
    std::optional<float> duration;  // absent: the effect file's own
    // An absent key stays apart from a duration of 0, which is passed on as a real value.
    if (o.contains("duration")) duration = r.number(o["duration"], "duration");
    auto p = ParticleSystem::create(str(r, o, "system"), duration);
    with(o, "rate", [&](auto& v) { p->setEmissionRate(r.number(v, "rate")); });
    with(o, "life", [&](auto& v) { p->setLife(r.number(v, "life")); });
    return p;
}

NodePtr makeWebView(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"url"});
    auto w = WebView::create();
    // Loading is asked for only when the file gives an address; otherwise the view is made empty.
    with(o, "url", [&](auto& v) { w->loadURL(r.text(v, "url")); });
    return w;
}

NodePtr makeVideo(Reader& r, const Item& o, std::string_view) {
    auto check = [&](std::initializer_list<std::string_view> own) { r.checkKeys(o, commonKeys(), own); };
    check({"file"});
    auto v = VideoPlayer::create();
    with(o, "file", [&](auto& x) { v->setFileName(r.text(x, "file")); });
    return v;
}

using KindMaker = NodePtr (*)(Reader& r, const Item& o, std::string_view kind);
// A new kind needs a maker and a row here. The names are matched exactly, capitals included.
constexpr std::pair<std::string_view, KindMaker> kKindMakers[] = {
    {"Node", makePlainNode},
    {"Panel", makePanel},
    {"Button", makeButton},
    {"Image", makeImage},
    {"Text", makeText},
    {"BitmapText", makeBitmapText},
    {"RichText", makeRichText},
    {"TextField", makeTextField},
    {"CheckBox", makeCheckBox},
    {"Slider", makeSlider},
    {"LoadingBar", makeLoadingBar},
    {"ScrollView", makeScroller},
    {"ListView", makeScroller},
    {"PageView", makeScroller},
    {"ClippingNode", makeClippingNode},
    {"DrawNode", makeDrawNode},
    {"ProgressTimer", makeProgressTimer},
    {"TiltedLayer", makeTiltedLayer},
    {"Skeleton", makeSkeleton},
    {"Particle", makeParticle},
    {"WebView", makeWebView},
    {"Video", makeVideo},
};

NodePtr makeKind(Reader& r, const Item& o, std::string_view kind) {
    // The kind is passed along because the three scrolling kinds share one maker.
    for (const auto& [name, make] : kKindMakers)
        if (name == kind) return make(r, o, kind);
    r.fail("unknown kind \"" + std::string(kind) + "\"");
}

NodePtr makeNode(Reader& r, const Item& o) {
    // A node without "kind" is a plain Node.
    std::string_view kind = "Node";
    if (const Item* v = o.find("kind")) kind = r.view(*v, "kind");
    // The maker has checked all the names, so the loop below can pass over those it does not know.
    NodePtr n = makeKind(r, o, kind);
    auto* w = dynamic_cast<Widget*>(n.get());
    // Members come in key order, not file order, so two files that differ only in the order of
    // properties give the same node.
    for (const Item& v : o) {
        const std::string_view k = v.key();
        if (sameKey(k, "name")) n->setName(r.text(v, "name"));
        else if (sameKey(k, "tag")) n->setTag(r.integer(v, "tag"));
        else if (sameKey(k, "anchor")) n->setAnchorPoint(r.vec2(v, "anchor"));
        else if (sameKey(k, "position")) n->setPosition(r.vec2(v, "position"));
        else if (sameKey(k, "size")) {
            Size s = r.size(v, "size");
            // Widgets have their own setSize, which has to be used instead of setting the content
            // size.
            if (w) w->setSize(s);
            else n->setContentSize(s);
        } else if (sameKey(k, "scale")) {
            // One number scales both axes, a pair scales them apart.
            if (v.isNumber()) n->setScale(r.number(v, "scale"));
            else {
                Vec2 s = r.vec2(v, "scale");
                n->setScale(s.x, s.y);
            }
        } else if (sameKey(k, "rotation")) n->setRotation(r.number(v, "rotation"));
        else if (sameKey(k, "visible")) n->setVisible(r.boolean(v, "visible"));
        else if (sameKey(k, "opacity")) {
            float op = r.number(v, "opacity");
            // Checked before the cast to a byte, which could not hold other values; a fraction is
            // cut off.
            if (op < 0 || op > 255) r.fail("\"opacity\" must be 0 to 255");
            n->setOpacity(static_cast<std::uint8_t>(op));
        } else if (sameKey(k, "color")) n->setColor(r.color3(v, "color"));
        else if (sameKey(k, "z")) n->setLocalZOrder(r.integer(v, "z"));
        else if (sameKey(k, "enabled") && w) w->setEnabled(r.boolean(v, "enabled"));
        else if (sameKey(k, "bright") && w) w->setBright(r.boolean(v, "bright"));
        else if (sameKey(k, "touch") && w) {
            // The short form only switches touch on or off; the object form can set swallowing as
            // well, and leaves out what it does not name.
            if (v.isBoolean()) {
                w->setTouchEnabled(v.asBool());
            } else if (v.isObject()) {
                r.checkKeys(v, {}, {"enabled", "swallow"});
                if (v.contains("enabled")) w->setTouchEnabled(r.boolean(v["enabled"], "enabled"));
                if (v.contains("swallow")) w->setSwallowTouches(r.boolean(v["swallow"], "swallow"));
            } else {
                r.fail("\"touch\" must be true, false or {\"enabled\", \"swallow\"}");
            }
        } else if (sameKey(k, "layout") && w) readLayoutSettings(r, v, w->layoutSettings());
    }
    return n;
}

NodePtr readTree(Reader& r, const Item& obj) {
    // Goes down one call per nested node. For text input, the parser's depth limit also bounds
    // this recursion.
    if (!obj.isObject()) r.fail("a node must be an object");
    const Item& o = obj;
    NodePtr n = makeNode(r, o);
    // The path starts after the root part, so tracks name nodes relative to the root.
    if (const Item* frames = o.find("frames")) readFrames(r, *frames, r.joined(1));
    if (const Item* it = o.find("children")) {
        if (!it->isArray()) r.fail("\"children\" must be a list");
        auto* pages = dynamic_cast<PageView*>(n.get());
        // Pages are tested first, so a page view is never handled as a list.
        auto* list = pages ? nullptr : dynamic_cast<ListView*>(n.get());
        std::size_t index = 0;
        for (auto& c : *it) {
            // find gives nullptr if the child is not an object; readTree then refuses it under its
            // numbered path.
            const Item* name = c.find("name");
            // An unnamed child appears as "#" and its place from 0, so the third one is "#2" in
            // messages and timeline paths.
            r.parts.push_back(name && name->isString() ? std::string(name->asText()) : "#" + std::to_string(index));
            NodePtr child = readTree(r, c);
            r.parts.pop_back();
            // Page and list views take only widgets as entries; a child of another type is
            // attached as an ordinary child.
            auto widget = (pages || list) ? std::dynamic_pointer_cast<Widget>(child) : nullptr;
            if (pages && widget) pages->addPage(widget);
            else if (list && widget) list->pushBackCustomItem(widget);
            else n->addChild(child, child->getLocalZOrder());
            ++index;
        }
        // Has to wait for the whole list, because a child may refer to a later sibling.
        checkSiblings(r, *n);
    }
    // Runs from the leaves up: the node has its properties and children, but is not yet attached
    // to its parent. Nodes without a name are passed over.
    if (nodeHook() && !n->getName().empty()) nodeHook()(*n);
    return n;
}

// Line and column (from 1) of a byte offset.
std::pair<int, int> lineColumn(std::string_view text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, col = 1;
        else ++col;
    }
    return {line, col};
}

}  // namespace

// Replaces the earlier hook for all later reads; an empty function switches it off.
void LayoutReader::setNodeHook(NodeHook hook) { nodeHook() = std::move(hook); }

std::string LayoutReader::fileFor(const std::string& name) {
    std::string base = name;
    // Both endings are tried in turn, so "Main", "Main.csb" and "Main.json" lead to the same file.
    // The size test keeps a name that is nothing but an ending from becoming empty.
    for (const char* ext : {".csb", ".json"})
        if (base.size() > std::string_view(ext).size() && base.ends_with(ext))
            base.resize(base.size() - std::string_view(ext).size());
    // Removed first so that a name which already has the folder does not get it twice:
    // "layouts/Main.csb" gives "layouts/Main.json".
    if (base.starts_with("layouts/")) base = base.substr(8);
    return "layouts/" + base + ".json";
}

namespace {

LoadedLayout buildLayout(const Item& doc, const std::string& file) {
    Reader r{file, {}, Timeline::create()};
    if (!doc.isObject()) r.fail("the file must hold an object with \"root\"");
    // "comment" and "generated" are let through but not read; other unknown names are refused, so
    // a misspelt one is noticed.
    for (const Item& m : doc)
        if (m.key() != "root" && m.key() != "timelines" && m.key() != "version" && m.key() != "comment" &&
            m.key() != "generated")
            throw LayoutError(file + ": unknown top-level property \"" + std::string(m.key()) + "\"");
    // The version may be left out, but if given it must be the whole number 1.
    if (const Item* v = doc.find("version"); v && (!v->isInteger() || v->asInt() != 1))
        throw LayoutError(file + ": \"version\" must be 1");
    const Item* root = doc.find("root");
    if (!root) throw LayoutError(file + ": no \"root\" node");
    LoadedLayout out;
    const Item* rootName = root->find("name");
    // The root's own name opens the path in messages, with "root" in its place if it has none. The
    // node itself gets no name from this.
    r.parts.push_back(rootName && rootName->isString() ? std::string(rootName->asText()) : "root");
    out.root = readTree(r, *root);
    // The tree is done, and the faults below concern the file, not a node.
    r.parts.clear();
    if (const Item* timelines = doc.find("timelines")) {
        if (!timelines->isObject()) throw LayoutError(file + ": \"timelines\" must map names to [start, end] frames");
        for (const Item& range : *timelines) {
            const std::string name(range.key());
            if (!range.isArray() || range.size() != 2 || !range.begin()[0].isInteger() || !range.begin()[1].isInteger())
                throw LayoutError(file + ": timeline \"" + name + "\" must be [start, end] in whole frames");
            int a = static_cast<int>(range.begin()[0].asInt()), b = static_cast<int>(range.begin()[1].asInt());
            // Start and end may be the same frame: [10, 10] passes, [10, 5] does not.
            if (a < 0 || b < a) throw LayoutError(file + ": timeline \"" + name + "\" must have 0 <= start <= end");
            r.timeline->addRange(name, {a, b});
        }
    }
    out.timeline = r.timeline;
    return out;
}

}  // namespace

LoadedLayout LayoutReader::build(const json& doc, const std::string& file) {
    // Has to live until buildLayout returns, because the items point into it. The result holds
    // nodes and a timeline, no items.
    DocLease items;
    return buildLayout(items->from(doc), file);
}

LoadedLayout LayoutReader::parse(std::string_view text, const std::string& file) {
    // Declared outside the try block, since the parsed items are still needed after it.
    DocLease items;
    const Item* doc = nullptr;
    try {
        doc = items->parse(text, kJsonMaxDepth);
    } catch (const json::exception& e) {
        // Too deep is the first fault named, as when the depth was checked before parsing.
        if (!jsonNestsDeeperThan(text, kJsonMaxDepth)) {
            if (auto* p = dynamic_cast<const json::parse_error*>(&e)) {
                // The library counts bytes from 1, so one is taken off to get an offset; the test
                // keeps a 0 from wrapping round.
                auto [line, col] = lineColumn(text, p->byte > 0 ? p->byte - 1 : 0);
                std::string what = e.what();
                // nlohmann's message carries its own prefix; keep the part after "parse error ...: ".
                if (auto at = what.find(": "); at != std::string::npos) what = what.substr(at + 2);
                throw LayoutError(file + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
                                  what);
            }
            // Other library faults have no byte position, so only the file is named.
            throw LayoutError(file + ": " + e.what());  // a number out of range, for one
        }
    }
    // Reached in two ways: the parse was stopped at the limit, or it threw on a text that also
    // nests too deep, in which case the handler above falls through with doc still null.
    if (!doc) throw LayoutError(file + ": nests deeper than " + std::to_string(kJsonMaxDepth) + " levels");
    return buildLayout(*doc, file);
}

LoadedLayout LayoutReader::loadWithTimeline(const std::string& name) {
    std::string file = fileFor(name);
    auto text = FileUtils::instance().getStringFromFile(file);
    // An absent file is a LayoutError as well, so callers have one exception type to handle.
    if (!text) throw LayoutError(file + ": no such layout file in the search paths");
    return parse(*text, file);
}

// The timeline is dropped; use loadWithTimeline to get both from a single read.
NodePtr LayoutReader::load(const std::string& name) { return loadWithTimeline(name).root; }

std::shared_ptr<Timeline> LayoutReader::createTimeline(const std::string& name) {
    // Builds the whole layout to get at its timeline, so the node hook runs for its nodes too.
    return loadWithTimeline(name).timeline;
}

NodePtr LayoutReader::tryLoad(const std::string& name, std::string* error) {
    try {
        return load(name);
    } catch (const LayoutError& e) {
        engine::log().error("layout: {}", e.what());
        // Written only on failure, so a text left from an earlier call is not cleared by a
        // success.
        if (error) *error = e.what();
        return nullptr;
    }
}

}  // namespace engine::ui
