/*
 * Drives the player's base screen: a zoomable, scrollable picture with numbered building sites,
 * rows of tank images, upgrade bars, badges and ambient cars and planes. The constructor binds the
 * layout nodes into btns_ and tanks_ and then fills them from the Player record, so the binding
 * steps have to stay ahead of the steps that fill. After that, server events received between
 * onEnter and onExit re-read the same record and repaint just the part they concern, while update
 * advances the bars and the parallax. Taps run from a button through tapSite, which tests the
 * building's outline, to openSite, which checks the lock and opens the matching layer. Zoom
 * requests from the wheel and the pinch meet in changeScrollContainerSize, and camera_ holds the
 * state they share.
 */
#include "src/features/game_world/BaseLayer.h"
#include "src/core/app/TextIds.h"
#include "src/features/game_world/CameraControl.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Special.h"
#include "proto/MessageIds.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/features/game_world/SharedAnimations.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/net/requests/BuildingRequests.h"
#include "src/net/requests/LegionRequests.h"
#include "src/ui/layout_nodes/BaseLayer.h"

namespace korvane::game_world {

namespace {

using engine::ui::Button;
using engine::ui::ImageView;
using engine::ui::Text;
namespace BT = mdl::BuildingType;

// Only a wish: the constructor clamps it between the smallest and largest zoom, which depend on
// the height of the view.
constexpr float kStartZoom = 0.6f;
constexpr float kPlateMargin = 52;
// Action tags let a running pulse or scroll be found and stopped later without keeping a pointer
// to it.
constexpr int kBadgeTag = 0x6a11;
constexpr int kScrollToSiteTag = 0x6a12;
constexpr const char* kArenaEnImage = "arena_onbase_en.png";
// The child's name doubles as the state: a factory button is marked as busy exactly when it has a
// child of this name.
constexpr const char* kProducingMark = "producingPlane";

// Null until the player's record has arrived, so each caller tests it first. The pointer leads
// into that record and is fetched anew for each use rather than stored.
const google::protobuf::RepeatedPtrField<proto::BuildingProto>* buildingList() {
    auto& c = Player::instance().charInfo;
    return c ? &c->buildings().buildings() : nullptr;
}

// Relies on the enum keeping these types in one unbroken run from IronFactory to DiamondFactory.
bool outsideType(int type) { return type >= BT::IronFactory && type <= BT::DiamondFactory; }

// Null for a null parent, an absent child or a child of another type alike, so lookups can be
// chained and tested once at the end.
template <class T>
std::shared_ptr<T> childAs(const engine::NodePtr& n, const std::string& name) {
    return n ? std::dynamic_pointer_cast<T>(n->getChildByName(name)) : nullptr;
}

// An id without a config row gives an empty string, which setNames takes as "keep the text the
// layout has".
std::string buildingName(int type) {
    const auto* row = tableRows<BuildingConfigRow>().byKey(std::int64_t{type});
    return row ? row->name : std::string();
}

}  // namespace

// The order matters. bindSites fills btns_ for every later site() call, applyLooks stores the ids
// and instance ids that setNames and refreshFactoryAndTechWorkingFlag read, and bindTanks collects
// the candidates tankAtBase chooses from.
BaseLayer::BaseLayer() : ViewBase("BaseLayer.csb") {
    playSound = [](const std::string& role) { korvane::playSoundByName(role); };
    // The main scene's views fetch these by name; the base is made with the scene.
    putSharedAnimations();
    scroll_ = child<engine::ui::ScrollView>(nodes::BaseLayer::ScrollView_1);
    imgBase_ = child(nodes::BaseLayer::imgBase);
    // Both nodes are used without a check in the rest of the class, so a layout lacking either one
    // stops the construction here.
    if (!scroll_ || !imgBase_) throw std::runtime_error("BaseLayer.csb: no ScrollView_1 with imgBase");
    scroll_->setDirection(engine::ui::ScrollView::Direction::Both);
    scroll_->setWheelEnabled(false);  // the wheel zooms the base
    // The zoom layers are held as raw pointers owned by the node tree, so they must stay in the
    // view for as long as it can zoom.
    for (const char* n : {"backgroundLayer1", "imgBase", "planeLayer"})
        if (auto layer = child(n)) zoomLayers_.push_back(layer.get());
    readTouchConfig();
    // The layout's own loop, frames 0 to 6, for as long as the view lives.
    if (auto root = getResourceNode()) {
        auto loop = engine::ui::LayoutReader::createTimeline("BaseLayer.csb");
        root->runAction(loop);
        loop->playFrames(0, 6, true);
    }
    parallax_.create(*scroll_);
    bindSites();
    takeUpgradeTimes();
    installTouches();

    // The smallest zoom makes the base picture exactly as high as the view.
    camera_.origInnerSize = scroll_->getInnerContainerSize();
    // Zooming is centred on the middle of the content until the wheel sets another point.
    camera_.centerZoomPoint = {camera_.origInnerSize.width / 2, camera_.origInnerSize.height / 2};
    const float baseH = imgBase_->getContentSize().height;
    // With a view 640 high and a base picture 1600 high the smallest zoom is 0.4 and the largest
    // 1.0, so the start zoom of 0.6 stands. A picture without height gives 1 and 2.5, and the
    // start is raised to 1.
    camera_.minScrollInnerScale = baseH > 0 ? scroll_->getContentSize().height / baseH : 1;
    camera_.maxScrollInnerScale = camera_.minScrollInnerScale * 2.5f;
    changeScrollContainerSize(std::clamp(kStartZoom, camera_.minScrollInnerScale, camera_.maxScrollInnerScale));

    applyLooks();
    // Draws the running bars once now, so that they are right in the first frame and need not wait
    // for barClock_ in update.
    for (auto& s : btns_)
        if (s.endTime != 0 && s.barBg) {
            auto v = barAt(s.endTime, s.firstTime, Player::instance().getServerTime());
            s.barBg->setVisible(true);
            if (s.bar) s.bar->setVisible(true);
            if (s.time) s.time->setString(v.time);
            if (v.fraction && s.bar) s.bar->setScaleX(*v.fraction);
        }
    bindTanks();
    tankAtBase();
    refreshFactoryAndTechWorkingFlag();
    // Before the player's record is there the name is empty, and setArenaName then keeps the plate
    // hidden.
    setArenaName(Player::instance().charInfo ? Player::instance().charInfo->pvpchampname() : std::string());
    setNames();
    // Hidden until onEnter asks refreshLegionBadge whether there is anything unread.
    if (auto badge = site(10).btn->getChildByName("guildMessage")) badge->setVisible(false);
    scheduleUpdate();
}

// ---- creation -------------------------------------------------------------------------------------------

void BaseLayer::readTouchConfig() {
    const auto text = engine::FileUtils::instance().getStringFromFile("baseBuildingTouchCfg.json");
    // A file that can't be read becomes empty text, which fails to parse, so both troubles end in
    // the one warning below.
    const auto doc = engine::parseJson(text.value_or(std::string()));
    if (doc.is_discarded()) {
        engine::log().warn("BaseLayer: baseBuildingTouchCfg.json is missing or broken; no site takes taps");
        return;
    }
    const auto* list = &doc;
    // Walks down the nested objects to the list of children. Each step is checked, and a document
    // of another shape leaves rects_ empty.
    for (const char* key : {"Content", "Content", "ObjectData", "Children"}) {
        if (!list->is_object() || !list->contains(key)) return;
        list = &(*list)[key];
    }
    if (!list->is_array()) return;
    for (const auto& e : *list) {
        if (!e.is_object() || !e.contains("Name")) continue;
        // An absent object or key reads as 0, so an entry without an anchor is measured from its
        // lower left corner.
        auto num = [&](const char* obj, const char* key) {
            auto o = e.find(obj);
            if (o == e.end() || !o->is_object()) return 0.0f;
            return o->value(key, 0.0f);
        };
        const float w = num("Size", "X"), h = num("Size", "Y");
        // Turns an anchored position into a corner: position X 200 with anchor 0.5 and width 100
        // gives a left edge of 150. A repeated name overwrites the earlier rectangle.
        rects_[e.value("Name", std::string())] = engine::Rect(num("Position", "X") - num("AnchorPoint", "ScaleX") * w,
                                                              num("Position", "Y") - num("AnchorPoint", "ScaleY") * h,
                                                              w, h);
    }
}

// Stores site i at index i - 1 of btns_ and collects its optional parts. Parts the layout lacks
// stay null and are tested where they are used; the button itself is never null.
void BaseLayer::bindSites() {
    for (int i = 1; i <= kSiteCount; ++i) {
        Site s;
        s.name = siteName(i);
        s.btn = std::dynamic_pointer_cast<Button>(imgBase_->getChildByName(s.name));
        if (!s.btn) {
            engine::log().warn("BaseLayer: the layout has no site {}", s.name);
            s.btn = Button::create();
            s.btn->setName(s.name);
            imgBase_->addChild(s.btn);
        }
        // Sites 1 to 8 have an upgrade bar. These and site 10 also have a level label, and
        // elsewhere a null level means that the site shows no level.
        s.upgrade = i <= 8;
        s.imgBg = s.btn->getChildByName("imgBg");
        s.labName = childAs<Text>(s.btn, "labName");
        s.imgLvBg = s.btn->getChildByName("imgLvBg");
        if (s.upgrade || i == 10) s.level = childAs<Text>(s.imgLvBg, "labLevel");
        if (s.upgrade) {
            s.barBg = s.btn->getChildByName("imgBarBg");
            s.bar = childAs<ImageView>(s.barBg, "imgBar");
            s.time = childAs<Text>(s.barBg, "labTime");
        }
        // The layout tells active sites from inactive ones by opacity: 255 counts as active.
        // showNames and the plates depend on this flag from here on.
        s.imgState = s.btn->getOpacity() == 255;
        s.btn->setTouchEnabled(true);
        // The tap's end point is tested against the building's outline, so the listener keeps the touch.
        s.btn->addTouchEventListener([this, i](engine::ui::Widget* w, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::Ended && w) tapSite(i, *w);
        });
        // The listener above captured the number and not a reference to s, because s is moved away
        // here.
        btns_.push_back(std::move(s));
    }
    // These buttons let a touch travel on to the nodes below them instead of ending it.
    for (const char* n : {"btnParts", "btnWarehouse_1", "btnWarehouse_2", "btnMake", "btnArmy"})
        site(siteOf(n)).btn->setSwallowTouches(false);
    if (UtilTools::language() == "en")
        site(13).btn->loadTextures(_RP(kArenaEnImage), kArenaEnImage, kArenaEnImage, engine::ui::ImageSource::Frame);
}

