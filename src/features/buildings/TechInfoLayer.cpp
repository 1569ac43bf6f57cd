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
#include "src/core/tools/TextWrap.h"

namespace korvane {
namespace {

using engine::ui::ImageView;
using engine::ui::Text;

std::string textTechInfo(const nlohmann::json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

TechInfoLayer::TechInfoLayer(const engine::Value& args) : ViewBase("TechInfoLayer.csb") {
    if (args.isRecord()) {
        currentLevel_ = buildings::levelOf(args["level"]);
        techLevel_ = buildings::levelOf(args["tlevel"]);
        id_ = buildings::levelOf(args["id"]);
    }
    if (auto panel = child<engine::ui::Widget>("Panel_1")) {
        panel->setTouchEnabled(true);
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended) removeFromParent(true);
        });
    }
    auto set = [this](const char* name, const std::string& s) {
        if (auto t = child<Text>(name)) t->setString(s);
    };
    const std::pair<const char*, int> fixed[] = {{"labKind", txt::buildings::Kind},  {"labNeed", txt::buildings::Needed},  {"labHave", txt::buildings::Owned},
                                                 {"labRName", txt::research::Rank}, {"labIName", txt::things::Diamonds}, {"labOName", txt::things::Oil},
                                                 {"labCuName", txt::things::Copper}};
    for (const auto& [name, id] : fixed) set(name, TT(id).text());
    set("labCName", stringAutoWrap(TT(txt::things::ScienceCentre).text(), 100));

    const nlohmann::json* config = nullptr;
    for (const auto& row : GCfg("TechConfig").rows())
        if (static_cast<int>(UtilTools::rowNumber(row, "id")) == id_ - 1) {
            config = &row;
            break;
        }
    if (!config) engine::log().warn("TechInfoLayer: no TechConfig row for technology {}", id_);
    auto name = child<Text>("labName");
    if (config) {
        set("labName", textTechInfo(*config, "name"));
        set("labTips", textTechInfo(*config, "desc"));
        if (auto pic = child<ImageView>("imgPic"))
            pic->loadTexture(textTechInfo(*config, "icon"), engine::ui::ImageSource::Frame);
    }
    if (auto level = child<Text>("labLevel"); level && name) {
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

    const nlohmann::json* row = nullptr;
    for (const auto& r : GCfg("TechUpgradeConfig").rows())
        if (static_cast<int>(UtilTools::rowNumber(r, "TypeId")) == id_ &&
            static_cast<int>(UtilTools::rowNumber(r, "level")) == currentLevel_) {
            row = &r;
            break;
        }
    if (!row) return;  // the top level: the rest keeps the layout's look
    const auto& c = Player::instance().charInfo;
    auto have = [&c](std::int64_t (proto::CharInfoProto::*f)() const) {
        return c ? static_cast<double>(((*c).*f)()) : 0.0;
    };
    resources_ = {
        {txt::things::IronMine, "Itemtie.png", have(&proto::CharInfoProto::ironres), UtilTools::rowNumber(*row, "reqIron")},
        {txt::things::OilWell, "Itemyou.png", have(&proto::CharInfoProto::oilres), UtilTools::rowNumber(*row, "reqOil")},
        {txt::things::CopperMine, "Itemtong.png", have(&proto::CharInfoProto::copperres), UtilTools::rowNumber(*row, "reqCopper")},
        {txt::things::DiamondMine, "Itembaoshi.png", have(&proto::CharInfoProto::diamondres), UtilTools::rowNumber(*row, "reqDiamond")},
        {txt::things::SiliconMine, "Itemgui.png", have(&proto::CharInfoProto::sires), UtilTools::rowNumber(*row, "reqSi")}};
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
    set("labTime", UtilTools::formatTime(UtilTools::getRealTechNeedTime(UtilTools::rowNumber(*row, "reqTime"))));
    const auto needCentre = static_cast<std::int64_t>(UtilTools::rowNumber(*row, "reqScienceCenterLevel"));
    const auto needRank = static_cast<std::int64_t>(UtilTools::rowNumber(*row, "reqPrestige"));
    const int rank = c ? c->ranklv() : 0;
    set("labNeedLv", std::to_string(needCentre));
    set("labCurLv", fmt::format("Lv.{}", techLevel_));
    set("labNeedRLv", std::to_string(needRank));
    set("labCurRLv", fmt::format("Lv.{}", rank));
    mark("labCName", "labNeedLv", "imgLvTrue", techLevel_ >= needCentre);
    mark("labRName", "labNeedRLv", "imgRTrue", rank >= needRank);
}

}  // namespace korvane
