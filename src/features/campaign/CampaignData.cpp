/*
 * Builds the chapter data the campaign screens show and runs the purchase of extra entries. The
 * queries copy table rows to JSON, then chapterRecordJson and mergeRecord write the player's own
 * fields over the copy, so the tables stay unchanged. Main-line chapters also get a state worked
 * out from the mission last won. Readers take numbers through field(), which settles absent fields
 * and mixed value types. A purchase goes from entryPurchaseStep through a question box to a gold
 * check and a request; the box's callback may outlive the arguments, so it holds a copied id and a
 * weak host.
 */
#include "src/features/campaign/CampaignData.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/TroopRequests.h"

namespace korvane::campaign {
namespace {

using nlohmann::json;

// Indexed by VIP level, so it must keep kTopVip + 1 entries: resetNumCap clamps to kTopVip and
// reads without a further check.
constexpr int kVipResetNum[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};  // equipment and parts alike

// Null while the player has no charInfo; the callers test for that before they read chapters or
// the VIP level.
const proto::CharInfoProto* record() { return Player::instance().charInfo.get(); }

// Keeps empty pieces and yields at least one piece even for empty text, which is why
// parseRewardInfoToTable can read parts[0] unchecked. "a,,b" gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    for (;;) {
        const auto to = text.find(at, from);
        out.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) return out;
        from = to + 1;
    }
}

// stoll reads the leading digits and ignores the rest, so "12x" gives 12. Text without a number,
// or with one too large for 64 bits, throws and becomes 0.
std::int64_t wholeNumber(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The chapter that follows a won mission: its own when it is the campaign's last, else the next mission's.
std::optional<int> chapterAfter(int instanceId) {
    const json* won = GCfg("InstanceConfig").byKey(instanceId);
    if (!won) return std::nullopt;
    // A nextInstance of 0 marks the last mission. A missing row, for the won mission or its
    // successor, gives nullopt, and getMainChapters then leaves the states as they were.
    const auto next = static_cast<std::int64_t>(UtilTools::rowNumber(*won, "nextInstance"));
    if (next == 0) return static_cast<int>(UtilTools::rowNumber(*won, "chapterId"));
    const json* row = GCfg("InstanceConfig").byKey(next);
    if (!row) return std::nullopt;
    return static_cast<int>(UtilTools::rowNumber(*row, "chapterId"));
}

}  // namespace

// Other chapter types and VIP levels of 0 or less get no purchases. Levels above the table count
// as the top one: level 15 reads entry 12 and gets 7.
int resetNumCap(int vipLevel, int chapterType) {
    if (vipLevel <= 0 || (chapterType != 2 && chapterType != 3)) return 0;
    return kVipResetNum[std::min(vipLevel, kTopVip)];
}

// Unset fields must stay out. A protobuf default of 0 merged in as remainedTimes would read as no
// entries left, whereas an absent field lets readers fall back to kDefaultRemainedTimes.
json chapterRecordJson(const proto::ChapterProto& r) {
    json out = json::object();
    if (r.has_id()) out["id"] = r.id();
    if (r.has_type()) out["type"] = r.type();
    if (r.has_lastfinishedinstanceid()) out["lastFinishedInstanceId"] = r.lastfinishedinstanceid();
    if (r.has_remainedtimes()) out["remainedTimes"] = r.remainedtimes();
    // A repeated field has no presence flag, so its size decides; an empty list leaves "instances"
    // absent.
    if (r.instances_size() > 0) {
        json list = json::array();
        for (const auto& i : r.instances()) list.push_back({{"id", i.id()}, {"starsNum", i.starsnum()}});
        out["instances"] = std::move(list);
    }
    if (r.has_starsachieved()) out["starsAchieved"] = r.starsachieved();
    if (r.has_todayboughtentertimes()) out["todayBoughtEnterTimes"] = r.todayboughtentertimes();
    if (r.has_levelonerewardclaimed()) out["levelOneRewardClaimed"] = r.levelonerewardclaimed();
    if (r.has_leveltworewardclaimed()) out["levelTwoRewardClaimed"] = r.leveltworewardclaimed();
    if (r.has_levelthreerewardclaimed()) out["levelThreeRewardClaimed"] = r.levelthreerewardclaimed();
    return out;
}

