#pragma once
// The chapter menu over a mission path: the chapter's title, its star boxes, a bottom bar with stars and
// energy (main line) or the entries left and their purchase (venture chapters), and the way back.
#include <nlohmann/json.hpp>

#include "engine/core/Value.h"
#include "src/ui/ViewBase.h"
#include "src/core/event/Subscriptions.h"

namespace korvane {

class SelectMissionMenu : public ViewClass<ViewBase> {
public:
    explicit SelectMissionMenu(const engine::Value& args);
    explicit SelectMissionMenu(const nlohmann::json& chapterData);

    const nlohmann::json& chapterData() const { return data_; }
    void refreshBoxes();
    void refreshBottomBar();
    // Box 1 to 3: whether it glows (its stars are reached and it is not claimed yet).
    bool boxGlows(int box) const;

    void onEnter() override;
    void onExit() override;

protected:
    void buyEntries();
    // The rewards window of the chapter's box 1 to 3, unless one is open.
    void openBoxRewards(int box);

private:
    void reRead();
    void setUp();

    nlohmann::json data_;
    int chapterId_ = 0;
    Subscriptions events_;
};

}  // namespace korvane
