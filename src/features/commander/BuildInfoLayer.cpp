/*
 * Fills a card about one building once, in the constructor, from its type and level: name, upgrade
 * time, two lines of figures, prosperity, what the upgrade needs against what the player has, and
 * a description. The building's figures come from the config tables by those two numbers, the
 * player's stock from Player. A missing table row leaves a blank, a zero or another wording
 * instead of stopping the card. All of it is a snapshot, so a later change of stock or level does
 * not reach a card that is already open.
 */
#include "src/features/commander/BuildInfoLayer.h"

#include <map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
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
#include "src/ui/layout_nodes/BuildInfoCard.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

// Captions "msg<type>_<line>" and unit texts "info<type>_<line>"; a key not listed is an empty text.
const std::map<std::string, int>& buildInfoWords() {
    static const std::map<std::string, int> words{
        {"msg7_1", txt::personalinfo::SpeedBonus},           {"info7_1", txt::personalinfo::ResearchSpeed},
        {"msg7_2", txt::personalinfo::OpensNewTechnologies}, {"msg8_1", txt::personalinfo::SpeedBonus},
        {"info8_1", txt::personalinfo::BuildSpeed},          {"msg8_2", txt::personalinfo::OpensNewTanks},
        {"msg9_1", txt::personalinfo::SpeedBonus},           {"info9_1", txt::personalinfo::RefitSpeed},
        {"msg9_2", txt::personalinfo::OpensNewRefits},       {"msg6_1", txt::command::OutputResourceHourStorage},
        {"msg6_2", txt::buildings::N1ColorGreenFlag},        {"info1_1", txt::things::Iron},
        {"info1_2", txt::personalinfo::IronStored},          {"info2_1", txt::things::Copper},
        {"info2_2", txt::personalinfo::CopperStored},        {"info3_1", txt::things::Oil},
        {"info3_2", txt::personalinfo::OilStored},           {"info4_1", txt::things::Silicon},
        {"info4_2", txt::personalinfo::SiliconStored},       {"info5_1", txt::things::Diamonds},
        {"info5_2", txt::personalinfo::DiamondsStored}};
    return words;
}
std::string word(const char* kind, int type, int line) {
    const auto it = buildInfoWords().find(fmt::format("{}{}_{}", kind, type, line));
    return it == buildInfoWords().end() ? std::string() : TT(it->second).text();
}

using viewnodes::setColour;
using viewnodes::setText;
using viewnodes::under;

// The resource fields' resource names.
int resourceName(int type) {
    switch (type) {
        case 1: return txt::things::Iron;
        case 2: return txt::things::Copper;
        case 3: return txt::things::Oil;
        case 4: return txt::things::Silicon;
        case 5: return txt::things::Diamonds;
        default: return 0;
    }
}

}  // namespace

std::shared_ptr<BuildInfoLayer> BuildInfoLayer::create(const proto::BuildingProto& building) {
    auto card = std::make_shared<BuildInfoLayer>(building);
    card->setName("BuildInfoLayer");
    return card;
}

