/*
 * Turns a tap on a language button into a stored setting, a notice and a closed popup. Each
 * button's name is looked up in kChoices once, when the taps are wired, and the value found goes
 * through chooseLanguage to GameSettings and noticeOf. onChangeLanguage is a separate path: it
 * puts up a confirm box and leaves the whole switch to that box's callback.
 */
#include "src/features/login/CallMeLayer.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/Global.h"
#include "src/core/app/GlobalHelpers.h"
#include "src/core/app/MyApp.h"
#include "src/core/app/TextIds.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/UtilToolsRules.h"
#include "src/ui/LayerManager.h"
#include "src/ui/dialogs/MessageBox.h"
#include "src/core/config/GameSettings.h"
#include "src/ui/layout_nodes/CallMeLayer.h"

namespace korvane::settings {
namespace {

// Button name first, stored value second: "jianti" gives "cn". The views point at string literals,
// so a value from choiceOf stays valid in the tap callbacks that keep it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kChoices{
    {{"auto", "auto"}, {"jianti", "cn"}, {"fanti", "tw"}, {"yingyu", "en"}}};

}  // namespace

CallMeLayer::CallMeLayer(const engine::Value&) : ViewClass("CallMeLayer") {
    if (auto button = child<engine::ui::Button>(nodes::CallMeLayer::n_auto))
        button->setTitleText(TT(txt::common::Auto));
    for (NodeName node : {nodes::CallMeLayer::n_auto, nodes::CallMeLayer::jianti, nodes::CallMeLayer::fanti,
                          nodes::CallMeLayer::yingyu})
        onTap(node, [this, choice = choiceOf(node.name)] { chooseLanguage(choice); });
    // A touch that ends outside the box closes without a choice; the box itself swallows its touches.
    onTap(nodes::CallMeLayer::Panel_1, &CallMeLayer::close, {.clickSound = false});
}

std::string_view CallMeLayer::choiceOf(std::string_view button) {
    for (auto& [name, value] : kChoices)
        if (name == button) return value;
    return {};
}

std::string CallMeLayer::noticeOf(std::string_view choice) {
    if (choice == "auto") return TT(txt::common::NextStartLanguageFollows).text();
    // The first entry of the language's list is the notice; an unlisted language or an empty list
    // falls back to the general text.
    auto found = SpecialLanguageDict.find(choice);
    return found != SpecialLanguageDict.end() && !found->second.empty()
               ? found->second.front()
               : TT(txt::common::NextStartLanguageFollows).text();
}

void CallMeLayer::chooseLanguage(std::string_view choice) {
    // A button without an entry in kChoices gives an empty value: nothing is stored and the popup
    // stays open.
    if (choice.empty()) return;
    GameSettings::setLocaleLanguage(std::string(choice));
    LayerManager::createNotice({noticeOf(choice)});
    close();
}

std::shared_ptr<engine::Node> CallMeLayer::onChangeLanguage(const std::string& language) {
    if (language != "cn" && language != "tw" && language != "en") {
        engine::log().warn("language switch: \"{}\" is not a text language", language);
        return nullptr;
    }
    // The owner has to be found while the popup is still attached, so before close() below.
    // Grandparent comes first, then parent, then the current scene; with none of them the box is
    // returned unattached.
    engine::NodePtr owner;
    if (auto* parent = getParent())
        owner = parent->getParent() ? parent->getParent()->shared_from_this() : parent->shared_from_this();
    if (!owner) owner = LayerManager::getCurrentScene();
    MessageBox::Params params;
    params.str = TT(txt::common::NextStartLanguageFollows).text();
    params.btnVisible = true;
    // The box outlives this popup: its call holds nothing of it.
    params.sureCall = [language] {
        TextTables::load(language);
        GameSettings::setLocaleLanguage(language);
        OnGameRest();
        // Read again after OnGameRest; a player with no stored value gets true.
        Global.guildMailRemind = engine::UserDefault::instance().getBoolForKey(
            _KK(std::string(UtilTools::DefaultKey::GUILDMAILREMIND)), true);
        (app() ? app() : MyApp::create())->enterScene("HomeScene");
    };
    auto box = MessageBox::create(std::move(params));
    if (owner) owner->addChild(box);
    close();
    return box;
}

void CallMeLayer::close() { removeFromParent(); }

}  // namespace korvane::settings
