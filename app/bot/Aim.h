// Aim: the bot's aiming strategies. Each frame of play a strategy says where the launcher
// should point; the bot holds the pointer on that line.
//
//  - sweep: a steady sweep from side to side, the baseline a careless player gives;
//  - greedy: at the block that will reach the fail line first, led by its descent;
//  - planner: each second, tries candidate angles on a copy of the field (the ball
//    integrator's sweeps with bounces) and keeps the one whose stream would take the most
//    off the lowest blocks.
#pragma once

#include <memory>
#include <string>

#include "app/bot/FieldView.h"

namespace bot {

/// The aim limits the bot keeps to: inside the launcher's own (exclusive) ±80 degrees.
constexpr float kMaxAim = 78.0f;

class AimStrategy {
public:
    virtual ~AimStrategy() = default;
    /// The aim for this frame in degrees from straight up (positive to the left), within
    /// ±kMaxAim. `playTime` is the game time the run has been played.
    virtual float Aim(const FieldView& view, double playTime) = 0;
    /// A new run (or a revive) begins.
    virtual void Reset() {}
};

/// The strategy of that name ("sweep", "greedy", "planner"), or nullptr for another name.
std::unique_ptr<AimStrategy> MakeStrategy(const std::string& name);

/// The planner's judgement of one aim, exposed for tests: the damage the stream along
/// `degrees` would deal over `horizon` seconds, each point weighted by how low its block is.
/// Reads the physics world of the current runtime.
double PlanScore(const FieldView& view, float degrees, float horizon);

}  // namespace bot
