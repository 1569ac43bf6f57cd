#include "src/features/legion/PopupApprovals.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/core/model/Player.h"
#include "src/net/ProtoBuilder.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
using ui::TouchEventType;
constexpr float kAskAgain = 0.05f;
constexpr engine::Color4B kPopupApprovalsGreen{40, 229, 40, 255}, kPopupApprovalsRed{255, 50, 50, 255};

using viewnodes::under;

using viewnodes::setText;

}  // namespace

PopupApprovals::PopupApprovals(const engine::Value&) : ViewClass("PopupApprovals") {
    list_ = child<ui::ListView>("list");
    viewnodes::takeRowModel(list_.get(), "PopupApprovals.csb", "list");
    bindButtons();
    setText(child<ui::Text>("labTitle"), TT(2803).text());
    const int heads[4] = {9036, 9037, 9294, 9288};
    for (int i = 0; i < 4; ++i) setText(child<ui::Text>("labHead" + std::to_string(i + 1)), TT(heads[i]).text());
    setText(child<ui::Text>("labEmpty"), TT(2807).text());
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        for (const auto& r : info->detail().joinrequests()) entries_.push_back({r, legion::ApprovalMark::None});
    refresh();
}

void PopupApprovals::onEnter() {
    ViewClass::onEnter();
    globalDispatcher().addEventListener(svr::S2C_GUILD_FULL_INFO, &PopupApprovals::onFullInfo, this);
}

void PopupApprovals::onExit() {
    globalDispatcher().removeEventListener(svr::S2C_GUILD_FULL_INFO, &PopupApprovals::onFullInfo, this);
    ViewClass::onExit();
}

void PopupApprovals::onButton(const std::string& name) {
    if (name == "btnClose") removeFromParent(true);
}

void PopupApprovals::refresh() {
    setText(child<ui::Text>("labCount"), TT(2806).text() + ":" + std::to_string(entries_.size()));
    if (auto empty = child("labEmpty")) empty->setVisible(entries_.empty());
    if (!list_) return;
    // Rows are kept and refilled in place: added or taken from the end until there is one per entry.
    while (list_->getItems().size() < entries_.size()) {
        list_->pushBackDefaultItem();
        auto* row = list_->getItem(list_->getItems().size() - 1);
        const std::size_t index = list_->getItems().size() - 1;
        for (const auto& [name, value] : {std::pair{"btnAccept", 1}, std::pair{"btnDeny", 0}})
            if (auto b = row ? under<ui::Button>(*row, name) : nullptr) {
                b->setTitleText(TT(value ? 29990 : 29991).text());
                b->addTouchEventListener([this, index, value = value](ui::Widget*, TouchEventType t) {
                    if (t != TouchEventType::Ended) return;
                    UtilTools::playSoundByName("click");
                    answer(index, value);
                });
            }
    }
    while (list_->getItems().size() > entries_.size()) list_->removeLastItem();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* row = list_->getItem(i);
        if (!row) continue;
        const auto& e = entries_[i];
        setText(under<ui::Text>(*row, "labName"), e.request.playername());
        setText(under<ui::Text>(*row, "labLevel"), UtilTools::levelText(e.request.playerlevel()));
        setText(under<ui::Text>(*row, "labPower"), UtilTools::resFormat(static_cast<double>(e.request.playerpower())));
        const bool settled = e.mark == legion::ApprovalMark::Accepted || e.mark == legion::ApprovalMark::Denied;
        for (const char* name : {"btnAccept", "btnDeny"})
            if (auto b = row->findChildByName(name)) b->setVisible(!settled);
        if (auto result = under<ui::Text>(*row, "labResult")) {
            result->setVisible(settled);
            if (settled) {
                const bool accepted = e.mark == legion::ApprovalMark::Accepted;
                result->setString(TT(accepted ? 1789 : 1790).text());
                result->setTextColor(accepted ? kPopupApprovalsGreen : kPopupApprovalsRed);
            }
        }
    }
    list_->refreshView();
}

void PopupApprovals::answer(std::size_t index, int acceptOrDeny) {
    if (index >= entries_.size()) return;
    auto& e = entries_[index];
    LayerManager::showLoading();
    ProtoBuilder::sendC2SProcessGuildJoinRequest(e.request.playerid(), acceptOrDeny);
    e.mark = acceptOrDeny ? legion::ApprovalMark::AcceptPending : legion::ApprovalMark::DenyPending;
    runAction(engine::Sequence::create(engine::DelayTime::create(kAskAgain), engine::CallFunc::create([] {
                                           Player::instance().guildInfo.requestSelfGuildFullInfo();
                                       })));
}

void PopupApprovals::onFullInfo(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    std::set<int> listed;
    if (const auto& info = Player::instance().guildInfo.fullInfo())
        for (const auto& r : info->detail().joinrequests()) listed.insert(r.playerid());
    legion::settleApprovals(entries_, listed);
    refresh();
}

}  // namespace korvane
