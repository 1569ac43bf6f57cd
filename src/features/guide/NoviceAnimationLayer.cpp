/*
 * Plays a picture story with typed text by turning the whole script into one list of timed steps
 * when the layer first enters. buildTimeline fills the list through appendTyping, whose steps call
 * back into typeCn or typeEn, depending on the language read in the constructor. The steps share
 * the page number, the labels on screen and the sound handles, so their order matters: typing
 * starts, letters arrive, typing ends, a pause follows, and the text is cleared before the next
 * line. A tap changes just the speed of that timeline, and only between the start and the end of a
 * line.
 */
#include "src/features/guide/NoviceAnimationLayer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/TextTable.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/ui/LayerManager.h"
#include "src/features/login/LoginScene.h"

namespace korvane {

namespace {

constexpr int kPerLine = 16;
constexpr float kCharStep = 35, kLineHeight = 40, kFontSize = 36;
// kEnCharWidth is a rough width per byte, used to decide a wrap before a word is typed; the widths
// kept for a line afterwards are measured from its labels.
constexpr float kCnLowest = 50, kEnLowest = 40, kEnWrap = 620, kEnCharWidth = 17;
constexpr float kTypeDelay = 0.1f, kPause = 3, kLead = 1, kTint = 0.8f;
// The backdrop is at 0 and the picture at 1, so the map covers both picture and text, and the
// dialog goes one above the map.
constexpr int kTextZ = 2, kMapZ = 3;
const char* const kTypingSound = "word_type2.mp3";

std::string pictureFile(int page) { return fmt::format("comicPage{}.png", page); }

engine::FiniteActionPtr wait(float s) { return engine::DelayTime::create(s); }
engine::FiniteActionPtr call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

}  // namespace

// Full lines start at 22.5 and the last line is centred on 320. With n = 18 there are 2 lines:
// characters 1 to 16 stand at x 57.5 to 582.5 and y 90, and the last two at x 302.5 and 337.5 and
// y 50.
std::vector<engine::Vec2> NoviceAnimationLayer::cnPositions(std::size_t n) {
    std::vector<engine::Vec2> out;
    const std::size_t lines = (n + kPerLine - 1) / kPerLine;
    // With n = 0 there are no lines; the test keeps the unsigned lines - 1 from wrapping round,
    // and the result is empty.
    const std::size_t lastCount = n - (lines == 0 ? 0 : (lines - 1) * kPerLine);
    const float lastStart = 320 - static_cast<float>(lastCount + 1) * kCharStep / 2;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t b = (i + kPerLine - 1) / kPerLine;
        const std::size_t j = i % kPerLine == 0 ? kPerLine : i % kPerLine;
        const float x = (b < lines ? 22.5f : lastStart) + kCharStep * static_cast<float>(j);
        out.push_back({x, kCnLowest + kLineHeight * static_cast<float>(lines - b)});
    }
    return out;
}

std::vector<std::string> NoviceAnimationLayer::characters(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        // The lead byte gives the length of the character. A byte that fits no lead pattern counts
        // as one character, so the loop moves on for malformed text too, and substr shortens a
        // character cut off at the end.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        out.push_back(line.substr(i, len));
        i += len;
    }
    return out;
}

// Centred if that leaves at least 150 below the picture for the text, else raised until its lower
// edge is at 150. On a screen 1136 high, a picture of 700 stands at 568, while one of 900 would
// leave 118 and goes to 600.
engine::Vec2 NoviceAnimationLayer::picturePosition(float pictureHeight, float screenHeight) {
    if (screenHeight / 2 - pictureHeight / 2 >= 150) return {320, screenHeight / 2};
    return {320, 150 + pictureHeight / 2};
}

NoviceAnimationLayer::NoviceAnimationLayer(const engine::Value&) {
    const auto& lang = UtilTools::language();
    // Any language but "en" is typed character by character in the 16-column grid.
    cn_ = lang != "en";
    const auto screen = engine::Director::instance().getVisibleSize();
    setContentSize(screen);
    auto back = engine::LayerColor::create({0, 0, 0, 255}, screen);
    back->setName("comicBackground");
    addChild(back, 0);
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch&, engine::Event&) { return true; };
    listener->onTouchEnded = [this](engine::Touch&, engine::Event&) { onTap(); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
}

