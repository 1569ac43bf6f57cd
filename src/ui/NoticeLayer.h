#pragma once
// The item card: quality frame, icon, name in its quality colour, an optional count and a description
// scaled to fit, for anything the player can own or win. The opener fills one display record; any tap
// on the card closes it.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class NoticeLayer : public ViewBase {
public:
    static constexpr float kDescWidth = 350;
    static constexpr float kDescHeight = 130;
    static constexpr float kNameWidth = 260;
    static constexpr float kGeneralCut = 90;

    // {Info = record}; a record without Info is taken as the record itself.
    explicit NoticeLayer(const engine::Value& args);

    struct FittedText {
        std::string text;
        float scale = 1;
    };
    // Wrapped to 350; taller than 130, scaled by sqrt(130 / height) and wrapped again to 350 / scale.
    static FittedText fitDescription(const std::string& desc, const std::function<float(const std::string&)>& heightOf);
    // The frame name by iconBg, iconbg, color (as a quality), ColorLvl; empty: the layout's frame stays.
    static std::string frameOf(const engine::Value& info);
    const engine::Value& info() const { return info_; }

private:
    engine::Value info_;
};

}  // namespace korvane
