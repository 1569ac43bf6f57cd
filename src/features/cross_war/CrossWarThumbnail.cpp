/*
 * Builds the mini-map as one node sized by its background picture; the forts, view box, status
 * strip and buttons are all placed from that size. The view box moves in two ways. A touch goes
 * through moveBoxTo, which clamps the box to the picture, redraws it and reports its centre to the
 * registered callback. setPBoxPosition only redraws, so a map that reports its own scrolling is
 * not called back. A room brief is merely stored when it arrives, and update turns it into the
 * status line at intervals.
 */
#include "src/features/cross_war/CrossWarThumbnail.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Special.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilFormats.h"
#include "src/core/app/ViewHelpers.h"
#include "src/features/cross_war/CrossWarDataHelper.h"
#include "src/core/model/Enums.h"
#include "src/core/model/Player.h"
#include "src/ui/Taps.h"

namespace korvane {

namespace {

namespace ui = engine::ui;
constexpr TextId kTroopListText = txt::crosswarmap::Troops;
constexpr TextId kScoreListText = txt::crosswarmap::Scores;
constexpr TextId kNewsText = txt::crosswarmap::News;
constexpr float kStatusBoxHeight = 32;
constexpr float kSideButtonWidth = 40;
constexpr float kBottomButtonHeight = 40;

// The frame picture for a fort type, or null for a type outside 1 to 4, which makes addMarks leave
// the fort out.
const char* shapeOf(int fortType) {
    switch (fortType) {
        case 1: return "crosswar_triangle.png";
        case 2: return "crosswar_cycle.png";
        case 3: return "crosswar_square.png";
        case 4: return "crosswar_star.png";
        default: return nullptr;
    }
}

// Rounds toward minus infinity, where plain division rounds toward zero: -1500 by 1000 gives q =
// -1 with a remainder, the signs differ, so the result is -2. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A number is split by division: 0xFF8000 gives 255, 128 and 0. The remainder by 256 drops
// whatever lies above the low 24 bits.
engine::Color3B colour3(const CrossWarThumbnail::Colour& c) {
    if (const auto* rgb = std::get_if<Rgb>(&c)) return {rgb->r, rgb->g, rgb->b};
    const std::uint32_t id = std::get<std::uint32_t>(c);
    return {static_cast<std::uint8_t>(id / 65536 % 256), static_cast<std::uint8_t>(id / 256 % 256),
            static_cast<std::uint8_t>(id % 256)};
}

}  // namespace

std::shared_ptr<CrossWarThumbnail> CrossWarThumbnail::create(engine::Size shown, engine::Size content) {
    return std::make_shared<CrossWarThumbnail>(shown, content);
}

// The order matters: the background gives size_, size_ gives the zoom and boxSize_, and boxMin and
// drawBox need both, as well as box_.
CrossWarThumbnail::CrossWarThumbnail(engine::Size shown, engine::Size content) {
    setName("crossWarThumbnail");
    background_ = engine::Sprite::createWithSpriteFrameName("crossWarMap_mini.png");
    size_ = background_->getContentSize();
    setContentSize(size_);
    background_->setPosition(size_.width / 2, size_.height / 2);
    addChild(background_);

    // One zoom, taken from the widths, serves both axes. With a picture 200 wide and a content
    // 2000 wide it is 0.1, so a 600 by 400 view becomes a 60 by 40 box. A content of no width
    // gives a box of no size instead of a division by zero.
    const float zoom = content.width > 0 ? size_.width / content.width : 0;
    boxSize_ = {shown.width * zoom, shown.height * zoom};

    // The view box lies under the forts' marks, so its shade never changes a holder's colour.
    box_ = ui::DrawNode::create();
    box_->setName("viewBox");
    addChild(box_, 0);
    addMarks();
    addStatus();
    addButtons();

    // At its lowest and leftmost place; no call is registered yet, so no map moves.
    boxCentre_ = boxMin();
    drawBox();
    scheduleUpdate();
}

// The forts, each over a black copy of itself that outlines it.
void CrossWarThumbnail::addMarks() {
    // The positions are fractions of the picture, scaled here to its size. A fort skipped for its
    // type never enters marks_, so setNodeColor ignores it and mark() returns null for it.
    for (const auto& [id, at] : CrossWarDataHelper::baseNormalizedPositions()) {
        const char* shape = shapeOf(CrossWarDataHelper::fortType(id));
        if (!shape) {
            engine::log().warn("CrossWarThumbnail: fort {} has no shape for its type", id);
            continue;
        }
        const engine::Vec2 p{size_.width * at.x, size_.height * at.y};
        auto outline = engine::Sprite::createWithSpriteFrameName(shape);
        outline->setColor({0, 0, 0});
        outline->setScale(1.2f);
        outline->setPosition(p);
        addChild(outline, 1);
        auto mark = engine::Sprite::createWithSpriteFrameName(shape);
        mark->setName("mark" + std::to_string(id));
        mark->setPosition(p);
        addChild(mark, 2);
        // Only the upper copy is kept, so recolouring a fort leaves its outline black.
        marks_[id] = mark;
    }
}

void CrossWarThumbnail::addStatus() {
    auto statusBox = ui::ImageView::create("crosswarBox1.png", ui::ImageSource::Frame);
    statusBox->setName("statusBox");
    statusBox->setScale9Enabled(true);
    statusBox->setContentSize({size_.width, kStatusBoxHeight});
    statusBox->setPosition(size_.width / 2, size_.height + kStatusBoxHeight / 2);
    addChild(statusBox, 4);
    status_ = ui::Text::create("", "", 22);
    status_->setName("labStatus");
    status_->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
    status_->setTextHorizontalAlignment(engine::TextHAlign::Right);
    // Anchored at its right end, 8 units inside the strip, so a longer text grows to the left.
    status_->setAnchorPoint({1, 0.5f});
    status_->setPosition(size_.width - 8, kStatusBoxHeight / 2);
    statusBox->addChild(status_);
}

void CrossWarThumbnail::addButtons() {
    auto makeButton = [this](int n, const std::string& picture, engine::Size s, engine::Vec2 at, int text,
                             float fontSize) {
        auto b = ui::Button::create(picture, "", "", ui::ImageSource::Frame);
        b->setName("button" + std::to_string(n));
        b->setScale9Enabled(true);
        b->setContentSize(s);
        b->setPosition(at);
        b->setTitleText(TT(text).text());
        b->setTitleFontSize(fontSize);
        // The key is looked up in calls_ at the moment of the tap, so a call may be registered or
        // replaced after the buttons are made.
        const std::string key = "button" + std::to_string(n) + "Call";
        korvane::onTap(*b, [this, key] { callButton(key); }, {.clickSound = false});
        addChild(b, 5);
        buttons_[n] = b;
        return b;
    };
    // The troop list down the left side, its title turned to run along it.
    auto troops = makeButton(1, "crosswarBtn2.png", {size_.height, kSideButtonWidth},
                             {-kSideButtonWidth / 2, size_.height / 2}, kTroopListText, 18);
    // The size was given for the unturned button: its width is the picture's height, and the
    // quarter turn stands that long side upright beside the picture.
    troops->setRotation(-90);
    // With a picture 200 wide each button is 96 wide; centred at 50 and 150 they span 2 to 98 and
    // 102 to 198, leaving 4 units between them.
    const engine::Size bottom{size_.width / 2 - 4, kBottomButtonHeight};
    auto scores = makeButton(2, "crosswarBtn3.png", bottom, {size_.width / 4, -kBottomButtonHeight / 2 - 2},
                             kScoreListText, 16);
    UtilTools::btnTitleInWidth(scores, 80.0f);
    arrow_ = ui::ImageView::create(arrowPicture_, ui::ImageSource::Frame);
    arrow_->setName("arrow");
    arrow_->setScale(0.7f);
    arrow_->setPosition(bottom.width - 14, bottom.height / 2);
    scores->addChild(arrow_);
    makeButton(3, "crosswarBtn3.png", bottom, {size_.width * 3 / 4, -kBottomButtonHeight / 2 - 2}, kNewsText, 16);
}

// The lowest and leftmost centre that keeps the whole box on the picture. For a picture 200 wide
// and a box 60 wide, the centre runs from 30 here to 170 in boxMax.
engine::Vec2 CrossWarThumbnail::boxMin() const { return {boxSize_.width / 2, boxSize_.height / 2}; }

engine::Vec2 CrossWarThumbnail::boxMax() const {
    return {size_.width - boxSize_.width / 2, size_.height - boxSize_.height / 2};
}

void CrossWarThumbnail::drawBox() {
    // Without this the box of the former place would stay visible under the new one.
    box_->clear();
    const float x0 = boxCentre_.x - boxSize_.width / 2, x1 = boxCentre_.x + boxSize_.width / 2;
    const float y0 = boxCentre_.y - boxSize_.height / 2, y1 = boxCentre_.y + boxSize_.height / 2;
    box_->drawPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {255, 255, 255, 40}, 1.5f, {255, 255, 255, 230});
}

