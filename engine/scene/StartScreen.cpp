/*
 * Builds the start scene in one call: a named view node as large as the visible area holds the
 * background, emblem, title and logo, and the caller gets the scene back, not yet running.
 */
#include "engine/scene/StartScreen.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine {

std::shared_ptr<Scene> makeStartScene() {
    auto scene = Scene::create();
    Size v = Director::instance().getVisibleSize();
    auto view = Node::create();
    view->setName(kStartViewName);
    view->setContentSize(v);
    scene->addChild(view, 0);

    // At z -1 the background lies under the view's other children, which sit at 1.
    auto bg = LayerColor::create({24, 32, 56, 255}, v);
    bg->setName("background");
    view->addChild(bg, -1);

    auto emblem = Sprite::create(kStartEmblemImage, {256, 256});
    emblem->setName("emblem");
    // A fraction of the size read above, so a later change of the visible area does not move it.
    emblem->setPosition(v.width / 2, v.height * 0.62f);
    view->addChild(emblem, 1);

    auto title = Label::createWithSystemFont("Korvane", 64, {}, TextHAlign::Center);
    title->setName("title");
    title->setTextColor({255, 214, 90, 255});
    title->enableOutline({60, 30, 0, 255}, 3);
    title->setPosition(v.width / 2, v.height * 0.38f);
    view->addChild(title, 1);

    auto logo = Sprite::create(kStartLogoImage, {320, 120});
    logo->setName("logo");
    logo->setPosition(v.width / 2, v.height * 0.2f);
    view->addChild(logo, 1);
    return scene;
}

}  // namespace engine
