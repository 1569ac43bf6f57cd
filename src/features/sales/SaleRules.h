#pragma once
// The node-free rules of the limited sale packs and of the goal activities' reward lists: tab order, prices,
// discount, countdown, row spacing, the buy step, the reward rows and icons with their item cards, the goal
// steps' order and progress, and the rank texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "proto/ExternalCommonProtocol.pb.h"

namespace korvane::sales {

// The pack or tab title shown for a server title: its text when the title is one of the known packs, else the
// title as sent.
std::string shownTitle(const std::string& serverTitle);

// The sale briefs in tab order: type ascending, value1 descending, firstItemId ascending; then the opened
// activity's brief trades places with the first one.
std::vector<proto::NormalActivityBriefProto> tabOrder(std::vector<proto::NormalActivityBriefProto> briefs,
                                                      int openedId);

// The discount text's argument: the sale price in tenths of the full price; none when the full price is 0 or
// less (the label is hidden then).
std::optional<double> discountArgument(std::int64_t salePrice, std::int64_t fullPrice);

// "hh:mm:ss" of the seconds left until `endMs`, at least 0; hours are not capped.
std::string restText(std::int64_t endMs, double serverTime);

// The gap between the contents rows (100 high) in a list of `height` holding `rows` reward rows; the layout's
// gap when they fit.
float rowGap(float height, int rows, float layoutGap);

// The store's purchase key of a store pack: "giftpack" and the sale price as a whole number.
std::string productKey(std::int64_t value1);

// What a buy tap leads to.
enum class Buy { Ended, NotStarted, Store, TooPoor, Gold, Nothing };
Buy buyStep(const proto::NormalActivityItemsProto& list, const proto::NormalActivityItemProto& pack, double serverTime,
            std::int64_t gold);

// Whether an item list that arrives while the sales screen is open is shown: it must be one of the tabs' or
// the opening activity's.
bool showsArrivingList(int listId, const std::vector<proto::NormalActivityBriefProto>& tabs, int openedId);

// ---- rewards ----
enum class Screen { Sale, Goal };
// One reward with its look: the icon (a sprite frame), its frame, the name under it, the count and the item
// card NoticeLayer shows. `quality` picks the frame and colour (1 for the fixed rewards); `general` icons are the
// central 90 by 90 square of a portrait.
struct RewardLook {
    std::string icon, frame, name;
    std::int64_t count = 0;
    std::int64_t quality = 1;
    bool fixed = true;  // gold, experience, energy and the resources
    bool gold = false;
    bool general = false;
    std::int64_t isEffect = 0;
    engine::Value card;
};
// The rewards that get a row (sales) or an icon (goal lists), in the screen's order: for the sales experience,
// energy, then the items; for the goal lists gold, experience, energy, then the items. Entries of kinds without
// a look, and entries whose id has no data row (logged), are left out.
std::vector<RewardLook> rewardLooks(const proto::RewardProto& reward, Screen screen);

// ---- goal lists ----
// The steps in row order: for the goal types the unclaimed ones first, then the claimed, each in server order;
// the ranking types keep the server's order.
std::vector<proto::NormalActivityItemProto> stepOrder(
    int type, const google::protobuf::RepeatedPtrField<proto::NormalActivityItemProto>& steps);
struct Progress {
    std::string current, target;
    bool reached = false;
};
Progress progressOf(int type, const proto::NormalActivityItemProto& step);
bool isRankingType(int type);
// The most icons a step's row shows.
int iconCap(int type);
// The title bar's text id and the row caption format's, by activity type; none for a type without one.
std::optional<int> titleText(int type);
std::optional<int> captionFormat(int type);
// The first run of digits and "-" in a step's title; empty when it has none.
std::string captionNumber(const std::string& title);
// The rank label: rank + 1, or text 1307 when the rank is 999999 or more.
std::string rankText(std::int64_t rank);

}  // namespace korvane::sales
