/*
 * Drives the process-wide Audio object through SDL's dummy driver, with small WAV files that the
 * fixture writes into a temporary search path. Starting an effect gives a handle for asking about
 * or stopping that one sound, and 0 means nothing plays; music is controlled without a handle. The
 * last test makes opening the device fail and expects the same calls to play nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::Audio;

namespace {

// A mono 16-bit PCM WAV file with a tone of the given length.
std::string wav(double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    // The RIFF size counts the bytes after this field: 36 of header and two per sample. Three
    // seconds give 66150 samples, so 132300 data bytes and 132336 here.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    // The 16-byte format block holds 1 for PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    // Going through int16_t keeps the negative half of the wave as two's complement; converting a
    // negative double straight to an unsigned type is undefined.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.05))));
    return out;
}

class AudioTest : public ::testing::Test {
protected:
    // Audio outlives each test, so it is reset on both sides; TearDown runs before the members
    // below are destroyed.
    void SetUp() override {
        audio.reset();
        // Three seconds leave the unlooped sounds still playing when the checks run.
        res.write("click.wav", wav(3));
        res.write("music.wav", wav(3));
        res.write("broken.wav", "RIFF nonsense");
        engine::FileUtils::instance().setSearchPaths({res.str()});
    }
    void TearDown() override { audio.reset(); }

    platformtest::WritableDir writable;
    testsupport::TempDir res;
    Audio& audio = Audio::instance();
};

}  // namespace

TEST_F(AudioTest, EffectsPlayStopByHandleAndUnload) {
    ASSERT_TRUE(audio.init());  // tests run with the dummy driver
    EXPECT_EQ(audio.deviceName(), "dummy");
    audio.preloadEffect("click.wav");
    auto first = audio.playEffect("click.wav");
    auto second = audio.playEffect("click.wav", /*loop=*/true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio.isEffectPlaying(first));

    audio.stopEffect(first);
    EXPECT_FALSE(audio.isEffectPlaying(first));
    EXPECT_TRUE(audio.isEffectPlaying(second));

    // A stale handle does not stop what its channel plays next.
    auto third = audio.playEffect("click.wav");
    audio.stopEffect(first);
    EXPECT_TRUE(audio.isEffectPlaying(third));

    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(second));
    EXPECT_FALSE(audio.isEffectPlaying(third));

    auto playing = audio.playEffect("click.wav");
    audio.unloadEffect("click.wav");  // stops the channel before the sound is freed
    EXPECT_FALSE(audio.isEffectPlaying(playing));
    EXPECT_NE(audio.playEffect("click.wav"), 0u);  // loaded again on demand
    audio.unloadAllEffects();
}

TEST_F(AudioTest, MusicPlaysPausesResumesAndStops) {
    audio.preloadMusic("music.wav");
    audio.playMusic("music.wav", /*loop=*/true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.setMusicVolume(1.7f);
    // Volumes are clamped to the range 0 to 1: 1.7 becomes 1 and -1 becomes 0.
    EXPECT_EQ(audio.musicVolume(), 1.0f);
    audio.setEffectsVolume(-1.0f);
    EXPECT_EQ(audio.effectsVolume(), 0.0f);
    audio.setEffectsVolume(0.25f);
    EXPECT_EQ(audio.effectsVolume(), 0.25f);
}

TEST_F(AudioTest, MissingOrBrokenFilesAreLoggedOnceAndPlayNothing) {
    engine::LogCapture cap;
    // Three rounds, yet one log line per file: a repeated failure is not reported again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("nope.wav"), 0u);
        EXPECT_EQ(audio.playEffect("broken.wav"), 0u);
        audio.playMusic("nope.mp3");
    }
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(cap.count("sound \"nope.wav\": file not found"), 1u);
    EXPECT_EQ(cap.count("sound \"broken.wav\""), 1u);
    EXPECT_EQ(cap.count("sound \"nope.mp3\": file not found"), 1u);
}

TEST_F(AudioTest, WithoutADeviceTheSilentBackEndPlaysNothing) {
    // Must be set before init(): SDL refuses an unknown driver name, so no device opens.
    platformtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    engine::LogCapture cap;
    EXPECT_FALSE(audio.init());
    EXPECT_TRUE(cap.contains("no audio device"));
    EXPECT_TRUE(audio.isSilent());
    EXPECT_EQ(audio.deviceName(), "");
    EXPECT_EQ(audio.playEffect("click.wav"), 0u);
    audio.playMusic("music.wav");
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.stopAllEffects();
    audio.unloadEffect("click.wav");
    // The calls made after the failed init() add no further report.
    EXPECT_EQ(cap.count("no audio device"), 1u);
}
