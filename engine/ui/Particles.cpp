/*
 * Simulates and draws 2D particle emitters configured from value-map files. A config is read once,
 * with bad entries logged and replaced by defaults, and create hands it to a new system together
 * with a texture. From then on each update ages and moves the live particles, emits new ones while
 * the system is active, and, once it is inactive and empty, fires the finish callback and may
 * detach the node. Emission stores per-second rates in each particle, so simulation only adds rate
 * times dt. Drawing turns the surviving particles into quads through the node's matrix, so they
 * follow the node when it moves.
 */
#include "engine/ui/Particles.h"

#include <SDL.h>

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ValueMap.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FramePacing.h"

namespace engine::ui {
namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.f;

// Adding 0.5 rounds to nearest, so 0.5 gives 128. The clamp comes first because converting an
// out-of-range float to an integer is undefined.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Each reader leaves its output untouched when the key is absent, so the caller's initial value
// serves as the default. Both members are references: the value and the source name must outlive
// the reader.
class ParticleReader {
public:
    ParticleReader(const Value& r, const std::string& source) : r_(r), source_(source) {}
    void number(const char* key, float& out) const {
        if (!r_.has(key)) return;
        const Value& v = r_[key];
        if (v.isNumber()) out = static_cast<float>(v.asReal());
        else bad(key, "a number");
    }
    // Goes through float, so fractions are cut towards zero (7.9 becomes 7) and integers are exact
    // only up to 2^24. On a missing or wrong entry the old value makes the round trip.
    void whole(const char* key, int& out) const {
        float f = static_cast<float>(out);
        number(key, f);
        out = static_cast<int>(f);
    }
    void text(const char* key, std::string& out) const {
        if (!r_.has(key)) return;
        if (r_[key].isText()) out = r_[key].asText();
        else bad(key, "a text");
    }
    // A three-entry list writes only the first three components, so alpha keeps its default.
    void colour(const char* key, float (&out)[4]) const {
        if (!r_.has(key)) return;
        const Value& v = r_[key];
        if (!v.isList() || (v.size() != 3 && v.size() != 4)) return bad(key, "a list of 3 or 4 numbers");
        for (std::size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i].asReal(out[i]));
    }
    void vec(const char* key, Vec2& out) const {
        if (!r_.has(key)) return;
        const Value& v = r_[key];
        if (!v.isList() || v.size() != 2) return bad(key, "a list of 2 numbers");
        out = {static_cast<float>(v[0].asReal()), static_cast<float>(v[1].asReal())};
    }

private:
    void bad(const char* key, const char* want) const {
        log().warn("particles {}: \"{}\" is not {}; its default stays", source_, key, want);
    }
    const Value& r_;
    const std::string& source_;
};

}  // namespace

