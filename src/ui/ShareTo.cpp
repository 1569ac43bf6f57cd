/*
 * Posts a stored mail report or general to the legion or world chat when one of two buttons is
 * tapped. The opener stores what to share and a finish call, and the button handlers read both at
 * the tap. openMasked wraps this for a box over the current scene and turns the finish call into
 * its own callbacks. A finish call with nullopt means the post was handed to ChatHelper.
 */
#include "src/ui/ShareTo.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ChatHelper.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/KorvaneConstants.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/ShareTo.h"

namespace korvane {

ShareTo::ShareTo() : ViewClass<ViewBase>("ShareTo") {}

std::shared_ptr<ShareTo> ShareTo::create() {
    auto box = std::make_shared<ShareTo>();
    if (auto b = box->child<engine::ui::Button>(nodes::ShareTo::btnGroup))
        b->setTitleText(TT(txt::custom::Legion).text());
    if (auto b = box->child<engine::ui::Button>(nodes::ShareTo::btnWorld))
        b->setTitleText(TT(txt::custom::World).text());
    if (auto t = box->child<engine::ui::Text>(nodes::ShareTo::labInfo)) t->setString(TT(txt::custom::Share).text());
    box->onTap(nodes::ShareTo::btnGroup, &ShareTo::shareToGuild);
    box->onTap(nodes::ShareTo::btnWorld, &ShareTo::shareToWorld);
    return box;
}

// Returns the mask, or null without calling `fill` when there is no scene. `fill` is the place to
// set the mail or general; a finish call set there is replaced by the one below.
engine::NodePtr ShareTo::openMasked(int zOrder, const std::function<void(ShareTo&)>& fill, MaskCalls calls) {
    auto view = LayerManager::getCurrentScene();
    if (!view) {
        engine::log().warn("share: no scene view for the share box");
        return nullptr;
    }
    // One share box at a time: an older one goes without its `dismissed` or `closed` being called.
    if (auto old = view->getChildByName("shareMask")) old->removeFromParent();
    auto mask = engine::ui::Layout::create();
    mask->setContentSize(engine::Director::instance().getVisibleSize());
    mask->setTouchEnabled(true);
    mask->setSwallowTouches(true);
    // The mask stores this listener, so a shared pointer captured in it would keep the mask alive
    // for good.
    std::weak_ptr<engine::Node> weakMask = mask;
    mask->addTouchEventListener(
        [weakMask, dismissed = calls.dismissed](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended) return;
            if (auto m = weakMask.lock()) m->removeFromParent();
            if (dismissed) dismissed();
        });
    auto popup = create();
    fill(*popup);
    popup->setShareFinishCall([weakMask, keepOpen = calls.keepOpen, closed = calls.closed](std::optional<int> result) {
        // A true answer also holds back `closed`, so the player can tap again.
        if (keepOpen && keepOpen(result)) return;
        if (auto m = weakMask.lock()) m->removeFromParent();
        if (closed) closed(result);
    });
    mask->addChild(popup);
    view->addChild(mask, zOrder, "shareMask");
    return mask;
}

// No character data counts as no legion. That case still reaches the finish call, with kNoLegion,
// so the opener decides what to tell the player.
void ShareTo::shareToGuild() {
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
    // Unlike the legion case, a level that is too low shows its notice here and skips the finish
    // call, so a masked box stays open.
    if (!info || info->lv() < KVC::worldTalkLevel) {
        LayerManager::createNotice({TT(txt::common::ReachCommanderLevel15)});
        return;
    }
    if (shareContents_) ChatHelper::shareMailToWorld(shareContents_->id, shareContents_->msg);
    if (shareGeneral_) ChatHelper::shareGeneralToWorld(shareGeneral_->id, shareGeneral_->msg);
    if (func_) func_(std::nullopt);
}

}  // namespace korvane
