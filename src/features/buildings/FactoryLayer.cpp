/*
 * Extends the upgrade page with a picture, a description and two requests of its own: adding a
 * building on an empty silicon or diamond plot, and removing a field. The constructor prepares the
 * delete button and picture before it starts the page and writes the description. Both requests
 * put up the loading screen and are answered by server events subscribed in onEnter. Their
 * handlers take the loading screen down, close the page and then call the callback.
 */
#include "src/features/buildings/FactoryLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/layout_nodes/BuildingsLayer.h"

namespace korvane {
namespace {

namespace BT = mdl::BuildingType;

// One row for each type this page can draw. The storage's 0 is never looked up as a text, because
// refreshBuildingDescription handles that type before it reads resourceText.
struct TypeLook {
    int type;
    const char* picture;
    int resourceText;  // 0: none
};
constexpr TypeLook kLooks[] = {{BT::IronFactory, "ironHouse.png", 1703},     {BT::CopperFactory, "cuHouse.png", 1704},
                               {BT::OilFactory, "oilHouse.png", 1705},       {BT::SiFactory, "siHouse.png", 1706},
                               {BT::DiamondFactory, "jewelHouse.png", 1702}, {BT::Storage, "warehouses.png", 0}};

// The result points into the constant table and stays valid for the whole run; it is null for a
// type without a row.
const TypeLook* lookOf(int type) {
    for (const auto& l : kLooks)
        if (l.type == type) return &l;
    return nullptr;
}

}  // namespace

// The static local is built on first use, so the constructor can pass it to the base class before
// this object's own members exist.
const UpgradePageRules& FactoryLayer::rules() {
    static const UpgradePageRules r{"FactoryLayer",
                                    txt::buildings::NotEnoughResourcesUpgrade,
                                    txt::buildings::OnlyBuildingsBelowCommand,
                                    false,
                                    1,
                                    UpgradeBar::EmptiesWhenDue};
    return r;
}

FactoryLayer::FactoryLayer(const engine::Value& args) : UpgradePage(rules(), "BuildingsLayer.csb", args) {
    // The base constructor has already set the level and type. Type 2 at level 0 hides the button,
    // and at level 1 shows it; a storage never shows it.
    deleteAllowed_ = currentLevel_ > 0 && canDemolish(id_);
    if (auto del = child(nodes::BuildingsLayer::btnDelete)) del->setVisible(deleteAllowed_);
    onTap(nodes::BuildingsLayer::btnDelete, &FactoryLayer::demolish);
    if (const auto* look = lookOf(id_)) {
        if (auto img = child<engine::ui::ImageView>(nodes::BuildingsLayer::imgBuilding))
            img->loadTexture(look->picture, engine::ui::ImageSource::Frame);
    } else {
        engine::log().warn("FactoryLayer: building type {} is not a resource building", id_);
    }
    // Called from this body and not left to the base constructor, since virtual calls reach this
    // class's overrides only from here on. deleteAllowed_ and the button are set by then.
    start();
    refreshBuildingDescription();
}

// An instance id of 0 means nothing stands on the plot yet. The answer decides both whether
// onEnter listens for added buildings and which request a passed level-up sends.
bool FactoryLayer::isPlot() const { return instId_ == 0 && (id_ == BT::SiFactory || id_ == BT::DiamondFactory); }

void FactoryLayer::onEnter() {
    UpgradePage::onEnter();
    events_.on(svr::S2C_BUILDING_REMOVED, &FactoryLayer::onRemoved, this);
    if (isPlot()) events_.on(svr::S2C_BUILDING_ADDED, &FactoryLayer::onAdded, this);
}

void FactoryLayer::onExit() {
    // The subscriptions go first, in the reverse order of onEnter, so these handlers are off
    // before the base page leaves.
    events_.clear();
    UpgradePage::onExit();
}

void FactoryLayer::setUpgradingState(bool on) {
    UpgradePage::setUpgradingState(on);
    // Only the end of an upgrade (finished or given up) turns it off: from then on a level-0 page offers
    // demolition too.
    if (!on) deleteAllowed_ = canDemolish(id_);
    // For type 1 the button is hidden while the upgrade runs and comes back when it ends; for a
    // storage it stays hidden in both cases.
    if (auto del = child(nodes::BuildingsLayer::btnDelete)) del->setVisible(!on && deleteAllowed_);
}

void FactoryLayer::onUpgradeFinishedHere() { refreshBuildingDescription(); }

void FactoryLayer::onLevelUpPassed() {
    if (!isPlot()) return UpgradePage::onLevelUpPassed();
    playSoundByName("building");
    // Set before the request goes out, because onAdded ignores added buildings until this flag is
    // true.
    buildSent_ = true;
    LayerManager::showLoading();
    ProtoBuilder::sendC2SAddBuilding(id_, posId_);
}

void FactoryLayer::demolish() {
    auto del = child<engine::ui::Button>(nodes::BuildingsLayer::btnDelete);
    if (del) del->setEnabled(false);
    MessageBox::Params params;
    params.str = engine::Value(txt::buildings::RemoveFieldCannotUndone.id());
    params.btnVisible = true;
    // The id is copied so that the confirmation doesn't reach back into this page's members.
    const int instId = instId_;
    params.sureCall = [instId] {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SRemoveBuilding(instId);
    };
    addChild(MessageBox::create(std::move(params)));
}

void FactoryLayer::onAdded(EventDispatcher&, const EventDispatcher::Args&) {
    if (!buildSent_) return;
    LayerManager::removeLoading();
    // The outside view finds the new building in the model; it is told the page's own type and plot.
    const engine::Value cb = callback_;
    // Type, plot and callback are copied before close(), which may destroy the page along with its
    // members. The callback runs last, when the page is already closed.
    const int type = id_, pos = posId_;
    close();
    if (cb.isCallable()) cb.call({engine::Value(type), engine::Value(pos)});
}

void FactoryLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args& a) {
    // The first argument is the removed building's instance id. A page for instance 12 ignores the
    // removal of 15, and a page without an instance ignores them all.
    if (a.empty() || !instId_ || a[0].asInt() != instId_) return;
    LayerManager::removeLoading();
    const engine::Value cb = callback_;
    const int instId = instId_;
    close();
    if (cb.isCallable()) cb.call({engine::Value(instId)});
}

