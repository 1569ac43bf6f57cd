/*
 * Fills a details popup once, in its constructor, from the troop record in the open arguments.
 * openArgs packs the record, the constructor unpacks it, and show writes the value lines and the
 * formation. No timer runs here, so the time left stays as it was at opening.
 */
#include "src/features/cross_war/CrossWarTroopsDetailsLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/LayerManager.h"
#include "src/features/cross_war/CrossWarMilitaryBaseInfoLayer.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/CrossWarTroopsDetailsLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;

constexpr const char* kCrossWarTroopsDetailsName = "CrossWarTroopsDetailsLayer";
// Entry i labels txLine i + 1, and values_[i] goes into labLine i + 1 beside it, so this order and
// the order in show must change together.
constexpr TextId kLabels[] = {txt::reports::Legion, txt::crosswarscreens::Name, txt::crosswarscreens::Tanks2,
                              txt::crosswarscreens::TimeLeft, txt::crosswarscreens::Server};

}  // namespace

engine::Value CrossWarTroopsDetailsLayer::openArgs(const proto::MovingTroopProto& troop,
                                                   std::optional<std::string> showName) {
    // The troop is copied into a message of its own, so the arguments do not depend on how long
    // the caller's record lives.
    auto args = engine::Value::record(
        {{"troop", engine::Value(engine::MessagePtr(std::make_shared<proto::MovingTroopProto>(troop)))}});
    if (showName) args["showName"] = *showName;
    return args;
}

CrossWarTroopsDetailsLayer::CrossWarTroopsDetailsLayer(const engine::Value& args)
    : ViewClass(kCrossWarTroopsDetailsName) {
    if (auto title = child(nodes::CrossWarTroopsDetailsLayer::gTitle))
        if (auto label = std::dynamic_pointer_cast<ui::Text>(
                viewnodes::under(*title, nodes::CrossWarTroopsDetailsLayer::labTitle)))
            label->setString(TT(txt::crosswarscreens::TroopDetails).text());
    for (int i = 0; i < 5; ++i)
        if (auto label = child<ui::Text>("txLine" + std::to_string(i + 1))) label->setString(TT(kLabels[i]).text());
    // The formation has to exist before the record is read, because show uses it without a null
    // check. It stays hidden when the popup opens without a troop.
    formation_ = TroopsView::create();
    formation_->setVisible(false);
    if (auto place = child(nodes::CrossWarTroopsDetailsLayer::troopsNode)) place->addChild(formation_);
    else engine::log().error("{}.csb: no \"troopsNode\" for the formation", kCrossWarTroopsDetailsName);
    auto troop = args.messageAs<proto::MovingTroopProto>();
    if (!troop) troop = args["troop"].messageAs<proto::MovingTroopProto>();
    if (troop) {
        const auto copy = *troop;
        // A showName that is missing or not text falls back to the sender's name.
        show(copy, args["showName"].isText() ? args["showName"].asText() : copy.sendername());
    } else {
        engine::log().warn("{}: opened without a troop", kCrossWarTroopsDetailsName);
    }
    // Its closing plays no sound.
    for (auto node : {nodes::CrossWarTroopsDetailsLayer::btnReturn, nodes::CrossWarTroopsDetailsLayer::gTitle})
        onTap(node, [] { LayerManager::removeLayer(kCrossWarTroopsDetailsName); }, {.clickSound = false});
}

void CrossWarTroopsDetailsLayer::show(const proto::MovingTroopProto& troop, const std::string& showName) {
    // Milliseconds round up to whole seconds: an end of 10001 ms counts as 11 s, so at server time
    // 10 one second is left. At 11 nothing is left and the line shows the Holding text.
    const double end = std::ceil(static_cast<double>(troop.endtime()) / 1000.0);
    const double left = end - static_cast<double>(Player::instance().getServerTime());
    values_ = {troop.senderguildname(), showName, std::to_string(CrossWarMilitaryBaseInfoLayer::tankCount(troop)),
               left > 0 ? UtilTools::formatTime(left) : TT(txt::crosswarscreens::Holding).text(),
               std::to_string(troop.si())};
    for (int i = 0; i < 5; ++i)
        if (auto label = child<ui::Text>("labLine" + std::to_string(i + 1)))
            label->setString(values_[static_cast<std::size_t>(i)]);
    std::vector<TroopsView::Troop> units;
    for (const auto& unit : troop.units()) {
        // The formation view is given slots one higher than the record's, so slot 0 goes in as 1.
        // The copy keeps the record itself unchanged.
        auto u = unit;
        u.set_slotid(unit.slotid() + 1);
        units.push_back(u);
    }
    formation_->showTroops(units);
    formation_->resetGeneral();
    if (troop.has_generalcard()) formation_->showGeneral(troop.generalcard().staticid());
    formation_->setVisible(true);
}

}  // namespace korvane
