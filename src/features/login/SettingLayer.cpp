#include "src/features/login/SettingLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widget.h"
#include "proto/MessageIds.h"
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
#include "src/ui/ViewsHelper.h"
#include "src/core/config/Config.h"
#include "src/core/model/Player.h"
#include "src/net/requests/EquipmentRequests.h"

namespace korvane::settings {
namespace {

const engine::Color4B kOnColor{0, 255, 0, 255}, kOffColor{255, 0, 0, 255};

bool varselLogin() { return Global.getLoginType() == GlobalTable::VARSEL_LOGIN; }

void setTextSetting(const engine::NodePtr& node, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<engine::ui::Text>(node)) label->setString(text);
}

void setButtonTitle(const engine::NodePtr& node, int text) {
    if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) button->setTitleText(TT(text));
}

// The number after the last "_" of a button name ("btnHead_7" -> 7).
int indexOf(const std::string& name) { return std::stoi(name.substr(name.rfind('_') + 1)); }

// The plate at least this much wider than its label.
void widen(const engine::NodePtr& plate, const engine::NodePtr& label, float extra) {
    if (!plate || !label) return;
    auto size = plate->getContentSize();
    size.width = std::max(size.width, label->getContentSize().width + extra);
    plate->setContentSize(size);
}

}  // namespace

SettingLayer::SettingLayer(const engine::Value& args)
    : ViewClass("SettingLayer"),
      switches_{{{"btnBGM", "labBGMSwitch", "labBGM", UtilTools::DefaultKey::MUSIC},
                 {"btnEffect", "labEffectSwitch", "labEffect", UtilTools::DefaultKey::EFFECT},
                 {"btnAuto", "labAutoSwitch", "labAuto", UtilTools::DefaultKey::BUILDINGSNAME}}} {
    auto& store = engine::UserDefault::instance();
    for (auto& s : switches_) s.on = store.getBoolForKey(std::string(s.key), true);
    if (auto& info = Player::instance().charInfo) {
        headState_ = std::clamp(info->photo() + 1, 1, kHeads);
        pendantState_ = std::clamp(info->subphoto(), 0, kPendants);
    }

    setTitle(9545);
    setButtonTitle(child("btnGameSetting"), 9546);
    setButtonTitle(child("btnChangeID"), 9547);
    setButtonTitle(child("btnHeadetting"), 9548);
    setButtonTitle(child("btnLanguage"), 9621);
    setButtonTitle(child("btnCallMeMaybe"), 9621);
    if (auto language = child("btnLanguage")) language->setVisible(ControlConstants.ShowLanguageSwitchButton);

    if (auto game = child("pGameView")) setTextSetting(game->getChildByName("imgTopBg")->getChildByName("labTitle"), TT(9549));
    setTextSetting(child("labBGM"), TT(9550));
    setTextSetting(child("labEffect"), TT(9551));
    setTextSetting(child("labAuto"), TT(9552));
    for (auto& s : switches_) showSwitch(s);

    if (auto item = child("lvHeadView")) {
        auto panel = item->findChildByName("Panel_1");
        auto top = panel ? panel->getChildByName("imgTopBg") : nullptr;
        auto down = panel ? panel->getChildByName("imgDownBg") : nullptr;
        if (top) {
            setTextSetting(top->getChildByName("labTitle"), TT(9553));
            setTextSetting(top->getChildByName("labNotVIP"), TT(9554));
            setTextSetting(top->getChildByName("labVIP"), TT(9555));
        }
        if (down) {
            setTextSetting(down->getChildByName("labTitle"), TT(9556));
            setTextSetting(down->getChildByName("labNotVIP"), TT(9557));
            setTextSetting(down->getChildByName("labVIP"), TT(9558));
        }
    }
    setButtonTitle(child("btnOK"), 9022);
    for (int i = 1; i <= kPendants; ++i) {
        auto name = "btnPendant_" + std::to_string(i);
        if (auto button = child<engine::ui::Button>(name)) {
            auto image = ViewLang::getTex(name + ".png");
            button->loadTextures(image, image, image);
        }
    }
    fitPlates();
    markHead(headState_);
    markPendant(pendantState_);
    bindButtons();
    openPortraitsFor(args);
}

void SettingLayer::reInitLayer(const engine::Value& args) { openPortraitsFor(args); }

void SettingLayer::openPortraitsFor(const engine::Value& args) {
    // Other areas open the portrait page by name, without knowing this screen's type.
    const std::string from = args["portraitsFrom"].isText() ? args["portraitsFrom"].asText() : "";
    if (from == kPortraitsFromPersonal) chooseHeadIconView();
    else if (from == kPortraitsFromChat) showHeadIconView();
}

void SettingLayer::fitPlates() {
    auto list = child("lvHeadView");
    auto panel = list ? list->findChildByName("Panel_1") : nullptr;
    if (!panel) return;
    for (const char* section : {"imgTopBg", "imgDownBg"}) {
        auto s = panel->getChildByName(section);
        if (!s) continue;
        widen(s->getChildByName("imgTitle"), s->getChildByName("labTitle"), 50);
        widen(s->getChildByName("imgNotVIP"), s->getChildByName("labNotVIP"), 200);
        widen(s->getChildByName("imgVIP"), s->getChildByName("labVIP"), 200);
    }
}

void SettingLayer::setTitle(int text) {
    if (auto bar = child("btnTitle")) setTextSetting(bar->getChildByName("labTitle"), TT(text));
}

void SettingLayer::showPage(const std::string& page, int titleText) {
    viewName_ = page;
    for (const char* name : {"pBtnView", "pGameView", "pHeadView"})
        if (auto node = child(name)) node->setVisible(page == name);
    setTitle(titleText);
}

