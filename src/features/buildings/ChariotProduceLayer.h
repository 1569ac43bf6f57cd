#pragma once
// The tank count picker of the tank and refit factories: the tank's figures, the resources (and for a refit
// the source tanks) the chosen count needs against those at hand, and the order's time. It hands the count
// to its opener's callback and closes; the opener sends the order.
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/ui/Widgets.h"
#include "src/core/data/TableRows.h"
#include "src/features/buildings/ProductionRules.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class ChariotProduceLayer : public ViewBase {
public:
    // {tankName, perTime, tankImg, tankId, tankNum, color ([r, g, b]), callback, fromWhere ("refitLayer")}
    explicit ChariotProduceLayer(const engine::Value& args = {});

    int maxCount() const { return maxCount_; }
    int count() const { return proCount_; }
    int reqCount() const { return reqCount_; }
    bool noTouch() const { return noTouch_; }
    bool refitMode() const { return refit_; }
    void setCount(int count);       // as the minus and plus buttons do
    void sliderMoved(int percent);  // as a drag does
    void confirm();

private:
    void bindTaps();
    int readCost();
    void showTank(const engine::Value& args);
    void changeReqRes(int count);
    void refreshLabels();
    void addCellOfPro(const TankPropertyConfigRow* source);
    void mark(engine::Node& row, const std::string& nameLabel, const std::string& needLabel, const std::string& mark,
              bool met);
    engine::NodePtr at(const std::string& name) const;

    engine::Value args_;
    bool refit_ = false;
    production::Resources perTank_{};  // the build or refit row's cost of one tank
    int tankId_ = 0;
    double perTime_ = 0;
    int maxCount_ = 1, proCount_ = 1, reqCount_ = 0;
    bool noTouch_ = false;
    engine::NodePtr bg_, resRows_, sourceRow_;
    std::shared_ptr<engine::ui::Slider> slider_;
};

}  // namespace korvane
