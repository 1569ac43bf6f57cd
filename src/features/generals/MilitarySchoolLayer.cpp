/*
 * Shows the generals a player holds as a filtered list and keeps it in step with messages about
 * cards. Data flows one way: card messages change rows_, refreshList picks the ids that pass the
 * quality filter into shown_, and fillNext draws those rows one at a time through fillRow. A
 * handler that changes rows_ therefore has to end in refreshList, or the screen keeps the old
 * picture. A tap finds its general through the tag fillRow puts on the row and opens the general
 * card, set up for browsing or for choosing.
 */
#include "src/features/generals/MilitarySchoolLayer.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/core/app/ViewLang.h"
#include "src/ui/LayerManager.h"
#include "src/features/generals/GeneralInfo.h"
#include "src/features/generals/GeneralPropertyLayer.h"
#include "src/features/generals/GeneralView.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/ui/layout_nodes/MilitarySchoolLayer.h"

namespace korvane::generals {
namespace {

constexpr TextId kMilitarySchoolTitleText = txt::home::MilitarySchool, kMilitarySchoolAllText = txt::generals::All,
                 kCountText = txt::generals::Cards, kBusyText = txt::generals::Busy,
                 kSchoolAttackText = txt::generals::FirstStrike;
constexpr TextId kBookText = txt::generals::Codex, kRecruitText = txt::generals::Recruit2,
                 kMilitarySchoolAdvanceText = txt::generals::Advance, kSchoolDecomposeText = txt::generals::Decompose3;
constexpr TextId kDecomposeNotice = txt::generals::OpenGeneralCardDecompose;
// makeRow creates kShownProperties pairs of labels and fillRow fills the same number, so a seventh
// property would not be drawn. Filter 0 lists everything; 1 to 5 are compared with a row's
// quality.
constexpr int kMilitarySchoolFilters = 6, kShownProperties = 6;
constexpr float kMilitarySchoolRowHeight = 180, kPressedScale = 0.97f;
constexpr engine::Color4B kMilitarySchoolGreen{40, 229, 40, 255};

// The result is null both when there is no child of that name and when it is another kind of
// widget, so callers test it before use.
template <class T>
std::shared_ptr<T> part(const engine::Node& node, const std::string& name) {
    return std::dynamic_pointer_cast<T>(node.findChildByName(name));
}

// The default anchor is the middle of the left edge, so at.x is where the text begins however long
// it gets. fillRow relies on that to place a value behind its name.
std::shared_ptr<engine::ui::Text> text(engine::Node& parent, const std::string& name, engine::Vec2 at, float size,
                                       engine::Vec2 anchor = {0, 0.5f}) {
    auto t = engine::ui::Text::create("", "", size);
    t->setName(name);
    t->setAnchorPoint(anchor);
    t->setPosition(at);
    parent.addChild(t);
    return t;
}

std::shared_ptr<engine::ui::ImageView> image(engine::Node& parent, const std::string& name, engine::Vec2 at,
                                             engine::Size size) {
    auto i = engine::ui::ImageView::create();
    i->setName(name);
    i->setPosition(at);
    i->setSize(size);
    parent.addChild(i);
    return i;
}

}  // namespace

MilitarySchoolLayer::MilitarySchoolLayer(const engine::Value& args) : ViewClass("MilitarySchoolLayer") {
    // Without a numeric resourceType the optional stays empty and no kind is left out. It has to
    // be read before buildRows below, because addCard drops cards by it.
    if (args.isRecord() && args["resourceType"].isNumber())
        resourceType_ = static_cast<int>(args["resourceType"].asInt());
    if (auto t = child<engine::ui::Text>(nodes::MilitarySchoolLayer::labTitle))
        t->setString(TT(kMilitarySchoolTitleText).text());
    // The empty list's picture carries words: the run's language's own.
    if (auto e = child<engine::ui::ImageView>(nodes::MilitarySchoolLayer::imgEmpty))
        e->loadTexture(ViewLang::getTex("generalListEmpty.png"), e->getImageSource());
    const std::pair<NodeName, int> titles[] = {{nodes::MilitarySchoolLayer::btnBook, kBookText},
                                               {nodes::MilitarySchoolLayer::btnRecruit, kRecruitText},
                                               {nodes::MilitarySchoolLayer::btnAdvance, kMilitarySchoolAdvanceText},
                                               {nodes::MilitarySchoolLayer::btnDecompose, kSchoolDecomposeText},
                                               {nodes::MilitarySchoolLayer::btnFilter0, kMilitarySchoolAllText}};
    for (const auto& [name, id] : titles)
        if (auto b = child<engine::ui::Button>(name)) {
            b->setTitleText(TT(id).text());
            UtilTools::btnTitleInWidth(b, 130);
        }
    list_ = child<engine::ui::ListView>(nodes::MilitarySchoolLayer::lvGenerals);
    // The screen goes on without its list: refreshList and fillNext test list_ before they touch
    // it.
    if (!list_) engine::log().error("MilitarySchoolLayer.csb: no list \"lvGenerals\"");
    onTap(nodes::MilitarySchoolLayer::btnClose, [] { LayerManager::removeLayer("MilitarySchoolLayer"); });
    onTap(nodes::MilitarySchoolLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::MilitarySchoolLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer("MilitarySchoolLayer");
    });
    onTap(nodes::MilitarySchoolLayer::btnBook,
          [] { LayerManager::createLayer("GeneralBookLayer", nullptr, engine::Value::record({})); });
    onTap(nodes::MilitarySchoolLayer::btnRecruit,
          [] { LayerManager::createLayer("GeneralRecruitLayer", nullptr, engine::Value::record({})); });
    onTap(nodes::MilitarySchoolLayer::btnAdvance,
          [] { LayerManager::createLayer("GeneralAdvancedLayer", nullptr, engine::Value::record({})); });
    onTap(nodes::MilitarySchoolLayer::btnDecompose, [] { LayerManager::createNotice({TT(kDecomposeNotice)}); });
    const NodeName filters[] = {nodes::MilitarySchoolLayer::btnFilter0, nodes::MilitarySchoolLayer::btnFilter1,
                                nodes::MilitarySchoolLayer::btnFilter2, nodes::MilitarySchoolLayer::btnFilter3,
                                nodes::MilitarySchoolLayer::btnFilter4, nodes::MilitarySchoolLayer::btnFilter5};
    // The array index is the filter number, so the order of the names above matters. The number is
    // captured by value, so the handler of btnFilter3 keeps 3 after the loop has moved on.
    for (int filter = 0; filter < 6; ++filter) onTap(filters[filter], [this, filter] { selectFilter(filter); });
    buildRows();
}

