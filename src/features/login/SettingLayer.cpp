/*
 * Loads the switch states from the key-value store and the portrait choice from the player, fills
 * in the texts, then reacts to taps on three pages, of which showPage shows one at a time. A
 * switch tap is stored and applied at once, while a portrait or frame tap changes only headState_
 * and pendantState_ until confirmPortrait sends them. The reply arrives through events_, which
 * listens only between onEnter and onExit. The flags set by chooseHeadIconView and
 * showHeadIconView record who opened the portrait page; they decide which page onEnter leaves
 * showing and what closeOrBack does.
 */
#include "src/features/login/SettingLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widget.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/net/sdk/PlatformCall.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/config/Config.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/SettingLayer.h"
#include "src/net/requests/EquipmentRequests.h"

namespace korvane::settings {
namespace {

const engine::Color4B kOnColor{0, 255, 0, 255}, kOffColor{255, 0, 0, 255};

bool varselLogin() { return Global.getLoginType() == GlobalTable::VARSEL_LOGIN; }

using viewnodes::childOf;
using viewnodes::setText;
namespace settingNodes = nodes::SettingLayer;

// The cast gives null both for a missing node and for one that is not a Button, so either is
// passed over silently and callers need no check.
void setButtonTitle(const engine::NodePtr& node, int text) {
    if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) button->setTitleText(TT(text));
}

// The plate at least this much wider than its label.
void widen(const engine::NodePtr& plate, const engine::NodePtr& label, float extra) {
    if (!plate || !label) return;
    auto size = plate->getContentSize();
    // The plate only ever grows: 200 wide with a 180 wide label and 50 extra, it becomes 230; with
    // a 100 wide label it stays at 200.
    size.width = std::max(size.width, label->getContentSize().width + extra);
    plate->setContentSize(size);
}

}  // namespace

SettingLayer::SettingLayer(const engine::Value& args)
    : ViewClass("SettingLayer"),
      switches_{{{nodes::SettingLayer::btnBGM, "labBGMSwitch", "labBGM", UtilTools::DefaultKey::MUSIC},
                 {nodes::SettingLayer::btnEffect, "labEffectSwitch", "labEffect", UtilTools::DefaultKey::EFFECT},
                 {nodes::SettingLayer::btnAuto, "labAutoSwitch", "labAuto", UtilTools::DefaultKey::BUILDINGSNAME}}} {
    auto& store = engine::UserDefault::instance();
    // A key that is not yet in the store counts as on.
    for (auto& s : switches_) s.on = store.getBoolForKey(std::string(s.key), true);
    if (auto& info = Player::instance().charInfo) {
        // The player's photo counts from 0, the heads here from 1 to match the button names. Photo
        // 0 gives head 1; an out-of-range 12 gives 13, clamped to 10. Without charInfo the
        // defaults stay: head 1 and frame 0, which means no frame.
        headState_ = std::clamp(info->photo() + 1, 1, kHeads);
        pendantState_ = std::clamp(info->subphoto(), 0, kPendants);
    }

    setTitle(txt::settings::Settings2);
    setButtonTitle(child(nodes::SettingLayer::btnGameSetting), txt::settings::GameSettings2);
    setButtonTitle(child(nodes::SettingLayer::btnChangeID), txt::settings::SwitchAccount);
    setButtonTitle(child(nodes::SettingLayer::btnHeadetting), txt::settings::ChangePortrait);
    setButtonTitle(child(nodes::SettingLayer::btnLanguage), txt::settings::Language);
    setButtonTitle(child(nodes::SettingLayer::btnCallMeMaybe), txt::settings::Language);
    if (auto language = child(nodes::SettingLayer::btnLanguage))
        language->setVisible(ControlConstants.ShowLanguageSwitchButton);

    if (auto game = child(nodes::SettingLayer::pGameView))
        setText(childOf(childOf(game, settingNodes::imgTopBg), settingNodes::labTitle),
                TT(txt::settings::GameSettings3));
    setText(child(nodes::SettingLayer::labBGM), TT(txt::settings::Music));
    setText(child(nodes::SettingLayer::labEffect), TT(txt::settings::SoundEffects));
    setText(child(nodes::SettingLayer::labAuto), TT(txt::settings::BuildingNames));
    for (auto& s : switches_) showSwitch(s);

    if (auto item = child(nodes::SettingLayer::lvHeadView)) {
        auto panel = viewnodes::under(item, settingNodes::Panel_1);
        auto top = childOf(panel, settingNodes::imgTopBg);
        auto down = childOf(panel, settingNodes::imgDownBg);
        if (top) {
            setText(childOf(top, settingNodes::labTitle), TT(txt::settings::Portraits));
            setText(childOf(top, settingNodes::labNotVIP), TT(txt::settings::Open));
            setText(childOf(top, settingNodes::labVIP), TT(txt::settings::VIP5Above));
        }
        if (down) {
            setText(childOf(down, settingNodes::labTitle), TT(txt::settings::PortraitFrames));
            setText(childOf(down, settingNodes::labNotVIP), TT(txt::settings::Open2));
            setText(childOf(down, settingNodes::labVIP), TT(txt::settings::VIP5Above2));
        }
    }
    setButtonTitle(child(nodes::SettingLayer::btnOK), txt::settings::Confirm);
    // The picture's name comes from the button's, so btnPendant_4 shows btnPendant_4.png in all
    // three button states. A further frame needs its button, its picture, a higher kPendants and
    // an entry in the table in bindTaps.
    for (int i = 1; i <= kPendants; ++i) {
        auto name = "btnPendant_" + std::to_string(i);
        if (auto button = child<engine::ui::Button>(name)) {
            auto image = ViewLang::getTex(name + ".png");
            button->loadTextures(image, image, image);
        }
    }
    // Has to follow the label texts above, because the plate widths are worked out from the
    // labels' current sizes.
    fitPlates();
    markHead(headState_);
    markPendant(pendantState_);
    bindTaps();
    // Comes after setTitle, so that a screen opened on the portrait page keeps that page's title.
    openPortraitsFor(args);
}

