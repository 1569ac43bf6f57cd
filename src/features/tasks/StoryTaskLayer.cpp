/*
 * Shows the five quests of the player's current chapter with their progress, claim buttons and
 * chapter reward, and plays the animation that follows a chapter claim. The window fixes its
 * chapter when built and fills texts, tap handlers and reward cells once; after that refresh()
 * redraws the changing parts from the player's data whenever a server event arrives. Claims go out
 * as requests, and the window changes only when the claimed event comes back. A claimed chapter
 * opens the reward screen and closes the window. The reward screen runs one timed sequence, then
 * starts the "ChapterEnded" guide and removes itself.
 */
#include "src/features/tasks/StoryTaskLayer.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/ui/widgets/FitText.h"
#include "src/features/tasks/TaskDetailLayer.h"
#include "src/features/tasks/TaskGo.h"
#include "src/features/tasks/TaskRules.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/StoryTaskLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using engine::ui::Text;
using engine::ui::Widget;

constexpr int kQuests = 5;
constexpr NodeName kStoryPanels[kQuests] = {nodes::StoryTaskLayer::Panel_1, nodes::StoryTaskLayer::Panel_2,
                                            nodes::StoryTaskLayer::Panel_3, nodes::StoryTaskLayer::Panel_4,
                                            nodes::StoryTaskLayer::Panel_5};
// Quest ids are chapter * 1000 + 1 to 5, so chapter 1 already starts at 1001 and the two ranges
// cannot meet. Chapters numbered 15 or more would not open the reward screen.
constexpr int kChapterIdsBelow = 15;       // a claimed id below this is a chapter
constexpr float kClearCaptionHeight = 60;  // two lines at 22 under a chapter-clear cell
constexpr float kClearPictureGap = 30;
constexpr float kRewardCaptionWidth = 110;  // inside the reward cell's rim (126 wide, 8 a side)
constexpr float kRewardCellRim = 8;

using viewnodes::under;

void setEnabled(const std::shared_ptr<Button>& b, bool on) {
    if (!b) return;
    b->setEnabled(on);
    b->setBright(on);
}

// Points into the player's own data and is null until story quests are there. Fetch it anew for
// each use instead of storing it.
const proto::QuestsProto* story() {
    const auto& info = Player::instance().charInfo;
    return info && info->has_storyquests() ? &info->storyquests() : nullptr;
}

// Gives 0 when there is no chapter status; the table lookups for chapter 0 then decide what the
// window can show.
int currentChapter() {
    const auto* s = story();
    return s && s->has_storychapterstatus() ? s->storychapterstatus().id() : 0;
}

// Fills a reward cell's icon and label from one entry; `wrap` 0 leaves the label unwrapped.
void fillCell(engine::Node& cell, const std::vector<std::string>& parts, float wrap) {
    auto icon = under<engine::ui::ImageView>(cell, "Image");
    auto label = under<Text>(cell, "text");
    // An entry with any other number of parts leaves the cell exactly as it came from its
    // template.
    if (parts.size() != 2 && parts.size() != 3) return;
    const auto filled = TaskRules::rewardCell(parts);
    const bool tank = parts.size() == 3 && parts[0] == "tank", item = parts.size() == 3 && parts[0] == "item";
    // A tank that the rules do not know has no picture or name to show, so its raw entry stands in
    // the cell, such as "tank=12=1" from the parts "tank", "12" and "1".
    if (tank && !filled.known) {
        if (icon) icon->setVisible(false);
        if (label) label->setVisible(false);
        auto raw = Text::create(parts[0] + "=" + parts[1] + "=" + parts[2], "", 24);
        raw->setName("labRaw");
        raw->setPosition({cell.getContentSize().width * 0.5f, cell.getContentSize().height * 0.6f});
        cell.addChild(raw);
        return;
    }
    if (icon) icon->loadTexture(filled.icon, engine::ui::ImageSource::Frame);
    // The cell itself is the frame picture of an item. A cell that is not an ImageView fails the
    // cast and keeps its look.
    if (item && !filled.frame.empty())
        if (auto frame = dynamic_cast<engine::ui::ImageView*>(&cell)) frame->loadTexture(filled.frame);
    if (label) {
        // A caption too wide for one line breaks before its count, not by shrinking the name and count as one word.
        const float room = wrap > 0 ? wrap : cell.getContentSize().width;
        // With 110 of room, a name and count measuring 100 stay on one line, while 130 puts the
        // count on a second line. Without a name there is nothing to break before, so the count
        // stays alone on its line.
        const bool oneLine = engine::Label::measure(filled.name + filled.count, label->getFontSize(), 0, "").width <=
                             room;
        label->setString(oneLine || filled.name.empty() ? filled.name + filled.count
                                                        : filled.name + "\n" + filled.count);
        // Every caption keeps to its cell's share of the row (an item's too): wrapped between words, shrunk when
        // one word is wider than that.
        const float width = wrap > 0 ? wrap : cell.getContentSize().width;
        fitCaption(*label, width);
        label->setTextHorizontalAlignment(engine::TextHAlign::Center);
    }
}

