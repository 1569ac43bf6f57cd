/*
 * Pure functions behind the legion pages, working on plain values and protobuf copies, with no
 * view or shared state touched. The builders turn members and ranking entries into ordered rows,
 * counts and text. The refusal functions return the id of the text to show, or 0 when the request
 * may go out, and test their conditions in a fixed order, so the first failing one decides the
 * message. Rank comparisons lean on the numbers in kRanks, where a higher number is a higher rank.
 */
#include "src/features/legion/LegionInfoRules.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/commander/CommanderRules.h"

namespace korvane::legion {

namespace {

// These must stay equal to the two highest ranks in kRanks, since the button and refusal rules
// below compare against them.
constexpr int kLeader = 100, kSeniorCommander = 6;
// An offline value doubles as a state: 0 is no time known, 1 is online, and above 10 is a real
// time in milliseconds.
constexpr std::int64_t kOnlineNow = 1, kNoTimeKnown = 0, kFirstTime = 10;

// A whole number of the field, or absent when the field holds anything else.
std::optional<std::int64_t> parse(std::string_view text) {
    std::int64_t v = 0;
    if (text.empty()) return std::nullopt;
    const auto* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    // The second test refuses trailing characters, so "12a" is absent and not 12. A number too
    // large for 64 bits fails the first test, and a leading space or plus sign is refused too.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace

int rankNameText(int rank) {
    for (const auto& r : kRanks)
        if (r.rank == rank) return r.nameText;
    return 0;
}

// Relies on kRanks running from the highest rank down with the uncapped one last, because that one
// gets what the ranks before it leave. The members counted are subtracted, not the caps: with a
// hall of 50 and 1, 2, 3 and 5 members above, the last cap is 39.
std::array<RankCount, 5> rankCounts(const std::map<int, int>& membersByRank, int hallCap) {
    std::array<RankCount, 5> out{};
    int higher = 0;
    for (std::size_t i = 0; i < kRanks.size(); ++i) {
        const auto it = membersByRank.find(kRanks[i].rank);
        out[i].count = it == membersByRank.end() ? 0 : it->second;
        if (kRanks[i].cap > 0) {
            out[i].cap = kRanks[i].cap;
            higher += out[i].count;
        } else {
            out[i].cap = hallCap - higher;
        }
    }
    return out;
}

std::string joinConditionText(std::int64_t reqLevel, std::int64_t reqPower) {
    std::string line;
    if (reqLevel > 0) line = UtilTools::levelText(reqLevel);
    if (reqPower > 0) {
        // The comma goes in only after a level part, so a power condition alone starts the line.
        if (!line.empty()) line += ",";
        line += TT(txt::dialogs::Power).text() + ":" + UtilTools::resFormat(static_cast<double>(reqPower));
    }
    return line.empty() ? TT(txt::legioninfo::NoneText).text() : line;
}

std::vector<MemberRowPtr> memberRows(const google::protobuf::RepeatedPtrField<proto::GuildMemberProto>& members,
                                     int ownerId, bool byPower) {
    std::vector<MemberRowPtr> rows;
    rows.reserve(static_cast<std::size_t>(members.size()));
    for (const auto& m : members) {
        auto row = std::make_shared<MemberRow>();
        row->member = m;
        row->ownerId = ownerId;
        rows.push_back(std::move(row));
    }
    const auto key = [byPower](const MemberRowPtr& r) {
        return byPower ? r->member.playerpower() : std::int64_t{r->member.contribution()};
    };
    // The stable sort keeps members with equal keys in the order of the record, so rows don't swap
    // places between rebuilds.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
    // Numbering comes before the leader is moved, so the leader keeps the true place. A leader
    // third by power gives rows numbered 3, 1, 2, 4.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->position = static_cast<int>(i) + 1;
    const auto leader = std::find_if(rows.begin(), rows.end(),
                                     [ownerId](const auto& r) { return r->member.playerid() == ownerId; });
    // Rotating this one-row range shifts the rows before it down by one and keeps their order.
    // Without a member of that owner id the sorted order stands.
    if (leader != rows.end()) std::rotate(rows.begin(), leader, leader + 1);
    return rows;
}

// The own entry is taken only from self. Dropping the own id from the gathered entries prevents a
// second row when the ranking reply also lists it.
std::vector<proto::GuildRankEntryProto> rankingRows(const std::vector<proto::GuildRankEntryProto>& gathered,
                                                    const proto::GuildRankEntryProto* self, int ownGuildId) {
    std::vector<proto::GuildRankEntryProto> rows;
    if (self) rows.push_back(*self);
    for (const auto& e : gathered)
        if (e.guildinfo().guildid() != ownGuildId) rows.push_back(e);
    return rows;
}

CardButtons cardButtons(bool ownCard, std::optional<int> own, std::optional<int> target, bool targetIsLeader) {
    CardButtons b;
    if (ownCard) {
        b.quit = true;
        return b;
    }
    b.mail = b.chat = true;
    b.takeOver = targetIsLeader;
    // Without an own rank no rank can be compared, so only mail, chat and a possible takeover
    // remain.
    if (!own) return b;
    b.kick = *own == kLeader || *own == kSeniorCommander;
    b.transfer = *own == kLeader;
    if (target) {
        // The leader is offered this at any target rank, and promoteRefusal then turns down rank 6
        // at the tap. Below the leader, 6 may promote 2 or 0, and 4 only 0.
        b.promote = *own == kLeader || *target <= *own - 4;
        b.demote = *target > 0 && *target < *own;
    }
    return b;
}

int promoteRefusal(int own, int target) {
    if (own == kLeader) return target < kSeniorCommander ? 0 : txt::legioninfo::RankNotAllow;
    // Ranks up to 6 lie two apart, so this asks for a target at least two steps lower, matching
    // cardButtons: own 6 with target 2 passes, target 4 is refused.
    return target + 2 < own ? 0 : txt::legioninfo::RankNotAllow;
}

int demoteRefusal(std::optional<int> own, int target) {
    if (!own) return -1;
    if (target == 0) return txt::legioninfo::MemberAlreadyLowestRank;
    return target < *own ? 0 : txt::legioninfo::RankNotAllow;
}

int kickRefusal(int target) { return target < kSeniorCommander ? 0 : txt::legioninfo::CommanderCannotRemoved; }

int quitRefusal(bool troopsMoving, bool isLeader, int memberCount) {
    if (troopsMoving) return txt::legioninfo::CallTroopsHomeLeaving;
    // A leader who is the last member may quit, as nobody is left to take over.
    if (isLeader && memberCount > 1) return txt::legioninfo::HandLeadershipAnotherMember;
    return 0;
}

TakeOver takeOverStep(std::int64_t leaderOffline, bool canReplace) {
    if (leaderOffline > kFirstTime) return canReplace ? TakeOver::Price : TakeOver::Wait;
    if (leaderOffline == kOnlineNow) return TakeOver::Online;
    if (leaderOffline == kNoTimeKnown) return TakeOver::Price;
    // Values from 2 to 10 and negative ones are neither a state nor a time.
    return TakeOver::Nothing;
}

int takeOverPriceRefusal(std::int64_t gold) { return gold < kTakeOverGold ? 9954 : 0; }

std::string onlineStateText(std::int64_t lastOffline, double serverTime) {
    if (lastOffline == kNoTimeKnown) return TT(txt::legioninfo::Offline).text();
    if (lastOffline == kOnlineNow) return TT(txt::social::Online).text();
    return TT(txt::social::Offline).text() +
           UtilTools::formatTime(serverTime - static_cast<double>(lastOffline) / 1000.0);
}

std::int64_t fieldNumber(std::string_view text) { return parse(text).value_or(0); }

int editRefusal(const EditForm& form) {
    if (!form.free && !form.approve) return txt::legioninfo::ChooseJoinWay;
    // An unticked field isn't checked, so leftover text in it can't block saving.
    if (form.levelTicked) {
        const auto level = parse(form.level);
        if (!level || *level < 0 || *level > kJoinLevelMax) return txt::legioninfo::LevelMustNumber0;
    }
    if (form.powerTicked) {
        const auto power = parse(form.power);
        if (!power || *power < 0 || *power > std::numeric_limits<std::int32_t>::max())
            return txt::legioninfo::PowerMustNumber0;
    }
    const auto chars = commander::codePoints(form.notice);
    // The limit counts code points, not bytes, and a notice that yields no count is refused as
    // well.
    if (!chars || *chars > static_cast<std::size_t>(kNoticeMaxChars)) return txt::legioninfo::NoticeHold150Characters;
    return 0;
}

bool renameLengthOk(std::string_view name) {
    const auto chars = commander::codePoints(name);
    return chars && *chars >= 1 && *chars <= static_cast<std::size_t>(kLegionNameMaxChars);
}

int renameRefusal(bool isLeader, int items, std::string_view name, bool banned) {
    if (!isLeader) return txt::legioninfo::OnlyLeaderRenameLegion;
    if (items < 1) return txt::legioninfo::NeedLegionRenameCard;
    if (!renameLengthOk(name)) return txt::legioninfo::NameMust110;
    if (banned) return txt::legioninfo::NameHoldsWordNot;
    return 0;
}

void settleApprovals(std::vector<Approval>& entries, const std::set<int>& stillListed) {
    // Only entries with a pending mark change, so one that vanished from the list without the
    // leader's action keeps None, and settled entries survive repeated calls.
    for (auto& e : entries) {
        if (stillListed.count(e.request.playerid())) continue;
        if (e.mark == ApprovalMark::AcceptPending) e.mark = ApprovalMark::Accepted;
        else if (e.mark == ApprovalMark::DenyPending) e.mark = ApprovalMark::Denied;
    }
}

}  // namespace korvane::legion
