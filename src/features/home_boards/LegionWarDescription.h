#pragma once
// The three help texts of the castle and territory war, one per group of world districts, shown in the
// message box by the castle-war board. Each carries coloured segments and one link to the legion store's
// war-contribution exchange. They are built once, at first use, on copies of the language's own entries,
// so other screens showing the same texts see them unformatted.
#include <array>
#include <optional>

#include "engine/core/Value.h"
#include "src/core/app/CustomSTR.h"
#include "src/core/app/TextIds.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class LegionWarDescription {
public:
    static constexpr int kExchangePage = 3;  // the legion store's war-contribution exchange
    static constexpr TextId kNoLegionText = txt::homeboards::JoinLegionUseLegion;

    // Entry 1 (corner districts), 2 (edge districts) or 3 (the centre); entry 3 for any other number.
    static const RichString& entry(int number);
    // The entry for the player's base in `district`: 4 or less gives 1, 8 or less 2, anything else 3.
    static int entryForDistrict(std::optional<int> district);
    // The district of the player's base; none without a record or off the map.
    static std::optional<int> baseDistrict();
    // Opens the message box ("Popup11") with the entry for `district` (the base's own when absent).
    static std::shared_ptr<ViewBase> show(std::optional<int> district = std::nullopt);
    // The message box itself, for the screen registry: {district} or {} for the base's own.
    static std::shared_ptr<ViewBase> makeBox(const engine::Value& args);
    // The link of every entry: the legion store on its exchange page, or a notice outside a legion.
    static void openExchange();
    // Forgets the built entries (tests, language change).
    static void reset();
};

}  // namespace korvane
