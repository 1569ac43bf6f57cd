/*
 * Joins the shop table with the item table into one sorted entry list per page, then shows one
 * page at a time. The constructor does all the joining and sorting, since rows later refer to
 * their entry only by page and position. switchToPage() shows a page's panel, records its name and
 * builds its rows on the first visit. A tap on a row goes through tapRow(), which finds the entry
 * again and hands it to the item card or the buy dialog.
 */
#include "src/features/shop/ShopLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/data/GConfig.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/ShopLayer.h"

namespace korvane {
namespace {

using engine::Value;
namespace ui = engine::ui;

// One page: the panel node shown for it, the tab button that selects it and the text id of the
// tab's title.
struct Page {
    const char* panel;
    const char* tab;
    int text;
};
// The order is fixed by the data: entry 0 is the page whose rows have pageType 1, and so on up to
// 4. Page numbers are 1-based throughout, so each lookup here subtracts 1. switchToPage() repeats
// the tab names and must follow a rename.
constexpr std::array<Page, ShopLayer::kPages> kPagesTable{{{"pResource", "btnResource", 9429},
                                                           {"pBuffer", "btnBuffer", txt::homelayer::Items},
                                                           {"pGrow", "btnGrow", txt::shop::Growth},
                                                           {"pSpecial", "btnSpecial", txt::shop::Special}}};
constexpr TextId kShopTitleText = txt::shop::Shop, kBuyText = txt::shop::Buy;
constexpr float kRowWidth = 624, kShopRowHeight = 170, kShopDescWidth = 330, kDescHeight = 90, kIconSize = 90;

// With the default anchor the position is the middle of the text's left edge, so texts of
// different lengths line up on the left.
std::shared_ptr<ui::Text> label(const std::string& text, float size, engine::Vec2 pos,
                                engine::Vec2 anchor = {0, 0.5f}) {
    auto t = ui::Text::create(text, "", size);
    t->setAnchorPoint(anchor);
    t->setPosition(pos.x, pos.y);
    return t;
}

// The name is that of a sprite frame, not of an image file.
std::shared_ptr<ui::ImageView> frameImage(const std::string& name, engine::Vec2 pos) {
    auto i = ui::ImageView::create(name, ui::ImageSource::Frame);
    i->setPosition(pos.x, pos.y);
    return i;
}

}  // namespace

ShopLayer::ShopLayer(const Value&) : ViewBase("ShopLayer.csb") {
    if (auto t = child<ui::Text>(nodes::ShopLayer::labTitle)) t->setString(TT(kShopTitleText).text());
    for (const auto& p : kPagesTable)
        if (auto b = child<ui::Button>(p.tab)) b->setTitleText(TT(p.text).text());
    onTap(nodes::ShopLayer::btnClose, [this] { close(); });
    onTap(nodes::ShopLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::ShopLayer::btnTitle);
        // The title button closes the shop too, but only when titleTapCloses() accepts the tap.
        if (title && titleTapCloses(*title)) close();
    });
    for (int k = 1; k <= kPages; ++k)
        onTap(NodeName{"ShopLayer", kPagesTable[static_cast<std::size_t>(k - 1)].tab}, [this, k] { switchToPage(k); });

    // Page assembly: the gold rows of pages 1 to 4 in table order, each joined with its item (the last
    // matching item row wins), then sorted by shop id.
    const auto& shop = GCfg("shopConfig");
    // Both tables are read by position, which starts at 1, and a position without a row is
    // skipped.
    const auto& items = GCfg("ItemConfig");
    for (std::size_t i = 1; i <= shop.size(); ++i) {
        const auto* row = shop.byPosition(i);
        if (!row) continue;
        const std::int64_t page = shop::number(*row, "pageType");
        // Rows with another pageType are left out; this check also keeps the index into entries_
        // in range.
        if (page < 1 || page > kPages) continue;
        Value entry = Value::fromJson(*row);
        const nlohmann::json* item = nullptr;
        // The scan has no early exit, which is what lets the last match win. Each shop row walks
        // the whole item table, so the cost is the product of the two sizes, paid once when the
        // shop is created.
        for (std::size_t j = 1; j <= items.size(); ++j)
            if (const auto* it = items.byPosition(j); it && shop::number(*it, "Id") == shop::number(*row, "itemId"))
                item = it;
        // A row without its item is logged but still listed, with only the fields of its own shop
        // row.
        if (!item) {
            engine::log().warn("ShopLayer: shop row {} sells item {} without an ItemConfig row",
                               shop::number(*row, "refId"), shop::number(*row, "itemId"));
        } else {
            // This one quality number decides the frame, the name's colour and the glow type. A
            // quality without a colour becomes white, and one without a frame gives an empty name,
            // for which makeRow() draws gWhite.png.
            const std::int64_t q = shop::number(*item, "iconbg");
            const Rgb c = UtilTools::TankQuality(q).value_or(UtilTools::ColorConfig::WHITE);
            entry["iconBg"] = Value(std::string(UtilTools::ItemBg(q).value_or("")));
            // Red, green and blue in that order; the rows here and the buy dialog both read the
            // list by index.
            entry["color"] = Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)});
            entry["etype"] = Value(q);
            entry["isEffect"] = Value(shop::number(*item, "isEffect"));
            entry["desc"] = Value(shop::text(*item, "desc"));
            entry["icon"] = Value(shop::text(*item, "icon"));
            entry["itemName"] = Value(shop::text(*item, "name"));
        }
        entries_[static_cast<std::size_t>(page - 1)].push_back(std::move(entry));
    }
    // The sort is stable, so rows with equal ids keep their table order. It has to come before any
    // row is built, because a row remembers its entry's position in this list.
    for (auto& list : entries_)
        std::stable_sort(list.begin(), list.end(),
                         [](const Value& a, const Value& b) { return a["refId"].asInt() < b["refId"].asInt(); });
    for (int n = 1; n <= kPages; ++n)
        if (auto l = list(n)) l->setItemsMargin(6);
    // Comes last, as it builds the first page's rows from the finished lists.
    switchToPage(1);
}