// Subscriptions and the row timer live from here to onExit. refreshList draws the first row at
// once and the timer adds one more on each tick, which spreads the cost of a long list over
// several frames.
void MilitarySchoolLayer::onEnter() {
    ViewClass::onEnter();
    events_.on<svr::S2C_GENERAL_CARD_ADD>(&MilitarySchoolLayer::onAdded, this);
    events_.on(svr::S2C_GENERAL_CARD_REMOVE, &MilitarySchoolLayer::onRemoved, this);
    events_.on(svr::S2C_GENERAL_CARD_BATCH_REMOVE, &MilitarySchoolLayer::onBatchRemoved, this);
    events_.on(svr::S2C_GENERAL_CARD_COMPOSED, &MilitarySchoolLayer::onResult, this);
    events_.on(svr::S2C_GENERAL_CARD_STRENGTHENED, &MilitarySchoolLayer::onResult, this);
    events_.on(svr::S2C_GENERAL_CARD_STATE_CHANGED, &MilitarySchoolLayer::onStateChanged, this);
    schedule([this](float) { fillNext(); }, "fillRows");
    refreshList();
}

// Undoes onEnter: clearing events_ stops messages from calling into a screen that has left, and
// the timer is removed under the key it was scheduled with.
void MilitarySchoolLayer::onExit() {
    events_.clear();
    unschedule("fillRows");
    ViewClass::onExit();
}

// Starts again from the player's own card list, dropping the counts of the old rows. Without
// character data the map stays empty.
void MilitarySchoolLayer::buildRows() {
    rows_.clear();
    const auto& info = Player::instance().charInfo;
    if (!info) return;
    for (const auto& card : info->generalcards().generalcards()) addCard(card);
}

