/*
 * Asks the server for the nodes around the map's current position, on entering the scene and on
 * each tap of the refresh button, and lists the answer. request() puts up the loading sign;
 * onNearbyNodes() takes it down, refills dataInfo_ without the player's own base and tells the row
 * window how many rows there are. Rows and taps both work by index into dataInfo_, so it has to be
 * refilled before the rows are shown.
 */
#include "src/features/world_map/NearbyLayer.h"

#include "engine/core/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/features/world_map/WorldRules.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/net/requests/TroopRequests.h"
#include "src/ui/ViewNodes.h"
#include "src/core/app/UtilFormats.h"
#include "src/ui/widgets/RowWindow.h"
#include "src/ui/layout_nodes/SeekNearbyLayer.h"

namespace korvane {

namespace {
using viewnodes::c4;

// Finds a part of a row by name and type together: a child with the right name but another type is
// passed over and the search goes on. Null when nothing fits, so callers test each part before
// using it.
template <class T>
std::shared_ptr<T> partNearby(engine::ui::Widget& row, const std::string& name) {
    std::shared_ptr<T> found;
    row.enumerateChildren([&](engine::Node& n) {
        if (n.getName() != name) return true;
        found = std::dynamic_pointer_cast<T>(n.shared_from_this());
        return !found;
    });
    return found;
}
}  // namespace

// Defined here because the header only forward-declares RowWindow, and destroying the unique_ptr
// needs the complete type.
NearbyLayer::~NearbyLayer() = default;

NearbyLayer::NearbyLayer(const engine::Value&) : ViewBase("SeekNearbyLayer.csb") {
    if (auto t = child<engine::ui::Text>(nodes::SeekNearbyLayer::labTitle))
        t->setString(TT(txt::worldview::Nearby).text());
    if (auto b = child<engine::ui::Button>(nodes::SeekNearbyLayer::btnChange))
        b->setTitleText(TT(txt::worldview::Refresh).text());
    if (auto list = child<engine::ui::ListView>(nodes::SeekNearbyLayer::lvNearby)) {
        // The layout's first item serves as the row template. It is held in rowModel_ before the
        // list is emptied, so that it outlives the removal; a layout without items falls back to
        // an empty row.
        if (!list->getItems().empty()) rowModel_ = list->getItems().front();
        list->removeAllItems();
        list->setItemModel(rowModel_ ? rowModel_->cloneWidget() : engine::ui::Layout::create());
        // However many nodes the server reports, rows exist for those in sight.
        rows_ = std::make_unique<RowWindow>(
            list, [this](engine::ui::Widget& row, std::size_t i) { fillRow(row, dataInfo_[i]); }, nullptr);
        list->addListEventListener([this](engine::ui::ListView* l, engine::ui::ListView::EventType type) {
            // The list's index counts the row widgets it holds, which need not be the place in
            // dataInfo_; entryAt() translates it and may give nothing.
            if (type != engine::ui::ListView::EventType::OnSelectedItemEnd || l->getCurSelectedIndex() < 0) return;
            if (const auto entry = rows_->entryAt(l->getCurSelectedIndex())) onRowSelected(*entry);
        });
    }
    onTap(nodes::SeekNearbyLayer::btnClose, [this] {
        // The tap handler belongs to this layer, and leaving the parent may drop the last owner.
        // The local pointer keeps the layer alive until the handler returns.
        auto self = shared_from_this();
        removeFromParent();
    });
    onTap(nodes::SeekNearbyLayer::btnChange, [this] { request(); });
}

void NearbyLayer::onEnter() {
    ViewBase::onEnter();
    // Subscribed before the first request, so the handler is in place when the answer comes;
    // onExit() drops it again.
    events_.on(svr::S2C_MAP_NEARBY_NODES, &NearbyLayer::onNearbyEvent, this);
    request();
}

void NearbyLayer::onExit() {
    events_.clear();
    ViewBase::onExit();
}

void NearbyLayer::request() {
    const auto at = UtilTools::getCurrentPos();
    // A position without a y is sent as -1.
    ProtoBuilder::sendC2SGetMapNearByNodes(at.x, at.y.value_or(-1));
    LayerManager::showLoading();
}

void NearbyLayer::onNearbyEvent(EventDispatcher&, const EventDispatcher::Args& args) {
    if (args.empty()) return;
    if (auto m = args[0].messageAs<proto::MapNearByListProto>()) onNearbyNodes(*m);
}

void NearbyLayer::onNearbyNodes(const proto::MapNearByListProto& answer) {
    LayerManager::removeLoading();
    dataInfo_.clear();
    const auto& own = Player::instance().charInfo;
    // At most one entry is dropped as the player's own base: a base on the same tile as the
    // player's. Without charInfo nothing is dropped and the answer is listed whole.
    bool ownDropped = false;
    for (const auto& n : answer.nearbynodes()) {
        if (!ownDropped && own && n.nodetype() == mdl::MapNodeType::PlayerBase && n.x() == own->basex() &&
            n.y() == own->basey()) {
            ownDropped = true;
            continue;
        }
        dataInfo_.push_back(n);
    }
    auto list = child<engine::ui::ListView>(nodes::SeekNearbyLayer::lvNearby);
    if (!list) return;
    // Comes after the refill because the fill callback reads dataInfo_[i] without a range check;
    // the count passed here is what keeps i valid.
    if (rows_) rows_->show(dataInfo_.size());
    list->scrollToTop(0.1f);
    showEmptyWord(*list);
}

// An empty answer is a real answer: say so over the list, so it does not read as a list still loading.
void NearbyLayer::showEmptyWord(engine::ui::ListView& list) {
    auto word = std::dynamic_pointer_cast<engine::ui::Text>(
        list.getParent() ? list.getParent()->getChildByName("labNearbyEmpty") : nullptr);
    // Made once, at the first answer, and found by name on later ones. It is a child of the list's
    // parent, not of the list, so it neither counts as a row nor goes when rows are removed.
    if (!word && list.getParent()) {
        word = engine::ui::Text::create(TT(txt::worldview::NothingFoundAroundPlace).text(), "", 24);
        word->setName("labNearbyEmpty");
        word->setTextAreaSize({list.getContentSize().width - 40, 0});
        word->setTextHorizontalAlignment(engine::TextHAlign::Center);
        const auto box = list.getBoundingBox();
        word->setPosition({box.midX(), box.maxY() - 60});
        list.getParent()->addChild(word, 5);
    }
    if (word) word->setVisible(dataInfo_.empty());
}

void NearbyLayer::fillRow(engine::ui::Widget& row, const proto::MapNearByNodeProto& n) {
    if (auto pos = partNearby<engine::ui::Text>(row, "labPos")) {
        pos->setString(UtilTools::tileText(n.x(), n.y()));
        pos->setTextColor(c4(CLR::GRAY));
    }
    auto head = partNearby<engine::ui::ImageView>(row, "imgHead");
    auto sub = partNearby<engine::ui::ImageView>(row, "subphoto");
    auto barBg = partNearby<engine::Node>(row, "imgBarBg");
    auto bar = partNearby<engine::ui::ImageView>(row, "imgBlood");
    auto name = partNearby<engine::ui::Text>(row, "labName");
    const int type = n.nodetype();
    // A range test: it relies on the mine types lying in one unbroken run from IronMine to
    // DiamondMine in the enum.
    if (type >= mdl::MapNodeType::IronMine && type <= mdl::MapNodeType::DiamondMine) {
        if (head) head->loadTexture(world_map::mineFrame(type, world_map::mineBand(n.level())));
        if (sub) sub->setVisible(false);
        if (barBg) barBg->setVisible(false);
        if (name) {
            // The level appears twice: a level 5 mine reads "5", the level suffix, the mine's
            // name, then "(Lv.5)".
            name->setString(std::to_string(n.level()) + TT(txt::production::LevelSuffix).text() +
                            TT(world_map::mineNameText(type)).text() + "(Lv." + std::to_string(n.level()) + ")");
            name->setTextColor(c4(CLR::GOLDEN));
        }
    } else if (type == mdl::MapNodeType::PlayerBase) {
        if (head) head->loadTexture("small_" + std::to_string(world_map::realPhotoId(n.playericon())) + ".png");
        if (sub) {
            // The small picture is hidden both for a subphoto of 0 or less and for a number that
            // subPhoto() has no frame for.
            const auto frame = n.subphoto() > 0 ? world_map::subPhoto(n.subphoto()) : std::nullopt;
            sub->setVisible(frame.has_value());
            if (frame) {
                sub->loadTexture(*frame);
                // The scale goes by number: 1 and 2 are drawn at 0.6, 3 at 0.7 and anything higher
                // at 0.8.
                sub->setScale(n.subphoto() <= 2 ? 0.6f : n.subphoto() == 3 ? 0.7f : 0.8f);
            }
        }
        if (name) {
            name->setString(n.name() + "(Lv." + std::to_string(n.level()) + ")");
            name->setTextColor(c4(CLR::GOLDEN));
        }
        // One ratio drives both the bar's image and its width: at 0.5 the bar is drawn at half its
        // length.
        const double r = world_map::prosperityRatio(n.curprosp(), n.totalprosp());
        if (bar) {
            bar->loadTexture(world_map::nearbyBarImage(r));
            bar->setScaleX(static_cast<float>(r));
        }
    }
}

void NearbyLayer::onRowSelected(std::size_t index) {
    // Guards against an index from rows that a shorter answer has since replaced.
    if (index >= dataInfo_.size()) return;
    auto world = currentWorldView();
    // Without a world view there is nowhere to go, so the layer stays open.
    if (!world) return;
    world->gotoTile(dataInfo_[index].x(), dataInfo_[index].y());
    setVisible(false);
}

}  // namespace korvane
