#pragma once
// The first scene: fetches the server list, shows the selected server, offers the account step of the
// login type, and on start requests a session and connects. It enters "HomeScene" once both the
// enter-game reply has arrived and its sprite-sheet preload has finished, in either order, exactly once.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace engine::ui {
class Button;
class Layout;
class Text;
class VideoPlayer;
}  // namespace engine::ui

namespace korvane {

class LoginScene : public ViewBase {
public:
    static constexpr float kServerListMaskSeconds = 3;
    static constexpr float kStartMaskSeconds = 30;
    static constexpr const char* kMusic = "backgroundmusic1.mp3";
    static constexpr const char* kSignedInImage = "button10.png";        // a sheet frame
    static constexpr const char* kAppleSignInImage = "signinapple.png";  // an image file of its own
    static constexpr float kMusicDelay = 0.5f;
    static constexpr float kShineSeconds = 4;
    static constexpr const char* kVideoFile = "video/video.mp4";
    static constexpr float kVideoFoldSeconds = 0.1f;
    static constexpr float kVideoFolded = 0.1f;
    static constexpr float kFadeDelay = 0.05f;
    static constexpr float kFadeSeconds = 1;
    static constexpr int kFadeZOrder = 100;

    LoginScene();
    ~LoginScene() override;
    // Makes the scene and runs it in place of the running one.
    static std::shared_ptr<LoginScene> create();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The logged-in state: the account screens' callback.
    void loginBack(const std::string& from = "");
    // Shows the selected server: the server choice's callback.
    void serverBack();
    void setStartEnable(bool on);
    bool startEnabled() const;
    void doFastLogin();

    // What start does now (the button's touch end).
    void onStart();
    void onLogout();
    // The Apple sign-in result came or went: start label, user name, logout button.
    void onLoginStatusChanged();

    struct EnterGameConditions {
        bool serverResponceFinished = false;
        bool textureLoadfinished = false;
    };
    const EnterGameConditions& enterGameConditions() const { return conditions_; }
    bool startBtnInQuickLoginMode() const { return quickMode_; }
    bool enteredHome() const { return entered_; }
    // One preload pass over the distinct textures of the sprite-frame index.
    void loadTexAsy();

    // The opening comic ended: fade to black, remove the comic, start the music and fade back.
    void noviceFadeOutAndNewNameFadeIn();
    // The video box: at once (first run) at full size, else unfolded from its resting place first.
    void playVideo(bool atOnce);
    std::shared_ptr<engine::ui::Layout> videoBox() const { return videoBox_; }
    std::shared_ptr<engine::ui::VideoPlayer> videoPlayer() const { return videoPlayer_; }

    // What the scene asks of the music; tests put a recorder here before the scene enters.
    enum class MusicOp { Preload, Play, Pause, Stop };
    std::function<void(MusicOp, const std::string& file)> music;

protected:
    // The sign-in screen (login) or the server list, whose answer comes back to this scene.
    void openAccountScreen(bool login);

private:
    void onServerList();
    void showWaitingLoading();
    void showServerListRetry();
    void onEnterGameRet(EventDispatcher&, const EventDispatcher::Args&);
    void tryToEnterHomeScene();
    void placeStart(bool centred);
    void setStartText(int text);
    void showServerName();
    // The start button's images: the layout's, "button10.png" once signed in, the Apple sign-in button.
    void setStartImage(const std::string& image, bool frame);
    void showAppleStart(bool signedIn);
    void showLogoWithShiningEffect();
    void showPlaneAni();
    void showParticles();
    void makeVideoButton();
    void makeVideoBox();
    void foldVideoBox();
    void playMusic();

    EnterGameConditions conditions_;
    bool quickMode_ = true;
    bool entered_ = false;
    Subscriptions events_;
    int passes_ = 0;
    std::string layoutStartImage_;
    std::shared_ptr<engine::ui::Layout> videoBox_;
    std::shared_ptr<engine::ui::VideoPlayer> videoPlayer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Plays the device login without a player (the client's --auto-login device): taps start once the login
// scene offers it, and start on character creation with its random name. Run once a frame.
class AutoLogin {
public:
    void step();

private:
    const void* tappedScene_ = nullptr;
    const void* tappedCreation_ = nullptr;
};

}  // namespace korvane
