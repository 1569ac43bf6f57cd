/*
 * Builds one chapter's mission path from config rows and keeps it in step with what the player has
 * won. The constructor places the icons, aims the arrows between neighbours and then calls
 * refreshPath, which works on the finished misTable_ and decides visibility, stars and target. A
 * tap checks the entry conditions, opens the popup and leaves its icon in selectedMission; the
 * battle event later takes the defender's name from there and runs refreshPath again. chapterData_
 * starts as the caller's JSON and is replaced whenever InfoHelper has a record, while the menu
 * holds its own copy that this class does not update.
 */
#include "src/features/campaign/SelectMissionLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Ease.h"
#include "engine/scene/Sprite.h"
#include "proto/MessageIds.h"
#include "src/core/app/Global.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/LayerManager.h"
#include "src/features/campaign/CampaignData.h"
#include "src/features/campaign/SelectMissionMenu.h"
#include "src/core/model/Player.h"
#include "src/core/model/PlayerRules.h"
#include "src/core/data/GConfig.h"
#include "src/core/data/Rows.h"
#include "src/ui/layout_nodes/SelectMissionLayer.h"

namespace korvane {
namespace {

using nlohmann::json;
using Id = EventDispatcher::ListenerId;
using engine::ui::ImageSource;

constexpr float kSelectMissionPi = 3.14159265358979f;
// One tag serves both nodes because actions are stopped node by node. An action with another tag
// keeps running when the target mark changes.
constexpr int kTargetTag = 7101;  // the ring's and the pointer's animations
constexpr int kMenuZ = 10, kSelectMissionPopupZ = 20;
constexpr float kPathBottom = 200;
constexpr float kUsualPathHeight = 1800;  // the first place above the picture's bottom, the last below its top

std::vector<std::string> pictures(const json& row) {
    std::vector<std::string> out;
    const std::string all = row.contains("instanceIcon") && row["instanceIcon"].is_string()
                                ? row["instanceIcon"].get<std::string>()
                                : std::string();
    std::string::size_type from = 0;
    while (from <= all.size() && !all.empty()) {
        const auto to = all.find(';', from);
        std::string part = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!part.empty()) out.push_back(std::move(part));
        if (to == std::string::npos) break;
        // After a trailing semicolon `from` equals the length, which substr still accepts; the
        // empty part is dropped and the loop ends.
        from = to + 1;
    }
    return out;
}

// A missing key or a non-string value gives an empty string, so callers test empty() instead of
// handling a JSON type error.
std::string textSelectMission(const json& row, const char* key) {
    return row.contains(key) && row[key].is_string() ? row[key].get<std::string>() : std::string();
}

}  // namespace

// ---- Mission --------------------------------------------------------------------------------------------

Mission::Mission(json row) : misData_(std::move(row)) {
    // The icon's centre stands on its path place: the places of the right column lie 90 inside the
    // picture's right edge, so an icon hung from its corner would run off the screen.
    setAnchorPoint({0.5f, 0.5f});
    // The order of these calls matters: placePictures returns the side that addNameAndMarks lays
    // out from, and addNameAndMarks creates the star, ring and pointer nodes that showStarNum and
    // lostTargetTag use without a null check.
    setContentSize({kSide, kSide});
    const float side = placePictures();
    addNameAndMarks(side);
    showStarNum(0);
    lostTargetTag();
}

