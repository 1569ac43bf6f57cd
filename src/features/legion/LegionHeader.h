#pragma once
// The header block of the legion screens: the title bar and the row of page tabs under it.
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace engine::ui {
class Button;
}

namespace korvane {
class ViewBase;
}

namespace korvane::legion {

enum class TitleSound { Click, None };

// The title text on "btnTitle"'s "Text_1"; a tap on the title that ends where titleTapCloses allows runs
// `close`. Its listener replaces any other the title had.
void bindTitle(ViewBase& screen, int titleText, std::function<void()> close, TitleSound sound);

// The tabs "btnLab1", "btnLab2", ... titled with `texts` in order, each title fitted to `titleWidth` where it
// is given; a tab missing from the layout is left out.
std::vector<engine::ui::Button*> makeTabs(const ViewBase& screen, std::initializer_list<int> texts,
                                          std::optional<float> titleWidth = std::nullopt);

// Tab `n` (from 1) chosen; the tabs share one row, so each keeps the row's tab size whatever its textures are.
void chooseTab(int n, const std::vector<engine::ui::Button*>& tabs);

}  // namespace korvane::legion
