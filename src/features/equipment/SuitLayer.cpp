/*
 * Fills a small information screen once, in its constructor. The suit at the given position is
 * looked up for the player and kept in suit_, the blue and purple lines show its piece counts, and
 * a third line shows the formed suit or says there is none. The labels are then lined up from
 * their final texts, and a touch on the panel closes the screen.
 */
#include "src/features/equipment/SuitLayer.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/core/model/Player.h"
#include "src/ui/layout_nodes/SuitLayer.h"

namespace korvane {
namespace {

constexpr TextId kSuitTitleText = txt::equipment::Suits, kListText = txt::equipment::SuitsForm,
                 kLineText = txt::equipment::SixPieces, kBlueListName = txt::equipment::Blue,
                 kPurpleListName = txt::equipment::Purple, kBlueBonus = txt::equipment::Values5,
                 kPurpleBonus = txt::equipment::Values10, kPurpleName = txt::equipment::PurpleSuit,
                 kBlueName = txt::equipment::BlueSuit, kNoSuitText = txt::generals::NoneText;
// Endings of the label names in a line, in the order they stand; the layout loop places each label
// by the one before it.
constexpr const char* kParts[] = {"1", "Name", "Bonus", "Count", "Total"};

}  // namespace

SuitLayer::SuitLayer(const engine::Value& args) : ViewClass("SuitLayer") {
    const int posId = args.isRecord() ? static_cast<int>(args["posId"].asInt()) : 0;
    // A bad position is only logged, and the lookup below still runs with it. Arguments that are
    // not a record count as position 0.
    if (!EquipRules::validPosition(posId)) engine::log().warn("SuitLayer: position {} is not 1 to 6", posId);
    suit_ = EquipRules::suitAt(Player::instance(), posId);
    auto text = [this](const std::string& name) { return child<engine::ui::Text>(name); };
    // Label names are put together at run time, so one the layout lacks is passed over.
    auto set = [&](const std::string& name, const std::string& value) {
        if (auto t = text(name)) t->setString(value);
    };
    set("labTitle", TT(kSuitTitleText).text());
    set("labList", TT(kListText).text());
    // Fills one line by its prefix: "Pur" reaches labPur1, labPurName, labPurBonus and
    // labPurCount.
    auto line = [&](const std::string& prefix, int name, int bonus, int count) {
        set("lab" + prefix + "1", TT(kLineText).text());
        set("lab" + prefix + "Name", TT(name).text());
        set("lab" + prefix + "Bonus", TT(bonus).text());
        set("lab" + prefix + "Count", std::to_string(count));
    };
    line("Blue", kBlueListName, kBlueBonus, suit_.blue);
    line("Pur", kPurpleListName, kPurpleBonus, suit_.purple);
    if (suit_.quality == EquipRules::kPurple || suit_.quality == EquipRules::kBlue) {
        const bool purple = suit_.quality == EquipRules::kPurple;
        // A formed suit shows kPositions as its count rather than one of the two counters.
        line("Have", purple ? kPurpleName : kBlueName, purple ? kPurpleBonus : kBlueBonus, EquipRules::kPositions);
        if (auto t = text("labHaveName")) t->setTextColor(EquipView::color4(purple ? CLR::PURPLE : CLR::BLUE));
    } else {
        set("labHave1", TT(kNoSuitText).text());
        // Without a suit, labHave1 carries the message alone and the rest of its line is hidden.
        for (const char* part : kParts)
            if (std::string(part) != "1")
                if (auto t = text(std::string("labHave") + part)) t->setVisible(false);
    }
    // Each line's labels follow one another, 2 apart.
    for (const char* prefix : {"Blue", "Pur", "Have"})
        for (std::size_t k = 1; k < std::size(kParts); ++k) {
            // Runs after all texts are set and from left to right, since each label is placed by
            // its neighbour: labBlueName by labBlue1, then labBlueBonus by labBlueName.
            auto a = child(std::string("lab") + prefix + kParts[k - 1]);
            auto b = child(std::string("lab") + prefix + kParts[k]);
            if (a && b) UtilTools::resetLabelPos(a, b);
        }
    if (auto panel = child<engine::ui::Widget>(nodes::SuitLayer::Panel_1))
        panel->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::Ended && type != engine::ui::TouchEventType::Cancelled) return;
            // Removal may drop the last other reference to the screen, and with it this listener,
            // so self keeps both alive until the handler returns.
            auto self = shared_from_this();
            removeFromParent(true);
        });
}

}  // namespace korvane
