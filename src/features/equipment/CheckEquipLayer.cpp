/*
 * Shows one worn item by its instance id and leads on to the list that replaces it or the screen
 * that upgrades it. The constructor does nearly all the work: it reads the argument record, sets
 * the texts, binds the taps and draws the item once. Both of those taps open the next screen under
 * this layer's own parent, hand it the position and instance id, and then close this layer.
 */
#include "src/features/equipment/CheckEquipLayer.h"

#include "engine/core/Log.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/features/equipment/EquipRules.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/CheckEquipLayer.h"

namespace korvane {
namespace {
constexpr TextId kCheckEquipTitleText = txt::equipment::Equipment, kChangeText = txt::equipment::Change,
                 kCheckEquipUpText = txt::command::Upgrade;
constexpr float kCheckEquipDescWidth = 320;
}  // namespace

// Nothing usable gives nullopt rather than 0, so callers can tell a missing id from a real number.
std::optional<int> entryInstId(const engine::Value& data) {
    if (data.isNumber()) return static_cast<int>(data.asInt());
    if (data.isRecord() && data["instId"].isNumber()) return static_cast<int>(data["instId"].asInt());
    return std::nullopt;
}

CheckEquipLayer::CheckEquipLayer(const engine::Value& args) : ViewClass("CheckEquipLayer") {
    if (args.isRecord()) {
        eId_ = static_cast<int>(args["eId"].asInt());
        posId_ = static_cast<int>(args["posId"].asInt());
        // Anything that can't be called is dropped here; the change tap hands func_ on as it
        // stands.
        if (args["func"].isCallable()) func_ = args["func"];
        instId_ = entryInstId(args["data"]);
    }
    if (auto t = child<engine::ui::Text>(nodes::CheckEquipLayer::labTitle))
        t->setString(TT(kCheckEquipTitleText).text());
    if (auto b = child<engine::ui::Button>(nodes::CheckEquipLayer::btnChange)) b->setTitleText(TT(kChangeText).text());
    btnUp = child<engine::ui::Button>(nodes::CheckEquipLayer::btnUp);
    if (btnUp) btnUp->setTitleText(TT(kCheckEquipUpText).text());
    onTap(nodes::CheckEquipLayer::btnClose, &CheckEquipLayer::close);
    onTap(nodes::CheckEquipLayer::btnChange, [this] {
        // The parent is fetched before close(), because removal detaches this layer and
        // getParent() would no longer give it.
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        engine::Value data = instId_ ? engine::Value::record({{"instId", engine::Value(*instId_)}}) : engine::Value();
        LayerManager::createLayer(
            "EquipViewLayer", parent,
            engine::Value::record(
                {{"eId", engine::Value(eId_)}, {"func", func_}, {"posId", engine::Value(posId_)}, {"data", data}}));
        close();
    });
    onTap(nodes::CheckEquipLayer::btnUp, [this] {
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        engine::Value data = instId_ ? engine::Value::record({{"instId", engine::Value(*instId_)}}) : engine::Value();
        LayerManager::createLayer("EquipUpgradeLayer", parent,
                                  engine::Value::record({{"posId", engine::Value(posId_)}, {"data", data}}));
        close();
    });
    // The id may be missing or its item no longer held. The layer then still opens with its
    // buttons bound, but the box keeps the layout's contents, and the log shows 0 when there was
    // no id.
    const auto item = instId_ ? EquipRules::findItem(Player::instance(), *instId_) : std::nullopt;
    if (item) {
        if (auto box = child(nodes::CheckEquipLayer::pnlBox)) EquipView::drawItem(*box, *item, kCheckEquipDescWidth);
    } else {
        engine::log().warn("CheckEquipLayer: no item {}", instId_.value_or(0));
    }
}

void CheckEquipLayer::close() {
    auto self = shared_from_this();  // alive until the handler that closes it returns
    removeFromParent(true);
}

}  // namespace korvane