// Fills each tank row with its ordinary slots followed by one special slot, whose tank is not
// fixed but picked from the PaiweiRow entries of the same type. Types outside 1 to kTankRows are
// ignored.
void BaseLayer::bindTanks() {
    std::array<std::vector<SpecialTank>, kTankRows> special;
    for (const auto& row : tableRows<PaiweiRow>()) {
        const auto type = row.type;
        if (type >= 1 && type <= kTankRows)
            special[static_cast<std::size_t>(type - 1)].push_back({static_cast<int>(row.ID), row.priority});
    }
    for (int t = 1; t <= kTankRows; ++t) {
        auto& row = tanks_[static_cast<std::size_t>(t - 1)];
        // The last round is the special slot: it has its own image name, its id stays 0 until
        // tankAtBase chooses one, and it alone gets candidates.
        for (int i = 1; i <= kTankEntries; ++i) {
            TankEntry e;
            e.name = i < kTankEntries ? fmt::format("imgTank{}_{}", t, i) : fmt::format("imgSTank{}", t);
            e.id = i < kTankEntries ? baseTankId(t, i) : 0;
            if (i == kTankEntries) e.candidates = special[static_cast<std::size_t>(t - 1)];
            e.img = std::dynamic_pointer_cast<ImageView>(imgBase_->getChildByName(e.name));
            if (e.img) {
                e.imgNumBg = e.img->getChildByName("imgNumBg");
                e.labNum = childAs<Text>(e.img, "labNum");
                e.img->setTouchEnabled(true);
                // The slot is looked up at the moment of the tap, so the card gets the id and
                // count that tankAtBase wrote last.
                korvane::onTap(*e.img, [this, t, i] { showTankInfo(tanks_[static_cast<std::size_t>(t - 1)][i - 1]); },
                               {.clickSound = false});
            } else {
                engine::log().warn("BaseLayer: the layout has no tank image {}", e.name);
            }
            // A slot without an image is stored too, since the tap handlers find their entry by
            // index.
            row.push_back(std::move(e));
        }
    }
}