std::string chapterReward(int chapter) {
    const auto* row = tableRows<StoryChapterConfigRow>().byKey(std::int64_t{chapter});
    return row ? row->storyChapterReward : std::string();
}

}  // namespace

// The chapter is read once here and every quest id below derives from it, so the window keeps to
// this chapter even if the player's data moves on. refresh() comes last because it sets the
// visibility of the buttons prepared here.
StoryTaskLayer::StoryTaskLayer(const engine::Value&) : ViewClass("StoryTaskLayer") {
    setName("StoryTaskLayer");
    chapter_ = currentChapter();
    // Without a row the title and description keep the layout's own text and the window still
    // opens.
    if (const auto* row = tableRows<StoryChapterConfigRow>().byKey(std::int64_t{chapter_})) {
        if (auto t = child<Text>(nodes::StoryTaskLayer::labTitle)) t->setString(row->storyQuestName);
        if (auto t = child<Text>(nodes::StoryTaskLayer::LabInfo)) t->setString(row->storyQuestDescription);
    } else {
        engine::log().warn("StoryTaskLayer: no StoryChapterConfig row {}", chapter_);
    }
    if (auto t = child<Text>(nodes::StoryTaskLayer::subTitle)) t->setString(TT(txt::task::ChapterTasks).text());
    for (int i = 1; i <= kQuests; ++i) {
        auto panel = child(kStoryPanels[i - 1]);
        if (!panel) continue;
        // Chapter 3 has quests 3001 to 3005. The tap handlers capture this id by value, so each
        // panel keeps acting on its own quest.
        const int id = chapter_ * 1000 + i;
        const auto* row = tableRows<StoryQuestConfigRow>().byKey(std::int64_t{id});
        if (!row) engine::log().warn("StoryTaskLayer: no StoryQuestConfig row {}", id);
        if (auto name = under<Text>(*panel, nodes::StoryTaskLayer::labTaskName)) {
            name->setString(row ? row->storyQuestName : std::string());
            // Measured after the name is set. A name wider than 260 gets a smaller font and a 255
            // by 60 area to wrap in, and the progress line moves down to 20 to make room for it.
            if (name->getContentSize().width > 260) {
                name->setFontSize(20);
                name->setTextAreaSize({255, 60});
                name->setPositionY(50);
                if (auto p = under(*panel, nodes::StoryTaskLayer::labProgress)) p->setPositionY(20);
            }
        }
        if (auto b = under<Button>(*panel, nodes::StoryTaskLayer::btnGo)) b->setTitleText(TT(txt::task::Go).text());
        if (auto b = under<Button>(*panel, nodes::StoryTaskLayer::btnGet)) b->setTitleText(TT(txt::task::Claim).text());
        for (NodeName hidden :
             {nodes::StoryTaskLayer::btnGet, nodes::StoryTaskLayer::imgFinished, nodes::StoryTaskLayer::quan})
            if (auto n = under(*panel, hidden)) n->setVisible(false);
        if (auto w = under<Widget>(*panel, nodes::StoryTaskLayer::btnGo))
            korvane::onTap(*w, [this, id] {
                // The row is looked up at the tap rather than captured, and from GConfig because
                // its JSON form is what TaskGo::run receives below. A missing row, or a condition
                // that yields no number, makes the tap do nothing.
                const auto* data = GConfig::getConfig("StoryQuestConfig").byKey(id);
                if (!data) return;
                const auto number = TaskRules::conditionNumber(data->value("storyQuestCompleteCond", std::string()));
                auto keep = shared_from_this();  // an entry may close the window
                if (number) TaskGo::run(TaskGo::Table::Story, *number, TaskGo::Caller::StoryWindow, *data);
            });
        if (auto w = under<Widget>(*panel, nodes::StoryTaskLayer::btnGet))
            korvane::onTap(*w, [id] { ProtoBuilder::sendC2SSubmitStoryQuest(engine::Value(id)); });
        if (auto w = under<Widget>(*panel, nodes::StoryTaskLayer::btnInfo))
            korvane::onTap(*w, [this, id] {
                // The popup is found by the name given below, so repeated taps open only one.
                // Changing one of the names without the other would stack popups.
                if (getChildByName("TaskDetailLayer")) return;
                auto popup = std::make_shared<TaskDetailLayer>(id, engine::Value::record({{"IsStoryTask", true}}));
                popup->setName("TaskDetailLayer");
                addChild(popup, 10);
            });
    }
    if (auto b = child<Button>(nodes::StoryTaskLayer::btnGetAll))
        b->setTitleText(TT(txt::task::ClaimChapterReward).text());
    onTap(nodes::StoryTaskLayer::btnGetAll, [this] {
        // The loading cover stays until onClaimed() removes it. The request is the same one the
        // single quests use; only the size of the id tells a chapter from a quest.
        LayerManager::showLoading();
        ProtoBuilder::sendC2SSubmitStoryQuest(engine::Value(chapter_));
    });
    onTap(nodes::StoryTaskLayer::btnClose, [this] { close(); });
    fillRewards();
    refresh();
}