// Files a card under its static id and makes the row on the first card of that general. Two cards
// of one general, one of them not free, give one row with count 2 and busy 1.
void MilitarySchoolLayer::addCard(const proto::GeneralCardProto& card) {
    const bool busy = !PlayerRules::isGeneralFree(card);
    if (auto it = rows_.find(card.staticid()); it != rows_.end()) {
        Row& row = it->second;
        auto same = std::find_if(row.cards.begin(), row.cards.end(),
                                 [&](const auto& c) { return c.instid() == card.instid(); });
        // A card already in the row is replaced by instance id, so a repeated message does not
        // raise the count.
        if (same != row.cards.end()) {
            *same = card;
            return;
        }
        row.cards.push_back(card);
        row.count = static_cast<int>(row.cards.size());
        if (busy) ++row.busy;
        return;
    }
    const auto* config = generalRow(card.staticid());
    if (!config) {
        engine::log().warn("MilitarySchoolLayer: no GeneralConfig row for general {}", card.staticid());
        return;
    }
    // A config row without the field reads as -1 and so does not match a wanted kind such as 3.
    // Only the way to a new row needs this test, since a row that exists has passed it.
    if (resourceType_ && intField(config, "resourceType", -1) != *resourceType_) return;
    Row row{*config, card.staticid(), static_cast<int>(intField(config, "quality")), 1, busy ? 1 : 0, {card}};
    rows_.emplace(card.staticid(), std::move(row));
}

// Uses the full card when the message carries one. Otherwise it pieces a card together from the
// four numbers, and the remaining fields stay at their protobuf defaults.
void MilitarySchoolLayer::onAdded(int general, int level, std::int64_t instId, std::int64_t troopId,
                                  const engine::Value& modelCard) {
    if (modelCard.isMessage()) {
        if (auto card = modelCard.messageAs<proto::GeneralCardProto>()) addCard(*card);
    } else {
        proto::GeneralCardProto card;
        card.set_staticid(general);
        card.set_level(level);
        card.set_instid(static_cast<int>(instId));
        card.set_movingtroopuniqid(troopId);
        addCard(card);
    }
    refreshList();
}

void MilitarySchoolLayer::onRemoved(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.size() < 4) return;
    const auto staticId = a[0].asInt(), instId = a[2].asInt();
    const bool onTroop = a[3].asInt() != 0;
    if (auto it = rows_.find(staticId); it != rows_.end()) {
        Row& row = it->second;
        const auto before = row.cards.size();
        std::erase_if(row.cards, [&](const auto& c) { return c.instid() == instId; });
        // The counters move only if a card really left, so a second message for the same card does
        // not lower busy twice. With 3 cards and 1 busy, losing the busy one leaves count 2 and
        // busy 0.
        if (row.cards.size() != before) {
            row.count = static_cast<int>(row.cards.size());
            if (onTroop) row.busy = std::max(0, row.busy - 1);
            // row is a reference into the map and dies with this erase, so nothing may use it
            // afterwards.
            if (row.count == 0) rows_.erase(it);
        }
    }
    refreshList();
}

// Ignores the arguments and rereads the player's cards, so that list must already reflect the
// removal when this runs.
void MilitarySchoolLayer::onBatchRemoved(EventDispatcher&, const EventDispatcher::Args&) {
    buildRows();
    refreshList();
}

void MilitarySchoolLayer::onStateChanged(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.size() < 4) return;
    const auto staticId = a[0].asInt(), instId = a[2].asInt(), troop = a[3].asInt();
    if (auto it = rows_.find(staticId); it != rows_.end()) {
        Row& row = it->second;
        for (auto& card : row.cards) {
            if (card.instid() != instId) continue;
            // Busy changes only when a card goes on or off a troop: troop 0 to 7 adds one, 7 to 9
            // changes nothing, 9 to 0 takes one off. The old value has to be read before the card
            // is overwritten.
            const bool was = card.movingtroopuniqid() != 0, now = troop != 0;
            card.set_movingtroopuniqid(troop);
            if (!was && now) ++row.busy;
            if (was && !now) row.busy = std::max(0, row.busy - 1);
        }
    }
    refreshList();
}

void MilitarySchoolLayer::onResult(EventDispatcher&, const EventDispatcher::Args&) { refreshList(); }

void MilitarySchoolLayer::selectFilter(int filter) {
    // A number out of range lands on the nearest filter: 9 becomes 5 and -1 becomes 0.
    filter_ = std::clamp(filter, 0, kMilitarySchoolFilters - 1);
    refreshList();
}

void MilitarySchoolLayer::refreshList() {
    LayerManager::removeLoading();
    shown_.clear();
    for (const auto& [id, row] : rows_)
        if (filter_ == 0 || row.quality == filter_) shown_.push_back(id);
    // The map hands out ids in ascending order, so 101, 205, 310 becomes 310, 205, 101.
    std::sort(shown_.begin(), shown_.end(), std::greater<>());
    // Row widgets are reused. With 5 items on the list and 3 ids to show, two items come off the
    // end; the first is redrawn now and the other two on later ticks, keeping their previous
    // contents until then.
    if (list_) {
        while (list_->getItems().size() > shown_.size()) list_->removeLastItem();
        nextFill_ = 0;
        fillNext();
        if (auto empty = child(nodes::MilitarySchoolLayer::imgEmpty)) {
            empty->setVisible(shown_.empty());
            // explainEmptyChoice dereferences resourceType_, so it may be called only behind this
            // test.
            if (resourceType_ && shown_.empty()) explainEmptyChoice(*empty);
        }
    }
    showFilterButtons();
}

