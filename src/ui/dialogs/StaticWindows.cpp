#include "src/ui/dialogs/StaticWindows.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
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
                       {{"labWinTitle", txt::dialogs::BattleRecords}, {"labColtime", txt::dialogs::TimeText}, {"labColAtker", txt::dialogs::Attacker}, {"labColDefer", txt::dialogs::Defender},
                        {"labPlay", txt::dialogs::Replay}}) {}

LevelPowerWindow::LevelPowerWindow(const engine::Value&)
    : StaticInfoWindow("Popup07.csb", {{"labWinTitle", txt::dialogs::Rankings}, {"Text_2", txt::dialogs::Rank}, {"Text_3", txt::dialogs::Name},
                                       {"labColLevel", txt::dialogs::Level}, {"Text_7", txt::dialogs::Legion}, {"Text_8", txt::dialogs::Members}, {"Text_9", txt::dialogs::Power}}) {}

CurrentRankWindow::CurrentRankWindow(const engine::Value&)
    : StaticInfoWindow("Popup08.csb", {{"labWinTitle", txt::dialogs::MyRank}, {"textCurRank", txt::dialogs::CurrentRank}, {"btnGet", txt::dialogs::Claim}}) {}

}  // namespace korvane
