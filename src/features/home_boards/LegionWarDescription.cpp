/*
 * Builds the castle-war help texts as coloured, linked rich strings and puts the one that fits a
 * district into a message box. show() makes the box through makeBox(), which takes the district
 * from its arguments or from the player's base, maps it to an entry number and fetches that entry
 * from one shared set. The set is filled by the first entry() call and lives until reset(), so a
 * reference returned by entry() must not be kept across a reset.
 */
#include "src/features/home_boards/LegionWarDescription.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/home_boards/PagedScreen.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewHooks.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/core/tools/ProcessReset.h"

namespace korvane {
namespace {

[[maybe_unused]] const bool registered = registerReset(ResetLayer::Features, 10, "GuildWarDescription",
                                                       [] { LegionWarDescription::reset(); });

constexpr TextId kCornerText = txt::rich::CornerDistrictRules, kEdgeText = txt::rich::BorderDistrictRules,
                 kLevyText = txt::rich::CastleLevyRule, kCentreText = txt::rich::CentralDistrictRules;
constexpr int kTokenItem = 99031, kSealItem = 99032;

// The colour follows from the iconbg of the item's row. An item without a row gives no colour
// instead of a default, and the empty value still takes its place in the colour list, so the
// colours after it keep their positions.
std::optional<Rgb> itemQualityColor(int itemId) {
    const auto* row = tableRows<ItemConfigRow>().byKey(std::int64_t{itemId});
    if (!row) {
        engine::log().warn("castle-war help: item {} has no quality", itemId);
        return std::nullopt;
    }
    return UtilTools::TankQuality(row->iconbg);
}

void append(RichString& to, const RichString& from) {
    to.items().insert(to.items().end(), from.items().begin(), from.items().end());
}

using Entries = std::array<RichString, 3>;

// Null means not built yet. reset() goes back to that state, and the next entry() builds again
// from the texts that TT gives then.
std::unique_ptr<Entries>& built() {
    static std::unique_ptr<Entries> entries;
    return entries;
}

// Built on copies: the table's own entries stay as they are for every other screen.
Entries build() {
    namespace C = CLR;
    const auto link = [] { LegionWarDescription::openExchange(); };
    RichString levy = _STR(TT(kLevyText)).formatColor({C::RED});
    Entries e;
    e[0] = _STR(TT(kCornerText))
               .formatColor({C::RED, C::GREEN, C::GREEN, C::GREEN, C::RED, C::GOLDEN, C::RED, C::RED, C::RED})
               .formatFunction({link});
    e[1] = _STR(TT(kEdgeText))
               .formatColor({C::RED, C::GREEN, C::GREEN, C::GREEN, C::GREEN, C::RED, C::GOLDEN, C::RED, C::RED, C::RED})
               .formatFunction({link});
    e[2] = _STR(TT(kCentreText))
               .formatColor({C::RED, C::GREEN, C::RED, C::RED, C::RED, C::RED, C::GOLDEN, itemQualityColor(kTokenItem),
                             itemQualityColor(kSealItem), C::RED, C::RED, C::RED})
               .formatFunction({link});
    // The levy rule closes the first two entries, while the centre entry goes without it. It is
    // formatted once and its segments are copied into both.
    append(e[1], levy);
    append(e[0], levy);
    return e;
}

}  // namespace

const RichString& LegionWarDescription::entry(int number) {
    auto& entries = built();
    if (!entries) entries = std::make_unique<Entries>(build());
    // Numbers count from 1: 1 gives slot 0 and 2 gives slot 1, while 0, -1 or 7 fall to slot 2, so
    // the index stays inside the array.
    const std::size_t at = number >= 1 && number <= 3 ? static_cast<std::size_t>(number - 1) : 2;
    return (*entries)[at];
}

// District 4 gives entry 1, 5 gives 2 and 9 gives 3. The tests must run in this order, since a
// district of 4 or less would pass the second one too.
int LegionWarDescription::entryForDistrict(std::optional<int> district) {
    if (district && *district <= 4) return 1;
    if (district && *district <= 8) return 2;
    return 3;
}

std::optional<int> LegionWarDescription::baseDistrict() {
    const auto& info = Player::instance().charInfo;
    if (!info) return std::nullopt;
    return UtilTools::getPositionDistrictId(info->basex(), info->basey());
}

std::shared_ptr<ViewBase> LegionWarDescription::makeBox(const engine::Value& args) {
    std::optional<int> district;
    if (args.has("district")) district = static_cast<int>(args["district"].asInt());
    else district = baseDistrict();
    MessageBox::Params params;
    params.entry = TextEntry(entry(entryForDistrict(district)).items());
    return MessageBox::create(std::move(params));
}

std::shared_ptr<ViewBase> LegionWarDescription::show(std::optional<int> district) {
    auto box = makeBox(district ? engine::Value::record({{"district", engine::Value(*district)}}) : engine::Value());
    // As the registry shows its popups: named, on the scene view, and the little helper told.
    box->setName("Popup11");
    engine::NodePtr parent = LayerManager::getCurrentScene();
    // Without a current scene view the box hangs on the running scene; with neither, it is
    // returned without a parent.
    engine::Node* at = parent ? parent.get() : engine::Director::instance().getRunningScene();
    if (at) at->addChild(box, LayerManager::kModalZOrder);
    ViewHooks::instance().nextHelperStep();
    return box;
}

void LegionWarDescription::openExchange() {
    const auto& info = Player::instance().charInfo;
    // The record is read at the tap and not when the texts were built, so the cached link still
    // fits a player who joined or left a legion in between.
    if (info && info->guildid() > 0) {
        openOnPage("LegoinStoreLayer", kExchangePage);
        return;
    }
    LayerManager::createNotice({TT(kNoLegionText)});
}

void LegionWarDescription::reset() { built().reset(); }

}  // namespace korvane
