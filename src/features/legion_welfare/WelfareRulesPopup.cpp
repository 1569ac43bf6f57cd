#include "src/features/legion_welfare/WelfareRulesPopup.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"

namespace korvane {

WelfareRulesPopup::WelfareRulesPopup(const engine::Value&) : ViewBase("Popup10.csb") {
    const std::pair<const char*, int> texts[] = {{"labTitle", txt::legionwelfare::WelfareRules}, {"labRules", txt::legionwelfare::EveryMemberClaimOne}, {"labHead1", txt::battle::Rank},
                                                 {"labHead2", txt::social::Name}, {"labHead3", txt::legioninfo::Title2}, {"labHead4", txt::legionwelfare::HandedOut}};
    for (const auto& [name, id] : texts)
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(id).text());
    bindButtons();
}

void WelfareRulesPopup::onButton(const std::string& name) {
    if (name == "btnClose") removeFromParent(true);
}

}  // namespace korvane
