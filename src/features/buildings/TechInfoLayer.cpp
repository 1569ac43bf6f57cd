/*
 * Fills a detail popup for one technology at one level, all of it during construction. The
 * constructor reads the ids and levels from its arguments, writes the fixed labels, shows the
 * technology itself, then looks up the cost row that feeds the resource, time, rank and science
 * centre fields. Player values are read once at that point, so a popup left open keeps the numbers
 * it was built with. Lifting the finger on the panel removes it.
 */
#include "src/features/buildings/TechInfoLayer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/TechInfoLayer.h"

namespace korvane {
namespace {

using engine::ui::ImageView;
using engine::ui::Text;
namespace techInfoNodes = nodes::TechInfoLayer;

// The three resource rows of the layout, filled with the largest needs.
struct TechResourceSlot {
    NodeName name, need, have, check, image;
};
// The names tell only which layout nodes make up a slot. The name, icon and numbers are replaced
// by whatever resource sorts into that position, so the iron slot can show copper.
constexpr TechResourceSlot kTechResourceSlots[3] = {
    {techInfoNodes::labIName, techInfoNodes::labNeedI, techInfoNodes::labTotalIron, techInfoNodes::imgITrue,
     techInfoNodes::imgIron},
    {techInfoNodes::labOName, techInfoNodes::labNeedO, techInfoNodes::labTotalOil, techInfoNodes::imgOTrue,
     techInfoNodes::imgOil},
    {techInfoNodes::labCuName, techInfoNodes::labNeedC, techInfoNodes::labTotalCu, techInfoNodes::imgCTrue,
     techInfoNodes::imgCu}};

}  // namespace

// Arguments that are not a record leave the level and id fields at their defaults, and the rest
// still runs.
TechInfoLayer::TechInfoLayer(const engine::Value& args) : ViewBase("TechInfoLayer.csb") {
    if (args.isRecord()) {
        currentLevel_ = buildings::levelOf(args["level"]);
        techLevel_ = buildings::levelOf(args["tlevel"]);
        id_ = buildings::levelOf(args["id"]);
    }
    if (auto panel = child<engine::ui::Widget>(techInfoNodes::Panel_1)) {
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended) removeFromParent(true);
        });
    }
    // The three resource names here last only when no cost row is found; otherwise showResources
    // overwrites them.
    const std::pair<NodeName, int> fixed[] = {
        {techInfoNodes::labKind, txt::buildings::Kind},   {techInfoNodes::labNeed, txt::buildings::Needed},
        {techInfoNodes::labHave, txt::buildings::Owned},  {techInfoNodes::labRName, txt::research::Rank},
        {techInfoNodes::labIName, txt::things::Diamonds}, {techInfoNodes::labOName, txt::things::Oil},
        {techInfoNodes::labCuName, txt::things::Copper}};
    for (const auto& [name, id] : fixed) setLabel(name, TT(id).text());
    setLabel(techInfoNodes::labCName, stringAutoWrap(TT(txt::things::ScienceCentre).text(), 100));
    showTechnology();

    // The cost row is keyed by the technology's current level, and the first match wins.
    const TechUpgradeConfigRow* row = nullptr;
    for (const auto& r : tableRows<TechUpgradeConfigRow>())
        if (r.TypeId == id_ && r.level == currentLevel_) {
            row = &r;
            break;
        }
    if (!row) return;  // the top level: the rest keeps the layout's look
    showResources(*row);
    showRankAndCentre(*row);
}

void TechInfoLayer::setLabel(NodeName label, const std::string& text) const {
    if (auto t = child<Text>(label)) t->setString(text);
}

// Only turns things red and never back, so the layout must start in its met look. That is enough
// while each label is filled once per popup.
void TechInfoLayer::markUnmet(NodeName label, NodeName needLabel, NodeName check, bool met) const {
    if (met) return;
    for (NodeName n : {label, needLabel})
        if (auto t = child<Text>(n)) t->setTextColor(engine::Color4B(255, 0, 0));
    if (auto img = child<ImageView>(check)) img->loadTexture("gl_redCross.png", engine::ui::ImageSource::Frame);
}

