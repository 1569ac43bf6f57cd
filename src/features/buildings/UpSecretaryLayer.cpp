/*
 * Shows a secretary's present and next level with the items the step costs, and sends the upgrade
 * request. The constructor takes the id and level from its argument, then needUpRes fills in what
 * depends on them and sets canUpgrade_, which the level-up button reads at the tap. The level on
 * screen moves only when the server's event reaches onUpgraded, which stores the new level and
 * runs needUpRes again. Names, texts and costs come from the config tables, the item counts from
 * the player.
 */
#include "src/features/buildings/UpSecretaryLayer.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "proto/ExternalCommonProtocol.pb.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/buildings/BuildingFields.h"
#include "src/ui/LayerManager.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/UpSceretaryLayer.h"
#include "src/net/requests/BuildingRequests.h"

namespace korvane {
namespace {

using engine::ui::ImageView;
using engine::ui::Text;

using viewnodes::setColour;

// One entry of the cost list; the kind in front of the item id is not kept.
struct Need {
    int item = 0;
    int count = 0;
};
// "kind:item id:count" entries joined by commas; an entry that does not read is logged and skipped.
std::vector<Need> needsOf(const std::string& list) {
    std::vector<Need> out;
    std::size_t from = 0;
    while (from < list.size()) {
        // After the last comma find gives npos, which min cuts down to the list's length; from
        // then lies past the end and the loop stops.
        const std::size_t to = std::min(list.find(',', from), list.size());
        const std::string entry = list.substr(from, to - from);
        from = to + 1;
        if (entry.empty()) continue;
        // In "1:20:5" a is 1 and b is 4, which gives item 20 and count 5. With fewer than two
        // colons b is npos, and the throw below leads to the same warning as a number that stoi
        // cannot read.
        const auto a = entry.find(':'), b = a == std::string::npos ? a : entry.find(':', a + 1);
        try {
            if (b == std::string::npos) throw std::invalid_argument("fields");
            out.push_back({std::stoi(entry.substr(a + 1, b - a - 1)), std::stoi(entry.substr(b + 1))});
        } catch (const std::exception&) {
            engine::log().warn("UpSceretaryLayer: cost entry \"{}\" is not kind:item:count", entry);
        }
    }
    return out;
}

}  // namespace

// Takes either a SecretaryProto message or a record with id and level. A record field that is not
// a number counts as 0; any other argument leaves both members at their defaults.
UpSecretaryLayer::UpSecretaryLayer(const engine::Value& args) : ViewBase("UpSceretaryLayer.csb") {
    if (args.isMessage()) {
        if (auto s = args.messageAs<proto::SecretaryProto>()) {
            id_ = s->id();
            level_ = s->level();
        }
    } else if (args.isRecord()) {
        id_ = args["id"].isNumber() ? args["id"].asInt() : 0;
        level_ = args["level"].isNumber() ? args["level"].asInt() : 0;
    }
    onTap(nodes::UpSceretaryLayer::btnClose, [this] { removeFromParent(true); });
    onTap(nodes::UpSceretaryLayer::btnQuit, [this] { removeFromParent(true); });
    onTap(nodes::UpSceretaryLayer::btnLevelUp, [this] {
        if (canUpgrade_) ProtoBuilder::sendC2SUpgradeSecretary(id_);
        else LayerManager::createNotice({TT(txt::command::NotEnoughItemsLevel), "word", shared_from_this()});
    });
    if (auto b = child<engine::ui::Button>(nodes::UpSceretaryLayer::btnQuit))
        b->setTitleText(TT(txt::login::Back).text());
    if (auto b = child<engine::ui::Button>(nodes::UpSceretaryLayer::btnLevelUp))
        b->setTitleText(TT(txt::buildings::Upgrade2).text());
    for (NodeName name : {nodes::UpSceretaryLayer::lablv1, nodes::UpSceretaryLayer::lablv2})
        if (auto t = child<Text>(name)) {
            t->setString(TT(txt::command::Level).text());
            setColour(t.get(), CLR::GOLDEN);
        }
    const auto* secretary = tableRows<SecretaryConfigRow>().byKey(std::int64_t{id_});
    // An id without a config row gives empty titles and the screen still opens.
    const std::string name = secretary ? secretary->name : std::string();
    for (NodeName label : {nodes::UpSceretaryLayer::labTitle, nodes::UpSceretaryLayer::labName})
        if (auto t = child<Text>(label)) t->setString(name);
    if (auto t = child<Text>(nodes::UpSceretaryLayer::subTitle)) t->setString(TT(txt::command::NeededNextLevel).text());
    // The pictures are told apart by the number in their name: id 3 shows imgGirl3, and an id
    // outside 1 to 5 hides all five.
    for (int k = 1; k <= 5; ++k)
        if (auto girl = child(fmt::format("imgGirl{}", k))) girl->setVisible(k == id_);
    needUpRes();
}

void UpSecretaryLayer::onEnter() {
    ViewBase::onEnter();
    events_.on(svr::S2C_SECRETARY_UPGRADED, &UpSecretaryLayer::onUpgraded, this);
}

void UpSecretaryLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

// Can be run again at any time, since it rewrites the level labels and empties the need box before
// filling it.
void UpSecretaryLayer::needUpRes() {
    const auto& upgrades = tableRows<SecretaryUpgradeRow>();
    const auto* current = upgrades.of(PlayerRules::secretaryUpgradeRow(id_, level_));
    if (!current) engine::log().warn("UpSceretaryLayer: no upgrade row for secretary {} level {}", id_, level_);
    auto set = [this](NodeName name, const std::string& s, std::optional<Rgb> c = std::nullopt) {
        if (auto t = child<Text>(name)) {
            t->setString(s);
            if (c) setColour(t.get(), *c);
        }
    };
    set(nodes::UpSceretaryLayer::lablvnum1, current ? std::to_string(current->level) : std::string(), CLR::GOLDEN);
    set(nodes::UpSceretaryLayer::labinfo1, current ? current->propertyDec : std::string());
    // Without a row for this level its labels are blank, and the stored level decides which branch
    // is taken.
    const int currentLevel = current ? static_cast<int>(current->level) : level_;
    auto up = child(nodes::UpSceretaryLayer::btnLevelUp);
    if (currentLevel < kTopLevel) {
        const auto* next = upgrades.of(PlayerRules::secretaryUpgradeRow(id_, level_ + 1));
        set(nodes::UpSceretaryLayer::lablvnum2, next ? std::to_string(next->level) : std::string(), CLR::GOLDEN);
        set(nodes::UpSceretaryLayer::labinfo2, next ? next->propertyDec : std::string());
        if (up) up->setVisible(true);
    } else {
        set(nodes::UpSceretaryLayer::lablvnum2, std::to_string(kTopLevel), CLR::GOLDEN);
        set(nodes::UpSceretaryLayer::labinfo2, TT(txt::command::SecretaryHighestLevel).text());
        if (up) up->setVisible(false);
    }

    // Starts as true because the loop can only turn it false. An empty cost list leaves it true,
    // and a shortage found at an earlier level does not carry over.
    canUpgrade_ = true;
    auto box = child(nodes::UpSceretaryLayer::needBox);
    if (!box) return;
    box->removeAllChildren();
    const auto needs = needsOf(current ? current->upgradeNeed : std::string());
    const float gap = 150, width = box->getContentSize().width, height = box->getContentSize().height;
    // Centres the cells in the box: with a width of 600 and three needs the first stands at 300 -
    // 150 = 150, the others at 300 and 450. The size becomes a float before 1 is taken off, so an
    // empty list does not wrap around.
    float x = width / 2 - gap * (static_cast<float>(needs.size()) - 1) / 2;
    auto& p = Player::instance();
    for (const Need& n : needs) {
        const int have = PlayerRules::getItemNum(p, n.item);
        const bool enough = n.count <= have;
        canUpgrade_ = canUpgrade_ && enough;
        auto cell = engine::Node::create();
        cell->setPosition({x, height / 2});
        x += gap;
        box->addChild(cell);
        const auto* item = tableRows<ItemConfigRow>().byKey(std::int64_t{n.item});
        if (!item) engine::log().warn("UpSceretaryLayer: no ItemConfig row for item {}", n.item);
        // A missing item row leaves an empty frame.
        const auto frame = UtilTools::ItemBg(item ? item->iconbg : 1);
        // ItemBg may give no frame name, and then the white frame is used.
        auto bg = ImageView::create(std::string(frame.value_or("gWhite.png")), engine::ui::ImageSource::Frame);
        bg->setPosition({0, 30});
        cell->addChild(bg);
        if (item) {
            auto icon = ImageView::create(item->icon, engine::ui::ImageSource::Frame);
            icon->setPosition({0, 30});
            cell->addChild(icon);
        }
        auto name = Text::create(item ? item->name : std::string(), "", 24);
        name->setPosition({0, -35});
        // Cells are 150 apart, so a name is kept within 140: one 280 wide is scaled to 0.5.
        if (name->getContentSize().width > 140) name->setScale(140 / name->getContentSize().width);
        cell->addChild(name);
        // Need and stock are two labels that meet at x 0, one anchored at its right edge and the
        // other at its left. "5/" and "12" read as 5/12, and only the stock takes the green or
        // red.
        auto needLabel = Text::create(fmt::format("{}/", n.count), "", 22);
        needLabel->setAnchorPoint({1, 0.5f});
        needLabel->setPosition({0, -65});
        cell->addChild(needLabel);
        auto haveLabel = Text::create(std::to_string(have), "", 22);
        haveLabel->setAnchorPoint({0, 0.5f});
        haveLabel->setPosition({0, -65});
        setColour(haveLabel.get(), enough ? CLR::GREEN : CLR::RED);
        cell->addChild(haveLabel);
    }
}

void UpSecretaryLayer::onUpgraded(EventDispatcher&, const EventDispatcher::Args& a) {
    // The secretary is expected as the second argument; an event without it is ignored, as is one
    // about another secretary.
    if (a.size() < 2 || !a[1].isMessage()) return;
    const auto s = a[1].messageAs<proto::SecretaryProto>();
    if (!s || s->id() != id_) return;
    level_ = s->level();
    needUpRes();
}

}  // namespace korvane
