/*
 * Turns property-list XML into Value trees and back, and loads and saves such trees as files.
 * Reading parses the text with pugixml, checks the nesting depth and only then recurses through
 * the elements; an element that cannot be read is logged and left out while its siblings are kept.
 * Writing builds a document in memory and returns it as text. The file functions add a rule of
 * their own: the root must be a dictionary, so loading falls back to an empty record and saving
 * refuses anything else.
 */
#include "engine/platform/ValueMap.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

bool isElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

pugi::xml_node firstElement(pugi::xml_node parent) {
    for (auto n : parent.children())
        if (isElement(n)) return n;
    return {};
}

pugi::xml_node nextElement(pugi::xml_node n) {
    for (n = n.next_sibling(); n; n = n.next_sibling())
        if (isElement(n)) return n;
    return {};
}

class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    // The tree's depth is checked before the walk, which recurses once per level.
    bool tooDeep(const pugi::xml_node& top) const {
        // Walks without recursion, counting only dict and array elements that have child elements.
        // A dict with a key and an array of one string reaches depth 2: 1 at the key, 2 at the
        // string, then back to 0 at the top.
        int depth = 0;
        for (auto n = top; n;) {
            const std::string_view tag = n.name();
            if (auto c = firstElement(n); c && (tag == "dict" || tag == "array")) {
                if (++depth > kValueMapMaxDepth) return true;
                n = c;
                continue;
            }
            // Climbs to the nearest ancestor that still has a sibling to visit, giving back one
            // level per parent. It stops at top, whose own siblings are not part of the tree.
            while (n && n != top && !nextElement(n)) {
                n = n.parent();
                --depth;
            }
            if (!n || n == top) break;
            n = nextElement(n);
        }
        return false;
    }

    std::optional<Value> read(const pugi::xml_node& n) {
        std::string_view tag = n.name();
        std::string_view text = n.text().get();
        if (tag == "dict") return readDict(n);
        if (tag == "array") {
            ValueList list;
            // An item that cannot be read is skipped, so the items after it move up one index.
            for (auto c = firstElement(n); c; c = nextElement(c))
                if (auto v = read(c)) list.push_back(std::move(*v));
            return Value(std::move(list));
        }
        // Dates and data stay as their raw text, so writing them back gives string elements.
        if (tag == "string" || tag == "date" || tag == "data") return Value(std::string(text));
        if (tag == "true") return Value(true);
        if (tag == "false") return Value(false);
        if (tag == "integer") {
            std::int64_t i = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
            // The whole text must be the number: "12x" stops at the x and is refused, as are an
            // empty element and a value beyond 64 bits.
            if (ec == std::errc() && p == text.data() + text.size() && !text.empty()) return Value(i);
            return bad("integer", text);
        }
        if (tag == "real") {
            std::string s(text);
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            if (!s.empty() && end == s.c_str() + s.size()) return Value(d);
            return bad("real", text);
        }
        log().warn("{}: unknown element <{}> left out", source_, tag);
        return std::nullopt;
    }

private:
    Value readDict(const pugi::xml_node& n) {
        ValueRecord rec;
        // Expects key and value elements in turn. A stray element is skipped alone, so the next
        // key can still pair with its value.
        for (auto k = firstElement(n); k; k = nextElement(k)) {
            if (std::string_view(k.name()) != "key") {
                log().warn("{}: <{}> where a <key> belongs in a dictionary; left out", source_, k.name());
                continue;
            }
            auto v = nextElement(k);
            if (!v) {
                log().warn("{}: key \"{}\" has no value; left out", source_, k.text().get());
                break;
            }
            // A repeated key takes its last readable value; an unreadable one leaves the earlier
            // entry in place.
            if (auto value = read(v)) rec.insert_or_assign(std::string(k.text().get()), std::move(*value));
            // Steps onto the value, so the loop's own advance lands on the next key.
            k = v;
        }
        return Value(std::move(rec));
    }

    std::optional<Value> bad(std::string_view kind, std::string_view text) {
        log().warn("{}: bad {} \"{}\" left out", source_, kind, text);
        return std::nullopt;
    }

    std::string_view source_;
};

