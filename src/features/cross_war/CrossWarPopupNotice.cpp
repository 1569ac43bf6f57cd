/*
 * Shows the season notice: the constructor reads the season state once from the player's char
 * info, turns it into a text through contentText and fills the labels. It then wires the two ways
 * out. Close detaches the notice and runs the stored callback, while go opens the room list and
 * detaches the notice without running it.
 */
#include "src/features/cross_war/CrossWarPopupNotice.h"

#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/CrossWarPopupNotice.h"

namespace korvane {
namespace {

constexpr TextId kCrossWarPopupNoticeTitleText = txt::crosswarscreens::CrossServerWar,
                 kCrossWarPopupNoticeCloseText = txt::common::Cancel, kGoText = txt::task::Go;

}  // namespace

int CrossWarPopupNotice::contentText(int season) {
    namespace S = mdl::CrossWarStatus;
    // States without a case of their own share the closed text, so any number yields a valid text
    // id.
    switch (season) {
        case S::PRESTARTED: return txt::crosswarscreens::CrossServerWarSeason;
        case S::STARTED: return txt::crosswarscreens::CrossServerWarSeasonOn;
        case S::PREENDED: return txt::crosswarscreens::CrossServerWarSeasonEnds;
        default: return txt::crosswarscreens::CrossServerWarSeasonClosed;
    }
}

CrossWarPopupNotice::CrossWarPopupNotice(const engine::Value&) : ViewClass("CrossWarPopupNotice") {
    const auto& info = Player::instance().charInfo;
    // Without char info the season counts as 0, and contentText still answers for it.
    const int season = info ? info->crosswaractive() : 0;
    if (auto title = child<engine::ui::Text>(nodes::CrossWarPopupNotice::labTitle))
        title->setString(TT(kCrossWarPopupNoticeTitleText).text());
    if (auto content = child<engine::ui::Text>(nodes::CrossWarPopupNotice::labContent))
        content->setString(TT(contentText(season)).text());
    if (auto b = child<engine::ui::Button>(nodes::CrossWarPopupNotice::btnClose))
        b->setTitleText(TT(kCrossWarPopupNoticeCloseText).text());
    if (auto b = child<engine::ui::Button>(nodes::CrossWarPopupNotice::btnGo)) b->setTitleText(TT(kGoText).text());
    onTap(nodes::CrossWarPopupNotice::btnClose, [this] {
        auto self = shared_from_this();  // keeps the notice alive while it leaves
        // Copied before the removal and called after it, so the callback finds the notice already
        // detached; an unset one is skipped.
        auto onClosed = onClosed_;
        removeFromParent();
        if (onClosed) onClosed();
    });
    onTap(nodes::CrossWarPopupNotice::btnGo, [this] {
        auto self = shared_from_this();  // keeps the notice alive while it leaves
        LayerManager::createLayer("CrossWarSelectRoom", nullptr, engine::Value(true));
        removeFromParent();
    });
}

}  // namespace korvane
