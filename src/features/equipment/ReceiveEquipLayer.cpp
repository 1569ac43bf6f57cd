/*
 * Shows the result of a draw and offers the same draw again. The constructor reads the box and the
 * drawn entries, works out the terms for another draw, then shows a single card, a grid, or
 * nothing if no card can be drawn. The again button starts disabled and the card animations end in
 * setReady(), which unlocks it. drawAgain() then checks storage and gold against the stored terms
 * before it sends the request.
 */
#include "src/features/equipment/ReceiveEquipLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/features/equipment/EquipItemView.h"
#include "src/core/model/Player.h"
#include "src/net/requests/EquipmentRequests.h"
#include "src/core/tools/TextWrap.h"
#include "src/ui/layout_nodes/ReceiveEquipLayer.h"

namespace korvane {
namespace {

using EquipStore::DrawBox;

constexpr TextId kReceiveBackText = txt::login::Quit, kOnceText = txt::equipstore::DrawAgain,
                 kManyText = txt::equipstore::Draw9Again, kGotText = txt::equipstore::NewEquipment;
constexpr float kReceiveEquipNameWidth = 180, kGridNameWidth = 120;

// A drawn entry may be a protobuf message or a plain record. Anything else gives 0, which the
// constructor looks up like any other id.
int staticIdOf(const engine::Value& entry) {
    if (auto m = entry.messageAs<proto::EquipProto>()) return m->id();
    if (entry.isRecord()) return static_cast<int>(entry["id"].asInt());
    return 0;
}

// Goes through find so that a missing key or a value that is not a string gives an empty text
// instead of an error.
std::string fieldReceiveEquip(const nlohmann::json& row, const char* name) {
    const auto it = row.find(name);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Both gold balances count together towards a price; without character info the player has 0.
std::int64_t goldReceiveEquip(const Player& p) { return p.charInfo ? p.charInfo->gold1() + p.charInfo->gold2() : 0; }

void noticeReceiveEquip(int text) { LayerManager::createNotice(LayerManager::Notice(TT(text))); }

}  // namespace

ReceiveEquipLayer::ReceiveEquipLayer(const engine::Value& args) : ViewClass("ReceiveEquipLayer") {
    if (args.isRecord()) {
        if (const auto box = EquipStore::boxByName(args["type"].asText())) box_ = *box;
        else engine::log().warn("ReceiveEquipLayer: no box named \"{}\"", args["type"].asText());
        for (const auto& entry : args["eInfo"].asList()) {
            // Counts every entry, also those without a config row. Nine entries with one unknown
            // id give drawn_ 9 but only 8 cards, so the title, the grid and the terms still follow
            // a draw of nine.
            ++drawn_;
            const int id = staticIdOf(entry);
            if (EquipRules::equipRow(id)) cardIds_.push_back(id);
            else engine::log().warn("ReceiveEquipLayer: drawn equipment {} has no equipsDataConfig row", id);
        }
    }
    // Needs the final drawn_, so it comes after the loop. The label and the gold icon below and
    // the checks in drawAgain() all use this one result.
    terms_ = EquipStore::againTerms(Player::instance(), box_, drawn_);
    if (auto b = child<engine::ui::Button>(nodes::ReceiveEquipLayer::btnBack))
        b->setTitleText(TT(kReceiveBackText).text());
    if (auto t = child<engine::ui::Text>(nodes::ReceiveEquipLayer::labTitle))
        t->setString(TT(box_ == DrawBox::Green  ? txt::equipstore::GreenBox
                        : box_ == DrawBox::Blue ? txt::equipstore::BlueBox
                                                : txt::equipstore::PurpleBox)
                         .text());
    if (auto b = child<engine::ui::Button>(nodes::ReceiveEquipLayer::btnAgain)) {
        b->setTitleText(TT(drawn_ > 1 ? kManyText : kOnceText).text());
        b->setEnabled(false);
    }
    if (auto t = child<engine::ui::Text>(nodes::ReceiveEquipLayer::labPrice)) t->setString(terms_.label);
    if (auto i = child(nodes::ReceiveEquipLayer::imgGold)) i->setVisible(!terms_.free);
    onTap(nodes::ReceiveEquipLayer::btnBack, [] { LayerManager::removeLayer("ReceiveEquipLayer"); });
    onTap(nodes::ReceiveEquipLayer::btnClose, [] { LayerManager::removeLayer("ReceiveEquipLayer"); });
    onTap(nodes::ReceiveEquipLayer::btnAgain, &ReceiveEquipLayer::drawAgain);
    // The choice goes by drawn_, not by the number of cards. An empty answer, or a single entry
    // with no row, has no animation to wait for, so the button is unlocked at once.
    if (drawn_ > 1) showMany();
    else if (!cardIds_.empty()) showOne(cardIds_.front());
    else setReady();
}

// Fills three columns from the left, then the next row 200 lower. For i = 5 the column is 4 % 3 =
// 1 and the row is 1, which gives (320, 580); i = 9 gives (500, 380).
engine::Vec2 ReceiveEquipLayer::gridSpot(int i) {
    const int column = (i - 1) % 3;
    const int row = i <= 3 ? 0 : i <= 6 ? 1 : 2;
    return {140.0f + 180.0f * static_cast<float>(column), 780.0f - 200.0f * static_cast<float>(row)};
}

void ReceiveEquipLayer::showOne(int staticId) {
    auto cardNode = child<engine::ui::Widget>(nodes::ReceiveEquipLayer::pnlCard);
    if (!cardNode) return setReady();
    EquipRules::Item item{0, staticId, 1, 0, EquipRules::equipRow(staticId)};
    EquipView::drawItem(*cardNode, item, kReceiveEquipNameWidth);
    if (auto name = viewnodes::under<engine::ui::Text>(cardNode, nodes::ReceiveEquipLayer::labName)) {
        const float w = name->getContentSize().width;
        // Only shrinks: a name 240 wide is scaled to 0.75, a shorter one keeps its size.
        if (w > kReceiveEquipNameWidth) name->setScale(kReceiveEquipNameWidth / w);
    }
    cardNode->setTouchEnabled(true);
    korvane::onTap(*cardNode, [this, staticId] { openCard(staticId, false); });
    const float centre = engine::Director::instance().getVisibleSize().width / 2;
    float y = cardNode->getPosition().y;
    // The card hangs 134 below the pole; without a pole it keeps its height from the layout.
    if (auto pole = child(nodes::ReceiveEquipLayer::imgPole)) y = pole->getPosition().y - 134;
    cardNode->setPosition({-90, y});
    // The card slides in from beyond the left edge, overshoots the centre by 10 and settles back.
    // With a visible width of 640 it goes from -90 to 330, then to 320. Again is unlocked only
    // after the last move.
    cardNode->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.3f, {centre + 10, y}), engine::CallFunc::create([] { noticeReceiveEquip(kGotText); }),
        engine::MoveBy::create(0.2f, {-10, 0}), engine::CallFunc::create([this] { setReady(); })));
}

