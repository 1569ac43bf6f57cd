/*
 * Fills a popup's fixed labels from the text table and closes it on the button's tap. The
 * constructor does all the work and ignores its arguments.
 */
#include "src/features/legion_welfare/WelfareRulesPopup.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/layout_nodes/Popup10.h"

namespace korvane {

WelfareRulesPopup::WelfareRulesPopup(const engine::Value&) : ViewBase("Popup10.csb") {
    // Pairs a label's node name with its text id, so another label needs just one more entry.
    const std::pair<const char*, int> texts[] = {{"labTitle", txt::legionwelfare::WelfareRules},
                                                 {"labRules", txt::legionwelfare::EveryMemberClaimOne},
                                                 {"labHead1", txt::battle::Rank},
                                                 {"labHead2", txt::social::Name},
                                                 {"labHead3", txt::legioninfo::Title2},
                                                 {"labHead4", txt::legionwelfare::HandedOut}};
    // A label the layout lacks is passed over and the rest are still set.
    for (const auto& [name, id] : texts)
        if (auto t = child<engine::ui::Text>(name)) t->setString(TT(id).text());
    onTap(nodes::Popup10::btnClose, [this] { removeFromParent(true); });
}

}  // namespace korvane
