#include "src/features/commander/BuildInfoLayer.h"

#include <map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/features/commander/PersonalInfoReaders.h"
#include "src/ui/ViewNodes.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

// Captions "msg<type>_<line>" and unit texts "info<type>_<line>"; a key not listed is an empty text.
const std::map<std::string, int>& buildInfoWords() {
    static const std::map<std::string, int> words{
        {"msg7_1", 241},   {"info7_1", 242}, {"msg7_2", 243},   {"msg8_1", 241},  {"info8_1", 244},
        {"msg8_2", 245},   {"msg9_1", 241},  {"info9_1", 246},  {"msg9_2", 247},  {"msg6_1", 9133},
        {"msg6_2", 9134},  {"info1_1", 2203}, {"info1_2", 418}, {"info2_1", 2201}, {"info2_2", 419},
        {"info3_1", 2200}, {"info3_2", 420}, {"info4_1", 2202}, {"info4_2", 424}, {"info5_1", 9437},
        {"info5_2", 425}};
    return words;
}
std::string word(const char* kind, int type, int line) {
    const auto it = buildInfoWords().find(fmt::format("{}{}_{}", kind, type, line));
    return it == buildInfoWords().end() ? std::string() : TT(it->second).text();
}

void setTextBuildInfo(const engine::NodePtr& node, const std::string& text) {
    if (auto t = std::dynamic_pointer_cast<ui::Text>(node)) t->setString(text);
}
using viewnodes::setColour;
engine::NodePtr underBuildInfo(const engine::NodePtr& node, const std::string& name) {
    return node ? node->findChildByName(name) : nullptr;
}

// The resource fields' resource names.
int resourceName(int type) {
    switch (type) {
        case 1: return 2203;
        case 2: return 2201;
        case 3: return 2200;
        case 4: return 2202;
        case 5: return 435;
        default: return 0;
    }
}

}  // namespace

std::shared_ptr<BuildInfoLayer> BuildInfoLayer::create(const proto::BuildingProto& building) {
    auto card = std::make_shared<BuildInfoLayer>(building);
    card->setName("BuildInfoLayer");
    return card;
}

