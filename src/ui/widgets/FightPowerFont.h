#pragma once
// The large combat-power number of the power pop-up: image-font digits that count toward a new value,
// with the signed change beside it, fading out.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace korvane {

class FightPowerFont : public engine::Node {
public:
    static constexpr float kCount = 1.0f;  // the count's length, after a first wait of as long
    static std::shared_ptr<FightPowerFont> create();
    FightPowerFont();

    void setPower(std::int64_t value);
    void changeTo(std::int64_t newValue, std::int64_t change);

    std::int64_t shown() const { return shown_; }
    std::int64_t newValue() const { return newValue_; }
    const std::vector<std::shared_ptr<engine::Label>>& labChanges() const { return labChanges_; }
    engine::Label& number() const { return *number_; }
    void update(float dt) override;

private:
    void show(std::int64_t value);

    std::shared_ptr<engine::Label> number_;
    std::int64_t oldValue_ = 0, newValue_ = 0, shown_ = 0, from_ = 0;
    float clock_ = 0;
    bool counting_ = false, changed_ = false;
    std::vector<std::shared_ptr<engine::Label>> labChanges_;
};

}  // namespace korvane