std::shared_ptr<ui::ListView> ShopLayer::list(int n) const {
    if (n < 1 || n > kPages) return nullptr;
    // The four lists share one node name, so the search starts at the page's own panel. The result
    // is null for a page out of range, a missing panel or a node that is not a list view.
    auto panel = child(kPagesTable[static_cast<std::size_t>(n - 1)].panel);
    return panel ? std::dynamic_pointer_cast<ui::ListView>(viewnodes::under(*panel, nodes::ShopLayer::listView))
                 : nullptr;
}

void ShopLayer::switchToPage(int n) {
    if (n < 1 || n > kPages) {
        engine::log().warn("ShopLayer: no page {}", n);
        return;
    }
    // Only the tabs present in the layout are handed to the switch helper.
    std::vector<ui::Button*> tabs;
    for (const auto& p : kPagesTable)
        if (auto b = child<ui::Button>(p.tab)) tabs.push_back(b.get());
    for (int k = 1; k <= kPages; ++k)
        if (auto panel = child(kPagesTable[static_cast<std::size_t>(k - 1)].panel)) panel->setVisible(k == n);
    const Page& page = kPagesTable[static_cast<std::size_t>(n - 1)];
    // tapRow() compares this name with the table to tell which page is on screen.
    pageName_ = page.panel;
    if (auto tab = child<ui::Button>(page.tab))
        ViewsHelper::labelBtnSwitch(*tab, tabs, {}, {"btnResource", "btnBuffer", "btnGrow", "btnSpecial"});
    // Rows are built on the first visit and kept, so coming back to a page costs nothing. A page
    // without entries passes this test each time, but then adds no rows.
    if (auto l = list(n); l && l->getItems().empty()) buildRows(n);
}

void ShopLayer::buildRows(int n) {
    auto l = list(n);
    if (!l) return;
    const auto& entries = entries_[static_cast<std::size_t>(n - 1)];
    // Rows are appended, so calling this on a filled list would double them; the caller checks
    // that it is empty. The index passed on is 0-based, unlike the page number.
    for (std::size_t i = 0; i < entries.size(); ++i) l->pushBackCustomItem(makeRow(n, static_cast<int>(i), entries[i]));
}