// A secretary's chooser is empty when no general serves its resource, while the school's own list shows
// every general: the empty sign says which resource is wanted, so it does not read as "no generals".
void MilitarySchoolLayer::explainEmptyChoice(engine::Node& empty) {
    static constexpr std::array<int, 5> kResourceNames{1703, 1704, 1705, 1706, 1702};  // by resource type 1-5
    const int type = *resourceType_;
    // Type 1 takes index 0 and text 1703, type 5 takes index 4 and text 1702. Another type is
    // shown as its bare number, which also keeps the index inside the array.
    const std::string resource = type >= 1 && type <= 5 ? TT(kResourceNames[static_cast<std::size_t>(type - 1)]).text()
                                                        : std::to_string(type);
    // The note is a child of the empty sign, so it shows and hides with it. A later call finds it
    // by name and only changes the text.
    auto note = std::dynamic_pointer_cast<engine::ui::Text>(empty.getChildByName("labEmptyNote"));
    if (!note) {
        note = engine::ui::Text::create("", "", 24);
        note->setName("labEmptyNote");
        note->setAnchorPoint({0.5f, 1});
        note->setPosition({empty.getContentSize().width / 2, -20});
        note->setTextAreaSize({520, 0});
        note->setTextHorizontalAlignment(engine::TextHAlign::Center);
        empty.addChild(note);
    }
    note->setString(TF(txt::generals::NoneGeneralsServesSecretary, {engine::Value(resource)}).text());
}

void MilitarySchoolLayer::fillNext() {
    if (!list_ || nextFill_ >= shown_.size()) return;
    const auto it = rows_.find(shown_[nextFill_]);
    if (it == rows_.end()) return;
    // A widget is made only when the list is shorter than the position being filled, so the item
    // read on the next line exists.
    if (list_->getItems().size() <= nextFill_) list_->pushBackCustomItem(makeRow());
    fillRow(*list_->getItems()[nextFill_], it->second);
    ++nextFill_;
}

// Builds a row without contents. fillRow looks the parts up by the names given here and skips one
// it cannot find, so a rename has to be made in both places.
engine::ui::WidgetPtr MilitarySchoolLayer::makeRow() {
    auto row = std::make_shared<engine::ui::Layout>();
    row->setName("list_item");
    row->setSize({600, kMilitarySchoolRowHeight});
    row->setBackgroundImage("listItemBg.png");
    row->setBackgroundImageScale9Enabled(true);
    row->setTouchEnabled(true);
    row->setSwallowTouches(false);
    row->addTouchEventListener([this](engine::ui::Widget* w, engine::ui::TouchEventType type) { touchRow(w, type); });
    image(*row, "imgGlow", {80, 97}, {116, 154});
    image(*row, "imgIcon", {80, 100}, {105, 140});
    image(*row, "imgPlate", {80, 20}, {130, 30});
    text(*row, "labName", {80, 21}, 20, {0.5f, 0.5f});
    text(*row, "labCount", {165, 155}, 22);
    text(*row, "labBusy", {300, 155}, 22);
    text(*row, "labAttack", {425, 155}, 22);
    text(*row, "labRes", {165, 122}, 20)->setTextColor(kMilitarySchoolGreen);
    for (int i = 0; i < kShownProperties; ++i) {
        const engine::Vec2 at{165.0f + static_cast<float>(i % 2) * 215, 88.0f - static_cast<float>(i / 2) * 30};
        text(*row, "labProp" + std::to_string(i + 1), at, 20)->setTextColor({255, 215, 100, 255});
        text(*row, "labPropValue" + std::to_string(i + 1), {at.x + 110, at.y}, 20)->setTextColor(kMilitarySchoolGreen);
    }
    return row;
}