void CrossWarThumbnail::registerButtonCall(const std::string& key, std::function<void()> call) {
    calls_[key] = std::move(call);
}

void CrossWarThumbnail::callButton(const std::string& key) {
    const auto it = calls_.find(key);
    // The second test covers a key registered with an empty function, which would throw when
    // called.
    if (it != calls_.end() && it->second) it->second();
}

// The fractions run over the centre's travel from boxMin to boxMax, not over the whole picture:
// with a travel from 30 to 170, fx 0.5 puts the centre at 100. They are not clamped here, so the
// caller keeps them within 0 to 1.
void CrossWarThumbnail::setPBoxPosition(float fx, float fy) {
    const engine::Vec2 lo = boxMin(), hi = boxMax();
    boxCentre_ = {lo.x + fx * (hi.x - lo.x), lo.y + fy * (hi.y - lo.y)};
    drawBox();
}

void CrossWarThumbnail::moveBoxTo(engine::Vec2 local) {
    const engine::Vec2 lo = boxMin(), hi = boxMax();
    // std::clamp needs its upper bound not to be below the lower one. A box larger than the
    // picture would turn them round, so the inner max then pins the centre to lo.
    boxCentre_ = {std::clamp(local.x, lo.x, std::max(lo.x, hi.x)), std::clamp(local.y, lo.y, std::max(lo.y, hi.y))};
    drawBox();
    // These fractions are of the whole picture, unlike those setPBoxPosition takes: a touch at x
    // 10 is clamped to 30 and reported as 30 / 200 = 0.15.
    if (boxMoved_ && size_.width > 0 && size_.height > 0)
        boxMoved_(boxCentre_.x / size_.width, boxCentre_.y / size_.height);
}