// Repaints the tank slots from the player's stacks. It can be called at any time after bindTanks,
// and a record without the tank part leaves the slots as they are.
void BaseLayer::tankAtBase() {
    const auto& c = Player::instance().charInfo;
    if (!c || !c->has_tanksatbase()) return;
    const auto& stacks = c->tanksatbase().tanks();
    // The first stack with the id decides, and an id without a stack counts as 0.
    auto countAtBase = [&stacks](int id) -> std::int64_t {
        for (const auto& t : stacks)
            if (t.id() == id) return t.count();
        return 0;
    };
    const auto& tanks = tableRows<TankPropertyConfigRow>();
    for (auto& row : tanks_) {
        // The special slot's id has to be settled before the loop below, which treats it like any
        // other slot.
        row.back().id = chooseSpecialTank(row.back().candidates, countAtBase);
        for (auto& e : row) {
            if (!e.img) continue;
            // Hidden first and shown again only at the end, so a slot with no tanks or without a
            // config row stays hidden.
            e.img->setVisible(false);
            const auto count = e.id ? countAtBase(e.id) : 0;
            if (count == 0) continue;
            const auto* info = tanks.byKey(std::int64_t{e.id});
            if (!info) continue;
            const auto icon = _RP(info->icon);
            // At the frame's own size when there is one; a missing picture keeps the slot's box.
            if (engine::SpriteFrameCache::instance().getSpriteFrameByName(icon)) e.img->setSizeFollowsContent(true);
            e.img->loadTexture(icon, engine::ui::ImageSource::Frame);
            e.img->setVisible(true);
            if (e.labNum) e.labNum->setString(std::to_string(count));
            if (e.labNum && e.imgNumBg) {
                // Measured after the new text is set: a number 40 by 20 gets a background of 50 by
                // 24.
                const auto size = e.labNum->getContentSize();
                e.imgNumBg->setContentSize({size.width + 10, size.height + 4});
            }
            e.count = count;
        }
    }
}

// Puts the producing mark on sites 2 and 3 while the player's production list holds a job for that
// factory's instance. An instId of 0 means that no instance is known, and the site then counts as
// idle.
void BaseLayer::refreshFactoryAndTechWorkingFlag() {
    const auto& c = Player::instance().charInfo;
    for (int n : {2, 3}) {
        auto& s = site(n);
        bool busy = false;
        if (c && s.instId != 0)
            for (const auto& job : c->buildingtanks().buildingtanks()) busy = busy || job.factoryinstid() == s.instId;
        if (!busy) {
            s.btn->removeChildByName(kProducingMark);
        } else if (!s.btn->getChildByName(kProducingMark)) {
            // Added only if no mark is there yet, so that repeated events don't stack several on
            // one button.
            auto mark = engine::Sprite::createWithSpriteFrameName(_RP("dianzihanji_xiao_a.png"), {60, 40});
            mark->setPosition(140, 240);
            s.btn->addChild(mark, 4, kProducingMark);
        }
    }
}

void BaseLayer::refreshLegionBadge() {
    auto badge = site(10).btn->getChildByName("guildMessage");
    if (!badge) return;
    const auto& p = Player::instance();
    if (!(p.hasUnreadMilitaryInfo || p.hasUnreadCivilianInfo)) {
        badge->stopActionByTag(kBadgeTag);
        badge->setVisible(false);
        return;
    }
    // A badge that already pulses is left alone, since a second action with the same tag would run
    // beside the first.
    if (badge->isVisible() && badge->getActionByTag(kBadgeTag)) return;
    badge->setVisible(true);
    // Swings between 0.84 and 0.7 of full size, one second each way, until it is stopped by its
    // tag.
    auto pulse = engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(1, 0.84f), engine::ScaleTo::create(1, 0.7f)));
    pulse->setTag(kBadgeTag);
    badge->runAction(pulse);
}

// With withLevelPlate false the level plate is left as it was, not hidden. Site 6 uses this.
void BaseLayer::lookBuilt(Site& s, bool withLevelPlate) {
    s.btn->setOpacity(255);
    if (s.imgBg) s.imgBg->setVisible(true);
    if (s.labName) s.labName->setVisible(true);
    if (withLevelPlate && s.imgLvBg) s.imgLvBg->setVisible(true);
    s.imgState = true;
}

void BaseLayer::showPicture(Site& s, int level) {
    const auto picture = sitePicture(s.id, level);
    // No picture for this id and level means the button keeps its present textures.
    if (!picture.empty()) s.btn->loadTextures(picture, picture, picture, engine::ui::ImageSource::File);
}

// Half transparent and without plates. Clearing imgState also keeps showNames from bringing the
// plates back.
void BaseLayer::lookUnbuilt(Site& s) {
    s.btn->setOpacity(127);
    if (s.imgBg) s.imgBg->setVisible(false);
    if (s.labName) s.labName->setVisible(false);
    if (s.imgLvBg) s.imgLvBg->setVisible(false);
    s.imgState = false;
}

// Differs from the unbuilt look by being grey and fully opaque. The grey has to be taken off again
// by unlock, because lookBuilt and lookUnbuilt don't touch brightness or colour.
void BaseLayer::lookLocked(Site& s) {
    s.btn->setBright(false);
    s.btn->setColor({110, 110, 110});
    s.btn->setOpacity(255);
    if (s.imgBg) s.imgBg->setVisible(false);
    if (s.labName) s.labName->setVisible(false);
    if (s.imgLvBg) s.imgLvBg->setVisible(false);
    s.imgState = false;
}

// Takes off the grey of lookLocked and leaves the site looking unbuilt. lookUnbuilt always clears
// imgState, so the old value is saved first and put back unless setInactive asks for the site to
// end up inactive.
void BaseLayer::unlock(Site& s, bool setInactive) {
    const bool active = s.imgState;
    s.btn->setBright(true);
    s.btn->setColor({255, 255, 255});
    lookUnbuilt(s);
    if (!setInactive) s.imgState = active;
}

// Sets the first look of the sites from the building records, then lets the command center's level
// overrule it for sites 6 to 8.
void BaseLayer::applyLooks() {
    const auto* list = buildingList();
    const int cc = PlayerRules::getCommandCenterLevel(Player::instance());
    if (list) {
        for (int i = 0; i < std::min(list->size(), 9); ++i) {
            const auto& b = list->Get(i);
            // The position is used as a site number, so a value outside the range must be dropped
            // before site() is called.
            if (b.positionid() < 1 || b.positionid() > kSiteCount) continue;
            auto& s = site(b.positionid());
            // Only a site with a level label takes its look and instId from the record. The id and
            // the picture are set for the others as well.
            if (s.level) {
                b.level() > 0 ? lookBuilt(s, true) : lookUnbuilt(s);
                s.level->setString(std::to_string(b.level()));
                s.instId = b.instid();
            }
            s.id = b.id();
            showPicture(s, b.level());
        }
    }
    // Comes after the loop so that the locked look replaces the unbuilt one a level 0 record has
    // just set.
    for (int n : {6, 7, 8})
        if (cc < siteUnlockLevel(n)) lookLocked(site(n));
    if (cc >= siteUnlockLevel(6)) {
        auto& make = site(6);
        // Site 6 follows the items factory's current level and not a record's position, so this
        // choice overrides whatever the loop did.
        if (std::get<int>(PlayerRules::getBuildingCurrentLv(Player::instance(), BT::ItemsFactory)) != 0) {
            lookBuilt(make, false);
        } else {
            lookUnbuilt(make);
        }
    }
    // Has to be last, as lookBuilt shows the name plates without asking for the setting.
    if (!namesSetting()) showNames(false);
}

