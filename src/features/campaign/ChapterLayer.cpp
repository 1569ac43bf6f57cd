/*
 * Drives two pages: a map of story chapters that is panned and tapped, and a list of venture
 * chapters with their daily entries. The constructor prepares layout, row models and touch
 * handling; onEnter then subscribes to server events and loads the chapter states, which are
 * renewed after battles. Map taps run from the touch listener through pressed_ to onPlaceChosen,
 * list taps through onVentureRowTap, and both lead to SelectMissionLayer or to a message in its
 * place. places_ and ventures_ hold their data by position, so their order has to match the map's
 * child names and the list's rows.
 */
#include "src/features/campaign/ChapterLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "proto/MessageIds.h"
#include "src/core/app/ColorConfig.h"
#include "src/core/app/ErrorHandler.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewNodes.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/CampaignNodes.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/ui/layout_nodes/ChapterLayer.h"
#include "src/ui/layout_nodes/PersonalInfoLayer.h"

namespace korvane {
namespace {

using engine::ui::Button;
using nlohmann::json;
using Id = EventDispatcher::ListenerId;
using campaign::ChapterState;
using campaign::findIn;
using campaign::setText;

constexpr float kTopBars = 210;  // the title and the tabs above the map
// The map's right edge is not dragged further left than this x.
constexpr float kMapRight = 620;
// Drawing order of the places: the current chapter lies above the others at 0, and a pressed place
// above both while it is enlarged.
constexpr int kCurrentZ = 50, kPressedZ = 60;

bool english() { return UtilTools::language() == "en"; }

// Chapter 101 gives chapter_name_101.png, or chapter_name_101_en.png in English.
std::string namePicture(std::int64_t chapterId) {
    return "chapter_name_" + std::to_string(chapterId) + (english() ? "_en.png" : ".png");
}

void setFlag(engine::Node* place, const std::string& picture, Rgb tint) {
    auto flag = viewnodes::childOf<engine::ui::ImageView>(place, nodes::ChapterLayer::finishedFlag);
    if (!flag) return;
    flag->loadTexture(picture, engine::ui::ImageSource::Frame);
    flag->setColor({tint.r, tint.g, tint.b});
}

// A place that is not a Widget is left as it is, and so is a null pointer, for which the cast
// gives null.
void setGreyed(engine::Node* place, bool greyed) {
    if (auto* w = dynamic_cast<engine::ui::Widget*>(place)) w->setBright(!greyed);
}

// Data without chapter_state counts as 0, Fold, so a bare table row reads as closed until
// refreshMap replaces it.
int stateOf(const json& data) { return static_cast<int>(campaign::field(data, "chapter_state", 0)); }

}  // namespace

ChapterLayer::ChapterLayer(const engine::Value&) : ViewClass("ChapterLayer") {
    onTap(nodes::ChapterLayer::btnClose, [] { LayerManager::removeLayer("ChapterLayer"); });
    onTap(nodes::ChapterLayer::btnTitle, [this] {
        if (auto title = child<engine::ui::Widget>(nodes::ChapterLayer::btnTitle); title && titleTapCloses(*title))
            LayerManager::removeLayer("ChapterLayer");
    });
    onTap(nodes::ChapterLayer::btnLabCampaign, [this] { switchToPage(1); });
    onTap(nodes::ChapterLayer::btnLabExplore, [this] { switchToPage(2); });
    // Hidden, yet it still gets its text and stays in the tab list of switchToPage.
    if (auto tab = child(nodes::ChapterLayer::btnLabTime)) tab->setVisible(false);
    // The title and its golden second part on one line, centred on x 320.
    auto t1 = child<engine::ui::Text>(nodes::ChapterLayer::Text_2),
         t2 = child<engine::ui::Text>(nodes::ChapterLayer::Text_2_0);
    if (t1 && t2) {
        t1->setString(TT(txt::campaign::Campaign).text());
        t2->setString(TT(txt::campaign::Story).text());
        t2->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
        // With left anchors x is a left edge. Widths of 100 and 60 put the first text at 320 - 80
        // = 240 and the second at 340, and the pair ends at 400.
        const float w1 = t1->getContentSize().width, w2 = t2->getContentSize().width;
        t1->setAnchorPoint({0, 0.5f});
        t2->setAnchorPoint({0, 0.5f});
        t1->setPositionX(320 - (w1 + w2) / 2);
        t2->setPositionX(t1->getPosition().x + w1);
    }
    setText(child(nodes::ChapterLayer::btnLabCampaign).get(), TT(txt::campaign::Campaign2).text());
    setText(child(nodes::ChapterLayer::btnLabExplore).get(), TT(txt::things::Venture).text());
    setText(child(nodes::ChapterLayer::btnLabTime).get(), TT(txt::campaign::TimeTrial).text());
    // The first row of each list is its row model.
    for (const char* page : {"lay2", "lay3"}) {
        auto* list = dynamic_cast<engine::ui::ListView*>(findIn(child(page).get(), "list"));
        if (!list || list->getItems().empty()) continue;
        // Cloned before the list is emptied, so the model does not depend on the row being
        // removed. A list without rows is skipped and gets no model.
        auto model = list->getItems().front()->cloneWidget();
        list->removeAllItems();
        list->setItemModel(model);
        if (std::string(page) == "lay2") {
            ventureModel_ = model;
            ventureList_ = std::dynamic_pointer_cast<engine::ui::ListView>(list->shared_from_this());
        }
    }
    // switchToPage comes last: it scrolls to the current chapter, which needs the map, its zoom
    // and the places that setUpMap fills.
    setUpMap();
    setUpVenturePage();
    switchToPage(1);
}

// ---- page 1, the chapter map -----------------------------------------------------------------------------

void ChapterLayer::setUpMap() {
    auto lay1 = child<engine::ui::Widget>(nodes::ChapterLayer::lay1);
    if (lay1) lay1->setTouchEnabled(false);
    map_ = child(nodes::ChapterLayer::layMap);
    // Sized before the check for the map, so that lookups by number stay in range and find null
    // nodes when there is no map.
    places_.resize(campaign::kMapPlaces);
    if (!map_) {
        engine::log().warn("ChapterLayer: the layout has no chapter map");
        return;
    }
    static std::optional<float> zoom;  // the screen does not change size while the process runs
    if (!zoom) {
        // Fits the map's height to the room below the bars: a screen 960 high and a map 1000 high
        // give (960 - 210) / 1000 = 0.75. The value is static, so later instances share it; a map
        // without height gets 1.
        const float h = map_->getContentSize().height;
        zoom = h > 0 ? static_cast<float>((ViewsHelper::screenSize().height - kTopBars) / h) : 1.0f;
    }
    zoom_ = *zoom;
    map_->setScale(zoom_);
    map_->setPosition({-500, 0});
    const auto limit = GConfig::getChapterLmt();
    for (int n = 1; n <= campaign::kMapPlaces; ++n) {
        Place& p = places_[static_cast<std::size_t>(n - 1)];
        // A raw pointer to a child of the map, valid as long as the place stays there. A number
        // the layout lacks keeps null, which the loops over places_ have to expect.
        p.node = map_->getChildByName("chapter_" + std::to_string(n)).get();
        if (!p.node) continue;
        // Place n stands for chapter 100 + n. Past the chapter limit, or without a table row, data
        // stays empty, and a tap then says that the chapter is coming soon.
        if (100 + n <= limit)
            if (const json* row = GCfg("ChapterConfig").byKey(100 + n)) p.data = *row;
        setGreyed(p.node, true);
        setFlag(p.node, english() ? "chapter_notopen_en.png" : "chapter_notopen.png", CLR::WHITE);
        if (auto flag = viewnodes::childOf(p.node, nodes::ChapterLayer::finishedFlag)) flag->setScale(0.6f);
    }
    installMapTouch();
}

// Lowest x for the map. A map 2000 wide at zoom 0.75 takes 1500, so x may fall to 620 - 1500 =
// -880. The min with 0 covers a map narrower than 620 and keeps the bounds of std::clamp in order,
// whose result is undefined when the low bound is above the high one.
float ChapterLayer::minMapX() const {
    const float scaled = map_ ? map_->getContentSize().width * zoom_ : 0;
    return std::min(0.0f, kMapRight - scaled);
}

void ChapterLayer::installMapTouch() {
    auto lay1 = child(nodes::ChapterLayer::lay1);
    if (!lay1) return;
    mapTouch_ = engine::EventListenerTouchOneByOne::create();
    mapTouch_->setSwallowTouches(true);
    mapTouch_->onTouchBegan = [this](engine::Touch& t, engine::Event&) {
        // Off page 1 the touch is turned down, since a claimed touch is swallowed and would not
        // reach the other page.
        if (page_ != 1) return false;
        pressed_.clear();
        for (const Place& p : places_) {
            if (!p.node) continue;
            const auto blocks = campaign::instanceBlocks().find(p.node->getName());
            if (blocks == campaign::instanceBlocks().end()) continue;
            // The point is converted into the place's own coordinates, which the polygons are
            // given in, so pan and zoom need no extra handling. Overlapping areas can press
            // several places at once.
            if (!campaign::isInPolygon(p.node->convertScreenToNodeSpace(t.getLocation()), blocks->second)) continue;
            p.node->setScale(kPressScale);
            p.node->setLocalZOrder(kPressedZ);
            pressed_.push_back(p.node);
        }
        return true;  // claimed on page 1 wherever it lands, so that the map pans from anywhere
    };
    mapTouch_->onTouchMoved = [this](engine::Touch& t, engine::Event&) {
        const auto from = t.getStartLocation(), at = t.getLocation();
        // Movement within the limit, measured from the start of the touch, still counts as a tap.
        // Beyond it the release empties pressed_, which stops the end of the touch from opening a
        // chapter.
        if (std::hypot(at.x - from.x, at.y - from.y) <= kPressMoveLimit) return;
        releasePressed();
        if (!map_) return;
        // Pans by the last step and holds x between minMapX and 0: from x -20 a step of 50 stops
        // at 0.
        const float x = std::clamp(map_->getPosition().x + t.getDelta().x, minMapX(), 0.0f);
        map_->setPositionX(x);
    };
    mapTouch_->onTouchEnded = [this](engine::Touch&, engine::Event&) {
        if (pressed_.empty()) return;
        runGuarded("ChapterLayer map tap", [this] {
            UtilTools::playSoundByName("click");
            // Taken before releasePressed clears the vector. Where areas overlap, the first
            // pressed place wins, which is the one with the lowest number.
            engine::Node* first = pressed_.front();
            releasePressed();
            for (const Place& p : places_)
                if (p.node == first) onPlaceChosen(p);
        });
    };
    mapTouch_->onTouchCancelled = [this](engine::Touch&, engine::Event&) { releasePressed(); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(mapTouch_, lay1.get());
}

// Undoes the enlarging from onTouchBegan and restores the drawing order that showPlaceState gives:
// the place with the cur_target marker returns to its raised level, the others to 0. With nothing
// pressed it does nothing, so callers need not check.
void ChapterLayer::releasePressed() {
    for (engine::Node* n : pressed_) {
        n->setScale(1);
        n->setLocalZOrder(n->getChildByName("cur_target") ? kCurrentZ : 0);
    }
    pressed_.clear();
}

// The checks run in order: no data, not open, rank too low. The first that fails decides the
// message, and a chapter that passes them all opens with its data.
void ChapterLayer::onPlaceChosen(const Place& p) {
    if (!p.data) {
        LayerManager::createNotice({TT(txt::campaign::ChaptersComingSoon), "word", shared_from_this()});
        return;
    }
    const int state = stateOf(*p.data);
    if (state != static_cast<int>(ChapterState::OpenAndActive) &&
        state != static_cast<int>(ChapterState::OpenAndFinished)) {
        LayerManager::createNotice({TT(txt::campaign::ChapterNotOpenYet), "word", shared_from_this()});
        return;
    }
    const auto& player = Player::instance();
    const auto needed = campaign::field(*p.data, "militaryRankLimit");
    // The limit is compared with militaryrank() plus 1: a stored 2 counts as 3, which meets a
    // limit of 3 and fails one of 4. Without a player record the rank is 1; a missing limit reads
    // as 0 and lets the player pass.
    const int rank = player.charInfo ? player.charInfo->militaryrank() + 1 : 1;
    if (rank < needed) {
        const json* row = GCfg("MilitaryRankConfig").byKey(needed);
        // Falls back to the rank's number when the table has no text for its name.
        const std::string name = row && row->contains("rankName") && (*row)["rankName"].is_string()
                                     ? (*row)["rankName"].get<std::string>()
                                     : std::to_string(needed);
        MessageBox::Params params;
        params.str = engine::Value(TF(txt::campaign::ChapterNeedsRankRaise, {engine::Value(name)}).text());
        params.btnVisible = true;
        params.sureCall = [] { LayerManager::createLayer("PersonalInfoLayer", nullptr, engine::Value::record({})); };
        auto box = MessageBox::create(std::move(params));
        box->setName("Popup11");
        addChild(box, 10);
        return;
    }
    LayerManager::createLayer("SelectMissionLayer", nullptr, engine::Value::fromJson(*p.data));
}

// n counts from 1. The result is a reference, so a number out of range gets a static empty value
// that outlives the call.
const std::optional<json>& ChapterLayer::placeData(int n) const {
    static const std::optional<json> none;
    return n >= 1 && n <= static_cast<int>(places_.size()) ? places_[static_cast<std::size_t>(n - 1)].data : none;
}

engine::Node* ChapterLayer::place(int n) const {
    return n >= 1 && n <= static_cast<int>(places_.size()) ? places_[static_cast<std::size_t>(n - 1)].node : nullptr;
}

void ChapterLayer::refreshMap() {
    // The loop keeps the returned vector alive, so its entries can be moved into the places. n is
    // read before the move: chapter 104 gives 4, stored at index 3. Chapters without a place on
    // the map are passed over.
    for (json& entry : campaign::InfoHelper::getMainChapters()) {
        const auto n = static_cast<int>(campaign::field(entry, "chapterId")) - 100;
        if (n < 1 || n > static_cast<int>(places_.size()) || !places_[static_cast<std::size_t>(n - 1)].node) continue;
        Place& p = places_[static_cast<std::size_t>(n - 1)];
        p.data = std::move(entry);
        showPlaceState(p);
    }
}

// Expects data and node to be set, as refreshMap ensures, and uses both unchecked. It can run
// repeatedly on the same place: a chapter that goes from active to finished loses its marker and
// its raised order here.
void ChapterLayer::showPlaceState(Place& p) {
    const auto id = campaign::field(*p.data, "chapterId");
    const int state = stateOf(*p.data);
    auto removeMarker = [&] {
        if (auto cur = p.node->getChildByName("cur_target")) cur->removeFromParent(true);
        p.node->setLocalZOrder(0);
    };
    if (state == static_cast<int>(ChapterState::OpenAndFinished)) {
        setGreyed(p.node, false);
        setFlag(p.node, english() ? "chapter_finished_en.png" : "chapter_finished.png", CLR::GREEN);
        removeMarker();
    } else if (state == static_cast<int>(ChapterState::OpenAndActive)) {
        setGreyed(p.node, false);
        setFlag(p.node, namePicture(id), CLR::RED);
        // Added when absent, since repeated refreshes would otherwise stack markers.
        if (!p.node->getChildByName("cur_target")) {
            auto cur = engine::Sprite::createWithSpriteFrameName("chapter_cur.png");
            cur->setName("cur_target");
            if (auto flag = viewnodes::childOf(p.node, nodes::ChapterLayer::finishedFlag))
                cur->setPosition({flag->getPosition().x, flag->getPosition().y + 36});
            p.node->addChild(cur, 5);
        }
        p.node->setLocalZOrder(kCurrentZ);
    } else {
        setGreyed(p.node, true);
        setFlag(p.node, namePicture(id), CLR::GRAY);
        removeMarker();
    }
}

void ChapterLayer::scrollToChapter(int n) {
    engine::Node* icon = place(n);
    // A number without a place leaves the map where it is.
    if (!icon || !map_) return;
    const auto size = icon->getContentSize();
    const float iconX = icon->convertToWorldSpace({size.width / 2, size.height / 2}).x;
    const float centre = static_cast<float>(ViewsHelper::screenSize().width / 2);
    // Shifts the map by the gap between the screen's centre and the icon: at map x -500, an icon
    // at 700 on a screen 640 wide asks for -500 + (320 - 700) = -880. Near either end the clamp
    // wins and the icon stays off centre.
    const float x = std::clamp(map_->getPosition().x + (centre - iconX), minMapX(), 0.0f);
    // An earlier scroll still under way would pull against the new one.
    map_->stopAllActions();
    map_->runAction(engine::MoveTo::create(kScrollSeconds, {x, map_->getPosition().y}));
}

// Stopping first clears the timer and bars of an earlier start. One sweep begins at once, the
// following ones come with the timer.
void ChapterLayer::startRadar() {
    stopRadar();
    radarSweep();
    schedule([this](float) { radarSweep(); }, "radar", kRadarPeriod);
}

void ChapterLayer::radarSweep() {
    auto lay1 = child(nodes::PersonalInfoLayer::lay1);
    if (!lay1) return;
    const auto screen = ViewsHelper::screenSize();
    auto bar = engine::Scale9Sprite::createWithSpriteFrameName("scanbar.png");
    bar->setName("radarBar");
    bar->setOpacity(150);
    bar->setContentSize({bar->getContentSize().width, static_cast<float>(screen.height - kTopBars)});
    // Anchored at its right edge and placed at x 0, the bar starts just outside on the left. It
    // travels the screen width plus 300, so on a screen 640 wide a bar of up to 300 has passed the
    // right side before it removes itself.
    bar->setAnchorPoint({1, 0});
    bar->setPosition({0, 0});
    lay1->addChild(bar, 10);
    bar->runAction(
        engine::Sequence::create(engine::MoveBy::create(kRadarSeconds, {static_cast<float>(screen.width + 300), 0}),
                                 engine::RemoveSelf::create()));
}

// The timer goes first, so that no new bar follows. The lookup by name gives one bar at a time,
// hence the loop.
void ChapterLayer::stopRadar() {
    unschedule("radar");
    if (auto lay1 = child(nodes::PersonalInfoLayer::lay1))
        while (auto bar = lay1->getChildByName("radarBar")) bar->removeFromParent(true);
}

// ---- page 2, the venture chapters -------------------------------------------------------------------------

void ChapterLayer::setUpVenturePage() {
    auto* page = child(nodes::PersonalInfoLayer::lay2).get();
    setText(findIn(page, nodes::ChapterLayer::Text_1), TT(txt::campaign::Energy).text());
    const auto& p = Player::instance();
    showEnergy(p.charInfo ? p.charInfo->energy() : 0);
    if (!ventureList_) return;
    // Registered once on the list and not on its rows, so refilling the list needs no new
    // listener.
    ventureList_->addListEventListener([this](engine::ui::ListView* list, engine::ui::ListView::EventType type) {
        if (type != engine::ui::ListView::EventType::OnSelectedItemEnd) return;
        const long i = list->getCurSelectedIndex();
        if (i >= 0) onVentureRowTap(static_cast<std::size_t>(i));
    });
}

// Places the number 2 past the caption's right edge: a caption at x 50, 80 wide with anchor 0,
// puts it at 132.
void ChapterLayer::showEnergy(std::int64_t value) {
    auto* page = child(nodes::PersonalInfoLayer::lay2).get();
    auto* caption = findIn(page, nodes::ChapterLayer::Text_1);
    auto* label = findIn(page, nodes::ChapterLayer::labCurEnergy);
    setText(label, std::to_string(value));
    if (caption && label)
        label->setPositionX(caption->getPosition().x +
                            caption->getContentSize().width * (1 - caption->getAnchorPoint().x) + 2);
}

// Rebuilds the rows from the model set in the constructor, in the order of ventures_. That shared
// order lets the index of a tapped row pick its data, so the two have to be refilled together.
void ChapterLayer::refreshVentureList() {
    ventures_ = campaign::InfoHelper::getVentureChapters();
    if (!ventureList_) return;
    ventureList_->removeAllItems();
    for (const json& data : ventures_) {
        ventureList_->pushBackDefaultItem();
        if (auto* row = ventureList_->getItem(ventureList_->getItems().size() - 1)) fillVentureRow(*row, data);
    }
}

void ChapterLayer::fillVentureRow(engine::ui::Widget& row, const json& data) {
    // An absent field, or one that is not text, reads as an empty string.
    auto textOf = [&](const char* key) {
        return data.contains(key) && data[key].is_string() ? data[key].get<std::string>() : std::string();
    };
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(&row)) {
        const std::string icon = textOf("icon");
        if (!icon.empty()) layout->setBackgroundImage(icon, false);
    }
    row.setTouchEnabled(true);
    auto* name = findIn<engine::ui::Text>(&row, nodes::ChapterLayer::labName);
    auto* desc = findIn<engine::ui::Text>(&row, nodes::ChapterLayer::desc);
    if (name) name->setString(textOf("name"));
    if (desc) {
        desc->setString(textOf("desc"));
        desc->setTextColor({CLR::GREEN.r, CLR::GREEN.g, CLR::GREEN.b, 255});
        desc->enableShadow({0, 0, 0, 255}, {2, -2});
        if (name) {
            // The description stands beside the name if it leaves 20 free on the right, else below
            // it. A name ending at 120 and a description 200 wide reach 332; a row 340 wide allows
            // 320, so the description goes below.
            const float nameRight = name->getPosition().x + name->getContentSize().width;
            if (nameRight + 12 + desc->getContentSize().width > row.getContentSize().width - 20) {
                desc->setPosition({name->getPosition().x, name->getPosition().y - name->getContentSize().height - 4});
            } else {
                desc->setPosition({nameRight + 12, name->getPosition().y});
            }
        }
    }
    auto* times = findIn(&row, nodes::ChapterLayer::times);
    setText(findIn(times, nodes::ChapterLayer::Text_5), TT(txt::campaign::Entries).text());
    auto* caption = findIn(times, nodes::ChapterLayer::Text_5);
    auto* cur = findIn(times, nodes::ChapterLayer::cur);
    setText(cur, std::to_string(campaign::field(data, "remainedTimes", campaign::kDefaultRemainedTimes)));
    campaign::setColour(cur, CLR::GREEN);
    // Caption, count and total form a chain: total is placed from where cur has just been put, so
    // these steps have to keep their order.
    if (caption && cur) cur->setPositionX(caption->getPosition().x + caption->getContentSize().width + 4);
    if (auto* total = findIn(times, nodes::ChapterLayer::total); total && cur)
        total->setPositionX(cur->getPosition().x + cur->getContentSize().width);
    auto* board = findIn(&row, nodes::ChapterLayer::starBoard);
    const auto stars = campaign::field(data, "starsAchieved", 0);
    setText(findIn(board, nodes::ChapterLayer::labStarCur), std::to_string(stars));
    campaign::setColour(findIn(board, nodes::ChapterLayer::labStarCur), CLR::GREEN);
    // A star shows once its threshold is reached: 25 stars show star1 and star2, 11 show none.
    const std::pair<const char*, int> shown[] = {{"star1", 12}, {"star2", 24}, {"star3", 36}};
    for (const auto& [star, at] : shown)
        if (auto* s = findIn(board, star)) s->setVisible(stars >= at);
}

void ChapterLayer::onVentureRowTap(std::size_t index) {
    if (index >= ventures_.size()) return;
    // A copy, because a server event can refill ventures_ while the animation runs, and the
    // closure needs data that outlives this call.
    const json data = ventures_[index];
    if (campaign::field(data, "remainedTimes", campaign::kDefaultRemainedTimes) > 0) {
        engine::ui::Widget* row = ventureList_ ? ventureList_->getItem(index) : nullptr;
        auto open = [data] { LayerManager::createLayer("SelectMissionLayer", nullptr, engine::Value::fromJson(data)); };
        // With a row the layer opens after a press animation of 0.2 seconds, without one at once.
        if (!row) return open();
        row->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.9f), engine::ScaleTo::create(0.1f, 1),
                                                engine::CallFunc::create(open)));
        return;
    }
    campaign::offerEntryPurchase(data, shared_from_this(), campaign::kWordsRestTimesShortage3, true);
}

