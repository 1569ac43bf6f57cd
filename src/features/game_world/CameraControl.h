#pragma once
// The zoomable scroll view shared by the base and the outside views: zoom steps on the scroll view's
// content, and the two-finger pinch that drives them.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "src/features/game_world/BaseRules.h"

namespace korvane::game_world {

// One zoom step: the content and the zoomed layers take scale s, the offset follows the camera. False
// when the step was dropped at a limit.
bool applyZoom(ZoomCamera& camera, engine::ui::ScrollView& scroll, const std::vector<engine::Node*>& layers, float s);

// The pinch of a view: fingers' midpoint (in `content`'s space) is the zoom centre; the first move after new
// touches only records the distance. When the fingers lift the view's touches come back (`restore`). It
// listens before the scene graph, since the scroll view and the plots swallow their touches. Ignored while
// `view` is hidden.
std::shared_ptr<engine::EventListenerTouchAllAtOnce> addPinch(engine::Node& view, engine::Node& content,
                                                              ZoomCamera& camera, std::function<void(float)> zoom,
                                                              std::function<void()> restore);
// A pinch that gives the scroll view and the view's buttons (`setButtons`) their touches back when it ends.
std::shared_ptr<engine::EventListenerTouchAllAtOnce> addPinch(engine::Node& view, engine::ui::ScrollView& scroll,
                                                              engine::Node& content, ZoomCamera& camera,
                                                              std::function<void(float)> zoom,
                                                              std::function<void(bool)> setButtons);
void removePinch(std::shared_ptr<engine::EventListenerTouchAllAtOnce>& listener);

// The name-tag touch layer: every touch shows the tags, its end shows them by the "name" setting; a second
// finger calls `startPinch`; `moved`, when given, runs on every move. Touches go on to the view beneath.
void addNameTouchLayer(engine::Node& view, std::function<void(bool)> showNames, std::function<void()> startPinch,
                       std::function<void()> moved = nullptr);
// The same where a pinch's start takes the touches from the scroll view and the view's buttons.
void addNameTouchLayer(engine::Node& view, std::function<void(bool)> showNames, engine::ui::ScrollView& scroll,
                       std::function<void(bool)> setButtons, std::function<void()> moved = nullptr);
bool namesSetting();

}  // namespace korvane::game_world