// Name, description, icon and level; the level follows the name, or goes under a long one.
void TechInfoLayer::showTechnology() {
    const TechConfigRow* config = nullptr;
    // TechConfig ids run one below the id used for the cost rows: technology 5 reads TechConfig
    // row 4, but cost rows with TypeId 5.
    for (const auto& row : tableRows<TechConfigRow>())
        if (row.id == id_ - 1) {
            config = &row;
            break;
        }
    if (!config) engine::log().warn("TechInfoLayer: no TechConfig row for technology {}", id_);
    auto name = child<Text>(techInfoNodes::labName);
    if (config) {
        setLabel(techInfoNodes::labName, config->name);
        setLabel(techInfoNodes::labTips, config->desc);
        if (auto pic = child<ImageView>(techInfoNodes::imgPic))
            pic->loadTexture(config->icon, engine::ui::ImageSource::Frame);
    }
    auto level = child<Text>(techInfoNodes::labLevel);
    if (!level || !name) return;
    level->setString(fmt::format("Lv.{}", currentLevel_));
    // Works back from the anchor to the left edge: x 200, width 120 and anchor 0.5 give left 140
    // and right 260, so the level starts at 268. The texts must be set before this, since the
    // widths depend on them.
    const float left = name->getPosition().x - name->getContentSize().width * name->getAnchorPoint().x;
    const float nameRight = left + name->getContentSize().width;
    float x = nameRight + 8, y = name->getPosition().y;
    // A name from 40 to 440 puts the level at 448; with a width of 60 it would end at 508, past
    // 500, so it drops one name height and starts at 40.
    if (x + level->getContentSize().width > 500) {
        x = left;
        y -= name->getContentSize().height;
    }
    // A horizontal anchor of 0 makes x the level's left edge, as the sums above assume.
    level->setAnchorPoint({0, level->getAnchorPoint().y});
    level->setPosition({x, y});
}

// The five resources, largest need first; the rows show the first three.
void TechInfoLayer::showResources(const TechUpgradeConfigRow& row) {
    const auto& c = Player::instance().charInfo;
    // Without character info each amount counts as 0, so any need above 0 is marked unmet.
    auto have = [&c](std::int64_t (proto::CharInfoProto::*f)() const) {
        return c ? static_cast<double>(((*c).*f)()) : 0.0;
    };
    resources_ = {
        {1703, "Itemtie.png", have(&proto::CharInfoProto::ironres), static_cast<double>(row.reqIron)},
        {1705, "Itemyou.png", have(&proto::CharInfoProto::oilres), static_cast<double>(row.reqOil)},
        {1704, "Itemtong.png", have(&proto::CharInfoProto::copperres), static_cast<double>(row.reqCopper)},
        {1702, "Itembaoshi.png", have(&proto::CharInfoProto::diamondres), static_cast<double>(row.reqDiamond)},
        {1706, "Itemgui.png", have(&proto::CharInfoProto::sires), static_cast<double>(row.reqSi)}};
    // Stable, so equal needs keep the order listed above. Iron 500, oil 0, copper 800, diamonds 0
    // and silicon 500 show as copper, iron, silicon.
    std::stable_sort(resources_.begin(), resources_.end(),
                     [](const Resource& a, const Resource& b) { return a.need > b.need; });
    for (std::size_t k = 0; k < std::size(kTechResourceSlots); ++k) {
        const Resource& r = resources_[k];
        const TechResourceSlot& s = kTechResourceSlots[k];
        if (auto img = child<ImageView>(s.image)) img->loadTexture(r.image, engine::ui::ImageSource::Frame);
        setLabel(s.name, TT(r.nameText).text());
        setLabel(s.need, UtilTools::resFormat(r.need));
        setLabel(s.have, UtilTools::resFormat(r.have));
        // Compares the raw amounts, not the formatted texts, which may look equal when the amounts
        // differ. Owning exactly the need counts as met.
        markUnmet(s.name, s.need, s.check, r.have >= r.need);
    }
}

// The centre level comes from the constructor's arguments while the rank comes from the player, or
// is 0 without character info. Reaching the required level exactly is enough: centre 7 against 7
// stays unmarked, 6 against 7 turns red.
void TechInfoLayer::showRankAndCentre(const TechUpgradeConfigRow& row) {
    const auto& c = Player::instance().charInfo;
    setLabel(techInfoNodes::labTime,
             UtilTools::formatTime(UtilTools::getRealTechNeedTime(static_cast<double>(row.reqTime))));
    const auto needCentre = row.reqScienceCenterLevel;
    const auto needRank = row.reqPrestige;
    const int rank = c ? c->ranklv() : 0;
    setLabel(techInfoNodes::labNeedLv, std::to_string(needCentre));
    setLabel(techInfoNodes::labCurLv, fmt::format("Lv.{}", techLevel_));
    setLabel(techInfoNodes::labNeedRLv, std::to_string(needRank));
    setLabel(techInfoNodes::labCurRLv, fmt::format("Lv.{}", rank));
    markUnmet(techInfoNodes::labCName, techInfoNodes::labNeedLv, techInfoNodes::imgLvTrue, techLevel_ >= needCentre);
    markUnmet(techInfoNodes::labRName, techInfoNodes::labNeedRLv, techInfoNodes::imgRTrue, rank >= needRank);
}

}  // namespace korvane
