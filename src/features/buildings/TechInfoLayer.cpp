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

}  // namespace

TechInfoLayer::TechInfoLayer(const engine::Value& args) : ViewBase("TechInfoLayer.csb") {
    if (args.isRecord()) {
        currentLevel_ = buildings::levelOf(args["level"]);
        techLevel_ = buildings::levelOf(args["tlevel"]);
        id_ = buildings::levelOf(args["id"]);
    }
    if (auto panel = child<engine::ui::Widget>(nodes::TechInfoLayer::Panel_1)) {
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended) removeFromParent(true);
        });
    }
    auto set = [this](const char* name, const std::string& s) {
        if (auto t = child<Text>(name)) t->setString(s);
    };
    const std::pair<const char*, int> fixed[] = {
        {"labKind", txt::buildings::Kind}, {"labNeed", txt::buildings::Needed}, {"labHave", txt::buildings::Owned},
        {"labRName", txt::research::Rank}, {"labIName", txt::things::Diamonds}, {"labOName", txt::things::Oil},
        {"labCuName", txt::things::Copper}};
    for (const auto& [name, id] : fixed) set(name, TT(id).text());
    set("labCName", stringAutoWrap(TT(txt::things::ScienceCentre).text(), 100));

    const TechConfigRow* config = nullptr;
    for (const auto& row : tableRows<TechConfigRow>())
        if (row.id == id_ - 1) {
            config = &row;
            break;
        }
    if (!config) engine::log().warn("TechInfoLayer: no TechConfig row for technology {}", id_);
    auto name = child<Text>(nodes::TechInfoLayer::labName);
    if (config) {
        set("labName", config->name);
        set("labTips", config->desc);
        if (auto pic = child<ImageView>(nodes::TechInfoLayer::imgPic))
            pic->loadTexture(config->icon, engine::ui::ImageSource::Frame);
    }
    if (auto level = child<Text>(nodes::TechInfoLayer::labLevel); level && name) {
        level->setString(fmt::format("Lv.{}", currentLevel_));
        const float left = name->getPosition().x - name->getContentSize().width * name->getAnchorPoint().x;
        const float nameRight = left + name->getContentSize().width;
        float x = nameRight + 8, y = name->getPosition().y;
        // A long name leaves no room: the level goes under it.
        if (x + level->getContentSize().width > 500) {
            x = left;
            y -= name->getContentSize().height;
        }
        level->setAnchorPoint({0, level->getAnchorPoint().y});
        level->setPosition({x, y});
    }

    const TechUpgradeConfigRow* row = nullptr;
    for (const auto& r : tableRows<TechUpgradeConfigRow>())
        if (r.TypeId == id_ && r.level == currentLevel_) {
            row = &r;
            break;
        }
    if (!row) return;  // the top level: the rest keeps the layout's look
    const auto& c = Player::instance().charInfo;
    auto have = [&c](std::int64_t (proto::CharInfoProto::*f)() const) {
        return c ? static_cast<double>(((*c).*f)()) : 0.0;
    };
    resources_ = {
        {1703, "Itemtie.png", have(&proto::CharInfoProto::ironres), static_cast<double>(row->reqIron)},
        {1705, "Itemyou.png", have(&proto::CharInfoProto::oilres), static_cast<double>(row->reqOil)},
        {1704, "Itemtong.png", have(&proto::CharInfoProto::copperres), static_cast<double>(row->reqCopper)},
        {1702, "Itembaoshi.png", have(&proto::CharInfoProto::diamondres), static_cast<double>(row->reqDiamond)},
        {1706, "Itemgui.png", have(&proto::CharInfoProto::sires), static_cast<double>(row->reqSi)}};
    std::stable_sort(resources_.begin(), resources_.end(),
                     [](const Resource& a, const Resource& b) { return a.need > b.need; });

    auto mark = [this](const char* label, const char* needLabel, const char* check, bool met) {
        if (met) return;
        for (const char* n : {label, needLabel})
            if (auto t = child<Text>(n)) t->setTextColor(engine::Color4B(255, 0, 0));
        if (auto img = child<ImageView>(check)) img->loadTexture("gl_redCross.png", engine::ui::ImageSource::Frame);
    };
    struct Slot {
        const char *name, *need, *have, *check, *image;
    };
    constexpr Slot kSlots[3] = {{"labIName", "labNeedI", "labTotalIron", "imgITrue", "imgIron"},
                                {"labOName", "labNeedO", "labTotalOil", "imgOTrue", "imgOil"},
                                {"labCuName", "labNeedC", "labTotalCu", "imgCTrue", "imgCu"}};
    for (int k = 0; k < 3; ++k) {
        const Resource& r = resources_[static_cast<std::size_t>(k)];
        const Slot& s = kSlots[k];
        if (auto img = child<ImageView>(s.image)) img->loadTexture(r.image, engine::ui::ImageSource::Frame);
        set(s.name, TT(r.nameText).text());
        set(s.need, UtilTools::resFormat(r.need));
        set(s.have, UtilTools::resFormat(r.have));
        mark(s.name, s.need, s.check, r.have >= r.need);
    }
    set("labTime", UtilTools::formatTime(UtilTools::getRealTechNeedTime(static_cast<double>(row->reqTime))));
    const auto needCentre = row->reqScienceCenterLevel;
    const auto needRank = row->reqPrestige;
    const int rank = c ? c->ranklv() : 0;
    set("labNeedLv", std::to_string(needCentre));
    set("labCurLv", fmt::format("Lv.{}", techLevel_));
    set("labNeedRLv", std::to_string(needRank));
    set("labCurRLv", fmt::format("Lv.{}", rank));
    mark("labCName", "labNeedLv", "imgLvTrue", techLevel_ >= needCentre);
    mark("labRName", "labNeedRLv", "imgRTrue", rank >= needRank);
}

}  // namespace korvane
