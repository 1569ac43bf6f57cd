/*
 * Sends a mail or a general to the guild or world chat, depending on the button tapped. Each way
 * first checks that the player may talk there, then sends whichever contents are set and reports
 * to `func_` if there is one.
 */
#include "src/app/views/ShareTo.h"

#include "engine/ui/Widgets.h"
#include "src/app/ChatHelper.h"
#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/model/KorvaneConstants.h"
#include "src/model/Player.h"

namespace korvane {

ShareTo::ShareTo() : ViewClass<ViewBase>("ShareTo") {}

std::shared_ptr<ShareTo> ShareTo::create() {
    auto box = std::make_shared<ShareTo>();
    if (auto b = box->child<engine::ui::Button>("btnGroup")) b->setTitleText(TT(9613).text());
    if (auto b = box->child<engine::ui::Button>("btnWorld")) b->setTitleText(TT(9614).text());
    if (auto t = box->child<engine::ui::Text>("labInfo")) t->setString(TT(9612).text());
    box->bindButtons();
    return box;
}

void ShareTo::onButton(const std::string& name) {
    if (name == "btnGroup") shareToGuild();
    else if (name == "btnWorld") shareToWorld();
}

void ShareTo::shareToGuild() {
    // Missing character data counts as having no legion: nothing is sent and func_ gets kNoLegion.
    const auto& info = Player::instance().charInfo;
    if (!info || info->guildid() == 0) {
        if (func_) func_(kNoLegion);
        return;
    }
    if (shareContents_) ChatHelper::shareMailToGuild(shareContents_->id, shareContents_->msg);
    if (shareGeneral_) ChatHelper::shareGeneralToGuild(shareGeneral_->id, shareGeneral_->msg);
    if (func_) func_(std::nullopt);
}

void ShareTo::shareToWorld() {
    const auto& info = Player::instance().charInfo;
    // Unlike the guild way, a refusal here shows a notice and does not call func_. A level equal
    // to worldTalkLevel is enough.
    if (!info || info->lv() < KVC::worldTalkLevel) {
        LayerManager::createNotice({TT(9860)});
        return;
    }
    if (shareContents_) ChatHelper::shareMailToWorld(shareContents_->id, shareContents_->msg);
    if (shareGeneral_) ChatHelper::shareGeneralToWorld(shareGeneral_->id, shareGeneral_->msg);
    if (func_) func_(std::nullopt);
}

}  // namespace korvane
