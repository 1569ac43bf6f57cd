/*
 * Shows the player's name and level as a minimal main scene. The constructor creates the
 * background and two empty named labels, onEnter finds them by name and fills them from the player
 * record, and the registration function supplies the factory that shows a new instance.
 */
#include "src/app/views/GameWorld/HomeSceneStandIn.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "src/app/MyApp.h"
#include "src/model/Player.h"

namespace korvane {

HomeSceneStandIn::HomeSceneStandIn() : ViewBase("", "HomeScene") {
    setName("HomeScene");
    auto size = engine::Director::instance().getVisibleSize();
    auto bg = engine::ui::Layout::create();
    bg->setContentSize(size);
    bg->setBackgroundColor({34, 52, 40, 255});
    addChild(bg, -1);
    for (const char* name : {"labName", "labLevel"}) {
        // Index 3 is the letter after "lab": 'N' gives labName size 40 at 55% of the height, while
        // 'L' gives labLevel size 30 at 47%.
        auto label = engine::ui::Text::create("", "", name[3] == 'N' ? 40 : 30);
        label->setName(name);
        label->setPosition(size.width / 2, size.height * (name[3] == 'N' ? 0.55f : 0.47f));
        addChild(label);
    }
}

void HomeSceneStandIn::onEnter() {
    ViewBase::onEnter();
    // Read on entry, not at construction; without a player record the labels show an empty name
    // and "Lv. 0".
    const auto& info = Player::instance().charInfo;
    const std::string name = info ? info->name() : "";
    const long long level = info ? static_cast<long long>(info->lv()) : 0;
    if (auto label = std::dynamic_pointer_cast<engine::ui::Text>(getChildByName("labName"))) label->setString(name);
    if (auto label = std::dynamic_pointer_cast<engine::ui::Text>(getChildByName("labLevel")))
        label->setString(fmt::format("Lv. {}", level));
    engine::log().info("main scene: {} at level {}", name, level);
}

void registerHomeSceneStandIn() {
    if (MyApp::hasScene("HomeScene")) return;
    MyApp::registerScene("HomeScene", [](MyApp&) { std::make_shared<HomeSceneStandIn>()->showWithScene(); });
}

}  // namespace korvane