// type_ and level_ are copied and building is not read after that, so the caller's message need
// not outlive the card.
BuildInfoLayer::BuildInfoLayer(const proto::BuildingProto& building)
    : ViewBase("BuildInfoCard.csb"), type_(building.id()), level_(building.level()) {
    if (auto backdrop = child<ui::Widget>(nodes::BuildInfoCard::Panel_1))
        backdrop->addTouchEventListener([this](ui::Widget*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::Ended) removeFromParent(true);
        });
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{type_});
    const auto* up = tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(type_, level_));
    const auto* res = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type_, level_));
    // A copy of the row, or a default one when the table has none, so the requirement checks
    // further down read need without testing up each time.
    const BuildingUpgradeConfigRow need = up ? *up : BuildingUpgradeConfigRow{};
    const std::string name = cfg ? cfg->name : std::string();
    if (!cfg || !up) engine::log().warn("BuildInfoLayer: no data rows for building {} at level {}", type_, level_);
    setText(child(nodes::BuildInfoCard::labName).get(), name);
    setText(child(nodes::BuildInfoCard::labLevel).get(), " Lv." + std::to_string(level_));
    UtilTools::resetLabelPos(child(nodes::BuildInfoCard::labName), child(nodes::BuildInfoCard::labLevel));
    // Without an upgrade row there is no next upgrade to time.
    setText(child(nodes::BuildInfoCard::labTime).get(),
            up ? UtilTools::formatTime(UtilTools::getRealNeedTime(static_cast<double>(up->reqTime))) : "--");
    // The choice depends on whether a resource row exists for this type and level, not on the type
    // itself. With a row the two lines show yield and capacity. Without one the first shows a
    // bonus of 5 percent a level, so level 12 reads 60%, and the second keeps only its caption,
    // with number and unit hidden.
    if (res) {
        setText(child(nodes::BuildInfoCard::labNum1).get(), UtilTools::resFormat(static_cast<double>(res->yield)));
        setText(child(nodes::BuildInfoCard::labInfo1).get(), word("info", type_, 1));
        setText(child(nodes::BuildInfoCard::labNum2).get(), UtilTools::resFormat(static_cast<double>(res->cap)));
        setText(child(nodes::BuildInfoCard::labInfo2).get(), word("info", type_, 2));
        setText(child(nodes::BuildInfoCard::labMsg1).get(), TT(txt::personalinfo::Output).text());
        setText(child(nodes::BuildInfoCard::labMsg2).get(), TT(txt::personalinfo::Capacity).text());
    } else {
        setText(child(nodes::BuildInfoCard::labMsg1).get(), word("msg", type_, 1));
        setText(child(nodes::BuildInfoCard::labNum1).get(), std::to_string(level_ * 5) + "%");
        setText(child(nodes::BuildInfoCard::labInfo1).get(), word("info", type_, 1));
        setText(child(nodes::BuildInfoCard::labMsg2).get(), word("msg", type_, 2));
        for (NodeName n : {nodes::BuildInfoCard::labNum2, nodes::BuildInfoCard::labInfo2})
            if (auto node = child(n)) node->setVisible(false);
    }
    setText(child(nodes::BuildInfoCard::labMsg3).get(), TF(txt::personalinfo::Prosperity, {name}).text());
    setText(child(nodes::BuildInfoCard::labNum3).get(), std::to_string(cfg ? cfg->prosperityRate : 0));
    setText(child(nodes::BuildInfoCard::labInfo3).get(), TT(txt::personalinfo::Points).text());
    // The prosperity caption names the building and runs long: its number and unit follow it.
    UtilTools::resetLabelPos(child(nodes::BuildInfoCard::labMsg3), child(nodes::BuildInfoCard::labNum3));
    // Comes after the number has been moved behind the caption; the other way round the unit would
    // be placed by the number's old position.
    UtilTools::resetLabelPos(child(nodes::BuildInfoCard::labNum3), child(nodes::BuildInfoCard::labInfo3));
    setText(child(nodes::BuildInfoCard::labKind).get(), TT(txt::buildings::Kind).text());
    setText(child(nodes::BuildInfoCard::labNeedHead).get(), TT(txt::buildings::Needed).text());
    setText(child(nodes::BuildInfoCard::labHaveHead).get(), TT(txt::buildings::Owned).text());

    // One thing the upgrade asks for. name is a text id, and level picks the format of both
    // amounts: a level text when true, a resource amount when false.
    struct Entry {
        const char* icon;
        int name;
        std::int64_t need, have;
        bool level;
    };
    std::vector<Entry> entries;
    const auto& c = Player::instance().charInfo;
    // Building 6 supplies the level compared with reqCommandCenterLevel. Without it the level is
    // 0, so any positive demand shows as unmet.
    const auto* centre = UtilTools::getInfoById(6);
    const std::int64_t ccLevel = centre ? centre->level() : 0;
    // Building 6 is not asked for its own level. Only needs above 0 make an entry, so the slots
    // fill without gaps in this order. One level and three resources make four at most, as many as
    // the loop below has slots; a fifth kind of entry would not be shown.
    if (type_ != 6 && need.reqCommandCenterLevel > 0)
        entries.push_back({"silingbu.png", 204, need.reqCommandCenterLevel, ccLevel, true});
    if (need.reqIron > 0) entries.push_back({"Itemtie.png", 1703, need.reqIron, c ? c->ironres() : 0, false});
    if (need.reqOil > 0) entries.push_back({"Itemyou.png", 1705, need.reqOil, c ? c->oilres() : 0, false});
    if (need.reqCopper > 0) entries.push_back({"Itemtong.png", 1704, need.reqCopper, c ? c->copperres() : 0, false});
    for (std::size_t k = 0; k < 4; ++k) {
        auto slot = child("slot" + std::to_string(k + 1));
        if (!slot) continue;
        // With two entries, slot1 and slot2 show and the other two are hidden. The check after
        // this keeps entries[k] in range.
        slot->setVisible(k < entries.size());
        if (k >= entries.size()) continue;
        const Entry& e = entries[k];
        // Having exactly enough counts: 500 of 500 is met and green, 499 is red.
        const bool met = e.have >= e.need;
        const Rgb colour = met ? CLR::GREEN : CLR::RED;
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(under(slot, nodes::BuildInfoCard::imgIcon)))
            icon->loadTexture(e.icon, ui::ImageSource::Frame);
        // Looked up beneath the slot, because the card has a labName of its own for the building's
        // name.
        if (auto name = std::dynamic_pointer_cast<ui::Text>(under(slot, nodes::BuildInfoCard::labName))) {
            name->setString(TT(e.name).text());
            name->setWrapWidth(120.0f);
        }
        const auto show = [&e](std::int64_t v) {
            return e.level ? UtilTools::levelText(v) : UtilTools::resFormat(static_cast<double>(v));
        };
        setText(under(slot, nodes::BuildInfoCard::labNeed).get(), show(e.need));
        setText(under(slot, nodes::BuildInfoCard::labHave).get(), show(e.have));
        setColour(under(slot, nodes::BuildInfoCard::labName), colour);
        setColour(under(slot, nodes::BuildInfoCard::labNeed), colour);
        if (auto mark = std::dynamic_pointer_cast<ui::ImageView>(under(slot, nodes::BuildInfoCard::imgMark)))
            mark->loadTexture(met ? "gl_greenJ.png" : "gl_redCross.png", ui::ImageSource::Frame);
    }
    refreshBuildingDescription();
}