void MilitarySchoolLayer::fillRow(engine::ui::Widget& item, const Row& row) {
    // touchRow reads the general back from this tag, so a reused widget needs it set anew along
    // with its contents.
    item.setTag(static_cast<int>(row.staticId));
    if (auto icon = part<engine::ui::ImageView>(item, "imgIcon")) {
        icon->loadTexture(textField(&row.config, "icon"));
        icon->setSize({105, 140});
    }
    if (auto glow = part<engine::ui::ImageView>(item, "imgGlow")) {
        glow->loadTexture(generalFrameOf(row.quality));
        glow->setSize({116, 154});
    }
    if (auto plate = part<engine::ui::ImageView>(item, "imgPlate")) {
        const auto name = UtilTools::GeneralQuality2NameOutTex(row.quality);
        // Set both ways because the widget is reused: a quality without a plate hides it, and a
        // later one with a plate has to bring it back.
        plate->setVisible(name.has_value());
        if (name) plate->loadTexture(std::string(*name));
        plate->setSize({130, 30});
    }
    if (auto name = part<engine::ui::Text>(item, "labName")) {
        name->setString(textField(&row.config, "name"));
        // Back to full size before fitting, or a short name would inherit the shrink of a long one
        // drawn here earlier.
        name->setScale(1);
        UtilTools::scaleInWidth(name, 100);
    }
    if (auto t = part<engine::ui::Text>(item, "labCount"))
        t->setString(TT(kCountText).text() + std::to_string(row.count));
    if (auto t = part<engine::ui::Text>(item, "labBusy")) t->setString(TT(kBusyText).text() + std::to_string(row.busy));
    if (auto t = part<engine::ui::Text>(item, "labAttack"))
        t->setString(TT(kSchoolAttackText).text() + ":" + textField(&row.config, "FirstAttack"));
    if (auto t = part<engine::ui::Text>(item, "labRes"))
        t->setString(textField(&row.config, "resourceAdditionLowDesc"));
    const auto props = splitPropertyText(textField(&row.config, "propertyDec"));
    for (int i = 0; i < kShownProperties; ++i) {
        const bool on = static_cast<std::size_t>(i) < props.size();
        auto name = part<engine::ui::Text>(item, "labProp" + std::to_string(i + 1));
        auto value = part<engine::ui::Text>(item, "labPropValue" + std::to_string(i + 1));
        if (name) {
            name->setVisible(on);
            if (on) name->setString(props[i].name);
        }
        if (value) {
            value->setVisible(on);
            if (on) value->setString(props[i].value);
            // The name's width is known only once its text is set. A name at x 165 that is 80 wide
            // puts the value at 251.
            if (on && name) value->setPositionX(name->getPosition().x + name->getContentSize().width + 6);
        }
    }
}

// The selected filter's button is lit, takes no taps and is the one that shows a count. That
// number comes from InfoHelper, not from the length of shown_.
void MilitarySchoolLayer::showFilterButtons() {
    for (int f = 0; f < kMilitarySchoolFilters; ++f) {
        auto b = child<engine::ui::Button>("btnFilter" + std::to_string(f));
        if (!b) continue;
        const bool on = f == filter_;
        b->setBright(on);
        b->setTouchEnabled(!on);
        if (auto count = part<engine::ui::Text>(*b, "labCount")) {
            count->setVisible(on);
            if (on) {
                count->setString("(" + std::to_string(InfoHelper::getGeneralsNum(f)) + ")");
                count->setTextColor(kMilitarySchoolGreen);
            }
        }
    }
}

void MilitarySchoolLayer::touchRow(engine::ui::Widget* row, engine::ui::TouchEventType type) {
    if (!row) return;
    using T = engine::ui::TouchEventType;
    if (type == T::Began) row->setScale(kPressedScale);
    if (type == T::Cancelled) row->setScale(1);
    // The card opens on Ended alone, so a caller can open a row by sending that single event
    // without a Began before it.
    if (type != T::Ended) return;
    row->setScale(1);
    UtilTools::playSoundByName("click");
    openCard(row->getTag());
}

void MilitarySchoolLayer::openCard(std::int64_t staticId) {
    const auto it = rows_.find(staticId);
    // The general may have left rows_ since its row was drawn; the tap then does nothing.
    if (it == rows_.end()) return;
    auto card = std::dynamic_pointer_cast<GeneralPropertyLayer>(
        LayerManager::createModal("GeneralPropertyLayer", engine::Value(staticId)));
    if (!card) return;
    const Row& row = it->second;
    if (!choosing_) {
        card->generalTotalCount = row.count;
        card->generalOnTaskCount = row.busy;
        card->setEnableBatchDecompose();
        return;
    }
    card->setStateInChoosingGeneral();
    // With 3 cards held and 3 busy no free one is left to hand over, so the button is switched
    // off.
    if (row.count - row.busy <= 0) card->setBattleBtnEnable(false);
    if (chooserCallback_) card->addSetBattleGeneralCallback(chooserCallback_);
}

}  // namespace korvane::generals
