/*
 * Builds and animates the dialogue window laid over another node. loadDialogueWindow comes first
 * and returns the window with its text label; setDialogueText then fills and places that label,
 * showSpeakerName adds a name with a plate behind it, and playDialogueWindow starts the looping
 * motions. Parts are looked up by name and skipped when the layout lacks them.
 */
#include "src/features/guide/DialogueWindow.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutReader.h"
#include "src/core/app/ColorConfig.h"
#include "src/ui/ViewsHelper.h"

namespace korvane {
namespace {

// Fades to first, then to second, each taking the given seconds, so one round lasts twice that.
std::shared_ptr<engine::Action> pulse(std::uint8_t first, std::uint8_t second, float each) {
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(each, first), engine::FadeTo::create(each, second)));
}

// Made on first need beside the label; a window without a name shows no plate.
void fitNamePlate(engine::Node& window, const engine::Node& name) {
    auto plate = window.getChildByName("roleNamePlate");
    if (!plate) {
        plate = engine::Scale9Sprite::create("guideNoteBox.png", engine::Rect{{20, 20}, {150, 40}});
        plate->setName("roleNamePlate");
        window.addChild(plate, name.getLocalZOrder() - 1);
    }
    plate->setPosition(name.getPosition());
    // The plate is 48 wider than the name but at least 160: a name 100 wide gets 160, one 200 wide
    // gets 248.
    plate->setContentSize({std::max(name.getContentSize().width + 48, 160.0f), 46});
}

}  // namespace

DialogueWindow loadDialogueWindow(engine::Node& overlay, const std::string& layout, std::string_view what) {
    DialogueWindow d;
    try {
        d.window = engine::ui::LayoutReader::load(layout);
    } catch (const std::exception& e) {
        engine::log().error("{}: {}", what, e.what());
        // An empty node stands in for a failed layout, so callers still get a window and a label
        // to write to.
        d.window = engine::Node::create();
    }
    d.window->setAnchorPoint({0, 0});
    d.window->setPosition(0, 0);
    overlay.addChild(d.window);
    if (auto cycle = d.window->findChildByName("cycle")) cycle->setScale(1.5f);
    if (auto panel = d.window->findChildByName("textPanel")) panel->setLocalZOrder(10);
    if (auto voice = d.window->findChildByName("voiceGraph")) voice->setLocalZOrder(11);

    d.label = engine::Label::createWithSystemFont("", 24, {}, engine::TextHAlign::Center);
    // Centred on x 320, a full line runs from 30 to 610.
    d.label->setMaxLineWidth(580);
    d.label->setName("dialogText");
    d.label->setAnchorPoint({0.5f, 0.5f});
    d.label->setPosition(320, DialogueWindow::kTextCentreY);
    d.window->addChild(d.label, 10);
    return d;
}

// The text must be set before the height is read. Text up to kTextTop high is centred on
// kTextCentreY; taller text has its top edge held at kTextTop, so its first lines stay in place
// and the excess runs out below: 20 too high puts the lower edge at -20.
void setDialogueText(engine::Label& label, const std::string& text) {
    label.setString(text);
    const float height = label.getContentSize().height;
    label.setPositionY(height <= DialogueWindow::kTextTop ? DialogueWindow::kTextCentreY
                                                          : DialogueWindow::kTextTop - height / 2);
}

std::shared_ptr<engine::Label> showSpeakerName(engine::Node& window, const std::string& name) {
    auto label = std::dynamic_pointer_cast<engine::Label>(window.findChildByName("roleName"));
    // A roleName found in the window keeps its own font, colour and place; those below apply only
    // to a label made here.
    if (!label) {
        label = engine::Label::createWithSystemFont("", 28);
        label->setName("roleName");
        label->setTextColor({CLR::GOLDEN.r, CLR::GOLDEN.g, CLR::GOLDEN.b, 255});
        label->setPosition(320, 278);
        window.addChild(label, 200);
    }
    label->setString(name);
    // Comes after setString because the plate's width follows the name's.
    fitNamePlate(window, *label);
    return label;
}

// Meant to be called once per window, since each call starts another set of endless actions.
void playDialogueWindow(engine::Node& window) {
    if (auto voice = window.findChildByName("voiceGraph")) {
        std::vector<std::string> frames;
        for (int i = 1; i <= 8; ++i) frames.push_back("guide_voice" + std::to_string(i) + ".png");
        voice->runAction(ViewsHelper::createAnimate(frames, 0.1f, 2147483647u));
    }
    // pic1 dims while pic2 brightens and the other way round, 2 seconds each way.
    if (auto one = window.findChildByName("pic1")) one->runAction(pulse(50, 255, 2));
    if (auto two = window.findChildByName("pic2")) two->runAction(pulse(255, 50, 2));
    // Half a turn per second, so a full turn takes 2 seconds.
    if (auto cycle = window.findChildByName("cycle"))
        cycle->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 180)));
}

}  // namespace korvane
