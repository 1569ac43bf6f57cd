// Mail: the mailbox of each account. The boxes' counts go out once the client has entered the game and
// ahead of every list, reading marks a mail read, an attachment is granted once (testserver/Rewards.cpp),
// sending delivers (to the player's own box when the player is among the receivers), deleting deletes; the
// name search and the map bookmarks serve the composer. A report the player shares can be fetched by its id
// from then on, as can the other players' shared reports the scenario names.
#include <algorithm>
#include <set>

#include "testserver/Battle.h"
#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

// The sets share no type, which lets boxOfType name one box per mail. Box 5 must hold the same
// types as isLegionWarReport in LegionWarMail.cpp (14 to 18), or its list and its count would
// disagree.
const std::set<int>& typesOf(int box) {
    static const std::map<int, std::set<int>> boxes{{1, {1, 12}},
                                                    {2, {3, 4, 5, 6, 7, 8, 9, 13, 20, 21, 22, 23, 24, 27}},
                                                    {3, {2, 19}},
                                                    {4, {10, 11}},
                                                    {5, {14, 15, 16, 17, 18}},
                                                    {8, {25, 26}}};
    // An unknown box gets this empty set, by which listRequest tells that there is no such box.
    // Both objects are static, so the returned reference stays valid.
    static const std::set<int> none;
    const auto it = boxes.find(box);
    return it == boxes.end() ? none : it->second;
}

// Searches the sets of typesOf in turn: type 19 gives box 3, type 12 gives box 1.
int boxOfType(int type) {
    // A box added to typesOf must be added here too, or its mails would count as having no box.
    for (int box : {1, 2, 3, 4, 5, 8})
        if (typesOf(box).contains(type)) return box;
    // 0 stands for a type that belongs to no box; fileMail stores such a mail without telling a
    // count.
    return 0;
}

// Decides whether a mail has something to claim, so it also decides whether the mail may be
// deleted (removable). A reward object with zero amounts and no items counts as no attachment.
bool hasReward(const json& mail) {
    // The keys are tested first because reading a missing key of a const json with [] is
    // undefined.
    if (!mail.contains("content") || !mail["content"].contains("reward")) return false;
    const json& r = mail["content"]["reward"];
    return num(r, "experience") > 0 || num(r, "silver") > 0 || num(r, "gold") > 0 || num(r, "energy") > 0 ||
           (r.contains("items") && !r["items"].empty());
}

// A list entry: the head fields, the title and the attachment mark. The rest of the content waits
// for mailDetail, when the mail is opened.
json mailBrief(const json& m) {
    json b = {{"mailId", num(m, "mailId")}, {"type", num(m, "type")}, {"subtype", num(m, "subtype")},
              {"status", num(m, "status")}, {"time", num(m, "time")}, {"hasReward", hasReward(m)}};
    if (m.contains("content") && m["content"].contains("title")) b["title"] = m["content"]["title"];
    for (const char* k : {"extraParam1", "extraParam2"})
        if (m.contains(k)) b[k] = m[k];
    crossWarMailBrief(m, b);  // the war battle mails' result
    return b;
}

json mailDetail(const json& m) {
    json d = {{"mailId", num(m, "mailId")},
              {"type", num(m, "type")},
              {"subtype", num(m, "subtype")},
              {"status", num(m, "status")},
              {"time", num(m, "time")}};
    if (m.contains("content")) d["content"] = m["content"];
    return d;
}

// Returns a pointer into the mailbox itself, so a status written through it changes the stored
// mail. It must not be used once mails are added or erased.
json* findMail(MailState& s, std::int64_t id) {
    const auto it = std::find_if(s.mails.begin(), s.mails.end(), [&](const json& m) { return num(m, "mailId") == id; });
    return it == s.mails.end() ? nullptr : &*it;
}

// Counts afresh from the stored mails instead of keeping running totals, so it has to be called
// after the change it reports. tellMailCount drops the message if the client already has these
// numbers.
void sendCount(Turn& t, int box) {
    int total = 0, unread = 0;
    for (const json& m : t.state.mail.mails)
        if (boxOfType(static_cast<int>(num(m, "type"))) == box) {
            ++total;
            if (num(m, "status") == 0) ++unread;
        }
    tellMailCount(t, box, total, unread);
}

