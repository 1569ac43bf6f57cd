/*
 * Turns typed lines and shared items into chat messages and JSON, and received JSON back into
 * messages, link targets and display pieces. An outgoing message starts in chatMsgCreate, gains
 * elements through insert and is written by tableToJson; share posts then go to the sendC2STalk
 * hook, while handleSendMsg returns the text to its caller. Incoming text must pass
 * refusedChatText and parseCarried before its elements are read one by one, and unreadable text
 * becomes the placeholder message. The hooks and the record of reported kinds are process-wide,
 * and resetHooks restores both.
 */
#include "src/core/app/ChatHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>
#include <utf8.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/model/Enums.h"
#include "src/core/data/GConfig.h"

namespace korvane::ChatHelper {

namespace {

using nlohmann::json;

// The token itself travels as the faceId and is mapped back to an image by faceImgs on display.
// After a token is changed here, messages that carry the old one show no face for it.
constexpr std::array<FaceInfo, kFaceCount> kFaces{{
    {"#笑", "btnxiao", "face_1.png"},    {"#呲牙", "btnciya", "face_16.png"},     {"#撇嘴", "btnpiezui", "face_3.png"},
    {"#哭", "btnku", "face_10.png"},     {"#坏笑", "btnhuaixiao", "face_11.png"}, {"#调皮", "btntiaopi", "face_12.png"},
    {"#呆", "btndai", "face_13.png"},    {"#惊呆", "btnjingdai", "face_14.png"},  {"#色", "btnse", "face_15.png"},
    {"#可爱", "btnkeai", "face_17.png"}, {"#惊恐", "btnjingkong", "face_18.png"}, {"#流汗", "btnliuhan", "face_19.png"},
    {"#莫言", "btnmoyan", "face_2.png"}, {"#鬼脸", "btnguilian", "face_20.png"},  {"#泪奔", "btnleiben", "face_21.png"},
    {"#亲", "btnqin", "face_4.png"},     {"#困", "btnkun", "face_5.png"},         {"#晕", "btnyun", "face_6.png"},
    {"#糗", "btnqiu", "face_7.png"},     {"#怒", "btnnu", "face_8.png"},          {"#欺诈", "btnqizha", "face_9.png"},
}};

constexpr TextId kGuildWantedText = txt::common::LegionRecruitingTapSee;
constexpr float kLabelWidth = 450;
constexpr float kScreenLinkWrap = 500;

// The sending defaults only log what they drop, and the two queries return default-constructed
// values, so chat code runs before the real services are wired.
Hooks defaultHooks() {
    Hooks h;
    h.logInformation2Server = [](const std::string& message) {
        engine::log().warn("information report (no reporter wired): {}", message);
    };
    h.sender = [] { return Sender{}; };
    h.ownGuild = [] { return OwnLegion{}; };
    h.sendC2STalk = [](int channelType, const std::string& chatMsg, int) {
        engine::log().warn("chat: no talk sender wired, channel {} message dropped: {}", channelType, chatMsg);
    };
    h.sendC2SShareMailReport = [](std::int64_t mailId) {
        engine::log().warn("chat: no share-report sender wired, mail {} not shared", mailId);
    };
    return h;
}

// Filled with the defaults on first use. resetHooks assigns into this same object, so a reference
// from hooks() stays valid across a reset.
Hooks& hookStore() {
    static Hooks h = defaultHooks();
    return h;
}

// A JSON number that holds a whole value (3 or 3.0), within the 64-bit range.
std::optional<std::int64_t> wholeNumber(const json& j) {
    if (j.is_number_integer()) {
        // The library counts unsigned values as integers too. One above the signed maximum, such
        // as 2^63, would come out negative from the conversion below.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return j.get<std::int64_t>();
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The bound of 9.2e18 lies just under 2^63 (about 9.22e18), so the cast cannot overflow.
        // 3.0 gives 3, while 3.5 falls through to no value.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// A missing key and a value that is not a string both give the empty string.
std::string textField(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Compact output; bytes that are not valid UTF-8 are replaced, where the library's default would
// throw.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string withoutBackslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\\'; });
    return out;
}

// Parses the text as received, then with the backslashes removed; discarded when neither is JSON of the
// shape `fits` asks for.
template <class Fits>
json parseCarried(std::string_view text, Fits fits) {
    json j = engine::parseJson(text);
    if (!j.is_discarded() && fits(j)) return j;
    // Some text arrives with its quotes escaped, as in {\"vip\":1}, and parses only once the
    // backslashes are gone. This comes second because it also strips escapes that belong inside
    // valid strings.
    if (text.find('\\') != std::string_view::npos) {
        j = engine::parseJson(withoutBackslashes(text));
        if (!j.is_discarded() && fits(j)) return j;
    }
    return json(json::value_t::discarded);
}

// What kind of unreadable text a report was about: which reader, and whether the text was JSON at all.
enum class Undecodable : unsigned { MessageNotJson = 1, MessageOtherJson = 2, BodyNotJson = 4, BodyOtherJson = 8 };
// A bit set of Undecodable values: after a MessageNotJson and a BodyNotJson report it holds 1 | 4
// = 5.
unsigned& reportedKinds() {
    static unsigned kinds = 0;
    return kinds;
}

// One report per kind: a server that sends many such lines would otherwise post one report each.
void reportUndecodable(std::string_view text, Undecodable kind) {
    const auto bit = static_cast<unsigned>(kind);
    if (reportedKinds() & bit) {
        engine::log().info("chat: text not decodable (already reported once): {} bytes", text.size());
        return;
    }
    // Marked before the hook is called, so the kind counts as reported even when no hook is set.
    reportedKinds() |= bit;
    std::string report = "can not decode json:";
    report += text;
    if (const auto& post = hooks().logInformation2Server) post(report);
}

// Tests the same two forms that parseCarried tries, here without regard to shape; the answer only
// picks the kind of report.
bool isJson(std::string_view text) { return json::accept(text) || json::accept(withoutBackslashes(text)); }

std::optional<ChatElement> elementFromJson(const json& j) {
    if (!j.is_object()) {
        engine::log().warn("chat: element {} is no object, skipped", dump(j));
        return std::nullopt;
    }
    // The contains test must come first: on a const object, indexing a key that is absent is
    // undefined behaviour.
    auto type = j.contains("type") ? wholeNumber(j["type"]) : std::nullopt;
    // The range is checked on the 64-bit value, before the cast to int could change the number.
    if (!type || *type < std::numeric_limits<int>::min() || *type > std::numeric_limits<int>::max()) {
        engine::log().warn("chat: element {} has no whole-number type, skipped", dump(j));
        return std::nullopt;
    }
    ChatElement e;
    e.type = static_cast<int>(*type);
    e.str = textField(j, "str");
    e.faceId = textField(j, "faceId");
    if (auto it = j.find("info"); it != j.end() && it->is_object()) e.info = *it;
    return e;
}

// An element that cannot be read is left out and the others keep their order, so one bad entry
// does not cost the whole message.
ChatBody bodyFromJson(const json& array) {
    ChatBody body;
    for (const auto& item : array)
        if (auto e = elementFromJson(item)) body.push_back(std::move(*e));
    return body;
}

int headIndexOf(const json& message) {
    auto it = message.find("icon");
    // A missing icon gives the default head silently; a present but unusable one gives the same
    // head with a log line.
    if (it == message.end()) return kDefaultHead;
    auto icon = wholeNumber(*it);
    if (icon && *icon >= 0 && *icon < kHeadIndexCount) return static_cast<int>(*icon);
    engine::log().warn("chat: icon {} is no head index, the default head is shown", dump(*it));
    return kDefaultHead;
}

// Typed text may end inside a character; keep the element and its JSON text the same by replacing what is
// not UTF-8 before it is stored.
std::string validUtf8(std::string text) {
    return utf8::is_valid(text.begin(), text.end()) ? text : utf8::replace_invalid(text);
}

// The common end of the chatMsgInsert functions. A null message is ignored, and the element is
// dropped with it.
void insert(ChatMessage* message, ChatElement element) {
    if (!message) return;
    element.str = validUtf8(std::move(element.str));
    element.faceId = validUtf8(std::move(element.faceId));
    message->msg.push_back(std::move(element));
}

void talk(int channel, const ChatMessage& message) {
    // Share posts never name a target, also in the legion channel.
    if (const auto& send = hooks().sendC2STalk) send(channel, tableToJson(message), 0);
}

void shareLink(int channel, const std::string& text, json info) {
    ChatMessage message = chatMsgCreate();
    chatMsgInsertLinkToLayer(&message, text, std::move(info));
    talk(channel, message);
}

void shareMail(int channel, std::int64_t mailId, const std::string& text) {
    // Two things go out: the share report with the mail's id, then the chat post whose link
    // carries the same id.
    if (const auto& share = hooks().sendC2SShareMailReport) share(mailId);
    shareLink(channel, text, json{{"mail", mailId}});
}

void sharePlane(int channel, std::int64_t tankId, const std::string& text, const std::optional<TankBonuses>& attrInc) {
    json info{{"plane", tankId}};
    // Without bonuses the key is left out altogether, and linkTarget then leaves its attrInc unset
    // on the receiving side.
    if (attrInc) info["attrInc"] = *attrInc;
    shareLink(channel, text, std::move(info));
}

RichPiece linkPiece(const ChatElement& e, Rgb color) {
    RichPiece p;
    p.kind = RichPiece::Kind::Link;
    p.text = e.str;
    p.color = color;
    // The underline grows with the text: a font size of 30 gives a height of 2.
    p.underlineHeight = static_cast<float>(p.fontSize) / 15.0f;
    return p;
}

}  // namespace

ChatMessage placeholderMessage() {
    ChatMessage m;
    m.msg.push_back(ChatElement{Text, std::string(kPlaceholderText), {}, {}});
    return m;
}

const std::array<FaceInfo, kFaceCount>& faceNames() { return kFaces; }

std::optional<std::string_view> faceImgs(std::string_view token) {
    for (const auto& f : kFaces)
        if (f.token == token) return f.image;
    return std::nullopt;
}

Hooks& hooks() { return hookStore(); }
void resetHooks() {
    hookStore() = defaultHooks();
    // Clearing the bits lets each kind of unreadable text be reported once more.
    reportedKinds() = 0;
}

ChatMessage chatMsgCreate() {
    // Calling an empty std::function throws, so a hook that was cleared is replaced by a default
    // sender.
    Sender s = hooks().sender ? hooks().sender() : Sender{};
    ChatMessage m;
    m.vip = s.vip;
    m.icon = s.icon;
    return m;
}

void chatMsgInsertMsg(ChatMessage* message, std::string text) { insert(message, {Text, std::move(text), {}, {}}); }
void chatMsgInsertFace(ChatMessage* message, std::string token) { insert(message, {Face, {}, std::move(token), {}}); }
void chatMsgInsertLinkToPlayer(ChatMessage* message, std::string text, nlohmann::json info) {
    insert(message, {PlayerLink, std::move(text), {}, std::move(info)});
}
void chatMsgInsertLinkToLayer(ChatMessage* message, std::string text, nlohmann::json info) {
    insert(message, {ScreenLink, std::move(text), {}, std::move(info)});
}

// Cuts the line into text and face elements from left to right: "hi#哭ok" becomes the text "hi",
// the face "#哭" and the text "ok". An empty line still yields one text element, an empty one.
std::string handleSendMsg(std::string_view line) {
    ChatMessage message = chatMsgCreate();
    std::string_view rest = line;
    for (;;) {
        // The earliest token wins; at one start the first in panel order.
        std::size_t at = std::string_view::npos;
        std::string_view token;
        for (const auto& f : kFaces) {
            std::size_t pos = rest.find(f.token);
            // npos is the largest size_t, so a token that does not occur can never pass this test.
            // The strict comparison keeps the earlier table entry on a tie.
            if (pos < at) {
                at = pos;
                token = f.token;
            }
        }
        if (at == std::string_view::npos) {
            chatMsgInsertMsg(&message, std::string(rest));
            break;
        }
        // A token at the very start has no text before it, and no empty element is added for it.
        if (at > 0) chatMsgInsertMsg(&message, std::string(rest.substr(0, at)));
        chatMsgInsertFace(&message, std::string(token));
        rest.remove_prefix(at + token.size());
        // Without this stop, a line that ends in a face would get an empty text element after it.
        if (rest.empty()) break;
    }
    return tableToJson(message);
}

nlohmann::json toJson(const ChatElement& e) {
    json j{{"type", e.type}};
    switch (e.type) {
        case Text: j["str"] = e.str; break;
        case Face: j["faceId"] = e.faceId; break;
        case PlayerLink:
        case ScreenLink:
            j["str"] = e.str;
            // Links always carry an object, even when none was given, so a reader can look up keys
            // without checking for null.
            j["info"] = e.info.is_object() ? e.info : json::object();
            break;
        default:  // kinds we do not know show nothing; keep what they carried
            if (!e.str.empty()) j["str"] = e.str;
            if (!e.faceId.empty()) j["faceId"] = e.faceId;
            if (e.info.is_object()) j["info"] = e.info;
            break;
    }
    return j;
}

namespace {
json bodyToJson(const ChatBody& body) {
    json arr = json::array();
    for (const auto& e : body) arr.push_back(toJson(e));
    return arr;
}
}  // namespace

// Writes the whole message with its head fields, the form jsonToTable reads. The overload for a
// body writes only the array of elements, the form jsonToBody reads.
std::string tableToJson(const ChatMessage& message) {
    return dump(json{{"vip", message.vip}, {"icon", message.icon}, {"msg", bodyToJson(message.msg)}});
}

std::string tableToJson(const ChatBody& body) { return dump(bodyToJson(body)); }

std::optional<std::string> tableToJson(const std::optional<ChatMessage>& message) {
    // An absent message stays absent and is not written as the JSON word null.
    if (!message) return std::nullopt;
    return tableToJson(*message);
}

// Returns the reason for refusal, or nothing when the text may be parsed. The size is checked
// first, so the nesting scan only runs on text of bounded length; a text of exactly the maximum
// size passes.
std::optional<std::string> refusedChatText(std::string_view text) {
    if (text.size() > kMaxChatTextBytes) return fmt::format("{} bytes, longer than {}", text.size(), kMaxChatTextBytes);
    if (engine::jsonNestsDeeperThan(text, engine::kJsonMaxDepth))
        return fmt::format("nests deeper than {} levels", engine::kJsonMaxDepth);
    return std::nullopt;
}

// Absent input gives no message, and unreadable input gives the placeholder. A readable message
// whose elements were all skipped comes back with an empty body instead.
std::optional<ChatMessage> jsonToTable(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    if (auto why = refusedChatText(*text)) {
        engine::log().warn("chat: text refused ({}), shown as the placeholder", *why);
        return placeholderMessage();
    }
    // The shape test makes sure "msg" exists and is an array, which the unchecked access further
    // down relies on.
    json j = parseCarried(*text,
                          [](const json& v) { return v.is_object() && v.contains("msg") && v["msg"].is_array(); });
    if (j.is_discarded()) {
        reportUndecodable(*text, isJson(*text) ? Undecodable::MessageOtherJson : Undecodable::MessageNotJson);
        return placeholderMessage();
    }
    ChatMessage m;
    // A vip value that is not a whole number counts as 0; a missing one leaves the field's
    // default.
    if (auto it = j.find("vip"); it != j.end()) m.vip = wholeNumber(*it).value_or(0);
    m.icon = headIndexOf(j);
    m.msg = bodyFromJson(j["msg"]);
    return m;
}

ChatBody jsonToBody(std::string_view text) {
    if (auto why = refusedChatText(text)) {
        engine::log().warn("chat: body refused ({}), shown as the placeholder", *why);
        return placeholderMessage().msg;
    }
    // Follows the same steps as jsonToTable, but the outermost value must be the array of elements
    // itself, with no vip or icon around it.
    json j = parseCarried(text, [](const json& v) { return v.is_array(); });
    if (j.is_discarded()) {
        reportUndecodable(text, isJson(text) ? Undecodable::BodyOtherJson : Undecodable::BodyNotJson);
        return placeholderMessage().msg;
    }
    return bodyFromJson(j);
}

// Reads where a link leads; whatever cannot be read leaves the default target, which opens
// nothing. For screen links the first key present decides, in the order mail, plane, general,
// guildWanted, so an info with both "mail" and "plane" is a mail link.
LinkTarget linkTarget(const ChatElement& e) {
    LinkTarget t;
    if (!e.info.is_object()) return t;
    // Sets kind and id together, and only for a whole-number id. Callers must have checked that
    // the key exists, and can tell failure by the unchanged kind.
    auto take = [&](LinkTarget::Kind kind, const char* key) {
        auto id = wholeNumber(e.info[key]);
        if (!id) {
            engine::log().warn("chat: link {} has no whole-number id, it opens nothing", dump(e.info));
            return;
        }
        t.kind = kind;
        t.id = *id;
    };
    if (e.type == PlayerLink) {
        if (e.info.contains("playerid")) take(LinkTarget::Kind::Player, "playerid");
        return t;
    }
    if (e.type != ScreenLink) return t;
    if (e.info.contains("mail")) {
        take(LinkTarget::Kind::Mail, "mail");
    } else if (e.info.contains("plane")) {
        take(LinkTarget::Kind::Plane, "plane");
        // The id was unreadable, so there is no tank to look up.
        if (t.kind != LinkTarget::Kind::Plane) return t;
        // A peer's link opens a card of our own tables: its tank must be one of them, and its bonuses at
        // most nine finite numbers (the missing ones count as none).
        if (!GConfig::getTankProperty(t.id)) {
            engine::log().warn("chat: tank link names tank {}, which no data row has; no link", t.id);
            return LinkTarget{};
        }
        // A missing attrInc and an explicit null are treated alike: the link stays valid, without
        // bonuses.
        const json& inc = e.info.contains("attrInc") ? e.info["attrInc"] : json();
        if (inc.is_null()) return t;
        const bool fine = inc.is_array() && inc.size() <= 9 && std::all_of(inc.begin(), inc.end(), [](const json& v) {
                              return v.is_number() && std::isfinite(v.get<double>());
                          });
        if (!fine) {
            engine::log().warn("chat: tank link bonuses {} are not at most nine numbers; no link", dump(inc));
            return LinkTarget{};
        }
        // The braces zero the array first, so a list of two numbers fills two slots and leaves the
        // rest at 0. The size check above keeps the index in bounds.
        TankBonuses b{};
        for (std::size_t i = 0; i < inc.size(); ++i) b[i] = inc[i].get<double>();
        t.attrInc = b;
    } else if (e.info.contains("general")) {
        take(LinkTarget::Kind::General, "general");
    } else if (e.info.contains("guildWanted")) {
        take(LinkTarget::Kind::GuildWanted, "guildWanted");
    }
    return t;
}

void shareMailToWorld(std::int64_t mailId, const std::string& text) {
    shareMail(mdl::TalkChannelType::WORLDCHANNEL, mailId, text);
}
void shareMailToGuild(std::int64_t mailId, const std::string& text) {
    shareMail(mdl::TalkChannelType::GUILDCHANNEL, mailId, text);
}
void shareGeneralToWorld(std::int64_t generalId, const std::string& text) {
    shareLink(mdl::TalkChannelType::WORLDCHANNEL, text, json{{"general", generalId}});
}
void shareGeneralToGuild(std::int64_t generalId, const std::string& text) {
    shareLink(mdl::TalkChannelType::GUILDCHANNEL, text, json{{"general", generalId}});
}
void sharePlane2World(std::int64_t tankId, const std::string& text, const std::optional<TankBonuses>& attrInc) {
    sharePlane(mdl::TalkChannelType::WORLDCHANNEL, tankId, text, attrInc);
}
void sharePlane2Guild(std::int64_t tankId, const std::string& text, const std::optional<TankBonuses>& attrInc) {
    sharePlane(mdl::TalkChannelType::GUILDCHANNEL, tankId, text, attrInc);
}

void sendGuildWanted() {
    OwnLegion guild = hooks().ownGuild ? hooks().ownGuild() : OwnLegion{};
    // Having no legion, or legion id 0, is an ordinary case and ends without a log line; a legion
    // whose name is not known yet is logged below.
    if (!guild.guildId || *guild.guildId == 0) return;
    if (!guild.name) {
        engine::log().warn("chat: legion {} has no full information yet, recruiting post not sent", *guild.guildId);
        return;
    }
    shareLink(mdl::TalkChannelType::WORLDCHANNEL, TF(kGuildWantedText, {*guild.name}).text(),
              json{{"guildWanted", *guild.guildId}});
}

// Lays the elements out as pieces in body order and lists the links separately, each with the
// index of its piece.
ChatRichText createChatRichText(const ChatBody& body) {
    ChatRichText rt;
    for (const auto& e : body) {
        switch (e.type) {
            case Text: {
                RichPiece p;
                p.text = e.str;
                p.maxWidth = kLabelWidth;
                rt.pieces.push_back(std::move(p));
                break;
            }
            case Face: {
                auto image = faceImgs(e.faceId);
                if (!image) break;  // not a face of ours: takes no room
                RichPiece p;
                p.kind = RichPiece::Kind::Image;
                p.image = std::string(*image);
                rt.pieces.push_back(std::move(p));
                break;
            }
            case PlayerLink:
                // The link is recorded before its piece is pushed, so size() is the index that
                // piece will get: after one text piece, a link gets index 1. Swapping the two
                // lines would point it one piece too far.
                rt.links.push_back({rt.pieces.size(), e});
                rt.pieces.push_back(linkPiece(e, CLR::BLUE));
                break;
            case ScreenLink: {
                RichPiece p = linkPiece(e, CLR::GREEN);
                p.wrapWidth = kScreenLinkWrap;
                rt.links.push_back({rt.pieces.size(), e});
                rt.pieces.push_back(std::move(p));
                break;
            }
            default: break;
        }
    }
    return rt;
}

// Unreadable JSON still shows something here, since jsonToBody then returns the placeholder's text
// element.
ChatRichText createChatRichText(std::string_view bodyJson) { return createChatRichText(jsonToBody(bodyJson)); }

}  // namespace korvane::ChatHelper