std::string NoviceAnimationLayer::storyLine(int page, int line) const {
    const auto& entry = TT(kStoryText);
    const auto& pages = entry.pages();
    if (page < 1 || line < 1 || static_cast<std::size_t>(page) > pages.size() ||
        static_cast<std::size_t>(line) > pages[static_cast<std::size_t>(page) - 1].size()) {
        engine::log().warn("opening comic: text {} has no line {} on page {}", kStoryText, line, page);
        return {};
    }
    return pages[static_cast<std::size_t>(page) - 1][static_cast<std::size_t>(line) - 1];
}

void NoviceAnimationLayer::onEnter() {
    ViewBase::onEnter();
    // A second entry keeps the running timeline and its page instead of starting the story again.
    if (timeline_) return;
    page_ = 0;
    engine::Audio::instance().stopMusic();
    const auto screen = engine::Director::instance().getVisibleSize();
    picture_ = engine::Sprite::create(pictureFile(1));
    picture_->setName("comicPicture");
    picture_->setPosition(picturePosition(picture_->getContentSize().height, screen.height));
    addChild(picture_, 1);
    // The picture sprite must exist before this call, because showPage changes its texture. Page 0
    // becomes page 1, which is shown at once without the fade.
    turnPage();
    buildTimeline();
    LayerManager::removeLoading();
    auto& audio = engine::Audio::instance();
    for (const char* s : {"jingbao.mp3", "peng.mp3", "multi_peng.mp3", kTypingSound}) audio.preloadEffect(s);
    audio.preloadMusic("piantou2.mp3");
}

void NoviceAnimationLayer::onExit() {
    engine::Audio::instance().stopMusic();
    if (typing_) engine::Audio::instance().stopEffect(typing_);
    typing_ = 0;
    ViewBase::onExit();
}

void NoviceAnimationLayer::showPage(int page, bool atOnce) {
    const auto file = pictureFile(page);
    auto& cache = engine::TextureCache::instance();
    // Dropping the cached texture first makes addImage load the file anew. In the fade below, that
    // load happens when the picture is black.
    cache.removeTextureForKey(file);
    if (atOnce) {
        picture_->setTexture(cache.addImage(file));
        return;
    }
    // The fade runs on the picture, not inside the timeline, so a tap does not speed it up. It
    // takes 0.8 s down and 0.8 s up.
    picture_->runAction(engine::Sequence::create(
        engine::TintTo::create(kTint, {0, 0, 0}),
        call([this, file] { picture_->setTexture(engine::TextureCache::instance().addImage(file)); }),
        engine::TintTo::create(kTint, {255, 255, 255})));
}

void NoviceAnimationLayer::turnPage() {
    if (page_ >= kLastPage) return;
    ++page_;
    showPage(page_, page_ == 1);
}

// enWidths_ runs parallel to enLines_, so both must be emptied together; the next English word
// then opens a new line.
void NoviceAnimationLayer::clearText() {
    for (auto& l : cnLabels_) l->removeFromParent(true);
    cnLabels_.clear();
    for (auto& l : enLines_) l->removeFromParent(true);
    enLines_.clear();
    enWidths_.clear();
}

void NoviceAnimationLayer::onTap() {
    if (speedUp_ && timeline_) timeline_->setSpeed(kSpeedUp);
}

float NoviceAnimationLayer::timelineSpeed() const { return timeline_ ? timeline_->getSpeed() : 1; }

void NoviceAnimationLayer::startTyping() {
    speedUp_ = true;
    auto& audio = engine::Audio::instance();
    // The typing sound loops, so the old one is stopped before its handle is overwritten; after
    // that nothing could stop it.
    if (typing_) audio.stopEffect(typing_);
    typing_ = audio.playEffect(kTypingSound, true);
}

// Puts the speed back to 1, so a tap hurries one line and the pause after it keeps its full
// length.
void NoviceAnimationLayer::endTyping() {
    if (typing_) engine::Audio::instance().stopEffect(typing_);
    typing_ = 0;
    speedUp_ = false;
    if (timeline_) timeline_->setSpeed(1);
}

