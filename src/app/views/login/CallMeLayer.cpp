/*
 * Shows four language buttons and passes the pick on. A button name goes through choiceOf to
 * become a setting value, GameSettings stores it, noticeOf picks the message to show, and the
 * layer then removes itself. Closing by a touch outside the box stores nothing.
 */
#include "src/app/views/login/CallMeLayer.h"

#include <array>
#include <utility>

#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "src/app/TextTable.h"
#include "src/app/views/LayerManager.h"
#include "src/config/GameSettings.h"

namespace korvane::settings {
namespace {

// Button name first, stored value second: "jianti" stores "cn".
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kChoices{{
    {"auto", "auto"}, {"jianti", "cn"}, {"fanti", "tw"}, {"yingyu", "en"}}};

}  // namespace

CallMeLayer::CallMeLayer(const engine::Value&) : ViewClass("CallMeLayer") {
    if (auto button = child<engine::ui::Button>("auto")) button->setTitleText(TT(1108));
    bindButtons();
    // A touch that ends outside the box closes without a choice; the box itself swallows its touches.
    if (auto outside = child<engine::ui::Widget>("Panel_1"))
        outside->addTouchEventListener([this](engine::ui::Widget*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::Ended) close();
        });
}

std::string_view CallMeLayer::choiceOf(std::string_view button) {
    for (auto& [name, value] : kChoices)
        if (name == button) return value;
    // An unknown name gives an empty view, which onButton takes as "not a language button" and
    // ignores.
    return {};
}

std::string CallMeLayer::noticeOf(std::string_view choice) {
    if (choice == "auto") return TT(9622).text();
    auto found = SpecialLanguageDict.find(choice);
    // A language with no entry, or an empty one, falls back to text 9622.
    return found != SpecialLanguageDict.end() && !found->second.empty() ? found->second.front() : TT(9622).text();
}

void CallMeLayer::onButton(const std::string& name) {
    const auto choice = choiceOf(name);
    if (choice.empty()) return;
    GameSettings::setLocaleLanguage(std::string(choice));
    LayerManager::createNotice({noticeOf(choice)});
    close();
}

void CallMeLayer::close() { removeFromParent(); }

}  // namespace korvane::settings
