#pragma once
// The opening comic a new account sees before naming its character: seven pictures, story lines typed out
// under them, and an alarm scene on the staged world map in the middle. It plays by itself; a tap while a
// line is typed runs the rest ten times faster. At its end the login scene fades over to character creation.
// It is one timed sequence under a Speed action; its story is the page list of text kStoryText.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Action.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/TextIds.h"
#include "src/ui/ViewBase.h"

namespace korvane {

class GuideWorldLayer;

class NoviceAnimationLayer : public ViewBase {
public:
    static constexpr TextId kStoryText = txt::rich::OpeningComicPages;
    static constexpr int kLastPage = 7;
    static constexpr float kSpeedUp = 10;

    // Where the typed characters of a "cn"/"tw" line stand with n of them typed, in typing order.
    static std::vector<engine::Vec2> cnPositions(std::size_t n);
    // The characters (not bytes) of a UTF-8 line.
    static std::vector<std::string> characters(const std::string& line);
    // Where the picture stands for a picture of that height on a screen of that height.
    static engine::Vec2 picturePosition(float pictureHeight, float screenHeight);

    explicit NoviceAnimationLayer(const engine::Value& args = {});
    void onEnter() override;
    void onExit() override;

    // The story line l (from 1) of page p (from 1); empty when the text has no such line.
    std::string storyLine(int page, int line) const;
    void turnPage();
    void clearText();
    // A touch that ends on the comic.
    void onTap();

    int page() const { return page_; }
    bool speedUp() const { return speedUp_; }
    float timelineSpeed() const;
    std::size_t typedLabels() const { return cnLabels_.size(); }
    const std::vector<std::shared_ptr<engine::Label>>& cnLabels() const { return cnLabels_; }
    const std::vector<engine::NodePtr>& enLines() const { return enLines_; }
    const std::shared_ptr<GuideWorldLayer>& worldMap() const { return world_; }
    const std::shared_ptr<engine::Sprite>& picture() const { return picture_; }

    // Appends the typing of line l of page p to the timeline steps.
    void appendTyping(std::vector<engine::FiniteActionPtr>& steps, int page, int line);

private:
    void buildTimeline();
    void startTyping();
    void endTyping();
    void typeCn(const std::string& ch);
    void startEnWord(std::size_t bytes);
    void typeEn(const std::string& letter);
    void placeEnLines();
    void showPage(int page, bool atOnce);
    void alarmStart();
    void alarmDialog();
    void alarmEnd();

    bool cn_ = true;
    int page_ = 0;
    bool speedUp_ = false;
    std::shared_ptr<engine::Sprite> picture_;
    std::vector<std::shared_ptr<engine::Label>> cnLabels_;
    std::vector<engine::NodePtr> enLines_;
    std::vector<float> enWidths_;
    std::shared_ptr<engine::Speed> timeline_;
    std::shared_ptr<GuideWorldLayer> world_;
    engine::NodePtr dialog_;
    engine::Audio::EffectHandle typing_{};
    engine::Audio::EffectHandle alarm_{};
};

}  // namespace korvane
