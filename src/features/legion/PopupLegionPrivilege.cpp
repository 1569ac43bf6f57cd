/*
 * Builds two legion popups: a table of rank privileges, and a two-step rename paid for with an
 * item. The table is filled once in its constructor from the rule tables and the player's legion
 * record. The rename starts in input mode, where sure() checks the name and moves on to confirm
 * mode; from there confirmName() sends it or cancel returns to input. The confirming_ flag decides
 * which of the two handlers may act, and the confirm label carries the name between them.
 */
#include "src/features/legion/PopupLegionPrivilege.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/legion/LegionInfoRules.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/ItemRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PopupGuildPrivilege.h"
#include "src/ui/layout_nodes/PopGuildReName.h"

namespace korvane {

namespace {

namespace ui = engine::ui;

using viewnodes::under;

using viewnodes::setText;

using viewnodes::show;

}  // namespace

// ---- privileges -----------------------------------------------------------------------------------------

PopupLegionPrivilege::PopupLegionPrivilege(const engine::Value&) : ViewClass("PopupGuildPrivilege") {
    onTap(nodes::PopupGuildPrivilege::btnClose, [this] { removeFromParent(true); });
    setText(child<ui::Text>(nodes::PopupGuildPrivilege::labTitle), TT(txt::legioninfo::RankPrivileges).text());
    auto list = child<ui::ListView>(nodes::PopupGuildPrivilege::list);
    // The layout must supply two items, header and template. Without them the popup still opens,
    // with its title and close button, but without a table.
    if (!list || list->getItems().size() < 2) {
        engine::log().error("PopupGuildPrivilege.csb: the list \"list\" lacks its header or row template");
        return;
    }
    // The first row is the header; the second the model of the privilege rows.
    list->setItemModel(list->getItems()[1]->cloneWidget());
    // The template row has been cloned as the model, so it is removed here to leave only the
    // header, at index 0, before the real rows are added.
    list->removeLastItem();
    auto* head = list->getItem(0);
    const auto& guild = Player::instance().guildInfo;
    // The counts are read by the same index as kRanks, so both must keep the same rank order.
    const auto counts = legion::rankCounts(guild.getMemberNumInDifferentGuildRank(), guild.getLegionMaxCapacity());
    for (std::size_t i = 0; i < legion::kRanks.size() && head; ++i) {
        // Node names count from 1: index 0 fills labRank1 and labCount1. A count of 3 with a cap
        // of 10 reads "(3/10)".
        const std::string n = std::to_string(i + 1);
        setText(under<ui::Text>(*head, "labRank" + n), TT(legion::kRanks[i].nameText).text());
        setText(under<ui::Text>(*head, "labCount" + n),
                "(" + std::to_string(counts[i].count) + "/" + std::to_string(counts[i].cap) + ")");
    }
    for (const auto& p : legion::kPrivileges) {
        // Appends a copy of the model, which is then fetched back as the last item.
        list->pushBackDefaultItem();
        auto* row = list->getItem(list->getItems().size() - 1);
        if (!row) continue;
        setText(under<ui::Text>(*row, "labName"), TT(p.label).text());
        // The i-th flag drives imgCheck(i+1), so the flags must follow the rank order of the
        // header columns.
        for (std::size_t i = 0; i < p.holds.size(); ++i)
            show(row->findChildByName("imgCheck" + std::to_string(i + 1)), p.holds[i]);
    }
    list->refreshView();
}

// ---- rename ---------------------------------------------------------------------------------------------

PopLegionRename::PopLegionRename(const engine::Value&) : ViewClass("PopGuildReName") {
    for (const char* name : {"btnSure", "btnConfirm"})
        if (auto b = child<ui::Button>(name)) b->setTitleText(TT(txt::common::OK).text());
    if (auto b = child<ui::Button>(nodes::PopGuildReName::btnCancel)) b->setTitleText(TT(txt::common::Cancel).text());
    onTap(nodes::PopGuildReName::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::PopGuildReName::btnSure, &PopLegionRename::sure);
    onTap(nodes::PopGuildReName::btnConfirm, &PopLegionRename::confirmName);
    onTap(nodes::PopGuildReName::btnCancel, &PopLegionRename::showInputMode);
    // The card is filled once and is not refreshed by later mode changes. showInputMode() then
    // puts the widgets and the flag into their starting state.
    showItemCard();
    showInputMode();
}

// Shows the item the rename costs and how many the player owns. The row is looked up by a text
// key, while the count uses kRenameItemId; both have to mean the same item for the card to be
// consistent.
void PopLegionRename::showItemCard() {
    const auto* row = GCfg("ItemConfig").byKey(std::string("9117"));
    auto card = child(nodes::PopGuildReName::pnlItem);
    if (!row) {
        engine::log().warn("PopGuildReName: no ItemConfig row 9117; the item card is hidden");
        show(card, false);
        return;
    }
    // A missing or non-text column becomes an empty string instead of raising an error.
    const auto field = [row](const char* key) {
        const auto it = row->find(key);
        return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (auto icon = child<ui::ImageView>(nodes::PopGuildReName::imgIcon))
        icon->loadTexture(field("icon"), ui::ImageSource::Frame);
    const auto bgIt = row->find("iconbg");
    // Quality falls back to 1 when the column is absent or not a number.
    const std::int64_t quality = bgIt != row->end() && bgIt->is_number() ? bgIt->get<std::int64_t>() : 1;
    if (auto frame = child<ui::ImageView>(nodes::PopGuildReName::imgFrame))
        if (auto bg = UtilTools::ItemBg(quality)) frame->loadTexture(std::string(*bg), ui::ImageSource::Frame);
    setText(child<ui::Text>(nodes::PopGuildReName::labItemName), field("name"));
    const int owned = PlayerRules::getItemNum(Player::instance(), legion::kRenameItemId);
    if (auto need = child<ui::Text>(nodes::PopGuildReName::labNeed)) {
        // Cost first, then stock: an owner of 3 sees "1/3" in green, and a player with none sees
        // "1/0" in red.
        need->setString("1/" + std::to_string(owned));
        const Rgb c = owned >= 1 ? CLR::GREEN : CLR::RED;
        need->setTextColor(engine::Color4B(c.r, c.g, c.b));
    }
}

// Used both at opening and by cancel. It empties the field, so a name that was cancelled has to be
// typed again.
void PopLegionRename::showInputMode() {
    confirming_ = false;
    setText(child<ui::Text>(nodes::PopGuildReName::labTitle), TT(txt::legioninfo::EnterLegionNewName).text());
    if (auto f = child<ui::TextField>(nodes::PopGuildReName::inputName)) {
        f->setString("");
        f->setPlaceHolder(TT(txt::legioninfo::EnterLegionNewName).text());
        f->setVisible(true);
    }
    show(child(nodes::PopGuildReName::inputBg), true);
    setText(child<ui::Text>(nodes::PopGuildReName::labConfirm), "");
    show(child(nodes::PopGuildReName::labConfirm), false);
    show(child(nodes::PopGuildReName::btnConfirm), false);
    show(child(nodes::PopGuildReName::btnCancel), false);
    show(child(nodes::PopGuildReName::btnSure), true);
}

// Swaps the input widgets for the label and the confirm and cancel buttons. The label is more than
// display: confirmName() reads the name back from it.
void PopLegionRename::showConfirmMode(const std::string& name) {
    confirming_ = true;
    setText(child<ui::Text>(nodes::PopGuildReName::labTitle), TT(txt::legioninfo::RenameLegion).text());
    if (auto f = child<ui::TextField>(nodes::PopGuildReName::inputName)) {
        // Releases the keyboard before the field is hidden, so that typing does not continue into
        // an invisible field.
        if (f->isAttached()) f->detachWithIME();
        f->setVisible(false);
    }
    show(child(nodes::PopGuildReName::inputBg), false);
    setText(child<ui::Text>(nodes::PopGuildReName::labConfirm), name);
    show(child(nodes::PopGuildReName::labConfirm), true);
    show(child(nodes::PopGuildReName::btnConfirm), true);
    show(child(nodes::PopGuildReName::btnCancel), true);
    show(child(nodes::PopGuildReName::btnSure), false);
}

// Checks leadership, item stock, length and banned words, and sends nothing itself. The item count
// is read anew, because the stock may have changed since the card was drawn.
void PopLegionRename::sure() {
    if (confirming_) return;
    Player& p = Player::instance();
    const int owned = PlayerRules::getItemNum(p, legion::kRenameItemId);
    auto f = child<ui::TextField>(nodes::PopGuildReName::inputName);
    const std::string name = f ? f->getString() : std::string();
    const bool leader = PlayerRules::isLeader(p);
    // The banned-word filter runs only on a name that passed the checks before it.
    const bool banned = leader && owned >= 1 && legion::renameLengthOk(name) && banban(name).second;
    // A refusal is a text id, and 0 lets the name through. After a refusal the popup stays in
    // input mode with the typed name still there.
    if (const int refusal = legion::renameRefusal(leader, owned, name, banned))
        return void(LayerManager::createNotice({TT(refusal)}));
    showConfirmMode(name);
}

void PopLegionRename::confirmName() {
    // Only a name that passed sure() may be sent, and the flag is set on that path.
    if (!confirming_) return;
    auto label = child<ui::Text>(nodes::PopGuildReName::labConfirm);
    // Uses one item with the new name as its argument. The label's text goes out unchanged, so any
    // decoration added to the label would become part of the name.
    ProtoBuilder::sendC2SUseItem2(legion::kRenameItemId, 1, label ? label->getString() : std::string());
    removeFromParent(true);
}

}  // namespace korvane