// Box 5 goes through its own function, which stays silent for a player without a legion or such
// reports. Boxes 4 and 8 are not told here; their counts go out when one of their mails is filed,
// read or removed.
void sendCounts(Turn& t) {
    for (int box : {1, 2, 3}) sendCount(t, box);
    sendLegionWarMailCount(t);
}

// The display's mail badge shows the counts from the start, so a new session is told them all.
void enteredGame(Turn& t) {
    // The told counts outlast a session. Left in place, they would make tellMailCount take an
    // unchanged count as known and send a new client nothing.
    t.state.mail.told.clear();
    sendCounts(t);
}

void listRequest(const json& body, Turn& t) {
    // A request without a box number asks for box 1.
    const int box = static_cast<int>(bodyValue(body).value_or(1));
    if (typesOf(box).empty()) return t.refuse("C2S_MAIL_GET_LIST", "no such mail box");
    // The client picks its first tab by the counts, so those that changed go ahead of the list.
    sendCounts(t);
    json briefs = json::array();
    for (const json& m : t.state.mail.mails)
        if (typesOf(box).contains(static_cast<int>(num(m, "type")))) briefs.push_back(mailBrief(m));
    t.send("S2C_MAIL_LIST", {{"mailboxid", box}, {"mailBriefs", briefs}});
}

// Opening a mail is what marks it read. The status goes 0 unread, 1 read, 2 attachment claimed.
void infoRequest(const json& body, Turn& t) {
    json* m = bodyValue(body) ? findMail(t.state.mail, *bodyValue(body)) : nullptr;
    if (!m) return t.refuse("C2S_MAIL_GET_INFO", "no such mail");
    // Only an unread mail changes here; setting 1 on a claimed mail (2) would let its attachment
    // be claimed again.
    if (num(*m, "status") == 0) {
        (*m)["status"] = 1;
        sendCount(t, boxOfType(static_cast<int>(num(*m, "type"))));
    }
    t.send("S2C_MAIL_INFO", mailDetail(*m));
}

// Grants an attachment once: every check comes before the grant, and status 2 afterwards bars a
// second claim.
void rewardRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAIL_GET_REWARD";
    json* m = bodyValue(body) ? findMail(t.state.mail, *bodyValue(body)) : nullptr;
    if (!m) return t.refuse(name, "no such mail");
    if (!hasReward(*m)) return t.refuse(name, "the mail has no attachment");
    if (num(*m, "status") == 2) return t.refuse(name, "the attachment was claimed already");
    const std::vector<Reward> rewards = rewardsOfMail((*m)["content"]["reward"]);
    // Checked for all the equipment pieces together before anything is granted, so a refusal
    // leaves the attachment whole and claimable later.
    if (!equipmentFits(t.state, equipmentPieces(rewards))) return t.refuse(name, "the equipment storage is full");
    grantRewards(t, rewards);
    (*m)["status"] = 2;
    t.send("S2C_MAIL_GOTTEN", {{"value", num(*m, "mailId")}});
}

// A mail whose attachment waits is kept, as the client refuses to delete it too.
bool removable(const json& m) { return !hasReward(m) || num(m, "status") == 2; }

void removeMailRequest(const json& body, Turn& t) {
    const char* name = "C2S_MAIL_REMOVE";
    json* m = bodyValue(body) ? findMail(t.state.mail, *bodyValue(body)) : nullptr;
    if (!m) return t.refuse(name, "no such mail");
    if (!removable(*m)) return t.refuse(name, "the attachment is not claimed");
    // The id and the box are copied out now because the erase below ends the life of what m points
    // to.
    const std::int64_t id = num(*m, "mailId");
    const int box = boxOfType(static_cast<int>(num(*m, "type")));
    std::erase_if(t.state.mail.mails, [&](const json& one) { return num(one, "mailId") == id; });
    t.send("S2C_MAIL_REMOVE", {{"value", id}});
    // Comes after the erase so that the total no longer includes the removed mail.
    sendCount(t, box);
}