// Uses the single card's panel as a model: each id gets a clone that starts at the screen's centre
// and flies to its grid spot. The model and the pole are hidden.
void ReceiveEquipLayer::showMany() {
    for (const char* name : {"imgPole", "pnlCard"})
        if (auto n = child(name)) n->setVisible(false);
    auto model = child(nodes::ReceiveEquipLayer::pnlCard);
    auto root = model ? model->getParent() : nullptr;
    // With no model, parent or card there is no landing to call setReady(), so it is called here.
    if (!model || !root || cardIds_.empty()) return setReady();
    const auto size = engine::Director::instance().getVisibleSize();
    int i = 0;
    for (int id : cardIds_) {
        ++i;
        auto c = std::dynamic_pointer_cast<engine::ui::Widget>(model->clone());
        if (!c) continue;
        // The row is never null here, because the constructor keeps only ids that have one; the
        // name lookup below dereferences it.
        EquipRules::Item item{0, id, 1, 0, EquipRules::equipRow(id)};
        EquipView::drawItem(*c, item, kGridNameWidth);
        if (auto name = viewnodes::under<engine::ui::Text>(c, nodes::ReceiveEquipLayer::labName)) {
            name->setFontSize(24);
            // Set after drawItem so that the wrapped name is the one that stays. Grid names are
            // wrapped to 120, where the single card's name is scaled down instead.
            name->setString(stringAutoWrap(fieldReceiveEquip(*item.row, "name"), kGridNameWidth));
        }
        c->setTag(i);
        // The model was hidden above, so the clone is shown explicitly.
        c->setVisible(true);
        c->setPosition({size.width / 2, size.height / 2});
        c->setTouchEnabled(true);
        korvane::onTap(*c, [this, id] { openCard(id, true); });
        root->addChild(c);
        gridNodes_.push_back(c);
        noticeReceiveEquip(kGotText);
        // The moves all start in this loop and take the same 0.2 s, so when the last card lands
        // the others have arrived too.
        const bool last = i == static_cast<int>(cardIds_.size());
        c->runAction(
            engine::Sequence::create(engine::MoveTo::create(0.2f, gridSpot(i)), engine::CallFunc::create([this, last] {
                                         if (last) setReady();
                                     })));
    }
}

