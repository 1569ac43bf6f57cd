#pragma once
// The node-free rules of the own legion's pages: the join condition line, the member tabs' order, the
// ranking rows, what the member card offers and refuses, the privilege counts, and the checks the rules
// editor and the rename make before they send. The server decides every operation; these rules only
// keep the client from offering or sending what the ranks forbid.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"

namespace korvane::legion {

inline constexpr int kRenameItemId = 9117;
inline constexpr int kNoticeMaxChars = 150;
inline constexpr int kJoinLevelMax = 70;
inline constexpr int kLegionNameMaxChars = 10;
inline constexpr int kTakeOverGold = 100;

// The ranks from the highest down, with their names on screen and their caps (0: the rest of the hall).
struct RankInfo {
    int rank, nameText, cap;
};
inline constexpr std::array<RankInfo, 5> kRanks{{{100, txt::legioninfo::Leader2, 1},
                                                 {6, txt::legioninfo::SeniorCommander, 2},
                                                 {4, txt::legioninfo::JuniorCommander, 4},
                                                 {2, txt::legioninfo::SeniorSoldier, 10},
                                                 {0, txt::legioninfo::JuniorSoldier, 0}}};
// The name text of a rank; 0 for a value that is no rank.
int rankNameText(int rank);

// What each rank may do: one row per privilege, one flag per rank of kRanks.
struct Privilege {
    const char* key;
    int label;
    std::array<bool, 5> holds;
};
inline constexpr std::array<Privilege, 7> kPrivileges{{
    {"TRA_LEAD", txt::legioninfo::TransferPresident, {true, false, false, false, false}},
    {"REM_GUILD", txt::legioninfo::DisbandLegion, {true, false, false, false, false}},
    {"DIS_ITEM", txt::legioninfo::DistributeItems, {true, false, false, false, false}},
    {"MOD_NOTI", txt::legioninfo::EditNotice, {true, false, false, false, false}},
    {"INC_RANK", txt::legioninfo::PromoteRank, {true, true, true, false, false}},
    {"DEC_RANK", txt::legioninfo::DemoteRank, {true, true, true, false, false}},
    {"KICK", txt::legioninfo::KickMember, {true, true, false, false, false}},
}};
// The count and cap of each rank of kRanks: the members by rank against the hall's member cap.
struct RankCount {
    int count, cap;
};
std::array<RankCount, 5> rankCounts(const std::map<int, int>& membersByRank, int hallCap);

// "Lv.N", the power condition, both joined by ",", or text 9340 for none.
std::string joinConditionText(std::int64_t reqLevel, std::int64_t reqPower);

// One row of a member tab: a copy of the member, its position in the tab's order and the leader's id then.
struct MemberRow {
    proto::GuildMemberProto member;
    int position = 0;
    int ownerId = 0;
};
using MemberRowPtr = std::shared_ptr<MemberRow>;
// The members sorted by power (or contribution), highest first, numbered from 1, the leader's row on top
// with its own number.
std::vector<MemberRowPtr> memberRows(const google::protobuf::RepeatedPtrField<proto::GuildMemberProto>& members,
                                     int ownerId, bool byPower);

// The ranking tab's rows: the own legion's entry first, then every entry gathered, without the own legion.
std::vector<proto::GuildRankEntryProto> rankingRows(const std::vector<proto::GuildRankEntryProto>& gathered,
                                                    const proto::GuildRankEntryProto* self, int ownGuildId);

// The member card's buttons. `own`: the player's rank, absent when the player is not in the record;
// `target`: the card member's rank, absent when the member is not in the record.
struct CardButtons {
    bool mail = false, chat = false, quit = false, kick = false, promote = false, demote = false, transfer = false,
         takeOver = false;
};
CardButtons cardButtons(bool ownCard, std::optional<int> own, std::optional<int> target, bool targetIsLeader);

// Refusal texts at the tap, 0 when the request may go out.
int promoteRefusal(int own, int target);
// -1: nothing happens (the player is not in the record).
int demoteRefusal(std::optional<int> own, int target);
// 0: ask to confirm with text 1777.
int kickRefusal(int target);

// Quitting from the page (troops on the move refuse) or from the own card (they do not):
// 0 means the confirm box of text 1718.
int quitRefusal(bool troopsMoving, bool isLeader, int memberCount);

// Taking over from the leader, by the leader's offline value L.
enum class TakeOver { Nothing, Wait, Online, Price };
TakeOver takeOverStep(std::int64_t leaderOffline, bool canReplace);
// The price step: 9954 without the gold, else 0 (the confirm box of text 9955).
int takeOverPriceRefusal(std::int64_t gold);

// The card's online state: 9949 for 0, 1715 for 1, else 1716 and the time since then.
std::string onlineStateText(std::int64_t lastOffline, double serverTime);

// The rules editor's checks in order: 1794 (no join way, a message box), 9979 level, 9980 power,
// 9981 notice; 0 when it may save. A power above the 32-bit range is refused, since the request carries it
// in 32 bits.
struct EditForm {
    bool free = false, approve = false;
    bool levelTicked = false, powerTicked = false;
    std::string level, power, notice;
};
int editRefusal(const EditForm& form);
// A field as a number; 0 when empty or not a number.
std::int64_t fieldNumber(std::string_view text);

// The rename's checks in order: 22006 not the leader, 22007 no rename item, 22008 length, 22009 banned.
int renameRefusal(bool isLeader, int items, std::string_view name, bool banned);
// Whether a name of a valid length is worth the banned-word check.
bool renameLengthOk(std::string_view name);

// The approvals popup's own copy of the requests, with what the leader did to each.
enum class ApprovalMark { None, AcceptPending, DenyPending, Accepted, Denied };
struct Approval {
    proto::GuildJoinRequestProto request;
    ApprovalMark mark = ApprovalMark::None;
};
// A pending entry whose player is no longer listed becomes accepted or denied; the rest keep their marks.
void settleApprovals(std::vector<Approval>& entries, const std::set<int>& stillListed);

}  // namespace korvane::legion
