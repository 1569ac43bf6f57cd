#include "src/ui/dialogs/StaticWindows.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"

namespace korvane {

StaticInfoWindow::StaticInfoWindow(const std::string& resourceFile, const Labels& labels) : ViewBase(resourceFile) {
    bindButtons();  // before the layout's nodes move to the view
    adoptResourceChildren();
    for (const auto& [name, id] : labels) {
        auto node = child(name);
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(node)) text->setString(TT(id).text());
        else if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) button->setTitleText(TT(id).text());
    }
}

void StaticInfoWindow::onButton(const std::string& name) {
    if (name != "btnClose") return;
    auto self = shared_from_this();
    removeFromParent();
}

FightListWindow::FightListWindow(const engine::Value&)
    : StaticInfoWindow("Popup06.csb",
                       {{"labWinTitle", 9475}, {"labColtime", 9315}, {"labColAtker", 9476}, {"labColDefer", 9477},
                        {"labPlay", 9478}}) {}

LevelPowerWindow::LevelPowerWindow(const engine::Value&)
    : StaticInfoWindow("Popup07.csb", {{"labWinTitle", 9479}, {"Text_2", 9480}, {"Text_3", 9481},
                                       {"labColLevel", 9037}, {"Text_7", 9482}, {"Text_8", 9063}, {"Text_9", 9294}}) {}

CurrentRankWindow::CurrentRankWindow(const engine::Value&)
    : StaticInfoWindow("Popup08.csb", {{"labWinTitle", 9483}, {"textCurRank", 9484}, {"btnGet", 9040}}) {}

}  // namespace korvane
