/*
 * Fills the title, the rules text and four column headings of its layout from the text table, and
 * closes on the button. It sends nothing and keeps no state.
 */
#include "src/features/legion_welfare/WelfareRulesPopup.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/layout_nodes/Popup10.h"

namespace korvane {

WelfareRulesPopup::WelfareRulesPopup(const engine::Value&) : ViewBase("Popup10.csb") {
    // Pairs each label with its text id, so another label needs just another entry here.
    const std::pair<NodeName, int> texts[] = {{nodes::Popup10::labTitle, txt::legionwelfare::WelfareRules},
                                              {nodes::Popup10::labRules, txt::legionwelfare::EveryMemberClaimOne},
                                              {nodes::Popup10::labHead1, txt::battle::Rank},
                                              {nodes::Popup10::labHead2, txt::social::Name},
                                              {nodes::Popup10::labHead3, txt::legioninfo::Title2},
                                              {nodes::Popup10::labHead4, txt::legionwelfare::HandedOut}};
    // The text is set only where the layout has the label; a missing one is passed over and the
    // rest still get theirs.
    for (const auto& [name, id] : texts)
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(id).text());
    onTap(nodes::Popup10::btnClose, [this] { removeFromParent(true); });
}

}  // namespace korvane
