#include "src/features/tasks/TaskDetailLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/features/tasks/TaskRules.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/widgets/FitText.h"
#include "src/ui/layout_nodes/TaskDetailLayer.h"

namespace korvane {
namespace {

using engine::ui::Text;
using engine::ui::Widget;

using viewnodes::under;

const proto::QuestProto* recordTaskDetail(const proto::QuestsProto& list, int id) {
    for (const auto& q : list.quests())
        if (q.questid() == id) return &q;
    return nullptr;
}

constexpr float kTaskDetailLineWidth = 450, kSecondX = 225, kTaskDetailNameWidth = 115;

}  // namespace

TaskDetailLayer::TaskDetailLayer(int id, const engine::Value& options) : ViewClass("TaskDetailLayer") {
    const bool box = options.isRecord() && options["IsActiveTask"].asBool();
    const bool story = !box && options.isRecord() && options["IsStoryTask"].asBool();
    const auto& info = Player::instance().charInfo;
    std::string title, progress, reward;
    bool showProgress = false;
    const proto::QuestProto* rec = nullptr;
    if (box) {
        if (const auto* row = GConfig::getConfig("DayQuestGift").byKey(id)) {
            title = row->value("giftName", std::string());
            progress = TT(txt::task::Progress).text() + "0/" + std::to_string(row->value("needQuestStar", 0));
            showProgress = true;
            reward = row->value("giftReward", std::string());
        }
    } else if (story) {
        if (const auto* row = GConfig::getConfig("StoryQuestConfig").byKey(id)) {
            title = row->value("storyQuestName", std::string()) + "\n" +
                    row->value("storyQuestDescription", std::string());
            reward = row->value("storyQuestReward", std::string());
        }
        if (info && info->has_storyquests()) rec = recordTaskDetail(info->storyquests(), id);
    } else {
        if (const auto* row = GConfig::getConfig("QuestConfig").byKey(id)) {
            const auto description = row->value("description", std::string());
            title = description.empty() ? row->value("name", std::string()) : description;
            reward = row->value("reward", std::string());
        }
        if (info && info->has_quests()) rec = recordTaskDetail(info->quests(), id);
    }
    if (rec) {
        progress = TT(txt::task::Progress).text() + std::to_string(rec->curvalue()) + "/" +
                   std::to_string(rec->targetvalue());
        showProgress = true;
    }
    if (title.empty() && reward.empty()) engine::log().warn("TaskDetailLayer: no data row for {}", id);
    if (auto t = child<Text>(nodes::TaskDetailLayer::labAward)) t->setString(TT(txt::task::Rewards).text());
    if (auto t = child<Text>(nodes::TaskDetailLayer::labName)) {
        t->setString(title);
        const float w = t->getContentSize().width;
        if (story && w > 440) t->setScale(440 / w);
    }
    if (auto t = child<Text>(nodes::TaskDetailLayer::labProgress)) {
        t->setString(progress);
        t->setVisible(showProgress);
    }
    auto list = child<engine::ui::ListView>(nodes::TaskDetailLayer::list);
    auto model = child<Widget>(nodes::TaskDetailLayer::layItem);
    if (!list || !model) {
        engine::log().error("TaskDetailLayer.csb: no list or cell template");
        return;
    }
    for (const char* n : {"labNum", "imgNumBg"})
        if (auto w = model->findChildByName(n)) w->setVisible(false);
    std::shared_ptr<engine::ui::Layout> line;
    int index = 0;
    for (const auto& parts : TaskRules::parseReward(reward)) {
        auto cell = std::dynamic_pointer_cast<Widget>(model->clone());
        if (!cell) continue;
        cell->setName("cell");
        cell->setVisible(true);
        const auto filled = TaskRules::rewardCell(parts);
        auto name = under<Text>(*cell, "labName");
        auto count = under<Text>(*cell, "labCount");
        auto icon = under<engine::ui::ImageView>(*cell, "imgIcon");
        if (parts.size() == 2 || parts.size() == 3) {
            if (count) count->setString(filled.count);
            if (name) {
                name->setString(filled.name);
                // A long name takes two lines at its size rather than one line shrunk past reading.
                fitCaption(*name, kTaskDetailNameWidth);
            }
            if (icon) icon->loadTexture(filled.icon, engine::ui::ImageSource::Frame);
            if (!filled.frame.empty())
                if (auto bg = under<engine::ui::Button>(*cell, "imgIconBg")) bg->loadTextureNormal(filled.frame);
            if (parts.size() == 3 && parts[0] == "tank" && !filled.known) {
                // A tank without data shows its raw entry.
                if (icon) icon->setVisible(false);
                if (name) name->setVisible(false);
                auto raw = Text::create(parts[0] + "=" + parts[1] + "=" + parts[2], "", 24);
                raw->setName("labRaw");
                raw->setPosition({cell->getContentSize().width * 0.5f, cell->getContentSize().height * 0.6f});
                cell->addChild(raw);
            }
            if (name && count) {
                const float nh = name->getContentSize().height * name->getScale(), ch = count->getContentSize().height;
                name->setPositionY(60 + ch / 2);
                count->setPositionY(60 - nh / 2);
            }
        }
        ++index;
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
    auto self = this;
    onTap(nodes::TaskDetailLayer::mask,
          [self] {
              auto keep = self->shared_from_this();
              self->removeFromParent(true);
          },
          {.clickSound = false});
}

}  // namespace korvane