// Keys not asked for here are ignored without a warning. An absent or empty mode or blend keeps
// the default silently, while an unrecognised one is logged.
ParticleConfig ParticleConfig::fromValue(const Value& v, const std::string& source) {
    ParticleConfig c;
    ParticleReader r(v, source);
    std::string mode, blend;
    r.text("mode", mode);
    if (mode == "radial") c.mode = Mode::Radial;
    else if (!mode.empty() && mode != "gravity")
        log().warn("particles {}: unknown mode \"{}\"; gravity is used", source, mode);
    r.text("texture", c.texture);
    r.text("blend", blend);
    if (blend == "alpha") c.blend = BlendMode::Alpha;
    else if (!blend.empty() && blend != "additive")
        log().warn("particles {}: unknown blend \"{}\"; additive is used", source, blend);
    r.number("duration", c.duration);
    r.number("emissionRate", c.emissionRate);
    r.whole("maxParticles", c.maxParticles);
    r.number("life", c.life);
    r.number("lifeVar", c.lifeVar);
    r.vec("sourceVar", c.sourceVar);
    r.number("startSize", c.startSize);
    r.number("startSizeVar", c.startSizeVar);
    r.number("endSize", c.endSize);
    r.number("endSizeVar", c.endSizeVar);
    r.number("startSpin", c.startSpin);
    r.number("startSpinVar", c.startSpinVar);
    r.number("endSpin", c.endSpin);
    r.number("endSpinVar", c.endSpinVar);
    r.colour("startColor", c.startColor);
    r.colour("startColorVar", c.startColorVar);
    r.colour("endColor", c.endColor);
    r.colour("endColorVar", c.endColorVar);
    r.vec("gravity", c.gravity);
    r.number("speed", c.speed);
    r.number("speedVar", c.speedVar);
    r.number("angle", c.angle);
    r.number("angleVar", c.angleVar);
    r.number("radialAccel", c.radialAccel);
    r.number("radialAccelVar", c.radialAccelVar);
    r.number("tangentialAccel", c.tangentialAccel);
    r.number("tangentialAccelVar", c.tangentialAccelVar);
    r.number("startRadius", c.startRadius);
    r.number("startRadiusVar", c.startRadiusVar);
    r.number("endRadius", c.endRadius);
    r.number("endRadiusVar", c.endRadiusVar);
    r.number("rotatePerSecond", c.rotatePerSecond);
    r.number("rotatePerSecondVar", c.rotatePerSecondVar);
    // The count is later cast to an unsigned size for reserving and for the cap, so a negative
    // must not get through. A negative rate would likewise drive the emission carry below zero.
    c.maxParticles = std::clamp(c.maxParticles, 0, 10000);
    c.life = std::max(c.life, 0.f);
    c.emissionRate = std::max(c.emissionRate, 0.f);
    return c;
}

// Built on first use and then shared through the texture cache. Returns null if SDL cannot create
// the surface.
TexturePtr softDotTexture() {
    static const std::string key = "<particle soft dot>";
    auto& cache = TextureCache::instance();
    if (auto t = cache.getTextureForKey(key)) return t;
    constexpr int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres are mapped to -1..1, so the dot is symmetric about the middle of the
            // image. Alpha is the square of one minus the distance: about 232 at the four central
            // pixels, and 0 from the inscribed circle out to the corners.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            // Rows are stepped by pitch because SDL may pad them beyond 4 * n bytes.
            std::uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * a * 255);
        }
    auto t = std::make_shared<Texture>(s, key);
    cache.addTexture(key, t);
    return t;
}

ParticleSystem::ParticleSystem() { setContentSize({0, 0}); }

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& name, std::optional<float> duration) {
    ParticleConfig config;
    if (!FileUtils::instance().isFileExist(name)) {
        log().warn("particles: {} is missing; a soft glow stands in", name);
        config.startSize = 24, config.endSize = 8, config.life = 0.8f, config.speed = 30, config.angleVar = 180;
        config.startColor[0] = 1, config.startColor[1] = 0.8f, config.startColor[2] = 0.4f;
    } else {
        config = ParticleConfig::fromValue(readValueMapFile(name), name);
    }
    if (duration) config.duration = *duration;
    return createWithConfig(config, name);
}

// The config is taken as it is, without the clamping done in fromValue, so maxParticles must
// already be non-negative here.
std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, std::string name) {
    auto p = std::make_shared<ParticleSystem>();
    p->name_ = std::move(name);
    p->config_ = config;
    p->particles_.reserve(static_cast<std::size_t>(config.maxParticles));
    p->loadTexture();
    return p;
}

void ParticleSystem::loadTexture() {
    texture_ = config_.texture.empty() ? nullptr : TextureCache::instance().addImage(config_.texture);
    // Covers both an unnamed texture and one that failed to load.
    if (!texture_) texture_ = softDotTexture();
}

void ParticleSystem::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

// Live particles vanish at once. The random state is not rewound, so a restarted effect does not
// repeat its previous run.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    carry_ = 0;
    particles_.clear();
}