// Must be repeated after a label's text changes. A label 88 wide gives a plate of 140; with the
// plate at x 100, the level plate moves to 100 - 70 = 30.
void BaseLayer::fitPlate(Site& s) {
    if (!s.imgBg || !s.labName) return;
    s.imgBg->setContentSize({s.labName->getContentSize().width + kPlateMargin, s.imgBg->getContentSize().height});
    if (s.imgLvBg) s.imgLvBg->setPositionX(s.imgBg->getPosition().x - s.imgBg->getContentSize().width / 2);
}

void BaseLayer::setNames() {
    for (int i = 1; i <= 9; ++i) {
        auto& s = site(i);
        // An id of 0 means that no record named this site, so the layout's own text stays.
        const std::string name = s.id ? buildingName(s.id) : std::string();
        if (s.labName && !name.empty()) s.labName->setString(name);
    }
    if (auto l = site(14).labName) l->setString(TT(txt::home::Tanks).text());
    if (auto l = site(12).labName) l->setString(TT(txt::home::TankParts).text());
    if (auto l = site(11).labName) l->setString(TT(txt::home::MilitarySchool).text());
    // Fitted once all the texts are in place, because the plate's width comes from the label.
    for (auto& s : btns_) fitPlate(s);
    setLegionName();
}

void BaseLayer::setLegionName() {
    auto& s = site(10);
    if (!s.labName) return;
    const auto& p = Player::instance();
    const auto& info = p.guildInfo.fullInfo();
    // A guild id alone is not enough: between joining and the arrival of the legion's record the
    // plate shows the plain word, and onGuildFullInfo then calls this again.
    const bool inLegion = p.charInfo && p.charInfo->guildid() > 0 && info && info->ByteSizeLong() > 0;
    // A record without a name (one that carries only part of the legion) keeps the plain word: never an empty
    // plate.
    s.labName->setString(inLegion && !info->name().empty() ? info->name() : TT(txt::home::Legion).text());
    fitPlate(s);
    // The level plate shows the legion's level, known only from its record; out of a legion it would read 0.
    if (s.imgLvBg) s.imgLvBg->setVisible(inLegion && s.imgState);
    // Follows the level plate, which fitPlate has just moved, so it can't be placed any earlier.
    if (auto bird = s.btn->getChildByName("imgBird"); bird && s.imgLvBg)
        bird->setPositionX(s.imgLvBg->getPosition().x - s.imgLvBg->getContentSize().width / 2);
}

void BaseLayer::setArenaName(const std::string& name) {
    auto l = site(13).labName;
    if (!l) return;
    l->setString(name);
    // The largest whole size from 32 down at which the champion's name fits 140 wide.
    float size = 32;
    // Starts again from 32 each time, so a short name after a long one grows back. If width
    // follows size, a name 160 wide at 32 stops at 28, where it is exactly 140.
    l->setFontSize(size);
    while (size > 1 && l->getContentSize().width > 140) l->setFontSize(--size);
    auto& arena = site(13);
    // The plate needs a champion, an active site and the player's names setting all at once.
    const bool shown = !name.empty() && arena.imgState && namesSetting();
    if (arena.imgBg) arena.imgBg->setVisible(shown);
    l->setVisible(shown);
}

// Switches the name plates of active sites only; level plates are not touched.
void BaseLayer::showNames(bool on) {
    for (auto& s : btns_) {
        if (!s.imgState) continue;
        // A plate with nothing to say (the arena before it has a champion) stays away: an empty box reads as
        // a fault.
        const bool said = !s.labName || !s.labName->getString().empty();
        if (s.imgBg) s.imgBg->setVisible(on && said);
        if (s.labName) s.labName->setVisible(on && said);
    }
}

// ---- upgrade times and bars ---------------------------------------------------------------------------

void BaseLayer::takeUpgradeTimes() {
    // Called at construction and whenever an upgrade starts. It only sets times and never clears
    // them; that is left to clearFinishedBars and the bar update.
    const auto* list = buildingList();
    if (!list) return;
    for (int i = 0; i < std::min(list->size(), 9); ++i) {
        const auto& b = list->Get(i);
        // An end that is not later than the start means no upgrade is running, which includes both
        // being 0.
        if (b.positionid() < 1 || b.positionid() > 8 || b.upgradeendtime() <= b.upgradestarttime()) continue;
        auto& s = site(b.positionid());
        // firstTime holds the whole length of the upgrade, not its start: a start of 10000 and an
        // end of 70000 give endTime 70 and firstTime 60.
        s.endTime = b.upgradeendtime() / 1000;
        s.firstTime = s.endTime - b.upgradestarttime() / 1000;
    }
}

void BaseLayer::clearFinishedBars() {
    const auto* list = buildingList();
    if (!list) return;
    for (const auto& b : *list) {
        // Both times at 0 mark a building with no upgrade. Types from the outside range are passed
        // over before their position can be taken for a site number here.
        if (outsideType(b.id()) || b.upgradestarttime() != 0 || b.upgradeendtime() != 0) continue;
        if (b.positionid() < 1 || b.positionid() > 8) continue;
        auto& s = site(b.positionid());
        if (!s.barBg) continue;
        s.endTime = 0;
        s.barBg->setVisible(false);
        if (s.bar) {
            s.bar->setVisible(false);
            s.bar->setScale9Enabled(false);
            // Shrinks the bar to almost nothing, so the next upgrade doesn't begin by showing the
            // old length.
            s.bar->setScaleX(0.001f);
        }
    }
}

