/*
 * Runs the quest screen: a page of ordinary quests in sections, a page of daily quests, and the
 * row of activity boxes. The constructor takes a row template out of each list, wires the taps and
 * opens the page the rules pick; a page is built when it is first shown. Lists and boxes are drawn
 * from the player's character info, and the events subscribed in onEnter trigger a full redraw. A
 * claim on a quest row just sends a request behind the loading cover, and the answering event
 * refreshes the rows. Pages are numbered 1 to 3, but page 2 is never opened.
 */
#include "src/features/tasks/TaskLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/tasks/TaskDetailLayer.h"
#include "src/features/tasks/TaskGo.h"
#include "src/features/tasks/TaskRules.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/CharacterRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/TaskLayer.h"

namespace korvane {
namespace {

namespace TR = TaskRules;
using engine::ui::Button;
using engine::ui::Text;
using engine::ui::Widget;

// Indexed by quest type minus one in updateLay1, so the order must follow types 1 to 3.
constexpr TextId kSectionTexts[] = {txt::task::CommanderTasks, txt::task::DevelopmentTasks, txt::task::ProductionTasks};
constexpr float kTaskNameWidth = 450, kProgressWidth = 150;
// The tab and the page of pages 1 to 3.
constexpr NodeName kTaskTabs[] = {nodes::TaskLayer::btnLab1, nodes::TaskLayer::btnLab2, nodes::TaskLayer::btnLab3};
// Indexed by page minus one. The entry of the hidden page 2 has to stay, or page 3 would pick the
// wrong node.
constexpr NodeName kTaskPages[] = {nodes::TaskLayer::lay1, nodes::TaskLayer::lay2, nodes::TaskLayer::lay3};

using viewnodes::under;

// Returns a copy, so callers can sort it without reordering the player's own list. Empty when
// there is no character info or no quest list.
std::vector<proto::QuestProto> playerQuests() {
    std::vector<proto::QuestProto> out;
    const auto& info = Player::instance().charInfo;
    if (info && info->has_quests()) out.assign(info->quests().quests().begin(), info->quests().quests().end());
    return out;
}

// The raw JSON row, which TaskGo::run takes; makeRow reads the typed row of the same quest
// instead.
const nlohmann::json* questRow(int id) { return GConfig::getConfig("QuestConfig").byKey(id); }

}  // namespace

// The order matters: the templates must be taken from the lists before switchToPage builds a page,
// because makeRow clones them.
TaskLayer::TaskLayer(const engine::Value&) : ViewClass("TaskLayer") {
    if (auto t = child<Text>(nodes::TaskLayer::labTitle)) t->setString(TT(txt::task::Tasks).text());
    const TextId tabTexts[] = {txt::task::Main, txt::task::Branch, txt::task::Daily};
    std::vector<Button*> tabs;
    for (int k = 1; k <= 3; ++k)
        if (auto b = child<Button>(kTaskTabs[k - 1])) {
            b->setTitleText(TT(tabTexts[k - 1]).text());
            tabs.push_back(b.get());
        }
    // The branch tab stays hidden; the daily tab takes its place.
    auto tab2 = child(nodes::TaskLayer::btnLab2), tab3 = child(nodes::TaskLayer::btnLab3);
    if (tab2 && tab3) {
        tab3->setPosition(tab2->getPosition());
        tab2->setVisible(false);
    }
    if (auto lay2 = child(nodes::TaskLayer::lay2)) lay2->setVisible(false);
    // The first item of each list serves as its row template. If it is missing, the error is
    // logged and makeRow returns null for that page, so no quest rows appear there.
    for (int page : {1, 3}) {
        auto l = list(page);
        if (!l || l->getItems().empty()) {
            engine::log().error("TaskLayer.csb: page {} has no row template", page);
            continue;
        }
        // Held here and in the member before the list is emptied, so the template outlives its
        // removal.
        auto model = l->getItems().front();
        (page == 1 ? template1_ : template3_) = model;
        l->removeAllItems();
    }
    const NodeName tabNodes[] = {nodes::TaskLayer::btnLab1, nodes::TaskLayer::btnLab2, nodes::TaskLayer::btnLab3};
    for (int k = 1; k <= 3; ++k) onTap(tabNodes[k - 1], [this, k] { switchToPage(k); });
    onTap(nodes::TaskLayer::btnClose, [] { LayerManager::removeLayer("TaskLayer"); });
    if (auto title = child<Widget>(nodes::TaskLayer::btnTitle)) {
        // The handler sits on the title itself, so a strong pointer in it would make the title
        // keep itself alive.
        std::weak_ptr<Widget> weak = title;
        korvane::onTap(*title, [weak] {
            if (auto t = weak.lock(); t && titleTapCloses(*t)) LayerManager::removeLayer("TaskLayer");
        });
    }
    if (auto boxes = child(nodes::TaskLayer::btnGiftList)) {
        for (const auto& box : boxes->getChildren()) {
            // The tag of a box is its DayQuestGift id. The same number opens the details, goes out
            // in the claim and finds the row in refReshActives.
            const int i = box->getTag();
            if (auto w = under<Widget>(*box, nodes::TaskLayer::btn_box))
                korvane::onTap(*w, [this, i] { openDetails(i, engine::Value::record({{"IsActiveTask", true}})); });
            // Weak for the same reason as the title: the handler belongs to a child of this box.
            std::weak_ptr<engine::Node> weakBox = box;
            // The box turns to its claimed look at once, without waiting for the server. The next
            // refReshActives sets the look again from the player's data.
            if (auto w = under<Widget>(*box, nodes::TaskLayer::btn_box_coins))
                korvane::onTap(*w, [weakBox, i] {
                    if (auto b = weakBox.lock()) {
                        if (auto c = under(*b, nodes::TaskLayer::btn_box_coins)) c->setVisible(false);
                        if (auto n = under(*b, nodes::TaskLayer::btn_box_null)) n->setVisible(true);
                    }
                    ProtoBuilder::sendC2SClaimDailyQuestGift(i);
                });
        }
    }
    // Builds just the page that opens; the other one waits for its tab or for a quest event.
    switchToPage(TR::firstPage(playerQuests()));
    refReshActives();
}

// Null for a page outside 1 to 3 or a missing node, so callers test the result before use.
std::shared_ptr<engine::ui::ListView> TaskLayer::list(int page) const {
    auto lay = page >= 1 && page <= 3 ? child(kTaskPages[page - 1]) : nullptr;
    return lay ? under<engine::ui::ListView>(*lay, nodes::TaskLayer::list) : nullptr;
}

void TaskLayer::switchToPage(int page) {
    // A tap on tab 2 would end here, and so does any number other than 1 or 3.
    if (page != 1 && page != 3) return;
    page_ = page;
    std::vector<Button*> group;
    for (int k = 1; k <= 3; ++k)
        if (auto b = child<Button>(kTaskTabs[k - 1])) group.push_back(b.get());
    if (page >= 1 && page <= 3)
        if (auto b = child<Button>(kTaskTabs[page - 1])) ViewsHelper::labelBtnSwitch(*b, group);
    for (int k : {1, 3})
        if (auto lay = child(kTaskPages[k - 1])) lay->setVisible(k == page);
    // A page built before is simply shown again, with its rows as they are; quest events keep them
    // current. `built_` is indexed by the page number itself, not by page minus one.
    if (!built_[page]) page == 1 ? updateLay1() : updateLay3();
}

// Null when the page has no template or the clone fails; both callers skip such a row.
engine::ui::WidgetPtr TaskLayer::makeRow(int page, const proto::QuestProto& quest) {
    const auto& model = page == 1 ? template1_ : template3_;
    if (!model) return nullptr;
    auto row = std::dynamic_pointer_cast<Widget>(model->clone());
    const auto* data = tableRows<QuestConfigRow>().byKey(std::int64_t{quest.questid()});
    // A quest without a data row comes back as an unfilled clone with no taps wired.
    if (!row || !data) return row;
    if (auto icon = under<engine::ui::ImageView>(*row, nodes::TaskLayer::imgIcon))
        icon->loadTexture(data->icon, engine::ui::ImageSource::Frame);
    viewnodes::setTextInWidth(under<Text>(*row, nodes::TaskLayer::labName), data->name, kTaskNameWidth);
    viewnodes::setTextInWidth(under<Text>(*row, nodes::TaskLayer::txProcess),
                              TT(page == 1 ? txt::task::Progress2 : txt::task::Progress3).text());
    viewnodes::setTextInWidth(under<Text>(*row, nodes::TaskLayer::labProcess), TR::progressText(quest, page == 1),
                              page == 1 ? kProgressWidth : 0);
    UtilTools::resetLabelPos(under(*row, nodes::TaskLayer::txProcess), under(*row, nodes::TaskLayer::labProcess));
    if (page == 3) {
        viewnodes::setTextInWidth(under<Text>(*row, nodes::TaskLayer::txDesc), TT(txt::task::Points).text());
        viewnodes::setTextInWidth(under<Text>(*row, nodes::TaskLayer::labDesc), std::to_string(data->questStar));
        UtilTools::resetLabelPos(under(*row, nodes::TaskLayer::txDesc), under(*row, nodes::TaskLayer::labDesc));
    }
    if (auto b = under<Button>(*row, nodes::TaskLayer::btnGoto)) b->setTitleText(TT(txt::task::Go).text());
    if (auto b = under<Button>(*row, nodes::TaskLayer::btnGet)) {
        b->setTitleText(TT(txt::task::Claim).text());
        // onEnter relies on this: it finds the first claimable quest by the visibility of this
        // button.
        b->setVisible(quest.finished());
    }
    wireRow(row, page, quest.questid());
    return row;
}

// The handlers copy the quest id instead of holding the quest, since rows stay on screen after the
// caller's quest vector is gone.
void TaskLayer::wireRow(const engine::ui::WidgetPtr& row, int page, int questId) {
    if (auto w = under<Widget>(*row, nodes::TaskLayer::btnInfo))
        korvane::onTap(*w, [this, questId] { openDetails(questId, engine::Value::record({})); });
    if (auto w = under<Widget>(*row, nodes::TaskLayer::btnGoto))
        korvane::onTap(*w, [this, page, questId] { go(page, questId); });
    if (auto w = under<Widget>(*row, nodes::TaskLayer::btnGet))
        korvane::onTap(*w, [questId] {
            // The cover stays up until updateLay1 or onQuestRewardClaimed takes it down.
            LayerManager::showLoading();
            ProtoBuilder::sendC2SClaimQuestReward(questId);
        });
}

// Rebuilds the whole ordinary page, so it can run on any quest change.
void TaskLayer::updateLay1() {
    // Done before the list is looked up, so the cover goes away even if the list is missing.
    LayerManager::removeLoading();
    auto l = list(1);
    if (!l) return;
    l->removeAllItems();
    const auto& info = Player::instance().charInfo;
    if (info && info->has_quests()) {
        std::vector<proto::QuestProto> quests;
        for (const auto& q : info->quests().quests()) {
            const auto type = TR::questType(q.questid());
            // Drops daily quests and ids for which no type is found.
            if (type && *type < TR::kDailyType) quests.push_back(q);
        }
        // Sorted once for all sections; the passes below keep this order within each type.
        TR::sortQuests(quests);
        for (int type = 1; type <= 3; ++type) {
            bool header = false;
            for (const auto& q : quests) {
                if (TR::questType(q.questid()) != type) continue;
                // The header is made when the first quest of its type turns up, so an empty
                // section has none. Types 2, 1, 2 give header 1 with one row, then header 2 with
                // two rows, and no third header.
                if (!header) {
                    header = true;
                    auto panel = engine::ui::Layout::create();
                    panel->setContentSize({450, 50});
                    // The name sets headers apart from quest rows, which onEnter looks for as
                    // "item".
                    panel->setName("header");
                    auto bg = engine::ui::ImageView::create("panel4.png");
                    bg->setScale9Enabled(true);
                    bg->setContentSize({450, 50});
                    bg->setPosition({225, 25});
                    panel->addChild(bg);
                    auto caption = Text::create(TT(kSectionTexts[type - 1]).text(), "", 24);
                    caption->setPosition({225, 25});
                    panel->addChild(caption);
                    l->pushBackCustomItem(panel);
                }
                if (auto row = makeRow(1, q)) l->pushBackCustomItem(row);
            }
        }
    }
    // Set even when there are no quests, as an empty page is also built. If the list is missing,
    // the early return leaves it unset and the next switch tries again.
    built_[1] = true;
}

// Daily quests have no sections, so one pass over the sorted list is enough. Quest events call
// this too, so the page may be built before its tab is first opened.
void TaskLayer::updateLay3() {
    auto l = list(3);
    if (!l) return;
    l->removeAllItems();
    auto quests = playerQuests();
    TR::sortQuests(quests);
    for (const auto& q : quests)
        if (TR::questType(q.questid()) == TR::kDailyType)
            if (auto row = makeRow(3, q)) l->pushBackCustomItem(row);
    built_[3] = true;
}

// Draws the bar, the boxes and the totals from the same clamped value, so they agree with each
// other.
void TaskLayer::refReshActives() {
    const auto& info = Player::instance().charInfo;
    int active = info ? info->todaydailyquestactivevalue() : 0;
    const int bits = info ? info->todayclaimeddailyquestbox() : 0;
    std::vector<int> needs;
    for (const auto& row : tableRows<DayQuestGiftRow>()) needs.push_back(static_cast<int>(row.needQuestStar));
    // Takes the need of the last row as the maximum, which relies on the table running from the
    // lowest need to the highest.
    const int max = needs.empty() ? 0 : needs.back();
    // Points past the last box are not shown: 130 against a maximum of 100 reads "100/100".
    active = std::min(active, max);
    if (auto bar = child<engine::ui::LoadingBar>(nodes::TaskLayer::LoadingBar))
        bar->setPercent(static_cast<float>(TR::activityPercent(active, needs)));
    if (auto boxes = child(nodes::TaskLayer::btnGiftList)) {
        for (const auto& box : boxes->getChildren()) {
            const int i = box->getTag();
            const auto* row = tableRows<DayQuestGiftRow>().byKey(std::int64_t{i});
            // A box whose tag has no row keeps its present look, and the others are still drawn.
            if (!row) {
                engine::log().warn("TaskLayer: no DayQuestGift row {}", i);
                continue;
            }
            const int need = static_cast<int>(row->needQuestStar);
            viewnodes::setTextInWidth(under<Text>(*box, nodes::TaskLayer::text_num), std::to_string(need));
            // `bits` carries the claimed boxes of today. The three nodes are alternatives: each is
            // shown for one look and hidden for the others, so no two show together.
            const auto look = TR::boxLook(active, need, bits, i);
            if (auto b = under(*box, nodes::TaskLayer::btn_box)) b->setVisible(look == TR::BoxLook::NotReached);
            if (auto b = under(*box, nodes::TaskLayer::btn_box_coins)) b->setVisible(look == TR::BoxLook::Claimable);
            if (auto b = under(*box, nodes::TaskLayer::btn_box_null)) b->setVisible(look == TR::BoxLook::Claimed);
        }
    }
    if (auto t = child<Text>(nodes::TaskLayer::lab_myActive)) t->setString(TF(txt::task::MyActivity, {active}).text());
    if (auto t = child<Text>(nodes::TaskLayer::lab_activeNum))
        t->setString(std::to_string(active) + "/" + std::to_string(max));
    // This method runs again on each activity event; the key check keeps it from starting a second
    // countdown timer.
    if (!isScheduled("task.reftime"))
        schedule([this](float) { refreshTime(); }, "task.reftime", 1, engine::kRepeatForever, 1);
}

// Counts from server time, not the device clock. With now at 1000 and the next day starting at
// 4600, 3600 is left to format.
void TaskLayer::refreshTime() {
    const auto now = Player::instance().getServerTime();
    const auto left = MyApp::getTomorrowTime(now, 0) - now;
    if (auto t = child<Text>(nodes::TaskLayer::lab_reftime))
        t->setString(TF(txt::task::ResetsIn, {UtilTools::formatTimeAsHour(static_cast<double>(left))}).text());
}

void TaskLayer::openDetails(int id, const engine::Value& options) {
    // The child name is the guard against a second popup, so it must match the name set below.
    // Once the popup removes itself, the next tap can open another.
    if (getChildByName("TaskDetailLayer")) return;
    auto popup = std::make_shared<TaskDetailLayer>(id, options);
    popup->setName("TaskDetailLayer");
    addChild(popup, 10);
}

// Does nothing when the quest has no row, no condition or no condition number.
void TaskLayer::go(int page, int questId) {
    const auto* row = questRow(questId);
    if (!row || !row->contains("completeCond")) return;
    const auto number = TR::conditionNumber(row->value("completeCond", std::string()));
    if (!number) return;
    if (page == 1) {
        // The result is not used here: on this page, closing the screen is left to the entry. A
        // daily quest closes it below whenever its table has an entry.
        TaskGo::run(TaskGo::Table::Ordinary, *number, TaskGo::Caller::TaskScreen, *row);
    } else {
        auto self = shared_from_this();  // an entry may close the screen
        if (TaskGo::run(TaskGo::Table::Daily, *number, TaskGo::Caller::TaskScreen, *row))
            LayerManager::removeLayer("TaskLayer");
    }
}

// Subscribes on each entry and pairs with the clear in onExit, so entering again does not handle
// an event twice.
void TaskLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(svr::S2C_QUEST_PROGRESS_CHANGED, &TaskLayer::onQuestsChanged, this);
    events_.on(svr::S2C_QUEST_ADD_LIST, &TaskLayer::onQuestsChanged, this);
    events_.on(svr::S2C_QUEST_REWARD_CLAIMED, &TaskLayer::onQuestRewardClaimed, this);
    events_.on<svr::S2C_DAILY_QUEST_ACTIVE_VALUE_CHANGED>(&TaskLayer::onActives, this);
    // Bring the first claimable ordinary quest into view.
    auto l = list(1);
    if (!l) return;
    // The rows may have just been added, so the list is brought up to date before its inner height
    // is read.
    l->refreshView();
    const auto& items = l->getItems();
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Skips section headers. If page 1 is not built yet, the list is empty and nothing
        // scrolls.
        if (items[k]->getName() != "item") continue;
        auto get = under(*items[k], nodes::TaskLayer::btnGet);
        if (!get || !get->isVisible()) continue;
        const float h = l->getInnerContainerSize().height;
        // Positions count from one and include headers: a claimable row at index 2 is passed as 3.
        l->scrollToPercentVertical(TR::scrollPercentFor(k + 1, items.size(), h), 0.5f, false);
        break;
    }
}

void TaskLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// One finished daily quest is enough to bring that list back to its top; with none, the scroll
// position is left alone.
void TaskLayer::onShowAgain() {
    for (const auto& q : playerQuests())
        if (q.finished() && TR::questType(q.questid()) == TR::kDailyType) {
            if (auto l = list(3)) {
                l->refreshView();
                l->scrollToTop(0.1f);
            }
            return;
        }
}

// Redraws both pages whichever is visible, so switching tabs later shows current rows without a
// rebuild.
void TaskLayer::onQuestsChanged(EventDispatcher&, const EventDispatcher::Args&) {
    updateLay1();
    updateLay3();
}

void TaskLayer::onQuestRewardClaimed(EventDispatcher&, const EventDispatcher::Args&) {
    // Removed here as well as in updateLay1, so the cover is gone before the notice is created.
    LayerManager::removeLoading();
    LayerManager::createNotice(LayerManager::Notice(TT(txt::task::RewardClaimed), "word", shared_from_this()));
    updateLay1();
    updateLay3();
}

// Quest rows are left alone, since a change of activity points affects just the bar, the boxes and
// the totals.
void TaskLayer::onActives() { refReshActives(); }

}  // namespace korvane
