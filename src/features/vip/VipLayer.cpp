/*
 * Shows the VIP progress header, a strip of level buttons, one privilege page per level and the
 * two gift boxes of the level on view. A button tap and a page turn both end in showLevel, which
 * builds the nearby pages, records the level in shown_ and redraws the boxes from it. A box opens
 * a popup whose button checks the conditions and sends the request. The server's answer then
 * redraws the boxes and closes the popup, so nothing is marked as taken on the client beforehand.
 * Server events are heard between onEnter and onExit.
 */
#include "src/features/vip/VipLayer.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextFormat.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/game_world/SharedAnimations.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/features/shop/ItemCells.h"
#include "src/ui/widgets/StyledRichText.h"
#include "src/core/config/GameSettings.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/ItemRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/VipLayer.h"

namespace korvane {
namespace {

namespace ui = engine::ui;
using engine::Value;
constexpr TextId kVipTitle = txt::shop::VIP, kPrivileges = txt::rich::VipPrivilegePages,
                 kPageTitle = txt::shop::VIPPrivileges, kDiscountName = txt::shop::VIPDiscountBox,
                 kFreeName = txt::shop::VIPFreeBox;
constexpr TextId kVipBuy = txt::shop::Buy, kVipBought = txt::shop::Bought, kTake = txt::task::Claim,
                 kTaken = txt::mail::Claimed;
constexpr TextId kGoldLow = txt::shop::NotEnoughGold3, kVipAsk = txt::shop::SpendGoldOnBox;
constexpr TextId kLevelLow = txt::shop::VIPLevelTooLow, kStorageFull = txt::equipment::EquipmentStorageFull,
                 kStorageFullSmall = txt::equipment::EquipmentStorageFullExpand;
constexpr int kLargestStorage = 500;
constexpr float kPageWidth = 620;

using viewnodes::under;

// header treats this value as a running total: a level spans from its own threshold to the next
// level's.
int threshold(int level) { return UtilTools::VIP::row(level).vipExp; }

// The key joins level and box kind: "3&1" is the discount box of VIP 3 and "3&0" its free box. The
// result is null when the table has no such row.
const VipGiftRow* giftRow(int level, bool discount) {
    return tableRows<VipGiftRow>().byKey(std::to_string(level) + "&" + (discount ? "1" : "0"));
}

// The player's data holds one list of levels for each box kind. Before that data has arrived a box
// counts as not taken.
bool taken(int level, bool discount) {
    const auto& c = Player::instance().charInfo;
    if (!c) return false;
    const auto& list = discount ? c->vip().discountgiftindex().values() : c->vip().freegiftindex().values();
    return std::find(list.begin(), list.end(), level) != list.end();
}

// The data row of a reward: its icon, quality and glow.
struct Look {
    std::string icon, name, desc;
    // A reward without a row keeps quality 1, for which shineOf has no animation.
    std::int64_t quality = 1;
    bool glow = false;
};
// The three tables name their quality column differently, so the column is picked along with the
// row. An unknown kind and a missing id end the same way: a warning and a Look with empty texts.
Look lookOfVip(const VipLayer::Reward& r) {
    Look l;
    const nlohmann::json* row = nullptr;
    const char* quality = "iconbg";
    if (r.kind == "item") {
        row = GCfg("ItemConfig").byKey(r.id);
    } else if (r.kind == "equip") {
        row = GCfg("equipsDataConfig").byKey(r.id);
        quality = "ColorLvl";
    } else if (r.kind == "tank") {
        row = GCfg("TankPropertyConfig").byKey(r.id);
        quality = "color";
    }
    if (!row) {
        engine::log().warn("VipLayer: no data row for reward {}:{}", r.kind, r.id);
        return l;
    }
    l.icon = shop::text(*row, "icon");
    l.name = shop::text(*row, "name");
    l.desc = shop::text(*row, "desc");
    l.quality = shop::number(*row, quality);
    l.glow = shop::number(*row, "isEffect") == 1;
    return l;
}

// The looping shine of a quality, an animation of the engine's cache.
const char* shineOf(std::int64_t colour) {
    // Only qualities 2 to 5 have an animation; the others give null, which showShine takes as no
    // shine.
    switch (colour) {
        case 2: return "greenShiningForever";
        case 3: return "blueShiningForever";
        case 4: return "purpleShiningForever";
        case 5: return "orangeShiningForever";
        default: return nullptr;
    }
}

// Puts the quality's shine, looping, over the frame's middle (none for a quality without one); an earlier
// shine goes. The main scene caches the animations; a VIP screen opened before it (or before the sheets were
// known) caches them itself.
void showShine(engine::Node& frame, std::int64_t colour, bool shines) {
    // The old shine goes before the early returns, so a box without a shine does not keep the one
    // of the level shown before.
    if (auto old = frame.getChildByName("shine")) old->removeFromParent();
    const char* name = shines ? shineOf(colour) : nullptr;
    if (!name) return;
    auto& cache = engine::AnimationCache::instance();
    // An entry without frames counts as missing too, since it can be cached before its sheets are
    // known. The animation is looked up again afterwards, and front() below needs at least one
    // frame.
    if (auto cached = cache.getAnimation(name); !cached || cached->frames.empty()) game_world::putSharedAnimations();
    const auto animation = cache.getAnimation(name);
    if (!animation || animation->frames.empty()) {
        engine::log().warn("VipLayer: no frames for the shine {}", name);
        return;
    }
    auto sprite = engine::Sprite::createWithSpriteFrame(animation->frames.front());
    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    sprite->setName("shine");
    sprite->setPosition(frame.getContentSize().width / 2, frame.getContentSize().height / 2);
    frame.addChild(sprite, 1);
}

// The list price struck through by a red line over the price and its coin.
void strike(engine::Node& panel) {
    // The price text has to be set first, because the line's length comes from the text's width.
    // The sums take the coin as anchored in its middle and the text at its left edge.
    auto show = under<ui::Text>(panel, nodes::VipLayer::labShow);
    auto coin = under<ui::Widget>(panel, nodes::VipLayer::imgCoin1);
    if (!show || !coin) return;
    // showBox draws the line anew for each level on the same panel, so without this the lines
    // would pile up.
    if (auto old = panel.findChildByName("strikeLine")) old->removeFromParent();
    const float left = coin->getPosition().x - coin->getContentSize().width / 2;
    const float right = show->getPosition().x + show->getContentSize().width;
    auto line = UtilTools::getUnderLine(CLR::RED, right - left + 6, 2);
    line->setName("strikeLine");
    line->setPosition((left + right) / 2, show->getPosition().y);
    panel.addChild(line, 5);
}

}  // namespace

// fill is the share of the way from this level's threshold to the next one's. With thresholds 100
// and 300 and 150 points it is 50 / 200 = 0.25, and the score reads "150/300". strip is the
// level's share of the top level, regardless of the points.
VipLayer::Header VipLayer::header(int level, std::int64_t exp) {
    level = std::clamp(level, 0, kTopLevel);
    Header h;
    h.level = "VIP" + std::to_string(level);
    h.strip = static_cast<float>(level) / kTopLevel;
    h.current = std::to_string(level);
    // The top level has no next threshold, so the bar is full, the score is set against the top
    // level's own threshold and next is not filled in.
    if (level >= kTopLevel) {
        h.fill = 1;
        h.score = std::to_string(exp) + "/" + std::to_string(threshold(kTopLevel));
        return h;
    }
    h.next = std::to_string(level + 1);
    const double from = threshold(level), to = threshold(level + 1);
    // Points outside the level's span, as when level and points do not match, are held at an empty
    // or a full bar.
    h.fill = static_cast<float>(std::clamp((static_cast<double>(exp) - from) / (to - from), 0.0, 1.0));
    h.score = std::to_string(exp) + "/" + std::to_string(threshold(level + 1));
    return h;
}

// "item:12:3,equip:7:1" gives 3 of item 12 and 1 of equip 7. A broken entry is logged and left out
// while the others are still read; a trailing comma counts as one broken, empty entry.
std::vector<VipLayer::Reward> VipLayer::rewardsOf(const std::string& text) {
    std::vector<Reward> out;
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string entry = text.substr(at, end - at);
        // The position moves on before the parsing, so an entry that throws cannot be read again
        // for ever.
        at = end + 1;
        const auto a = entry.find(':'), b = entry.rfind(':');
        try {
            // The first and the last ":" are the same when there is just one. The throw goes to
            // the same catch as a number that stoi or stoll cannot read or hold.
            if (a == std::string::npos || a == b) throw std::invalid_argument("no id and count");
            out.push_back(
                {entry.substr(0, a), std::stoi(entry.substr(a + 1, b - a - 1)), std::stoll(entry.substr(b + 1))});
        } catch (const std::exception&) {
            engine::log().warn("VipLayer: broken reward entry '{}'", entry);
        }
        if (end >= text.size()) break;
    }
    return out;
}

