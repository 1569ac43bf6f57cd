#pragma once
// The little helper's menu: four pages of six goals and the super castle entry on its main page. Picking a goal
// starts that goal's chain and closes the menu; a tap on the dimmed surroundings closes it. It keeps nothing
// between openings and always opens on the main page.
#include <array>
#include <string>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class PopupLittleHelper : public ViewClass<> {
public:
    enum Page_State : int { MAIN_PAGE = 1, DEVELOP_PAGE, POWER_PAGE, FEELBORED_PAGE, COOL_PAGE };
    static constexpr int kButtons = 6;
    static constexpr float kTitleWidth = 100;

    explicit PopupLittleHelper(const engine::Value& args = {});

    void changeStateTo(int page);
    int page() const { return page_; }

    // The button titles of a page, text ids in button order (0: the button is hidden).
    static const std::array<int, kButtons>& wordsTable(int page);
    // The goal a goal page's button starts (1-based button); 0 for none.
    static int destinationOf(int page, int button);

protected:
    // The page's button of that number (1 to kButtons) was tapped.
    void choose(int button);

private:
    void startGoal(int destination);
    void superCastle();

    int page_ = MAIN_PAGE;
};

}  // namespace korvane
