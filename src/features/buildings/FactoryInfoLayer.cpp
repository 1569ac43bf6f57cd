#include "src/features/buildings/FactoryInfoLayer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/features/buildings/UpgradePage.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/BuildInfoLayer.h"

namespace korvane {
namespace {

using engine::ui::Text;

// The resource word of the description, by type 1 to 5.
int resourceWord(int type) {
    constexpr int words[] = {txt::things::Iron, txt::things::Copper, txt::things::Oil, txt::things::Silicon,
                             txt::things::Diamonds};
    return type >= 1 && type <= 5 ? words[type - 1] : 0;
}

std::int64_t field(const nlohmann::json* row, const char* key) {
    if (!row) return 0;
    const auto it = row->find(key);
    return it != row->end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

}  // namespace

FactoryInfoLayer::FactoryInfoLayer(const engine::Value& args) : ViewBase("BuildInfoLayer.csb") {
    if (args.isRecord()) {
        id_ = static_cast<int>(args["id"].asInt());
        pos_ = static_cast<int>(args["pos"].asInt());
    }
    // A touch that ends on the backdrop closes the popup, without a sound.
    if (auto backdrop = child<engine::ui::Widget>(nodes::BuildInfoLayer::Panel_1))
        backdrop->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) removeFromParent(true);
        });
    const std::pair<const char*, int> fixed[] = {
        {"labKind", txt::buildings::Kind},  {"labNeed", txt::buildings::Needed},
        {"labHave", txt::buildings::Owned}, {"labCName", txt::things::CommandCentre},
        {"labIName", txt::things::Iron},    {"labOName", txt::things::Oil},
        {"labCuName", txt::things::Copper}};
    for (const auto& [name, text] : fixed)
        if (auto t = child<Text>(name)) t->setString(TT(text).text());

    const auto* config = GCfg("BuildingConfig").byKey(std::int64_t{id_});
    const auto* row = GConfig::getBuildingUpgradeConfig(id_, 0);
    if (!config || !row) engine::log().warn("FactoryInfoLayer: no data rows for building type {}", id_);
    if (const int word = resourceWord(id_)) {
        description_ =
            TF(txt::buildings::ProducesProsperity, {TT(word).text(), field(config, "prosperityRate")}).text();
        if (auto box = child(nodes::BuildInfoLayer::descriptionBox)) {
            auto rich = StyledRichText::createNewInstanceWithFixBoard(*box);
            rich->showStringSimpleStyle(description_, descriptionStyles());
        }
    }
    if (auto t = child<Text>(nodes::BuildInfoLayer::labTime))
        t->setString(UtilTools::formatTime(static_cast<double>(field(row, "reqTime"))));
    if (auto t = child<Text>(nodes::BuildInfoLayer::labName))
        t->setString(config && config->contains("name") && (*config)["name"].is_string()
                         ? (*config)["name"].get<std::string>()
                         : std::string());
    if (auto t = child(nodes::BuildInfoLayer::labLevel)) t->setVisible(false);
    const std::int64_t need = field(row, "reqCommandCenterLevel");
    const int have = PlayerRules::getCommandCenterLevel(Player::instance());
    if (auto t = child<Text>(nodes::BuildInfoLayer::labNeedLv)) t->setString(fmt::format("Lv.{}", need));
    if (auto t = child<Text>(nodes::BuildInfoLayer::labCurLv)) t->setString(fmt::format("Lv.{}", have));
    // A new field costs no iron, oil or copper.
    for (const char* name : {"labNeedI", "labNeedO", "labNeedC"})
        if (auto t = child<Text>(name)) t->setString(UtilTools::resFormat(0.0));
    const auto& c = Player::instance().charInfo;
    const std::pair<const char*, std::int64_t> stock[] = {{"labTotalIron", c ? c->ironres() : 0},
                                                          {"labTotalOil", c ? c->oilres() : 0},
                                                          {"labTotalCu", c ? c->copperres() : 0}};
    for (const auto& [name, value] : stock)
        if (auto t = child<Text>(name)) t->setString(UtilTools::resFormat(static_cast<double>(value)));
    const bool met = have >= need;
    const Rgb colour = met ? CLR::WHITE : CLR::RED;
    for (const char* name : {"labCName", "labNeedLv"})
        if (auto t = child<Text>(name)) t->setTextColor(engine::Color4B(colour.r, colour.g, colour.b));
    if (auto mark = child<engine::ui::ImageView>(nodes::BuildInfoLayer::imgLvTrue))
        mark->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", engine::ui::ImageSource::Frame);
}

}  // namespace korvane