// The merge is shallow: a nested value such as "instances" is replaced whole, and keys found only
// in `data` survive.
void mergeRecord(json& data, const json& rec) {
    for (auto it = rec.begin(); it != rec.end(); ++it) data[it.key()] = it.value();
}

// Booleans become 1 or 0. Text goes through wholeNumber, so unreadable text gives 0 and not
// `otherwise`; null, arrays and objects do give `otherwise`.
std::int64_t field(const json& data, const char* name, std::int64_t otherwise) {
    if (!data.is_object() || !data.contains(name)) return otherwise;
    const json& v = data[name];
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) return v.get<std::int64_t>();
    if (v.is_string()) return wholeNumber(v.get<std::string>());
    return otherwise;
}

const std::map<std::string, Polygon>& instanceBlocks() {
    // Built on the first call and kept for the process, so references and iterators into it stay
    // valid between calls.
    static const std::map<std::string, Polygon> blocks = [] {
        std::map<std::string, Polygon> b;
        // Most places are 200 x 120 pictures with a rounded outline.
        const Polygon plate{{20, 8}, {180, 8}, {198, 40}, {190, 100}, {150, 116}, {40, 112}, {4, 80}, {6, 30}};
        for (int n = 1; n <= kMapPlaces; ++n) b["chapter_" + std::to_string(n)] = plate;
        // The strait and the narrow ridge follow their own outlines.
        b["chapter_26"] = {{16, 0}, {44, 35}, {93, 23}, {93, 77}, {64, 93}, {45, 106}, {15, 105}};
        b["chapter_27"] = {{0, 0}, {359, 1}, {333, 26}, {269, 40}, {11, 50}};
        return b;
    }();
    return blocks;
}

// With the common plate outline and p = (100, 60), the edge (198, 40)-(190, 100) is crossed at x
// 195.3 and the edge (4, 80)-(6, 30) at x 4.8. That is one crossing on each side, so the point is
// inside.
bool isInPolygon(engine::Vec2 p, const Polygon& polygon) {
    int left = 0, right = 0;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        // The strict comparisons skip horizontal edges, so the division below never meets a zero
        // height.
        if (!(std::min(a.y, b.y) < p.y && p.y < std::max(a.y, b.y))) continue;
        const float x = a.x == b.x ? a.x : (b.x - a.x) * (p.y - b.y) / (b.y - a.y) + b.x;
        if (x < p.x) ++left;
        if (x > p.x) ++right;
    }
    return left % 2 == 1 && right % 2 == 1;
}

