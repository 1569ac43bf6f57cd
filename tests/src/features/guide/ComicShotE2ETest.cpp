// The opening comic after a real device login of a new account against the test server: the server answers
// the login with no character, the client opens character creation and the comic over it, and the comic's
// alarm scene (the staged world map with the enemy cities) is drawn headless.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <set>

#include "tests/e2e/DeviceLogin.h"
#include "engine/render/SdlRenderer.h"
#include "src/features/guide/GuideWorldLayer.h"
#include "src/features/guide/NoviceAnimationLayer.h"
#include "support/Screenshot.h"

namespace {

using korvane::LayerManager;
using korvane::NoviceAnimationLayer;

class ComicShotE2ETest : public e2etest::DeviceLoginTest {};

TEST_F(ComicShotE2ETest, TheAlarmSceneShowsTheStagedMapWithEnemyCities) {
    const auto renderer = useHeadlessRenderer();
    ASSERT_NE(renderer, nullptr);
    start();
    ASSERT_TRUE(frames(listIn));
    loginScene()->onStart();
    ASSERT_TRUE(frames([] { return LayerManager::live("NoviceAnimationLayer") != nullptr; }));
    EXPECT_NE(LayerManager::live("InputNameLayer"), nullptr);  // beneath the comic
    auto comic = std::dynamic_pointer_cast<NoviceAnimationLayer>(LayerManager::live("NoviceAnimationLayer"));
    ASSERT_NE(comic, nullptr);
    // The first page with its line typed out.
    seconds(1.2f);
    comic->onTap();
    seconds(1.0f);
    ASSERT_FALSE(comic->enLines().empty());
    EXPECT_FALSE(testsupport::shootFrame(*renderer, "novice_comic_page1.png", [] {
                     engine::Director::instance().step(1.0f / 60);
                 }).empty());
    // The pages before the alarm, in half-second steps: every step draws the page in software, and the
    // comic runs on actions, which place their parts by time whatever the step.
    for (int i = 0; i < 240 && !comic->worldMap(); ++i) engine::Director::instance().step(0.5f);
    ASSERT_NE(comic->worldMap(), nullptr);
    seconds(3.5f);  // the enemy cities pop up
    auto map = comic->worldMap();
    ASSERT_TRUE(map->lineids.has_value());
    EXPECT_FALSE(map->lineids->empty());
    EXPECT_GT(map->mapBackground->shownTiles(), 0u);
    EXPECT_EQ(map->curTileX, 73);

    const std::string file = testsupport::shootFrame(*renderer, "novice_comic_alarm.png",
                                                     [] { engine::Director::instance().step(1.0f / 60); });
    ASSERT_FALSE(file.empty());
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::set<std::uint32_t> colours;
    const auto* pixels = static_cast<const std::uint32_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; y += 7)
        for (int x = 0; x < rgba->w; x += 7) colours.insert(pixels[y * (rgba->pitch / 4) + x]);
    EXPECT_GT(colours.size(), 50u);  // not blank
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);

    // The mysterious figure's line, in its window: wrapped inside the screen and clear of the figure.
    seconds(1.0f);
    auto speech = comic->findChildByName("speech");
    ASSERT_NE(speech, nullptr);
    const auto box = speech->getBoundingBox();
    EXPECT_GE(box.minX(), 120);
    EXPECT_LE(box.maxX(), 560);
    EXPECT_FALSE(testsupport::shootFrame(*renderer, "novice_comic_dialog.png", [] {
                     engine::Director::instance().step(1.0f / 60);
                 }).empty());
}

}  // namespace
