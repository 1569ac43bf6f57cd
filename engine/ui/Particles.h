#pragma once
// Particle systems: an emitter read from a property-list file (through the value maps), simulated as one
// flat array of particles per frame and drawn as textured quads in the system's own space.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// What an effect file says. Angles in degrees (0 along +x, counter-clockwise), lengths in design units,
// colours 0..1. A "...Var" field is the half-width of the random spread about its value.
struct ParticleConfig {
    enum class Mode { Gravity, Radial };
    Mode mode = Mode::Gravity;
    std::string texture;  // empty or missing: a soft white dot
    BlendMode blend = BlendMode::Additive;
    float duration = -1;  // seconds of emission; -1 forever
    float emissionRate = 20;
    int maxParticles = 200;
    float life = 1, lifeVar = 0;
    Vec2 sourceVar;  // spread of the birth point about the emitter
    float startSize = 16, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1: keeps its start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
    // Gravity mode.
    Vec2 gravity;
    float speed = 50, speedVar = 0, angle = 90, angleVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // Radial mode: particles circle the emitter from the start radius to the end one (-1: the start one).
    float startRadius = 0, startRadiusVar = 0, endRadius = -1, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    // Missing keys keep their defaults; a key of the wrong kind is logged and keeps its default.
    static ParticleConfig fromValue(const Value& record, const std::string& source);
};

class ParticleSystem : public Widget {
public:
    struct Particle {
        Vec2 pos, dir;  // gravity: position and velocity; radial: dir.x angle (radians), dir.y radius
        float radialAccel, tangentialAccel, degreesPerSecond, deltaRadius;
        float color[4], deltaColor[4];
        float size, deltaSize, spin, deltaSpin;
        float age, life;
    };

    ParticleSystem();
    // The effect file through the search paths; a missing or broken file logs one line and gives a small
    // soft glow. `duration` overrides the file's (-1: forever).
    static std::shared_ptr<ParticleSystem> create(const std::string& name, std::optional<float> duration = {});
    static std::shared_ptr<ParticleSystem> createWithConfig(const ParticleConfig& config, std::string name = {});
    const std::string& getSystemName() const { return name_; }
    const ParticleConfig& config() const { return config_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    void setLife(float seconds) { config_.life = seconds, config_.lifeVar = 0; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void setFinishedCallback(std::function<void(ParticleSystem*)> cb) { finished_ = std::move(cb); }
    // The spread draws from a generator of the system's own, so a seed repeats an effect exactly.
    void setSeed(std::uint64_t seed) { rng_ = seed ? seed : 1; }
    // The simulation step alone (what update() runs before its finish check).
    void simulate(float dt);

    void update(float dt) override;
    void onEnter() override;
    void draw(VisitState& state, const Mat4& transform, Color4B color) override;
    NodePtr createCloneInstance() const override { return std::make_shared<ParticleSystem>(); }
    void copyProperties(const Node& from) override;

private:
    float spread(float value, float var);
    void emit();
    void loadTexture();
    std::string name_;
    ParticleConfig config_;
    TexturePtr texture_;
    float elapsed_ = 0, carry_ = 0;
    bool active_ = true, autoRemove_ = false;
    std::uint64_t rng_ = 0x9e3779b97f4a7c15ull;
    std::vector<Particle> particles_;
    std::function<void(ParticleSystem*)> finished_;
};

// A soft round white dot (the texture of effects without one of their own).
TexturePtr softDotTexture();

}  // namespace engine::ui