// Only emission ends; live particles play out, and update reports the finish once none are left.
void ParticleSystem::stopSystem() { active_ = false; }

// Picks a value evenly from value - var up to value + var: 10 with var 4 and unit 0.75 gives 12.
// The state must never be zero, as shifts and xors would keep it there. A zero var draws no
// number, so changing which variances are zero shifts all later picks.
float ParticleSystem::spread(float value, float var) {
    if (var == 0) return value;
    // xorshift64*: cheap and repeatable per system.
    rng_ ^= rng_ >> 12, rng_ ^= rng_ << 25, rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits, which a float holds exactly, so unit cannot round up to 1.
    const auto bits = static_cast<std::uint32_t>((rng_ * 0x2545F4914F6CDD1Dull) >> 40);
    const float unit = static_cast<float>(bits) / static_cast<float>(1u << 24);  // [0, 1)
    return value + var * (unit * 2 - 1);
}

void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    Particle p{};
    // Chosen first and kept above zero because every rate below divides by it. A component going
    // from 1 to 0 over a life of 2 changes by -0.5 per second.
    p.life = std::max(0.001f, spread(c.life, c.lifeVar));
    p.pos = {spread(0, c.sourceVar.x), spread(0, c.sourceVar.y)};
    for (int i = 0; i < 4; ++i) {
        float start = std::clamp(spread(c.startColor[i], c.startColorVar[i]), 0.f, 1.f);
        float end = std::clamp(spread(c.endColor[i], c.endColorVar[i]), 0.f, 1.f);
        p.color[i] = start;
        p.deltaColor[i] = (end - start) / p.life;
    }
    p.size = std::max(0.f, spread(c.startSize, c.startSizeVar));
    // A negative endSize means the size stays constant; a negative endRadius does the same for the
    // radius below.
    p.deltaSize = c.endSize < 0 ? 0 : (std::max(0.f, spread(c.endSize, c.endSizeVar)) - p.size) / p.life;
    p.spin = spread(c.startSpin, c.startSpinVar);
    p.deltaSpin = (spread(c.endSpin, c.endSpinVar) - p.spin) / p.life;
    const float angle = spread(c.angle, c.angleVar) * kRadians;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = spread(c.speed, c.speedVar);
        p.dir = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = spread(c.radialAccel, c.radialAccelVar);
        p.tangentialAccel = spread(c.tangentialAccel, c.tangentialAccelVar);
    } else {
        const float start = spread(c.startRadius, c.startRadiusVar);
        const float end = c.endRadius < 0 ? start : spread(c.endRadius, c.endRadiusVar);
        // In radial mode dir is not a velocity: x holds the angle in radians and y the radius.
        // Despite its name, degreesPerSecond holds radians per second after the conversion.
        p.dir = {angle, start};
        p.deltaRadius = (end - start) / p.life;
        p.degreesPerSecond = spread(c.rotatePerSecond, c.rotatePerSecondVar) * kRadians;
        p.pos = p.pos + Vec2(std::cos(angle) * start, std::sin(angle) * start);
    }
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    const ParticleConfig& c = config_;
    // Ageing and removal in one pass: the last particle fills the hole of a dead one.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The index does not advance, so the particle moved into this slot is aged in the same
            // pass. Removal therefore changes the drawing order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.mode == ParticleConfig::Mode::Gravity) {
            Vec2 radial;
            const float len = p.pos.length();
            // Near the origin there is no usable direction, and dividing by the length would blow
            // up.
            if (len > 0.0001f) radial = p.pos / len;
            const Vec2 tangential(-radial.y, radial.x);
            p.dir += (c.gravity + radial * p.radialAccel + tangential * p.tangentialAccel) * dt;
            p.pos += p.dir * dt;
        } else {
            p.dir.x += p.degreesPerSecond * dt;
            p.dir.y += p.deltaRadius * dt;
            p.pos = {std::cos(p.dir.x) * p.dir.y, std::sin(p.dir.x) * p.dir.y};
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.deltaColor[k] * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        ++i;
    }
    if (!active_) return;
    elapsed_ += dt;
    // The fraction is carried between frames: a rate of 50 with dt 0.05 gives 2.5, so two are
    // emitted and 0.5 waits. Emission follows the ageing pass, so new particles first move in the
    // next step.
    carry_ += c.emissionRate * dt;
    const auto cap = static_cast<std::size_t>(c.maxParticles);
    // Whole particles due now; those beyond the cap are dropped, not looped over (a huge rate or a long
    // frame costs no more than a full system).
    const float due = std::floor(carry_);
    carry_ -= due;
    // The inner min keeps the unsigned subtraction from wrapping.
    const std::size_t room = cap - std::min(cap, particles_.size());
    for (std::size_t n = std::min(room, static_cast<std::size_t>(std::min(due, 1e6f))); n > 0; --n) emit();
    // Tested after emission, so even a duration of 0 emits for one step. A negative duration never
    // expires.
    if (c.duration >= 0 && elapsed_ >= c.duration) active_ = false;
}