void CrossWarThumbnail::touchMoved(engine::Vec2 local) { moveBoxTo(local); }
// The end of a touch moves the box too, so a tap without any drag still counts.
void CrossWarThumbnail::touchEnded(engine::Vec2 local) { moveBoxTo(local); }

void CrossWarThumbnail::setNodeColor(int fortId, std::optional<Colour> colour) {
    if (!colour) return;
    const auto it = marks_.find(fortId);
    if (it == marks_.end()) return;
    it->second->setColor(colour3(*colour));
}

engine::NodePtr CrossWarThumbnail::mark(int fortId) const {
    const auto it = marks_.find(fortId);
    return it == marks_.end() ? nullptr : it->second;
}

engine::NodePtr CrossWarThumbnail::button(int n) const {
    const auto it = buttons_.find(n);
    return it == buttons_.end() ? nullptr : it->second;
}

// Draws nothing itself; the status line follows at the next refresh from update.
void CrossWarThumbnail::updateRoomStatus(const proto::CrossRoomBriefProto& brief) { room_ = brief; }

void CrossWarThumbnail::setBtnArrow(bool shown) {
    arrowPicture_ = shown ? "crosswarArrow1.png" : "crosswarArrow2.png";
    arrow_->loadTexture(arrowPicture_, ui::ImageSource::Frame);
}

// The brief's times are in milliseconds and serverSeconds in seconds: a start at 90500 with the
// server at 60 floors to 90 and leaves 30 seconds to format.
std::string CrossWarThumbnail::statusText(const proto::CrossRoomBriefProto& brief, std::int64_t serverSeconds) {
    namespace RS = mdl::RoomStatus;
    int text = 0;
    std::optional<std::int64_t> until;
    switch (brief.status()) {
        case RS::NotStarted: text = txt::crosswarmap::StartsIn, until = brief.starttime(); break;
        case RS::GameStarted: text = txt::crosswarmap::InBattle, until = brief.endtime(); break;
        case RS::GameEnded:
        case RS::EnterFinish: text = txt::crosswarmap::Settling, until = brief.statusendtime(); break;
        case RS::AwardDistributed:
        case RS::AllDone: text = txt::crosswarmap::War; break;
        default: return {};
    }
    // Stays a plain 0 when the state has no end time or that time has been reached, so the count
    // never turns negative.
    engine::Value value(0);
    if (until) {
        const std::int64_t seconds = floorDiv(*until, 1000) - serverSeconds;
        if (seconds > 0) value = engine::Value(UtilTools::formatTime1(static_cast<double>(seconds)));
    }
    return TF(text, {value}).text();
}

void CrossWarThumbnail::refreshStatus() {
    if (!room_) return;
    status_->setString(statusText(*room_, Player::instance().getServerTime()));
    UtilTools::scaleInWidth(status_, kStatusWidth);
}

void CrossWarThumbnail::update(float dt) {
    sinceStatus_ += dt;
    // The first call draws at once; later ones wait until more than kStatusInterval has added up.
    if (statusDrawn_ && sinceStatus_ <= kStatusInterval) return;
    statusDrawn_ = true;
    sinceStatus_ = 0;
    refreshStatus();
}

void CrossWarThumbnail::onEnter() {
    Node::onEnter();
    // The node may enter a scene more than once; the listener is made only the first time.
    if (listener_) return;
    listener_ = engine::EventListenerTouchOneByOne::create();
    // A touch accepted below is kept from listeners further down, so dragging the box does not
    // also drag what lies beneath.
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch& t, engine::Event&) {
        if (!isVisibleInTree()) return false;
        const engine::Vec2 p = convertToNodeSpace(t.getLocation());
        // The strip and the buttons lie outside this rectangle, so touches on them are refused
        // here.
        return p.x >= 0 && p.y >= 0 && p.x <= size_.width && p.y <= size_.height;
    };
    // No bounds test is made here: a drag that began on the picture may leave it, and moveBoxTo
    // holds the box at the edge.
    listener_->onTouchMoved = [this](engine::Touch& t, engine::Event&) {
        touchMoved(convertToNodeSpace(t.getLocation()));
    };
    listener_->onTouchEnded = [this](engine::Touch& t, engine::Event&) {
        touchEnded(convertToNodeSpace(t.getLocation()));
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

}  // namespace korvane
