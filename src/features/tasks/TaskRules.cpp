/*
 * Pure decisions and texts for quest lists, activity boxes and rewards, worked out from the
 * arguments plus the config and text tables. Nothing is kept between calls, so the functions can
 * be called in any order. Two small parsers carry the text work: one reads a whole integer or
 * nothing, the other cuts at a separator, and the condition and reward functions build on them.
 * The quest functions look rows up by quest id and have to cope with a missing row.
 */
#include "src/features/tasks/TaskRules.h"

#include <algorithm>
#include <charconv>

#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/data/Rows.h"

namespace korvane::TaskRules {
namespace {

// The whole text has to be the number: "12" gives 12, while "12a", "+5", an empty text and a value
// too large for long long give none.
std::optional<long long> number(std::string_view s) {
    long long v = 0;
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return v;
}

// Empty parts are kept, so the result has one part more than there are separators: "a::b" gives
// "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace

// Without a ":" find returns npos and substr takes the whole text, so "12:3" and "12" both give
// 12, while ":3" gives none.
std::optional<int> conditionNumber(std::string_view cond) {
    const auto n = number(cond.substr(0, cond.find(':')));
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<int> questType(int questId) {
    const auto* row = tableRows<QuestConfigRow>().byKey(std::int64_t{questId});
    // Types start at 1: a row whose type could not be read (0) has none.
    if (!row || row->type <= 0) return std::nullopt;
    return static_cast<int>(row->type);
}

int firstPage(const std::vector<proto::QuestProto>& quests) {
    bool anyFinished = false;
    for (const auto& q : quests) {
        if (!q.finished()) continue;
        anyFinished = true;
        const auto type = questType(q.questid());
        // A finished quest without a row, or of a type outside 1 to 3, does not decide here; it
        // has still set anyFinished and so can lead to page 3.
        if (type && *type >= 1 && *type <= 3) return 1;
    }
    return anyFinished ? 3 : 1;
}

void sortQuests(std::vector<proto::QuestProto>& quests) {
    // Two finished quests compare as equal, so the stable sort leaves them in the order they came
    // in; a plain sort could shuffle them.
    std::stable_sort(quests.begin(), quests.end(), [](const auto& a, const auto& b) {
        if (a.finished() != b.finished()) return a.finished();
        return !a.finished() && a.questid() < b.questid();
    });
}

std::string progressText(const proto::QuestProto& quest, bool ordinaryTab) {
    if (quest.finished()) return TT(txt::task::Done).text();
    auto target = quest.targetvalue();
    // Quest 2005 with value 3 and target 10 reads "3/9" on the ordinary tab and "3/10" elsewhere.
    if (ordinaryTab && quest.questid() >= 2000 && quest.questid() <= 2999) target -= 1;
    return std::to_string(quest.curvalue()) + "/" + std::to_string(target);
}

// Between two needs the bar moves linearly between their box points. With needs 10 and 30 and 20
// active points it is 5 + (15 - 5) * (20 - 10) / 20 = 10 percent. Past the last need it is full,
// even when fewer than eight needs were given.
double activityPercent(int active, const std::vector<int>& needs) {
    int prevNeed = 0, prevPoint = 0;
    for (std::size_t i = 0; i < needs.size() && i < kBoxes; ++i) {
        const int need = needs[i], point = kBoxPoints[i];
        if (active == need) return std::min(100, point);
        if (active < need) {
            const double span = need - prevNeed;
            const double p = span > 0 ? prevPoint + (point - prevPoint) * (active - prevNeed) / span : point;
            return std::min(100.0, p);
        }
        prevNeed = need;
        prevPoint = point;
    }
    return needs.empty() ? 0 : 100;
}

BoxLook boxLook(int active, int need, int claimedBits, int box) {
    // The need is tested first, so a claimed bit has no effect below it. Box numbers start at 0:
    // bits 5 (binary 101) mark boxes 0 and 2.
    if (active < need) return BoxLook::NotReached;
    if (box >= 0 && box < 31 && (claimedBits & (1 << box)) != 0) return BoxLook::Claimed;
    return BoxLook::Claimable;
}

float scrollPercentFor(std::size_t k, std::size_t n, float innerHeight) {
    // k > n has to be ruled out before n - k, which is unsigned and would wrap. Item 8 of 10 in a
    // 1500 high container gives 100 * (1 - 300 / 1500) = 80.
    if (innerHeight <= 0 || k == 0 || k > n) return 0;
    const float p = 100.0f * (1.0f - static_cast<float>(n - k) * 150.0f / innerHeight);
    return std::clamp(p, 0.0f, 100.0f);
}

std::vector<std::vector<std::string>> parseReward(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    // split would turn an empty text into one entry with one empty part.
    if (text.empty()) return out;
    for (const auto& entry : split(text, ',')) out.push_back(split(entry, ':'));
    return out;
}

std::optional<RewardKind> rewardKind(std::string_view kind) {
    static constexpr std::pair<std::string_view, RewardKind> kinds[] = {
        {"exp", {"zhandoujingyan.png", txt::things::Experience}},
        {"oil", {"Itemyou.png", txt::things::Oil}},
        {"copper", {"Itemtong.png", txt::things::Copper}},
        {"si", {"Itemgui.png", txt::things::Silicon}},
        {"diamond", {"Itembaoshi.png", txt::things::DiamondMine}},
        {"iron", {"Itemtie.png", txt::things::Iron}},
        {"prestigeExp", {"shengwang.png", txt::things::RankExperience}}};
    for (const auto& [name, k] : kinds)
        if (name == kind) return k;
    return std::nullopt;
}

// Two parts are kind and amount, three are kind, id and count; another number of parts leaves the
// cell empty. The count is filled even when no data is found, and known tells the two cases apart.
RewardCell rewardCell(const std::vector<std::string>& parts) {
    RewardCell cell;
    if (parts.size() == 2) {
        const auto amount = number(parts[1]);
        // An amount that is not a whole number is shown as it was written.
        cell.count = "+" + (amount ? UtilTools::resFormat(static_cast<double>(*amount)) : parts[1]);
        if (const auto k = rewardKind(parts[0])) {
            cell.icon = k->icon;
            cell.name = TT(k->nameText).text();
            cell.known = true;
        }
    } else if (parts.size() == 3) {
        cell.count = "+" + parts[2];
        const bool tank = parts[0] == "tank", item = parts[0] == "item";
        if (const auto* row = tank ? tableRows<TankPropertyConfigRow>().byKey(parts[1]) : nullptr) {
            cell.icon = row->icon;
            cell.name = row->name;
            cell.known = true;
        } else if (const auto* row = item ? tableRows<ItemConfigRow>().byKey(parts[1]) : nullptr) {
            cell.icon = row->icon;
            cell.name = row->name;
            cell.known = true;
            if (const auto bg = UtilTools::ItemBg(row->iconbg)) cell.frame = std::string(*bg);
        }
    }
    return cell;
}

std::optional<proto::QuestProto> topQuest(const std::vector<proto::QuestProto>& quests) {
    std::optional<proto::QuestProto> best;
    int bestGuide = 0;
    for (const auto& q : quests) {
        const auto* row = tableRows<QuestConfigRow>().byKey(std::int64_t{q.questid()});
        if (!row) continue;
        const int guide = static_cast<int>(row->questGuide);
        // A finished quest replaces an unfinished one whatever their questGuide: finished with 9
        // beats unfinished with 1. The strict comparison keeps the earlier quest on a tie.
        const bool replace = !best || (!best->finished() && q.finished()) ||
                             (best->finished() == q.finished() && guide < bestGuide);
        if (replace) {
            best = q;
            bestGuide = guide;
        }
    }
    return best;
}

std::optional<proto::BuildingProto> chooseTankFactory(const proto::CharInfoProto& info, bool anyLevel) {
    constexpr int kTankFactory = 8;
    std::vector<const proto::BuildingProto*> factories;
    for (const auto& b : info.buildings().buildings())
        if (b.id() == kTankFactory && (anyLevel || b.level() > 0)) factories.push_back(&b);
    // The choice below compares exactly two factories, so three or more give none.
    if (factories.empty() || factories.size() > 2) return std::nullopt;
    if (factories.size() == 1) return *factories[0];
    auto busy = [&](const proto::BuildingProto& f) {
        for (const auto& job : info.buildingtanks().buildingtanks())
            if (job.factoryinstid() == f.instid()) return true;
        return false;
    };
    const auto& a = *factories[0];
    const auto& b = *factories[1];
    // When just one is building tanks, the idle one wins whatever its level. Otherwise the higher
    // level wins, and levels 5 and 5 give b.
    if (busy(a) != busy(b)) return busy(a) ? b : a;
    return a.level() > b.level() ? a : b;
}

bool inLegion(const proto::CharInfoProto& info) { return info.has_guildid() && info.guildid() != 0; }

}  // namespace korvane::TaskRules
