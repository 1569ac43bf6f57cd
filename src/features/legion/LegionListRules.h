#pragma once
// The node-free rules of the legion list, the creation form and another legion's card: the checks before a
// request goes out and the texts they show.
#include <cstdint>
#include <optional>
#include <string>

#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::legion {

// A player may found or join a legion only this long after leaving the last one.
inline constexpr std::int64_t kRejoinWaitSeconds = 600;
inline constexpr int kCreateLevel = 12;
inline constexpr std::int64_t kCreateGold = 50, kCreateResource = 400000;
inline constexpr int kRankingPage = 10;

// A refusal: the notice's text id and, for the waits, the minutes it shows.
struct Refusal {
    int text = 0;
    std::optional<std::int64_t> minutes;
};

// Whole minutes still to wait (rounded up), or none when the wait is over. `nowSeconds` is the server time,
// `lastQuitMs` the record's lastQuitGuildTime (0: never left).
std::optional<std::int64_t> rejoinWaitMinutes(std::int64_t nowSeconds, std::int64_t lastQuitMs);

struct CreateForm {
    int playerLevel = 0;
    std::string name;
    bool nameMarked = false;            // the last banned-word check found a word
    std::optional<int> joinType = 0;    // 0 free, 1 approve
    std::optional<int> createType = 0;  // 0 gold, 1 resources
    std::int64_t nowSeconds = 0, lastQuitMs = 0;
};
// The first rule the form breaks, in the page's order; none when the request may go out.
std::optional<Refusal> createRefusal(const CreateForm& form);

// The join conditions a legion's card shows.
std::string joinConditionsText(const proto::GuildBriefInfoProto& legion);

struct JoinCheck {
    int playerLevel = 0;
    std::int64_t playerPower = 0;
    std::int64_t nowSeconds = 0, lastQuitMs = 0;
};
std::optional<Refusal> joinRefusal(const JoinCheck& player, const proto::GuildBriefInfoProto& legion);

// The text of a refusal, its minutes filled in.
std::string refusalText(const Refusal& r);

}  // namespace korvane::legion