void FactoryLayer::refreshBuildingDescription() {
    // At level 0 the text shows what level 1 will give; from level 1 on it shows the current
    // level.
    const int level = currentLevel_ == 0 ? 1 : currentLevel_;
    const auto* config = tableRows<BuildingConfigRow>().byKey(std::int64_t{id_});
    const double prosperity = config ? static_cast<double>(config->prosperityRate) : 0;
    const auto* look = lookOf(id_);
    auto box = child(nodes::BuildingsLayer::descriptionBox);
    if (id_ == BT::Storage) {
        auto& p = Player::instance();
        // At level 0 the capacity comes from type and level 1; above that it is asked for by
        // instance id.
        const double cap = currentLevel_ == 0 ? PlayerRules::getResCapacityByIDAndLevel(p, BT::Storage, 1)
                                              : PlayerRules::getResourceCapacity(p, instId_);
        // Fractions are dropped, never rounded up: 1500.9 is shown as 1500.
        const auto capacity = static_cast<std::int64_t>(std::floor(cap));
        // The storage keeps its text and changes only the capacity.
        if (auto rich = std::dynamic_pointer_cast<StyledRichText>(descriptionText_)) {
            rich->updateString("1", capacity);
            return;
        }
        description_ = TF(txt::buildings::KeepsResourceSafeRaids, {capacity, prosperity}).text();
    } else if (look) {
        // The yield depends on type and level, while prosperity above depends on the type alone.
        // Without a row yield and capacity show as 0.
        const auto* res = tableRows<BuildingResourceConfigRow>().of(GConfig::getBuildingResourceConfig(id_, level));
        if (!res) engine::log().warn("FactoryLayer: no BuildingResourceConfig row for {} level {}", id_, level);
        const std::string resource = TT(look->resourceText).text();
        const double yield = res ? static_cast<double>(res->yield) : 0, cap = res ? static_cast<double>(res->cap) : 0;
        description_ = TF(txt::buildings::OutputHourStorageUp, {yield, resource, cap, resource, prosperity}).text();
    } else {
        // A type without a look leaves the earlier description and its node untouched.
        return;
    }
    if (!box) return;
    // The old text goes first, or the new one would be drawn over it in the same box.
    if (descriptionText_) descriptionText_->removeFromParent(true);
    auto rich = StyledRichText::createNewInstanceWithFixBoard(*box);
    rich->showStringSimpleStyle(description_, descriptionStyles());
    // Kept so that the next refresh can remove it or, for a storage, update its capacity in place.
    descriptionText_ = rich;
}

}  // namespace korvane