// Returns the text id of the first condition that fails, or 0 when the box may be taken. Level
// comes before gold and gold before storage, so a player who lacks several of them is told about
// the first. Without player data the level and the storage count as 0.
int VipLayer::refusal(int boxLevel, std::int64_t buyPrice, const std::vector<Reward>& rewards) {
    const auto& p = Player::instance();
    const auto& c = p.charInfo;
    if ((c ? c->vip().level() : 0) < boxLevel) return kLevelLow;
    if (PlayerRules::getGold(p) < buyPrice) return kGoldLow;
    std::int64_t pieces = 0;
    // Only equipment takes up storage, and by its count, not by its number of entries. With 98
    // owned and room for 100, two pieces pass and three are refused.
    for (const auto& r : rewards)
        if (r.kind == "equip") pieces += r.count;
    const std::int64_t owned = c ? c->equips().equips_size() : 0;
    const std::int64_t cap = c ? c->maxequipcount() : 0;
    // At the cap of 500 the plain storage message is used; below it, the one whose text id speaks
    // of expanding.
    if (owned + pieces > cap) return cap == kLargestStorage ? kStorageFull : kStorageFullSmall;
    return 0;
}

// p is the strip's scroll position in percent. An arrow is hidden within 5 percent of its own end
// and then fades in over the next 15: the left one has opacity 85 at 10 and 255 at 20, the right
// one the same at 90 and 80. Further away the opacity keeps the value Arrows starts with.
VipLayer::Arrows VipLayer::arrowsAt(int p) {
    Arrows a;
    a.left = p > 5;
    a.right = p < 95;
    if (p < 40) a.leftOpacity = std::clamp(255 * (p - 5) / 15, 0, 255);
    if (p > 60) a.rightOpacity = std::clamp(255 * (95 - p) / 15, 0, 255);
    return a;
}

