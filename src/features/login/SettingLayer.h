#pragma once
// The settings screen of the main scene: a menu page, the game-settings page with the music, sound and
// building-name switches (kept in the key-value store) and the portrait page, whose choice goes to the server.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::settings {

class SettingLayer : public ViewClass<> {
public:
    static constexpr int kHeads = 10, kPendants = 9;
    // Portraits above this and frames above kFreePendants need this VIP level.
    static constexpr int kFreeHeads = 6, kFreePendants = 3, kVipForAll = 5;

    // Open arguments {"portraitsFrom": "personal" | "chat"} open straight on the portrait page, as
    // chooseHeadIconView / showHeadIconView do.
    static constexpr const char* kPortraitsFromPersonal = "personal";
    static constexpr const char* kPortraitsFromChat = "chat";
    explicit SettingLayer(const engine::Value& args = {});
    void reInitLayer(const engine::Value& args) override;

    // Opened from the commander's page: the portrait page, and closing closes the whole screen.
    void chooseHeadIconView();
    // Opened from chat: as above, and closing also rebuilds the chat screen's messages.
    void showHeadIconView();
    void onShowFinished() override;
    // For the little helper: marks "btnHeadetting" with the focus ring once the screen has shown.
    void takeAttentionOfButton(const std::string& name);
    // For the little helper: its tip panel over this screen.
    engine::NodePtr showHelperTipPanel(const std::string& text);

    // Notification switches the screen lists with their default states; no control shows them and
    // nothing stores them.
    struct NotifySwitch {
        std::string_view name;
        bool on;
    };
    static constexpr std::array<NotifySwitch, 4> kNotifySwitches{
        {{"activity", false}, {"buildingFinished", true}, {"productionFinished", true}, {"energyFull", false}}};

    void onEnter() override;
    void onExit() override;

private:
    void openPortraitsFor(const engine::Value& args);

public:
    // Rebuilds the open chat screen's messages (updateFromTalkManager); the chat screen sets it when it
    // is built, and until then closing from chat refreshes nothing.
    static std::function<void(ViewBase& chat)>& chatRefresh();

    // The text of the refusal for this choice at this VIP level, or 0 when it may be sent.
    static int refusal(int head, int pendant, int vipLevel);

    const std::string& page() const { return viewName_; }
    int headState() const { return headState_; }
    int pendantState() const { return pendantState_; }
    bool switchState(int index) const { return switches_.at(index).on; }

private:
    void bindTaps();
    struct Switch {
        NodeName button;
        const char* stateLabel;
        const char* rowLabel;
        std::string_view key;
        bool on = true;
    };
    void showPage(const std::string& page, int titleText);
    void setTitle(int text);
    void showSwitch(const Switch& s);
    void flip(int index);
    void markHead(int head);
    void markPendant(int pendant);
    void confirmPortrait();
    void switchAccount();
    void closeOrBack();
    void fitPlates();
    void onPhotoChanged(EventDispatcher&, const EventDispatcher::Args&);
    void notice(int text);

    std::string viewName_ = "pBtnView";
    std::array<Switch, 3> switches_;
    int headState_ = 1, pendantState_ = 0;
    bool fromPersonalLayer_ = false, fromChatLayer_ = false;
    std::string attention_;
    Subscriptions events_;
};

}  // namespace korvane::settings