void SettingLayer::showSwitch(const Switch& s) {
    setButtonTitle(child(s.button), s.on ? 1104 : 1103);
    if (auto label = child<engine::ui::Text>(s.stateLabel)) {
        label->setString(TT(s.on ? 235 : 236));
        label->setTextColor(s.on ? kOnColor : kOffColor);
    }
    UtilTools::resetLabelPos(child(s.rowLabel), child(s.stateLabel));
}

void SettingLayer::flip(int index) {
    auto& s = switches_.at(index);
    s.on = !s.on;
    auto& store = engine::UserDefault::instance();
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
            if (auto mark = button->getChildByName("imgBtnBg")) mark->setVisible(i == head);
}

void SettingLayer::markPendant(int pendant) {
    pendantState_ = pendant;
    for (int i = 1; i <= kPendants; ++i)
        if (auto button = child("btnPendant_" + std::to_string(i)))
            if (auto mark = button->getChildByName("imgBtnBg")) mark->setVisible(i == pendant);
}

std::function<void(ViewBase&)>& SettingLayer::chatRefresh() {
    static std::function<void(ViewBase&)> refresh;
    return refresh;
}

int SettingLayer::refusal(int head, int pendant, int vipLevel) {
    if (pendant > kFreePendants && vipLevel < kVipForAll) return 1100;
    if (head > kFreeHeads && vipLevel < kVipForAll) return 1101;
    return 0;
}

void SettingLayer::notice(int text) {
    LayerManager::createNotice({TT(text), "word", shared_from_this()});
}

void SettingLayer::confirmPortrait() {
    auto& info = Player::instance().charInfo;
    const int vip = info ? info->vip().level() : 0;
    if (int refused = refusal(headState_, pendantState_, vip)) {
        notice(refused);
        return;
    }
    // The plain mask stands in for the send path's "ack" mask.
    LayerManager::showLoading();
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
    params.str = TT(8012).text();
    params.btnVisible = true;
    params.sureCall = [] {
        OnGameRest();
        (app() ? app() : MyApp::create())->enterScene("LoginScene");
    };
    addChild(MessageBox::create(std::move(params)));
}

void SettingLayer::closeOrBack() {
    if (fromChatLayer_) {
        LayerManager::removeLayer("SettingLayer");
        if (auto chat = LayerManager::live("ChatLayer")) if (auto& refresh = chatRefresh()) refresh(*chat);
        return;
    }
    if (fromPersonalLayer_ || viewName_ == "pBtnView") {
        LayerManager::removeLayer("SettingLayer");
        return;
    }
    showPage("pBtnView", 1107);
}

void SettingLayer::onButton(const std::string& name) {
    if (name == "btnGameSetting") return showPage("pGameView", 1105);
    if (name == "btnHeadetting") return showPage("pHeadView", 1106);
    if (name == "btnLanguage") return void(LayerManager::createModal("CallMeLayer"));
    if (name == "btnChangeID") return switchAccount();
    if (name == "btnCallMeMaybe") return void(callPlatform("showAccountCenter"));
    if (name == "btnOK") return confirmPortrait();
    if (name == "btnClose") return closeOrBack();
    if (name == "btnTitle") {
        // Only the upper 70 % of the title bar closes.
        auto bar = child<engine::ui::Widget>("btnTitle");
        auto at = bar->convertToNodeSpace(bar->getTouchEndPosition());
        if (at.y >= bar->getContentSize().height * 0.3f) closeOrBack();
        return;
    }
    for (std::size_t i = 0; i < switches_.size(); ++i)
        if (name == switches_[i].button) return flip(static_cast<int>(i));
    if (name.starts_with("btnHead_")) return markHead(indexOf(name));
    if (name.starts_with("btnPendant_")) {
        const int i = indexOf(name);
        return markPendant(i == pendantState_ ? 0 : i);
    }
}

void SettingLayer::chooseHeadIconView() {
    fromPersonalLayer_ = true;
    showPage("pHeadView", 1106);
}

void SettingLayer::showHeadIconView() {
    fromChatLayer_ = true;
    showPage("pHeadView", 1106);
}

void SettingLayer::takeAttentionOfButton(const std::string& name) { attention_ = name; }

engine::NodePtr SettingLayer::showHelperTipPanel(const std::string& text) {
    return ViewHooks::instance().guideTip(shared_from_this(), text);
}

void SettingLayer::onShowFinished() {
    if (attention_ != "btnHeadetting") return;
    if (auto button = child("btnHeadetting")) ViewsHelper::makeOutstandingLayer(*this, *button);
}

void SettingLayer::onEnter() {
    ViewClass::onEnter();
    if (!fromPersonalLayer_ && !fromChatLayer_) showPage("pBtnView", 9545);
    const bool varsel = varselLogin();
    if (varsel) setButtonTitle(child("btnChangeID"), 9875);
    if (auto centre = child("btnCallMeMaybe")) {
        const bool shown = varsel && Global.channelSupportsUserCenter;
        centre->setVisible(shown);
        if (shown) setButtonTitle(centre, 9876);
    }
    globalDispatcher().addEventListener(svr::S2C_PHOTO_CHANGED, &SettingLayer::onPhotoChanged, this);
}

void SettingLayer::onExit() {
    globalDispatcher().removeEventListener(svr::S2C_PHOTO_CHANGED, &SettingLayer::onPhotoChanged, this);
    ViewClass::onExit();
}

void SettingLayer::onPhotoChanged(EventDispatcher&, const EventDispatcher::Args&) {
    LayerManager::removeLoading();
    notice(1102);
}

}  // namespace korvane::settings
