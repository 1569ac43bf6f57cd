// Sign-in gifts and the growth fund: the consecutive gift of a reached day (once each), the cumulative reward of
// the first unclaimed day, the growth fund bought once for 988 gold at VIP 2 or above, and its gold for each
// listed command-centre level reached (once each). The updated sign-in block goes out before the claim's own
// message, as the client's screens read the block on that message. An enter-game on a later server day counts as
// a sign-in.
#include <algorithm>
#include <optional>

#include "testserver/GameState.h"
#include "testserver/Rewards.h"

namespace testserver {
namespace {

using nlohmann::json;

constexpr int kFundPrice = 988, kFundVip = 2;
constexpr int kFlagBits = 31;  // days a claim flag can carry

std::optional<int> intValueSignIn(const json& body) {
    if (!body.is_object() || !body.contains("value") || !body["value"].is_number_integer()) return std::nullopt;
    return body["value"].get<int>();
}

// Gold, experience, energy and items of a sign-in row. The calendars show a row's experience as rank
// experience, and so it is granted.
std::vector<Reward> rewardsOfRow(const json& row) {
    using K = Reward::Kind;
    std::vector<Reward> out;
    if (const auto gold = num(row, "gold"); gold > 0) out.push_back({K::Gold, 0, gold});
    if (const auto exp = num(row, "experience"); exp > 0) out.push_back({K::Prestige, 0, exp});
    if (const auto energy = num(row, "energy"); energy > 0) out.push_back({K::Energy, 0, energy});
    if (row.contains("items") && row["items"].is_array())
        for (const json& item : row["items"])
            if (const auto id = num(item, "itemId"), count = num(item, "num"); id > 0 && count > 0)
                out.push_back({K::Item, static_cast<int>(id), count});
    return out;
}

json block(const SignInState& s) {
    return {{"consecutiveNum", s.consecutiveNum},
            {"consecutiveReceiveFlag", s.consecutiveFlag},
            {"cumulativeNum", s.cumulativeNum},
            {"cumulativeRewardNum", s.cumulativeRewardNum}};
}

json fund(const SignInState& s) { return {{"buyGrowthFundTime", s.fundBoughtMs}, {"growthFundGotten", s.fundClaimed}}; }

void claimConsecutive(const json& body, Turn& t) {
    const char* name = "C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD";
    SignInState& s = t.state.signIn;
    const auto day = intValueSignIn(body);  // counted from 0
    if (!day || *day < 0 || *day >= kFlagBits) return t.refuse(name, "no such day");
    if (*day >= s.consecutiveNum) return t.refuse(name, "day not reached");
    if (s.consecutiveFlag & (1 << *day)) return t.refuse(name, "claimed already");
    const json& rows = GameData::instance().rows("consecutiveRewards");
    if (!rows.is_array() || static_cast<std::size_t>(*day) >= rows.size()) return t.refuse(name, "no reward row");
    grantRewards(t, rewardsOfRow(rows[static_cast<std::size_t>(*day)]));
    s.consecutiveFlag |= 1 << *day;
    t.send("S2C_CONTSIGN", block(s));
    t.send("S2C_CONTSIGN_CONSECUTIVE_REWARD_RECEIVED", {{"value", *day}});
}

void claimCumulative(Turn& t) {
    const char* name = "C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD";
    SignInState& s = t.state.signIn;
    if (s.cumulativeRewardNum <= 0) return t.refuse(name, "nothing earned");
    const int first = s.cumulativeNum - s.cumulativeRewardNum + 1;  // the first unclaimed day
    const json& rows = GameData::instance().rows("cumulativeRewards");
    if (first < 1 || !rows.is_array() || static_cast<std::size_t>(first) > rows.size())
        return t.refuse(name, "no reward row");
    grantRewards(t, rewardsOfRow(rows[static_cast<std::size_t>(first - 1)]));
    --s.cumulativeRewardNum;
    t.send("S2C_CONTSIGN", block(s));
    t.send("S2C_CONTSIGN_CUMULATIVE_REWARD_RECEIVED");
}

void buyFund(Turn& t) {
    const char* name = "C2S_BUY_GROWTH_FUND";
    SignInState& s = t.state.signIn;
    if (s.fundBoughtMs > 0) return t.refuse(name, "bought already");
    if (t.state.vip < kFundVip) return t.refuse(name, "VIP level too low");
    if (t.state.gold() < kFundPrice) return t.refuse(name, "not enough gold");
    spendGold(t, kFundPrice);
    s.fundBoughtMs = std::max<std::int64_t>(1, t.nowMs);
    t.send("S2C_GROWTH_FUND_REWARD_GOTTEN_INFO", fund(s));
}

void claimFund(const json& body, Turn& t) {
    const char* name = "C2S_GET_GROWTH_FUND_REWARD";
    SignInState& s = t.state.signIn;
    const auto level = intValueSignIn(body);
    if (!level) return t.refuse(name, "no level");
    if (s.fundBoughtMs <= 0) return t.refuse(name, "fund not bought");
    const json* row = nullptr;
    for (const json& r : GameData::instance().rows("growthFund"))
        if (num(r, "buildLevel") == *level) row = &r;
    if (!row) return t.refuse(name, "no such level");
    if (*level > t.state.commandCenterLevel()) return t.refuse(name, "level not reached");
    if (std::find(s.fundClaimed.begin(), s.fundClaimed.end(), *level) != s.fundClaimed.end())
        return t.refuse(name, "claimed already");
    grantRewards(t, {{Reward::Kind::Gold, 0, num(*row, "gold")}});
    s.fundClaimed.push_back(*level);
    t.send("S2C_GROWTH_FUND_REWARD_GOTTEN_INFO", fund(s));
    t.send("S2C_GET_GROWTH_FUND_REWARD_SUCCEED", {{"value", *level}});
}

// A sign-in on a new server day counts: the run goes on from yesterday or starts again after a gap.
void signIn(Turn& t) {
    SignInState& s = t.state.signIn;
    const int today = serverDay(t.nowMs);
    if (s.lastSignDay == 0) s.lastSignDay = today;  // the scenario's block is today's
    if (today <= s.lastSignDay) return;
    if (today == s.lastSignDay + 1) {
        ++s.consecutiveNum;
    } else {
        s.consecutiveNum = 1;
        s.consecutiveFlag = 0;
    }
    ++s.cumulativeNum;
    ++s.cumulativeRewardNum;
    s.lastSignDay = today;
    t.send("S2C_CONTSIGN", block(s));
}

}  // namespace

SignInState SignInState::fromEnterGame(const json& c) {
    SignInState s;
    if (c.contains("contSign") && c["contSign"].is_object()) {
        const json& b = c["contSign"];
        s.consecutiveNum = static_cast<int>(num(b, "consecutiveNum"));
        s.consecutiveFlag = static_cast<int>(num(b, "consecutiveReceiveFlag"));
        s.cumulativeNum = static_cast<int>(num(b, "cumulativeNum"));
        s.cumulativeRewardNum = static_cast<int>(num(b, "cumulativeRewardNum"));
    }
    if (c.contains("growthFundation") && c["growthFundation"].is_object()) {
        const json& f = c["growthFundation"];
        s.fundBoughtMs = num(f, "buyGrowthFundTime");
        if (f.contains("growthFundGotten") && f["growthFundGotten"].is_array())
            for (const json& level : f["growthFundGotten"])
                if (level.is_number_integer()) s.fundClaimed.push_back(level.get<int>());
    }
    return s;
}

void SignInState::applyTo(json& c) const {
    c["contSign"] = block(*this);
    c["growthFundation"] = fund(*this);
}

void registerSignIn(AreaHandlers& table) {
    table.on("C2S_CONTSIGN_RECEIVE_CONSECUTIVE_SIGN_REWARD", claimConsecutive);
    table.on("C2S_CONTSIGN_RECEIVE_CUMULATIVE_SIGN_REWARD", [](const json&, Turn& t) { claimCumulative(t); });
    table.on("C2S_BUY_GROWTH_FUND", [](const json&, Turn& t) { buyFund(t); });
    table.on("C2S_GET_GROWTH_FUND_REWARD", claimFund);
    table.onEnterGame(signIn);
}

}  // namespace testserver
