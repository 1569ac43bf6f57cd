/*
 * Turns a scenario JSON document into rules, pushes and optional sections, and later turns one
 * scenario message into the id and protobuf bytes to send. Loading reads a file, merges it over
 * the files it extends and parses the result, so an unknown message name stops the load and not a
 * later reply. Encoding goes message by message: it copies the body, fills in the placeholders for
 * the account at hand and converts the JSON to the message's type.
 */
#include "testserver/Scenario.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>

#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include "proto/MessageIds.h"

#ifndef KORVANE_TESTSERVER_SOURCE_DIR
// Fallback for a build that does not define the source folder: defaultFile() then gives a path
// relative to the working directory.
#define KORVANE_TESTSERVER_SOURCE_DIR "."
#endif

namespace testserver {
namespace {

using korvane::proto::Direction;
using nlohmann::json;

// Checks the direction as well as the name, so a request name used in a reply fails just like an
// unknown one.
const korvane::proto::MessageId& requireId(const std::string& name, Direction direction) {
    const korvane::proto::MessageId* m = korvane::proto::findMessageId(name);
    if (!m || m->direction != direction) throw std::runtime_error("scenario: unknown message '" + name + "'");
    return *m;
}

// Resolves one reply or push entry. The "template" key is followed once only, so a template has to
// carry its own "message". A template that no entry names is not checked.
ScenarioMessage parseMessage(const json& entry, const json& templates) {
    const json* found = &entry;
    if (entry.is_object() && entry.contains("template")) {
        const std::string name = entry["template"].is_string() ? entry["template"].get<std::string>() : "";
        if (!templates.contains(name)) throw std::runtime_error("scenario: unknown template '" + name + "'");
        found = &templates[name];
    }
    const json& j = *found;
    if (!j.is_object() || !j.contains("message") || !j["message"].is_string())
        throw std::runtime_error("scenario: a message needs a \"message\" name: " + j.dump());
    ScenarioMessage m{j["message"].get<std::string>(), j.value("body", json())};
    // Called only for its check; the id is looked up again when the message is encoded.
    requireId(m.message, Direction::ServerMessage);
    return m;
}

// Walks objects and arrays and replaces a text only when the whole of it is a placeholder:
// "${name}" is replaced, "Hi ${name}" stays. Without a character the cid becomes 0 and the name
// empty. The cid, day and times go in as JSON numbers, not as text.
void substitute(json& j, const std::optional<Account>& account) {
    if (j.is_object() || j.is_array()) {
        for (auto& child : j) substitute(child, account);
        return;
    }
    if (!j.is_string()) return;
    // Refers to the text held inside j, so s must not be read once j has been assigned.
    const std::string& s = j.get_ref<const std::string&>();
    const bool hasChar = account && account->character;
    if (s == "${cid}") j = hasChar ? account->character->cid : 0;
    else if (s == "${name}") j = hasChar ? account->character->name : std::string();
    else if (s == "${passport}") j = account ? account->passport : std::string();
    else if (s == "${today}") {
        // The server day as the client counts it: days roll over at 00:00 UTC+8.
        const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
        // The 28800 seconds move UTC on by 8 hours before the division into days: 57599 still
        // gives day 0, 57600 gives day 1.
        j = (seconds + 28800) / 86400;
    } else if (s.starts_with("${now") && s.ends_with("}")) {
        // "${now}", or "${now+N}" / "${now-N}" with N in milliseconds: job times relative to the reply.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        // Drops the 5 characters of "${now" and the closing brace: "${now+500}" has 10 characters,
        // so 4 are kept, "+500". For "${now}" nothing is left.
        const std::string offset = s.substr(5, s.size() - 6);
        if (offset.empty()) {
            j = now;
            return;
        }
        std::int64_t n = 0;
        const char* first = offset.data() + 1;
        const char* last = offset.data() + offset.size();
        auto [end, ec] = std::from_chars(first, last, n);
        // The parse has to reach last, so "+5s" and a bare "+" throw; "${nowhere}" throws too, for
        // want of a sign.
        if ((offset[0] != '+' && offset[0] != '-') || ec != std::errc() || end != last)
            throw std::runtime_error("scenario: bad time '" + s + "'");
        j = offset[0] == '+' ? now + n : now - n;
    }
}

}  // namespace

// Builds the scenario section by section. From "mailbox" on, a section the document lacks stays
// null, while one that is there in the wrong shape, an explicit null included, throws.
Scenario Scenario::parse(const json& doc) {
    if (!doc.is_object()) throw std::runtime_error("scenario: the document is not an object");
    Scenario s;
    const json templates = doc.value("templates", json::object());
    const json requests = doc.value("requests", json::object());
    for (const auto& [name, rules] : requests.items()) {
        requireId(name, Direction::Request);
        if (!rules.is_array()) throw std::runtime_error("scenario: rules of " + name + " are not a list");
        for (const auto& r : rules) {
            ScenarioRule rule;
            // Without this key the optional stays empty, which keeps "no condition" apart from a
            // condition of false.
            if (r.contains("when") && r["when"].contains("hasCharacter"))
                rule.hasCharacter = r["when"]["hasCharacter"].get<bool>();
            rule.action = r.value("action", std::string());
            if (!rule.action.empty() && rule.action != "createCharacter")
                throw std::runtime_error("scenario: unknown action '" + rule.action + "'");
            for (const auto& m : r.value("reply", json::array())) rule.reply.push_back(parseMessage(m, templates));
            // Rules keep the order of the file, which matters because the first match answers. An
            // empty list leaves no entry for the name.
            s.requests[name].push_back(std::move(rule));
        }
    }
    for (const auto& p : doc.value("push", json::array())) {
        // The times come from the push entry itself, not from a template it names.
        ScenarioPush push{parseMessage(p, templates), p.value("afterMs", 0), p.value("everyMs", 0)};
        if (push.afterMs < 0 || push.everyMs < 0) throw std::runtime_error("scenario: negative push time");
        s.push.push_back(std::move(push));
    }
    if (doc.contains("mailbox")) {
        if (!doc["mailbox"].is_object()) throw std::runtime_error("scenario: the mailbox is not an object");
        s.mailbox = doc["mailbox"];
    }
    if (doc.contains("legions")) {
        const json& legions = doc["legions"];
        const auto bad = [](const json& l) { return !l.is_object() || !l.contains("guildId"); };
        if (!legions.is_array() || std::any_of(legions.begin(), legions.end(), bad))
            throw std::runtime_error("scenario: the legions are not a list of records with a guildId");
        s.legions = legions;
    }
    if (doc.contains("dominion")) {
        if (!doc["dominion"].is_object()) throw std::runtime_error("scenario: the dominion is not an object");
        s.dominion = doc["dominion"];
    }
    if (doc.contains("castleHolders")) {
        const json& holders = doc["castleHolders"];
        // Looped over when the holders are no object, so the loop does nothing and the check after
        // it reports the error.
        static const json kNone = json::object();
        bool good = holders.is_object();
        for (const auto& [castle, guild] : (good ? holders : kNone).items()) {
            int id = 0;
            const auto end = castle.data() + castle.size();
            const auto [at, ec] = std::from_chars(castle.data(), end, id);
            // The whole key has to be a number: "12" passes, "12a" stops before the end and "38"
            // is out of range. Once false, good stays false, so one bad entry fails the section.
            good = good && ec == std::errc() && at == end && id >= 1 && id <= 37 && guild.is_number_integer();
        }
        if (!good) throw std::runtime_error("scenario: the castle holders are not castle ids 1 to 37 with legion ids");
        s.castleHolders = holders;
    }
    for (const char* key : {"clock", "neighbours"})
        if (doc.contains(key)) {
            if (!doc[key].is_object())
                throw std::runtime_error(std::string("scenario: \"") + key + "\" is not an object");
            (std::string(key) == "clock" ? s.clock : s.neighbours) = doc[key];
        }
    if (doc.contains("crossWar")) {
        if (!doc["crossWar"].is_object()) throw std::runtime_error("scenario: the cross war is not an object");
        s.crossWar = doc["crossWar"];
    }
    return s;
}

namespace {

// A scenario may name another scenario file of its own folder as "extends": that file's document, with this
// one merged over it (objects merge key by key, anything else replaces).
json readScenarioDocument(const std::filesystem::path& file, int depth) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("scenario: cannot read " + file.string());
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("scenario: " + file.string() + " is not valid JSON");
    // The chain of files ends here. A document that is no object is also returned as it is, and
    // parse() refuses it.
    if (!doc.is_object() || !doc.contains("extends")) return doc;
    const json& base = doc["extends"];
    // A copy, because base refers to a value that is erased from doc below. An "extends" that is
    // not a string gives an empty name and is refused.
    const std::filesystem::path name = base.is_string() ? base.get<std::string>() : std::string();
    // Only a sibling file, so a scenario cannot reach outside its folder.
    if (name.empty() || name.has_parent_path() || name == "." || name == "..")
        throw std::runtime_error("scenario: " + file.string() + " extends no file of its own folder");
    // The first file has depth 0, so a chain may hold five files, and the fifth may not extend
    // another. Files that extend each other in a ring stop here too.
    if (depth >= 4) throw std::runtime_error("scenario: " + file.string() + " extends too deeply");
    json merged = readScenarioDocument(file.parent_path() / name, depth + 1);
    doc.erase("extends");
    // This document is the patch, so its values win. A null in it removes the key: "mailbox": null
    // drops the mailbox of the base file.
    merged.merge_patch(doc);
    return merged;
}

}  // namespace