// Removes all mails of the given types, except those whose attachment still waits; these stay
// without a refusal.
void batchRemoveRequest(const json& body, Turn& t) {
    std::set<int> types;
    if (body.is_object() && body.contains("values"))
        for (const json& v : body["values"])
            if (v.is_number_integer()) types.insert(v.get<int>());
    if (types.empty()) return t.refuse("C2S_MAIL_BATCH_REMOVE", "no mail types");
    // Collects the touched boxes so each gets one count at the end: removing ten mails of types 3
    // and 4 sends ten removals but a single count for box 2.
    std::set<int> boxes;
    auto& mails = t.state.mail.mails;
    for (auto it = mails.begin(); it != mails.end();) {
        const int type = static_cast<int>(num(*it, "type"));
        if (types.contains(type) && removable(*it)) {
            // The id is read before the erase, and erase hands back the next mail, so the loop
            // does not advance by itself after a removal.
            t.send("S2C_MAIL_REMOVE", {{"value", num(*it, "mailId")}});
            boxes.insert(boxOfType(type));
            it = mails.erase(it);
        } else {
            ++it;
        }
    }
    // No box was touched, so no mail was removed; the plain acknowledgement still gives the
    // request an answer.
    if (boxes.empty()) t.send("S2C_ACK");
    for (int box : boxes) sendCount(t, box);
}

bool isReport(const json& m) {
    static const std::set<std::int64_t> reports{3, 4, 5, 6, 7, 10, 11, 14, 15};
    return reports.contains(num(m, "type"));
}

// Sharing only records the mail's id; the report stays in the mailbox and is looked up there when
// fetched. Sharing it twice changes nothing and is answered the same way.
void shareRequest(const json& body, Turn& t) {
    const char* name = "C2S_SHARE_MAIL_REPORT";
    json* m = bodyValue(body) ? findMail(t.state.mail, *bodyValue(body)) : nullptr;
    if (!m) return t.refuse(name, "no such mail");
    if (!isReport(*m)) return t.refuse(name, "only reports can be shared");
    t.state.mail.shared.insert(num(*m, "mailId"));
    t.send("S2C_MAIL_REPORT_SHARED", {{"value", num(*m, "mailId")}});
}

// Looks among the player's own mails first, where the id must have been shared and the mail must
// still exist, then among the scenario's shared reports. An own mail that was not shared does not
// stop the second search.
void sharedReportRequest(const json& body, Turn& t) {
    const char* name = "C2S_GET_SHARED_MAIL_REPORT";
    const auto id = bodyValue(body);
    if (!id) return t.refuse(name, "no mail id");
    MailState& s = t.state.mail;
    if (json* m = findMail(s, *id); m && s.shared.contains(*id))
        return t.send("S2C_SHARED_MAIL_REPORT_INFO", mailDetail(*m));
    for (const json& m : s.othersShared)
        if (num(m, "mailId") == *id) return t.send("S2C_SHARED_MAIL_REPORT_INFO", mailDetail(m));
    t.refuse(name, "no shared report " + std::to_string(*id));
}

// A scenario's report may ask for its battle ("battleResult": "sample"): it is fought from what the report tells
// of it (the sides' losses, tank counts and generals), ending as its result says. The result is the mail
// owner's: the attacker's in an attack report or a ladder attack, the defender's otherwise.
void fillSampleBattle(json& mail) {
    if (!mail.contains("content") || !mail["content"].contains("report")) return;
    // The mail types whose owner was the defending side.
    static const std::set<std::int64_t> defences{6, 7, 11, 15, 26};
    // The key names the kind of report. The loop variable is a reference, so the fought battle
    // replaces the "sample" mark in the mail itself.
    for (auto& [kind, report] : mail["content"]["report"].items()) {
        if (!report.is_object() || report.value("battleResult", json()) != "sample") continue;
        // A ladder report says by itself which side its owner took, attacking if it says nothing;
        // for the others the mail type decides.
        const bool ownerAttacks = kind == "pvpBattleReport" ? report.value("isAttacking", true)
                                                            : !defences.contains(num(mail, "type"));
        // Result 0 is a win for the owner, so the comparison is true when the attacker won. A
        // defence report with result 1 gives false == false: the owner defended and lost, hence
        // the attacker won.
        report["battleResult"] = reportBattle(report, ownerAttacks == (num(report, "result") == 0));
    }
}