BuildInfoLayer::BuildInfoLayer(const proto::BuildingProto& building)
    : ViewBase("BuildInfoCard.csb"), type_(building.id()), level_(building.level()) {
    if (auto backdrop = child<ui::Widget>("Panel_1"))
        backdrop->addTouchEventListener([this](ui::Widget*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::Ended) removeFromParent(true);
        });
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{type_});
    const auto* up = tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(type_, level_));
    const auto* res = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type_, level_));
    const BuildingUpgradeConfigRow need = up ? *up : BuildingUpgradeConfigRow{};
    const std::string name = cfg ? cfg->name : std::string();
    if (!cfg || !up) engine::log().warn("BuildInfoLayer: no data rows for building {} at level {}", type_, level_);
    setTextBuildInfo(child("labName"), name);
    setTextBuildInfo(child("labLevel"), " Lv." + std::to_string(level_));
    UtilTools::resetLabelPos(child("labName"), child("labLevel"));
    // Without an upgrade row there is no next upgrade to time.
    setTextBuildInfo(child("labTime"),
            up ? UtilTools::formatTime(UtilTools::getRealNeedTime(static_cast<double>(up->reqTime))) : "--");
    if (res) {
        setTextBuildInfo(child("labNum1"), UtilTools::resFormat(static_cast<double>(res->yield)));
        setTextBuildInfo(child("labInfo1"), word("info", type_, 1));
        setTextBuildInfo(child("labNum2"), UtilTools::resFormat(static_cast<double>(res->cap)));
        setTextBuildInfo(child("labInfo2"), word("info", type_, 2));
        setTextBuildInfo(child("labMsg1"), TT(9625).text());
        setTextBuildInfo(child("labMsg2"), TT(9626).text());
    } else {
        setTextBuildInfo(child("labMsg1"), word("msg", type_, 1));
        setTextBuildInfo(child("labNum1"), std::to_string(level_ * 5) + "%");
        setTextBuildInfo(child("labInfo1"), word("info", type_, 1));
        setTextBuildInfo(child("labMsg2"), word("msg", type_, 2));
        for (const char* n : {"labNum2", "labInfo2"})
            if (auto node = child(n)) node->setVisible(false);
    }
    setTextBuildInfo(child("labMsg3"), TF(203, {name}).text());
    setTextBuildInfo(child("labNum3"), std::to_string(cfg ? cfg->prosperityRate : 0));
    setTextBuildInfo(child("labInfo3"), TT(417).text());
    // The prosperity caption names the building and runs long: its number and unit follow it.
    UtilTools::resetLabelPos(child("labMsg3"), child("labNum3"));
    UtilTools::resetLabelPos(child("labNum3"), child("labInfo3"));
    setTextBuildInfo(child("labKind"), TT(9102).text());
    setTextBuildInfo(child("labNeedHead"), TT(9103).text());
    setTextBuildInfo(child("labHaveHead"), TT(9104).text());

    struct Entry {
        const char* icon;
        int name;
        std::int64_t need, have;
        bool level;
    };
    std::vector<Entry> entries;
    const auto& c = Player::instance().charInfo;
    const auto* centre = UtilTools::getInfoById(6);
    const std::int64_t ccLevel = centre ? centre->level() : 0;
    if (type_ != 6 && need.reqCommandCenterLevel > 0)
        entries.push_back({"silingbu.png", 204, need.reqCommandCenterLevel, ccLevel, true});
    if (need.reqIron > 0)
        entries.push_back({"Itemtie.png", 1703, need.reqIron, c ? c->ironres() : 0, false});
    if (need.reqOil > 0) entries.push_back({"Itemyou.png", 1705, need.reqOil, c ? c->oilres() : 0, false});
    if (need.reqCopper > 0)
        entries.push_back({"Itemtong.png", 1704, need.reqCopper, c ? c->copperres() : 0, false});
    for (std::size_t k = 0; k < 4; ++k) {
        auto slot = child("slot" + std::to_string(k + 1));
        if (!slot) continue;
        slot->setVisible(k < entries.size());
        if (k >= entries.size()) continue;
        const Entry& e = entries[k];
        const bool met = e.have >= e.need;
        const Rgb colour = met ? CLR::GREEN : CLR::RED;
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(underBuildInfo(slot, "imgIcon")))
            icon->loadTexture(e.icon, ui::ImageSource::Frame);
        if (auto name = std::dynamic_pointer_cast<ui::Text>(underBuildInfo(slot, "labName"))) {
            name->setString(TT(e.name).text());
            name->setWrapWidth(120.0f);
        }
        const auto show = [&e](std::int64_t v) {
            return e.level ? UtilTools::levelText(v) : UtilTools::resFormat(static_cast<double>(v));
        };
        setTextBuildInfo(underBuildInfo(slot, "labNeed"), show(e.need));
        setTextBuildInfo(underBuildInfo(slot, "labHave"), show(e.have));
        setColour(underBuildInfo(slot, "labName"), colour);
        setColour(underBuildInfo(slot, "labNeed"), colour);
        if (auto mark = std::dynamic_pointer_cast<ui::ImageView>(underBuildInfo(slot, "imgMark")))
            mark->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", ui::ImageSource::Frame);
    }
    refreshBuildingDescription();
}

void BuildInfoLayer::refreshBuildingDescription() {
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{type_});
    const auto* res = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type_, level_));
    const std::int64_t rate = cfg ? cfg->prosperityRate : 0;
    const std::string percent = std::to_string(level_ * 5) + "%";
    description_.clear();
    if (type_ >= 1 && type_ <= 5) {
        const std::string name = TT(resourceName(type_)).text();
        description_ = res ? TF(10134, {res->yield, name, res->cap, name, rate}).text()
                           : TF(21005, {name, rate}).text();
    } else if (type_ == 6) {
        if (res) description_ = TF(9133, {res->yield, res->cap, rate}).text();
    } else if (type_ >= 7 && type_ <= 9) {
        description_ = TF(10136 + (type_ - 7), {percent, rate}).text();
    } else if (type_ == 10) {
        description_ = TT(1201).text();
    } else if (type_ == 11) {
        description_ = res ? TF(10135, {res->cap, rate}).text() : TF(21004, {rate}).text();
    }
    auto box = child("descriptionBox");
    if (!box) return;
    box->removeAllChildren();
    if (description_.empty()) return;
    auto rich = StyledRichText::createNewInstanceWithFixBoard(*box);
    rich->showStringSimpleStyle(description_, {TT(9134).text()});
}

}  // namespace korvane
