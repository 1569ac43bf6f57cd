/*
 * Shows one talk and reports its end through a callback. create builds the dialogue and init reads
 * its row from a snapshot of the talk table, then takes one of two ways: a spoken line gets text
 * and a speaker and waits for a tap, while a cinematic hides the window and waits for a timer.
 * Both ways end in finish, which detaches the node before it runs the callback, so the callback
 * can put up the next dialogue. The callback is set after create, and setRole relies on the window
 * that init loads.
 */
#include "src/features/story/StoryDialog.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/animation/SkeletonAnimation.h"
#include "src/features/guide/DialogueWindow.h"
#include "src/features/guide/GuideView.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;

// The talk rows as they stood when the first dialogue was made: a later change of language keeps them.
std::optional<std::unordered_map<std::int64_t, nlohmann::json>>& talkSnapshot() {
    // The optional tells "not read yet" from "read, but no rows". The registered reset empties it,
    // and the next talkRows call reads the table again.
    static std::optional<std::unordered_map<std::int64_t, nlohmann::json>> rows;
    return rows;
}
[[maybe_unused]] const bool kSnapshotReset = registerReset(ResetLayer::Features, 20, "GuideDialogLayer",
                                                           [] { talkSnapshot().reset(); });

const std::unordered_map<std::int64_t, nlohmann::json>& talkRows() {
    auto& rows = talkSnapshot();
    if (!rows) {
        rows.emplace();
        // Rows without an integer ID are skipped, and for a repeated ID the later row replaces the
        // earlier one.
        for (const auto& row : GConfig::getConfig("StoryTalkConfig"))
            if (row.contains("ID") && row["ID"].is_number_integer()) (*rows)[row["ID"].get<std::int64_t>()] = row;
    }
    return *rows;
}

// What a role puts on screen: the speaker's name, the animated figure with an optional scale, and
// the still picture used when no figure can be made.
struct RoleLook {
    int text;
    int figure;
    std::optional<float> scale;
    const char* still;
};
const RoleLook* roleLook(int role) {
    static const RoleLook kRoles[] = {{txt::story::Commander, 1, std::nullopt, "big_zi1.png"},
                                      {txt::story::Commander, 2, std::nullopt, "findHighGirl.png"},
                                      {txt::guide::Secretary, 3, std::nullopt, "big_zi3.png"},
                                      {txt::story::CaptainRask, 4, 1.4f, "findHighGirl.png"},
                                      {txt::story::EngineerMira, 5, std::nullopt, "lv2.png"}};
    // Roles count from 1, so role 3 reads kRoles[2], while 0 and 6 give null. The bound 5 has to
    // grow with the table.
    return role >= 1 && role <= 5 ? &kRoles[role - 1] : nullptr;
}

}  // namespace

std::optional<nlohmann::json> GuideDialogLayer::talkRow(std::int64_t id) {
    const auto& rows = talkRows();
    auto at = rows.find(id);
    if (at == rows.end()) return std::nullopt;
    return at->second;
}

// TalkId and role are different numberings: TalkId 2 is role 4, 3 is role 3 and 4 is role 5.
// Passing a TalkId straight to setRole would show the wrong speaker.
std::optional<int> GuideDialogLayer::roleOfSpeaker(std::int64_t talkId, int gender) {
    switch (talkId) {
        case 1: return gender == mdl::Gender::FEMALE ? kFemaleCommander : kMaleCommander;
        case 2: return kStoryCharacter;
        case 3: return kSecretary;
        case 4: return kSecondCharacter;
        default: return std::nullopt;
    }
}

std::shared_ptr<GuideDialogLayer> GuideDialogLayer::create(std::optional<std::int64_t> id) {
    auto dialog = std::make_shared<GuideDialogLayer>();
    dialog->init(id);
    return dialog;
}

