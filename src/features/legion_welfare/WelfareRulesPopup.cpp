#include "src/features/legion_welfare/WelfareRulesPopup.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"

namespace korvane {

WelfareRulesPopup::WelfareRulesPopup(const engine::Value&) : ViewBase("Popup10.csb") {
    const std::pair<const char*, int> texts[] = {{"labTitle", 9485}, {"labRules", 9486}, {"labHead1", 9035},
                                                 {"labHead2", 9487}, {"labHead3", 9295}, {"labHead4", 9488}};
    for (const auto& [name, id] : texts)
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(id).text());
    bindButtons();
}

void WelfareRulesPopup::onButton(const std::string& name) {
    if (name == "btnClose") removeFromParent(true);
}

}  // namespace korvane
