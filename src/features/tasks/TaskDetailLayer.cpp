/*
 * Builds the popup for one id entirely in its constructor. The option flags choose the source: a
 * daily box reads its gift row, while a story quest or plain quest joins its data row with the
 * player's held record. Both sources end in the same small text struct, so the code that fills the
 * nodes need not know which kind it shows. The reward string is then parsed and laid out as cells
 * cloned from a template in the layout. Nothing redraws the popup afterwards; a tap on the mask
 * removes it.
 */
#include "src/features/tasks/TaskDetailLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/tasks/TaskRules.h"
#include "src/core/model/Player.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/layout_nodes/TaskDetailLayer.h"

namespace korvane {
namespace {

using engine::ui::Text;
using engine::ui::Widget;

using viewnodes::under;

// The result points into `list`, so use it before the player's quest data can change. Null means
// the player does not hold the quest.
const proto::QuestProto* recordTaskDetail(const proto::QuestsProto& list, int id) {
    for (const auto& q : list.quests())
        if (q.questid() == id) return &q;
    return nullptr;
}

// The second cell of a line starts at half the line width: 225 of 450.
constexpr float kTaskDetailLineWidth = 450, kSecondX = 225, kTaskDetailNameWidth = 115;

// What the popup says of one task; the progress line shows only when there is one.
struct TaskDetailText {
    // `reward` keeps the raw string of the data row; fillRewards has it parsed.
    std::string title, progress, reward;
    bool showProgress = false;
};

// An id without a row leaves every text empty, which the constructor logs.
TaskDetailText boxTaskDetail(int id) {
    TaskDetailText out;
    if (const auto* row = tableRows<DayQuestGiftRow>().byKey(std::int64_t{id})) {
        out.title = row->giftName;
        out.progress = TT(txt::task::Progress).text() + "0/" + std::to_string(row->needQuestStar);
        out.showProgress = true;
        out.reward = row->giftReward;
    }
    return out;
}

// A story quest's or a quest's texts, with the player's progress when the quest is held.
TaskDetailText heldTaskDetail(int id, bool story) {
    TaskDetailText out;
    const auto& info = Player::instance().charInfo;
    // Stays null when there is no character info or the quest is not held. Title and reward come
    // from the data row, so they still show; just the progress line is left out.
    const proto::QuestProto* rec = nullptr;
    if (story) {
        if (const auto* row = tableRows<StoryQuestConfigRow>().byKey(std::int64_t{id})) {
            out.title = row->storyQuestName + "\n" + row->storyQuestDescription;
            out.reward = row->storyQuestReward;
        }
        if (info && info->has_storyquests()) rec = recordTaskDetail(info->storyquests(), id);
    } else {
        if (const auto* row = tableRows<QuestConfigRow>().byKey(std::int64_t{id})) {
            // The description is preferred, and the name stands in when it is empty.
            out.title = row->description.empty() ? row->name : row->description;
            out.reward = row->reward;
        }
        if (info && info->has_quests()) rec = recordTaskDetail(info->quests(), id);
    }
    // A held quest at 3 of 10 gives the progress caption followed by "3/10".
    if (rec) {
        out.progress = TT(txt::task::Progress).text() + std::to_string(rec->curvalue()) + "/" +
                       std::to_string(rec->targetvalue());
        out.showProgress = true;
    }
    return out;
}

}  // namespace

TaskDetailLayer::TaskDetailLayer(int id, const engine::Value& options) : ViewClass("TaskDetailLayer") {
    // The box flag wins if both flags are set. Options that are not a record count as a plain
    // quest, so the type is tested before a key is read.
    const bool box = options.isRecord() && options["IsActiveTask"].asBool();
    const bool story = !box && options.isRecord() && options["IsStoryTask"].asBool();
    const TaskDetailText d = box ? boxTaskDetail(id) : heldTaskDetail(id, story);
    if (d.title.empty() && d.reward.empty()) engine::log().warn("TaskDetailLayer: no data row for {}", id);
    if (auto t = child<Text>(nodes::TaskDetailLayer::labAward)) t->setString(TT(txt::task::Rewards).text());
    if (auto t = child<Text>(nodes::TaskDetailLayer::labName)) {
        t->setString(d.title);
        const float w = t->getContentSize().width;
        // The width is measured after the text is set. A story title 500 wide is scaled to 440 /
        // 500 = 0.88; other kinds keep their scale.
        if (story && w > 440) t->setScale(440 / w);
    }
    if (auto t = child<Text>(nodes::TaskDetailLayer::labProgress)) {
        t->setString(d.progress);
        t->setVisible(d.showProgress);
    }
    fillRewards(d.reward);
    auto self = this;
    // The handler takes a shared reference to the popup first, because leaving the parent may
    // release the last owner while the handler is still running.
    onTap(nodes::TaskDetailLayer::mask,
          [self] {
              auto keep = self->shared_from_this();
              self->removeFromParent(true);
          },
          {.clickSound = false});
}

// Two reward cells a line.
void TaskDetailLayer::fillRewards(const std::string& reward) {
    // Works once per popup: the template is taken out of the tree at the end, so a second call
    // would not find it.
    auto list = child<engine::ui::ListView>(nodes::TaskDetailLayer::list);
    auto model = child<Widget>(nodes::TaskDetailLayer::layItem);
    if (!list || !model) {
        engine::log().error("TaskDetailLayer.csb: no list or cell template");
        return;
    }
    // Hidden on the template before any clone is made, so the loop need not do it per cell.
    for (NodeName n : {nodes::TaskDetailLayer::labNum, nodes::TaskDetailLayer::imgNumBg})
        if (auto w = under(*model, n)) w->setVisible(false);
    std::shared_ptr<engine::ui::Layout> line;
    int index = 0;
    for (const auto& parts : TaskRules::parseReward(reward)) {
        auto cell = std::dynamic_pointer_cast<Widget>(model->clone());
        if (!cell) continue;
        cell->setName("cell");
        cell->setVisible(true);
        const auto filled = TaskRules::rewardCell(parts);
        auto name = under<Text>(*cell, nodes::TaskDetailLayer::labName);
        auto count = under<Text>(*cell, nodes::TaskDetailLayer::labCount);
        auto icon = under<engine::ui::ImageView>(*cell, nodes::TaskDetailLayer::imgIcon);
        // An entry with another number of parts keeps the look of the template but still takes a
        // place in the grid.
        if (parts.size() == 2 || parts.size() == 3) {
            if (count) count->setString(filled.count);
            if (name) {
                name->setString(filled.name);
                // A long name takes two lines at its size rather than one line shrunk past reading.
                fitCaption(*name, kTaskDetailNameWidth);
            }
            if (icon) icon->loadTexture(filled.icon, engine::ui::ImageSource::Frame);
            if (!filled.frame.empty())
                if (auto bg = under<engine::ui::Button>(*cell, nodes::TaskDetailLayer::imgIconBg))
                    bg->loadTextureNormal(filled.frame);
            // An unknown tank with parts "tank", "12" and "1" shows the text "tank=12=1" in place
            // of icon and name.
            if (parts.size() == 3 && parts[0] == "tank" && !filled.known) {
                // A tank without data shows its raw entry.
                if (icon) icon->setVisible(false);
                if (name) name->setVisible(false);
                auto raw = Text::create(parts[0] + "=" + parts[1] + "=" + parts[2], "", 24);
                raw->setName("labRaw");
                raw->setPosition({cell->getContentSize().width * 0.5f, cell->getContentSize().height * 0.6f});
                cell->addChild(raw);
            }
            // Stacks name over count around y = 60, after fitCaption has settled the name's size.
            // With middle anchors, a name 40 high and a count 20 high go to 70 and 40, so they
            // meet at 50 and the pair spans 30 to 90.
            if (name && count) {
                const float nh = name->getContentSize().height * name->getScale(), ch = count->getContentSize().height;
                name->setPositionY(60 + ch / 2);
                count->setPositionY(60 - nh / 2);
            }
        }
        ++index;
        // Odd entries open a line and even ones join it, so five rewards make three lines, the
        // last with one cell. A failed clone is skipped before the count, which leaves no gap.
        if (index % 2 == 1) {
            line = engine::ui::Layout::create();
            line->setName("line");
            line->setContentSize({kTaskDetailLineWidth, cell->getContentSize().height});
            cell->setPosition({0, 0});
            line->addChild(cell);
            list->pushBackCustomItem(line);
        } else if (line) {
            cell->setPosition({kSecondX, 0});
            line->addChild(cell);
        }
    }
    model->removeFromParent();
}

}  // namespace korvane
