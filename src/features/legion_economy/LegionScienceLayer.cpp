#include "src/features/legion_economy/LegionScienceLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion_economy/LegionEconomyViews.h"
#include "src/features/legion/LegionHeader.h"
#include "src/features/legion_economy/ScienceDonationPopup.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/LegionScienceLayer.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using legion::setText;
using legion::under;
using nlohmann::json;

constexpr int kPopupZ = 10;
constexpr TextId kInfoText = txt::legioneconomy::LvTakesDonationsCentre, kInfoButtonText = txt::legioneconomy::Info;
constexpr engine::Color3B kLegionScienceWhite{255, 255, 255}, kGrey{128, 128, 128};

// Gives null unless the record carries its detail, because the technologies and the centre's level
// are stored there. The pointer belongs to the player's model, so it is fetched anew for each use
// and not kept.
const proto::GuildFullInfoProto* ownLegionRecord() {
    const auto& info = Player::instance().guildInfo.fullInfo();
    return info && info->has_detail() ? info.get() : nullptr;
}

// The server's record of a technology, or none.
const proto::GuildTechProto* techRecord(std::int64_t tech) {
    const auto* info = ownLegionRecord();
    if (!info) return nullptr;
    for (const auto& t : info->detail().techs())
        if (t.techid() == tech) return &t;
    return nullptr;
}

void setDonatable(ui::Widget& row, bool on) {
    legion::setActive(legion::under<ui::Button>(row, nodes::LegionScienceLayer::btnDonate), on);
    if (auto icon = viewnodes::under(row, nodes::LegionScienceLayer::imgIcon))
        icon->setColor(on ? kLegionScienceWhite : kGrey);
}

}  // namespace

LegionScienceLayer::LegionScienceLayer(const engine::Value&) : FullScreenPageBase("LegoinScienceLayer.csb") {
    const std::pair<NodeName, int> captions[] = {
        {nodes::LegionScienceLayer::labLevelTitle, txt::legioneconomy::ResearchLevel},
        {nodes::LegionScienceLayer::labNeedTitle, txt::legioneconomy::NeededExp},
        {nodes::LegionScienceLayer::labExpTitle, txt::legioneconomy::LegionExp},
        {nodes::LegionScienceLayer::labContributionTitle, txt::legioneconomy::MyContribution}};
    for (const auto& [name, id] : captions) setText(child<ui::Text>(name), TT(id).text());
    legion::setTitle(child<ui::Button>(nodes::LegionScienceLayer::btnUpgrade), txt::legioneconomy::Upgrade);
    list_ = child<ui::ListView>(nodes::LegionScienceLayer::list);
    if (!viewnodes::takeRowModel(list_.get(), "LegoinScienceLayer.csb", "list")) list_.reset();
    onTap(nodes::LegionScienceLayer::btnClose, [this] { close(); });
    onTap(nodes::LegionScienceLayer::btnUpgrade, [this] { upgrade(); });
    legion::bindTitle(
        *this, txt::legioneconomy::LegionScience, [this] { close(); }, legion::TitleSound::Click);
    if (auto panel = child(nodes::LegionScienceLayer::pnlUpgrade)) panel->setVisible(false);
    // One row per technology in table order, as a technology without a record of the legion shows.
    const auto& types = GCfg("LegionScienceTypeRef");
    for (std::size_t n = 1; list_ && n <= types.size(); ++n) {
        const json& type = *types.byPosition(n);
        list_->pushBackDefaultItem();
        ui::Widget* row = list_->getItem(list_->getItems().size() - 1);
        if (auto icon = under<ui::ImageView>(*row, nodes::LegionScienceLayer::imgIcon))
            icon->loadTexture(legion::textOf(type, "icon"), ui::ImageSource::Frame);
        auto title = under<ui::Text>(*row, nodes::LegionScienceLayer::labTitle);
        setText(title, legion::textOf(type, "name") + "Lv.0");
        legion::setColour(title, legion::kBrightRed);
        setText(under<ui::Text>(*row, nodes::LegionScienceLayer::labProgress),
                "0/" + std::to_string(legion::techNeedExp(static_cast<std::int64_t>(n), 0)));
        if (auto bar = under<ui::LoadingBar>(*row, nodes::LegionScienceLayer::barExp)) bar->setPercent(0);
        legion::setTitle(under<ui::Button>(*row, nodes::LegionScienceLayer::btnInfo), kInfoButtonText);
        legion::setTitle(under<ui::Button>(*row, nodes::LegionScienceLayer::btnDonate), legion::kDonateText);
        setDonatable(*row, false);
        for (NodeName name : {nodes::LegionScienceLayer::btnInfo, nodes::LegionScienceLayer::btnDonate})
            if (auto b = under<ui::Button>(*row, name))
                korvane::onTap(*b, [this, n, info = name.name == nodes::LegionScienceLayer::btnInfo.name] {
                    info ? showInfo(n) : openDonation(n);
                });
    }
    showHelpButton();
}