// The inner container moves left, to a negative x, as the strip scrolls. At x -150 with 900 of
// content in a 600 wide view, 150 of 300 gives 50. Content that fits the view gives 0, which also
// avoids a division by zero; the 0.5 rounds to the nearest percent.
int VipLayer::scrollPercent(float innerX, float innerWidth, float viewWidth) {
    const float room = innerWidth - viewWidth;
    if (room <= 0) return 0;
    return static_cast<int>(std::floor(100 * -innerX / room + 0.5f));
}

void VipLayer::showArrows(int p) {
    const Arrows a = arrowsAt(p);
    if (auto l = child(nodes::VipLayer::btnLeft)) {
        l->setVisible(a.left);
        // The cast loses nothing, as arrowsAt clamps the opacity it computes to 0..255.
        l->setOpacity(static_cast<std::uint8_t>(a.leftOpacity));
    }
    if (auto r = child(nodes::VipLayer::btnRight)) {
        r->setVisible(a.right);
        r->setOpacity(static_cast<std::uint8_t>(a.rightOpacity));
    }
}

VipLayer::VipLayer(const Value&) : ViewClass("VipLayer") {
    if (auto t = child<ui::Text>(nodes::VipLayer::labTitle)) t->setString(TT(kVipTitle).text());
    onTap(nodes::VipLayer::btnClose, [this] { close(); });
    onTap(nodes::VipLayer::btnTitle, [this] {
        auto title = child<ui::Button>(nodes::VipLayer::btnTitle);
        if (title && titleTapCloses(*title)) close();
    });
    onTap(nodes::VipLayer::btnRight, [this] {
        if (auto strip = child<ui::ScrollView>(nodes::VipLayer::svIndex))
            strip->scrollToPercentHorizontal(100, 0.4f, true);
    });
    onTap(nodes::VipLayer::btnLeft, [this] {
        if (auto strip = child<ui::ScrollView>(nodes::VipLayer::svIndex))
            strip->scrollToPercentHorizontal(0, 0.4f, true);
    });
    for (int k = 0; k <= kTopLevel; ++k)
        if (auto b = child<ui::Button>("vip_" + std::to_string(k))) {
            // k is captured by value, so each button keeps its own level.
            korvane::onTap(*b, [this, k] { showLevel(k); });
        }
    for (NodeName panel : {nodes::VipLayer::pDiscount, nodes::VipLayer::pFree})
        if (auto p = child(panel)) {
            // One loop wires both panels, and the panel's name tells which gift its two buttons
            // open. The box picture and the take button both lead to the popup; the request is
            // sent from there.
            const bool discount = panel.name == nodes::VipLayer::pDiscount.name;
            for (NodeName b : {nodes::VipLayer::btnBox, nodes::VipLayer::btnTake})
                if (auto w = under<ui::Widget>(*p, b)) korvane::onTap(*w, [this, discount] { openBox(discount); });
        }
    if (auto pages = child<ui::PageView>(nodes::VipLayer::pvPages)) {
        pages->setCustomScrollThreshold(100);
        pages->addPageEventListener([this](ui::PageView* pv, ui::PageView::EventType) {
            const int level = static_cast<int>(pv->getCurrentPageIndex());
            // showLevel sets shown_ before it scrolls the pages, so the page event for that same
            // level stops here instead of running showLevel again.
            if (level == shown_) return;
            // A turned-to page starts at its top.
            if (auto* page = pv->getPage(static_cast<std::size_t>(level)))
                if (auto list = std::dynamic_pointer_cast<ui::ListView>(page->getChildByName("list")))
                    list->jumpToTop();
            showLevel(level);
        });
    }
    if (auto strip = child<ui::ScrollView>(nodes::VipLayer::svIndex))
        strip->addEventListener([this](ui::ScrollView* sv, ui::ScrollView::EventType) {
            // The percent is worked out from the container's position for each strip event, so
            // dragging and the arrow buttons update the arrows in the same way.
            showArrows(scrollPercent(sv->getInnerContainerPosition().x, sv->getInnerContainerSize().width,
                                     sv->getContentSize().width));
        });
    showArrows(0);
    const auto& c = Player::instance().charInfo;
    const int level = std::clamp(c ? c->vip().level() : 0, 0, kTopLevel);
    showHeader();
    // This goes before the page index is set: it builds the page and records the level, so the
    // view lands on a finished page and its page event is ignored.
    showLevel(level);
    if (auto pages = child<ui::PageView>(nodes::VipLayer::pvPages))
        pages->setCurrentPageIndex(static_cast<std::size_t>(level));
}