Scenario Scenario::load(const std::filesystem::path& file) { return parse(readScenarioDocument(file, 0)); }

std::filesystem::path Scenario::defaultFile() {
    return std::filesystem::path(KORVANE_TESTSERVER_SOURCE_DIR) / "scenarios" / "default.json";
}

void substituteScenarioBody(json& body, const std::optional<Account>& account) { substitute(body, account); }

EncodedMessage encodeScenarioMessage(const ScenarioMessage& m, const std::optional<Account>& account) {
    const korvane::proto::MessageId& id = requireId(m.message, Direction::ServerMessage);
    EncodedMessage out{id.id, {}};
    if (m.body.is_null()) return out;
    if (!id.bodyKnown()) throw std::runtime_error("scenario: " + m.message + " has no known body type");
    std::unique_ptr<google::protobuf::Message> msg = korvane::proto::newMessage(id.bodyType);
    if (!msg) throw std::runtime_error("scenario: body type " + std::string(id.bodyType) + " is not in the schema");
    // The scenario's message is left as it was, so its placeholders are filled in afresh on each
    // encoding and "${now}" is the time of that call.
    json body = m.body;
    substitute(body, account);
    // The conversion refuses fields the message type does not have, so a misspelt body key shows
    // up here and not when the scenario is parsed.
    const auto status = google::protobuf::util::JsonStringToMessage(body.dump(), msg.get());
    if (!status.ok())
        throw std::runtime_error("scenario: body of " + m.message + " does not convert: " + status.ToString());
    out.body = msg->SerializeAsString();
    return out;
}

}  // namespace testserver
