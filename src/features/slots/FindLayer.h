#pragma once
// Treasure search: two pages ("normal" and "expert") of nine closed boxes. A search is paid with free draws
// while they last, else with gold; the server picks the tapped box's reward, the client turns the other eight
// over to show decoys from the same page's rows, and the won reward flies out to a reward panel.
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/features/slots/FindLayerRules.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class StyledRichText;

class FindLayer : public ViewBase {
public:
    // The argument is not read.
    explicit FindLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    struct Box {
        std::shared_ptr<engine::ui::Button> button;
        std::shared_ptr<engine::ui::ImageView> icon, frame;
        const nlohmann::json* data = nullptr;
        std::optional<Treasure::Reward> info;
    };
    struct Page {
        engine::NodePtr root, board, cover;
        std::shared_ptr<engine::ui::Button> find;
        std::shared_ptr<StyledRichText> freeLine;
        std::array<Box, Treasure::kBoxes> boxes;
    };
    const std::string& pageType() const { return pageType_; }
    int drawType() const { return drawType_; }
    int useGold() const { return useGold_; }
    const Page& page(int type) const { return pages_[static_cast<std::size_t>(type - 1)]; }

    void tapSearch(int type);
    void tapBox(int type, int box);
    void tapTab(int type);
    void confirmReward();
    void receiveItem(int rowId);

private:
    void buildPage(int type);
    void changeBtnDisplay();
    void showGold();
    void changeUIByValue(int rowId);
    void setItemsByInfo(Page& page, float tankScale, float plainScale);
    void setItemInfo(const Treasure::Reward& reward);
    void itemAction(Page& page, const Treasure::Reward& reward);
    void sendDraw(int box);
    void enableTabs(bool on);
    void onDrawResult(EventDispatcher&, const EventDispatcher::Args& args);
    int visibleType() const { return pageType_ == "expert" ? Treasure::kExpert : Treasure::kNormal; }
    Page& pageOf(int type) { return pages_[static_cast<std::size_t>(type - 1)]; }

    std::array<Page, 2> pages_;
    std::string pageType_ = "normal";
    int drawType_ = Treasure::kNormal;
    int useGold_ = 0;
    int btnTag_ = 1;
    std::mt19937 decoyRandom_{std::random_device{}()};  // the decoys' own, never the shared generator
    Subscriptions events_;
};

}  // namespace korvane