void GuideDialogLayer::init(std::optional<std::int64_t> id) {
    setName("GuideDialogLayer");
    setContentSize(ViewsHelper::screenSize());
    setBackgroundColor({0, 0, 0, 255});
    setOpacity(kDimOpacity);
    // The low opacity is for the dimmed background only; cascading would make the window and the
    // figure just as faint.
    setCascadeOpacityEnabled(false);
    setSwallowTouches(true);
    // Until the grace is over a tap falls to the guide node beneath and is lost.
    setTouchEnabled(false);
    addTouchEventListener([this](engine::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended || animation_) return;
        UtilTools::playSoundByName("click");
        finish();
    });

    const auto dialogue = loadDialogueWindow(*this, "GuideNote1Node.csb", "story dialogue");
    window_ = dialogue.window;
    label_ = dialogue.label;

    std::optional<nlohmann::json> row;
    if (id) {
        id_ = *id;
        row = talkRow(*id);
        if (!row) engine::log().warn("story dialogue: no talk row {}", *id);
    }
    if (!row) {
        setRole(kMaleCommander);
    } else {
        // A row without a TalkId counts as 0, which shows its text and sets no role.
        const std::int64_t speaker = row->value("TalkId", std::int64_t{0});
        if (speaker >= kFirstCinematic) {
            // A cinematic: no window, and the dialogue ends by itself when its time is up.
            animation_ = true;
            window_->setVisible(false);
            // Without a guide node seconds_ stays 0, and the timer below still ends the dialogue.
            if (auto* view = dynamic_cast<GuideView*>(LayerManager::isGuideNode().get()))
                seconds_ = view->showPredefineAnimation(static_cast<int>(speaker));
            else engine::log().warn("story dialogue: no guide node for cinematic {}", speaker);
        } else {
            // row is this call's own copy, so a missing storyTalk only adds a null there; null is
            // no string, and the text becomes empty.
            const auto& text = (*row)["storyTalk"];
            setDialogString(text.is_string() ? text.get<std::string>() : std::string());
            if (auto role = roleOfSpeaker(speaker, PlayerRules::getGender(Player::instance()))) setRole(*role);
        }
    }
    // A cinematic of 12 seconds ends at 12.08. Touch is switched on only in the other branch, so
    // taps do not cut a cinematic short.
    if (animation_) scheduleOnce([this](float) { finish(); }, "animationEnd", seconds_ + kTouchDelay);
    else scheduleOnce([this](float) { setTouchEnabled(true); }, "touchDelay", kTouchDelay);
}

void GuideDialogLayer::finish() {
    // removeFromParent may release the last owner, so keep holds the dialogue until the callback
    // has run. The callback is moved out first, so a second finish would find nothing to run.
    auto keep = shared_from_this();
    auto run = std::move(callback_);
    callback_ = nullptr;
    removeFromParent();
    if (run) run();
}

void GuideDialogLayer::setRole(int role) {
    const RoleLook* look = roleLook(role);
    if (!look) {
        engine::log().warn("story dialogue: no role {}", role);
        return;
    }
    role_ = role;
    // A dialogue can change its role: init sets the commander first and secretaryTalk then asks
    // for the secretary, so the old figure has to go. An unknown role returned above and leaves
    // the old figure standing.
    if (figure_) figure_->removeFromParent();
    figure_ = nullptr;
    showSpeakerName(*window_, TT(look->text).text());

    auto icon = window_->findChildByName("icon");
    const engine::Vec2 at = icon ? icon->getPosition() : engine::Vec2{90, 20};
    engine::Vec2 place = at;
    // Every speaker stands on the plate's top edge, where "icon" is, behind the plate: at the plate's own bottom
    // (0) or 80 above it the figure was hidden behind the plate but for the top of its head. The story character
    // keeps its place on the right.
    if (role == kStoryCharacter) place = {420, at.y};
    if (auto figure = SkeletonAnimation::instance().newCharacterAni(look->figure, look->scale)) {
        figure->setName("roleFigure");
        figure->setPosition(place);
        figure->setAnimation(0, "Loop", true);
        figure_ = figure;
        window_->addChild(figure, 2);
        return;
    }
    auto still = engine::Sprite::createWithSpriteFrameName(look->still);
    still->setName("roleImage");
    // Anchored at its bottom centre, the still picture stands on the icon's position instead of
    // being centred on it.
    still->setAnchorPoint({0.5f, 0});
    still->setScale(2);
    still->setPosition(at);
    figure_ = still;
    window_->addChild(still, -1);
}

void GuideDialogLayer::setDialogString(const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<engine::Label>(label_)) setDialogueText(*label, text);
}

void GuideDialogLayer::onEnter() {
    Layout::onEnter();
    if (window_) playDialogueWindow(*window_);
}

}  // namespace korvane