void SettingLayer::reInitLayer(const engine::Value& args) { openPortraitsFor(args); }

// A missing or non-text argument becomes an empty string, which matches neither origin and leaves
// page and flags as they are.
void SettingLayer::openPortraitsFor(const engine::Value& args) {
    // Other areas open the portrait page by name, without knowing this screen's type.
    const std::string from = args["portraitsFrom"].isText() ? args["portraitsFrom"].asText() : "";
    if (from == kPortraitsFromPersonal) chooseHeadIconView();
    else if (from == kPortraitsFromChat) showHeadIconView();
}

void SettingLayer::fitPlates() {
    auto list = child(nodes::SettingLayer::lvHeadView);
    auto panel = list ? viewnodes::under(list, settingNodes::Panel_1) : nullptr;
    if (!panel) return;
    for (NodeName section : {settingNodes::imgTopBg, settingNodes::imgDownBg}) {
        auto s = childOf(panel, section);
        if (!s) continue;
        widen(childOf(s, settingNodes::imgTitle), childOf(s, settingNodes::labTitle), 50);
        widen(childOf(s, settingNodes::imgNotVIP), childOf(s, settingNodes::labNotVIP), 200);
        widen(childOf(s, settingNodes::imgVIP), childOf(s, settingNodes::labVIP), 200);
    }
}

void SettingLayer::setTitle(int text) {
    if (auto bar = child(nodes::SettingLayer::btnTitle)) setText(childOf(bar, settingNodes::labTitle), TT(text));
}

// The name must be one of the three below, or every page is hidden. closeOrBack reads viewName_ to
// tell the menu from a page under it.
void SettingLayer::showPage(const std::string& page, int titleText) {
    viewName_ = page;
    for (const char* name : {"pBtnView", "pGameView", "pHeadView"})
        if (auto node = child(name)) node->setVisible(page == name);
    setTitle(titleText);
}

// The button names what a tap will do, the label what holds now: a switch that is on has a TurnOff
// button beside a green On.
void SettingLayer::showSwitch(const Switch& s) {
    setButtonTitle(child(s.button), s.on ? txt::settings::TurnOff : txt::settings::TurnOn);
    if (auto label = child<engine::ui::Text>(s.stateLabel)) {
        label->setString(TT(s.on ? txt::settings::On : txt::settings::Off));
        label->setTextColor(s.on ? kOnColor : kOffColor);
    }
    UtilTools::resetLabelPos(child(s.rowLabel), child(s.stateLabel));
}

