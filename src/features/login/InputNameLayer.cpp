/*
 * Runs the character creation screen: the player picks one of two commanders, types or draws a
 * name, and sends both to the server. The constructor reads the name table first, since the
 * opening name is drawn from it, then wires the text field, the figures and the touch band.
 * Touches end in handleCharacterTouch, which flips isMale_ through the two show methods; these
 * draw a new name and call placeCommanders. Edits of the field keep nameIllegal_ up to date, and
 * onStart refuses to send while it is set.
 */
#include "src/features/login/InputNameLayer.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/BanWords.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/ui/animation/SkeletonAnimation.h"
#include "src/ui/LayerManager.h"
#include "src/ui/ViewHooks.h"
#include "src/ui/layout_nodes/InputNameLayer.h"
#include "src/net/requests/CharacterRequests.h"

namespace korvane {
namespace {

constexpr float kCommanderY = 550;
// The chosen commander stands at its Front position and the other at its Aside position: male 300
// with female 590, or female 340 with male 50.
constexpr float kMaleFront = 300, kMaleAside = 50, kFemaleFront = 340, kFemaleAside = 590;
constexpr float kMoveSeconds = 0.1f;
// The commanders stand 30 units above the bottom of their images; the switch band lies over everything
// else from 300 units above the bottom of the screen, 700 high.
constexpr float kFigureLift = 30;
constexpr float kBandBottom = 300, kBandHeight = 700;
constexpr int kBandZOrder = 100;
constexpr float kKeyboardLift = 400;

constexpr TextId kUnreadableFileText = txt::files::CannotReadInstallGame;

// Without its files the screen cannot be built: the player is told which one, instead of nothing.
void noticeUnreadable(const std::string& file) {
    engine::log().error("character creation: {} cannot be read; the screen is not built", file);
    LayerManager::createNotice(LayerManager::Notice(TF(kUnreadableFileText, {file})));
}

// Pairs count from 0 in the code and from 1 in the file: male, second, pair 0 gives
// "maleSecondName1".
std::string columnName(bool male, bool second, int pair) {
    return std::string(male ? "male" : "female") + (second ? "SecondName" : "FirstName") + std::to_string(pair + 1);
}

}  // namespace

// Collects the file's rows into sixteen lists, indexed by sex (0 is male), name half (1 is the
// second) and pair. Cells that are missing, empty or not strings are skipped, so the lists may
// differ in length and a list index is not a row number.
NameTable NameTable::parse(const std::string& text) {
    auto doc = engine::parseJson(text);
    if (!doc.is_object() || !doc.contains("NameConfig") || !doc["NameConfig"].is_array())
        throw std::runtime_error(" -- read NameConfig.json error --");
    NameTable table;
    for (auto& row : doc["NameConfig"]) {
        if (!row.is_object()) continue;
        for (int g = 0; g < 2; ++g)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < 4; ++k) {
                    auto it = row.find(columnName(g == 0, s == 1, k));
                    if (it != row.end() && it->is_string() && !it->get<std::string>().empty())
                        table.lists[g][s][k].push_back(it->get<std::string>());
                }
    }
    // An empty list would leave randomName nothing to draw from, so it is refused here, once, and
    // not at each draw.
    for (int g = 0; g < 2; ++g)
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 4; ++k)
                if (table.lists[g][s][k].empty())
                    throw std::runtime_error("NameConfig.json: the column " + columnName(g == 0, s == 1, k) +
                                             " is empty");
    return table;
}

// Keeps the first byte and lowers the ASCII capitals after it: "ANNA" becomes "Anna". Bytes of
// multibyte UTF-8 characters lie outside A to Z and pass unchanged.
std::string NameTable::recase(std::string part) {
    for (std::size_t i = 1; i < part.size(); ++i)
        if (part[i] >= 'A' && part[i] <= 'Z') part[i] = static_cast<char>(part[i] - 'A' + 'a');
    return part;
}

// Both halves come from the same pair of columns, so a first name from column 2 is only joined to
// a second name from column 2. draw(n) must return an index below n.
std::string NameTable::randomName(bool male, const std::function<std::size_t(std::size_t)>& draw) const {
    const int pair = static_cast<int>(draw(4));
    const auto& first = get(male, false, pair);
    const auto& second = get(male, true, pair);
    const std::string a = first[draw(first.size())];
    const std::string b = second[draw(second.size())];
    return recase(a) + recase(b);
}

std::string InputNameLayer::nameFile(const std::string& language) {
    if (language == "en") return "res/configEN/NameConfig.json";
    if (language == "tw") return "res/configTW/NameConfig.json";
    return "res/config/NameConfig.json";
}

