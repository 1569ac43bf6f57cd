/*
 * Builds the notice from the player's current main-building status: one flag, read once at
 * construction, picks the title, the content and the buttons that show. While the war is being
 * prepared an OK button is offered; while it is open there are a cancel button and one that leads
 * to the castle. OK and cancel close the notice and then run the owner's callback, whereas the way
 * to the castle switches scene, centres the map and closes without it.
 */
#include "src/features/world_map/PopupLegionWarNotice.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/PopupGuildWarNotice.h"

namespace korvane {
namespace {

constexpr TextId kGoInText = txt::worldmap::Go, kOkText = txt::worldmap::OK,
                 kPopupLegionWarNoticeCancelText = txt::common::Cancel;
constexpr TextId kPreparingTitle = txt::worldmap::SuperCastleWarPreparing,
                 kPreparingContent = txt::worldmap::LegionHoldsSuperCastle,
                 kOpenTitle = txt::worldmap::SuperCastleWarOpen, kOpenContent = txt::worldmap::WarSuperCastleOpen;

}  // namespace

PopupLegionWarNotice::PopupLegionWarNotice(const engine::Value&) : ViewClass("PopupGuildWarNotice") {
    const auto& info = Player::instance().charInfo;
    // Without character info or the building info the flag stays false, so the notice falls back
    // to the preparing layout.
    if (info && info->has_empiremainbldginfo()) {
        const int status = info->empiremainbldginfo().status();
        open_ = status == mdl::EmpireBldgStatus::OpenNoBattle || status == mdl::EmpireBldgStatus::OpenInBattle;
    }
    for (const auto& [button, text] :
         {std::pair{nodes::PopupGuildWarNotice::btnGoIn, kGoInText},
          std::pair{nodes::PopupGuildWarNotice::btnOk, kOkText},
          std::pair{nodes::PopupGuildWarNotice::btnCancel, kPopupLegionWarNoticeCancelText}})
        if (auto b = child<engine::ui::Button>(button)) b->setTitleText(TT(text).text());
    if (auto title = child<engine::ui::Text>(nodes::PopupGuildWarNotice::title))
        title->setString(TT(open_ ? kOpenTitle : kPreparingTitle).text());
    auto content = child<engine::ui::Text>(nodes::PopupGuildWarNotice::content);
    if (content) content->setString(TT(open_ ? kOpenContent : kPreparingContent).text());
    // The open phase moves the text to the middle of the root; the preparing phase leaves it where
    // the layout puts it.
    if (open_ && content) {
        if (auto root = child(nodes::PopupGuildWarNotice::root)) {
            content->setAnchorPoint({0.5f, 0.5f});
            content->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
        }
    }
    // Hidden buttons go with their backgrounds.
    auto show = [this](const std::string& name, bool on) {
        if (auto b = child(name)) b->setVisible(on);
        if (auto bg = child(name + "Bg")) bg->setVisible(on);
    };
    show("btnOk", !open_);
    show("btnCancel", open_);
    show("btnGoIn", open_);
    for (auto node : {nodes::PopupGuildWarNotice::btnOk, nodes::PopupGuildWarNotice::btnCancel})
        onTap(node, [this] {
            // Copied to a local first: close() may release the last owner of this notice, after
            // which the member can no longer be read through the captured this.
            auto onClosed = onClosed_;
            close();
            if (onClosed) onClosed();
        });
    onTap(nodes::PopupGuildWarNotice::btnGoIn, &PopupLegionWarNotice::goToSuperCastle);
}

void PopupLegionWarNotice::goToSuperCastle() {
    // The scene change comes first, because the lookup below needs a live GameWorldLayer; if there
    // is none, a warning is logged and the notice still closes.
    LayerManager::changeScene(SceneType::kWorld);
    if (auto* world = dynamic_cast<GameWorldViews*>(LayerManager::live("GameWorldLayer").get()))
        world->gotoTile(UtilTools::SuperCastlePos.x, UtilTools::SuperCastlePos.y);
    else engine::log().warn("PopupGuildWarNotice: no game world to centre on the super castle");
    close();
}

void PopupLegionWarNotice::close() {
    auto self = shared_from_this();  // keeps the notice alive while it leaves
    removeFromParent();
}

}  // namespace korvane