// The mission's main picture as its button, scaled into the icon sizes, and up to four small ones below it;
// the icon's side.
float Mission::placePictures() {
    const auto pics = pictures(misData_);
    const std::string main = pics.empty() ? std::string() : pics.front();
    button_ = engine::ui::Button::create(main, main, main, ImageSource::Frame);
    button_->setName("btnMission");
    // The anchor is the point of the picture that lies on the icon's centre. For these three
    // pictures it is off the middle: at 0.75, 0.3 the picture reaches further to the left and
    // upward.
    engine::Vec2 anchor{0.5f, 0.5f};
    if (main == "Command.png") anchor = {0.75f, 0.3f};
    if (main == "armyGroup.png") anchor = {0.65f, 0.5f};
    if (main == "scienceMuseum.png") anchor = {0.6f, 0.5f};
    button_->setAnchorPoint(anchor);
    const auto picture = button_->getContentSize();
    const float larger = std::max(picture.width, picture.height);
    // The larger edge decides the scale: 300 is scaled by 2/3 and gives side 200, 80 is scaled by
    // 1.25 and gives side 100. Anything from 100 to 200 stays unscaled with side 150, and so does
    // a picture of size 0, which must not be divided by.
    float side = kSide;
    if (larger > kLargest) {
        button_->setScale(kLargest / larger);
        side = kLargest;
    } else if (larger > 0 && larger < kSmallest) {
        button_->setScale(kSmallest / larger);
        side = kSmallest;
    }
    // This replaces the constructor's provisional size. showTargetTag reads the width back as the
    // icon's side, so the two must stay equal.
    setContentSize({side, side});
    button_->setPosition({side / 2, side / 2});
    addChild(button_, 1);

    // Places are fractions of the side: on a side of 200 the first small picture stands at 40, 60.
    const engine::Vec2 smallAt[] = {{0.2f, 0.3f}, {0.4f, 0.2f}, {0.6f, 0.1f}, {0.8f, 0.25f}};
    for (std::size_t i = 1; i < pics.size() && i <= 4; ++i) {
        auto s = engine::Sprite::createWithSpriteFrameName(pics[i]);
        s->setName("smallPicture" + std::to_string(i));
        s->setPosition({side * smallAt[i - 1].x, side * smallAt[i - 1].y});
        addChild(s, 2);
    }
    return side;
}

// The name plate above, the stars below, and the marks of the current target.
void Mission::addNameAndMarks(float side) {
    auto name = engine::ui::Text::create(textSelectMission(misData_, "name"), "", 24);
    name->setName("labName");
    // The plate grows with the name but never below 150 wide: a name 100 wide gets 150, one 180
    // wide gets 200.
    const float plateW = std::max(150.0f, name->getContentSize().width + 20);
    auto plate = engine::Scale9Sprite::createWithSpriteFrameName("gTilePosBg.png");
    plate->setName("namePlate");
    plate->setContentSize({plateW, std::max(36.0f, name->getContentSize().height + 8)});
    plate->setPosition({side / 2, side});
    name->setPosition({plateW / 2, plate->getContentSize().height / 2});
    plate->addChild(name);
    addChild(plate, 4);

    starPanel_ = engine::ui::Layout::create();
    starPanel_->setName("starPanel");
    starPanel_->setContentSize({200, 50});
    starPanel_->setAnchorPoint({0.5f, 0.5f});
    starPanel_->setScale(0.7f);
    starPanel_->setPosition({side / 2, 0});
    for (int k = 0; k < 3; ++k) {
        auto star = engine::Sprite::createWithSpriteFrameName("general_star.png");
        star->setName("star" + std::to_string(k + 1));
        star->setPosition({200 * 0.25f * static_cast<float>(k + 1), 25});
        starPanel_->addChild(star);
        starNodes_[static_cast<std::size_t>(k)] = star;
    }
    addChild(starPanel_, 3);

    ring_ = engine::Sprite::createWithSpriteFrameName("l_selectHold.png");
    ring_->setName("targetRing");
    ring_->setPosition({side / 2, side / 2});
    // Children overlap by z order: arrow 0, button 1, small pictures and ring 2, stars 3, name
    // plate 4, pointer 5.
    addChild(ring_, 2);
    pointer_ = engine::Sprite::createWithSpriteFrameName("PointArrow.png");
    pointer_->setName("targetPointer");
    addChild(pointer_, 5);
    pointer_->setPosition({side / 2, side + pointer_->getContentSize().height});

    arrow_ = engine::Sprite::createWithSpriteFrameName("chapter_arrow.png");
    arrow_->setName("arrow");
    arrow_->setScale(0.6f);
    // The pivot lies half the arrow's height below its lower edge and sits on the icon's centre,
    // so turning the arrow swings it around the icon instead of spinning it in place.
    arrow_->setAnchorPoint({0.5f, -0.5f});
    arrow_->setPosition({side / 2, side / 2});
    addChild(arrow_, 0);
}

std::int64_t Mission::instanceId() const { return campaign::field(misData_, "instanceId"); }

// Clamps to 0 to 3 and shows the stars from the left: with 2 the first two are visible and the
// third is hidden.
void Mission::showStarNum(int n) {
    stars_ = std::clamp(n, 0, 3);
    for (std::size_t k = 0; k < starNodes_.size(); ++k) starNodes_[k]->setVisible(static_cast<int>(k) < stars_);
}

