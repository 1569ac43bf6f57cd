#pragma once
// Music and sound effects on SDL2_mixer. Without an audio device the silent back end takes over
// (one log line) and every call plays nothing. Files are found through the search paths; a missing
// or unreadable file is logged once and plays nothing.
#include <cstdint>
#include <map>
#include <set>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class Audio {
public:
    using EffectHandle = std::uint64_t;  // 0: nothing plays

    static Audio& instance();
    // Opens the device once (later calls only say whether it is open). Every other call opens it on demand.
    bool init();
    void reset();  // stops everything, frees every sound and closes the device
    bool isSilent();
    std::string deviceName();  // the driver, or "" for the silent back end

    void preloadMusic(const std::string& file);
    void playMusic(const std::string& file, bool loop = true);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying();              // playing and not paused
    void setMusicVolume(float volume);  // 0 to 1
    float musicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);  // stops it first where it plays
    void unloadAllEffects();
    EffectHandle playEffect(const std::string& file, bool loop = false);
    void stopEffect(EffectHandle handle);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    bool isEffectPlaying(EffectHandle handle);
    void setEffectsVolume(float volume);  // 0 to 1, for playing and later effects
    float effectsVolume() const { return effectsVolume_; }

    ~Audio();

private:
    Audio() = default;
    std::string resolve(const std::string& file);  // full path, or "" (logged once)
    template <class Sound, class Load>
    Sound* load(std::map<std::string, Sound*>& cache, const std::string& file, Load loadFile);
    Mix_Chunk* chunk(const std::string& file);
    Mix_Music* music(const std::string& file);
    int channelOf(EffectHandle handle);
    void reportOnce(const std::string& file, const std::string& what);

    enum class State { Closed, Open, Silent } state_ = State::Closed;
    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> musics_;
    std::map<int, EffectHandle> channelHandles_;
    std::set<std::string> reported_;
    EffectHandle nextHandle_ = 1;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
};

}  // namespace engine
