#include "src/features/legion_welfare/WelfareRulesPopup.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/ui/layout_nodes/Popup10.h"

namespace korvane {

WelfareRulesPopup::WelfareRulesPopup(const engine::Value&) : ViewBase("Popup10.csb") {
    const std::pair<const char*, int> texts[] = {{"labTitle", 9485}, {"labRules", 9486}, {"labHead1", 9035},
                                                 {"labHead2", 9487}, {"labHead3", 9295}, {"labHead4", 9488}};
    for (const auto& [name, id] : texts)
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(id).text());
    onTap(nodes::Popup10::btnClose, [this] { removeFromParent(true); });
}

}  // namespace korvane