// ---- pages, taps and events -------------------------------------------------------------------------------

void ChapterLayer::switchToPage(int n) {
    page_ = n;
    touchEnable_ = n == 1;
    if (n == 1) {
        startRadar();
        // Turns the chapter id into a place number: 103 gives 3.
        scrollToChapter(campaign::InfoHelper::getMainLineCurChapter() - 100);
    } else {
        // A place pressed at the moment of the change would otherwise stay enlarged, and the radar
        // would run on behind the other page.
        releasePressed();
        stopRadar();
    }
    std::vector<Button*> tabs;
    for (const char* name : {"btnLabCampaign", "btnLabExplore", "btnLabTime"})
        if (auto b = child<Button>(name)) tabs.push_back(b.get());
    // max keeps the unsigned index from wrapping for a page below 1, and the check that follows
    // guards against missing buttons.
    const std::size_t i = static_cast<std::size_t>(std::max(1, n) - 1);
    if (i < tabs.size())
        ViewsHelper::labelBtnSwitch(*tabs[i], tabs, ViewsHelper::TabTextures{},
                                    {"btnLabCampaign", "btnLabExplore", "btnLabTime"});
    for (int k = 1; k <= 3; ++k)
        if (auto page = child("lay" + std::to_string(k))) page->setVisible(k == n);
}

void ChapterLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(
        svr::S2C_INSTANCE_BATTLE_FINISHED, Id::token("chapter.battle"),
        [this](EventDispatcher&, const EventDispatcher::Args&) {
            // Battles finished while inSweepStatus is set cause no refresh here.
            if (Global.inSweepStatus) return;
            refreshMap();
            refreshVentureList();
        },
        this);
    events_.on(
        svr::S2C_CHAPTER_STATUS_CHANGED, Id::token("chapter.status"),
        [this](EventDispatcher&, const EventDispatcher::Args&) {
            // Takes down the loading mask that the entry purchase puts up, then shows the new
            // number of entries.
            LayerManager::removeLoading();
            refreshVentureList();
        },
        this);
    events_.on<svr::S2C_ENERGY_CHANGE>(
        "chapter.energy", [this](int energy) { showEnergy(energy); }, this);
    // Fills both pages on each entry, since changes that came while the handlers were not
    // subscribed would otherwise be missed.
    refreshMap();
    refreshVentureList();
}

void ChapterLayer::onExit() {
    // The handlers capture this, so they are dropped before the base class leaves.
    events_.clear();
    ViewClass::onExit();
}

}  // namespace korvane
