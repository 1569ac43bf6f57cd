/*
 * Shows a chapter's title, star boxes and bottom bar over the mission path, working from its own
 * copy of the chapter record. The constructor binds the buttons and fills in the parts that do not
 * change; box pictures and glows wait until onEnter runs refreshBoxes. While the menu is on stage,
 * a chapter status event re-reads the record first and then redraws boxes and bar, and an energy
 * event redraws the bar alone. Box taps open the rewards window as a child, and the add button
 * either reports that entries remain or offers a purchase.
 */
#include "src/features/campaign/SelectMissionMenu.h"

#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/CampaignNodes.h"
#include "src/features/campaign/RewardLayer.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/SelectMissionMenu.h"

namespace korvane {
namespace {

using nlohmann::json;
using Id = EventDispatcher::ListenerId;
using campaign::field;
using campaign::findIn;
using campaign::setText;

// Both arrays are indexed by box - 1 and must keep the same order: box 2 reads levelTwoNeededStar
// and levelTwoRewardClaimed.
constexpr const char* kSelectMissionMenuNeeded[] = {"levelOneNeededStar", "levelTwoNeededStar", "levelThreeNeededStar"};
constexpr const char* kSelectMissionMenuClaimed[] = {"levelOneRewardClaimed", "levelTwoRewardClaimed",
                                                     "levelThreeRewardClaimed"};

}  // namespace

SelectMissionMenu::SelectMissionMenu(const engine::Value& args) : SelectMissionMenu(args.toJson()) {}

SelectMissionMenu::SelectMissionMenu(const json& chapterData) : ViewClass("SelectMissionMenu") {
    // chapterId_ is taken from the caller's data before setUp runs, because reRead looks the
    // record up by it.
    data_ = chapterData.is_object() ? chapterData : json::object();
    chapterId_ = static_cast<int>(field(data_, "chapterId"));
    onTap(nodes::SelectMissionMenu::btnBack, [this] {
        // Removing the menu and then the path layer can release the last references to it, so this
        // one keeps the object alive until the handler returns.
        auto self = shared_from_this();  // the path screen goes with it
        removeFromParent(true);
        LayerManager::removeLayer("SelectMissionLayer");
    });
    onTap(nodes::SelectMissionMenu::btnCollect1, [this] { openBoxRewards(1); });
    onTap(nodes::SelectMissionMenu::btnCollect2, [this] { openBoxRewards(2); });
    onTap(nodes::SelectMissionMenu::btnCollect3, [this] { openBoxRewards(3); });
    onTap(nodes::SelectMissionMenu::btnAddCount, &SelectMissionMenu::buyEntries);
    setUp();
}

// Without a fresh record the old data_ stays, so the menu goes on showing its last known values.
void SelectMissionMenu::reRead() {
    if (auto fresh = campaign::InfoHelper::getChapterData(chapterId_)) data_ = std::move(*fresh);
}

void SelectMissionMenu::setUp() {
    reRead();
    // Every touch passes through to the path below.
    if (auto mask = child<engine::ui::Widget>(nodes::SelectMissionMenu::mask)) mask->setTouchEnabled(false);
    if (auto title = child(nodes::SelectMissionMenu::labTitle)) {
        setText(title.get(),
                data_.contains("name") && data_["name"].is_string() ? data_["name"].get<std::string>() : std::string());
        // Fitted after the text is set, since the width depends on it.
        UtilTools::scaleInWidth(title, 200);
    }
    for (int box = 1; box <= 3; ++box) {
        auto button = child("btnCollect" + std::to_string(box));
        if (!button) continue;
        setText(findIn(button.get(), nodes::SelectMissionMenu::labCount),
                std::to_string(field(data_, kSelectMissionMenuNeeded[box - 1])));
        // The first main chapter offers only box 1. The other two are hidden but still take part
        // in refreshBoxes.
        if (chapterId_ == campaign::kFirstMainChapter && box > 1) button->setVisible(false);
    }
    setText(child(nodes::SelectMissionMenu::tx_count).get(), TT(txt::campaign::EntriesLeft).text());
    refreshBottomBar();
}

void SelectMissionMenu::refreshBottomBar() {
    // A missing type counts as 1, the main line. Exactly one of the two styles is shown, and only
    // the labels of that style are filled.
    const bool mainLine = field(data_, "type", 1) == 1;
    if (auto b = child(nodes::SelectMissionMenu::bottomStyle1)) b->setVisible(mainLine);
    if (auto b = child(nodes::SelectMissionMenu::bottomStyle2)) b->setVisible(!mainLine);
    const auto& p = Player::instance();
    if (mainLine) {
        setText(child(nodes::SelectMissionMenu::labHaveCount).get(), std::to_string(field(data_, "starsAchieved")));
        setText(child(nodes::SelectMissionMenu::labPowerCount).get(),
                std::to_string(p.charInfo ? p.charInfo->energy() : 0));
    } else {
        setText(child(nodes::SelectMissionMenu::labCountRest).get(),
                std::to_string(field(data_, "remainedTimes", campaign::kDefaultRemainedTimes)));
        setText(child(nodes::SelectMissionMenu::labCountTotal).get(), "/5");
        auto rest = child(nodes::SelectMissionMenu::labCountRest),
             total = child(nodes::SelectMissionMenu::labCountTotal);
        // The total follows the right edge of the number before it: with that label at x 100 and
        // 12 wide, it goes to 112. The text must be set first, as a second digit changes the
        // width.
        if (rest && total) total->setPositionX(rest->getPosition().x + rest->getContentSize().width);
    }
}

// Reads the glow node on the button instead of the chapter data, so the answer is as of the last
// refreshBoxes.
bool SelectMissionMenu::boxGlows(int box) const {
    auto button = child("btnCollect" + std::to_string(box));
    return button && button->getChildByName(UtilTools::kGlowName) != nullptr;
}

// With 10 stars, needs of 5, 10 and 15 and box 1 claimed, box 1 is open, box 2 is closed and
// glows, and box 3 is closed without a glow. A need that is met exactly counts.
void SelectMissionMenu::refreshBoxes() {
    const auto stars = field(data_, "starsAchieved");
    for (int box = 1; box <= 3; ++box) {
        auto button = child<engine::ui::Button>("btnCollect" + std::to_string(box));
        if (!button) continue;
        const bool claimed = field(data_, kSelectMissionMenuClaimed[box - 1]) != 0;
        const std::string picture = claimed ? "boxOpen.png" : "boxClose.png";
        button->loadTextures(picture, picture, picture, engine::ui::ImageSource::Frame);
        const bool glow = !claimed && stars >= field(data_, kSelectMissionMenuNeeded[box - 1]);
        // Called for boxes without a glow too, with an empty type, because the same button may
        // still carry the glow of an earlier pass.
        UtilTools::addEffectByType(glow ? std::optional<int>(UtilTools::EffectType::BUTTON_EFFECT) : std::nullopt,
                                   button);
    }
}

void SelectMissionMenu::openBoxRewards(int box) {
    // The name set below is what this test finds, so the two strings must match, or repeated taps
    // would stack windows.
    if (getChildByName("RewardLayer")) return;
    auto window = RewardLayer::create(data_, box);
    window->setName("RewardLayer");
    addChild(window, 20);
}

void SelectMissionMenu::buyEntries() {
    // Purchase is offered only at zero entries or below. A record without the field counts as
    // having the default number.
    if (field(data_, "remainedTimes", campaign::kDefaultRemainedTimes) > 0) {
        LayerManager::createNotice({TT(campaign::kWordsTimesEnough), "word", shared_from_this()});
        return;
    }
    campaign::offerEntryPurchase(data_, shared_from_this(), campaign::kWordsRestTimesShortage2, false);
}

void SelectMissionMenu::onEnter() {
    ViewClass::onEnter();
    // Re-reading has to come before the two refreshes, which draw from data_ and would otherwise
    // repeat the old state.
    events_.on(
        svr::S2C_CHAPTER_STATUS_CHANGED, Id::token("selectMissionMenu.status"),
        [this](EventDispatcher&, const EventDispatcher::Args&) {
            LayerManager::removeLoading();
            reRead();
            refreshBoxes();
            refreshBottomBar();
        },
        this);
    // The energy shown follows the battle's energy change, which comes after the chapter's status change.
    events_.on<svr::S2C_ENERGY_CHANGE>(
        "selectMissionMenu.energy", [this] { refreshBottomBar(); }, this);
    // Draws the boxes on entering, without waiting for an event.
    refreshBoxes();
}

// Ends both subscriptions, whose handlers hold a raw `this`; the next onEnter makes them again.
void SelectMissionMenu::onExit() {
    events_.clear();
    ViewClass::onExit();
}

}  // namespace korvane
