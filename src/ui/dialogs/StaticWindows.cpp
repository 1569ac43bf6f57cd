/*
 * Fills fixed layouts with texts from the text table. The base constructor does the work, given a
 * resource name, a close button and pairs of node name and text id, and the derived windows only
 * supply those. The value each derived constructor takes is not read, so it has no effect on what
 * is shown.
 */
#include "src/ui/dialogs/StaticWindows.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/layout_nodes/Popup06.h"
#include "src/ui/layout_nodes/Popup07.h"
#include "src/ui/layout_nodes/Popup08.h"

namespace korvane {

StaticInfoWindow::StaticInfoWindow(const std::string& resourceFile, NodeName closeButton, const Labels& labels)
    : ViewBase(resourceFile) {
    onTap(closeButton, &StaticInfoWindow::close);
    adoptResourceChildren();
    for (const auto& [name, id] : labels) {
        // The node's own type picks the setter: a Text gets its string, a Button its title. A null
        // node or one of another type fails both casts and is skipped without an error.
        auto node = child(name);
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(node)) text->setString(TT(id).text());
        else if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) button->setTitleText(TT(id).text());
    }
}

void StaticInfoWindow::close() {
    // The parent may hold the last reference to this window, so the local one keeps the object
    // alive until removeFromParent has returned.
    auto self = shared_from_this();
    removeFromParent();
}

FightListWindow::FightListWindow(const engine::Value&)
    : StaticInfoWindow("Popup06.csb", nodes::Popup06::btnClose,
                       {{"labWinTitle", txt::dialogs::BattleRecords},
                        {"labColtime", txt::dialogs::TimeText},
                        {"labColAtker", txt::dialogs::Attacker},
                        {"labColDefer", txt::dialogs::Defender},
                        {"labPlay", txt::dialogs::Replay}}) {}

LevelPowerWindow::LevelPowerWindow(const engine::Value&)
    : StaticInfoWindow("Popup07.csb", nodes::Popup07::btnClose,
                       {{"labWinTitle", txt::dialogs::Rankings},
                        {"Text_2", txt::dialogs::Rank},
                        {"Text_3", txt::dialogs::Name},
                        {"labColLevel", txt::dialogs::Level},
                        {"Text_7", txt::dialogs::Legion},
                        {"Text_8", txt::dialogs::Members},
                        {"Text_9", txt::dialogs::Power}}) {}

CurrentRankWindow::CurrentRankWindow(const engine::Value&)
    : StaticInfoWindow("Popup08.csb", nodes::Popup08::btnClose,
                       {{"labWinTitle", txt::dialogs::MyRank},
                        {"textCurRank", txt::dialogs::CurrentRank},
                        {"btnGet", txt::dialogs::Claim}}) {}

}  // namespace korvane
