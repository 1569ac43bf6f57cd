/*
 * Shows the player's current quest, or the story chapter when built with isStory, in a bar that
 * folds and opens beside a round button. The two refresh functions reread the player's data, at
 * construction and after quest events, and rewrite the texts. open() and fold() just set a moving
 * state; update() changes the width frame by frame until the state is settled. A tap on the opened
 * bar claims a finished quest, leads to an unfinished one or opens the story screen.
 */
#include "src/features/game_world/TaskGuide.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/tasks/TaskGo.h"
#include "src/features/tasks/TaskRules.h"
#include "src/ui/widgets/RichMarkup.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/ui/ViewNodes.h"

namespace korvane {
namespace {

using engine::ui::TouchEventType;
using engine::ui::Widget;

// A step per frame, not per second: a change of 300 takes about 30 frames, whatever their length.
constexpr float kStep = 10;  // width per frame while folding or opening
constexpr int kLastChapter = 3;
const int kQuestEvents[] = {svr::S2C_QUEST_PROGRESS_CHANGED, svr::S2C_QUEST_REWARD_CLAIMED, svr::S2C_QUEST_ADD_LIST};
const int kStoryEvents[] = {svr::S2C_STORY_QUEST_REWARD_CLAIMED, svr::S2C_STORY_QUEST_PROGRESS_CHANGED,
                            svr::S2C_STORY_QUEST_NEW_CHAPTER, svr::S2C_STORY_QUEST_CHAPTER_STATUS_CHANGED};

using viewnodes::c4;

// The first run of colons (":" or the full-width one) becomes one line break.
std::string breakAtColons(const std::string& text) {
    static const std::string wide = "\xEF\xBC\x9A";
    std::size_t at = std::string::npos, end = 0;
    // `at` marks where the run begins and `end` the byte after it. Stepping byte by byte is enough
    // in UTF-8, as the wide colon's first byte cannot occur inside another character.
    for (std::size_t k = 0; k < text.size();) {
        const bool narrow = text[k] == ':';
        const bool full = text.compare(k, wide.size(), wide) == 0;
        if (!narrow && !full) {
            if (at != std::string::npos) break;
            ++k;
            continue;
        }
        if (at == std::string::npos) at = k;
        k += narrow ? 1 : wide.size();
        end = k;
    }
    if (at == std::string::npos) return text;
    return text.substr(0, at) + "\n" + text.substr(end);
}

// Empty when the chapter has no row or no such column; the callers then report the chapters as
// done.
std::optional<int> unlockLevel(int chapter) {
    const auto* row = GConfig::getConfig("StoryChapterConfig").byKey(chapter);
    if (!row || !row->contains("StoryChapterUnlockNeedLv")) return std::nullopt;
    return row->value("StoryChapterUnlockNeedLv", 0);
}

}  // namespace

// The story bar creates name_ and progress_, the quest bar completed_ and later rich_. The members
// of the other kind stay unset, which is why both refresh functions first check story_.
TaskGuide::TaskGuide(const engine::Value& options) {
    story_ = options.isRecord() && options["isStory"].asBool();
    setName(story_ ? "storyTaskGuide" : "taskGuide");
    const float height = story_ ? 80 : 60;
    const float button = story_ ? 80 : 60;
    box_ = engine::ui::Layout::create();
    box_->setName("bar");
    // Clipping hides the texts and background as the box narrows; they keep their own size.
    box_->setClippingEnabled(true);
    box_->setContentSize({maxWidth(), height});
    box_->setPosition({button / 2, -height / 2});
    box_->setTouchEnabled(true);
    addChild(box_);
    background_ = engine::ui::ImageView::create(story_ ? "storyQuestBar.png" : "bar7.png");
    background_->setScale9Enabled(true);
    background_->setContentSize({maxWidth(), height});
    background_->setPosition({maxWidth() / 2, height / 2});
    box_->addChild(background_);
    foldButton_ = engine::ui::Button::create(story_ ? "storyQuestIcon.png" : "button5.png");
    foldButton_->setName("foldButton");
    foldButton_->setScale9Enabled(true);
    foldButton_->setContentSize({button, button});
    foldButton_->setTouchEnabled(true);
    addChild(foldButton_, 1);
    if (story_) {
        foldButton_->setTitleFontSize(30);
        foldButton_->setTitleFitWidth(button - 8);
        foldButton_->setTitleColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b});
        if (auto* title = foldButton_->getTitleRenderer()) title->enableOutline({0, 0, 0, 255}, 2);
        setFoldTitle(TT(txt::task::Story).text());
        name_ = engine::ui::Text::create("", "", 24);
        name_->setAnchorPoint({0, 0.5f});
        name_->setPosition({button / 2 + 10, height / 2});
        box_->addChild(name_);
        progress_ = engine::ui::Text::create("", "", 24);
        progress_->setAnchorPoint({0, 0.5f});
        progress_->setTextColor(c4(CLR::GREEN));
        box_->addChild(progress_);
    } else {
        auto icon = engine::ui::ImageView::create("icon_taskGuide.png");
        icon->setPosition({button / 2, button / 2});
        foldButton_->addChild(icon);
        completed_ = engine::ui::ImageView::create("completedJ.png");
        completed_->setScale(0.6f);
        completed_->setVisible(false);
        box_->addChild(completed_);
    }
    // Taps are ignored while the bar is moving, so a fold or opening runs to its end.
    korvane::onTap(*foldButton_, [this] {
        if (status_ == Status::Opened) fold();
        else if (status_ == Status::Folded) open();
    });
    box_->addTouchEventListener([this](Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) tapBar();
    });
    // Comes last, as it writes into the widgets created above and may already start a fold.
    story_ ? refreshStoryTaskStatus() : refreshTaskStatus();
}

