// Particle bursts: emission, motion on game time, fading.
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Keeps a list of live particles that Play extends, Update ages, moves and prunes, and drawing
// code reads. ColorOf and SizeOf work out fading and shrinking from a particle's age on request,
// so a change to startColor also recolours particles already in flight.
BS_REGISTER_COMPONENT(ParticleSystem);

namespace {
// Steps a shared counter so that successive systems start from different seeds; the low bit is
// forced on, so a seed is never zero.
uint32_t NextSeed() {
    static uint32_t n = 12345;
    n = n * 1103515245u + 12345u;
    return n | 1u;
}
}  // namespace

ParticleSystem::ParticleSystem() : rng_(NextSeed()) {}

// Copies the settings but not the live particles or a pending burst, and reseeds so that a copy
// does not repeat the original's pattern. A new setting must be added to this list.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      count(o.count),
      lifetime(o.lifetime),
      speed(o.speed),
      startSize(o.startSize),
      startColor(o.startColor),
      sprite(o.sprite),
      gravity(o.gravity),
      playOnAwake(o.playOnAwake),
      sortingOrder(o.sortingOrder),
      spread(o.spread),
      rng_(NextSeed()) {}

// The burst of playOnAwake waits for the first Update, so that game code that sets the start
// colour right after instantiating the effect (in the same frame) is honoured.
void ParticleSystem::Awake() {
    pendingAwakeBurst_ = playOnAwake;
}

void ParticleSystem::Play() {
    if (!gameObject()) return;
    Vector2 origin = transform().position();
    float up = transform().rotation() + 90.0f;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A negative count set from code emits nothing.
    int n = std::max(0, count);
    particles_.reserve(particles_.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Spread is centred on up: with no rotation and a spread of 60, angles run from 60 to 120
        // degrees.
        float angle = up + (unit(rng_) - 0.5f) * spread;
        float v = speed * (0.4f + 0.6f * unit(rng_));
        Particle p;
        p.position = origin;
        p.velocity = Vector2::right().Rotated(angle) * v;
        // The floor keeps the divisions by lifetime in ColorOf and SizeOf valid.
        p.lifetime = std::max(0.01f, lifetime * (0.7f + 0.3f * unit(rng_)));
        p.size = startSize * (0.7f + 0.6f * unit(rng_));
        p.rotation = unit(rng_) * 360.0f;
        particles_.push_back(p);
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = startColor;
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // The square holds the colour longer at first: halfway through, alpha is still 75 %.
    c.a *= 1.0f - t * t;
    return c;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * (1.0f - 0.7f * t);
}

void ParticleSystem::Update() {
    if (pendingAwakeBurst_) {
        pendingAwakeBurst_ = false;
        Play();
        // New particles are shown at age zero before they first move.
        return;
    }
    float dt = Time::deltaTime();
    if (dt <= 0.0f || particles_.empty()) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go after ageing, so those left are younger than their lifetime.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

void ParticleSystem::Configure(const ConfigFields& fields) {
    fields.Get("count", count);
    fields.Get("lifetime", lifetime);
    fields.Get("speed", speed);
    fields.Get("startSize", startSize);
    fields.Get("startColor", startColor);
    fields.Get("sprite", sprite);
    fields.Get("gravity", gravity);
    fields.Get("playOnAwake", playOnAwake);
    fields.Get("sortingOrder", sortingOrder);
    fields.Get("spread", spread);
    // Zero is accepted here and gives an empty burst.
    if (count < 0) fields.Fail("count", "must not be negative");
    if (lifetime <= 0.0f) fields.Fail("lifetime", "must be greater than 0");
}

}  // namespace engine