// Gives the player the same shape as a roster entry, so the search can pass both through one
// filter.
json self(const MailState& s) { return {{"playerId", s.cid}, {"name", s.name}, {"inGame", true}}; }

void searchRequest(const json& body, Turn& t) {
    const std::string name = body.is_object() ? body.value("name", std::string()) : std::string();
    const bool exact = body.is_object() && body.value("isExactMatch", false);
    const MailState& s = t.state.mail;
    json found = json::array();
    // An exact search compares whole names; otherwise any name containing the text matches, upper
    // and lower case kept apart. An empty text finds nobody in the loose search instead of
    // everybody.
    auto take = [&](const json& p) {
        const std::string n = p.value("name", std::string());
        if (!(exact ? n == name : !name.empty() && n.find(name) != std::string::npos)) return;
        // The roster's entries carry the world map's fields as well; a search result has only its own.
        json r = json::object();
        for (const char* k : {"playerId", "name", "level", "photo", "guildName", "inGame"})
            if (p.contains(k)) r[k] = p[k];
        found.push_back(r);
    };
    if (!s.name.empty()) take(self(s));
    for (const json& p : s.players) take(p);
    t.send("S2C_SEARCH_PLAYER_BY_NAME", {{"players", found}});
}

// Checks all receivers before storing anything, so a refused mail leaves no copy with some of
// them.
void sendMailRequest(const json& body, Turn& t) {
    const char* name = "C2S_SEND_MAIL";
    MailState& s = t.state.mail;
    std::vector<int> receipts;
    if (body.is_object() && body.contains("receipts"))
        for (const json& r : body["receipts"])
            if (r.is_number_integer()) receipts.push_back(r.get<int>());
    if (receipts.empty()) return t.refuse(name, "no receivers");
    // The limit counts entries, so a receiver named twice counts twice, and gets two copies.
    if (receipts.size() > 6) return t.refuse(name, "more than six receivers");
    for (int id : receipts) {
        const bool known = id == s.cid || std::any_of(s.players.begin(), s.players.end(),
                                                      [&](const json& p) { return num(p, "playerId") == id; });
        if (!known) return t.refuse(name, "no player " + std::to_string(id));
    }
    // The body is surely an object by now, since receivers were found in it; value() would throw
    // on anything else.
    const std::string title = body.value("title", std::string()), text = body.value("description", std::string());
    s.sent.push_back({{"title", title}, {"description", text}, {"receipts", receipts}});
    // Type 12 belongs to box 1, which is why the count for box 1 goes out below.
    json mail = {{"type", 12},
                 {"subtype", 0},
                 {"status", 0},
                 {"time", t.nowMs},
                 {"extraParam2", s.name},
                 {"content",
                  {{"title", title},
                   {"description", text},
                   {"report", {{"userSenderInfo", {{"senderId", s.cid}, {"senderName", s.name}}}}}}}};
    bool toSelf = false;
    for (int id : receipts) {
        json one = mail;
        // Each copy takes its own id from the one counter, whichever mailbox it goes to.
        one["mailId"] = s.nextId++;
        if (id == s.cid) {
            s.mails.push_back(std::move(one));
            toSelf = true;
        } else {
            s.delivered[id].push_back(std::move(one));
        }
    }
    // A copy to oneself raises the total of box 1, so tellMailCount has a change to send and that
    // message is the answer; otherwise an acknowledgement is needed.
    if (toSelf) sendCount(t, 1);
    else t.send("S2C_ACK");
}