namespace InfoHelper {

std::vector<json> getMainChapters() {
    // The lower bound keeps chapter 101 in the range even when the configured limit is smaller.
    const int limit = static_cast<int>(std::max<std::int64_t>(GConfig::getChapterLmt(), kFirstMainChapter));
    std::vector<json> out;
    std::map<int, std::size_t> at;  // chapter id -> place in `out`
    for (int id = kFirstMainChapter; id <= limit; ++id) {
        const json* row = GCfg("ChapterConfig").byKey(id);
        if (!row) {
            engine::log().warn("campaign: no ChapterConfig row for chapter {}", id);
            continue;
        }
        json data = *row;
        data["chapter_state"] = static_cast<int>(ChapterState::Fold);
        at[id] = out.size();
        out.push_back(std::move(data));
    }
    // Ids without a table row are ignored, so a record may point at a chapter that is not listed.
    auto setState = [&](int id, ChapterState s) {
        if (auto it = at.find(id); it != at.end()) out[it->second]["chapter_state"] = static_cast<int>(s);
    };
    setState(kFirstMainChapter, ChapterState::OpenAndActive);
    const auto* r = record();
    if (!r || !r->has_chapters()) return out;
    // A record sets its own state and often its successor's, so for a chapter touched twice the
    // later record in the list has the last word.
    for (const auto& chapter : r->chapters().chapters()) {
        const auto it = at.find(chapter.id());
        if (chapter.type() != 1 || it == at.end()) continue;
        if (chapter.has_lastfinishedinstanceid()) {
            if (chapter.lastfinishedinstanceid() == 0) {
                setState(chapter.id(), ChapterState::OpenAndActive);
            } else if (auto next = chapterAfter(chapter.lastfinishedinstanceid())) {
                // Winning the last mission of the limit chapter keeps it active: with limit 105
                // and a successor in 106, the minimum is 105, the chapter itself, and it is not
                // marked finished.
                const int nextChapter = std::min(*next, limit);
                if (nextChapter != chapter.id()) {
                    setState(chapter.id(), ChapterState::OpenAndFinished);
                    setState(nextChapter, ChapterState::OpenAndActive);
                } else {
                    setState(chapter.id(), ChapterState::OpenAndActive);
                }
            } else {
                engine::log().warn("campaign: chapter {} names mission {} without an InstanceConfig row", chapter.id(),
                                   chapter.lastfinishedinstanceid());
            }
        }
        // Merging after the states are set is harmless, because chapterRecordJson writes no
        // "chapter_state".
        mergeRecord(out[it->second], chapterRecordJson(chapter));
    }
    return out;
}

// Takes the main-line record with the highest id and follows its last won mission to the next
// one's chapter. Without a win or a successor the record's own chapter stands. Unlike
// getMainChapters, the result is not cut to the chapter limit.
int getMainLineCurChapter() {
    const auto* r = record();
    if (!r || !r->has_chapters() || r->chapters().chapters().empty()) return kFirstMainChapter;
    const proto::ChapterProto* top = nullptr;
    for (const auto& c : r->chapters().chapters())
        if (c.type() == 1 && (!top || c.id() > top->id())) top = &c;
    if (!top) return kFirstMainChapter;
    if (top->lastfinishedinstanceid() != 0)
        if (const json* won = GCfg("InstanceConfig").byKey(top->lastfinishedinstanceid()))
            if (const auto next = static_cast<std::int64_t>(UtilTools::rowNumber(*won, "nextInstance")); next != 0)
                if (const json* row = GCfg("InstanceConfig").byKey(next))
                    return static_cast<int>(UtilTools::rowNumber(*row, "chapterId"));
    return top->id();
}

std::vector<json> getVentureChapters() {
    std::vector<json> out;
    std::map<int, std::size_t> at;
    for (const json& row : GCfg("ChapterConfig")) {
        const auto type = static_cast<int>(UtilTools::rowNumber(row, "type"));
        if (type != 2 && type != 3) continue;
        json data = row;
        const auto id = static_cast<int>(UtilTools::rowNumber(row, "chapterId"));
        // These two ids get a translated text and a fixed picture in place of the row's; other
        // venture rows keep what the table gives them.
        if (id == 201) {
            data["desc"] = TT(txt::campaign::WinEquipmentEquipmentCards).text();
            data["icon"] = "SectionBar_01_V2.png";
        } else if (id == 301) {
            data["desc"] = TT(txt::campaign::WinTankPartsPart).text();
            data["icon"] = "SectionBar_06_V2.png";
        }
        at[id] = out.size();
        out.push_back(std::move(data));
    }
    const auto* r = record();
    if (!r || !r->has_chapters()) return out;
    for (const auto& chapter : r->chapters().chapters()) {
        if (chapter.type() != 2 && chapter.type() != 3) continue;
        if (auto it = at.find(chapter.id()); it != at.end()) mergeRecord(out[it->second], chapterRecordJson(chapter));
    }
    return out;
}

std::optional<json> getChapterData(int chapterId) {
    const json* row = GCfg("ChapterConfig").byKey(chapterId);
    const auto* r = record();
    if (!row || !r) return std::nullopt;
    json data = *row;
    // The defaults are written only when no record matches, so the player's own counts are never
    // overwritten by them.
    const proto::ChapterProto* own = nullptr;
    if (r->has_chapters())
        for (const auto& c : r->chapters().chapters())
            if (c.id() == chapterId) own = &c;
    if (own) {
        mergeRecord(data, chapterRecordJson(*own));
    } else {
        data["remainedTimes"] = kDefaultRemainedTimes;
        data["starsAchieved"] = 0;
    }
    return data;
}

// "item:7:5,Gold:200" gives the ItemConfig row of 7 with "num" "5", then a gold entry with "num"
// "200". An entry that cannot be resolved still yields an element, so positions match the text.
std::vector<json> parseRewardInfoToTable(const std::string& text) {
    std::vector<json> out;
    if (text.empty()) return out;
    for (const std::string& entry : split(text, ',')) {
        const auto parts = split(entry, ':');
        const std::string& kind = parts[0];
        const std::string second = parts.size() > 1 ? parts[1] : "";
        const std::string third = parts.size() > 2 ? parts[2] : "";
        json e = json::object();
        if (kind == "item" || kind == "equip") {
            const bool item = kind == "item";
            const json* row = GCfg(item ? "ItemConfig" : "equipsDataConfig").byKey(wholeNumber(second));
            if (row) {
                e = *row;
            } else {
                engine::log().warn("campaign: reward entry \"{}\" names no {} row", entry, kind);
            }
            // Set after the row is copied, so the reward's count and kind replace any "num" or
            // "type" the row has.
            e["num"] = third;
            if (!item) e["iconbg"] = row && row->contains("ColorLvl") ? (*row)["ColorLvl"] : json(1);
            e["type"] = kind;
        } else if (kind == "Exp") {
            e = {{"icon", "zhandoujingyan.png"},
                 {"iconbg", 1},
                 {"name", TT(txt::things::Experience).text()},
                 {"type", "exp"},
                 {"num", second}};
        } else if (kind == "Gold") {
            e = {{"icon", "jinbi1.png"},
                 {"iconbg", 1},
                 {"name", TT(txt::things::Gold).text()},
                 {"type", "gold"},
                 {"num", second}};
        } else {
            e = {{"num", second}};
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace InfoHelper

// A type 2 chapter at VIP 5 has a cap of 3: with no entries left, two purchases today give Offer
// and three give UsedUp. VIP 0 has cap 0 and goes straight to UsedUp.
EntryPurchase entryPurchaseStep(const json& chapter, int vipLevel) {
    if (field(chapter, "remainedTimes", kDefaultRemainedTimes) > 0) return EntryPurchase::TimesLeft;
    const int cap = resetNumCap(vipLevel, static_cast<int>(field(chapter, "type")));
    return field(chapter, "todayBoughtEnterTimes") < cap ? EntryPurchase::Offer : EntryPurchase::UsedUp;
}

void offerEntryPurchase(const json& chapter, const engine::NodePtr& host, int topVipText, bool asBox) {
    const auto* r = record();
    const int vip = r ? r->vip().level() : 0;
    const auto step = entryPurchaseStep(chapter, vip);
    if (step == EntryPurchase::TimesLeft) return;
    // The box becomes a child of the host, so a strong pointer in its callback would form a cycle
    // that keeps both alive.
    std::weak_ptr<engine::Node> weakHost = host;
    if (step == EntryPurchase::UsedUp) {
        const int text = vip >= kTopVip ? topVipText : kWordsRestTimesShortage;
        if (asBox) {
            MessageBox::Params p;
            p.str = engine::Value(TT(text).text());
            auto box = MessageBox::create(std::move(p));
            box->setName("Popup11");
            if (host) host->addChild(box, 10);
        } else {
            LayerManager::createNotice({TT(text), "word", host});
        }
        return;
    }
    const int chapterId = static_cast<int>(field(chapter, "chapterId"));
    MessageBox::Params p;
    p.str = engine::Value(TT(kWordsAskForRest).text());
    p.btnVisible = true;
    p.sureCall = [chapterId, weakHost] {
        // Gold is checked when the player confirms, not when the box opens, since it may change in
        // between. Exactly 150 is enough.
        if (PlayerRules::getGold(Player::instance()) < kChallengeNumResetPrice) {
            LayerManager::createNotice({TT(kWordsGoldShortage), "word", weakHost.lock()});
            return;
        }
        // The mask stays up after the request; ChapterLayer lifts it when the chapter status event
        // arrives.
        LayerManager::showLoading();
        ProtoBuilder::sendC2SChapterBuyEnterTime(chapterId);
    };
    auto box = MessageBox::create(std::move(p));
    box->setName("Popup11");
    if (host) host->addChild(box, 10);
}

}  // namespace korvane::campaign
