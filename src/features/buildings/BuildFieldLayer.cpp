/*
 * Lists the field types a player can build on one free plot and asks the server to build the
 * chosen one. The constructor fills the layout's rows from the building tables and wires their
 * buttons; a build tap goes through build(), which checks the builders, remembers the type in id_
 * and sends the request. The layer then stays open until the server's event reaches onAdded, which
 * compares it with id_ and posid_, closes the layer and calls the opener's callback. The
 * subscription lives from onEnter to onExit.
 */
#include "src/features/buildings/BuildFieldLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/UtilToolsViews.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/BuildFieldLayer.h"

namespace korvane {
namespace {

constexpr int kRows = 3;  // iron, copper and oil fields

using viewnodes::under;

}  // namespace

BuildFieldLayer::BuildFieldLayer(const engine::Value& args) : ViewClass("BuildFieldLayer") {
    // Arguments that are no record leave posid_ at 0 and the callback unset; onAdded then closes
    // the layer without calling anything.
    if (args.isRecord()) {
        posid_ = static_cast<int>(args["posid"].asInt());
        callback_ = args["callback"];
    }
    onTap(nodes::BuildFieldLayer::btnClose, &BuildFieldLayer::close);
    onTap(nodes::BuildFieldLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::BuildFieldLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    if (auto t = child<engine::ui::Text>(nodes::BuildFieldLayer::labTitle))
        t->setString(TT(txt::buildings::Build).text());
    auto list = child<engine::ui::ListView>(nodes::BuildFieldLayer::lvBuildField);
    const auto& items = list ? list->getItems() : std::vector<engine::ui::WidgetPtr>{};
    // A layout with too few rows is logged, and the loop below stops at the last row there is, so
    // the indexing stays in range.
    if (items.size() < kRows) engine::log().error("BuildFieldLayer.csb: lvBuildField holds {} rows", items.size());
    const auto& config = tableRows<BuildingConfigRow>();
    // i counts from 1 because it is the position in the building table, the button tag and the
    // type sent to the server all at once; the list itself counts from 0.
    for (int i = 1; i <= kRows && i <= static_cast<int>(items.size()); ++i) {
        const auto& item = *items[static_cast<std::size_t>(i - 1)];
        const auto* row = config.byPosition(static_cast<std::size_t>(i));
        if (auto name = under<engine::ui::Text>(item, nodes::BuildFieldLayer::labName)) {
            name->setString(row ? row->name : std::string());
        }
        // What the player chooses between: the field's picture and how long it takes to build (it costs no
        // resources).
        if (auto icon = under<engine::ui::ImageView>(item, nodes::BuildFieldLayer::imgIcon)) {
            const std::string picture = row ? row->icon : std::string();
            icon->setVisible(!picture.empty());
            if (!picture.empty()) {
                icon->loadTexture(picture, engine::ui::ImageSource::Frame);
                const auto size = icon->getContentSize();
                // Shrinks a large picture to fit 96 units and never enlarges a small one: 192 by
                // 96 gets 96 / 192 = 0.5, while 64 by 64 would get 1.5 and is held at 1. The size
                // check keeps the division from meeting zero.
                if (size.width > 0 && size.height > 0)
                    icon->setScale(std::min(1.0f, 96 / std::max(size.width, size.height)));
            }
        }
        if (auto time = under<engine::ui::Text>(item, nodes::BuildFieldLayer::labTime)) {
            // Level 0 of the upgrade table holds the time of the first construction. Without that
            // row the label is hidden instead of showing a zero time.
            const auto* level0 = tableRows<BuildingUpgradeConfigRow>().of(GConfig::getBuildingUpgradeConfig(i, 0));
            const double seconds = level0 ? static_cast<double>(level0->reqTime) : 0;
            time->setString(TF(txt::buildings::BuildTime, {engine::Value(UtilTools::formatTime(seconds))}).text());
            time->setVisible(level0 != nullptr);
        }
        if (auto b = under<engine::ui::Button>(item, nodes::BuildFieldLayer::btnBuild)) {
            b->setTag(i);
            b->setTitleText(TT(txt::buildings::Build).text());
            korvane::onTap(*b, [this, i, w = b.get()] {
                // The button goes dead once a request has been sent; after a refusal it stays
                // usable, so the player can try again when a builder is free.
                if (build(i)) w->setEnabled(false);
            });
        }
        if (auto b = under<engine::ui::Button>(item, nodes::BuildFieldLayer::btnMsg)) {
            b->setTag(i);
            // Copied so that the handler carries the plot number itself and does not need the
            // layer.
            const int pos = posid_;
            korvane::onTap(*b, [i, pos] {
                LayerManager::createModal(
                    "FactoryInfoLayer", engine::Value::record({{"id", engine::Value(i)}, {"pos", engine::Value(pos)}}));
            });
        }
    }
}

void BuildFieldLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_BUILDING_ADDED, &BuildFieldLayer::onAdded, this);
}

void BuildFieldLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

void BuildFieldLayer::close() { LayerManager::removeLayer("BuildFieldLayer"); }

bool BuildFieldLayer::build(int type) {
    const auto& c = Player::instance().charInfo;
    const int seats = c ? c->buildingworkercount() : 0;
    // Equal numbers already mean no free builder: 2 seats with a count of 2 are refused, 2 seats
    // with a count of 1 go on.
    if (seats <= UtilTools::getBuildCount(c ? &c->buildings().buildings() : nullptr)) {
        UtilTools::buildCountTips(shared_from_this());
        return false;
    }
    // Stored before sending, because onAdded ignores events while id_ is 0.
    id_ = type;
    ProtoBuilder::sendC2SAddBuilding(type, posid_);
    return true;
}

// Only the answer to this chooser's own request, for its plot, is taken.
void BuildFieldLayer::onAdded(EventDispatcher&, const EventDispatcher::Args& a) {
    if (id_ == 0 || a.size() < 4 || a[3].asInt() != posid_) return;
    // Copied before close(), since removing the layer may destroy it and its members with it.
    const engine::Value cb = callback_;
    const int type = id_, pos = posid_;
    close();
    if (cb.isCallable()) cb.call({engine::Value(type), engine::Value(pos)});
}

}  // namespace korvane
