#pragma once
// The chat message format. Every chat message travels as the JSON text {"vip", "icon", "msg": [element]}
// in the `msg` field of the talk messages; this is the one place that builds and reads it: typed lines with
// their faces, links to players and screens, the share operations that post links, and the description of
// a message body as rich text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/app/ColorConfig.h"

namespace korvane::ChatHelper {

// Element kinds by their "type" number.
enum ElementType : int { Text = 0, Face = 1, PlayerLink = 2, ScreenLink = 3 };

struct ChatElement {
    int type = Text;
    std::string str;      // text and links: what is shown
    std::string faceId;   // faces: the token as typed, e.g. "#笑"
    nlohmann::json info;  // links: the link's record ({"playerid"}, {"mail"}, ...); null otherwise
    bool operator==(const ChatElement&) const = default;
};
using ChatBody = std::vector<ChatElement>;

// Head indexes 0 to 9 have images; anything else a peer puts in "icon" shows the default head.
inline constexpr int kHeadIndexCount = 10;
inline constexpr int kDefaultHead = 0;

struct ChatMessage {
    std::int64_t vip = 0;
    int icon = kDefaultHead;  // always a head index
    ChatBody msg;
    bool operator==(const ChatMessage&) const = default;
};

// What every text that cannot be read shows: icon 0, vip 0, one text element "*****".
ChatMessage placeholderMessage();
inline constexpr std::string_view kPlaceholderText = "*****";

// ---- faces ----
struct FaceInfo {
    std::string_view token;   // typed and carried
    std::string_view button;  // its button in the chat window's face panel
    std::string_view image;   // sprite frame
};
inline constexpr std::size_t kFaceCount = 21;
// In the order of the face panel. No token is the beginning of another.
const std::array<FaceInfo, kFaceCount>& faceNames();
// The image of a token (the face-image table); nothing for a token that is not a face.
std::optional<std::string_view> faceImgs(std::string_view token);

// ---- services the chat format calls; the start-up code wires them, tests replace them ----
struct Sender {
    std::int64_t vip = 0;  // VIP level now
    int icon = 0;          // own head index, without decoration
};
struct OwnLegion {
    std::optional<std::int64_t> guildId;  // absent or 0: not in a legion
    std::optional<std::string> name;      // the legion's name from its full information, once loaded
};
struct Hooks {
    std::function<void(const std::string& message)> logInformation2Server;  // default: a log line
    std::function<Sender()> sender;                                         // default: vip 0, head 0
    std::function<OwnLegion()> ownGuild;                                    // default: no legion
    // Default for both senders: a log line, nothing sent.
    std::function<void(int channelType, const std::string& chatMsg, int targetPlayerId)> sendC2STalk;
    std::function<void(std::int64_t mailId)> sendC2SShareMailReport;
};
Hooks& hooks();
void resetHooks();  // back to the defaults (tests, game reset)

// ---- building ----
// A message with the sender's "vip" and "icon" as they are now and an empty body.
ChatMessage chatMsgCreate();
// Append an element of type 0, 1, 2 or 3; with no message they do nothing.
void chatMsgInsertMsg(ChatMessage* message, std::string text);
void chatMsgInsertFace(ChatMessage* message, std::string token);
void chatMsgInsertLinkToPlayer(ChatMessage* message, std::string text, nlohmann::json info);
void chatMsgInsertLinkToLayer(ChatMessage* message, std::string text, nlohmann::json info);

// The JSON text of a typed line: a new message whose body is the line split into text and face elements.
std::string handleSendMsg(std::string_view line);

// ---- JSON text ----
// Always written by the JSON library; text that is not valid UTF-8 is carried with replacement characters.
std::string tableToJson(const ChatMessage& message);
std::string tableToJson(const ChatBody& body);
std::optional<std::string> tableToJson(const std::optional<ChatMessage>& message);  // nothing for nothing
nlohmann::json toJson(const ChatElement& element);

// The longest chat text carried (bytes of its JSON text): typed lines are far shorter.
inline constexpr std::size_t kMaxChatTextBytes = 8192;
// Why a received chat text is dropped before anything reads it (too long, or nesting deeper than the
// JSON limit); nothing when it may be read.
std::optional<std::string> refusedChatText(std::string_view text);

// Reads a carried text: first as received, then (texts of older writers) with every backslash removed.
// A text that still does not read as an object with a "msg" array posts "can not decode json:" and the
// text through logInformation2Server (once per kind: message or body, not JSON or JSON of another shape, until
// resetHooks()) and gives the placeholder message, as does a refused text (without the report). Nothing for
// nothing.
std::optional<ChatMessage> jsonToTable(std::optional<std::string_view> text);
// The same rule for the JSON text of a body (an element array); the placeholder's body when unreadable.
ChatBody jsonToBody(std::string_view text);

// ---- links ----
struct LinkTarget {
    enum class Kind { None, Player, Mail, Plane, General, GuildWanted };
    Kind kind = Kind::None;
    std::int64_t id = 0;
    std::optional<std::array<double, 9>> attrInc;  // tank links: the sharer's nine bonus values
};
// What a tap on a link element opens: player links by "playerid"; screen links by the first key present of
// "mail", "plane", "general", "guildWanted". None for other elements and for an id that is no whole number.
LinkTarget linkTarget(const ChatElement& element);

// ---- share operations: one screen link posted to the world or legion channel ----
using TankBonuses = std::array<double, 9>;  // atk%, hp%, load, hit, dodge, crit, deCrit, spear, armor
void shareMailToWorld(std::int64_t mailId, const std::string& text);
void shareMailToGuild(std::int64_t mailId, const std::string& text);
void shareGeneralToWorld(std::int64_t generalId, const std::string& text);
void shareGeneralToGuild(std::int64_t generalId, const std::string& text);
void sharePlane2World(std::int64_t tankId, const std::string& text, const std::optional<TankBonuses>& attrInc = {});
void sharePlane2Guild(std::int64_t tankId, const std::string& text, const std::optional<TankBonuses>& attrInc = {});
// Recruiting post of the own legion (text 9757); outside a legion it sends nothing.
void sendGuildWanted();

// ---- rich text ----
// A body as the pieces of a rich-text node, for the widget layer to lay out: the node keeps a fixed size
// of 450 x 400, lays its pieces from the top-left corner and wraps lines at 450.
struct RichPiece {
    enum class Kind { Label, Image, Link };
    Kind kind = Kind::Label;
    std::string text;   // labels and links
    std::string image;  // faces: the sprite frame
    std::string_view font = "Helvetica";
    int fontSize = 24;
    Rgb color = CLR::WHITE;
    float maxWidth = 0;         // labels: wider text wraps inside this width
    float wrapWidth = 0;        // screen links: the text is wrapped to lines of this width first
    float underlineHeight = 0;  // links: a strip along the bottom in the link's colour
};
struct LinkRecord {
    std::size_t btn = 0;  // index of the link's piece
    ChatElement msg;      // the element itself
};
struct ChatRichText {
    static constexpr float kWidth = 450;
    static constexpr float kHeight = 400;
    std::vector<RichPiece> pieces;
    std::vector<LinkRecord> links;  // in element order; taps are the caller's to handle
};
ChatRichText createChatRichText(const ChatBody& body);
ChatRichText createChatRichText(std::string_view bodyJson);

}  // namespace korvane::ChatHelper