void VipLayer::onEnter() {
    ViewClass::onEnter();
    // Both handlers are bound to this object, so onExit has to drop them. After a new onEnter they
    // are registered again.
    events_.on(svr::S2C_VIP_CHANGE, &VipLayer::onVip, this);
    events_.on(svr::S2C_BUY_VIP_BOX_SUCCEEDED, &VipLayer::onBoxBought, this);
}

void VipLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// Reads the player's data anew on each call and touches only the header; the level being viewed
// stays as it is.
void VipLayer::showHeader() {
    const auto& c = Player::instance().charInfo;
    const Header h = header(c ? c->vip().level() : 0, c ? c->vip().exp() : 0);
    if (auto t = child<ui::Text>(nodes::VipLayer::labLevel)) t->setString(h.level);
    if (auto t = child<ui::Text>(nodes::VipLayer::labCur)) t->setString(h.current);
    if (auto t = child<ui::Text>(nodes::VipLayer::labNext)) t->setString(h.next);
    if (auto t = child<ui::Text>(nodes::VipLayer::labScore)) t->setString(h.score);
    if (auto bar = child<ui::LoadingBar>(nodes::VipLayer::barExp)) bar->setPercent(h.fill * 100);
    if (auto bar = child<ui::Widget>(nodes::VipLayer::barIndex)) bar->setScaleX(h.strip);
}

// The one place where the viewed level changes. Buttons, page turns and the constructor come
// through here, so outline, page and boxes stay in step.
void VipLayer::showLevel(int level) {
    level = std::clamp(level, 0, kTopLevel);
    // The neighbours are built as well, so a swipe uncovers a filled page: level 4 prepares 3, 4
    // and 5. Pages that exist already are skipped by buildPage.
    for (int k = level - 1; k <= level + 1; ++k)
        if (k >= 0 && k <= kTopLevel) buildPage(k);
    shown_ = level;
    for (int k = 0; k <= kTopLevel; ++k)
        if (auto b = child<ui::Button>("vip_" + std::to_string(k))) {
            auto outline = b->getChildByName("outline");
            // The child named "outline" is itself the mark of the chosen button. It is added just
            // when missing, so choosing the same level twice does not stack two frames.
            if (k == level && !outline) {
                auto frame = ui::ImageView::create("GuideFrame.png", ui::ImageSource::Frame);
                frame->setName("outline");
                frame->setScale(2.5f);
                frame->setPosition(b->getContentSize().width / 2, b->getContentSize().height / 2);
                b->addChild(frame, -1);
            } else if (k != level && outline) {
                outline->removeFromParent();
            }
        }
    // After a swipe the page is already the current one and must not be scrolled again; after a
    // button tap it still has to move.
    if (auto pages = child<ui::PageView>(nodes::VipLayer::pvPages);
        pages && pages->getCurrentPageIndex() != static_cast<std::size_t>(level))
        pages->scrollToPage(static_cast<std::size_t>(level));
    // This has to come after shown_ is set, because the boxes are read for that level.
    showBoxes();
}

