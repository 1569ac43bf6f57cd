#include "src/features/cross_war/CrossWarPopupNotice.h"

#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"

namespace korvane {
namespace {

constexpr int kCrossWarPopupNoticeTitleText = 23006, kCrossWarPopupNoticeCloseText = 9021, kGoText = 9586;

}  // namespace

int CrossWarPopupNotice::contentText(int season) {
    namespace S = mdl::CrossWarStatus;
    switch (season) {
        case S::PRESTARTED: return 23007;
        case S::STARTED: return 23008;
        case S::PREENDED: return 23009;
        default: return 23010;
    }
}

CrossWarPopupNotice::CrossWarPopupNotice(const engine::Value&) : ViewClass("CrossWarPopupNotice") {
    const auto& info = Player::instance().charInfo;
    const int season = info ? info->crosswaractive() : 0;
    if (auto title = child<engine::ui::Text>("labTitle")) title->setString(TT(kCrossWarPopupNoticeTitleText).text());
    if (auto content = child<engine::ui::Text>("labContent")) content->setString(TT(contentText(season)).text());
    if (auto b = child<engine::ui::Button>("btnClose")) b->setTitleText(TT(kCrossWarPopupNoticeCloseText).text());
    if (auto b = child<engine::ui::Button>("btnGo")) b->setTitleText(TT(kGoText).text());
    bindButtons();
}

void CrossWarPopupNotice::onButton(const std::string& name) {
    auto self = shared_from_this();  // keeps the notice alive while it leaves
    if (name == "btnClose") {
        auto onClosed = onClosed_;
        removeFromParent();
        if (onClosed) onClosed();
    } else if (name == "btnGo") {
        LayerManager::createLayer("CrossWarSelectRoom", nullptr, engine::Value(true));
        removeFromParent();
    }
}

}  // namespace korvane