void BaseLayer::addFreeButton(Site& s) {
    // The bar update asks for this button again on each pass, so an existing one is kept.
    if (s.btn->getChildByName("freeFlag")) return;
    auto b = Button::create("button5.png", "button5.png", "button5.png", engine::ui::ImageSource::Frame);
    b->setName("freeFlag");
    b->setTitleText(TT(txt::dialogs::Free).text());
    b->setTitleFontSize(24);
    b->setTitleColor({255, 255, 255});
    b->setTouchEnabled(true);
    const auto plate = s.imgBg ? s.imgBg->getPosition() : engine::Vec2(s.btn->getContentSize().width / 2, 0);
    b->setPosition(plate.x, plate.y + 80);  // above the upgrade bar that rests on the plate
    // The listener keeps its own copy of the instance id and so doesn't depend on the Site object.
    const int instId = s.instId;
    b->addTouchEventListener([this, instId](engine::ui::Widget*, engine::ui::TouchEventType t) {
        if (t != engine::ui::TouchEventType::Ended) return;
        playSound("click");
        ProtoBuilder::sendC2SSpeedUpUpgradeBuilding(instId);
    });
    s.btn->addChild(b, 5);
}

// Advances the bars from the server's time. An endTime of 0 means idle, and such a site loses both
// its bar and its free button.
void BaseLayer::updateBuildingsUpgradeProgressBar() {
    const auto& p = Player::instance();
    const auto now = p.getServerTime();
    const auto free = PlayerRules::getFreeSpeedupTime(p);
    for (auto& s : btns_) {
        if (s.endTime == 0) {
            s.btn->removeChildByName("freeFlag");
            if (s.barBg) s.barBg->setVisible(false);
            continue;
        }
        const auto v = barAt(s.endTime, s.firstTime, now);
        if (s.barBg) s.barBg->setVisible(true);
        if (s.bar) s.bar->setVisible(true);
        if (s.time) s.time->setString(v.time);
        if (v.fraction && s.bar) {
            // Nine-part scaling is used only above a fifth of the length: at 0.5 it is on, while
            // at 0.15 the bar is simply stretched.
            s.bar->setScale9Enabled(*v.fraction > 0.2f);
            s.bar->setScaleX(*v.fraction);
        }
        // The finished bar is still drawn in this pass; the next pass finds 0 and hides it.
        if (v.ended) s.endTime = 0;
        // The free button comes and goes with the time left compared with the player's free
        // speed-up time, so it can appear in the middle of an upgrade.
        if (baseFreeMark(v.remaining, free)) {
            addFreeButton(s);
        } else {
            s.btn->removeChildByName("freeFlag");
        }
    }
}

void BaseLayer::update(float dt) {
    ViewBase::update(dt);
    // The bars wait for their clock, but the parallax follows in every frame because the container
    // can move at any time, by a drag or by a running scroll.
    if (barClock_.due(UtilTools::getRealTime())) updateBuildingsUpgradeProgressBar();
    parallax_.follow(scroll_->getInnerContainerPosition());
}

void BaseLayer::refreshUpgradeFlags() {
    const auto* list = buildingList();
    if (!list) return;
    const auto& p = Player::instance();
    for (const auto& b : *list) {
        // Leaves out positions that take no arrow, building ids up to DiamondFactory, and
        // buildings not built yet.
        if (!arrowPosition(b.positionid()) || b.id() <= BT::DiamondFactory || b.level() <= 0) continue;
        auto& s = site(b.positionid());
        if (!upgradeArrowWanted(p, b)) {
            s.btn->removeChildByName("upgradeFlag");
            continue;
        }
        // An arrow already there is kept, so its pulse isn't restarted by each resource change.
        if (s.btn->getChildByName("upgradeFlag")) continue;
        auto arrow = std::make_shared<engine::ui::DrawNode>();
        arrow->setName("upgradeFlag");
        arrow->drawSolidPolygon({{-24, 0}, {24, 0}, {0, 40}}, {60, 230, 60, 255});
        // Works out at 1.0, the size from which the pulse below shrinks to 0.75 and returns.
        arrow->setScale(0.4f * 2.5f);
        // Sits 10 beyond the name plate's right end: a plate at x 100 and 140 wide puts the arrow
        // at 180. Without a plate it goes to the button's upper right corner.
        const engine::Vec2 at = s.imgBg
                                    ? engine::Vec2(s.imgBg->getPosition().x + s.imgBg->getContentSize().width / 2 + 10,
                                                   s.imgBg->getPosition().y)
                                    : engine::Vec2(s.btn->getContentSize().width, s.btn->getContentSize().height);
        arrow->setPosition(at);
        auto pulse = engine::Sequence::create(engine::ScaleTo::create(0.4f, 1.0f),
                                              engine::ScaleTo::create(0.4f, 0.75f));
        arrow->runAction(engine::RepeatForever::create(pulse));
        s.btn->addChild(arrow, 6);
    }
}

// ---- taps ---------------------------------------------------------------------------------------------

engine::NodePtr BaseLayer::container() const { return LayerManager::live("GameWorldLayer"); }

void BaseLayer::tapSite(int number, engine::ui::Widget& sender) {
    auto& s = site(number);
    // Sites 11 and 14 accept any tap on their button, and openSite plays their click. Every other
    // site needs an entry in rects_ that contains the end point.
    const bool rectTest = number != 11 && number != 14;
    auto r = rects_.find(s.name);
    // The end point is converted into the base picture's own space, so the same rectangles hold at
    // every zoom and scroll position.
    const bool inside = !rectTest ||
                        (r != rects_.end() &&
                         r->second.containsPoint(imgBase_->convertScreenToNodeSpace(sender.getTouchEndPosition())));
    if (inside) {
        if (rectTest) playSound("click");
        openSite(number, s);
    }
}

void BaseLayer::showTankInfo(const TankEntry& e) {
    playSound("click");
    // The card shows its share controls when opened from the base.
    LayerManager::createModal("TankDetailLayer",
                              engine::Value::record({{"from", "BaseLayer"}, {"id", e.id}, {"count", e.count}}));
}