// The flag backs up the button: drawAgain() is public and tests ready_ itself.
void ReceiveEquipLayer::setReady() {
    ready_ = true;
    if (auto b = child<engine::ui::Button>(nodes::ReceiveEquipLayer::btnAgain)) b->setEnabled(true);
}

void ReceiveEquipLayer::openCard(int staticId, bool grid) {
    const auto* row = EquipRules::equipRow(staticId);
    if (!row) return;
    const int q = EquipRules::qualityOf(*row).value_or(1);
    // Starts from the whole config row, then adds the display fields NoticeLayer is given; a name
    // set here replaces the row's own. Only cards from the grid also pass etype.
    engine::Value args = engine::Value::fromJson(*row);
    args["iconBg"] = engine::Value(std::string(UtilTools::ItemBg(q).value_or("gWhite.png")));
    const Rgb c = UtilTools::TankQuality(q).value_or(CLR::WHITE);
    args["color"] = engine::Value::list({engine::Value(c.r), engine::Value(c.g), engine::Value(c.b)});
    args["itemName"] = engine::Value(fieldReceiveEquip(*row, "name"));
    args["count"] = engine::Value(1);
    if (grid) args["etype"] = engine::Value(q);
    LayerManager::createModal("NoticeLayer", args);
}

// Full storage is reported before missing gold, and a free draw skips the gold test. At a price of
// 90, balances of 60 and 40 are enough. The mask goes up only once the request is really going
// out.
void ReceiveEquipLayer::drawAgain() {
    if (!ready_) return;
    const auto& p = Player::instance();
    if (const auto full = EquipRules::storageFullText(p, terms_.count)) return noticeReceiveEquip(*full);
    if (!terms_.free && goldReceiveEquip(p) < terms_.price)
        return void(LayerManager::createModal("GoldNotEnoughLayer", engine::Value::record({})));
    LayerManager::showLoading();
    ProtoBuilder::sendC2SDrawEquip(static_cast<int>(box_), terms_.count);
}

void ReceiveEquipLayer::onEnter() {
    ViewClass::onEnter();
    UtilTools::playSoundByName("getItem");
    // Clears a loading mask that is still up when the result appears.
    LayerManager::removeLoading();
    events_.on(svr::S2C_EQUIP_DRAWED, &ReceiveEquipLayer::onDrawed, this);
}

void ReceiveEquipLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

// The draw screen beneath answers the draw; this screen only takes the mask down.
void ReceiveEquipLayer::onDrawed(EventDispatcher&, const EventDispatcher::Args&) { LayerManager::removeLoading(); }

}  // namespace korvane