// Meant to run once per window: the first item of the list is the template, and a second run would
// clone an already filled cell instead.
void StoryTaskLayer::fillRewards() {
    auto list = child<engine::ui::ListView>(nodes::StoryTaskLayer::rewardListView);
    if (!list || list->getItems().empty()) return;
    // Taken before the list is emptied, since every cell is cloned from it.
    auto model = list->getItems().front();
    list->removeAllItems();
    for (const auto& parts : TaskRules::parseReward(chapterReward(chapter_))) {
        auto cell = std::dynamic_pointer_cast<Widget>(model->clone());
        if (!cell) continue;
        fillCell(*cell, parts, kRewardCaptionWidth);
        // In the row the caption hangs from the picture's bottom edge and keeps to the room below it.
        auto icon = under<engine::ui::ImageView>(*cell, nodes::StoryTaskLayer::Image);
        if (auto label = under<Text>(*cell, nodes::StoryTaskLayer::text); label && icon) {
            // The icon's height is read after fillCell() has loaded its picture. An icon centred
            // at 80 and 100 high gives 80 - 50 - 1 = 29; less the rim of 8, the caption gets 21 of
            // height.
            const float below = icon->getPosition().y - icon->getContentSize().height / 2 - 1;
            label->setAnchorPoint({0.5f, 1});
            label->setPosition({label->getPosition().x, below});
            fitCaptionIn(*label, {kRewardCaptionWidth, below - kRewardCellRim});
        }
        list->pushBackCustomItem(cell);
    }
}