// Turns a tap into a layer, with the site's level, instance and id handed over where the layer
// takes them. The lock is checked before anything else, so a refused tap gives only a notice.
void BaseLayer::openSite(int number, Site& s) {
    const auto& p = Player::instance();
    const int cc = PlayerRules::getCommandCenterLevel(p);
    // The level passed on is the text on the label, and "0" for a site without one.
    const std::string level = s.level ? s.level->getString() : std::string("0");
    auto args = [&](int posId) {
        return engine::Value::record({{"level", level}, {"instId", s.instId}, {"posId", posId}, {"id", s.id}});
    };
    auto blink = [&](std::function<void()> then) { ViewsHelper::blackBlinkCall(*s.btn, std::move(then)); };
    // Returns the opening step without running it, so the container is looked up when the blink
    // calls back, not at the tap.
    auto open = [this](const std::string& name, engine::Value a) {
        return [this, name, a] { LayerManager::createLayer(name, container(), a); };
    };
    auto protectedOpen = [this](const std::string& name, engine::Value a) {
        // Runs as soon as protectedOpen is called, before the blink starts, so the loading mask is
        // already up while the button blinks. Only the returned function opens the layer.
        LayerManager::showLoadingEx(LoadingLayer::kDefaultTimeout, "loadingProtection");
        return [this, name, a] { LayerManager::createLayer(name, container(), a); };
    };
    if (auto refusal = siteLockText(number, cc)) {
        LayerManager::createNotice({TT(*refusal), "word", shared_from_this()});
        return;
    }
    switch (number) {
        case 1: blink(protectedOpen("CommandLayer", args(1))); break;
        case 2:
        case 3: {
            auto a = args(number);
            // Gives the factory layer a way to have the base's tank images repainted.
            a.mutableRecord()["callback"] = engine::Value(engine::ValueCallable([this](const engine::ValueList&) {
                tankAtBase();
                return engine::Value();
            }));
            blink(protectedOpen("TankFactoryLayer", a));
            break;
        }
        case 4: blink(open("RefitLayer", args(4))); break;
        case 5: blink(protectedOpen("TechnologyLayer", args(5))); break;
        case 6: {
            // The items factory opens with its record's own level and instance.
            int lv = 0, inst = 0;
            if (const auto* list = buildingList())
                for (const auto& b : *list)
                    if (b.id() == BT::ItemsFactory) {
                        lv = b.level();
                        inst = b.instid();
                        break;
                    }
            blink(open("ManuFactoryLayer",
                       engine::Value::record({{"level", lv}, {"instId", inst}, {"posId", 6}, {"id", s.id}})));
            break;
        }
        // Both sites open the same layer, which tells them apart by the arguments.
        case 7:
        case 8: blink(open("FactoryLayer", args(number))); break;
        case 9: blink(open("EquipLayer", engine::Value::record({}))); break;
        case 10: blink([this] { legionRule(); }); break;
        case 11:
            playSound("click");
            blink([this] {
                auto school = LayerManager::createLayer("MilitarySchoolLayer", container(), engine::Value::record({}));
                if (auto page = std::dynamic_pointer_cast<FullScreenPageBase>(school)) page->showHelpButton();
            });
            break;
        case 12:
            blink([this] {
                const auto& pl = Player::instance();
                // The level is tested after the blink; without the player's record the notice is
                // shown.
                if (pl.charInfo && pl.charInfo->lv() >= 18) {
                    LayerManager::createLayer("PartsLayer", container());
                } else {
                    LayerManager::createNotice({TT(txt::home::TankPartsOpenLevel), "word", shared_from_this()});
                }
            });
            break;
        case 13: blink(open("ArenaLayer", engine::Value::record({}))); break;
        case 14:
            playSound("click");
            LayerManager::createLayer("AdvanceTankLayer");
            break;
        default: break;
    }
}

// Members go to the legion scene, but only after its full record has come. Others get the list of
// legions from level 10 on, or a notice below that or without a player record.
void BaseLayer::legionRule() {
    auto& p = Player::instance();
    if (p.charInfo && p.charInfo->guildid() != 0) {
        // Shared by the listener and the time-out made in this call: whichever runs first sets it,
        // and the other then does nothing.
        auto done = std::make_shared<bool>(false);
        // A second tap during the wait must not add another listener, or one record would change
        // the scene twice.
        if (!legionWait_.active())
            legionWait_ = subscribe(
                globalDispatcher(), svr::S2C_GUILD_FULL_INFO,
                EventDispatcher::ListenerId::token("BaseLayer.legionWait"),
                [done, this](EventDispatcher&, const EventDispatcher::Args&) {
                    if (*done) return;
                    *done = true;
                    // Ends once the scene changed (the new view hears this same record), even if the change
                    // drops this view.
                    auto wait = std::move(legionWait_);
                    LayerManager::changeScene(SceneType::kLegion);
                    LayerManager::removeLoading();
                },
                this);
        // Sent after the subscription is in place, so the answer can't arrive unheard.
        p.guildInfo.requestSelfGuildFullInfo();
        // The mask may outlive the view (a reset): the time-out holds it weakly.
        std::weak_ptr<BaseLayer> self = std::static_pointer_cast<BaseLayer>(shared_from_this());
        if (auto mask = LayerManager::showLoading()) {
            mask->setTimeOutCall([done, self] {
                auto view = self.lock();
                if (*done || !view) return;
                *done = true;
                // Ends the subscription along with the wait; otherwise a late record would still
                // pull the player into the legion scene after the notice.
                view->legionWait_.reset();
                LayerManager::createNotice({TT(txt::home::LegionInformationNotArrive), "word", view});
            });
        }
        return;
    }
    if (p.charInfo && p.charInfo->lv() >= 10) {
        LayerManager::createLayer("ArmyGroupLayer", container(), engine::Value::record({}));
    } else {
        LayerManager::createNotice({TT(txt::home::ReachLevel10Join), "word", shared_from_this()});
    }
}

// ---- camera and touches -------------------------------------------------------------------------------

void BaseLayer::changeScrollContainerSize(float s) {
    // When applyZoom reports no change the parallax is left alone. Otherwise its layers are placed
    // for the new scale first and then shifted to the scroll position the zoom has produced.
    if (!applyZoom(camera_, *scroll_, zoomLayers_, s)) return;
    parallax_.place(s, scroll_->getInnerContainerSize());
    parallax_.follow(scroll_->getInnerContainerPosition());
}

// Moves the container so that the named site is in mid-screen, makes the site blink, and for
// targets with an overlay focuses the guide on it.
void BaseLayer::scrollBuildingToCenter(const std::string& id) {
    const auto* target = siteFocus(id);
    engine::NodePtr node = target ? child(target->node) : nullptr;
    const float s = imgBase_->getScale();
    engine::Vec2 t;
    if (node) t = {node->getPosition().x * s + target->shiftX * s, node->getPosition().y * s};
    const auto screen = ViewsHelper::screenSize();
    // On a screen 1136 wide, a site at x 1000 with zoom 0.6 and no shift gives 568 - 600 = -32.
    // clampOffset then fits the result to the content and the view.
    const auto wanted = clampOffset({screen.width / 2 - t.x, screen.height / 2 - t.y}, scroll_->getInnerContainerSize(),
                                    scroll_->getContentSize());
    if (node)
        node->runAction(engine::Sequence::create(engine::DelayTime::create(0.05f), engine::Blink::create(0.5f, 2)));
    // The move can end after the node is gone, so the callback holds it weakly and checks again.
    std::weak_ptr<engine::Node> weakNode = node;
    // A node is found only through a target, so testing node first also covers the use of target.
    const bool overlay = node && target->overlay;
    const engine::Vec2 centre = target ? target->centre : engine::Vec2();
    const float side = target ? target->side * s : 0;
    // A newer pointer replaces a move still under way.
    auto* inner = scroll_->getInnerContainer();
    inner->stopActionByTag(kScrollToSiteTag);
    auto move = engine::Sequence::create(
        engine::MoveTo::create(0.05f, wanted), engine::CallFunc::create([weakNode, overlay, centre, side] {
            auto n = weakNode.lock();
            if (!overlay || !n) return;
            // Converted only once the move has ended, since the site's place on the screen changes
            // until then.
            const auto at = n->convertToScreenSpace(centre);
            ViewHooks::instance().guideFocus(n.get(), true, engine::Rect(at.x - side / 2, at.y - side / 2, side, side));
        }));
    move->setTag(kScrollToSiteTag);
    inner->runAction(move);
}

