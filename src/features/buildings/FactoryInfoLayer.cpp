/*
 * The constructor does all the work here. The building type from the arguments picks two table
 * rows, and these together with the player model supply the texts of the layout. Nothing
 * subscribes to events, so the figures stay as they were when the popup was built. A label the
 * layout lacks is skipped, and a missing row turns into zeros or an empty name.
 */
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
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/BuildInfoLayer.h"

namespace korvane {
namespace {

using engine::ui::Text;

// The resource word of the description, by type 1 to 5.
int resourceWord(int type) {
    // The order follows the type numbers, so an entry can't be moved without changing which field
    // it names: type 3 reads index 2, Oil.
    constexpr int words[] = {txt::things::Iron, txt::things::Copper, txt::things::Oil, txt::things::Silicon,
                             txt::things::Diamonds};
    // Zero stands for no resource word, and the range check also keeps the index inside the array.
    // Type 6 gives 0, and the constructor then writes no description.
    return type >= 1 && type <= 5 ? words[type - 1] : 0;
}

namespace factoryInfoNodes = nodes::BuildInfoLayer;

}  // namespace

FactoryInfoLayer::FactoryInfoLayer(const engine::Value& args) : ViewBase("BuildInfoLayer.csb") {
    // Without a record both numbers stay 0, so resourceWord finds nothing and the description
    // stays empty.
    if (args.isRecord()) {
        id_ = static_cast<int>(args["id"].asInt());
        pos_ = static_cast<int>(args["pos"].asInt());
    }
    // A touch that ends on the backdrop closes the popup, without a sound.
    if (auto backdrop = child<engine::ui::Widget>(factoryInfoNodes::Panel_1))
        backdrop->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            // Removal can release the last reference to this popup, so no member may be used after
            // this call.
            if (type == engine::ui::TouchEventType::Ended) removeFromParent(true);
        });
    // These captions are the same for each field type; whatever depends on the type or the player
    // is filled in further down.
    const std::pair<NodeName, int> fixed[] = {
        {factoryInfoNodes::labKind, txt::buildings::Kind},  {factoryInfoNodes::labNeed, txt::buildings::Needed},
        {factoryInfoNodes::labHave, txt::buildings::Owned}, {factoryInfoNodes::labCName, txt::things::CommandCentre},
        {factoryInfoNodes::labIName, txt::things::Iron},    {factoryInfoNodes::labOName, txt::things::Oil},
        {factoryInfoNodes::labCuName, txt::things::Copper}};
    for (const auto& [name, text] : fixed)
        if (auto t = child<Text>(name)) t->setString(TT(text).text());

    const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_});
    // Level 0 is asked for because the field isn't built yet. This row supplies both the build
    // time and the command-centre level needed.
    const auto* row = tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(id_, 0));
    // A missing row is only logged, because each later read brings its own fallback and the popup
    // still opens.
    if (!config || !row) engine::log().warn("FactoryInfoLayer: no data rows for building type {}", id_);
    if (const int word = resourceWord(id_)) {
        // The text is stored before the box is looked up, so description() returns it even when
        // the layout has no box to show it in.
        description_ =
            TF(txt::buildings::ProducesProsperity, {TT(word).text(), config ? config->prosperityRate : 0}).text();
        if (auto box = child(factoryInfoNodes::descriptionBox)) {
            auto rich = StyledRichText::createNewInstanceWithFixBoard(*box);
            rich->showStringSimpleStyle(description_, descriptionStyles());
        }
    }
    if (auto t = child<Text>(factoryInfoNodes::labTime))
        t->setString(UtilTools::formatTime(static_cast<double>(row ? row->reqTime : 0)));
    if (auto t = child<Text>(factoryInfoNodes::labName)) t->setString(config ? config->name : std::string());
    if (auto t = child(factoryInfoNodes::labLevel)) t->setVisible(false);
    // Without a row the requirement drops to 0, which a command centre of level 0 or more meets.
    const std::int64_t need = row ? row->reqCommandCenterLevel : 0;
    const int have = PlayerRules::getCommandCenterLevel(Player::instance());
    if (auto t = child<Text>(factoryInfoNodes::labNeedLv)) t->setString(fmt::format("Lv.{}", need));
    if (auto t = child<Text>(factoryInfoNodes::labCurLv)) t->setString(fmt::format("Lv.{}", have));
    // A new field costs no iron, oil or copper.
    for (NodeName name : {factoryInfoNodes::labNeedI, factoryInfoNodes::labNeedO, factoryInfoNodes::labNeedC})
        if (auto t = child<Text>(name)) t->setString(UtilTools::resFormat(0.0));
    // The character record may not be there yet; each stock then shows as 0.
    const auto& c = Player::instance().charInfo;
    const std::pair<NodeName, std::int64_t> stock[] = {{factoryInfoNodes::labTotalIron, c ? c->ironres() : 0},
                                                       {factoryInfoNodes::labTotalOil, c ? c->oilres() : 0},
                                                       {factoryInfoNodes::labTotalCu, c ? c->copperres() : 0}};
    for (const auto& [name, value] : stock)
        if (auto t = child<Text>(name)) t->setString(UtilTools::resFormat(static_cast<double>(value)));
    // An equal level is enough: with 5 needed, level 5 gives white text and the green mark, while
    // level 4 gives red text and the cross.
    const bool met = have >= need;
    const Rgb colour = met ? CLR::WHITE : CLR::RED;
    // Only the requirement's name and level take the colour; the player's own level in labCurLv
    // keeps the one from the layout.
    for (NodeName name : {factoryInfoNodes::labCName, factoryInfoNodes::labNeedLv})
        if (auto t = child<Text>(name)) t->setTextColor(engine::Color4B(colour.r, colour.g, colour.b));
    if (auto mark = child<engine::ui::ImageView>(factoryInfoNodes::imgLvTrue))
        mark->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", engine::ui::ImageSource::Frame);
}

}  // namespace korvane
