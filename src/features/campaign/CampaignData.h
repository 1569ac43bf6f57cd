#pragma once
// The campaign's shared data: chapter rows merged with the player's chapter records, the main-line chapter
// states, the star-box reward texts, the chapter map's tap areas and the daily entry purchase of the venture
// chapters. Every query reads the tables and the player record afresh and keeps nothing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Types.h"
#include "engine/scene/Node.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextIds.h"

namespace korvane::campaign {

enum class ChapterState { Fold = 0, OpenAndFinished = 1, OpenAndActive = 2 };

inline constexpr int kFirstMainChapter = 101;
inline constexpr int kMapPlaces = 30;            // chapters 101 to 130 on the chapter map
inline constexpr int kDefaultRemainedTimes = 5;  // a venture chapter never entered
inline constexpr int kChallengeNumResetPrice = 150;
inline constexpr int kTopVip = 12;

// Texts of the entry purchase.
inline constexpr TextId kWordsRestTimesShortage = txt::campaign::NoEntriesBoughtToday;
inline constexpr TextId kWordsRestTimesShortage2 =
    txt::campaign::TodayPurchasesReachedTop;  // at the top VIP level, chapter menu
inline constexpr TextId kWordsRestTimesShortage3 =
    txt::campaign::TodayPurchasesChapterReached;  // at the top VIP level, chapter list
inline constexpr TextId kWordsAskForRest = txt::campaign::Spend150GoldRefill;
inline constexpr TextId kWordsGoldShortage = txt::campaign::NotEnoughGold;
inline constexpr TextId kWordsTimesEnough = txt::campaign::StillEntriesLeftToday;

// Entry purchases a day for a venture chapter of `chapterType` (2 equipment, 3 parts) at `vipLevel`.
int resetNumCap(int vipLevel, int chapterType);

// The chapter record in the chapter data's form: only the fields the record holds.
nlohmann::json chapterRecordJson(const proto::ChapterProto& record);
// `data` with every field of `record` written over it.
void mergeRecord(nlohmann::json& data, const nlohmann::json& record);
// A chapter data field as a whole number, `otherwise` when absent.
std::int64_t field(const nlohmann::json& data, const char* name, std::int64_t otherwise = 0);

using Polygon = std::vector<engine::Vec2>;
// The tap area of each chapter place, "chapter_1" to "chapter_30", in the local coordinates of its picture.
const std::map<std::string, Polygon>& instanceBlocks();
// Inside when the horizontal line through `p` crosses the outline an odd number of times on each side.
bool isInPolygon(engine::Vec2 p, const Polygon& polygon);

namespace InfoHelper {

// Chapters 101 to the chapter limit, in id order, each with "chapter_state".
std::vector<nlohmann::json> getMainChapters();
int getMainLineCurChapter();
// The venture chapters in table order, each with "desc" and "icon".
std::vector<nlohmann::json> getVentureChapters();
// Null without a ChapterConfig row or before the player record exists.
std::optional<nlohmann::json> getChapterData(int chapterId);
// "kind:id:count" and "kind:count" entries, in the text's order; counts stay text.
std::vector<nlohmann::json> parseRewardInfoToTable(const std::string& text);

}  // namespace InfoHelper

// What a tap on a venture chapter's entries asks for.
enum class EntryPurchase { TimesLeft, Offer, UsedUp };
EntryPurchase entryPurchaseStep(const nlohmann::json& chapter, int vipLevel);

// The entry purchase of a venture chapter whose entries are used up, hosted by `host`: the question box, the
// gold check and the request under the loading mask; when the day's purchases are used up, the no-more text
// (`topVipText` at the top VIP level) as a notice or, with `asBox`, as a box without buttons.
void offerEntryPurchase(const nlohmann::json& chapter, const engine::NodePtr& host, int topVipText, bool asBox);

}  // namespace korvane::campaign