// May be called on an icon that is already the target: the old actions are stopped, and scale and
// position are reset, because an action stopped midway leaves its node where it was and the
// relative moves below would start from there.
void Mission::showTargetTag() {
    ring_->stopAllActionsByTag(kTargetTag);
    pointer_->stopAllActionsByTag(kTargetTag);
    ring_->setScale(1);
    ring_->setVisible(true);
    const float side = getContentSize().width;
    const float h = pointer_->getContentSize().height;
    pointer_->setPosition({side / 2, side + h});
    pointer_->setVisible(true);
    // The pointer goes down by half its height and back up by the same amount, so the endless
    // repeat does not drift.
    auto bob = engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseOut(engine::MoveBy::create(0.7f, {0, -h / 2}), 2.5f), engine::DelayTime::create(0.1f),
        engine::EaseIn(engine::MoveBy::create(0.5f, {0, h / 2}), 2.5f)));
    bob->setTag(kTargetTag);
    pointer_->runAction(bob);
    // Scaling by 1.2 and then by 1 / 1.2 multiplies to 1, so the ring ends each round at the size
    // it started with.
    auto pulse = engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleBy::create(0.8f, 1.2f), engine::ScaleBy::create(0.8f, 1 / 1.2f)));
    pulse->setTag(kTargetTag);
    ring_->runAction(pulse);
    if (arrow_) arrow_->setVisible(false);
    target_ = true;
}

// Undoes showTargetTag: the marks are hidden and the arrow to the next icon returns, if this icon
// still has one.
void Mission::lostTargetTag() {
    ring_->stopAllActionsByTag(kTargetTag);
    pointer_->stopAllActionsByTag(kTargetTag);
    ring_->setVisible(false);
    pointer_->setVisible(false);
    if (arrow_) arrow_->setVisible(true);
    target_ = false;
}

// Clearing the pointer matters as much as removing the node, since pointTo and the target marks
// test arrow_ before using it.
void Mission::dropArrow() {
    if (arrow_) arrow_->removeFromParent(true);
    arrow_ = nullptr;
}

// Turns the mathematical angle into a rotation for a picture that points up: a next icon straight
// above gives 90 degrees and rotation 0, one straight to the right gives 0 and rotation 90.
void Mission::pointTo(engine::Vec2 from, engine::Vec2 next) {
    if (!arrow_) return;
    const float degrees = std::atan2(next.y - from.y, next.x - from.x) * 180 / kSelectMissionPi;
    arrow_->setRotation(90 - degrees);
}

// ---- SelectMissionLayer ---------------------------------------------------------------------------------

engine::Vec2 SelectMissionLayer::pathPosition(int i, float h) {
    // The columns repeat every four places as left, middle, right, middle: i = 1, 2, 3, 4 gives
    // index 1, 2, 3, 2 and x 100, 320, 530, 320. Height rises in eleven equal steps, so on a
    // picture 1800 high place 1 lies at 200 and place 12 at 1600.
    static constexpr float xs[] = {100, 320, 530};
    const int sign = ((i + 1) / 2) % 2 == 0 ? 1 : -1;
    const int index = (i % 2) * sign + 2;  // 1 to 3
    return {xs[index - 1], kPathBottom + (h - 2 * kPathBottom) / 11 * static_cast<float>(i - 1)};
}