void favoritesRequest(const json&, Turn& t) { t.send("S2C_FAVORITE_LIST", {{"favorites", t.state.mail.favorites}}); }

}  // namespace

// Sends a box's count only if it differs from the last one told. With 3 mails and 1 unread told,
// another 3 and 1 is silent, while 3 and 0 after reading goes out. The first count of a box is
// sent even if it is zero.
void tellMailCount(Turn& t, int box, int total, int unread) {
    auto [it, fresh] = t.state.mail.told.try_emplace(box, total, unread);
    if (!fresh && it->second == std::pair{total, unread}) return;
    it->second = {total, unread};
    t.send("S2C_MAIL_NUM_CHANGE", {{"mailboxid", box}, {"totalNum", total}, {"unreadNum", unread}});
}

// Puts a new mail into the player's own box, gives it its id and tells the new count; the caller
// leaves the id out.
void fileMail(Turn& t, json mail) {
    MailState& s = t.state.mail;
    mail["mailId"] = s.nextId++;
    // Read before the mail is moved into the list, as a moved json no longer has its fields.
    const int box = boxOfType(static_cast<int>(num(mail, "type")));
    s.mails.push_back(std::move(mail));
    if (box == 5) sendLegionWarMailCount(t);
    else if (box != 0) sendCount(t, box);
}

// Leaves a mail for another player. The id comes from the same counter as the player's own mails,
// and no count is sent because this mailbox does not change. An id of zero or less names no
// player, and the mail is dropped.
void deliverMail(PlayerState& state, std::int64_t playerId, json mail) {
    if (playerId <= 0) return;
    mail["mailId"] = state.mail.nextId++;
    state.mail.delivered[static_cast<int>(playerId)].push_back(std::move(mail));
}

void seedMail(PlayerState& state, const json& mailbox, const json& c) {
    MailState& s = state.mail;
    // Set even if the scenario has no mailbox, since sending and searching need the player's own
    // id and name.
    s.cid = static_cast<int>(num(c, "cid"));
    s.name = c.value("name", std::string());
    if (!mailbox.is_object()) return;
    for (const json& m : mailbox.value("mails", json::array())) {
        json one = m;
        // A mail without an id takes the next free one, and the counter then moves past each id it
        // meets: after a mail 40, with the counter no higher than 41, an unnumbered mail becomes
        // 41 and the next 42.
        one["mailId"] = num(m, "mailId") ? num(m, "mailId") : s.nextId;
        s.nextId = std::max(s.nextId, num(one, "mailId") + 1);
        fillSampleBattle(one);
        s.mails.push_back(std::move(one));
    }
    // These belong to other players, so they are kept apart from the mailbox: they are not listed
    // or counted, only found by sharedReportRequest.
    for (const json& m : mailbox.value("sharedReports", json::array())) {
        json one = m;
        fillSampleBattle(one);
        s.othersShared.push_back(std::move(one));
    }
    for (const json& p : mailbox.value("players", json::array())) s.players.push_back(p);
    for (const json& f : mailbox.value("favorites", json::array())) s.favorites.push_back(f);
}

// The enter-game hook is registered with the requests because the counts must reach the client
// before it asks for a list.
void registerMail(AreaHandlers& table) {
    table.on("C2S_MAIL_GET_LIST", listRequest);
    table.on("C2S_MAIL_GET_INFO", infoRequest);
    table.on("C2S_MAIL_GET_REWARD", rewardRequest);
    table.on("C2S_MAIL_REMOVE", removeMailRequest);
    table.on("C2S_MAIL_BATCH_REMOVE", batchRemoveRequest);
    table.on("C2S_SEARCH_PLAYER_BY_NAME", searchRequest);
    table.on("C2S_SEND_MAIL", sendMailRequest);
    table.on("C2S_GET_FAVORITES", favoritesRequest);
    table.on("C2S_SHARE_MAIL_REPORT", shareRequest);
    table.on("C2S_GET_SHARED_MAIL_REPORT", sharedReportRequest);
    table.onEnterGame(enteredGame);
}

}  // namespace testserver
