#pragma once
// The heads-up display's rules that need no nodes: countdown picks, badge counts, the online-gift and sale
// countdowns, the coordinate pad's digits, the builder offer and the bottom row's scroll arrows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/app/ColorConfig.h"

namespace korvane::HomeRules {

inline constexpr int LITTLE_HELPER_HIDE_LV = 40;
inline constexpr float SHINING_INTERVAL = 4;
inline constexpr int SHINING_ACTION_TAG = 1;
inline constexpr int kArrowLevel = 15;
// Where the mail, bag, task and friends badges sit on their buttons (fractions of the button's size).
inline constexpr float RED_TIP_NOR_POS_X = 1;
inline constexpr float RED_TIP_NOR_POS_Y = 0.85f;  // the castle-war arrow moves from this level on

// Start and end of one job in milliseconds; 0 and 0 for none.
struct JobTimes {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const JobTimes&) const = default;
};
// The job of the shortest non-zero duration, the first of equal ones; 0 and 0 when none is left.
JobTimes shortestJob(const std::vector<JobTimes>& jobs);

// Queue countdown text: the time left from the end (ms) at the server time (s), never below 0.
std::string countdownText(std::int64_t endMs, std::int64_t nowSeconds);

// y of each queue button below the building button (index 3 of btnArray): from 4 down to 2 each button is
// 80 below the one above it, 100 when that one shows its countdown; the buy-builder button is 80 or 100
// below button 1. `shown` is the countdown visibility of buttons 1 to 4 (index 0 to 3).
std::vector<float> stackColumn(float buildingY, const std::vector<bool>& shown);

// What the buy-builder button does at this VIP level with these workers.
struct BuilderOffer {
    enum class Kind { AllBought, NoneBuyable, Confirm };
    Kind kind = Kind::NoneBuyable;
    int owned = 0;
    int buyable = 0;
    int price = 0;
};
BuilderOffer builderOffer(int vipLevel, int workers);

// Portrait frame scale by frame number (frames 1 and 2: 0.6, 3: 0.7, higher: 0.8).
float subPhotoScale(int subPhoto);
// Names longer than 9 UTF-8 characters use the smaller size.
int nameFontSize(const std::string& name);
// Resource label colour: green up to the protected amount, golden above it.
Rgb resourceColour(std::int64_t amount, std::int64_t protectedAmount);
// Fill of a resource bar: 1 from full up, 0.01 from empty down.
float resourceBarScale(double amount, double capacity);

// The bottom row's scroll position in whole percent and which arrows show.
struct ScrollArrows {
    int percent = 0;
    bool left = false;
    bool right = true;
};
ScrollArrows scrollArrows(float innerWidth, float visibleWidth, float innerX);

// Seconds played today: ceil(today ms / 1000) + now + 1 - floor(enter-game time ms / 1000).
std::int64_t onlineSeconds(std::int64_t todayOnlineMs, std::int64_t nowSeconds, std::int64_t enterTimeMs);
// Seconds to the next full five minutes, or none from 3599 s played on.
std::optional<std::int64_t> onlineGiftRest(std::int64_t online);

// A sale: the activity id and its end (ms).
struct Sale {
    std::int64_t id = 0;
    std::int64_t end = 0;
};
// The sale the icon counts down: the first entry, replaced by each later running one that ends sooner.
std::optional<Sale> saleToCountDown(const std::vector<Sale>& sales, std::int64_t nowSeconds);
// The sale a tap opens: the earliest end, the first of equal ones.
std::optional<Sale> saleToOpen(const std::vector<Sale>& sales);

// The coordinate pad's number after typing digit d, or none when the number already is 60 or more.
std::optional<int> typeDigit(int number, int digit);

// The castle-war board by district: battle picture and help text id (none above 9).
struct DistrictLook {
    std::string picture;
    int helpText = 0;
};
std::optional<DistrictLook> districtLook(int district);

// The first daily-box row whose threshold lies in (oldValue, newValue].
bool dailyBoxCrossed(const nlohmann::json& rows, std::int64_t oldValue, std::int64_t newValue);

// How many characters of an element fit: floor(room / width x characters), or none for a width of 0 or less.
std::optional<std::size_t> charactersThatFit(float room, float width, std::size_t characters);
// The element's text cut to fit with "..." (only "..." when nothing fits).
std::string cutWithEllipsis(const std::string& text, float room, float width);

// Which chat screen a tap on the strip opens for the chosen channel (-1 all) and the latest message's channel.
struct ChatTarget {
    std::string screen;
    int channel = 0;
};
ChatTarget chatTarget(int filter, std::optional<int> latestChannel);

}  // namespace korvane::HomeRules
