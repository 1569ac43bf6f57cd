#pragma once
// The heads-up display over every game-world view: player and resource bars, queue buttons, activity
// icons, the chat line, the bottom row of menu buttons, the scene button, the world tools and the
// castle-war board. The game-world container makes one and keeps it above its views; the screen
// registry's scene switch tells it which view shows (changeUI). It refreshes itself from the player model
// on server events and opens every screen by registered name.
// One layout, "MainMenu.csb", split by area over HomeLayer.cpp (frame, groups, listeners), HomeLayerBars.cpp,
// HomeLayerSocial.cpp and HomeLayerWorld.cpp; its node-free rules are HomeRules.h. Its field bubble is the little
// helper's (HomeLayer::showLittleHelperBubble, FieldBubble in src/ui/widgets/FieldBubble.h), whose go link runs the
// display's own switch to the outside view.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/features/game_world/HeadsUpDisplay.h"
#include "src/features/home/HomeRules.h"
#include "src/ui/SceneViews.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class HomeLayer : public ViewBase, public HeadsUpDisplay {
public:
    // A control and its word image for "cn", "en" and "tw".
    struct WordImage {
        const char* name;
        const char* cn;
        const char* en;
        const char* tw;
    };

    // `tipButtons`: the main scene's column of status buttons (may be null).
    explicit HomeLayer(engine::NodePtr tipButtons = nullptr);

    void changeUI(const std::string& uiType) override;
    // A spinning mark over the named control; the control, or null when the name matches none.
    engine::NodePtr takeAttentionOfButton(const std::string& name);
    void shutChannelSelection() override;
    void showChannelSelection();
    void foldCastleWarBoard() override {}
    void onLanguageChanged() override;
    void onEnterForeground(double secondsAway) override;
    static void setImgLanguage(const engine::NodePtr& image, const std::string& cn, const std::string& en,
                               const std::string& tw);
    // The frames played one after another; a pause of the same length while the frames are not shipped, so
    // that repeats keep their timing.
    static engine::FiniteActionPtr frameAnimation(const std::vector<std::string>& frames, float delay,
                                                  unsigned loops = 1);
    // A decoration from a sheet frame; an empty sprite (no placeholder box over the controls) while the frame
    // is not shipped.
    static std::shared_ptr<engine::Sprite> decoration(const std::string& frame);
    static void setBtnLanguage(const engine::NodePtr& button, const std::string& cn, const std::string& en,
                               const std::string& tw);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The sound of a view change ("electricPower", "building", "selectTarget") and of taps.
    std::function<void(const std::string& role)> playSound;

    // ---- player and resource bar ----
    void onUpdateHeadBtnInfo();
    void headChange();
    void onLevelup();
    void onVipChanged();
    void updateMaxPower();
    void updateGold();
    void updateResource();
    void prosperityChange();
    std::int64_t protectRes = 0;

    // ---- queue buttons ----
    void setProduceCount();
    void setTechingCount();
    void setCreatingPlaneCount();
    void setBuildingsCount();
    void refreshBtnArrayAndBtnBuild();
    void updateQuickButtons();  // one tick of the countdown timer
    void buyBuilder();
    void openQueue(const std::string& button);
    HomeRules::JobTimes itemTimes, techTimes, planeTimes, buildTimes;

    // ---- activities ----
    int setCountOfCumulative();
    int setCountOfContinueLogin();
    void setTreasureCount();
    void setEquipDrawCount();
    void onActivityRewardCountChanged();
    void onOnlineActivity();
    void onSaleActivities();
    void showLimitedSale();
    void hideLimitedSale();
    void tapLimitedSale();
    void tapOnlineGift();
    std::optional<HomeRules::Sale> shownSale;

    // ---- chat line, badges, little helper ----
    void setLatestChatMsg();
    void openChat();
    static std::string channelName(int channel);
    void refreshMailBadge();
    void refreshItemBadge();
    void refreshTaskBadge();
    void refreshFriendsBadge();
    void refreshArmyBadge();
    void equipCountChange();
    void showLittleHelperBubble();
    int channelFilterId = -1;
    engine::NodePtr channelSelection;
    std::string talkingName = "ChatLayer";
    std::shared_ptr<engine::Node> chatLine;  // the strip's line of labels
    std::vector<engine::NodePtr> underlines;
    bool chatLineDue_ = false;  // the strip is built again before the next frame

    // ---- world tools ----
    void startTyping(engine::Vec2 inPad);
    void keyTapped(const std::string& name);
    void closeKeypad();
    void showBaseCoordinates();
    void showNearByPopup();
    void switchDominionAreaVisible();
    void refreshBattleButtonView();
    void showArrowAction();
    void stopArrowAction();
    void foldSelf();
    void openSelf();
    // Whether the legions' dominion areas show: one switch for the whole process, on at its start. The world
    // map keeps it once built (changeDominionAreaVisible); until then the display keeps it here.
    static bool& dominionAreasShown();
    void onCrossWarBtnStatusChanged(int status);
    int numString = 0;
    std::shared_ptr<engine::ui::Text> labPos;
    struct CastleWarBoard {
        std::shared_ptr<engine::ui::Layout> board;
        std::shared_ptr<engine::ui::Button> buttonBattle;
        std::shared_ptr<engine::ui::ImageView> buttonInfo, switchButton;
        std::shared_ptr<engine::Sprite> arrow;
        bool isOpen = false;
    } castleWarBoard;
    engine::NodePtr btnCrossWar;

    // ---- fields the tutorial and the little helper read ----
    engine::NodePtr R, btnBase, btnOutSide, btnWorld, btnHead, btnWarehouse, imgMainChatBg;
    std::shared_ptr<engine::ui::ListView> lvBtnView;
    std::vector<engine::NodePtr> btns;      // the activity column
    std::vector<engine::NodePtr> btnNames;  // the bottom row's buttons
    std::vector<engine::NodePtr> btnArray;  // the five queue buttons
    using Group = std::vector<engine::NodePtr>;
    Group UIgroup1, UIgroup2, UIgroup3, UIgroup4, UIgroup5;
    engine::NodePtr taskGuideBar, storyTaskGuideBar;
    bool castleWarEnabled = true;

