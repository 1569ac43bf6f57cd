#include "engine/platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
constexpr int kChannels = 32;

int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

Audio& Audio::instance() {
    log();  // the logger must outlive the audio, which may log while closing
    static Audio audio;
    return audio;
}

Audio::~Audio() { reset(); }

namespace {

// ALSA writes its own lines to stderr while SDL looks for a device, a dozen of them where there is no sound
// card. They go to our log at debug level instead; SDL's answer says what matters.
void alsaToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log().debug("ALSA {}:{} {}: {}{}", file ? file : "?", line, function ? function : "?", text,
                err ? " (" + std::to_string(err) + ")" : std::string());
}

void quietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    // SDL opens the same library later and shares this handler; without ALSA there is nothing to quiet.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsaToLog);
    // The handle stays open so the handler stays in place.
}

// SDL's audio subsystem kept up after a device could not be opened: quitting it waits for SDL's ALSA device
// watcher, which looks every 100 ms, and at start-up that wait held the first frame back; it goes at reset.
bool silentSubsystemUp = false;

}  // namespace

bool Audio::init() {
    if (state_ != State::Closed) return state_ == State::Open;
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log().info("no audio device ({}); sound is off", SDL_GetError());
        state_ = State::Silent;
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log().info("no audio device ({}); sound is off", Mix_GetError());
        Mix_Quit();
        silentSubsystemUp = true;
        state_ = State::Silent;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_VolumeMusic(mixVolume(musicVolume_));
    driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown";
    state_ = State::Open;
    return true;
}

void Audio::reset() {
    if (state_ == State::Open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
        for (auto& [name, m] : musics_) Mix_FreeMusic(m);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (silentSubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    silentSubsystemUp = false;
    chunks_.clear();
    musics_.clear();
    channelHandles_.clear();
    reported_.clear();
    driver_.clear();
    state_ = State::Closed;
    musicVolume_ = effectsVolume_ = 1.0f;
}

bool Audio::isSilent() { return !init(); }

std::string Audio::deviceName() { return init() ? driver_ : std::string(); }

void Audio::reportOnce(const std::string& file, const std::string& what) {
    if (reported_.insert(file).second) log().warn("sound \"{}\": {}; it plays nothing", file, what);
}

std::string Audio::resolve(const std::string& file) {
    std::string full = FileUtils::instance().fullPathForFilename(file);
    if (full.empty()) reportOnce(file, "file not found");
    return full;
}

template <class Sound, class Load>
Sound* Audio::load(std::map<std::string, Sound*>& cache, const std::string& file, Load loadFile) {
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string full = resolve(file);
    if (full.empty() || !init()) return nullptr;
    Sound* sound = loadFile(full.c_str());
    if (!sound) {
        reportOnce(file, Mix_GetError());
        return nullptr;
    }
    cache.emplace(file, sound);
    return sound;
}

Mix_Chunk* Audio::chunk(const std::string& file) {
    return load(chunks_, file, [](const char* path) { return Mix_LoadWAV(path); });
}

Mix_Music* Audio::music(const std::string& file) { return load(musics_, file, Mix_LoadMUS); }

void Audio::preloadMusic(const std::string& file) { music(file); }

void Audio::playMusic(const std::string& file, bool loop) {
    Mix_Music* m = music(file);
    if (!m) return;
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) log().warn("cannot play music \"{}\": {}", file, Mix_GetError());
}

void Audio::stopMusic() {
    if (state_ == State::Open) Mix_HaltMusic();
}

void Audio::pauseMusic() {
    if (state_ == State::Open) Mix_PauseMusic();
}

void Audio::resumeMusic() {
    if (state_ == State::Open) Mix_ResumeMusic();
}

bool Audio::isMusicPlaying() { return state_ == State::Open && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void Audio::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (state_ == State::Open) Mix_VolumeMusic(mixVolume(musicVolume_));
}

void Audio::preloadEffect(const std::string& file) { chunk(file); }

void Audio::unloadEffect(const std::string& file) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return;
    // A chunk must not be freed while a channel still mixes it.
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void Audio::unloadAllEffects() {
    if (state_ == State::Open) Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
    chunks_.clear();
}

Audio::EffectHandle Audio::playEffect(const std::string& file, bool loop) {
    Mix_Chunk* c = chunk(file);
    if (!c) return 0;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) {
        log().debug("sound \"{}\" not played: {}", file, Mix_GetError());
        return 0;
    }
    Mix_Volume(ch, mixVolume(effectsVolume_));
    EffectHandle h = nextHandle_++;
    channelHandles_[ch] = h;
    return h;
}

// A handle names one playing of an effect; once its channel plays something else it names nothing.
int Audio::channelOf(EffectHandle handle) {
    if (state_ != State::Open || handle == 0) return -1;
    for (auto& [ch, h] : channelHandles_)
        if (h == handle) return Mix_Playing(ch) ? ch : -1;
    return -1;
}

void Audio::stopEffect(EffectHandle handle) {
    if (int ch = channelOf(handle); ch >= 0) Mix_HaltChannel(ch);
}

void Audio::stopAllEffects() {
    if (state_ == State::Open) Mix_HaltChannel(-1);
}

void Audio::pauseAllEffects() {
    if (state_ == State::Open) Mix_Pause(-1);
}

void Audio::resumeAllEffects() {
    if (state_ == State::Open) Mix_Resume(-1);
}

bool Audio::isEffectPlaying(EffectHandle handle) { return channelOf(handle) >= 0; }

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (state_ == State::Open) Mix_Volume(-1, mixVolume(effectsVolume_));
}

}  // namespace engine
