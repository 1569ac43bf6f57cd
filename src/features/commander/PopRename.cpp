/*
 * Takes a rename through two steps in one popup: the player types a name, sees it again as a
 * question, and then sends it. The flag confirming_ tells which step is on; showInputMode and
 * showConfirmMode set it together with the nodes that belong to that step, so change both sides
 * together. sure checks the card count and the name before it moves to the second step.
 * confirmName sends the name as the confirm label shows it, while cancel returns to an empty
 * input.
 */
#include "src/features/commander/PopRename.h"

#include "engine/ui/TextField.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/commander/CommanderRules.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/ItemRequests.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/PopRename.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
namespace PI = commander;
constexpr TextId kSure = txt::common::OK, kCancel = txt::common::Cancel, kInputTitle = txt::personalinfo::EnterNewName,
                 kConfirmTitle = txt::personalinfo::ConfirmNewName;

using viewnodes::setText;
using viewnodes::show;

}  // namespace

PopRename::PopRename(const engine::Value&) : ViewClass("PopRename") {
    if (auto b = child<ui::Button>(nodes::PopRename::btnSure)) b->setTitleText(TT(kSure).text());
    if (auto b = child<ui::Button>(nodes::PopRename::btnConfirm)) b->setTitleText(TT(kSure).text());
    if (auto b = child<ui::Button>(nodes::PopRename::btnCancel)) b->setTitleText(TT(kCancel).text());
    show(child(nodes::PopRename::btnConfirm), false);
    show(child(nodes::PopRename::btnCancel), false);
    show(child(nodes::PopRename::labConfirm), false);
    const std::pair<NodeName, void (PopRename::*)()> taps[] = {{nodes::PopRename::btnSure, &PopRename::sure},
                                                               {nodes::PopRename::btnConfirm, &PopRename::confirmName},
                                                               {nodes::PopRename::btnCancel, &PopRename::cancel}};
    // The member pointer is copied into the handler because taps is a local array that is gone
    // once the constructor returns.
    for (const auto& [name, action] : taps)
        if (auto b = child<ui::Widget>(name)) korvane::onTap(*b, [this, action = action] { (this->*action)(); });
    if (auto b = child<ui::Widget>(nodes::PopRename::btnClose)) korvane::onTap(*b, [this] { removeFromParent(true); });
    initNeedItemInfo();
    showInputMode();
}

void PopRename::initNeedItemInfo() {
    const auto* row = tableRows<ItemConfigRow>().byKey(std::int64_t{PI::kRenameItem});
    auto card = child(nodes::PopRename::pnlItem);
    // Without a config row there is no icon, name or count to show, so the whole item card is
    // hidden; the rest of the popup stays usable.
    if (!row) {
        show(card, false);
        return;
    }
    if (auto icon = child<ui::ImageView>(nodes::PopRename::imgIcon))
        icon->loadTexture(row->icon, ui::ImageSource::Frame);
    const std::int64_t quality = row->iconbg;
    // A quality that has no background leaves the frame with the texture from the layout.
    if (auto frame = child<ui::ImageView>(nodes::PopRename::imgFrame))
        if (auto bg = UtilTools::ItemBg(quality)) frame->loadTexture(std::string(*bg), ui::ImageSource::Frame);
    setText(child(nodes::PopRename::labItemName).get(), row->name);
    const int owned = PlayerRules::getItemNum(Player::instance(), PI::kRenameItem);
    if (auto need = child<ui::Text>(nodes::PopRename::labNeed)) {
        // Needed count first, owned count second: three cards held give "1/3" in green, none gives
        // "1/0" in red.
        need->setString("1/" + std::to_string(owned));
        const Rgb c = owned >= 1 ? CLR::GREEN : CLR::RED;
        need->setTextColor(engine::Color4B(c.r, c.g, c.b));
    }
}

void PopRename::showInputMode() {
    confirming_ = false;
    setText(child(nodes::PopRename::labTitle).get(), TT(kInputTitle).text());
    if (auto f = child<ui::TextField>(nodes::PopRename::inputName)) {
        // Also reached through cancel, so a name that was turned down at the question has to be
        // typed again.
        f->setString("");
        f->setPlaceHolder(TT(kInputTitle).text());
    }
    show(child(nodes::PopRename::inputBg), true);
    setText(child(nodes::PopRename::labConfirm).get(), "");
    show(child(nodes::PopRename::labConfirm), false);
    show(child(nodes::PopRename::btnConfirm), false);
    show(child(nodes::PopRename::btnCancel), false);
    show(child(nodes::PopRename::btnSure), true);
}

void PopRename::showConfirmMode(const std::string& name) {
    confirming_ = true;
    setText(child(nodes::PopRename::labTitle).get(), TT(kConfirmTitle).text());
    show(child(nodes::PopRename::inputBg), false);
    setText(child(nodes::PopRename::labConfirm).get(), name);
    show(child(nodes::PopRename::labConfirm), true);
    show(child(nodes::PopRename::btnConfirm), true);
    show(child(nodes::PopRename::btnCancel), true);
    show(child(nodes::PopRename::btnSure), false);
}

void PopRename::sure() {
    // The checks belong to the input step; a tap that arrives while the question is up must not
    // run them again.
    if (confirming_) return;
    const int owned = PlayerRules::getItemNum(Player::instance(), PI::kRenameItem);
    auto f = child<ui::TextField>(nodes::PopRename::inputName);
    // A missing input field counts as an empty name, and renameRefusal judges it like a typed one.
    const std::string name = f ? f->getString() : std::string();
    // The banned-word check runs only on a name of a valid length.
    const bool lengthOk = owned >= 1 && PI::renameRefusal(owned, name, false) == 0;
    // The first call passes false for the banned flag, so a 0 there means that the count and the
    // name pass by themselves. With no card held, lengthOk is false and banban is skipped.
    const int refusal = PI::renameRefusal(owned, name, lengthOk && banban(name).second);
    // A refusal is a text id, so it can be shown directly; 0 means the name may go on.
    if (refusal) return void(LayerManager::createNotice({TT(refusal)}));
    showConfirmMode(name);
}

void PopRename::confirmName() {
    if (!confirming_) return;
    auto label = child<ui::Text>(nodes::PopRename::labConfirm);
    // The name comes from the label filled by showConfirmMode, so what is sent is what the player
    // agreed to. It is read before the popup is removed, and the popup closes without waiting for
    // the reply.
    ProtoBuilder::sendC2SUseItem2(PI::kRenameItem, 1, label ? label->getString() : std::string());
    removeFromParent(true);
}

void PopRename::cancel() { showInputMode(); }

}  // namespace korvane