// Without an id, or with a quest's id, everything is redrawn from the player's data. When the id
// is this window's chapter, only the claim button changes, and the quest panels stay as they are.
void StoryTaskLayer::refresh(std::optional<int> claimed) {
    auto getAll = child<Button>(nodes::StoryTaskLayer::btnGetAll);
    if (claimed && *claimed == chapter_) {
        if (getAll) getAll->setTitleText(TT(txt::mail::Claimed).text());
        setEnabled(getAll, false);
        return;
    }
    // Holds pointers into the player's data, valid for this call only. If a quest id occurs twice,
    // the later record wins.
    std::map<int, const proto::QuestProto*> records;
    const auto* s = story();
    if (s)
        for (const auto& q : s->quests()) records[q.questid()] = &q;
    for (int i = 1; i <= kQuests; ++i) {
        auto panel = child(kStoryPanels[i - 1]);
        if (!panel) continue;
        // A quest without a record counts as already claimed and gets the received picture; with
        // one, it offers Go until finished and Claim afterwards. In chapter 2 the fourth panel
        // looks for 2004. Without any story data all panels take the received look.
        const auto it = records.find(chapter_ * 1000 + i);
        const bool held = it != records.end();
        const bool finished = held && it->second->finished();
        if (auto n = under(*panel, nodes::StoryTaskLayer::btnGo)) n->setVisible(held && !finished);
        if (auto n = under(*panel, nodes::StoryTaskLayer::btnGet)) n->setVisible(finished);
        if (auto n = under(*panel, nodes::StoryTaskLayer::quan)) n->setVisible(!held);
        if (auto img = under<engine::ui::ImageView>(*panel, nodes::StoryTaskLayer::imgFinished)) {
            img->setVisible(!held);
            if (!held) img->loadTexture(ViewLang::getTex("received.png"));
        }
        if (held)
            if (auto p = under<Text>(*panel, nodes::StoryTaskLayer::labProgress))
                p->setString(std::to_string(it->second->curvalue()) + "/" + std::to_string(it->second->targetvalue()));
    }
    // The chapter has a record of its own in the same list, under the bare chapter id. At 4/5 its
    // claim button is disabled, at 5/5 it is enabled.
    const auto own = records.find(chapter_);
    auto bar = child<Text>(nodes::StoryTaskLayer::text_bar);
    if (own != records.end()) {
        const auto& r = *own->second;
        if (bar)
            bar->setString(TT(txt::task::Progress).text() + std::to_string(r.curvalue()) + "/" +
                           std::to_string(r.targetvalue()));
        setEnabled(getAll, r.curvalue() == r.targetvalue());
    } else if (s && s->has_storychapterstatus() && s->storychapterstatus().value() == 3) {
        // No record is left to count from here, so the full progress is written out. If neither
        // branch applies, the bar and button keep what they showed before.
        if (bar) bar->setString(TT(txt::task::Progress).text() + "5/5");
        if (getAll) getAll->setTitleText(TT(txt::mail::Claimed).text());
        setEnabled(getAll, false);
    }
}

// Removal can drop the last owner while one of this window's own handlers is still running, so a
// reference is held until the call returns.
void StoryTaskLayer::close() {
    auto keep = shared_from_this();
    LayerManager::removeLayer("StoryTaskLayer");
}

// The subscriptions carry a plain pointer to this window, so they last only while it is on stage;
// onExit() clears them before the base class leaves.
void StoryTaskLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_STORY_QUEST_PROGRESS_CHANGED, &StoryTaskLayer::onProgress, this);
    events_.on(svr::S2C_STORY_QUEST_REWARD_CLAIMED, &StoryTaskLayer::onClaimed, this);
    events_.on(svr::S2C_STORY_QUEST_NEW_CHAPTER, &StoryTaskLayer::onNewChapter, this);
}

void StoryTaskLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// The event's arguments are not used: refresh() reads the player's data as it stands at that
// moment.
void StoryTaskLayer::onProgress(EventDispatcher&, const EventDispatcher::Args&) { refresh(); }