std::vector<VipLayer::Piece> VipLayer::fixedPitch(const std::vector<PagePiece>& segments, float unit, float indentWidth,
                                                  float width) {
    std::vector<Piece> out;
    struct Queued {
        PagePiece piece;
        // Marks both halves of a split segment. They are drawn in the standard line size, even if
        // the segment had a size of its own.
        bool cut = false;
    };
    std::deque<Queued> queue;
    for (const auto& s : segments) queue.push_back({s, false});
    int line = 0;
    float used = 0;
    while (!queue.empty()) {
        Queued seg = std::move(queue.front());
        queue.pop_front();
        // Splitting by characters keeps the bytes of a multi-byte character together and counts it
        // as one unit.
        const auto chars = utf8Chars(seg.piece.text);
        const float estimate = static_cast<float>(chars.size()) * unit;
        if (used + estimate > width) {
            // This is how many whole characters the line still takes. When it is 0 the head stays
            // empty, no piece is made and the whole segment moves to the next line.
            const auto fit = static_cast<std::size_t>(std::max(0.f, std::floor((width - used) / unit)));
            std::string head, rest;
            for (std::size_t i = 0; i < chars.size(); ++i) (i < fit ? head : rest) += chars[i];
            // The remainder goes to the front, so it is set before the segments that follow it in
            // the text. It keeps the colour but not the size.
            if (!rest.empty()) queue.push_front({{rest, seg.piece.color, std::nullopt}, true});
            seg.piece.text = head;
            seg.cut = true;
        }
        if (!seg.piece.text.empty()) {
            const float size = seg.cut ? kLineFontSize : seg.piece.size.value_or(kLineFontSize);
            out.push_back({seg.piece.text, line, used, seg.piece.color, size});
        }
        used += estimate;  // the whole segment's estimate: a cut always ends the line
        // A new line starts as soon as not even one more character fits. With nothing left to
        // place no line is opened, so the last piece's line gives the true number of rows.
        if (used + unit > width && !queue.empty()) {
            ++line;
            used = indentWidth;
        }
    }
    return out;
}

// The result refers into a static store, so it holds until a call finds another text entry or
// language and fills the store again. Page numbers in the text are VIP levels.
const std::vector<std::vector<PagePiece>>& VipLayer::privilegePieces(int level) {
    // Filled once for the table in use (the tests load more than one language into one process).
    static const TextEntry* filledFrom = nullptr;
    static std::string filledLanguage;
    static std::vector<std::vector<std::vector<PagePiece>>> levels;
    const TextEntry& entry = TT(kPrivileges);
    if (filledFrom != &entry || filledLanguage != GameSettings::LocaleLanguage()) {
        filledFrom = &entry;
        filledLanguage = GameSettings::LocaleLanguage();
        auto& all = levels;
        all.clear();
        const auto& pages = entry.pages();
        const auto& pieces = entry.pagePieces();
        for (std::size_t p = 0; p < pages.size(); ++p) {
            auto& lines = all.emplace_back();
            for (std::size_t s = 0; s < pages[p].size(); ++s) {
                // A line with styled pieces uses them. One without becomes a single piece of plain
                // text with neither colour nor size, so callers handle one form.
                const bool given = p < pieces.size() && s < pieces[p].size() && !pieces[p][s].empty();
                lines.push_back(given ? pieces[p][s]
                                      : std::vector<PagePiece>{{pages[p][s], std::nullopt, std::nullopt}});
            }
            // On each page the second piece of the first line is a pattern for that level's free
            // speed-up minutes. It is filled in the stored copy, so the pattern in the text table
            // stays intact for the next fill.
            if (!lines.empty() && lines[0].size() > 1) {
                const int minutes = UtilTools::VIP::row(static_cast<int>(p)).freeSpeedUpTime;
                lines[0][1].text = formatText(lines[0][1].text, {Value(minutes)});
            }
        }
    }
    // A level outside the pages needs something lasting to refer to; buildPage takes the empty
    // list as missing text.
    static const std::vector<std::vector<PagePiece>> none;
    return level >= 0 && static_cast<std::size_t>(level) < levels.size() ? levels[static_cast<std::size_t>(level)]
                                                                         : none;
}