void LegionScienceLayer::onEnter() {
    FullScreenPageBase::onEnter();
    events_.on(svr::S2C_GUILD_CONTRIB_INFO, &LegionScienceLayer::onContribInfo, this);
    events_.on(svr::S2C_GUILD_UPGRADE_BLDG, &LegionScienceLayer::onUpgraded, this);
    events_.on(svr::S2C_GUILD_FULL_INFO, &LegionScienceLayer::onFullInfo, this);
    if (!ownLegionRecord()) {
        // Nothing to show yet: ask for the record and leave; the centre opens again once it is there.
        Player::instance().guildInfo.requestSelfGuildFullInfo();
        // The removal is scheduled with no delay instead of done here, so the layer isn't taken
        // away while it is still inside its own onEnter.
        scheduleOnce([](float) { LayerManager::removeLayer("LegoinScienceLayer"); }, "close", 0.0f);
        return;
    }
    updateTechnologyList();
}

void LegionScienceLayer::onExit() {
    events_.clear();
    FullScreenPageBase::onExit();
}

void LegionScienceLayer::close() { LayerManager::removeLayer("LegoinScienceLayer"); }

// Maps a technology id to its list row: id 1 is item 0, id 3 is item 2. Id 0 or one past the end
// gives null, as does a negative id, which becomes a huge number when cast to std::size_t.
ui::Widget* LegionScienceLayer::row(std::size_t tech) const {
    if (!list_ || tech < 1 || tech > list_->getItems().size()) return nullptr;
    return list_->getItem(tech - 1);
}

void LegionScienceLayer::showHeader(std::int64_t centreLevel) {
    const auto* info = ownLegionRecord();
    if (!info) return;
    setText(child<ui::Text>(nodes::LegionScienceLayer::labLevel), UtilTools::levelText(centreLevel));
    setText(child<ui::Text>(nodes::LegionScienceLayer::labExp), std::to_string(info->exp()));
    const auto& me = Player::instance().charInfo;
    setText(child<ui::Text>(nodes::LegionScienceLayer::labContribution),
            std::to_string(me ? me->guildcontribution() : 0));
    if (auto panel = child(nodes::LegionScienceLayer::pnlUpgrade))
        panel->setVisible(me && info->ownerhumanid() == me->cid());
    setBtnVisibleAndEnable(centreLevel, info->exp());
}

void LegionScienceLayer::setBtnVisibleAndEnable(std::int64_t centreLevel, std::int64_t exp) {
    const auto* info = ownLegionRecord();
    const auto need = getScoreByLevel(centreLevel);
    const auto state = legion::centreUpgrade(centreLevel, exp, info ? info->level() : 0);
    auto label = child<ui::Text>(nodes::LegionScienceLayer::labNeed);
    setText(label, need ? std::to_string(*need) : "--");
    legion::setColour(label, state.enough ? legion::kBrightGreen : legion::kBrightRed);
    legion::setActive(child<ui::Button>(nodes::LegionScienceLayer::btnUpgrade), state.enabled);
}