private:
    engine::NodePtr node(const std::string& name) const { return child(name); }
    static engine::NodePtr findButton(const std::vector<engine::NodePtr>& list, const std::string& name);
    // Taps: every control of the display starts alike (beginTap), then runs its action (none: it only clicks).
    void bindControls();
    void beginTap();
    void tapOn(NodeName node, std::function<void()> action);
    void tapOn(NodeName node, void (HomeLayer::*action)());
    void tapOn(engine::ui::Widget& made, std::function<void()> action);
    void toOutSideView();
    void toWorldView();
    void toBaseView();
    void leaveToBaseView();
    void openLegionInfo();
    void openMilitarySchool();
    void openEquipment();
    void openArmy();
    void openHelpPage();
    void openPersonalInfo();
    void openVip();
    void openGiftCode();
    void openLittleHelper();
    void openDominionWar();
    void openCrossWarRooms();
    void openCollectedTiles();
    void toggleChannelSelection();
    void chooseChannel(int channel);
    void gotoTypedTile();
    void gotoOwnBase();
    void introduceView();
    void keepLayoutFields();
    void loadWordImages();
    void showNameAndLevel();
    void buildTaskGuideBars();
    void buildBottomRow();
    void refreshScrollArrows();
    void buildActivityIcons();
    void buildQueueButtons();
    void buildChatLine();
    void buildDecorations();
    void buildCastleWarBoard();
    void buildCrossWarButton();
    void formGroups(const engine::NodePtr& tipButtons);
    void setPageDots(int lit);
    void setQueueCounts(int index, int busy, int capacity, int freeCount, HomeRules::JobTimes pick);
    void restackColumn();
    void showHelpText();
    void installKeypadListener();
    void registerListeners(bool on);
    engine::NodePtr crossWarView() const;
    // Switches the game world to that view, with its entry notice when `tips`.
    void switchScene(SceneType type, bool tips);
    void followCharacter();
    void followJobs();
    void followActivities();

    std::array<std::shared_ptr<engine::ui::Text>, 4> queueTimeLabels_{};
    std::array<engine::NodePtr, 4> queueTimeBgs_{};
    std::array<bool, 4> shining_{};
    bool prosperityLaidOut_ = false;
    Subscriptions events_;
    Subscription onlineGiftWait_, saleWait_;  // one-shot waits for a reply
};

}  // namespace korvane
