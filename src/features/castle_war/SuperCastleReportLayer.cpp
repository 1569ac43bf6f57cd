/*
 * Shows one troop from a copy taken at construction, so later changes to the troop do not reach an
 * open panel. The constructor stores the message and the optional display name, sets the captions,
 * lets refreshView fill the values and build the formation, and then wires the buttons. Only the
 * legion's name comes later: refreshView asks the server for it, and the listener that onEnter
 * attaches and onExit drops writes it into the label. Whether the troop is levying decides both
 * the visible labels and the height of the formation.
 */
#include "src/features/castle_war/SuperCastleReportLayer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/SceneViews.h"
#include "src/ui/widgets/TroopsView.h"
#include "src/features/world_map/WorldLayerView.h"
#include "src/core/model/Enums.h"
#include "src/net/ProtoBuilder.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/layout_nodes/SuperCastleReportLayer.h"
#include "src/net/requests/LegionRequests.h"

namespace korvane {
namespace {

// Goes to the base constructor and to the removeLayer calls of the close and title buttons, so all
// of them have to keep using the same name.
constexpr const char* kSuperCastleReportName = "SuperCastleReportLayer";

using viewnodes::setText;

}  // namespace

SuperCastleReportLayer::SuperCastleReportLayer(const engine::Value& args) : ViewClass<>(kSuperCastleReportName) {
    // Both argument shapes end in the same message. Without one, troop_ keeps its protobuf
    // defaults, and the panel still opens with the unknown-commander name and a disabled commander
    // button.
    const engine::Value& record = args.isRecord() ? args["troop"] : args;
    if (auto t = record.messageAs<proto::MovingTroopProto>()) troop_ = *t;
    else engine::log().warn("SuperCastleReportLayer: opened without a troop");
    // An empty name is not stored, because refreshView prefers showName_ whenever it is set and
    // would then pass over the sender's name.
    if (args.isRecord() && args["showName"].isText() && !args["showName"].asText().empty())
        showName_ = args["showName"].asText();

    const std::pair<NodeName, int> fixed[] = {{nodes::SuperCastleReportLayer::labTitle, txt::mail::Reports},
                                              {nodes::SuperCastleReportLayer::subTitle1, txt::worldview::Mine},
                                              {nodes::SuperCastleReportLayer::subTitle2, txt::castlereports::Levy},
                                              {nodes::SuperCastleReportLayer::subTitle3, txt::worldview::Garrison},
                                              {nodes::SuperCastleReportLayer::txLevel, txt::worldview::Level},
                                              {nodes::SuperCastleReportLayer::txGuild, txt::personalinfo::Legion}};
    for (const auto& [name, id] : fixed) setText(child(name).get(), TT(id).text());
    if (auto info = child<engine::ui::Button>(nodes::SuperCastleReportLayer::btnInfo))
        info->setTitleText(TT(txt::personalinfo::Commander).text());
    for (const char* hidden : {"rank", "imgRank", "imgSex"})
        if (auto n = child(hidden)) n->setVisible(false);
    // Needs troop_ and showName_ to be final, as nothing calls it again later.
    refreshView();
    onTap(nodes::SuperCastleReportLayer::btnClose, [] { LayerManager::removeLayer(kSuperCastleReportName); });
    onTap(nodes::SuperCastleReportLayer::btnTitle, [this] {
        auto title = child<engine::ui::Button>(nodes::SuperCastleReportLayer::btnTitle);
        if (title && titleTapCloses(*title)) LayerManager::removeLayer(kSuperCastleReportName);
    });
    onTap(nodes::SuperCastleReportLayer::btnInfo, [this] { locate(); });
    if (troop_.ownerid() <= 0) {
        // A troop without a player has no base to go to.
        if (auto info = child<engine::ui::Button>(nodes::SuperCastleReportLayer::btnInfo)) {
            info->setEnabled(false);
            info->setBright(false);
        }
    }
}

std::string SuperCastleReportLayer::loadText(const proto::MovingTroopProto& t) {
    return TT(txt::castlereports::Load).text() + UtilTools::resFormat(static_cast<double>(t.collectcapacity()));
}

// Takes the first positive amount in the order iron, copper, oil, silicon, diamond and adds
// nothing up: iron 0, copper 1200, oil 50 reads as 1200. If none is positive the text shows 0.
std::string SuperCastleReportLayer::levyText(const proto::MovingTroopProto& t) {
    std::int64_t levied = 0;
    for (const auto v : {t.iron(), t.copper(), t.oil(), t.si(), t.diamond()}) {
        if (v > 0) {
            levied = v;
            break;
        }
    }
    return TT(txt::castlereports::Levied).text() + UtilTools::resFormat(static_cast<double>(levied));
}

void SuperCastleReportLayer::refreshView() {
    const auto& t = troop_;
    // Without a photo in the message, the picture already on the node stays.
    if (auto photo = child<engine::ui::ImageView>(nodes::SuperCastleReportLayer::photo); photo && t.has_senderphoto())
        photo->loadTexture("big_" + std::to_string(UtilTools::getRealPhotoId(t.senderphoto())) + ".png",
                           engine::ui::ImageSource::Frame);
    // A number outside 1 to 9, or one for which getSubPhoto gives no frame, hides the node instead
    // of leaving an old picture.
    if (auto sub = child<engine::ui::ImageView>(nodes::SuperCastleReportLayer::subPhoto)) {
        const auto frame = t.sendersubphoto() >= 1 && t.sendersubphoto() <= 9
                               ? UtilTools::getSubPhoto(t.sendersubphoto())
                               : std::nullopt;
        sub->setVisible(frame.has_value());
        if (frame) sub->loadTexture(*frame, engine::ui::ImageSource::Frame);
    }
    std::string name = showName_.value_or(t.sendername());
    if (name.empty()) name = TT(txt::castlereports::UnknownCommander).text();
    setText(child(nodes::SuperCastleReportLayer::labName).get(), name, CLR::GOLDEN);
    // An unset level leaves the label blank, where the protobuf default would read as level 0.
    setText(child(nodes::SuperCastleReportLayer::labLevel).get(),
            t.has_senderlevel() ? std::to_string(t.senderlevel()) : std::string(), CLR::GREEN);
    // The dashes stand until onGuildBrief receives the matching answer; if none comes, they
    // remain.
    if (t.senderguildid() > 0) {
        setText(child(nodes::SuperCastleReportLayer::labGuild).get(), "----");
        ProtoBuilder::sendC2SGetGuildBriefInfo(t.senderguildid());
    } else {
        setText(child(nodes::SuperCastleReportLayer::labGuild).get(),
                TT(t.ownerid() == 0 ? txt::attackfortress::NoneText : txt::castlereports::NoneText).text());
    }

    // Only a collecting troop has levy figures. For any other status the two labels are emptied
    // and hidden together with their section title and its background.
    const bool levy = t.status() == mdl::TroopStatus::CastleCollecting;
    setText(child(nodes::SuperCastleReportLayer::labload).get(), levy ? loadText(t) : std::string());
    setText(child(nodes::SuperCastleReportLayer::labhasLevy).get(), levy ? levyText(t) : std::string());
    for (NodeName name : {nodes::SuperCastleReportLayer::labload, nodes::SuperCastleReportLayer::labhasLevy,
                          nodes::SuperCastleReportLayer::subTitle2, nodes::SuperCastleReportLayer::subTitleBg2})
        if (auto n = child(name)) n->setVisible(levy);
    showFormation(levy);
}

void SuperCastleReportLayer::showFormation(bool levy) {
    troops_ = createTroopsView();
    std::vector<TroopsView::Troop> units;
    for (const auto& u : troop_.units()) {
        // Message slots count from 0 and the view's from 1, so slot 0 becomes 1 and kSlots - 1
        // becomes kSlots. A unit outside that range is logged and left out, and the others are
        // still shown.
        if (u.slotid() < 0 || u.slotid() >= TroopsView::kSlots) {
            engine::log().warn("SuperCastleReportLayer: a unit in slot {} has no place", u.slotid());
            continue;
        }
        // The shift is made on a copy, which keeps the slot numbers in troop_ as the server sent
        // them.
        TroopsView::Troop copy = u;
        copy.set_slotid(u.slotid() + 1);
        units.push_back(copy);
    }
    troops_->showTroops(units);
    if (troop_.has_generalcard()) troops_->showGeneral(troop_.generalcard().staticid());
    const auto size = engine::Director::instance().getVisibleSize();
    // Distance from the screen's top to the formation. On a height of 1136, a levy troop leaves
    // 1136 - 670 - 10 = 456 for it and any other troop 626. The scale is that room over kHeight,
    // held between 0.3 and 1.
    const float top = levy ? kTopWithLevy : kTopWithoutLevy;
    // Shrunk to what is left below its upper edge on short screens.
    const float scale = std::clamp((size.height - top - 10) / TroopsView::kHeight, 0.3f, 1.f);
    // Anchored at its top centre, the view shrinks upwards and its upper edge stays at size.height
    // - top, which the title's position below relies on.
    troops_->setAnchorPoint({0.5f, 1.f});
    troops_->setScale(scale);
    troops_->setPosition(size.width / 2, size.height - top);
    troops_->setName("troopsView");
    addChild(troops_, 1);
    // The troop section's title stands right above the formation.
    if (auto title = child(nodes::SuperCastleReportLayer::layTroop); title && title->getParent()) {
        // The title has a different parent from the formation, so the height, 5 above the
        // formation's edge, is converted into that parent's space. Only y is used; x stays as laid
        // out.
        const auto at = title->getParent()->convertToNodeSpace({0, size.height - top + 5});
        title->setPosition(title->getPosition().x, at.y);
    }
}

void SuperCastleReportLayer::onEnter() {
    ViewClass<>::onEnter();
    events_.on(svr::S2C_GUILD_BRIEF_INFO, &SuperCastleReportLayer::onGuildBrief, this);
}

void SuperCastleReportLayer::onExit() {
    // The subscription holds a pointer to this panel, so it is dropped before the panel leaves the
    // scene.
    events_.clear();
    ViewClass<>::onExit();
}

// Ignores an event without a brief and any brief for a different legion. A troop without a legion
// keeps its "none" text whatever arrives.
void SuperCastleReportLayer::onGuildBrief(EventDispatcher&, const EventDispatcher::Args& a) {
    auto brief = a.empty() ? nullptr : a[0].messageAs<proto::GuildBriefInfoProto>();
    // The panel beneath asks for other legions' briefs too.
    if (!brief || troop_.senderguildid() <= 0 || brief->guildid() != troop_.senderguildid()) return;
    setText(child(nodes::SuperCastleReportLayer::labGuild).get(), brief->name());
}

// Without a live world layer it returns early and the panel stays open. Otherwise the map moves
// first and the layers go last: this panel is one of them, so troop_ must not be read after
// removeAllLayers.
void SuperCastleReportLayer::locate() {
    if (troop_.ownerid() <= 0) return;
    auto world = std::dynamic_pointer_cast<GameWorldViews>(LayerManager::live("GameWorldLayer"));
    if (!world) {
        engine::log().warn("SuperCastleReportLayer: no world map to go to ({}, {})", troop_.startx(), troop_.starty());
        return;
    }
    world->gotoTile(troop_.startx(), troop_.starty());
    // A missing world view costs only the player's card; the move to the tile and the scene change
    // still happen.
    if (auto map = std::dynamic_pointer_cast<WorldLayerView>(world->view(SceneType::kWorld)))
        map->requestToShowPlayerBriefInfoInWorldLayer(troop_.ownerid());
    else engine::log().warn("SuperCastleReportLayer: no world view for the card of player {}", troop_.ownerid());
    LayerManager::removeAllLayers();
    LayerManager::changeScene(SceneType::kWorld);
}

}  // namespace korvane