void StoryTaskLayer::onClaimed(EventDispatcher&, const EventDispatcher::Args& args) {
    LayerManager::removeLoading();
    // The claimed id is optional; without a number the event leads to a plain redraw.
    const auto id = !args.empty() && args[0].isNumber() ? std::optional<int>(static_cast<int>(args[0].asInt()))
                                                        : std::nullopt;
    refresh(id);
    // Id 3 opens the reward screen and closes this window, while 3002 only redraws the panels. The
    // id travels as an argument because the reward screen does not ask for the current chapter.
    if (id && *id < kChapterIdsBelow) {
        LayerManager::createModal("StoryRewardLayer", engine::Value(*id));
        close();
    }
}

// The chapter of an open window cannot change, so it closes instead of being refilled.
void StoryTaskLayer::onNewChapter(EventDispatcher&, const EventDispatcher::Args&) { close(); }

// Takes the chapter either as a plain number, as onClaimed() passes it, or as a record with a
// "chapterId".
StoryRewardLayer::StoryRewardLayer(const engine::Value& args) : ViewBase() {
    setName("StoryRewardLayer");
    if (args.isNumber()) chapter_ = static_cast<int>(args.asInt());
    if (args.isRecord() && args["chapterId"].isNumber()) chapter_ = static_cast<int>(args["chapterId"].asInt());
    auto& audio = engine::Audio::instance();
    audio.preloadEffect("failure.mp3");
    audio.preloadEffect("MissionComplete.mp3");
    const auto size = engine::Director::instance().getVisibleSize();
    setContentSize(size);
    // Covers the whole visible area and swallows touches, so taps do not reach the screens behind
    // while the animation runs.
    auto cover = engine::ui::Layout::create();
    cover->setContentSize(size);
    cover->setTouchEnabled(true);
    cover->setSwallowTouches(true);
    addChild(cover);
    // The screen behind is dimmed so that the captions do not run into the display's own words.
    auto dim = engine::LayerColor::create({0, 0, 0, 190}, size);
    dim->setName("dim");
    addChild(dim);
    audio.playEffect("failure.mp3");
    audio.playEffect("MissionComplete.mp3");
    auto picture = engine::ui::ImageView::create(ViewLang::getTex("chaptFinished.png"));
    picture->setName("picture");
    // Starts invisible because play() fades it in.
    picture->setOpacity(0);
    addChild(picture);
    const engine::Vec2 centre{size.width / 2, size.height / 2};
    // addCells() raises this value, which is why the picture is placed only afterwards. With the
    // centre at 360 and cells 126 high it becomes 360 + 60 + 63 = 483, and a picture 100 high is
    // then centred at 483 + 30 + 50 = 563.
    float cellTop = centre.y;
    const auto cells = addCells(centre, cellTop);
    // The picture's words stand above the top row of cells instead of under them.
    picture->setPosition({centre.x, cellTop + kClearPictureGap + picture->getContentSize().height / 2});
    play(picture, cells);
}

// The chapter's reward cells, hidden until their turn; `cellTop` rises to the top row's upper edge.
std::vector<engine::NodePtr> StoryRewardLayer::addCells(engine::Vec2 centre, float& cellTop) {
    // Offsets from the centre for two rows of three, filled from the left and top row first.
    // Entries beyond the sixth are not shown.
    static constexpr engine::Vec2 kPlaces[] = {{-150, 60}, {0, 60}, {150, 60}, {-150, -120}, {0, -120}, {150, -120}};
    std::vector<engine::NodePtr> cells;
    // Also the result when there are no rewards, so the picture still gets a place above the
    // middle.
    cellTop = centre.y + kPlaces[0].y;
    // The rewards of the chapter the animation was made for, also when the model has moved on.
    const auto entries = TaskRules::parseReward(chapterReward(chapter_));
    for (std::size_t k = 0; k < entries.size() && k < std::size(kPlaces); ++k) {
        auto frame = engine::ui::ImageView::create("gWhite.png");
        frame->setName("cell");
        auto icon = engine::ui::ImageView::create();
        // fillCell() finds its targets by the names "Image" and "text", so the cells built here
        // must carry them just like those of the layout.
        icon->setName("Image");
        icon->setPosition({frame->getContentSize().width / 2, frame->getContentSize().height / 2});
        frame->addChild(icon);
        auto label = Text::create("", "", 22);
        label->setName("text");
        label->setAnchorPoint({0.5f, 1});
        label->setPosition({frame->getContentSize().width / 2, -20});
        frame->addChild(label);
        // The width of 140 stays below the 150 between columns, so neighbouring captions keep
        // apart.
        fillCell(*frame, entries[k], 140);
        // At most two lines of the 180 between the rows: a longer caption shrinks rather than reach the row below.
        fitCaptionIn(*label, {140, kClearCaptionHeight});
        frame->setPosition(centre + kPlaces[k]);
        cellTop = std::max(cellTop, centre.y + kPlaces[k].y + frame->getContentSize().height / 2);
        frame->setVisible(false);
        addChild(frame);
        cells.push_back(frame);
    }
    return cells;
}

