/*
 * Collects the bonuses that apply to the player's base and lays them out as one list item each.
 * buffRows reads the shared player model and the current world layer and returns plain rows, the
 * super castle's first; the constructor stores them and fills a clone of the layout's own row for
 * each. Nothing here listens for later changes, so the popup shows the state at the moment it was
 * made.
 */
#include "src/features/world_map/PopupSuperCastleIncrease.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/world/WorldLayer.h"
#include "src/core/model/Player.h"
#include "src/ui/ViewNodes.h"
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/PopupSuperCastleIncrease.h"

namespace korvane {
namespace {

constexpr TextId kPopupSuperCastleIncreaseTitleText = txt::worldmap::CastleBonuses, kFromText = txt::worldmap::From,
                 kNoSourceText = txt::homeboards::SuperCastleWar;
constexpr float kPopupSuperCastleIncreaseDescWidth = 350, kFromWidth = 430, kDescFontSize = 20;

// Ties a bonus column of the castle row to its icon and text, so that one loop can read the
// columns through the member pointer. The order of the table below is the order of the rows on
// screen.
struct Rate {
    double CastleLocationRow::*column;
    const char* icon;
    int textId;
};
constexpr std::array<Rate, 5> kRates{{{&CastleLocationRow::productionSpeed, "kuangjingshengji.png", 10079},
                                      {&CastleLocationRow::acquisitionSpeed, "quanmiankaicai.png", 10080},
                                      {&CastleLocationRow::shelterQuantity, "quanmiankaicai.png", 10081},
                                      {&CastleLocationRow::guardAttack, "shanghaiqianghua.png", 10082},
                                      {&CastleLocationRow::boomReduce, "fanrong.png", 10083}}};

using viewnodes::c4;

// Null when the row has no such child or the child is of another type, which is why the caller
// tests each part before filling it.
template <class T>
std::shared_ptr<T> inRow(const engine::NodePtr& row, const std::string& name) {
    return std::dynamic_pointer_cast<T>(row->findChildByName(name));
}

}  // namespace

std::vector<PopupSuperCastleIncrease::Row> PopupSuperCastleIncrease::buffRows() {
    std::vector<Row> rows;
    const auto& p = Player::instance();
    if (!p.charInfo) return rows;
    const auto& c = *p.charInfo;
    const int guildId = c.guildid();
    const auto& holders = p.mapEmpireNodeOccupiedInfo;
    // Holders are stored by castle id minus one, so castle 37 is at index 36 and the list needs at
    // least 37 entries. Guild id 0 is ruled out first, so that it can't match an entry of 0.
    if (guildId != 0 && holders && holders->size() >= kSuperCastleId && (*holders)[kSuperCastleId - 1] == guildId) {
        rows.push_back({"kuangjingshengji.png", TT(txt::worldmap::SuperCastleMinesYield).text(), std::nullopt});
        rows.push_back({"quanmiankaicai.png", TT(txt::worldmap::SuperCastleGatheringFaster).text(), std::nullopt});
        rows.push_back({"xingjun.png", TT(txt::worldmap::SuperCastleMarchesMove).text(), std::nullopt});
    }
    const auto& world = currentWorldLayer();
    const auto buffs = world ? world->getCastleBuff(guildId, c.basex(), c.basey()) : std::nullopt;
    if (buffs && !buffs->empty() && buffs->front()) {
        // The table's row wins; when the table gives none, the row is read from the buff's own
        // data.
        const auto* shipped = tableRows<CastleLocationRow>().of(buffs->front());
        const CastleLocationRow row = shipped ? *shipped : rowFromJson<CastleLocationRow>(*buffs->front());
        const std::string name = row.buffName;
        for (const auto& r : kRates) {
            // Columns hold fractions: 0.125 ends up as "12.5%" after the text, while zero or less
            // gives no row.
            const double v = row.*r.column;
            if (v <= 0) continue;
            // Shortest form of the per-cent value: 0.05 shows as 5, not 5.000000000000001.
            const double percent = std::round(v * 100 * 1e6) / 1e6;
            rows.push_back({r.icon, fmt::format("{}{}%", TT(r.textId).text(), percent), name});
        }
    }
    return rows;
}

PopupSuperCastleIncrease::PopupSuperCastleIncrease(const engine::Value&) : ViewClass("PopupSuperCastleIncrease") {
    if (auto title = child<engine::ui::Text>(nodes::PopupSuperCastleIncrease::labTitle))
        title->setString(TT(kPopupSuperCastleIncreaseTitleText).text());
    onTap(nodes::PopupSuperCastleIncrease::btnClose, [this] {
        auto self = shared_from_this();  // keeps the popup alive while it leaves
        removeFromParent();
    });
    auto list = child<engine::ui::ListView>(nodes::PopupSuperCastleIncrease::list);
    // The layout's first list item serves as the template for the rows. Title and close button are
    // set up before this check, so the popup can still be closed when the template is missing.
    if (!list || list->getItems().empty()) {
        engine::log().error("PopupSuperCastleIncrease.csb: no row model in \"list\"");
        return;
    }
    const auto model = list->getItems().front();
    list->removeAllItems();
    rows_ = buffRows();
    for (const auto& r : rows_) {
        auto item = model->cloneWidget();
        if (auto bg = inRow<engine::ui::ImageView>(item, "iconBg"))
            bg->loadTexture(std::string(UtilTools::ItemBg(1).value_or("gWhite.png")), engine::ui::ImageSource::Frame);
        if (auto icon = inRow<engine::ui::ImageView>(item, "icon"))
            icon->loadTexture(r.icon, engine::ui::ImageSource::Frame);
        if (auto desc = inRow<engine::ui::Text>(item, "labDesc")) {
            desc->setFontSize(kDescFontSize);
            desc->setTextAreaSize({kPopupSuperCastleIncreaseDescWidth, 0});
            desc->setString(r.description);
            desc->setTextColor(c4(UtilTools::TankQuality(1).value_or(CLR::WHITE)));
        }
        if (auto from = inRow<engine::ui::Text>(item, "labFrom")) {
            from->setString(r.source ? TT(kFromText).text() + ":" + *r.source : TT(kNoSourceText).text());
            from->setTextColor(c4(CLR::GOLDEN));
            // Measured after the text is set. Only texts that are too wide shrink: at 860 the
            // scale is 430 / 860 = 0.5.
            const float width = from->getContentSize().width;
            if (width > kFromWidth) from->setScale(kFromWidth / width);
        }
        list->pushBackCustomItem(item);
    }
}

}  // namespace korvane