// The try covers the base class constructor as well, so a layout error thrown while ViewBase is
// built also reaches the handler at the end.
InputNameLayer::InputNameLayer(const engine::Value&) try : ViewBase("InputNameLayer.csb") {
    onTap(nodes::InputNameLayer::btnStart, &InputNameLayer::onStart);
    onTap(nodes::InputNameLayer::btnRandom, [this] { setName(isMale_ ? getRandomMaleName() : getRandomFemaleName()); });
    if (auto title = child<engine::ui::Text>(nodes::InputNameLayer::title))
        title->setString(TT(txt::login::CreateCommander).text());
    if (auto label = child<engine::ui::Text>(nodes::InputNameLayer::Text_1))
        label->setString(TT(txt::login::Random).text());
    try {
        readNameConfig();
    } catch (const std::exception&) {
        noticeUnreadable("NameConfig.json");
        throw;
    }
    if (auto tf = field()) {
        tf->setMaxLengthEnabled(true);
        // Twelve characters for English, six for the other languages.
        tf->setMaxLength(UtilTools::language() == "en" ? 12 : 6);
        tf->setString(TT(txt::login::Commander).text());
        tf->addEventListener([this](engine::ui::TextField* f, engine::ui::TextField::EventType type) {
            using E = engine::ui::TextField::EventType;
            switch (type) {
                case E::InsertText: onNameInserted(); break;
                case E::DeleteBackward: onNameDeleted(); break;
                // The lift clears a keyboard drawn over the screen; a desktop types on its own keyboard,
                // and a lifted screen would show the login scene beneath.
                case E::AttachWithIME:
                    f->setPlaceHolder("|");
                    // lifted_ pairs each lift with one drop. Without it, losing the focus when no
                    // keyboard had been on screen would push the layer 400 units down.
                    if (!lifted_ && engine::ui::SoftKeyboard::instance().onScreen()) {
                        lifted_ = true;
                        runAction(engine::MoveBy::create(0.05f, {0, kKeyboardLift}));
                    }
                    break;
                case E::DetachWithIME:
                    f->setPlaceHolder(TT(txt::login::TapEnterName).text());
                    if (lifted_) {
                        lifted_ = false;
                        runAction(engine::MoveBy::create(0.05f, {0, -kKeyboardLift}));
                    }
                    break;
            }
        });
    }
    if (auto start = child<engine::ui::Button>(nodes::InputNameLayer::btnStart))
        start->setTitleText(TT(txt::login::Start).text());
    if (auto board = child(nodes::InputNameLayer::informationBoard)) board->setVisible(false);
    // Shared by both commander images and the band, so a gesture is judged alike wherever it
    // starts. Only the horizontal positions count, and only once the touch has ended.
    auto onSwitchTouch = [this](engine::ui::Widget* w, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::Ended)
            handleCharacterTouch(w->getTouchBeganPosition().x, w->getTouchEndPosition().x);
    };
    const std::pair<const char*, int> commanders[] = {{"imgMaleIcon", 1}, {"imgFemaleIcon", 2}};
    for (auto [image, id] : commanders) {
        auto node = child<engine::ui::Widget>(image);
        if (!node) continue;
        node->setTouchEnabled(true);
        node->addTouchEventListener(onSwitchTouch);
        addCommander(*node, id);
    }
    placeCommanders();
    // In this class setName writes the player's name into the text field; it does not set the node
    // name that child lookups use.
    setName(getRandomMaleName());
    const auto size = engine::Director::instance().getVisibleSize();
    // The band makes taps and swipes work across the full width of the screen, not just on the two
    // images.
    auto band = engine::ui::Layout::create();
    band->setName("switchBand");
    band->setSize({size.width, kBandHeight});
    band->setPosition(0, kBandBottom);
    band->setTouchEnabled(true);
    band->setSwallowTouches(true);
    band->addTouchEventListener(onSwitchTouch);
    addChild(band, kBandZOrder);
} catch (const engine::ui::LayoutError&) {
    // The members are already destroyed when this handler runs, so it may only call code that does
    // not touch the object.
    noticeUnreadable("InputNameLayer.json");
    throw;  // the screen is not built; the error goes on to the error handler
}

void InputNameLayer::addCommander(engine::Node& image, int id) {
    auto figure = SkeletonAnimation::instance().newCharacterAni(id, 1.f);
    // Leaving before the opacity is changed keeps the plain image in view when no figure could be
    // made.
    if (!figure) return;
    figure->setName(id == 1 ? "maleCommander" : "femaleCommander");
    figure->setAnimation(0, "Loop", true);
    figure->setAnchorPoint({0.5f, 0});
    const auto stand = image.getContentSize();
    // On a stand of 400 by 800 the figure is placed at (200, 30), with a box of 320 by 740.
    figure->setPosition(stand.width / 2, kFigureLift);
    // The figure's box is as large as the commander it stands for.
    figure->setContentSize({stand.width * 0.8f, stand.height - 2 * kFigureLift});
    // The image is only the commander's stand: see-through, while the figure on it stays visible.
    image.setCascadeOpacityEnabled(false);
    image.setOpacity(0);
    image.addChild(figure);
}