void SettingLayer::flip(int index) {
    auto& s = switches_.at(index);
    s.on = !s.on;
    auto& store = engine::UserDefault::instance();
    // Saved and flushed on every tap. The music and effects switches also change the volume at
    // once; for the building names only the stored value changes here.
    store.setBoolForKey(std::string(s.key), s.on);
    store.flush();
    // The stored 100 of the music and sound settings is the audio service's full volume.
    if (s.key == UtilTools::DefaultKey::MUSIC) engine::Audio::instance().setMusicVolume(s.on ? 1.0f : 0.0f);
    if (s.key == UtilTools::DefaultKey::EFFECT) engine::Audio::instance().setEffectsVolume(s.on ? 1.0f : 0.0f);
    showSwitch(s);
}

void SettingLayer::markHead(int head) {
    headState_ = head;
    for (int i = 1; i <= kHeads; ++i)
        if (auto button = child("btnHead_" + std::to_string(i)))
            if (auto mark = childOf(button, settingNodes::imgBtnBg)) mark->setVisible(i == head);
}

// Works like markHead, except that 0 is allowed: it equals no button's number, so every mark is
// hidden.
void SettingLayer::markPendant(int pendant) {
    pendantState_ = pendant;
    for (int i = 1; i <= kPendants; ++i)
        if (auto button = child("btnPendant_" + std::to_string(i)))
            if (auto mark = childOf(button, settingNodes::imgBtnBg)) mark->setVisible(i == pendant);
}

// One callback shared by all instances, returned by reference so that it can be assigned. While
// unset it tests as false, which closeOrBack relies on.
std::function<void(ViewBase&)>& SettingLayer::chatRefresh() {
    static std::function<void(ViewBase&)> refresh;
    return refresh;
}

// The frame is tested first, so a player refused on both counts is told about the frame. At level
// 4, head 6 passes and head 7 is refused; from level 5 on, every choice passes.
int SettingLayer::refusal(int head, int pendant, int vipLevel) {
    if (pendant > kFreePendants && vipLevel < kVipForAll) return txt::settings::ReachVIP5Use;
    if (head > kFreeHeads && vipLevel < kVipForAll) return txt::settings::ReachVIP5UsePortrait;
    return 0;
}

void SettingLayer::notice(int text) { LayerManager::createNotice({TT(text), "word", shared_from_this()}); }

void SettingLayer::confirmPortrait() {
    auto& info = Player::instance().charInfo;
    // Without charInfo the level counts as 0, so only the free portraits and frames get through.
    const int vip = info ? info->vip().level() : 0;
    if (int refused = refusal(headState_, pendantState_, vip)) {
        notice(refused);
        return;
    }
    // The plain mask stands in for the send path's "ack" mask.
    LayerManager::showLoading();
    // The head goes back to counting from 0 and the frame stays as it is: head 7 without a frame
    // is sent as 6 and 0. The loading mask stays up until onPhotoChanged takes it down.
    ProtoBuilder::sendC2SChangePhoto(headState_ - 1, pendantState_);
}

void SettingLayer::switchAccount() {
    Global.canShowFirstChargeAndSecondDay = true;
    if (varselLogin()) {
        // The channel answers through the device bridge with the return to the login scene.
        callPlatform("logout");
        return;
    }
    MessageBox::Params params;
    params.str = TT(txt::settings::SwitchAccountReturnLogin).text();
    params.btnVisible = true;
    // Captures nothing, so it does not depend on this screen still existing when the player
    // confirms.
    params.sureCall = [] {
        OnGameRest();
        (app() ? app() : MyApp::create())->enterScene("LoginScene");
    };
    addChild(MessageBox::create(std::move(params)));
}

// The origin flags are tested before the fall-through to the menu, because a screen opened from
// chat or the personal page sits on "pHeadView" and would otherwise go back to a menu the player
// never opened.
void SettingLayer::closeOrBack() {
    if (fromChatLayer_) {
        LayerManager::removeLayer("SettingLayer");
        // This screen has already been removed here, so only static functions are used and no
        // member.
        if (auto chat = LayerManager::live("ChatLayer"))
            if (auto& refresh = chatRefresh()) refresh(*chat);
        return;
    }
    if (fromPersonalLayer_ || viewName_ == "pBtnView") {
        LayerManager::removeLayer("SettingLayer");
        return;
    }
    showPage("pBtnView", txt::settings::Settings);
}

