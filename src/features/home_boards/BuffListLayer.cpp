/*
 * Shows a fixed set of buffs as list rows and keeps the time left on each of them current. The
 * constructor pairs the entries of rows() with the list's items by position and stores each timer
 * label together with its buff type in rows_. From then on a scheduled tick matches the player's
 * buffs against rows_ and writes or hides the labels. Taps lead on to other screens through
 * LayerManager, so no buff is changed here.
 */
#include "src/features/home_boards/BuffListLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/BufferLayer.h"

namespace korvane {
namespace {

constexpr TextId kTitleText = txt::homeboards::ActiveBuffs, kVipText = txt::homeboards::VIP,
                 kResBuffText = txt::homeboards::ResourceBuffs, kRemainingText = txt::homeboards::TimeLeft;
// The title bar closes the screen only from this share of its height up.

using viewnodes::under;

}  // namespace

// The order must match the order of the items in the layout's list, since nothing but the position
// links them. The size 9 is part of the return type, so a new row means changing it in the
// declaration as well.
const std::array<BuffListLayer::Row, 9>& BuffListLayer::rows() {
    namespace B = mdl::BuffType;
    static constexpr std::array<Row, 9> table{{{B::TimedBuffIncreaseSelf20Hurt, txt::homeboards::DamageDealt20},
                                               {B::TimedBuffDecreaseEnemy20Hurt, txt::homeboards::EnemyDamage20},
                                               {B::IncreaseMapSpeed, txt::homeboards::MarchSpeedUp},
                                               {B::NoWarProtection, txt::homeboards::WarProtection},
                                               {B::DiamondYieldUp, txt::homeboards::DiamondYieldUp},
                                               {B::IronYieldUp, txt::homeboards::IronYieldUp},
                                               {B::OilYieldUp, txt::homeboards::OilYieldUp},
                                               {B::CopperYieldUp, txt::homeboards::CopperYieldUp},
                                               {B::SiYieldUp, txt::homeboards::SiliconYieldUp}}};
    return table;
}

// The name passed to ViewClass is also the one close() removes the layer by. Widgets are looked up
// by name and type, and a missing one is skipped, so a changed layout loses a text or button
// instead of crashing.
BuffListLayer::BuffListLayer(const engine::Value&) : ViewClass("BufferLayer") {
    if (auto title = child<engine::ui::Text>(nodes::BufferLayer::labTitle)) title->setString(TT(kTitleText).text());
    if (auto b = child<engine::ui::Button>(nodes::BufferLayer::btnResBuff)) b->setTitleText(TT(kResBuffText).text());
    if (auto b = child<engine::ui::Button>(nodes::BufferLayer::btnVIP)) b->setTitleText(TT(kVipText).text());
    onTap(nodes::BufferLayer::btnClose, &BuffListLayer::close);
    onTap(nodes::BufferLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::BufferLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::BufferLayer::btnResBuff, [this] {
        // The parent may be absent, and shared_from_this can only be called on an existing node,
        // hence the test first.
        auto parent = getParent() ? getParent()->shared_from_this() : nullptr;
        LayerManager::createLayer("WarehouseLayer", parent, engine::Value::list({}));
    });
    onTap(nodes::BufferLayer::btnVIP, [] { LayerManager::createLayer("VipLayer"); });

    auto list = child<engine::ui::ListView>(nodes::BufferLayer::lvBuffer);
    // Either branch yields a temporary vector, which the const reference keeps alive until the
    // constructor ends. A missing list counts as an empty one: the error is logged and no rows are
    // bound.
    const auto& items = list ? list->getItems() : std::vector<engine::ui::WidgetPtr>{};
    if (items.size() < rows().size())
        engine::log().error("BufferLayer.csb: lvBuffer holds {} rows of {}", items.size(), rows().size());
    // Stops at the shorter of the two, so a layout with too few items still gets its first rows
    // filled.
    for (std::size_t i = 0; i < rows().size() && i < items.size(); ++i) {
        const Row& row = rows()[i];
        // Rows are numbered from 1, unlike the table: entry 2 of the table is row 3. The button's
        // tag and timerOf use this number.
        const int index = static_cast<int>(i + 1);
        if (auto msg = under<engine::ui::Text>(*items[i], "labMsg")) msg->setString(TT(row.textId).text());
        if (auto add = under<engine::ui::Button>(*items[i], "btnAdd")) {
            add->setTag(index);
            // Copied so that the tap handler needs neither this layer nor the loop variable.
            const int buff = row.buffType;
            // The namespace is spelled out because inside the class a plain onTap would find the
            // member function used above.
            korvane::onTap(*add, [buff] {
                LayerManager::createModal("UseResLayer", engine::Value::record({
                                                             {"buffid", engine::Value(buff)},
                                                             {"bufftype", engine::Value(UtilTools::resType::RESBUFFER)},
                                                         }));
            });
        }
        // Stored even if the label was not found; tick skips such a row and timerOf returns null
        // for it.
        rows_.push_back({under<engine::ui::Text>(*items[i], "labTimer"), row.buffType, index});
    }
    schedule([this](float) { tick(); }, "buffTimer", kTickSeconds);
}

// Takes the row number counted from 1 and returns null for a number that was not bound.
std::shared_ptr<engine::ui::Text> BuffListLayer::timerOf(int index) const {
    for (const auto& r : rows_)
        if (r.index == index) return r.timer;
    return nullptr;
}

void BuffListLayer::tick() {
    const auto& info = Player::instance().charInfo;
    // The timer can run while no character data is loaded; the labels then stay as they are.
    if (!info) return;
    const std::int64_t now = Player::instance().getServerTime();
    for (const auto& buff : info->buffeffects().buffs()) {
        // The search goes on after a match, so two rows with the same buff type would both be
        // updated.
        for (const auto& row : rows_) {
            if (row.buffType != buff.buffid() || !row.timer) continue;
            // The end is in milliseconds and the server time in seconds: an end of 125900 at time
            // 60 leaves 125 - 60 = 65. At 0 the label is already hidden, so a row never shows a
            // time of zero.
            const std::int64_t left = buff.buffendtime() / 1000 - now;
            if (left > 0) {
                row.timer->setString(TT(kRemainingText).text() + UtilTools::formatTime(static_cast<double>(left)));
                row.timer->setVisible(true);
            } else {
                row.timer->setVisible(false);
            }
        }
    }
}

void BuffListLayer::close() { LayerManager::removeLayer("BufferLayer"); }

}  // namespace korvane
