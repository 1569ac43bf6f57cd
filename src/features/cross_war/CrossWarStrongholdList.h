#pragma once
// The war map's legion score list: one row per legion holding forts, with its colour and score. It only shows
// what the map view hands it (ordered rows, colours already chosen); the map view places, shows and hides it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/ui/widgets/CustomListView.h"

namespace korvane {

class CrossWarStrongholdList : public engine::ui::Layout {
public:
    static constexpr float kWidth = 230, kRowHeight = 50, kTitleHeight = 40;
    static constexpr float kFreeHeight = 500;  // the panel is this much shorter than the visible screen
    static constexpr TextId kTitleText = txt::crosswardata::LegionScores, kRowText = txt::crosswardata::S;

    struct Entry {
        std::int64_t guildid = 0;
        std::uint32_t color = 0;  // 0xRRGGBB
        int serverid = 0;
        std::string guildname;  // may be empty: the legion id is shown
        int score = 0;
    };

    CrossWarStrongholdList();
    // The empty panel, sized to the visible screen (anchored at its top centre).
    static std::shared_ptr<CrossWarStrongholdList> create();

    // Shows exactly these entries, one row each, in the given order.
    void refreshList(const std::vector<Entry>& entries);

    // The text a row shows for an entry.
    static std::string rowText(const Entry& entry);
    static engine::Value toValue(const Entry& entry);

    CustomListView& list() { return *list_; }
    engine::ui::Text& title() { return *title_; }

private:
    void build(float height);
    static void initRow(engine::ui::Widget& row, const engine::Value& data);

    std::shared_ptr<CustomListView> list_;
    std::shared_ptr<engine::ui::Text> title_;
};

}  // namespace korvane