void ParticleSystem::update(float dt) {
    // An emitter that never stops drifts ambiently; a burst is followed until its last particle dies.
    if (active_ || !particles_.empty()) noteMotion(this, active_ && config_.duration < 0);
    simulate(dt);
    if (!active_ && particles_.empty() && (finished_ || autoRemove_)) {
        // Holds the node alive, since the callback or removeFromParent may drop the last other
        // reference. The callback is taken out before it is called, so it fires once and may
        // install a successor.
        auto self = shared_from_this();
        auto cb = std::move(finished_);
        finished_ = nullptr;
        if (cb) cb(this);
        if (autoRemove_) removeFromParent();
    }
}

void ParticleSystem::draw(VisitState& st, const Mat4& m, Color4B color) {
    if (!st.renderer || particles_.empty()) return;
    const float opacity = static_cast<float>(color.a) / 255.f;
    // The matrix's x and y axes without its translation, which only the centre needs.
    const Vec2 ex(m.m[0], m.m[1]), ey(m.m[4], m.m[5]);
    for (const Particle& p : particles_) {
        const float half = p.size / 2;
        if (half <= 0) continue;
        // The spin is negated, so positive values turn against the mathematical direction in the
        // node's axes. With no spin, an identity matrix and size 10, u is (5, 0) and v is (0, 5).
        const float a = -p.spin * kRadians, cs = std::cos(a) * half, sn = std::sin(a) * half;
        const Vec2 centre = m.transform2(p.pos);
        // The corners' offsets, turned by the spin, then through the node's matrix.
        const Vec2 u = ex * cs + ey * sn, v = ex * -sn + ey * cs;
        Quad q;
        q.pos[0] = centre - u - v, q.pos[1] = centre + u - v, q.pos[2] = centre + u + v, q.pos[3] = centre - u + v;
        q.color = {toByte(p.color[0] * static_cast<float>(color.r) / 255.f),
                   toByte(p.color[1] * static_cast<float>(color.g) / 255.f),
                   toByte(p.color[2] * static_cast<float>(color.b) / 255.f), toByte(p.color[3] * opacity)};
        q.blend = config_.blend;
        q.source = this;
        st.renderer->drawQuad(texture_.get(), q);
    }
}

// Copies the setup but not the running state: live particles, elapsed time and the finish callback
// stay the target's own. A source of another type contributes only its Widget part.
void ParticleSystem::copyProperties(const Node& from) {
    Widget::copyProperties(from);
    auto* p = dynamic_cast<const ParticleSystem*>(&from);
    if (!p) return;
    name_ = p->name_;
    config_ = p->config_;
    texture_ = p->texture_;
    autoRemove_ = p->autoRemove_;
}

}  // namespace engine::ui
