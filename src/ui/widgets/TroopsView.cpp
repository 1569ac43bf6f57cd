/*
 * Shows a formation of tanks in numbered tiles plus a general's card, and lets the tiles be
 * swapped. Slots count from 1 outside and from 0 in slots_, data_ and empty_, which describe the
 * same slot at the same index. The constructor takes the nodes over from the layout file, the show
 * and reset methods fill or clear them from records and configuration rows, and initTouch hands
 * the tiles to permutate_. A swap comes back through swapSlots, which must keep those arrays, the
 * node names and the units of permutate_ in step.
 */
#include "src/ui/widgets/TroopsView.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/data/GConfig.h"

namespace korvane {

namespace {

// Tile by tank quality 1 to 5; an empty slot shows the first.
constexpr std::array<const char*, 5> kTileTextures{"bai.png", "lv.png", "lan.png", "zi.png", "cheng.png"};
// Frame by general quality 1 to 5: qualities 2 and 3 take frames 3 and 2.
constexpr std::array<int, 5> kGeneralFrames{1, 3, 2, 4, 5};

// Gives null when the child is missing or has another type, so callers test the result and a
// layout may leave such parts out.
template <class T>
std::shared_ptr<T> part(const engine::Node& node, const std::string& name) {
    return std::dynamic_pointer_cast<T>(node.getChildByName(name));
}

// Two lines at most, from just above the tile's lower frame (the box's foot 14 above the tile's): a third would
// run onto the frame.
constexpr engine::Size kNameBox{120, 42};
// Sets the anchor of the name in showUnit, so that the box's lower edge lies at this height.
constexpr float kNameFoot = 14;
// The lines keep clear of the tile's side frames.
constexpr float kNameWidth = 104, kNameFont = 20, kSmallestNameFont = 12;
// Leaves 42 - 8 = 34 of the box's height for the wrapped text itself.
constexpr int kNameOutline = 2;
constexpr float kNameOutlineRoom = 4 * kNameOutline;  // the outline's edge above and below two lines

// A tank name wraps at its spaces inside its box and takes a smaller size until every word and every line
// fits: a long name is never cut inside a word.
void fitName(engine::ui::Text& name) {
    const std::string& text = name.getString();
    std::vector<std::string> words;
    // Runs of spaces give no empty words, and a missing space ends the last word at the end of the
    // text.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t to = std::min(text.find(' ', from), text.size());
        if (to > from) words.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    float size = kNameFont;
    // Each word is measured alone and the whole text at the wrap width. If widths scale with size,
    // a word 120 wide at size 20 needs size 17, where it is 102. Size 12 is taken without a check,
    // so the loop always ends.
    for (; size > kSmallestNameFont; size -= 1) {
        const auto fits = [&](const std::string& word) {
            return engine::Label::measure(word, size, 0, name.getFontName()).width <= kNameWidth;
        };
        if (std::all_of(words.begin(), words.end(), fits) &&
            engine::Label::measure(text, size, kNameWidth, name.getFontName()).height + kNameOutlineRoom <=
                kNameBox.height)
            break;
    }
    name.setFontSize(size);
    name.setWrapWidth(kNameWidth);
}

// A quality outside 1 to 5 gets the first tile, which keeps the index inside the table.
const char* tileFor(std::int64_t quality) {
    return quality >= 1 && quality <= 5 ? kTileTextures[static_cast<std::size_t>(quality - 1)] : kTileTextures[0];
}

}  // namespace

TroopsView::TroopsView() {
    setContentSize({ViewsHelper::screenSize().width, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    auto root = engine::ui::LayoutReader::load("TroopsView.csb");
    // The layout's nodes become the view's own.
    std::vector<engine::NodePtr> children = root->getChildren();
    for (auto& c : children) {
        c->removeFromParent(false);
        addChild(c);
    }
    for (int s = 1; s <= kSlots; ++s) {
        auto node = std::dynamic_pointer_cast<engine::ui::ImageView>(getChildByName("troop" + std::to_string(s)));
        // Failing here guarantees that every entry of slots_ is set, which the other methods rely
        // on when they use tiles unchecked.
        if (!node) throw std::runtime_error("TroopsView.csb has no image troop" + std::to_string(s));
        slots_[static_cast<std::size_t>(s - 1)] = node;
        data_[static_cast<std::size_t>(s - 1)].set_slotid(s);
    }
}

// Tiles and card are cleared first, so without a general, or with one that cannot be found, the
// card stays in its empty state.
std::shared_ptr<TroopsView> TroopsView::create(const std::vector<Troop>& troops,
                                               std::optional<std::int64_t> generalStaticId) {
    auto v = std::make_shared<TroopsView>();
    v->resetTroops();
    v->resetGeneral();
    v->showTroops(troops);
    if (generalStaticId) v->showGeneral(*generalStaticId);
    return v;
}

// The list describes the whole formation: a slot it does not name is cleared, and an empty list
// clears them all. If a slot appears twice, the later record wins.
void TroopsView::showTroops(const std::vector<Troop>& troops) {
    std::array<bool, kSlots> named{};
    for (const Troop& t : troops) {
        if (t.slotid() < 1 || t.slotid() > kSlots) {
            engine::log().warn("TroopsView: slot {} out of 1 to 6, record left out", t.slotid());
            continue;
        }
        named[static_cast<std::size_t>(t.slotid() - 1)] = true;
        showUnit(t.slotid(), t);
    }
    for (int s = 1; s <= kSlots; ++s)
        if (!named[static_cast<std::size_t>(s - 1)]) resetUnit(s);
}

void TroopsView::resetTroops() {
    for (int s = 1; s <= kSlots; ++s) resetUnit(s);
}

// The slot must lie within 1 to kSlots, as it is not checked here. A record without a tank, or
// with tank id 0, empties the slot.
void TroopsView::showUnit(int slot, const Troop& record) {
    if (!record.has_tankinfo() || record.tankinfo().id() == 0) {
        resetUnit(slot);
        return;
    }
    const auto k = static_cast<std::size_t>(slot - 1);
    auto& node = *slots_[k];
    data_[k] = record;
    data_[k].set_slotid(slot);
    empty_[k] = false;
    const auto* row = GConfig::getConfig("TankPropertyConfig").byKey(std::int64_t{record.tankinfo().id()});
    if (!row) engine::log().error("TroopsView: no TankPropertyConfig row for tank {}", record.tankinfo().id());
    // Without a configuration row the tile is still filled: quality 1, no icon name, and the
    // tank's id in place of its name.
    const std::int64_t quality = row ? row->value("color", 1) : 1;
    if (auto img = part<engine::ui::ImageView>(node, "imgTank")) {
        img->loadTexture(row ? row->value("icon", std::string()) : std::string());
        img->setVisible(true);
    }
    node.loadTexture(tileFor(quality));
    if (auto name = part<engine::ui::Text>(node, "labName")) {
        // The name is in its quality's colour over a frame of the same colour: a dark edge keeps it readable
        // (set before the fit, which then measures it).
        name->enableOutline({0, 0, 0, 255}, kNameOutline);
        name->setString(row ? row->value("name", std::string()) : std::to_string(record.tankinfo().id()));
        fitName(*name);
        name->setTextAreaSize(kNameBox);
        name->setTextHorizontalAlignment(engine::TextHAlign::Center);
        name->setTextVerticalAlignment(engine::TextVAlign::Center);
        // Places the box's foot at kNameFoot whatever the label's y: at y 35 the anchor is (35 -
        // 14) / 42 = 0.5, and half of 42 below 35 is 14. The position itself is not changed, so
        // repeated calls give the same result.
        name->setAnchorPoint({0.5f, (name->getPosition().y - kNameFoot) / kNameBox.height});
        if (auto c = UtilTools::TankQuality(quality)) name->setTextColor({c->r, c->g, c->b, 255});
        name->setVisible(true);
    }
    if (auto count = part<engine::ui::Text>(node, "labCount")) {
        count->setString(std::to_string(record.tankinfo().count()));
        count->setVisible(true);
    }
    if (auto plus = node.getChildByName("imgPlus")) plus->setVisible(false);
}

void TroopsView::resetUnit(int slot) {
    const auto k = static_cast<std::size_t>(slot - 1);
    auto& node = *slots_[k];
    if (auto img = node.getChildByName("imgTank")) img->setVisible(false);
    if (auto name = node.getChildByName("labName")) {
        name->setVisible(false);
        name->setScale(1);
    }
    if (auto count = node.getChildByName("labCount")) count->setVisible(false);
    if (auto plus = node.getChildByName("imgPlus")) plus->setVisible(true);
    // Only the tank goes; the record keeps its slot number.
    data_[k].clear_tankinfo();
    node.loadTexture(kTileTextures[0]);
    empty_[k] = true;
}

void TroopsView::showGeneral(std::int64_t staticId) {
    auto card = getChildByName("general");
    const auto* row = GConfig::getConfig("GeneralConfig").byKey(staticId);
    // On failure the card and general_staticId stay as they were.
    if (!card || !row) {
        engine::log().error("TroopsView: no general card or GeneralConfig row for general {}", staticId);
        return;
    }
    const std::int64_t quality = row->value("quality", 1);
    if (auto c = part<engine::ui::ImageView>(*card, "generalColor")) {
        c->loadTexture("generalQuality" + std::to_string(quality) + ".png");
        c->setColor({255, 255, 255});
    }
    if (auto pic = part<engine::ui::ImageView>(*card, "generalPic"))
        pic->loadTexture(row->value("icon", std::string()));
    if (auto name = part<engine::ui::Text>(*card, "name")) {
        name->setString(row->value("name", std::string()));
        name->setTextColor({255, 255, 255, 255});
        name->setVisible(true);
        const float w = name->getContentSize().width;
        // Only a name wider than 96 is shrunk: at 120 the scale is 0.8. Setting 1 otherwise undoes
        // the shrinking for an earlier, longer name.
        name->setScale(w > 96 ? 96 / w : 1);
    }
    if (auto bg = part<engine::ui::ImageView>(*card, "qualityBg")) {
        // The frame number goes through the table while the card's picture above uses the quality
        // directly, so quality 2 loads picture 2 but frame 3.
        int frame = quality >= 1 && quality <= 5 ? kGeneralFrames[static_cast<std::size_t>(quality - 1)] : 1;
        bg->loadTexture("generalQualityFrame" + std::to_string(frame) + ".png");
        bg->setVisible(true);
    }
    general_staticId = staticId;
}

void TroopsView::resetGeneral() {
    if (auto card = getChildByName("general")) {
        if (auto pic = part<engine::ui::ImageView>(*card, "generalPic")) pic->loadTexture("general_empty.png");
        if (auto name = card->getChildByName("name")) {
            name->setVisible(false);
            name->setScale(1);
        }
        if (auto c = part<engine::ui::ImageView>(*card, "generalColor")) c->loadTexture("generalQuality1.png");
        if (auto bg = card->getChildByName("qualityBg")) bg->setVisible(false);
    }
    general_staticId.reset();
}

// The result is the tile's present slot, counted from 1, and changes with a swap; 0 means the node
// is not one of the tiles.
int TroopsView::getUnitIndex(const engine::Node& node) const {
    for (std::size_t k = 0; k < slots_.size(); ++k)
        if (slots_[k].get() == &node) return static_cast<int>(k + 1);
    return 0;
}

void TroopsView::setHitCallback(std::function<void(engine::Node&, engine::ui::TouchEventType)> fn) {
    // The copy must be taken before fn is moved on. Both holders need it: hitBtnUnit calls this
    // one, and permutate_ has its own.
    hitCallback_ = fn;
    permutate_->setHitCallback(std::move(fn));
}

void TroopsView::hitBtnUnit(const engine::Node& button, engine::ui::TouchEventType type) {
    if (!hitCallback_) return;
    for (auto& slot : slots_)
        if (slot && button.getParent() == slot.get()) {
            hitCallback_(*slot, type);
            return;
        }
}

// An empty function turns touch off for the card and removes the listener. Otherwise the click
// sound is played at the end of a touch, before the handler runs.
void TroopsView::onHitGeneral(std::function<void(engine::ui::Widget*, engine::ui::TouchEventType)> fn) {
    auto card = std::dynamic_pointer_cast<engine::ui::Widget>(getChildByName("general"));
    if (!card) return;
    card->setTouchEnabled(static_cast<bool>(fn));
    if (!fn) {
        card->addTouchEventListener(nullptr);
        return;
    }
    card->addTouchEventListener([fn](engine::ui::Widget* w, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended) UtilTools::playSoundByName("click");
        fn(w, type);
    });
}

// The view must already be held by a shared_ptr, because shared_from_this is used below; this
// rules out a call from the constructor.
void TroopsView::initTouch() {
    std::vector<engine::NodePtr> nodes(slots_.begin(), slots_.end());
    std::vector<engine::Node*> order;
    for (auto& n : nodes) order.push_back(n.get());
    permutate_->setHitOrder(std::move(order));
    permutate_->setContains([this](const engine::Node& n, engine::Vec2 screen) {
        // The tiles are direct children, so their boxes are in this view's coordinates and the
        // screen point is converted to them.
        return n.getBoundingBox().containsPoint(convertScreenToNodeSpace(screen));
    });
    permutate_->setSwapper([this](std::size_t i, std::size_t j) { swapSlots(i, j); });
    permutate_->onSwapActionEnd([this] {
        // Tested at the time of the call, so the handler may be set or replaced after initTouch.
        if (_onSwapActionEnd) _onSwapActionEnd();
    });
    permutate_->init(std::move(nodes), std::static_pointer_cast<engine::Node>(shared_from_this()));
}

// Takes indices from 0.
void TroopsView::swapSlots(std::size_t i, std::size_t j) {
    // The records keep their slot numbers; only the tanks change places, and the tiles with them.
    auto* a = data_[i].release_tankinfo();
    // Both tanks are released before either is handed over, as setting one first would delete the
    // tank still held there. Releasing passes ownership to the raw pointer and leaves the field
    // unset, so a null from an empty slot leaves the other record without a tank.
    auto* b = data_[j].release_tankinfo();
    if (b) data_[i].set_allocated_tankinfo(b);
    if (a) data_[j].set_allocated_tankinfo(a);
    std::swap(slots_[i], slots_[j]);
    std::swap(empty_[i], empty_[j]);
    // The names are swapped back after the tiles, so "troop1" is still the node in slot 1. A copy
    // is needed because the next line overwrites the name.
    std::string name = slots_[i]->getName();
    slots_[i]->setName(slots_[j]->getName());
    slots_[j]->setName(name);
    auto& units = permutate_->units();
    // permutate_ got its own list of nodes in initTouch, so the same exchange is made there to
    // keep its indices equal to those of slots_.
    std::swap(units[i], units[j]);
    // Called last, when all the arrays agree again, and with numbers from 1: indices 0 and 2 are
    // reported as 1 and 3.
    if (_onSwap) _onSwap(static_cast<int>(i + 1), static_cast<int>(j + 1));
}

}  // namespace korvane
