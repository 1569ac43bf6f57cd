/*
 * Sets up the title bar and page tabs that legion screens share. A screen calls bindTitle and
 * makeTabs while it is being built, keeps the returned buttons, and passes them to chooseTab at
 * each page change. The buttons are plain pointers that stay owned by the layout, so they must not
 * outlive the screen.
 */
#include "src/features/legion/LegionHeader.h"

#include <string>

#include "engine/render/Types.h"
#include "engine/ui/Widgets.h"
#include "src/core/app/TextTable.h"
#include "src/core/app/ViewHelpers.h"
#include "src/ui/ViewBase.h"
#include "src/ui/ViewNodes.h"
#include "src/ui/ViewsHelper.h"

namespace korvane::legion {
namespace {

namespace ui = engine::ui;

constexpr engine::Size kTabSize{150, 56};

}  // namespace

void bindTitle(ViewBase& screen, int titleText, std::function<void()> close, TitleSound sound) {
    auto title = screen.child<ui::Widget>("btnTitle");
    if (!title) return;
    viewnodes::setText(viewnodes::under<ui::Text>(*title, "Text_1"), TT(titleText).text());
    // The closure is moved into the listener, which outlives this call.
    title->addTouchEventListener([close = std::move(close), sound](ui::Widget* w, ui::TouchEventType t) {
        if (t != ui::TouchEventType::Ended) return;
        if (sound == TitleSound::Click) UtilTools::playSoundByName("click");
        if (titleTapCloses(*w)) close();
    });
}

std::vector<ui::Button*> makeTabs(const ViewBase& screen, std::initializer_list<int> texts,
                                  std::optional<float> titleWidth) {
    std::vector<ui::Button*> tabs;
    int k = 0;
    // The counter advances for a missing button too, so each text stays with its own number:
    // without "btnLab2" the third text still goes to "btnLab3".
    for (int text : texts)
        if (auto b = screen.child<ui::Button>("btnLab" + std::to_string(++k))) {
            b->setTitleText(TT(text).text());
            if (titleWidth) UtilTools::btnTitleInWidth(b, *titleWidth);
            tabs.push_back(b.get());
        }
    return tabs;
}

void chooseTab(int n, const std::vector<ui::Button*>& tabs) { ViewsHelper::chooseTab(n, tabs, kTabSize); }

}  // namespace korvane::legion