// The title goes on the fold button's lower band, below the book it would otherwise cover.
void TaskGuide::setFoldTitle(const std::string& text) {
    foldButton_->setTitleText(text);
    if (auto* title = foldButton_->getTitleRenderer()) {
        // A title already shrunk to fit the button keeps its scale, for example 0.5, while one at
        // 1 goes down to 0.6. A title 40 high at 0.6 is then centred at 12, so that its lower edge
        // meets the button's.
        title->setScale(std::min(title->getScaleX(), 0.6f));
        title->setPositionY(title->getContentSize().height * title->getScaleY() / 2);
    }
}

float TaskGuide::width() const { return box_->getContentSize().width; }

std::string TaskGuide::nameLine() const { return name_ ? name_->getString() : std::string(); }

void TaskGuide::setWidth(float w) { box_->setContentSize({w, box_->getContentSize().height}); }

// Picks the quest to show and rebuilds the line. Without one the whole bar hides until a later
// refresh finds a quest.
void TaskGuide::refreshTaskStatus() {
    if (story_) return;
    // tapBar() puts up the loading screen when it claims a reward; the claimed event leads here
    // and takes it down.
    LayerManager::removeLoading();
    std::vector<proto::QuestProto> quests;
    const auto& info = Player::instance().charInfo;
    if (info && info->has_quests()) quests.assign(info->quests().quests().begin(), info->quests().quests().end());
    task_ = TaskRules::topQuest(quests);
    if (!task_) {
        setVisible(false);
        return;
    }
    const auto* row = tableRows<QuestConfigRow>().byKey(task_->questid());
    const std::string name = row ? row->name : std::string();
    // The backtick ends the plain run, and what follows "@@" styles the second one. The texts are
    // escaped, so that such signs in a quest's name are not read as markup. A quest at 3 of 5
    // shows its name and a green (3/5).
    std::string markup = escapeMarkup(name + " ") + "`";
    if (task_->finished()) markup += escapeMarkup(" (" + TT(txt::task::Done).text() + ")") + "@@color=green";
    else
        markup += escapeMarkup(" (" + std::to_string(task_->curvalue()) + "/" + std::to_string(task_->targetvalue()) +
                               ")") +
                  "@@color=green,indivisible=true";
    // The rich text keeps what it showed before, so every quest gets a widget of its own.
    if (rich_) rich_->removeFromParent();
    rich_ = StyledRichText::create(StyledRichText::Options{{350, 60}, false, 18});
    rich_->setName("questLine");
    rich_->setAnchorPoint({0, 0.5f});
    rich_->setPosition({foldButton_->getContentSize().width / 2 + 10, box_->getContentSize().height / 2});
    box_->addChild(rich_);
    rich_->showStringSimpleStyle(markup);
    completed_->setVisible(task_->finished());
    // The mark stands 20 behind the text, so the width is read after the text is shown; 30 is half
    // the bar's height.
    if (task_->finished()) completed_->setPosition({rich_->getPosition().x + rich_->getTextAreaWidth() + 20, 30});
    const bool daily = row && row->type == TaskRules::kDailyType;
    foldButton_->loadTextureNormal(daily ? "button22.png" : "button5.png");
    refreshStatus();
    setVisible(true);
}