void SettingLayer::bindTaps() {
    namespace n = nodes::SettingLayer;
    onTap(n::btnGameSetting, [this] { showPage("pGameView", txt::settings::GameSettings); });
    onTap(n::btnHeadetting, [this] { showPage("pHeadView", txt::settings::Portrait); });
    onTap(n::btnLanguage, [] { LayerManager::createModal("CallMeLayer"); });
    onTap(n::btnChangeID, &SettingLayer::switchAccount);
    onTap(n::btnCallMeMaybe, [] { callPlatform("showAccountCenter"); });
    onTap(n::btnOK, &SettingLayer::confirmPortrait);
    onTap(n::btnClose, &SettingLayer::closeOrBack);
    onTap(n::btnTitle, [this] {
        // Only the upper 70 % of the title bar closes.
        auto bar = child<engine::ui::Widget>(n::btnTitle);
        // In the bar's own coordinates y rises from the bottom edge: on a bar 100 high a touch
        // ending at 30 closes, one at 29 does not.
        auto at = bar->convertToNodeSpace(bar->getTouchEndPosition());
        if (at.y >= bar->getContentSize().height * 0.3f) closeOrBack();
    });
    for (std::size_t i = 0; i < switches_.size(); ++i)
        onTap(switches_[i].button, [this, i] { flip(static_cast<int>(i)); });
    constexpr NodeName heads[kHeads] = {n::btnHead_1, n::btnHead_2, n::btnHead_3, n::btnHead_4, n::btnHead_5,
                                        n::btnHead_6, n::btnHead_7, n::btnHead_8, n::btnHead_9, n::btnHead_10};
    for (int head = 1; head <= kHeads; ++head) onTap(heads[head - 1], [this, head] { markHead(head); });
    constexpr NodeName pendants[kPendants] = {n::btnPendant_1, n::btnPendant_2, n::btnPendant_3,
                                              n::btnPendant_4, n::btnPendant_5, n::btnPendant_6,
                                              n::btnPendant_7, n::btnPendant_8, n::btnPendant_9};
    // A second tap on the chosen frame takes it off: with 4 chosen, tapping 4 passes 0. Heads have
    // no such toggle, so one is always chosen.
    for (int pendant = 1; pendant <= kPendants; ++pendant)
        onTap(pendants[pendant - 1], [this, pendant] { markPendant(pendant == pendantState_ ? 0 : pendant); });
}

void SettingLayer::chooseHeadIconView() {
    fromPersonalLayer_ = true;
    showPage("pHeadView", txt::settings::Portrait);
}

void SettingLayer::showHeadIconView() {
    fromChatLayer_ = true;
    showPage("pHeadView", txt::settings::Portrait);
}

void SettingLayer::takeAttentionOfButton(const std::string& name) { attention_ = name; }

engine::NodePtr SettingLayer::showHelperTipPanel(const std::string& text) {
    return ViewHooks::instance().guideTip(shared_from_this(), text);
}

void SettingLayer::onShowFinished() {
    if (attention_ != "btnHeadetting") return;
    if (auto button = child(nodes::SettingLayer::btnHeadetting)) ViewsHelper::makeOutstandingLayer(*this, *button);
}

void SettingLayer::onEnter() {
    ViewClass::onEnter();
    // The portrait page may already have been opened from the constructor; showing the menu
    // regardless would undo that.
    if (!fromPersonalLayer_ && !fromChatLayer_) showPage("pBtnView", txt::settings::Settings2);
    const bool varsel = varselLogin();
    if (varsel) setButtonTitle(child(nodes::SettingLayer::btnChangeID), txt::settings::LogOut);
    if (auto centre = child(nodes::SettingLayer::btnCallMeMaybe)) {
        const bool shown = varsel && Global.channelSupportsUserCenter;
        centre->setVisible(shown);
        if (shown) setButtonTitle(centre, txt::settings::AccountCentre);
    }
    events_.on(svr::S2C_PHOTO_CHANGED, &SettingLayer::onPhotoChanged, this);
}

void SettingLayer::onExit() {
    // onEnter subscribes again each time, so without this a screen entered twice would handle one
    // reply twice.
    events_.clear();
    ViewClass::onExit();
}

void SettingLayer::onPhotoChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    notice(txt::settings::PortraitChanged);
}

}  // namespace korvane::settings