void LegionScienceLayer::updateTechnologyList() {
    const auto* info = ownLegionRecord();
    if (!info) return;
    const std::int64_t centre = info->detail().techbuildinglevel();
    showHeader(centre);
    const auto& types = GCfg("LegionScienceTypeRef");
    for (const auto& t : info->detail().techs()) {
        ui::Widget* r = row(static_cast<std::size_t>(t.techid()));
        const json* type = types.byPosition(static_cast<std::size_t>(std::max(0, t.techid())));
        if (!r || !type) {
            engine::log().warn("LegoinScienceLayer: technology {} has no LegionScienceTypeRef row", t.techid());
            continue;
        }
        auto title = under<ui::Text>(*r, nodes::LegionScienceLayer::labTitle);
        setText(title, legion::textOf(*type, "name") + "   Lv." + std::to_string(t.level()));
        const std::int64_t need = legion::techNeedExp(t.techid(), t.level());
        setText(under<ui::Text>(*r, nodes::LegionScienceLayer::labProgress),
                std::to_string(t.exp()) + "/" + std::to_string(need));
        if (auto bar = under<ui::LoadingBar>(*r, nodes::LegionScienceLayer::barExp))
            bar->setPercent(100.0f * legion::techBar(t.exp(), need));
        const bool open = centre >= legion::whole(*type, "MuseumNeedLevel");
        legion::setColour(title, open ? legion::kYellow : legion::kBrightRed);
        setDonatable(*r, open);
    }
}

// Hands the popup the technology's table row with the legion's progress added under "info". tech
// is the position in the table, and an unknown one opens nothing.
void LegionScienceLayer::openDonation(std::size_t tech) {
    const json* type = GCfg("LegionScienceTypeRef").byPosition(tech);
    if (!type) return;
    engine::Value data = engine::Value::fromJson(*type);
    proto::GuildTechProto record;
    // Sets the id first so that a technology the legion has no record of still opens, with level
    // and experience at their default of 0. A found record replaces the whole message.
    record.set_techid(static_cast<int>(tech));
    if (const auto* t = techRecord(static_cast<std::int64_t>(tech))) record = *t;
    engine::Value rec = engine::Value::record();
    rec["techId"] = record.techid();
    rec["level"] = record.level();
    rec["exp"] = record.exp();
    data["info"] = rec;
    auto popup = LayerManager::makeScreen("Popup04", engine::Value::record({{"Info", data}}));
    if (!popup) return;
    // Only one donation popup stays on the page: the earlier one is found by the name given below
    // and removed. This happens after the new one is made, so a failed creation leaves the old
    // popup in place.
    if (auto old = getChildByName("Popup04")) old->removeFromParent();
    popup->setName("Popup04");
    addChild(popup, kPopupZ);
}

// Fills the text with name, level, description, required centre level and needed experience, in
// that order, which the text's placeholders depend on. A technology without a record is described
// at level 0.
void LegionScienceLayer::showInfo(std::size_t tech) {
    const json* type = GCfg("LegionScienceTypeRef").byPosition(tech);
    if (!type) return;
    const auto* t = techRecord(static_cast<std::int64_t>(tech));
    const std::int64_t level = t ? t->level() : 0;
    const TextEntry text = TF(kInfoText, {legion::textOf(*type, "name"), level, legion::textOf(*type, "desc"),
                                          legion::whole(*type, "MuseumNeedLevel"),
                                          legion::techNeedExp(static_cast<std::int64_t>(tech), level)});
    LayerManager::createModal("Popup11", engine::Value::record({{"str", text.text()}, {"align", 1}}));
}

// Shows the loading cover until onUpgraded receives the answer for the technology centre.
void LegionScienceLayer::upgrade() {
    LayerManager::showLoading();
    ProtoBuilder::sendC2SGuildUpgradeBuilding(static_cast<int>(mdl::GuildBLDGType::GuildTechBLDG));
}

void LegionScienceLayer::onContribInfo(EventDispatcher&, const EventDispatcher::Args&) { updateTechnologyList(); }

void LegionScienceLayer::onFullInfo(EventDispatcher&, const EventDispatcher::Args&) { updateTechnologyList(); }

// The message carries the building type and then its new level. Other buildings' upgrades are
// ignored, as are messages with fewer than two values. The header shows the new level at once, and
// the full record is requested because the new level may open more technologies; its arrival
// redraws the list.
void LegionScienceLayer::onUpgraded(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.size() < 2 || a[0].asInt() != mdl::GuildBLDGType::GuildTechBLDG) return;
    LayerManager::removeLoading();
    showHeader(a[1].asInt());
    Player::instance().guildInfo.requestSelfGuildFullInfo();
}

}  // namespace korvane