// Without story data the bar keeps what it shows. Status 3 is a finished chapter: the bar folds,
// and open() refuses to open it again.
void TaskGuide::refreshStoryTaskStatus() {
    if (!story_) return;
    LayerManager::removeLoading();
    const auto& info = Player::instance().charInfo;
    if (!info || !info->has_storyquests()) return;
    const auto& s = info->storyquests();
    const int chapter = s.storychapterstatus().id();
    const int status = s.storychapterstatus().value();
    if (status == 3) {
        setFoldTitle(TT(txt::task::Done2).text());
        // The level belongs to the next chapter: with chapter 1 finished, chapter 2's is looked
        // up. After the last chapter, or without a level, the text says that the chapters are
        // done.
        const auto level = unlockLevel(chapter + 1);
        name_->setString(chapter >= kLastChapter || !level ? TT(txt::task::ChaptersDone).text()
                                                           : TF(txt::task::NextChapterLevel, {*level}).text());
        progress_->setString("");
        fold();
        return;
    }
    const auto* row = tableRows<StoryChapterConfigRow>().byKey(chapter);
    name_->setString(row ? breakAtColons(row->storyQuestName) : std::string());
    std::string progress;
    // The chapter's progress is carried by the quest whose id equals the chapter's number; without
    // one the progress stays empty.
    for (const auto& q : s.quests())
        if (q.questid() == chapter)
            progress = "(" + std::to_string(q.curvalue()) + "/" + std::to_string(q.targetvalue()) + ")";
    progress_->setString(progress);
    // Placed 4 behind the name, so the name has to be set before its width is read.
    progress_->setPosition({name_->getPosition().x + name_->getContentSize().width + 4, name_->getPosition().y});
}

// The quest bar can open at any time. The story bar opens for chapter statuses 0 to 2; otherwise a
// notice names the level that opens the next chapter, or says that the chapters are done.
void TaskGuide::open() {
    if (!story_) {
        status_ = Status::ToOpen;
        scheduleUpdate();
        return;
    }
    const auto& info = Player::instance().charInfo;
    if (!info || !info->has_storyquests() || !info->storyquests().has_storychapterstatus()) return;
    const auto& st = info->storyquests().storychapterstatus();
    if (st.value() >= 0 && st.value() <= 2) {
        status_ = Status::ToOpen;
        scheduleUpdate();
        return;
    }
    const auto level = unlockLevel(st.id() + 1);
    LayerManager::createNotice(LayerManager::Notice(st.id() >= kLastChapter || !level
                                                        ? TT(txt::task::StoryChaptersDone)
                                                        : TF(txt::task::NextChapterOpensLevel, {*level})));
}

// Touches go off at once, not at the end of the fold, and come back when update() reaches the
// opened state.
void TaskGuide::fold() {
    status_ = Status::ToFold;
    box_->setTouchEnabled(false);
    scheduleUpdate();
}

// Runs a settled state's movement again, so the bar ends at its proper width; a bar in motion is
// left alone. At most one branch acts, as open() leaves the state at ToOpen or Opened, never
// Folded.
void TaskGuide::refreshStatus() {
    if (status_ == Status::Opened) open();
    if (status_ == Status::Folded) fold();
}

void TaskGuide::update(float) {
    if (status_ == Status::ToOpen) {
        const float w = width() + kStep;
        // Ends when a step would pass the limit, and then sets the limit itself. With a maximum of
        // 300, a width of 295 ends at 300 in this frame; 290 reaches 300 now and is settled in the
        // next.
        if (w > maxWidth()) {
            setWidth(maxWidth());
            status_ = Status::Opened;
            box_->setTouchEnabled(true);
        } else {
            setWidth(w);
        }
    } else if (status_ == Status::ToFold) {
        const float w = width() - kStep;
        if (w < MinWidth) {
            setWidth(MinWidth);
            status_ = Status::Folded;
        } else {
            setWidth(w);
        }
    }
}

// A finished quest is claimed, an unfinished one taken to the place its condition number stands
// for. A quest without a row, a "completeCond" or a number in it does nothing.
void TaskGuide::tapBar() {
    if (status_ != Status::Opened) return;
    if (story_) {
        LayerManager::createModal("StoryTaskLayer", engine::Value::record({}));
        return;
    }
    if (!task_) return;
    if (task_->finished()) {
        LayerManager::showLoading();
        ProtoBuilder::sendC2SClaimQuestReward(task_->questid());
        return;
    }
    const auto* row = GConfig::getConfig("QuestConfig").byKey(task_->questid());
    if (!row || !row->contains("completeCond")) return;
    if (const auto number = TaskRules::conditionNumber(row->value("completeCond", std::string())))
        TaskGo::run(TaskGo::Table::Bar, *number, TaskGo::Caller::Bar, *row);
}

void TaskGuide::onEnter() {
    // Both kinds of bar listen to both groups of events; the refresh function of the other kind
    // returns at once. The subscriptions last until onExit() clears them.
    Node::onEnter();
    for (int e : kQuestEvents) events_.on(e, &TaskGuide::onQuestEvent, this);
    for (int e : kStoryEvents) events_.on(e, &TaskGuide::onStoryEvent, this);
}

void TaskGuide::onExit() {
    events_.clear();
    Node::onExit();
}

// The event's arguments are not used, as the refresh reads the player's data afresh.
void TaskGuide::onQuestEvent(EventDispatcher&, const EventDispatcher::Args&) { refreshTaskStatus(); }
void TaskGuide::onStoryEvent(EventDispatcher&, const EventDispatcher::Args&) { refreshStoryTaskStatus(); }

}  // namespace korvane