void NoviceAnimationLayer::typeCn(const std::string& ch) {
    auto label = engine::Label::createWithSystemFont(ch, kFontSize);
    addChild(label, kTextZ);
    cnLabels_.push_back(label);
    // Each new character shifts the centred last line and may push the lines above it up, so the
    // positions of all labels are computed again.
    const auto at = cnPositions(cnLabels_.size());
    for (std::size_t i = 0; i < cnLabels_.size(); ++i) cnLabels_[i]->setPosition(at[i]);
}

// The newest line stands at y 40 and older ones move up by 40: three lines are at 120, 80 and 40.
void NoviceAnimationLayer::placeEnLines() {
    const std::size_t n = enLines_.size();
    for (std::size_t i = 0; i < n; ++i)
        enLines_[i]->setPosition(320, kEnLowest + kLineHeight * static_cast<float>(n - 1 - i));
}

void NoviceAnimationLayer::startEnWord(std::size_t bytes) {
    // The break is decided for the whole word before its first letter, so a word is not split.
    // With 6 bytes (102) a line already 518 wide still takes it at exactly 620, while one of 530
    // starts a new line.
    if (enLines_.empty() || static_cast<float>(bytes) * kEnCharWidth + enWidths_.back() > kEnWrap) {
        auto line = engine::Node::create();
        line->setName("comicLine");
        addChild(line, kTextZ);
        enLines_.push_back(line);
        enWidths_.push_back(0);
        placeEnLines();
    }
}

void NoviceAnimationLayer::typeEn(const std::string& letter) {
    if (enLines_.empty()) startEnWord(letter.size());
    auto& line = enLines_.back();
    auto label = engine::Label::createWithSystemFont(letter, kFontSize);
    label->setAnchorPoint({0, 0.5f});
    line->addChild(label);
    enWidths_.back() += label->getContentSize().width;
    // Letters are anchored at their left edge and laid out from minus half the width, which keeps
    // the growing line centred on its node.
    float x = -enWidths_.back() / 2;
    for (const auto& c : line->getChildren()) {
        c->setPosition(x, 0);
        x += c->getContentSize().width;
    }
}

