/*
 * Computes the numbers and choices behind the game-world views, with no scene nodes of its own.
 * ZoomCamera is the one stateful piece here: pinchMove turns finger distances into a zoom, and
 * zoomTo checks it against the limits, stores it and clamps the new offset through clampOffset.
 * The site functions share one name table, whose order defines the site numbers. The upgrade, plot
 * and war-notice rules work from their arguments and configuration; takeWarNoticeDay also writes
 * to the user store.
 */
#include "src/features/game_world/BaseRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/UserDefault.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"

namespace korvane::game_world {

engine::Vec2 clampOffset(engine::Vec2 p, engine::Size content, engine::Size view) {
    // The inner min keeps the lower bound from rising above 0, which std::clamp requires. With a
    // view of 640 and a content of 1280, x stays in -640 to 0; a content of 500 is pinned at 0.
    p.x = std::clamp(p.x, std::min(view.width - content.width, 0.0f), 0.0f);
    p.y = std::clamp(p.y, std::min(view.height - content.height, 0.0f), 0.0f);
    return p;
}

std::optional<engine::Vec2> ZoomCamera::zoomTo(float s, engine::Vec2 p, engine::Size view) {
    if (!inLimits(s)) return std::nullopt;
    // The zoom difference, not the ratio, moves the offset: the pivot stays only roughly under the fingers.
    const float d = s - nowScale;
    // The shift grows with the centre's distance: going from zoom 1 to 1.1 with the centre at x
    // 500 moves x by -50. The vertical part takes the height minus the centre's y.
    engine::Vec2 next{p.x - d * centerZoomPoint.x, p.y - d * (origInnerSize.height - centerZoomPoint.y)};
    // Stored only after the limit check and after d was taken from the old value; the clamp then
    // uses the content's size at the new zoom.
    nowScale = s;
    return clampOffset(next, {origInnerSize.width * s, origInnerSize.height * s}, view);
}

std::optional<float> ZoomCamera::pinchMove(float d) {
    if (touchDistance == 0) {
        touchDistance = d;
        return std::nullopt;
    }
    // The ratio is to the previous move, not to the pinch's start: fingers going from 100 to 110
    // apart at zoom 1 give 1.1. nowScale itself changes only in zoomTo, so a step dropped there
    // still leaves the new distance as the base of the next one.
    const float s = d / touchDistance * nowScale;
    touchDistance = d;
    return s;
}

ParallaxGroup parallaxGroup(float contentWidth, float groupWidth, float s) {
    ParallaxGroup g;
    const float below = kDesignWidth - contentWidth - kImgDx * s;
    // A content (about) that narrow leaves nothing to divide by: the group stays with the content.
    if (std::abs(below) > 1e-3f) g.rate = (contentWidth - groupWidth * s + kImgDx * s) / below + 1;
    // For content 2000, group 1500 and zoom 1, below is -1940, the rate about 0.443 and ox about
    // -257. At the right end of the pan, px is -1360, which puts the group's left edge at -860 and
    // its right edge at 640, the view's width.
    g.ox = -kImgDx * s * g.rate;
    return g;
}

const SiteFocus* siteFocus(const std::string& id) {
    // Built once on the first call and never changed, so the pointers handed out stay valid for
    // later callers.
    static const std::map<std::string, SiteFocus, std::less<>> table{
        // The centres lie on the sites' own nodes (btnCommand 280 x 240, btnMuseum 250 x 210, btnArmy 240 x 200),
        // so that the tap the focus hole hands on reaches the building beneath it.
        {"6", {"btnCommand", {140, 120}, 280, true, 100}}, {"7", {"btnMuseum", {125, 105}, 280, true, 0}},
        {"8", {"btnChariot_1", {230, 160}, 250, true, 0}}, {"9", {"btnRefit", {230, 160}, 250, true, 0}},
        {"10", {"btnMake", {140, 80}, 250, true, 0}},      {"11", {"btnWarehouse_1", {150, 125}, 250, true, 0}},
        {"12", {"btnEquip", {160, 105}, 250, true, 0}},    {"guild", {"btnArmy", {120, 100}, 190, true, 0}},
        {"plane", {"imgTank2_3", {0, 0}, 0, false, 0}},
    };
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

const char* jumpSiteNode(const std::string& id) {
    if (id == "MilitarySchool") return "btnWarSchool";
    const auto* f = siteFocus(id);
    // The overlay test drops "plane", which has an entry in the table but no focus hole.
    return f && f->overlay ? f->node : nullptr;
}

int jumpPercent(float target, float scale, float content, float view) {
    // This return also keeps the divisor below positive.
    if (content <= view) return 0;
    const float f = std::clamp((target * scale - view / 2) / (content - view), 0.0f, 1.0f);
    // A target at 1000 in a content of 2000 with a view of 640 and scale 1 gives (1000 - 320) /
    // 1360 = 0.5, so 50.
    return static_cast<int>(std::floor(f * 100 + 0.5f));
}

int chooseSpecialTank(const std::vector<SpecialTank>& candidates, const std::function<std::int64_t(int)>& countAtBase) {
    // Starting at 0 with a strict comparison shuts out priorities of 0 or less and lets the first
    // of two equals stand.
    std::int64_t best = 0;
    int chosen = 0;
    for (const auto& c : candidates)
        if (countAtBase(c.id) != 0 && c.priority > best) {
            best = c.priority;
            chosen = c.id;
        }
    return chosen;
}

BarView barAt(std::int64_t endTime, std::int64_t total, std::int64_t now) {
    BarView v;
    v.remaining = endTime - now;
    v.time = UtilTools::formatTime(static_cast<double>(v.remaining));
    if (total <= 0) {
        v.fraction = 1.0f;
    } else {
        const float f = 1.0f - static_cast<float>(v.remaining) / static_cast<float>(total);
        // With a total of 100, 25 seconds left fill 0.75 and 0 left fill 1. An overdue end (-5
        // left gives 1.05) or a remaining time of the total or more leaves the fraction unset.
        if (f > 0 && f <= 1) v.fraction = f;
    }
    v.ended = v.remaining <= 0;
    return v;
}

namespace {
// The position in this array is the site number less one, so reordering it would renumber the
// sites for siteName, siteOf and the lock rules.
constexpr std::array<const char*, kSiteCount> kSiteNames{
    "btnCommand",     "btnChariot_1", "btnChariot_2", "btnRefit",     "btnMuseum", "btnMake",  "btnWarehouse_1",
    "btnWarehouse_2", "btnEquip",     "btnArmy",      "btnWarSchool", "btnParts",  "btnArena", "btnTanks"};
}

const char* siteName(int site) {
    return site >= 1 && site <= kSiteCount ? kSiteNames[static_cast<std::size_t>(site - 1)] : "";
}

int siteOf(const std::string& nodeName) {
    for (int i = 0; i < kSiteCount; ++i)
        if (nodeName == kSiteNames[static_cast<std::size_t>(i)]) return i + 1;
    return 0;
}

std::string sitePicture(int buildingType, int level) {
    if (buildingType < mdl::BuildingType::CommandCenter || buildingType > mdl::BuildingType::EquipFactory) return {};
    // Level 9 gives band 1, 10 to 19 give 2, and 20 upwards give 3.
    const int band = level <= 0 ? 0 : level < 10 ? 1 : level < 20 ? 2 : 3;
    return fmt::format("baseSite_{}_{}.png", buildingType, band);
}

int siteUnlockLevel(int site) {
    switch (site) {
        case 6: return UtilTools::buildingGray::MANUFACTORY;
        case 7: return UtilTools::buildingGray::WAREHOUSE_1;
        case 8: return UtilTools::buildingGray::WAREHOUSE_2;
        default: return 0;
    }
}

std::optional<int> siteLockText(int site, int commandCenterLevel) {
    static constexpr std::array<int, 3> texts{8008, 8014, 8009};
    const int unlock = siteUnlockLevel(site);
    if (unlock == 0 || commandCenterLevel >= unlock) return std::nullopt;
    // Only sites 6 to 8 have an unlock level, so the index stays within 0 to 2. Another locked
    // site would need its own text here.
    return texts[static_cast<std::size_t>(site - 6)];
}

bool upgradeArrowWanted(const Player& p, const proto::BuildingProto& b) {
    if (!p.charInfo || b.id() <= mdl::BuildingType::DiamondFactory || b.level() <= 0) return false;
    const auto* row = GConfig::getBuildingUpgradeConfig(b.id(), b.level());
    if (!row) return false;
    const auto& c = *p.charInfo;
    // A requirement missing from the row counts as 0 and so blocks nothing.
    auto need = [&](const char* key) { return row->value(key, std::int64_t{0}); };
    if (c.ironres() < need("reqIron") || c.oilres() < need("reqOil") || c.copperres() < need("reqCopper") ||
        c.sires() < need("reqSi") || c.diamondres() < need("reqDiamond"))
        return false;
    // The command centre is exempt from the requirement on its own level.
    if (b.id() != mdl::BuildingType::CommandCenter &&
        need("reqCommandCenterLevel") > PlayerRules::getCommandCenterLevel(p))
        return false;
    // A start time other than 0 means an upgrade is already running.
    return b.level() < 70 && b.upgradestarttime() == 0;
}

// Level 10 opens 7 plots, and the cap of 35 is reached at level 66; a negative level counts as 0.
int openFieldPlots(int l) { return std::min(std::max(l, 0) / 2 + 2, kFieldPlots); }
int openSiPlots(int l) { return std::min(std::max(l, 0) / 10, kSiPlots); }

std::optional<std::string> warNoticeKey(int status, int guildId, int lastWinnerGuildId, int level) {
    if (guildId == 0 || level <= 60) return std::nullopt;
    if (status == mdl::EmpireBldgStatus::Preparing)
        return guildId == lastWinnerGuildId ? std::optional<std::string>("GuildWarTipDate&Preparing") : std::nullopt;
    // Both open states share one key, so a change between them does not bring a second notice that
    // day, while the preparing notice is counted apart.
    if (status == mdl::EmpireBldgStatus::OpenNoBattle || status == mdl::EmpireBldgStatus::OpenInBattle)
        return "GuildWarTipDate&Battle";
    return std::nullopt;
}

bool takeWarNoticeDay(const std::string& key, std::int64_t serverDay) {
    auto& store = engine::UserDefault::instance();
    // A key not yet stored reads as 0. The comparison also refuses a day earlier than the stored
    // one.
    if (store.getIntegerForKey(key, 0) >= serverDay) return false;
    store.setIntegerForKey(key, serverDay);
    store.flush();
    return true;
}

}  // namespace korvane::game_world