// The immediate counterpart of scrollBuildingToCenter, without blink or guide. An id that leads to
// no node jumps to the lower left corner.
void BaseLayer::jumpBuildingToCenterWithNoMask(const std::string& id) {
    const char* name = jumpSiteNode(id);
    auto node = name ? child(name) : nullptr;
    if (!node) {
        scroll_->jumpToPercentBothDirection({0, 100});
        return;
    }
    const auto content = scroll_->getInnerContainerSize(), view = scroll_->getContentSize();
    const auto t = node->getPosition();
    const int h = jumpPercent(t.x, camera_.nowScale, content.width, view.width);
    const int v = jumpPercent(t.y, camera_.nowScale, content.height, view.height);
    // Node positions count from the bottom but the scroll percentage from the top, hence the
    // reversal: 30 becomes 70.
    scroll_->jumpToPercentBothDirection({static_cast<float>(h), static_cast<float>(100 - v)});
}

engine::Vec2 BaseLayer::getTechCenterPosInWordlSpace() const {
    // Index 4 is site 5, the one that opens TechnologyLayer.
    const auto& s = btns_[4];
    return imgBase_->convertToScreenSpace(s.btn->getPosition());
}

void BaseLayer::playCarAction() {
    auto ground = child(nodes::BaseLayer::backgroundLayer1);
    if (!ground) return;
    // Lifts this layer above its siblings with a lower order before the cars start.
    if (auto top = ground->getChildByName("baseImgLayer")) top->setLocalZOrder(999);
    playCarLoops(*this, *ground);
}

void BaseLayer::startPlaneAction() {
    if (auto layer = child(nodes::BaseLayer::planeLayer)) planes_ = startPlanes(*layer);
}

void BaseLayer::onMouseWheel(float notches, engine::Vec2 at) {
    if (!isVisible()) return;
    // Set before the scale changes, so the zoom works around the point under the pointer.
    camera_.centerZoomPoint = imgBase_->convertScreenToNodeSpace(at);
    // Each notch multiplies by 1.1: from 0.6, two notches lead to 0.726 and one back to about
    // 0.545.
    changeScrollContainerSize(camera_.nowScale * std::pow(1.1f, notches));
}

void BaseLayer::setBuildingButtonsTouchEnabled(bool on) {
    for (auto& s : btns_) {
        s.btn->setTouchEnabled(on);
        // A button switched off while pressed would otherwise stay lit when the drag or pinch
        // takes over.
        if (!on) s.btn->setHighlighted(false);
    }
}

void BaseLayer::installTouches() {
    // Every move, a drag as much as a pinch, closes the display's channel drop-down.
    addNameTouchLayer(
        *this, [this](bool on) { showNames(on); }, *scroll_, [this](bool on) { setBuildingButtonsTouchEnabled(on); },
        [this] {
            if (shutChannelSelection) shutChannelSelection();
        });
}

const std::vector<std::pair<int, BaseLayer::Handler>>& BaseLayer::listeners() {
    // Built on the first call and shared by all instances, which works because it holds member
    // pointers and no object.
    static const std::vector<std::pair<int, Handler>> table = [] {
        std::vector<std::pair<int, Handler>> t{
            {svr::S2C_BUILDING_UPGRADE_STARTED, &BaseLayer::onUpgradeStarted},
            {svr::S2C_BUILDING_UPGRADE_FINISHED, &BaseLayer::onUpgradeFinished},
            {svr::S2C_BUILDING_UPGRADE_CANCELED, &BaseLayer::onUpgradeCanceled},
            {svr::S2C_SPEEDUP_SUCCEEDED, &BaseLayer::onSpeedupSucceeded},
            {svr::S2C_RESOURCE_CHANGED, &BaseLayer::onResourceChanged},
            {svr::S2C_PVP_CHAMPION_CHANGED, &BaseLayer::onChampionChanged},
            {svr::S2C_BASE_TANK_COUNT_CHANGED, &BaseLayer::onBaseTankCountChanged},
            {svr::S2C_JOINED_GUILD, &BaseLayer::onJoinedGuild},
            {svr::S2C_LEFT_GUILD, &BaseLayer::onLeftGuild},
            {svr::S2C_GUILD_FULL_INFO, &BaseLayer::onGuildFullInfo},
            {svr::S2C_GUILD_UPGRADE_BLDG, &BaseLayer::onGuildUpgradeBuilding},
            {svr::S2C_GUILD_MILICIVI_READ_INFO, &BaseLayer::onGuildReadInfo},
            {svr::S2C_GUILD_GUILD_NAME_CHANGED, &BaseLayer::onGuildNameChanged},
        };
        // The production list changes with these.
        for (int e : {svr::S2C_TANK_CREATE_STARTED, svr::S2C_TANK_CREATE_FINISHED, svr::S2C_TANK_CREATE_CANCELED,
                      svr::S2C_TANK_UPGRADE_STARTED, svr::S2C_TANK_UPGRADE_FINISHED, svr::S2C_TANK_UPGRADE_CANCELED})
            t.emplace_back(e, &BaseLayer::onTankProductionChanged);
        return t;
    }();
    return table;
}

