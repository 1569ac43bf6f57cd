// The chapter stories on the guide node: the opening story (poster, talks, then the story-chapter window) and
// the closing story (talks), and the cinematics a talk row can stand for.
#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Action.h"
#include "engine/scene/Sprite.h"
#include "src/core/app/ViewLang.h"
#include "src/features/game_world/GameWorldLayer.h"
#include "src/features/guide/GuideManager.h"
#include "src/features/guide/GuideView.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/features/story/StoryDialog.h"
#include "src/ui/LayerManager.h"
#include "src/features/dominion/DominionWar.h"
#include "src/ui/ViewsHelper.h"
#include "src/core/model/Player.h"
#include "src/core/data/GConfig.h"
#include "src/net/requests/CharacterRequests.h"

namespace korvane {
namespace {

// The cast gives null both when nothing is live under that name and when the layer is of another
// type, so the helpers below test the result before they use it.
std::shared_ptr<GameWorldLayer> gameWorldStoryChapter() {
    return std::dynamic_pointer_cast<GameWorldLayer>(LayerManager::live("GameWorldLayer"));
}

std::shared_ptr<GuideWorldLayer> showStagedMap() {
    auto world = gameWorldStoryChapter();
    if (!world) {
        engine::log().warn("story: no game world for the staged map");
        return nullptr;
    }
    // A null here means the same to callers as a missing game world: there is no map to play on.
    // showPredefineAnimation turns it into a length of 0 seconds.
    return std::dynamic_pointer_cast<GuideWorldLayer>(world->showGuideWorldLayer());
}

void removeStagedMap() {
    if (auto world = gameWorldStoryChapter()) world->removeGuideWorldLayer();
}

void exitGuideStoryChapter() {
    if (const auto& manager = guideManager()) manager->exitGuide();
}

// "101|102|103" -> the ids in order; a piece that is no number makes the whole list unusable.
std::optional<std::vector<std::int64_t>> parseOrder(const std::string& text) {
    std::vector<std::int64_t> ids;
    std::size_t from = 0;
    // The bound takes in text.size() itself so that an empty last piece is still looked at. "101|"
    // gives 101, then from is 4 with size 4, the piece is empty and the list is refused; an empty
    // text fails the same way. After a good last piece, from is size + 1 and the loop ends.
    while (from <= text.size()) {
        const std::size_t bar = std::min(text.find('|', from), text.size());
        const std::string_view piece(text.data() + from, bar - from);
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
        // from_chars stops at the first character that does not fit, so "10x" parses as 10 with
        // end short of the piece; comparing end with the piece's end refuses it. It skips no
        // blanks either, so "101| 102" is refused too.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        ids.push_back(id);
        from = bar + 1;
    }
    return ids;
}

}  // namespace

// An empty string means the chapter has no title picture, and makePoster then shows the plate
// without a word on it.
std::string GuideView::chapterTitlePicture(int chapterId) {
    switch (chapterId) {
        case 1: return ViewLang::getTex("storyChapterTitle1st.png");
        case 2: return ViewLang::getTex("storyChapterTitle2nd.png");
        case 3: return ViewLang::getTex("storyChapterTitle3rd.png");
        default: return {};
    }
}

// All or nothing: the row, the field and each talk id are checked before anything is shown, so a
// story cannot stop halfway on a bad id. Callers answer nullopt with abandonStory.
std::optional<std::vector<std::int64_t>> GuideView::storyTalks(int chapterId, bool start) {
    const char* field = start ? "storyTalkOrderStart" : "storyTalkOrderEnd";
    const auto* row = GConfig::getConfig("StoryChapterConfig").byKey(chapterId);
    if (!row) {
        engine::log().error("story: chapter {} has no StoryChapterConfig row", chapterId);
        return std::nullopt;
    }
    const auto at = row->find(field);
    // A missing field and one that is not a string end the same way as a list that does not parse.
    auto ids = at != row->end() && at->is_string() ? parseOrder(at->get<std::string>()) : std::nullopt;
    if (!ids) {
        engine::log().error("story: chapter {} has no usable {}", chapterId, field);
        return std::nullopt;
    }
    // The check asks the dialogue's own talkRow, which reads the same snapshot of the table that
    // the dialogue uses when it plays the talk.
    for (auto id : *ids)
        if (!GuideDialogLayer::talkRow(id)) {
            engine::log().error("story: talk {} of chapter {} has no StoryTalkConfig row", id, chapterId);
            return std::nullopt;
        }
    return ids;
}

// Plays the list one dialogue at a time: each dialogue's callback calls this again with the next
// index. With two ids, index 0 and 1 each make a dialogue, and the call with index 2 runs done. An
// empty list runs done at once.
void GuideView::playTalks(std::shared_ptr<std::vector<std::int64_t>> ids, std::size_t index,
                          std::function<void()> done) {
    if (index >= ids->size()) {
        if (done) done();
        return;
    }
    auto dialog = GuideDialogLayer::create((*ids)[index]);
    // The callback is stored in a child of this view, so a strong pointer would make a cycle. If
    // the view is gone when the dialogue ends, the chain stops there and done is not run.
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    // The id list is shared by all the callbacks, while done is copied on at each step because the
    // lambda's captures are const.
    dialog->setTouchCallback([self, ids, index, done = std::move(done)] {
        if (auto view = self.lock()) view->playTalks(ids, index + 1, done);
    });
    addChild(dialog);
}

// Without a row id, create starts with the male commander and no text; the role and the text set
// here replace both. An empty then is allowed, as the dialogue tests its callback before the call.
void GuideView::secretaryTalk(const std::string& text, std::function<void()> then) {
    auto dialog = GuideDialogLayer::create();
    dialog->setRole(GuideDialogLayer::kSecretary);
    dialog->setDialogString(text);
    dialog->setTouchCallback(std::move(then));
    addChild(dialog);
}

// Ends a story that cannot be shown. No talk-finished message is sent on this path, and an opening
// story's endCall is dropped.
void GuideView::abandonStory(int chapterId, bool opening) {
    engine::log().error("story: the {} story of chapter {} does not play", opening ? "opening" : "closing", chapterId);
    // Leaving the parent may release the last owner, so keep holds the view until the method
    // returns.
    auto keep = shared_from_this();
    removeFromParent();
    exitGuideStoryChapter();
    // The opening story's window would have let the start-up popups go on.
    if (opening) LayerManager::popChainResume();
}

// ---- the opening story --------------------------------------------------------------------------------------

void GuideView::showNewChapterStory(int chapterId, std::function<void()> endCall) {
    // The talks are resolved before the poster is built, so a bad table leads to abandonStory
    // without a poster flashing up or the music being paused. After that the order is poster,
    // talks, endOpeningStory, each started by the callback of the one before.
    auto talks = storyTalks(chapterId, true);
    if (!talks) {
        abandonStory(chapterId, true);
        return;
    }
    auto ids = std::make_shared<std::vector<std::int64_t>>(std::move(*talks));
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    makePoster(chapterId, [self, ids, chapterId, endCall = std::move(endCall)] {
        if (auto view = self.lock())
            view->playTalks(ids, 0, [self, chapterId, endCall] {
                if (auto v = self.lock()) v->endOpeningStory(chapterId, endCall);
            });
    });
}

// Builds the poster enlarged or reduced by kPosterScale, then runs one sequence on it: sound, zoom
// to full size, title fade-in, hold, fade-out, clean-up and then.
void GuideView::makePoster(int chapterId, std::function<void()> then) {
    const auto screen = ViewsHelper::screenSize();
    auto poster = engine::ui::Layout::create();
    poster->setName("chapterPoster");
    poster->setContentSize(screen);
    // The final FadeOut runs on the poster alone; cascading carries its opacity down to the
    // background, the plate and the title.
    poster->setCascadeOpacityEnabled(true);
    poster->setAnchorPoint({0.5f, 0.5f});
    poster->setPosition(screen.width / 2, screen.height / 2);
    poster->setScale(kPosterScale);
    auto background = engine::Sprite::create("showStoryChapter.png");
    background->setName("posterBackground");
    const auto picture = background->getContentSize();
    // The larger ratio makes the picture cover the screen, with the excess running over the edges.
    // For a 640x960 screen and a 640x1136 picture the ratios are 1 and about 0.85, so the scale is
    // 1. An empty picture would divide by zero and is left unscaled.
    if (picture.width > 0 && picture.height > 0)
        background->setScale(std::max(screen.width / picture.width, screen.height / picture.height));
    background->setPosition(screen.width / 2, screen.height / 2);
    poster->addChild(background);
    const engine::Vec2 titleAt{screen.width / 2, screen.height / 2 + 200};
    auto titleBackground = engine::Sprite::createWithSpriteFrameName("storyChapterTitleBackground.png");
    titleBackground->setName("titleBackground");
    titleBackground->setPosition(titleAt.x, titleAt.y - 30);
    titleBackground->setOpacity(0);
    poster->addChild(titleBackground, 1);
    engine::NodePtr title;
    if (const auto picture = chapterTitlePicture(chapterId); !picture.empty()) {
        title = engine::Sprite::createWithSpriteFrameName(picture);
        title->setName("chapterTitle");
        title->setPosition(titleAt.x, titleAt.y - 30);
        // The title word fills its plate.
        const auto word = title->getContentSize(), plate = titleBackground->getContentSize();
        // The smaller ratio keeps the word within 80% of the plate's width and 70% of its height.
        // On a 400x100 plate a 200x50 word gets min(320/200, 70/50) = 1.4.
        if (word.width > 0 && word.height > 0)
            title->setScale(std::min(plate.width * 0.8f / word.width, plate.height * 0.7f / word.height));
        title->setOpacity(0);
        poster->addChild(title, 2);
    }
    poster_ = poster;
    posterVisible_ = true;
    addChild(poster, 1);
    // Paired with resumeMusic in the sequence's last step.
    engine::Audio::instance().pauseMusic();

    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    std::vector<engine::FiniteActionPtr> steps;
    // Other effects are stopped before the poster's sound starts, and its id is kept so that the
    // last step can cut off just this one.
    steps.push_back(engine::CallFunc::create([self] {
        auto& audio = engine::Audio::instance();
        audio.stopAllEffects();
        if (auto view = self.lock()) view->posterSound_ = audio.playEffect("zhangjie.mp3", false);
    }));
    steps.push_back(engine::ScaleTo::create(kPosterZoomSeconds, 1));
    // Chapter 2's talks play on the staged world map, which comes up under the poster.
    if (chapterId == 2) steps.push_back(engine::CallFunc::create([] { showStagedMap(); }));
    std::weak_ptr<engine::Node> background2 = titleBackground, title2 = title;
    // The fades run on the two sprites themselves, so the sequence does not wait for their 2
    // seconds; they overlap the hold that follows.
    steps.push_back(engine::CallFunc::create([background2, title2] {
        if (auto b = background2.lock()) b->runAction(engine::FadeIn::create(2));
        if (auto t = title2.lock()) t->runAction(engine::FadeIn::create(2));
    }));
    steps.push_back(engine::DelayTime::create(kPosterHoldSeconds));
    steps.push_back(engine::FadeOut::create(kPosterFadeSeconds));
    // Puts back what the poster changed (music, posterVisible_, the sound, the node) before then
    // runs, so that the first talk starts with the poster gone.
    steps.push_back(engine::CallFunc::create([self, then = std::move(then)] {
        auto view = self.lock();
        if (!view) return;
        engine::Audio::instance().resumeMusic();
        view->posterVisible_ = false;
        if (view->posterSound_) engine::Audio::instance().stopEffect(view->posterSound_);
        view->posterSound_ = 0;
        // Moving the pointer out empties poster_, so the view does not go on holding a node that
        // has left the screen.
        if (auto p = std::move(view->poster_)) p->removeFromParent();
        if (then) then();
    }));
    poster->runAction(engine::Sequence::create(std::move(steps)));
}

// Reports the opening story as 1, where endClosingStory sends 2, then takes down the map and the
// view before the quest window opens.
void GuideView::endOpeningStory(int chapterId, std::function<void()> endCall) {
    ProtoBuilder::sendC2SGuideChapterTalkFinished(chapterId, 1);
    removeStagedMap();
    auto keep = shared_from_this();
    removeFromParent();
    const auto& info = Player::instance().charInfo;
    // The window opens only when the player has story quests to list. endCall hangs on that
    // window's exit, so it runs when the player closes the window and not when the talks end.
    if (info && info->has_storyquests() && info->storyquests().quests_size() > 0) {
        if (auto window = LayerManager::createModal("StoryTaskLayer")) {
            if (endCall) window->pushExitCall(endCall);
        } else {
            engine::log().warn("story: the story-chapter window did not open");
        }
    }
    exitGuideStoryChapter();
}

// ---- the closing story --------------------------------------------------------------------------------------

void GuideView::showChapterFinishedStory(int chapterId) {
    // A closing story has no poster: its talks start straight away, and their end leads to
    // endClosingStory.
    auto talks = storyTalks(chapterId, false);
    if (!talks) {
        abandonStory(chapterId, false);
        return;
    }
    auto ids = std::make_shared<std::vector<std::int64_t>>(std::move(*talks));
    auto self = std::weak_ptr<GuideView>(std::static_pointer_cast<GuideView>(shared_from_this()));
    playTalks(ids, 0, [self, chapterId] {
        if (auto view = self.lock()) view->endClosingStory(chapterId);
    });
}

void GuideView::endClosingStory(int chapterId) {
    ProtoBuilder::sendC2SGuideChapterTalkFinished(chapterId, 2);
    // Cinematic kDominionCinematic creates this layer and leaves it up after its time, so the end
    // of the story takes it down. The staged map of the other cinematics goes with
    // removeStagedMap.
    if (LayerManager::isShowing("DominionWar") || LayerManager::live("DominionWar"))
        LayerManager::removeLayer("DominionWar");
    removeStagedMap();
    auto keep = shared_from_this();
    removeFromParent();
    exitGuideStoryChapter();
}

// ---- cinematics -----------------------------------------------------------------------------------------------

float GuideView::showPredefineAnimation(int id) {
    // Starts the cinematic and returns its length in seconds, which the calling dialogue uses as
    // its own lifetime. With 0 the dialogue ends after its short touch delay, so the story goes on
    // without the cinematic.
    if (id == kDominionCinematic) {
        auto map = LayerManager::createLayer("DominionWar", nullptr, engine::Value(true));
        if (auto* host = dynamic_cast<DominionWar*>(map.get())) return static_cast<float>(host->runGuideAnimation108());
        engine::log().warn("story: the dominion map plays no cinematic here");
        // Even without the host layer the nominal length is returned, so the dialogue keeps its
        // usual time.
        return kDominionCinematicSeconds;
    }
    auto map = showStagedMap();
    if (!map) return 0;
    const auto seconds = map->runCinematic(std::to_string(id));
    if (!seconds) engine::log().warn("story: no cinematic {}", id);
    return seconds.value_or(0);
}

}  // namespace korvane