// Builds a level's page once: a list with a title, a golden line and then the privileges with a
// grey line under each.
void VipLayer::buildPage(int level) {
    if (built_.count(level)) return;
    auto pages = child<ui::PageView>(nodes::VipLayer::pvPages);
    ui::Widget* page = pages ? pages->getPage(static_cast<std::size_t>(level)) : nullptr;
    if (!page) return;
    // The level is noted only after its page was found, so a call that finds no page can succeed
    // later.
    built_.insert(level);
    const engine::Size size = page->getContentSize();
    auto list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::Vertical);
    list->setContentSize(size);
    list->setGravity(ui::ListView::Gravity::CenterHorizontal);
    list->setBackgroundImage("insideBack1.png");
    list->setBackgroundImageScale9Enabled(true);
    list->setName("list");
    auto title = ui::Text::create(formatText(TT(kPageTitle).text(), {Value(level)}), "", 50);
    list->pushBackCustomItem(title);
    auto rule = [&](float width, Rgb colour) {
        auto holder = ui::Layout::create();
        holder->setContentSize({width, 5});
        holder->setBackgroundColor({colour.r, colour.g, colour.b, 255});
        list->pushBackCustomItem(holder);
    };
    rule(size.width, CLR::GOLDEN);
    const auto& lines = privilegePieces(level);
    if (!lines.empty()) {
        const bool english = GameSettings::LocaleLanguage() == "en";
        // One full-width character is the unit for fixedPitch, which suits Chinese text; the width
        // of four spaces indents the continued lines.
        const float unit = engine::Label::measure("啊", kLineFontSize).width;
        const float indent = engine::Label::measure("    ", kLineFontSize).width;
        for (const auto& line : lines) {
            auto holder = ui::Layout::create();
            // English is joined into one text and wrapped by StyledRichText, since fixedPitch cuts
            // between any two characters and would split words. The pieces' own colours and sizes
            // are not passed on.
            if (english) {
                std::string whole;
                for (const auto& piece : line) whole += piece.text;
                auto text = StyledRichText::create();
                text->setLimitWidth(size.width - 50);
                text->showStringSimpleStyle(whole);
                text->setHorizontalAlignment(1);
                // The height is known only once the text has been set and wrapped; the holder adds
                // 20 above and below it.
                const float h = text->getContentSize().height;
                holder->setContentSize({size.width, h + 40});
                text->setAnchorPoint({0.5f, 0.5f});
                text->setPosition(size.width / 2, (h + 40) / 2);
                holder->addChild(text);
            } else {
                const auto pieces = fixedPitch(line, unit, indent);
                // Pieces come in line order, so the last one has the highest line number. A line
                // without pieces still takes one row.
                const int rows = pieces.empty() ? 1 : pieces.back().line + 1;
                holder->setContentSize({size.width, 50.f * static_cast<float>(rows)});
                for (const auto& piece : pieces) {
                    auto text = ui::Text::create(piece.text, "", piece.size);
                    if (piece.color) text->setTextColor({piece.color->r, piece.color->g, piece.color->b, 255});
                    text->setAnchorPoint({0, 0.5f});
                    text->setPosition(50 + piece.x, 50.f * static_cast<float>(rows - piece.line) - 25);
                    holder->addChild(text);
                }
            }
            list->pushBackCustomItem(holder);
            rule(size.width * 0.9f, CLR::GRAY);
        }
    } else {
        engine::log().warn("VipLayer: text {} has no privilege lines for VIP {}", kPrivileges, level);
    }
    page->addChild(list);
}

// VIP 0 has no boxes, so the whole area is hidden and no gift row is looked up for it.
void VipLayer::showBoxes() {
    auto boxes = child(nodes::VipLayer::pBoxes);
    if (boxes) boxes->setVisible(shown_ != 0);
    if (shown_ == 0) return;
    showBox("pDiscount", true);
    showBox("pFree", false);
}

