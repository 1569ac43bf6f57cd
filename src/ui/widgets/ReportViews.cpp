/*
 * Helpers for report screens: picture names, strike order, grid layout, bar state, config lookups
 * and small widget changes. The config readers share fieldOf, and a missing row or field comes
 * back as an empty optional, which firstAttackOf turns into 0. gridHeight and gridCell belong
 * together, as the height from the first is what the second measures down from.
 */
#include "src/ui/widgets/ReportViews.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ShareTo.h"
#include "src/core/data/GConfig.h"

namespace korvane::ReportViews {

// Levels up to 20 give 0, 21 to 40 give 1, and 41 and above give 2.
int minePictureIndex(std::int64_t level) { return static_cast<int>(std::clamp<std::int64_t>((level - 1) / 20, 0, 2)); }

// Type 3 at level 25 gives "worldOil1.png"; a type outside 1 to 5 gives nothing.
std::optional<std::string> minePicture(std::int64_t nodeType, std::int64_t level) {
    static constexpr const char* kKinds[] = {"worldIron", "worldLead", "worldOil", "worldTitanium", "worldCrys"};
    if (nodeType < 1 || nodeType > 5) return std::nullopt;
    return std::string(kKinds[nodeType - 1]) + std::to_string(minePictureIndex(level)) + ".png";
}

std::int64_t firstAttackOf(const proto::GeneralCardProto* card) {
    if (!card) return 0;
    return rowNumber("GeneralConfig", card->staticid(), "FirstAttack").value_or(0);
}

// A tie goes to the attacker, also when both cards are missing and count as 0.
bool attackerStrikesFirst(const proto::GeneralCardProto* attacker, const proto::GeneralCardProto* defender) {
    return firstAttackOf(defender) <= firstAttackOf(attacker);
}

std::optional<std::string> generalName(const proto::GeneralCardProto* card) {
    if (!card) return std::nullopt;
    return rowText("GeneralConfig", card->staticid(), "name");
}

// Two cells to a row, rounded up: 5 cells need 3 rows.
float gridHeight(std::size_t cells, float rowHeight, float emptyHeight) {
    if (cells == 0) return emptyHeight;
    return static_cast<float>((cells + 1) / 2) * rowHeight;
}

// y is the cell's lower edge, counted up from the bottom. With height 300 and rows of 100, index 3
// is in the second row, right column, at y = 100.
engine::Vec2 gridCell(std::size_t index, float height, float rowHeight, float columnWidth) {
    const float row = static_cast<float>(index / 2 + 1);
    return {index % 2 == 0 ? 0.f : columnWidth, height - row * rowHeight};
}

Bar prosperityBar(double current, double total) {
    Bar bar;
    const double f = total > 0 ? current / total : 0;
    bar.fraction = static_cast<float>(std::clamp(f, 0.0, 1.0));
    // Above 0.3 the bar keeps its default image. 30 of 100 gets the Y image and 10 of 100 the R
    // image, as does a total of 0 or less.
    if (bar.fraction > 0.3f) return bar;
    bar.image = bar.fraction > 0.1f ? "t_TankBloodY.png" : "t_TankBloodR.png";
    return bar;
}

namespace {
// Returns a pointer into the table's row, not a copy. A missing row is logged, a missing field is
// not.
const nlohmann::json* fieldOf(const char* table, std::int64_t id, const char* field) {
    const auto* row = GCfg(table).byKey(id);
    if (!row) {
        engine::log().warn("report: {} has no row {}", table, id);
        return nullptr;
    }
    const auto it = row->find(field);
    return it == row->end() ? nullptr : &*it;
}
}  // namespace

std::optional<std::string> rowText(const char* table, std::int64_t id, const char* field) {
    const auto* v = fieldOf(table, id, field);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    // A number is turned into its JSON text, so 7 reads "7"; other types give nothing.
    if (v->is_number()) return v->dump();
    return std::nullopt;
}

std::optional<std::int64_t> rowNumber(const char* table, std::int64_t id, const char* field) {
    const auto* v = fieldOf(table, id, field);
    if (!v || !v->is_number()) return std::nullopt;
    // Fractions are cut towards zero, 2.9 to 2. A number stored as a string is not accepted.
    return static_cast<std::int64_t>(v->get<double>());
}

void greyButton(engine::ui::Button* button, const char* iconName) {
    if (!button) return;
    button->setEnabled(false);
    button->setBright(false);
    // The icon has its own bright state and is greyed separately; a missing child or one that is
    // no widget is passed over.
    if (auto icon = std::dynamic_pointer_cast<engine::ui::Widget>(button->getChildByName(iconName)))
        icon->setBright(false);
}

void setLabel(const engine::NodePtr& node, const std::string& text) {
    // A null node or one that is not a Text is left alone.
    if (auto t = std::dynamic_pointer_cast<engine::ui::Text>(node)) t->setString(text);
}

engine::NodePtr openShareMask(std::int64_t mailId, const std::string& text, ShareCalls calls) {
    const auto size = engine::Director::instance().getVisibleSize();
    return ShareTo::openMasked(
        LayerManager::kModalZOrder + 1,
        [&](ShareTo& popup) {
            popup.setPosition(size.width / 2, size.height / 2);
            popup.setSharedMail(mailId, text);
        },
        std::move(calls));
}

}  // namespace korvane::ReportViews