// Appends a Value under an XML parent, recursing into lists and records. The name passed along as
// `where` serves only the log: it is the nearest enclosing record key, or empty at the root.
class Writer {
public:
    void write(pugi::xml_node parent, const Value& v, std::string_view where) {
        switch (v.kind()) {
            case Value::Kind::Bool: parent.append_child(v.asBool() ? "true" : "false"); break;
            case Value::Kind::Integer:
                parent.append_child("integer").text().set(std::to_string(v.asInt()).c_str());
                break;
            case Value::Kind::Real:
                // The shortest digits that read back to the same double; the real tag keeps the
                // type even when they look like an integer.
                parent.append_child("real").text().set(fmt::format("{}", v.asReal()).c_str());
                break;
            case Value::Kind::Text: parent.append_child("string").text().set(v.asText().c_str()); break;
            case Value::Kind::List: {
                auto array = parent.append_child("array");
                for (const auto& item : v.asList()) write(array, item, where);
                break;
            }
            case Value::Kind::Record: {
                auto dict = parent.append_child("dict");
                for (const auto& [key, item] : v.asRecord()) {
                    // Checked before the key is appended, since a key without its value would make
                    // the reader pair it with the next key.
                    if (!writable(item, key)) continue;
                    dict.append_child("key").text().set(key.c_str());
                    write(dict, item, key);
                }
                break;
            }
            // Called for its log line; nothing is appended, so a list simply comes out shorter.
            default: writable(v, where); break;
        }
    }

private:
    bool writable(const Value& v, std::string_view where) {
        auto k = v.kind();
        if (k != Value::Kind::Null && k != Value::Kind::Callable && k != Value::Kind::Message) return true;
        log().warn("value map: a {} value under \"{}\" cannot be written; left out", toString(k), where);
        return false;
    }
};

}  // namespace

Value parsePropertyList(std::string_view xml, std::string_view source) {
    pugi::xml_document doc;
    // Keeps text made only of spaces when it is an element's sole content, so a string of blanks
    // is not read as empty.
    auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        log().warn("{}: not a readable value map ({} at offset {})", source, result.description(), result.offset);
        return {};
    }
    auto root = doc.child("plist");
    // The plist wrapper is optional: without it the document's first element is the value.
    auto top = firstElement(root ? root : doc);
    if (!top) {
        log().warn("{}: the value map holds no value", source);
        return {};
    }
    Reader reader(source);
    // Must come before read(), whose recursion is bounded only by this check.
    if (reader.tooDeep(top)) {
        log().warn("{}: the value map nests deeper than {} levels; refused", source, kValueMapMaxDepth);
        return {};
    }
    auto v = reader.read(top);
    return v ? std::move(*v) : Value();
}

std::string toPropertyList(const Value& root) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    Writer().write(plist, root, "");
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

Value readValueMapFile(const std::string& name) {
    auto& files = FileUtils::instance();
    if (!files.isFileExist(name)) {
        log().warn("value map \"{}\" not found", name);
        return Value(ValueRecord{});
    }
    auto text = files.getStringFromFile(name);
    if (!text) return Value(ValueRecord{});
    Value v = parsePropertyList(*text, name);
    if (v.isRecord()) return v;
    // A null result was already logged while parsing, so only a value of another kind is reported
    // here.
    if (!v.isNull()) log().warn("{}: the value map's root is a {}, not a dictionary", name, toString(v.kind()));
    return Value(ValueRecord{});
}

bool writeValueMapToFile(const Value& map, const std::string& name) {
    // Both checks run before the write, so a refused call leaves an existing file as it was.
    if (!FileUtils::isPlainName(name)) {
        log().error("refused to write the value map \"{}\": not a plain file name", name);
        return false;
    }
    if (!map.isRecord()) {
        log().error("refused to write the value map \"{}\": a {} is not a dictionary", name, toString(map.kind()));
        return false;
    }
    return FileUtils::instance().writeStringToWritable(name, toPropertyList(map));
}

}  // namespace engine