void NoviceAnimationLayer::appendTyping(std::vector<engine::FiniteActionPtr>& steps, int page, int line) {
    // The text is read while the timeline is built; the steps hold copies of the letters.
    const auto text = storyLine(page, line);
    steps.push_back(call([this] { startTyping(); }));
    if (cn_) {
        for (const auto& ch : characters(text)) {
            steps.push_back(wait(kTypeDelay));
            steps.push_back(call([this, ch] { typeCn(ch); }));
        }
    } else {
        // Words are cut at spaces and each gets a space after it: "Go now" becomes "Go " and "now
        // ", 7 letters and 0.7 s. An empty text still types one space.
        std::size_t start = 0;
        while (start <= text.size()) {
            const auto end = text.find(' ', start);
            const auto word = text.substr(start, end == std::string::npos ? std::string::npos : end - start) + " ";
            // The wrap test is itself a step, since the width of the current line is known only
            // once the earlier letters have been typed.
            steps.push_back(call([this, n = word.size()] { startEnWord(n); }));
            for (char c : word) {
                steps.push_back(wait(kTypeDelay));
                steps.push_back(call([this, c] { typeEn(std::string(1, c)); }));
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    steps.push_back(call([this] { endTyping(); }));
}

void NoviceAnimationLayer::alarmStart() {
    auto& audio = engine::Audio::instance();
    if (alarm_) audio.stopEffect(alarm_);
    alarm_ = audio.playEffect("jingbao.mp3", false);
    world_ = GuideWorldLayer::create(true);
    addChild(world_, kMapZ);
    world_->redFrameAction();
    world_->guideAnimation99_1();
}

void NoviceAnimationLayer::alarmDialog() {
    const auto screen = engine::Director::instance().getVisibleSize();
    auto panel = engine::Node::create();
    panel->setName("comicDialog");
    panel->setContentSize(screen);
    // Without the layout file the panel stays empty, but it is still added and kept, so the later
    // step that removes it works the same.
    if (auto window = engine::ui::LayoutReader::tryLoad("GuideNote1Node.csb")) {
        window->setName("window");
        panel->addChild(window);
        auto figure = engine::Sprite::create("novice_mystery_one.png");
        figure->setName("mystery");
        figure->setAnchorPoint({0.5f, 0});
        if (auto icon = window->getChildByName("icon")) figure->setPosition(icon->getPosition());
        window->addChild(figure, -1);
        engine::Node* textPanel = window->getChildByName("textPanel").get();
        auto name = engine::Label::createWithSystemFont("???", 30);
        name->setName("speaker");
        name->setPosition(320, 220);
        (textPanel ? textPanel : window.get())->addChild(name, 1);
        auto line = engine::Label::createWithSystemFont(storyLine(6, 1), 40);
        line->setName("speech");
        line->setAnchorPoint({0.5f, 1});
        line->setPosition(320, 176);
        // A long line wraps inside the window, clear of the speaker's figure on its left.
        line->setMaxLineWidth(380);
        line->setHorizontalAlignment(engine::TextHAlign::Center);
        window->addChild(line, 1);
    }
    addChild(panel, kMapZ + 1);
    dialog_ = panel;
}

// Clears the text of page 5 and turns to page 6 while the map still stands above them. The map
// goes 1 s later, after the picture has been swapped at 0.8 s.
void NoviceAnimationLayer::alarmEnd() {
    if (alarm_) engine::Audio::instance().stopEffect(alarm_);
    alarm_ = 0;
    if (world_) world_->removeRedFrameAction();
    clearText();
    turnPage();
}

void NoviceAnimationLayer::buildTimeline() {
    std::vector<engine::FiniteActionPtr> s;
    auto type = [&](int p, int l) { appendTyping(s, p, l); };
    auto pause = [&](float t) { s.push_back(wait(t)); };
    auto clear = [&] { s.push_back(call([this] { clearText(); })); };
    auto turn = [&] { s.push_back(call([this] { turnPage(); })); };

    s.push_back(call([] { engine::Audio::instance().playMusic("piantou1.mp3", true); }));
    // Turns add up to the seven pages: one on entry, three here, one after page 4, one in alarmEnd
    // and one after page 6.
    for (int p = 1; p <= 3; ++p) {
        pause(kLead), type(p, 1), pause(kPause), clear(), turn();
    }
    pause(kLead);
    for (int l = 1; l <= 3; ++l) type(4, l), pause(kPause), clear();
    turn();
    pause(kLead), type(5, 1), pause(kPause);
    s.push_back(call([this] { alarmStart(); }));
    pause(4);
    s.push_back(call([this] { alarmDialog(); }));
    pause(3);
    s.push_back(call([this] {
        if (dialog_) dialog_->removeFromParent(true);
        dialog_.reset();
        if (world_) world_->guideAnimation99_2();
    }));
    pause(11);
    s.push_back(call([this] { alarmEnd(); }));
    pause(kLead);
    s.push_back(call([this] {
        if (world_) world_->removeFromParent(true);
        world_.reset();
        engine::Audio::instance().stopMusic();
        engine::Audio::instance().playMusic("piantou2.mp3", true);
    }));
    pause(kLead);
    type(6, 2), pause(kPause), clear(), type(6, 3), pause(kPause), clear(), turn();
    pause(kLead);
    for (int l = 1; l <= 5; ++l) {
        type(7, l), pause(kPause);
        // The last line is left standing while the login scene fades over.
        if (l < 5) clear();
    }
    s.push_back(call([] {
        engine::log().info("opening comic: the last page is over");
        if (auto* login = dynamic_cast<LoginScene*>(LayerManager::getCurrentScene().get()))
            login->noviceFadeOutAndNewNameFadeIn();
        else engine::log().warn("opening comic: no login scene to fade over to character creation");
    }));
    // The Speed wrapper is kept in a member so that onTap and endTyping can change its rate while
    // it runs.
    timeline_ = engine::Speed::create(engine::Sequence::create(std::move(s)), 1);
    runAction(timeline_);
}

}  // namespace korvane