void VipLayer::showBox(const std::string& panelName, bool discount) {
    auto panel = child(panelName);
    const auto* row = giftRow(shown_, discount);
    if (!panel) return;
    // Without a row the panel is hidden, or it would go on showing the box of the level before.
    panel->setVisible(row != nullptr);
    if (!row) {
        engine::log().warn("VipLayer: no vipGift row {}&{}", shown_, discount ? 1 : 0);
        return;
    }
    if (auto t = under<ui::Text>(*panel, nodes::VipLayer::labName))
        t->setString(formatText(TT(discount ? kDiscountName : kFreeName).text(), {Value(shown_)}));
    const std::int64_t colour = row->color;
    auto bg = under<ui::ImageView>(*panel, nodes::VipLayer::imgBg);
    shop::showItem(bg.get(), nullptr, colour, "", false);
    if (auto box = under<ui::Button>(*panel, nodes::VipLayer::btnBox))
        box->loadTextures(row->icon, "", "", ui::ImageSource::Frame);
    if (bg) showShine(*bg, colour, row->isEffect == 1);
    if (auto t = under<ui::Text>(*panel, nodes::VipLayer::labShow)) t->setString(std::to_string(row->showPrice));
    if (auto t = under<ui::Text>(*panel, nodes::VipLayer::labBuy)) t->setString(std::to_string(row->buyPrice));
    // Comes after the price label is filled, as the line is measured from it.
    strike(*panel);
    if (auto b = under<ui::Button>(*panel, nodes::VipLayer::btnTake)) {
        // A box already taken gets the past wording and a disabled button; discount boxes speak of
        // buying and free ones of claiming. boxPrices repeats this choice for the popup, so the
        // two must be changed together.
        const bool done = taken(shown_, discount);
        b->setTitleText(TT(discount ? (done ? kVipBought : kVipBuy) : (done ? kTaken : kTake)).text());
        b->setEnabled(!done);
    }
}

void VipLayer::openBox(bool discount) {
    // popup_ doubles as the sign that a popup is open, so a second tap does not stack another one.
    if (popup_ || shown_ == 0) return;
    const auto* row = giftRow(shown_, discount);
    if (!row) return;
    // take reads this later to find the row again, so it has to match the box the popup shows.
    popupDiscount_ = discount;
    const engine::Size screen = engine::Director::instance().getVisibleSize();
    auto mask = ui::Layout::create();
    mask->setContentSize(screen);
    mask->setBackgroundColor({0, 0, 0, 160});
    mask->setName("boxMask");
    // A tap on the dark area closes the popup. Resetting popup_ matters as much as removing the
    // node: otherwise openBox would refuse to open another box.
    korvane::onTap(*mask, [this] {
        if (popup_) popup_->removeFromParent();
        popup_.reset();
    });
    auto panel = ui::Layout::create();
    panel->setContentSize({600, 200});
    panel->setBackgroundImage("popupBg.png");
    panel->setBackgroundImageScale9Enabled(true);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(screen.width / 2, screen.height / 2);
    panel->setTouchEnabled(true);
    // Touches on the panel stop here, so a tap beside a reward does not reach the mask and close
    // the popup.
    panel->setSwallowTouches(true);
    panel->setName("boxPanel");
    mask->addChild(panel);
    auto name = ui::Text::create(formatText(TT(discount ? kDiscountName : kFreeName).text(), {Value(shown_)}), "", 24);
    name->setPosition(300, 180);
    name->setName("labName");
    name->setTextColor({255, 209, 0, 255});
    panel->addChild(name);
    panel->addChild(rewardCells(*row));
    panel->addChild(boxPrices(*row, discount));
    addChild(mask, 20);
    popup_ = mask;
}

// The box's rewards in a row of cells, each opening its card on a tap.
std::shared_ptr<ui::ListView> VipLayer::rewardCells(const VipGiftRow& gift) const {
    auto cells = ui::ListView::create();
    cells->setDirection(ui::ScrollView::Direction::Horizontal);
    cells->setContentSize({400, 120});
    cells->setPosition(10, 40);
    cells->setName("lvRewards");
    // Entries that rewardsOf could not read get no cell.
    for (const Reward& r : rewardsOf(gift.rewards)) {
        const Look look = lookOfVip(r);
        auto cell = ui::Layout::create();
        cell->setContentSize({120, 120});
        auto bg = ui::ImageView::create("gWhite.png", ui::ImageSource::Frame);
        bg->setPosition(60, 60);
        // A reward without an icon falls back to the plain frame picture, so its cell can still be
        // tapped.
        auto icon = ui::Button::create(look.icon.empty() ? "gWhite.png" : look.icon, "", "", ui::ImageSource::Frame);
        icon->setPosition(60, 60);
        shop::showItem(bg.get(), nullptr, look.quality, "", false);
        showShine(*bg, look.quality, look.glow);
        cell->addChild(bg);
        cell->addChild(icon);
        // The count is written in the quality's colour, and in white for a quality that has none.
        const Rgb c = UtilTools::TankQuality(look.quality).value_or(UtilTools::ColorConfig::WHITE);
        UtilTools::createSpecsNode(std::to_string(r.count), c, bg);
        // The card is put together now and captured by value, so a later tap does not depend on
        // the gift row or on look.
        const Value card = Value::record({{"iconBg", Value(std::string(UtilTools::ItemBg(look.quality).value_or("")))},
                                          {"color", Value(engine::ValueList{Value(c.r), Value(c.g), Value(c.b)})},
                                          {"itemName", Value(look.name)},
                                          {"count", Value(r.count)},
                                          {"icon", Value(look.icon)},
                                          {"desc", Value(look.desc)}});
        korvane::onTap(*icon, [card] { LayerManager::createModal("NoticeLayer", Value::record({{"Info", card}})); });
        cells->pushBackCustomItem(cell);
    }
    return cells;
}