// With three cells the picture starts to leave at 1 + 3 * 0.15 + 3.5 = 4.95 seconds, the cells
// follow at 5.15, and the layer goes at 5.65. Changing one delay moves all that comes after it.
void StoryRewardLayer::play(const engine::NodePtr& picture, const std::vector<engine::NodePtr>& cells) {
    // Fade the picture in, pop the cells one by one, hold, fade everything out, then the closing story.
    std::vector<engine::FiniteActionPtr> steps;
    steps.push_back(engine::DelayTime::create(1));
    for (const auto& cell : cells) {
        // A plain pointer is enough: the cell is a child of this layer, and the sequence runs on
        // the layer itself.
        engine::Node* c = cell.get();
        steps.push_back(engine::CallFunc::create([c] {
            c->setScale(0.1f);
            c->setVisible(true);
            // Growing takes 0.3 seconds but the next cell starts after 0.15, so neighbouring cells
            // overlap in their motion.
            c->runAction(engine::ScaleTo::create(0.3f, 1));
        }));
        steps.push_back(engine::DelayTime::create(0.15f));
    }
    // Keeps the time of one cell when there are none, so the picture is not cut shorter than with
    // a single reward.
    if (cells.empty()) steps.push_back(engine::DelayTime::create(0.15f));
    steps.push_back(engine::DelayTime::create(3.5f));
    engine::Node* pic = picture.get();
    steps.push_back(engine::CallFunc::create([pic] {
        pic->runAction(engine::Spawn::create(engine::MoveBy::create(0.5f, {0, 50}), engine::FadeOut::create(0.5f)));
    }));
    // The picture fades for 0.5 seconds and the cells for 0.3, so this head start of 0.2 lets both
    // finish together.
    steps.push_back(engine::DelayTime::create(0.2f));
    auto raw = cells;
    steps.push_back(engine::CallFunc::create([raw] {
        for (const auto& c : raw)
            c->runAction(engine::Spawn::create(engine::MoveBy::create(0.3f, {0, 50}), engine::FadeOut::create(0.3f)));
    }));
    // Outlasts the cells' 0.3 second fade, so the layer is not removed while they are still
    // visible.
    steps.push_back(engine::DelayTime::create(0.5f));
    const int chapter = chapter_;
    steps.push_back(engine::CallFunc::create([this, chapter] {
        // The hook may be unset; the layer is then removed without a closing story.
        if (const auto& start = Player::instance().hooks.startGuide)
            start("ChapterEnded", engine::Value::record({{"chapterId", engine::Value(chapter)}}));
        // Removing the layer from its parent may release it while its own action is still running,
        // so it is held until this callback ends.
        auto keep = shared_from_this();
        removeFromParent();
    }));
    // Runs beside the sequence, whose first delay is also one second, so the first cell appears
    // when the picture has fully faded in.
    picture->runAction(engine::FadeIn::create(1));
    runAction(engine::Sequence::create(steps));
}

}  // namespace korvane