SelectMissionLayer::SelectMissionLayer(const engine::Value& args) : ViewClass("SelectMissionLayer") {
    chapterData_ = args.toJson();
    // Anything but an object becomes an empty one, so the contains and key lookups below work for
    // a screen opened without arguments.
    if (!chapterData_.is_object()) chapterData_ = json::object();
    chapterId_ = static_cast<int>(campaign::field(chapterData_, "chapterId"));
    menu_ = std::make_shared<SelectMissionMenu>(chapterData_);
    menu_->setName("SelectMissionMenu");
    addChild(menu_, kMenuZ);

    scroll_ = child<engine::ui::ScrollView>(nodes::SelectMissionLayer::svBase);
    auto base = child<engine::ui::ImageView>(nodes::SelectMissionLayer::imgBase);
    const std::string back = textSelectMission(chapterData_, "backImg");
    if (base && !back.empty()) base->loadTexture("maps/" + back, ImageSource::File);
    if (!base || back.empty()) engine::log().warn("SelectMissionLayer: chapter {} has no path picture", chapterId_);
    pathHeight_ = base ? base->getContentSize().height : 0;
    // Below 400 the two margins of 200 leave no room, and the step (h - 400) / 11 would turn
    // negative and run the path downward.
    if (pathHeight_ < 2 * kPathBottom) {
        // Without its picture the path keeps the usual height, so that its places stay apart.
        engine::log().warn("SelectMissionLayer: the path picture of chapter {} is {} high; 1800 is used", chapterId_,
                           pathHeight_);
        pathHeight_ = kUsualPathHeight;
        if (base) base->setContentSize({base->getContentSize().width, pathHeight_});
    }
    if (scroll_) scroll_->setInnerContainerSize({scroll_->getContentSize().width, pathHeight_});

    const ConfigRows* rows = GConfig::getInstancesByChapterId(chapterId_);
    if (rows) {
        for (const json* row : *rows) {
            // A thirteenth icon would leave the layout's range: at height 1800 it would stand at
            // about 1727, inside the top margin.
            if (misTable_.size() == kPathPlaces) {
                engine::log().warn("SelectMissionLayer: chapter {} has more than {} missions", chapterId_, kPathPlaces);
                break;
            }
            auto icon = std::make_shared<Mission>(*row);
            // Taken before push_back, so it is the place this icon is about to get; the tap
            // handler looks the icon up again by it.
            const std::size_t index = misTable_.size();
            const auto at = pathPosition(static_cast<int>(index + 1), pathHeight_);
            icon->setPosition(at);
            korvane::onTap(*icon->mainButton(), [this, index] { onMissionTap(index); });
            if (scroll_) scroll_->addChild(icon, 1);
            misTable_.push_back(icon);
        }
    }
    // A second pass, because an arrow needs the position of the following icon. Writing i + 1 <
    // size keeps an empty table from wrapping around in the unsigned subtraction.
    for (std::size_t i = 0; i + 1 < misTable_.size(); ++i)
        misTable_[i]->pointTo(misTable_[i]->getPosition(), misTable_[i + 1]->getPosition());
    if (!misTable_.empty()) {
        // The last icon has no arrow.
        misTable_.back()->dropArrow();
    }
    refreshPath();
    selectedMission = nullptr;
}

// Starts from a clean state by hiding every icon and mark, then shows what the current record
// allows. If InfoHelper has no record, the previous chapterData_ stays in use.
void SelectMissionLayer::refreshPath() {
    if (auto data = campaign::InfoHelper::getChapterData(chapterId_)) chapterData_ = std::move(*data);
    for (const auto& icon : misTable_) {
        icon->lostTargetTag();
        icon->setVisible(false);
    }
    const json empty = json::array();
    // `won` refers into chapterData_ or to the local `empty`, so chapterData_ must not be
    // reassigned while it is in use.
    const json& won = chapterData_.contains("instances") && chapterData_["instances"].is_array()
                          ? chapterData_["instances"]
                          : empty;
    const std::size_t k = won.size();
    // One icon more than the number of wins is shown: with 2 wins the icons 0, 1 and 2 appear and
    // only 0 and 1 get stars. Wins and icons are matched by position, not by id, so both lists
    // must have the same order.
    for (std::size_t i = 0; i < misTable_.size() && i <= k; ++i) misTable_[i]->setVisible(true);
    for (std::size_t i = 0; i < misTable_.size() && i < k; ++i)
        misTable_[i]->showStarNum(static_cast<int>(campaign::field(won[i], "starsNum")));
    if (misTable_.empty()) return;

    // The first mission is the fallback target: it stays when nothing has been finished, or when
    // no icon carries the next id.
    std::shared_ptr<Mission> target = misTable_.front();
    const auto last = campaign::field(chapterData_, "lastFinishedInstanceId");
    if (last != 0 && k > 0) {
        const auto& instances = tableRows<InstanceConfigRow>();
        const auto* lastRow = instances.byKey(last);
        const std::int64_t next = lastRow ? lastRow->nextInstance : 0;
        const auto* nextRow = next != 0 ? instances.byKey(next) : nullptr;
        // No following mission, or one in another chapter, means the path is finished, so the mark
        // rests on the last icon.
        if (!nextRow || nextRow->chapterId != chapterId_) {
            target = misTable_.back();
        } else {
            for (const auto& icon : misTable_)
                if (icon->instanceId() == next) target = icon;
        }
    }
    // The target comes from the config's nextInstance and not from the number of wins, so it may
    // be an icon the loop above left hidden.
    target->setVisible(true);
    target->showTargetTag();
    // With every mission won this number is past the last icon, and scrollToMission leaves the
    // view as it is.
    scrollToMission(static_cast<int>(k) + 1);
}

