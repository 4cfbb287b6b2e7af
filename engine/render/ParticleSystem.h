// ParticleSystem: a burst of small pictures thrown out from the object's position, each flying
// straight at a random angle, shrinking and fading over its lifetime. Game code sets startColor
// before Play(). Particles live in world space and run on game time (they stop while paused).
// They draw no matter which way the camera looks; they use a private random generator so that
// effects never change the game's shared random sequence.
//
// Prefab fields: {"count": 20, "lifetime": 0.6, "speed": 3, "startSize": 0.15,
// "startColor": "#RRGGBB" | [r,g,b,a], "sprite": "UI/circle", "gravity": 0,
// "playOnAwake": true, "sortingOrder": 10, "spread": 360}.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ParticleSystem : public Component {
    BS_COMPONENT(ParticleSystem)
public:
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        float rotation = 0.0f;
    };

    int count = 20;           ///< particles per burst
    float lifetime = 0.6f;    ///< seconds; each particle lives 70-100 % of it
    float speed = 3.0f;       ///< world units per second; each particle 40-100 % of it
    float startSize = 0.15f;  ///< world units
    Color startColor = Color::white();
    std::string sprite = "UI/circle";
    float gravity = 0.0f;  ///< world units per second squared, downwards
    bool playOnAwake = true;
    int sortingOrder = 10;
    float spread = 360.0f;  ///< degrees around the object's up direction

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    /// Emits one burst of `count` particles at the object's current position.
    void Play();
    /// Removes every live particle.
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// The colour of a particle now (startColor fading out with age).
    Color ColorOf(const Particle& p) const;
    /// The size of a particle now (shrinking to 30 % at the end of its life).
    float SizeOf(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void Configure(const ConfigFields& fields) override;

private:
    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    bool pendingAwakeBurst_ = false;
};

}  // namespace engine
