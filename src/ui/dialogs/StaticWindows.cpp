#include "src/ui/dialogs/StaticWindows.h"

#include "engine/ui/Widgets.h"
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
        auto node = child(name);
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(node)) text->setString(TT(id).text());
        else if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) button->setTitleText(TT(id).text());
    }
}

void StaticInfoWindow::close() {
    auto self = shared_from_this();
    removeFromParent();
}

FightListWindow::FightListWindow(const engine::Value&)
    : StaticInfoWindow("Popup06.csb", nodes::Popup06::btnClose,
                       {{"labWinTitle", 9475}, {"labColtime", 9315}, {"labColAtker", 9476}, {"labColDefer", 9477},
                        {"labPlay", 9478}}) {}

LevelPowerWindow::LevelPowerWindow(const engine::Value&)
    : StaticInfoWindow("Popup07.csb", nodes::Popup07::btnClose,
                       {{"labWinTitle", 9479}, {"Text_2", 9480}, {"Text_3", 9481}, {"labColLevel", 9037},
                        {"Text_7", 9482}, {"Text_8", 9063}, {"Text_9", 9294}}) {}

CurrentRankWindow::CurrentRankWindow(const engine::Value&)
    : StaticInfoWindow("Popup08.csb", nodes::Popup08::btnClose,
                       {{"labWinTitle", 9483}, {"textCurRank", 9484}, {"btnGet", 9040}}) {}

}  // namespace korvane