// Whatever is registered here is taken back in onExit, so the view can leave the scene and enter
// again.
void BaseLayer::onEnter() {
    ViewBase::onEnter();
    pinchListener_ = addPinch(
        *this, *scroll_, *imgBase_, camera_, [this](float s) { changeScrollContainerSize(s); },
        [this](bool on) { setBuildingButtonsTouchEnabled(on); });
    wheelListener_ = engine::EventListenerMouseWheel::create();
    wheelListener_->onWheel = [this](float notches, engine::Vec2 at, engine::Event&) { onMouseWheel(notches, at); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(wheelListener_, this);

    for (const auto& [event, handler] : listeners()) events_.on(event, handler, this);
    // The answer comes later through onGuildFullInfo; the calls below show what is known already.
    ProtoBuilder::sendC2SGetSelfGuildFullInfo();
    setLegionName();
    refreshUpgradeFlags();
    refreshLegionBadge();
}

void BaseLayer::onEnterTransitionDidFinish() {
    ViewBase::onEnterTransitionDidFinish();
    // The first look: a quarter across from the left, 60 % down from the top; the cars and planes start
    // with it, once.
    scheduleOnce(
        [this](float) {
            scroll_->scrollToPercentBothDirection({25, 60}, 0.5f, false);
            // The scroll is repeated on each entry, whereas the cars and planes loop on and must
            // not be started a second time.
            if (ambienceStarted_) return;
            ambienceStarted_ = true;
            playCarAction();
            startPlaneAction();
        },
        "firstScroll", 0.01f);
}

void BaseLayer::onExit() {
    removePinch(pinchListener_);
    if (wheelListener_) engine::Director::instance().getEventDispatcher().removeEventListener(wheelListener_.get());
    wheelListener_.reset();
    events_.clear();
    // The waiting listener uses this view, so it must not outlast the view's time in the scene.
    legionWait_.reset();
    ViewBase::onExit();
}

void BaseLayer::showEnterTips() {
    LayerManager::createNotice({TT(txt::home::WelcomeBackBase), "word", shared_from_this()});
}

// ---- events -------------------------------------------------------------------------------------------

void BaseLayer::onUpgradeStarted(EventDispatcher&, const EventDispatcher::Args&) {
    // Only the times are stored here. The bar itself appears with the next pass of
    // updateBuildingsUpgradeProgressBar.
    takeUpgradeTimes();
    refreshUpgradeFlags();
}

// Re-reads all site buildings, since the event's arguments aren't used, and then opens the sites
// that a higher command center level has made available.
void BaseLayer::onUpgradeFinished(EventDispatcher&, const EventDispatcher::Args&) {
    const auto* list = buildingList();
    if (!list) return;
    for (int i = 0; i < std::min(list->size(), 9); ++i) {
        const auto& b = list->Get(i);
        if (outsideType(b.id()) || b.positionid() < 1 || b.positionid() > kSiteCount) continue;
        auto& s = site(b.positionid());
        // The picture changes only if the record is for the building this site was given in
        // applyLooks.
        if (b.id() == s.id) showPicture(s, b.level());
        if (!s.level) continue;
        // Level 0 keeps the present look; the unlock steps below deal with those sites.
        if (b.level() != 0) lookBuilt(s, true);
        s.level->setString(std::to_string(b.level()));
    }
    clearFinishedBars();
    const int cc = PlayerRules::getCommandCenterLevel(Player::instance());
    const int make = std::get<int>(PlayerRules::getBuildingCurrentLv(Player::instance(), BT::ItemsFactory));
    if (cc >= siteUnlockLevel(6)) {
        if (make == 0) {
            unlock(site(6), true);
        } else {
            lookBuilt(site(6), false);
        }
    }
    for (int n : {7, 8}) {
        auto& s = site(n);
        // The labels were refreshed in the loop above, so "0" means still unbuilt. Without that
        // test a finished factory would turn half transparent again.
        if (s.level && s.level->getString() == "0" && cc >= siteUnlockLevel(n)) unlock(s, false);
    }
    refreshUpgradeFlags();
}

void BaseLayer::onUpgradeCanceled(EventDispatcher&, const EventDispatcher::Args&) {
    // Clears only bars whose record has both times at 0, so it depends on the player's record
    // already showing the cancellation.
    clearFinishedBars();
    refreshUpgradeFlags();
}

void BaseLayer::onSpeedupSucceeded(EventDispatcher&, const EventDispatcher::Args& a) {
    if (a.size() < 3 || a[0].asInt() != mdl::SpeedupType::Building) return;
    // Only the end moves. firstTime keeps the full length, so the bar jumps forward instead of
    // starting afresh. Sites with an instId of 0 have no instance to match.
    for (auto& s : btns_)
        if (s.instId != 0 && s.instId == a[1].asInt()) s.endTime = a[2].asInt() / 1000;
    refreshUpgradeFlags();
}

void BaseLayer::onResourceChanged(EventDispatcher&, const EventDispatcher::Args&) { refreshUpgradeFlags(); }

void BaseLayer::onChampionChanged(EventDispatcher&, const EventDispatcher::Args& a) {
    // The text "null" stands for no champion and becomes an empty name, which hides the plate.
    if (!a.empty()) setArenaName(a[0].toText() == "null" ? std::string() : a[0].asText());
}

void BaseLayer::onGuildFullInfo(EventDispatcher&, const EventDispatcher::Args&) {
    setLegionName();
    const auto& info = Player::instance().guildInfo.fullInfo();
    if (info && site(10).level) site(10).level->setString(std::to_string(info->level()));
}

void BaseLayer::onGuildNameChanged(EventDispatcher&, const EventDispatcher::Args&) { setLegionName(); }

void BaseLayer::onJoinedGuild(EventDispatcher&, const EventDispatcher::Args&) {
    // Nothing is repainted yet, because the legion's name is known only when the requested record
    // arrives.
    ProtoBuilder::sendC2SGetSelfGuildFullInfo();
}

void BaseLayer::onLeftGuild(EventDispatcher&, const EventDispatcher::Args&) {
    setLegionName();
    // Stops the badge outright without looking at the unread flags, unlike refreshLegionBadge.
    if (auto badge = site(10).btn->getChildByName("guildMessage")) {
        badge->stopActionByTag(kBadgeTag);
        badge->setVisible(false);
    }
}

void BaseLayer::onGuildUpgradeBuilding(EventDispatcher&, const EventDispatcher::Args& a) {
    // Only the hall's level is the legion site's.
    if (a.size() < 2 || a[0].asInt() != mdl::GuildBLDGType::GuildHall || !site(10).level) return;
    site(10).level->setString(std::to_string(a[1].asInt()));
}

void BaseLayer::onGuildReadInfo(EventDispatcher&, const EventDispatcher::Args&) { refreshLegionBadge(); }

void BaseLayer::onBaseTankCountChanged(EventDispatcher&, const EventDispatcher::Args&) { tankAtBase(); }

void BaseLayer::onTankProductionChanged(EventDispatcher&, const EventDispatcher::Args&) {
    refreshFactoryAndTechWorkingFlag();
}

}  // namespace korvane::game_world