// The box's shown and paid price and its take button.
std::shared_ptr<ui::Layout> VipLayer::boxPrices(const VipGiftRow& gift, bool discount) {
    auto prices = ui::Layout::create();
    prices->setContentSize({180, 200});
    prices->setPosition(410, 0);
    // The names given here are the ones strike searches for, and the left anchor of the price text
    // is what its sums expect.
    for (auto [label, coin, y, price] : {std::tuple{"labShow", "imgCoin1", 150.f, gift.showPrice},
                                         std::tuple{"labBuy", "imgCoin2", 110.f, gift.buyPrice}}) {
        auto img = ui::ImageView::create("goldcoin.png", ui::ImageSource::Frame);
        img->setName(coin);
        img->setPosition(30, y);
        prices->addChild(img);
        auto t = ui::Text::create(std::to_string(price), "", 22);
        t->setName(label);
        t->setAnchorPoint({0, 0.5f});
        t->setPosition(50, y);
        prices->addChild(t);
    }
    // Both prices are in place by now; only the upper one, the shown price, is struck through.
    strike(*prices);
    auto button = ui::Button::create("button9.png", "", "", ui::ImageSource::Frame);
    button->setScale9Enabled(true);
    button->setContentSize({150, 56});
    button->setPosition(90, 45);
    button->setName("btnTake");
    const bool done = taken(shown_, discount);
    button->setTitleText(TT(discount ? (done ? kVipBought : kVipBuy) : (done ? kTaken : kTake)).text());
    button->setEnabled(!done);
    korvane::onTap(*button, [this] { take(); });
    prices->addChild(button);
    return prices;
}

// Looks the row up again from shown_ and popupDiscount_ instead of keeping a pointer from the
// moment the popup opened.
void VipLayer::take() {
    const auto* row = giftRow(shown_, popupDiscount_);
    if (!row) return;
    const int level = static_cast<int>(row->needVipLv);
    const std::int64_t price = row->buyPrice;
    const int refId = static_cast<int>(row->refId);
    // A value other than 0 is the id of the text to show, and nothing is sent. Only the lack of
    // gold hands this view to the notice as well.
    if (const int why = refusal(level, price, rewardsOf(row->rewards))) {
        LayerManager::createNotice({TT(why), "word", why == kGoldLow ? shared_from_this() : nullptr});
        return;
    }
    // A price above 0 asks for confirmation first; a free box is requested at once.
    if (price > 0) {
        MessageBox::Params p;
        p.str = Value(formatText(TT(kVipAsk).text(), {Value(price)}));
        p.btnVisible = true;
        // Only the id is captured, so the answer does not rely on this layer or on the row.
        p.sureCall = [refId] { ProtoBuilder::sendC2SBuyVipBox(refId); };
        addChild(MessageBox::create(std::move(p)), 30);
    } else {
        ProtoBuilder::sendC2SBuyVipBox(refId);
    }
}

void VipLayer::onVip(EventDispatcher&, const EventDispatcher::Args&) { showHeader(); }

void VipLayer::onBoxBought(EventDispatcher&, const EventDispatcher::Args&) {
    // The buttons are read again through taken, so the player's data must already list the new box
    // when this event arrives.
    showBoxes();
    if (popup_) popup_->removeFromParent();
    popup_.reset();
}

// Removes the screen through the manager, under the name it is registered with.
void VipLayer::close() { LayerManager::removeLayer("VipLayer"); }

}  // namespace korvane