// Reads the rows again by type_ and level_ instead of taking them from the constructor, so it can
// be run again on its own. Types outside 1 to 11, and type 6 without a resource row, leave
// description_ empty.
void BuildInfoLayer::refreshBuildingDescription() {
    const auto* cfg = tableRows<BuildingConfigRow>().byKey(std::int64_t{type_});
    const auto* res = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(type_, level_));
    const std::int64_t rate = cfg ? cfg->prosperityRate : 0;
    const std::string percent = std::to_string(level_ * 5) + "%";
    description_.clear();
    if (type_ >= 1 && type_ <= 5) {
        const std::string name = TT(resourceName(type_)).text();
        // The arguments fill the text by position, so the resource name is passed twice, once
        // after the yield and once after the capacity. The wording without a resource row takes
        // only name and rate.
        description_ = res ? TF(txt::buildings::OutputHourStorageUp, {res->yield, name, res->cap, name, rate}).text()
                           : TF(txt::buildings::ProducesProsperity, {name, rate}).text();
    } else if (type_ == 6) {
        if (res) description_ = TF(txt::command::OutputResourceHourStorage, {res->yield, res->cap, rate}).text();
    } else if (type_ >= 7 && type_ <= 9) {
        using namespace txt::personalinfo;
        constexpr TextId kSpeedTexts[] = {ResearchSpeedProsperity, TankBuildSpeedProsperity, RefitSpeedProsperity};
        // The array follows the types in order, so type 8 at level 4 takes the second text with
        // 20%. The range check above keeps the index at 0 to 2.
        description_ = TF(kSpeedTexts[type_ - 7], {percent, rate}).text();
    } else if (type_ == 10) {
        description_ = TT(txt::production::MakesBuffItemsMaterials).text();
    } else if (type_ == 11) {
        description_ = res ? TF(txt::buildings::KeepsResourceSafeRaids, {res->cap, rate}).text()
                           : TF(txt::personalinfo::KeepsResourcesSafeRaids, {rate}).text();
    }
    auto box = child(nodes::BuildInfoCard::descriptionBox);
    if (!box) return;
    // Emptied before the check for an empty description, so another run neither leaves an old text
    // standing nor stacks a new one over it.
    box->removeAllChildren();
    if (description_.empty()) return;
    auto rich = StyledRichText::createNewInstanceWithFixBoard(*box);
    rich->showStringSimpleStyle(description_, {TT(txt::buildings::N1ColorGreenFlag).text()});
}

}  // namespace korvane