void InputNameLayer::readNameConfig() {
    const std::string file = nameFile(UtilTools::language());
    auto& files = engine::FileUtils::instance();
    auto text = files.getStringFromFile(file);
    // The shipped res/ folder is itself on the search path.
    if (!text) text = files.getStringFromFile(file.substr(4));
    if (!text) throw std::runtime_error(" -- read NameConfig.json error --");
    nameTable_ = NameTable::parse(*text);
}

namespace {
// Both bounds are passed as values that may be drawn: n = 4 asks for 0 to 3. n must be at least 1,
// which NameTable::parse ensures for the name lists.
std::size_t drawIndex(std::size_t n) {
    return static_cast<std::size_t>(engine::Random::uniform(0, static_cast<std::int64_t>(n) - 1));
}
}  // namespace

std::string InputNameLayer::getRandomMaleName() const { return nameTable_.randomName(true, drawIndex); }
std::string InputNameLayer::getRandomFemaleName() const { return nameTable_.randomName(false, drawIndex); }

std::shared_ptr<engine::ui::TextField> InputNameLayer::field() const {
    return child<engine::ui::TextField>(nodes::InputNameLayer::tfName);
}

std::string InputNameLayer::name() const {
    auto tf = field();
    return tf ? tf->getString() : std::string{};
}

void InputNameLayer::setName(const std::string& text) {
    if (auto tf = field()) tf->setString(text);
}

// Moves and scales both commanders to match isMale_, and is called even when the choice has not
// changed. Stopping the old actions first keeps a quick second switch from fighting a move still
// under way.
void InputNameLayer::placeCommanders() {
    auto male = child(nodes::InputNameLayer::imgMaleIcon);
    auto female = child(nodes::InputNameLayer::imgFemaleIcon);
    auto place = [](const engine::NodePtr& node, float x, bool front) {
        if (!node) return;
        node->stopAllActions();
        node->runAction(engine::MoveTo::create(kMoveSeconds, {x, kCommanderY}));
        node->runAction(engine::ScaleTo::create(kMoveSeconds, front ? 1.3f : 0.7f));
        node->setLocalZOrder(front ? 2 : 1);
    };
    place(male, isMale_ ? kMaleFront : kMaleAside, isMale_);
    place(female, isMale_ ? kFemaleAside : kFemaleFront, !isMale_);
}

// Only a real change of commander replaces the name in the field; choosing the one already in
// front keeps what the player typed.
void InputNameLayer::showMaleCharacter() {
    if (!isMale_) {
        isMale_ = true;
        setName(getRandomMaleName());
    }
    placeCommanders();
}

void InputNameLayer::showFemaleCharacter() {
    if (isMale_) {
        isMale_ = false;
        setName(getRandomFemaleName());
    }
    placeCommanders();
}

// A swipe left asks for the female commander and a swipe right for the male one; a distance of
// exactly kSwipe still counts as a tap. On a screen 640 wide, a tap ending beyond 512 picks the
// female while the male is in front, and one ending below 128 picks the male while the female is
// in front.
void InputNameLayer::handleCharacterTouch(float began, float ended) {
    const float d = ended - began;
    const float width = engine::Director::instance().getVisibleSize().width;
    bool toFemale = false, toMale = false;
    if (d < -kSwipe) {
        toFemale = isMale_;
    } else if (d > kSwipe) {
        toMale = !isMale_;
    } else {  // a tap: on the side of the commander aside
        toFemale = isMale_ && ended > width * 0.8f;
        toMale = !isMale_ && ended < width * 0.2f;
    }
    // Each flag needs the opposite value of isMale_, so at most one is set and the else below can
    // only mean the male. A gesture towards the commander already in front ends here, without a
    // sound.
    if (!toFemale && !toMale) return;
    playSoundByName("click");
    if (toFemale) showFemaleCharacter();
    else showMaleCharacter();
}

void InputNameLayer::onNameInserted() {
    const std::string text = name();
    if (text.empty()) return;
    auto [filtered, found] = banban(text);
    nameIllegal_ = found;
    // The field is rewritten only when the filter found something, so ordinary typing is left
    // alone.
    if (found) setName(filtered);
}

void InputNameLayer::onNameDeleted() {
    // The mark is lifted once no "*" is left in the field; deleting other characters does not lift
    // it.
    if (name().find('*') == std::string::npos) nameIllegal_ = false;
}

void InputNameLayer::onStart() {
    // The decision rests on the flag kept by the two edit handlers; the text is not filtered again
    // here.
    if (nameIllegal_) {
        LayerManager::createNotice({TextEntry(kRefusalText), "word", shared_from_this()});
        return;
    }
    LayerManager::showLoading();
    // Sends 1 for male and 2 for female, the same ids that addCommander uses for the figures.
    ProtoBuilder::sendC2SCreateChar(name(), isMale_ ? 1 : 2);
}

}  // namespace korvane
