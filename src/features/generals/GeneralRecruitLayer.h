#pragma once
// Recruiting one or five generals for gold or diamond, priced by today's draws; the drawn cards are shown on
// a result panel ("RecruitResult") that turns them face up and offers to draw as many again. Generals of the
// recruit parade cross the screen meanwhile.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/features/generals/GeneralView.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/EventDispatcher.h"
#include "src/core/event/Subscriptions.h"

namespace korvane::generals {

class GeneralRecruitLayer;

// The result panel: up to five card faces, the cost of drawing as many again, quit and go on.
class DrawGeneralsShowLayer : public engine::ui::Layout {
public:
    static constexpr std::size_t kCards = 5;
    static constexpr float kGoOnDelay = 0.7f;

    explicit DrawGeneralsShowLayer(GeneralRecruitLayer& owner);
    void build();
    // Shows the drawn generals; counts other than 1 and 5 show the first five at most, in the five-card places.
    void showGenerals(const std::vector<std::int64_t>& staticIds);
    int shownCount() const { return count_; }
    const std::array<std::shared_ptr<GeneralView>, kCards>& cards() const { return cards_; }
    std::shared_ptr<engine::ui::Button> goOnButton() const { return goOn_; }
    std::shared_ptr<engine::ui::Text> costLabel() const { return cost_; }
    void tapGoOn();

private:
    GeneralRecruitLayer& owner_;
    int count_ = 0;
    std::array<std::shared_ptr<GeneralView>, kCards> cards_;
    std::shared_ptr<engine::ui::Button> quit_, goOn_;
    std::shared_ptr<engine::ui::Text> cost_;
    std::shared_ptr<engine::ui::ImageView> costIcon_;
};

class GeneralRecruitLayer : public ViewClass<ViewBase> {
public:
    static constexpr int kGold = 1, kDiamond = 2;
    static constexpr std::array<std::int64_t, 5> kParade{500001, 500002, 500003, 500004, 500005};

    explicit GeneralRecruitLayer(const engine::Value& args = {});
    ~GeneralRecruitLayer() override;

    void onEnter() override;
    void onExit() override;

    void recruit(int count);
    void guideSetCheckBox2();
    int payType() const { return payType_; }
    // Gold for one, gold for five, diamond for one, diamond for five.
    bool enough(int payType, int count) const;
    std::int64_t price(int payType, int count) const;
    std::shared_ptr<DrawGeneralsShowLayer> result() const { return result_; }
    // The parade's generals so far, in order.
    const std::vector<std::int64_t>& paraded() const { return paraded_; }
    void tickParade();

private:
    void refreshPrices();
    void refreshGoldMarks();
    void refreshDiamondMarks();
    void colourMarks();
    void setPayType(int type);
    void onBox(engine::ui::CheckBox* box, bool diamond);
    void onDrawn(EventDispatcher&, const EventDispatcher::Args& a);
    void onGold(EventDispatcher&, const EventDispatcher::Args&) { refreshGoldMarks(); }
    void onResources(EventDispatcher&, const EventDispatcher::Args&) { refreshDiamondMarks(); }

    int payType_ = kGold;
    std::array<bool, 4> marks_{};
    std::shared_ptr<DrawGeneralsShowLayer> result_;
    std::optional<std::int64_t> lastParade_;
    std::vector<std::int64_t> paraded_;
    bool asleep_ = false;
    Subscriptions events_;
};

}  // namespace korvane::generals