// An entry's row: its framed icon, name and description, its price (and the price it was) and the buy button.
std::shared_ptr<ui::Widget> ShopLayer::makeRow(int n, int position, const Value& e) {
    auto row = ui::Layout::create();
    row->setContentSize({kRowWidth, kShopRowHeight});
    row->setBackgroundImage("panel3.png");
    row->setBackgroundImageScale9Enabled(true);

    // The plain white frame stands in when the entry has no frame name.
    auto bg = frameImage(e["iconBg"].isText() && !e["iconBg"].asText().empty() ? e["iconBg"].asText() : "gWhite.png",
                         {80, kShopRowHeight / 2});
    row->addChild(bg);
    if (e["isEffect"].asInt() != 0) UtilTools::addEffectByType(static_cast<int>(e["etype"].asInt()), bg);
    const std::string icon = e["icon"].asText();
    // An icon counts as known only if its frame is already in the sprite frame cache; otherwise
    // the row shows a white square with a caption.
    const bool known = !icon.empty() && engine::SpriteFrameCache::instance().getSpriteFrameByName(icon);
    bg->setContentSize({kIconSize, kIconSize});
    auto image = frameImage(known ? icon : "gWhite.png", {80, kShopRowHeight / 2});
    image->setContentSize({kIconSize, kIconSize});
    image->setName("imageItem");
    image->setTag(position);
    if (!known) {
        // Centred by the image's size, which is why that is set first: 90 by 90 puts the caption
        // at 45, 45.
        auto caption = label("no img", 18, {image->getContentSize().width / 2, image->getContentSize().height / 2},
                             {0.5f, 0.5f});
        caption->setTextColor({0, 0, 0, 255});
        image->addChild(caption);
    }
    // The handler keeps the page and position instead of the entry, and tapRow() checks both
    // before use.
    korvane::onTap(*image, [this, n, position] { tapRow(n, position, true); });
    row->addChild(image);

    auto name = label(e["itemName"].asText(), 26, {150, kShopRowHeight - 30});
    name->setName("labName");
    if (e["color"].isList() && e["color"].asList().size() >= 3) {
        const auto& c = e["color"].asList();
        name->setTextColor({static_cast<std::uint8_t>(c[0].asInt()), static_cast<std::uint8_t>(c[1].asInt()),
                            static_cast<std::uint8_t>(c[2].asInt()), 255});
    }
    row->addChild(name);
    auto bar = ui::ImageView::create("bar2.png");
    bar->setPosition(150 + kShopDescWidth / 2, kShopRowHeight - 52);
    row->addChild(bar);
    // Anchored at its top left, so the text grows downwards: the top is at 170 - 62 = 108, and the
    // 90 height limit leaves 18 below it.
    auto desc = label("", 20, {150, kShopRowHeight - 62}, {0, 1});
    desc->setName("labDesc");
    shop::showFitted(*desc, e["desc"].asText(), kShopDescWidth, kDescHeight);
    row->addChild(desc);

    const std::int64_t price = e["price"].asInt(), original = e["originalPrice"].asInt();
    auto coin = frameImage("goldcoin.png", {510, 120});
    row->addChild(coin);
    auto priceLabel = label(std::to_string(price), 24, {532, 120});
    priceLabel->setName("labPrice");
    row->addChild(priceLabel);
    // With an earlier price the two are stacked: the current one moves from 120 down to 104 and
    // the old one goes above it at 140, in grey and struck through. At 0 or less there is a single
    // price at 120.
    if (original > 0) {
        coin->setPositionY(104);
        priceLabel->setPositionY(104);
        row->addChild(frameImage("goldcoin.png", {510, 140}));
        auto was = label(std::to_string(original), 22, {532, 140});
        was->setName("labOriginal");
        was->setTextColor({200, 200, 200, 255});
        row->addChild(was);
        auto line = UtilTools::getUnderLine(CLR::RED, 120, 2);
        line->setPosition(548, 140);
        line->setName("strike");
        row->addChild(line);
    }
    auto buy = ui::Button::create("button9.png", "", "", ui::ImageSource::Frame);
    buy->setScale9Enabled(true);
    buy->setContentSize({150, 70});
    buy->setTitleText(TT(kBuyText).text());
    buy->setTitleFontSize(26);
    buy->setName("btnBuy");
    buy->setTag(position);
    buy->setPosition(540, 50);
    // Same path as the icon; the last argument selects the buy dialog instead of the item card.
    korvane::onTap(*buy, [this, n, position] { tapRow(n, position, false); });
    row->addChild(buy);
    return row;
}

void ShopLayer::tapRow(int n, int position, bool icon) {
    // The entry of the page shown, by the row's position.
    int shown = 1;
    // Turns the panel name back into a page number. A tap from a row of any other page is dropped.
    for (int k = 1; k <= kPages; ++k)
        if (pageName_ == kPagesTable[static_cast<std::size_t>(k - 1)].panel) shown = k;
    if (shown != n) return;
    auto& list = entries_[static_cast<std::size_t>(n - 1)];
    // Guards the index, since the position comes from the row and not from the list.
    if (position < 0 || position >= static_cast<int>(list.size())) return;
    Value& entry = list[static_cast<std::size_t>(position)];
    if (icon) {
        // The card gets a count of 1, for a single item. The entry is a reference into the page's
        // list, so the count stays there; the buy dialog takes its own from the slider.
        entry["count"] = Value(1);
        LayerManager::createModal("NoticeLayer", Value::record({{"Info", entry}}));
    } else {
        LayerManager::createModal("BuyLayer", Value::record({{"Info", entry}}));
    }
}

void ShopLayer::close() { LayerManager::removeLayer("ShopLayer"); }

}  // namespace korvane
