/*
 * Turns plain values into what the heads-up display shows: times, positions, colours, shortened
 * texts and the choice between several offers. The functions keep no state and read no clock, so
 * callers pass in the current time and the player's amounts and may call them in any order. Job,
 * sale and login times come in milliseconds while the current time comes in seconds, so the two
 * are brought to seconds before they are compared or subtracted. Several functions return an empty
 * optional when there is nothing to show, and the caller has to handle that.
 */
#include "src/features/home/HomeRules.h"

#include <cmath>

#include <utf8.h>

#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"

namespace korvane::HomeRules {

JobTimes shortestJob(const std::vector<JobTimes>& jobs) {
    JobTimes best;
    std::optional<std::int64_t> bestDuration;
    for (const auto& j : jobs) {
        const auto d = j.end - j.start;
        // An empty slot has start and end 0; without this test its duration of 0 would beat real
        // jobs.
        if (d == 0) continue;
        if (!bestDuration || d < *bestDuration) {
            bestDuration = d;
            best = j;
        }
    }
    return best;
}

// The division drops the milliseconds of the end: 90500 ms at server time 60 gives 90 - 60 = 30
// seconds.
std::string countdownText(std::int64_t endMs, std::int64_t nowSeconds) {
    return UtilTools::formatTime(static_cast<double>(endMs / 1000 - nowSeconds));
}

std::vector<float> stackColumn(float buildingY, const std::vector<bool>& shown) {
    // Result index i is button i + 1 of the column; index 4 is the buy-builder button.
    std::vector<float> y(5, 0);
    y[3] = buildingY;
    auto below = [&](int i) { return y[i] - ((i < static_cast<int>(shown.size()) && shown[i]) ? 100.0f : 80.0f); };
    // Runs from the top down because each position is derived from the one above it. With
    // buildingY 500 and countdowns on buttons 1 and 4 only, the buttons 4 to 1 land at 500, 400,
    // 320 and 240, and the buy-builder button at 140. Entries missing from a short list count as
    // hidden.
    for (int i = 3; i >= 1; --i) y[i - 1] = below(i);
    y[4] = below(0);
    return y;
}

BuilderOffer builderOffer(int vipLevel, int workers) {
    BuilderOffer o;
    o.owned = workers;
    o.buyable = UtilTools::VIP::row(vipLevel).buyBuildingSeatCount - workers;
    o.price = UtilTools::VIP::workerPrice(workers + 1);
    // Tested before the player's own level, because at the top level's count no higher VIP level
    // would help. The numbers are filled in for each kind, so buyable may be 0 or negative when
    // there is no offer.
    if (workers == UtilTools::VIP::row(UtilTools::VIP::maxVipLevel).buyBuildingSeatCount) {
        o.kind = BuilderOffer::Kind::AllBought;
    } else if (o.buyable <= 0) {
        // More workers than the level allows (a VIP level that fell) is no offer either.
        o.kind = BuilderOffer::Kind::NoneBuyable;
    } else {
        o.kind = BuilderOffer::Kind::Confirm;
    }
    return o;
}

float subPhotoScale(int subPhoto) {
    if (subPhoto <= 2) return 0.6f;
    if (subPhoto == 3) return 0.7f;
    return 0.8f;
}

// Counts characters, not bytes, so nine Chinese characters (27 bytes) still get size 18.
int nameFontSize(const std::string& name) { return UtilTools::utf8len(name) > 9 ? 16 : 18; }

Rgb resourceColour(std::int64_t amount, std::int64_t protectedAmount) {
    return amount <= protectedAmount ? CLR::GREEN : CLR::GOLDEN;
}

float resourceBarScale(double amount, double capacity) {
    // Handled apart because the ratio below would divide by zero.
    if (capacity == 0) return amount > 0 ? 1.0f : 0.01f;
    const double r = amount / capacity;
    if (r >= 1) return 1;
    if (r <= 0) return 0.01f;
    return static_cast<float>(r);
}

ScrollArrows scrollArrows(float innerWidth, float visibleWidth, float innerX) {
    float width = innerWidth - visibleWidth;
    // Content exactly as wide as the view leaves nothing to scroll; the tiny width avoids a
    // division by zero.
    if (width == 0) width = 0.000001f;
    ScrollArrows a;
    // innerX becomes negative while scrolling. With 1000 inside 600 and innerX -200 the result is
    // 200 / 400 = 50 percent and both arrows show; at innerX 0 only the right one does.
    a.percent = static_cast<int>(std::lround(-innerX / width * 100));
    a.right = a.percent <= 95;
    a.left = a.percent >= 5;
    return a;
}

std::int64_t onlineSeconds(std::int64_t todayOnlineMs, std::int64_t nowSeconds, std::int64_t enterTimeMs) {
    const auto today = static_cast<std::int64_t>(std::ceil(static_cast<double>(todayOnlineMs) / 1000));
    const auto entered = static_cast<std::int64_t>(std::floor(static_cast<double>(enterTimeMs) / 1000));
    // With 90500 ms played, entry at 1000900 ms and now 1060, this is 91 + 1060 + 1 - 1000 = 152.
    return today + nowSeconds + 1 - entered;
}

std::optional<std::int64_t> onlineGiftRest(std::int64_t online) {
    if (online >= 3599) return std::nullopt;
    const auto steps = static_cast<std::int64_t>(std::floor(static_cast<double>(online) / 300));
    // At 299 one second remains. At exactly 300 the next step counts, so the result is 300 and
    // never 0.
    return (steps + 1) * 300 - online;
}

std::optional<Sale> saleToCountDown(const std::vector<Sale>& sales, std::int64_t nowSeconds) {
    if (sales.empty()) return std::nullopt;
    Sale pick = sales.front();
    // Ends are compared in ms but checked against the clock in seconds. At now 100, ends of
    // 500000, 90000 and 300000 give the third: the second is already over.
    for (std::size_t i = 1; i < sales.size(); ++i)
        if (pick.end > sales[i].end && sales[i].end / 1000 > nowSeconds) pick = sales[i];
    return pick;
}

std::optional<Sale> saleToOpen(const std::vector<Sale>& sales) {
    if (sales.empty()) return std::nullopt;
    Sale pick = sales.front();
    for (const auto& s : sales)
        if (s.end < pick.end) pick = s;
    return pick;
}

std::optional<int> typeDigit(int number, int digit) {
    // Checking before the digit is added caps the result at 599: 59 and 9 give 599, while 60 takes
    // no further digit.
    if (number >= 60) return std::nullopt;
    return number * 10 + digit;
}

std::optional<DistrictLook> districtLook(int district) {
    if (district >= 1 && district <= 4) return DistrictLook{"empireThirdArea.png", txt::rich::CornerDistrictRules};
    if (district >= 5 && district <= 8) return DistrictLook{"empireSecondArea.png", txt::rich::BorderDistrictRules};
    if (district == 9) return DistrictLook{"empireFirstArea.png", txt::rich::CentralDistrictRules};
    return std::nullopt;
}

bool dailyBoxCrossed(const nlohmann::json& rows, std::int64_t oldValue, std::int64_t newValue) {
    if (!rows.is_array()) return false;
    for (const auto& row : rows) {
        const double need = UtilTools::rowNumber(row, "needQuestStar");
        // The lower bound is excluded, so a threshold of 30 reports on the step from 20 to 30 and
        // not again from 30 to 40.
        if (static_cast<double>(oldValue) < need && need <= static_cast<double>(newValue)) return true;
    }
    return false;
}

std::optional<std::size_t> charactersThatFit(float room, float width, std::size_t characters) {
    // Written as a negation so that a NaN width is refused too.
    if (!(width > 0)) return std::nullopt;
    const double keep = std::floor(room / width * static_cast<double>(characters));
    // A negative room must not reach the unsigned cast. Room 100 of width 250 with 20 characters
    // keeps 8; a room wider than the text gives more than there are, which cutWithEllipsis limits.
    return keep > 0 ? static_cast<std::size_t>(keep) : 0;
}

// Cuts between whole UTF-8 characters, never inside one; text that is not valid up to the cut
// becomes just the dots. The dots are added even if all characters fit, so this is meant for text
// known to be too wide.
std::string cutWithEllipsis(const std::string& text, float room, float width) {
    const auto keep = charactersThatFit(room, width, UtilTools::utf8len(text));
    if (!keep || *keep == 0) return "...";
    auto it = text.begin();
    try {
        utf8::advance(it, std::min(*keep, UtilTools::utf8len(text)), text.end());
    } catch (const utf8::exception&) {
        return "...";
    }
    return std::string(text.begin(), it) + "...";
}

ChatTarget chatTarget(int filter, std::optional<int> latestChannel) {
    // A chosen channel wins over the latest message; with no filter and no message yet, channel 0
    // and so ChatLayer is used.
    const int channel = filter != -1 ? filter : latestChannel.value_or(0);
    if (channel == 0 || channel == 1) return {"ChatLayer", channel};
    return {"ChooseChatLayer", channel};
}

}  // namespace korvane::HomeRules