void SelectMissionLayer::scrollToMission(int n) {
    if (n < 1 || n > static_cast<int>(misTable_.size()) || !scroll_) return;
    const float y = misTable_[static_cast<std::size_t>(n - 1)]->getPosition().y;
    const float sight = scroll_->getContentSize().height;
    // Percent 0 is the top and 100 the bottom. For a path 1800 high in a view 1000 high the range
    // is 800: mission 1 at y 200 gives 137.5, clamped to 100, and mission 6 at about 836 gives
    // about 58.
    const float range = scroll_->getInnerContainerSize().height - sight;
    // Mission n comes to the middle of the view, so the missions won below it keep their stars in sight above
    // the menu's bottom bar; the first missions, lower than that, leave the path resting at its bottom.
    const float percent = range > 0 ? std::clamp(100 * (1 - (y - sight / 2) / range), 0.0f, 100.0f) : 100;
    scroll_->scrollToPercentVertical(percent, kScrollSeconds, false);
    // Dropping the earlier timer makes two quick scrolls end in one callback, timed from the later
    // one.
    unschedule("scrollEnded");
    scheduleOnce(
        [this](float) {
            // The callback is moved out and the member cleared before the call, so the callback
            // can register a new one without having it erased.
            auto fn = std::move(scrollEnded_);
            scrollEnded_ = nullptr;
            if (fn) fn();
        },
        "scrollEnded", kScrollSeconds);
}

// The checks run in order and the first that fails shows its notice and stops, leaving
// selectedMission unchanged.
void SelectMissionLayer::onMissionTap(std::size_t index) {
    if (index >= misTable_.size()) return;
    const auto& icon = misTable_[index];
    const auto id = icon->instanceId();
    auto notice = [this](int textId) { LayerManager::createNotice({TT(textId), "word", shared_from_this()}); };
    const auto& player = Player::instance();
    if ((id == 1001 || id == 1002 || id == 1003) && PlayerRules::instanceIsFinished(player, static_cast<int>(id)))
        return notice(txt::campaign::MissionFoughtOnlyOnce);
    if (!player.charInfo || player.charInfo->energy() <= 0) return notice(txt::campaign::NotEnoughEnergy);
    // Works on a copy, so the added "wintype" reaches the popup but not the icon's own row.
    json row = icon->misData();
    row["wintype"] = 2;
    // Only chapters with a type above 1 limit entries; a missing type counts as 1. The count is
    // read fresh from InfoHelper, and without a record the tap goes through.
    if (campaign::field(chapterData_, "type", 1) > 1) {
        const auto data = campaign::InfoHelper::getChapterData(chapterId_);
        if (data && campaign::field(*data, "remainedTimes", campaign::kDefaultRemainedTimes) == 0)
            return notice(txt::campaign::NoEntriesLeftToday);
    }
    auto popup = LayerManager::makeScreen("Popup05", engine::Value::fromJson(row));
    if (popup) {
        popup->setName("Popup05");
        addChild(popup, kSelectMissionPopupZ);
    }
    selectedMission = icon;
}

void SelectMissionLayer::onBattleFinished(const EventDispatcher::Args& args) {
    // Results that arrive during a sweep are ignored here, so they neither open a battle nor
    // refresh the path.
    if (Global.inSweepStatus || args.empty()) return;
    const auto& player = Player::instance();
    const std::string attacker = player.charInfo ? player.charInfo->name() : std::string();
    // Without a tapped icon the defender's name stays empty and the battle is still shown.
    const std::string defender = selectedMission ? textSelectMission(selectedMission->misData(), "name")
                                                 : std::string();
    LayerManager::showBattle(args[0], attacker, defender);
    LayerManager::removeLayer("ArmyLayer");
    LayerManager::removeLoading();
    refreshPath();
}

// Battle results are heard only between onEnter and onExit, which keeps the handler's raw `this`
// from being called after the screen has left.
void SelectMissionLayer::onEnter() {
    ViewClass::onEnter();
    events_.on(
        svr::S2C_INSTANCE_BATTLE_FINISHED, Id::token("selectMission.battle"),
        [this](EventDispatcher&, const EventDispatcher::Args& a) { onBattleFinished(a); }, this);
}

void SelectMissionLayer::onExit() {
    events_.clear();
    ViewClass::onExit();
}

}  // namespace korvane
