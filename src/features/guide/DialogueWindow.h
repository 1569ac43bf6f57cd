#pragma once
// The dialogue window that the screen guides' secretary talk and the stories' talks share: a layout laid over
// the whole overlay with one paragraph of text, the speaker's name on its plate, and the voice marks, pulsing
// pictures and turning ring it plays once shown. Each talk adds its own speaker figure.
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace korvane {

struct DialogueWindow {
    static constexpr float kTextTop = 260, kTextCentreY = 130;

    engine::NodePtr window;
    std::shared_ptr<engine::Label> label;  // "dialogText"
};

// Adds `layout` to `overlay` at its origin (an empty node, with an error line under `what`, when the layout does
// not load): the ring enlarged, the text panel and the voice marks above the rest, and the text label made.
DialogueWindow loadDialogueWindow(engine::Node& overlay, const std::string& layout, std::string_view what);

// Sets the talk's text; a tall text keeps its top edge and grows downward.
void setDialogueText(engine::Label& label, const std::string& text);

// The speaker's name "roleName" on the window, made on first need, and the plate behind it sized to the text.
std::shared_ptr<engine::Label> showSpeakerName(engine::Node& window, const std::string& name);

// Starts the window's moving parts; a part the layout lacks is passed over.
void playDialogueWindow(engine::Node& window);

}  // namespace korvane
