// The aiming strategies.
#include "app/bot/Aim.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/SweepField.h"
#include "shooting/BatteryCtr.h"

namespace bot {

namespace {

// Turns a view of the field into a launcher angle in degrees by one of three rules behind a common
// interface, each held within ±kMaxAim. Two of the rules remember their last angle and fall back
// on it when there is no block to aim at. The planning rule captures the physics world into a
// SweepField, builds a StreamModel on that capture and scores candidate angles one after another.
// PlanScore takes the same path for a single angle, without the clamp. The capture must come
// before the model, whose tables are sized from it.
float Clamp(float degrees) {
    return std::clamp(degrees, -kMaxAim, kMaxAim);
}

class Sweep : public AimStrategy {
public:
    float Aim(const FieldView&, double playTime) override {
        // A triangle wave: the same angular speed all the way across and back.
        double phase = std::fmod(playTime, kPeriod) / kPeriod;
        // Rises from -1 to 1 in the first half period and falls back in the second: 0 s gives -75
        // degrees, 1 s gives 0, 2 s gives 75 and 3 s gives 0 again.
        double tri = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        return Clamp(static_cast<float>(kAmplitude * tri));
    }

private:
    static constexpr double kPeriod = 4.0;  ///< seconds for a sweep across and back
    static constexpr double kAmplitude = 75.0;
};

class Greedy : public AimStrategy {
public:
    float Aim(const FieldView& v, double) override {
        const SeenBlock* low = v.Lowest();
        // With no block in view the launcher stays where it last pointed.
        if (!low) return last_;
        // Lead the block by how far it descends while a ball flies to it.
        engine::Vector2 target = low->centre;
        // The time is for a straight flight to the block's present centre. At distance 6 and speed
        // 12 it is 0.5 s, so a descent of 0.4 a second lowers the target by 0.2. A speed of zero
        // gives no lead instead of a division by zero.
        float flight = v.ballSpeed > 0.0f ? (target - v.launcher).Magnitude() / v.ballSpeed : 0.0f;
        target.y -= v.descent * flight;
        last_ = Clamp(AngleOf(target - v.launcher));
        return last_;
    }
    void Reset() override { last_ = 0.0f; }

private:
    float last_ = 0.0f;
};

/// The stream model the planner judges an aim with. The balls in flight follow one path;
/// over the horizon they deliver `balls / pathTime` balls a second along it (at most the
/// launcher's 50), each contact taking `damage` off its block. When a block would break,
/// the path is traced again without it.
class StreamModel {
public:
    // The model keeps references to both arguments, so they must outlive it, and the field must
    // not be captured again while the model is in use: the tables below are indexed by its surface
    // numbers.
    StreamModel(const FieldView& v, engine::SweepField& field) : view_(v), field_(field) {
        // -1 marks a surface that belongs to no block of the view, such as a wall.
        blockOf_.assign(static_cast<size_t>(field.size()), -1);
        recycle_.assign(static_cast<size_t>(field.size()), false);
        std::unordered_map<const engine::Collider*, int> byCollider;
        for (size_t i = 0; i < v.blocks.size(); ++i)
            byCollider[v.blocks[i].collider] = static_cast<int>(i);
        for (int s = 0; s < field.size(); ++s) {
            const engine::Collider* c = field.collider(s);
            auto it = byCollider.find(c);
            if (it != byCollider.end()) blockOf_[static_cast<size_t>(s)] = it->second;
            recycle_[static_cast<size_t>(s)] = c->gameObject()->tag == "RecycleBorder";
        }
        // A block's weight falls off with its height above the fail line: the lowest blocks
        // are what ends a run.
        const float scale = std::max(0.5f, 2.0f * v.stepX);
        weight_.resize(v.blocks.size());
        // A block at or below the fail line weighs 1. With a stepX of 0.5 the scale is 1, so a
        // block whose bottom is 2 above the line weighs exp(-2), about 0.14.
        for (size_t i = 0; i < v.blocks.size(); ++i)
            weight_[i] = std::exp(-std::max(0.0f, v.blocks[i].bottom() - v.failY) / scale);
    }

    double Score(float degrees, float horizon) {
        // An earlier call may have left surfaces marked as removed; restoring them makes each
        // score independent of the angles tried before it.
        field_.RestoreAll();
        health_.assign(view_.blocks.size(), 0.0);
        for (size_t i = 0; i < view_.blocks.size(); ++i) health_[i] = view_.blocks[i].count;
        double score = 0.0;
        double remaining = horizon;
        const engine::Vector2 dir = DirectionOf(degrees);
        const engine::Vector2 from = view_.MuzzleAt(degrees);
        for (int pass = 0; pass < kPasses && remaining > 0.0; ++pass) {
            hits_.clear();
            float end = -1.0f;
            field_.Trace(from, dir * view_.ballSpeed, view_.ballRadius, kMaxPath, kMaxContacts,
                         [&](const engine::SweepField::Contact& c) {
                             if (recycle_[static_cast<size_t>(c.surface)]) {
                                 end = c.time;
                                 return false;
                             }
                             int b = blockOf_[static_cast<size_t>(c.surface)];
                             if (b >= 0) hits_.push_back({b, c.time, c.surface});
                             return true;
                         });
            // Nothing was removed since this trace, so another pass would find the same empty
            // path.
            if (hits_.empty()) break;
            // A path that met no recycle border counts as lasting the full kMaxPath.
            const double pathTime = end > 0.0f ? end : kMaxPath;
            // 30 balls on a 1.5 s path give 20 contacts a second, while 100 balls on a 1 s path
            // are capped at 50. The 0.1 floor keeps a very short path from dividing by almost
            // nothing.
            const double flow = std::min(kMaxFlow, view_.balls / std::max(pathTime, 0.1));
            // Per block of this path: contacts per ball and the time the stream first gets there.
            rate_.assign(view_.blocks.size(), 0.0);
            start_.assign(view_.blocks.size(), 1e9);
            surfaceOf_.assign(view_.blocks.size(), -1);
            for (const Hit& h : hits_) {
                auto b = static_cast<size_t>(h.block);
                // Adds up over the hits, so a block struck twice by one ball loses health twice as
                // fast.
                rate_[b] += view_.damage * flow;
                start_[b] = std::min(start_[b], static_cast<double>(h.time));
                surfaceOf_[b] = h.surface;
            }
            // Starting from the time left means that a break beyond the horizon is not taken.
            double breakAt = remaining;
            int breaking = -1;
            for (size_t b = 0; b < rate_.size(); ++b) {
                if (rate_[b] <= 0.0 || health_[b] <= 0.0) continue;
                // With arrival at 0.4 s, 40 health and a rate of 80 a second, the block breaks at
                // 0.9 s.
                double t = start_[b] + health_[b] / rate_[b];
                if (t < breakAt) {
                    breakAt = t;
                    breaking = static_cast<int>(b);
                }
            }
            for (size_t b = 0; b < rate_.size(); ++b) {
                if (rate_[b] <= 0.0) continue;
                // The stream works on all the path's blocks until the first one breaks. A block it
                // reaches after that moment takes nothing in this pass.
                double dealt = std::min(health_[b], rate_[b] * std::max(0.0, breakAt - start_[b]));
                health_[b] -= dealt;
                score += weight_[b] * dealt;
            }
            // Without a break, breakAt still equals the remaining time and the horizon is used up.
            remaining -= breakAt;
            if (breaking < 0) break;
            // Set to exactly zero, because rounding could leave a sliver of health behind.
            health_[static_cast<size_t>(breaking)] = 0.0;
            field_.SetRemoved(surfaceOf_[static_cast<size_t>(breaking)], true);
        }
        return score;
    }

private:
    struct Hit {
        int block;
        float time;
        int surface;
    };
    static constexpr int kPasses = 4;
    static constexpr float kMaxPath = 3.0f;  ///< seconds a traced ball is followed
    static constexpr int kMaxContacts = 48;
    static constexpr double kMaxFlow = 50.0;  ///< the launcher fires one ball each 0.02 s

    const FieldView& view_;
    engine::SweepField& field_;
    std::vector<int> blockOf_;
    std::vector<bool> recycle_;
    std::vector<float> weight_;
    std::vector<double> health_, rate_, start_;
    std::vector<int> surfaceOf_;
    std::vector<Hit> hits_;
};

bool CaptureField(const FieldView& v, engine::SweepField& field) {
    engine::PhysicsModule* physics = engine::PhysicsModule::Current();
    if (!physics) return false;
    field.Capture(*physics, BatteryCtr::kBallLayer, {0.0f, -v.descent});
    return true;
}

class Planner : public AimStrategy {
public:
    float Aim(const FieldView& v, double playTime) override {
        // Between plans the last angle is returned unchanged, which spares the capture and the
        // scoring on most frames.
        if (playTime < nextPlan_ && !v.blocks.empty()) return angle_;
        nextPlan_ = playTime + kReplanSeconds;
        if (v.blocks.empty() || !CaptureField(v, field_)) return angle_;
        StreamModel model(v, field_);
        // Below any possible score, so the first candidate is taken even when it scores zero.
        double best = -1.0;
        float bestAngle = angle_;
        auto consider = [&](float a) {
            a = Clamp(a);
            double s = model.Score(a, kHorizon);
            // Ties (nothing reachable) keep the aim nearest the current one.
            if (s > best + 1e-9 || (std::fabs(s - best) <= 1e-9 &&
                                    std::fabs(a - angle_) < std::fabs(bestAngle - angle_))) {
                best = s;
                bestAngle = a;
            }
        };
        // 40 angles from -78 to 78; the small margin keeps rounding from dropping the last one.
        for (float a = -kMaxAim; a <= kMaxAim + 1e-3f; a += kCoarseStep) consider(a);
        // Copied because consider moves bestAngle while the finer offsets are being tried.
        const float coarse = bestAngle;
        for (float d : {-2.0f, -1.0f, 1.0f, 2.0f}) consider(coarse + d);
        angle_ = bestAngle;
        return angle_;
    }
    void Reset() override {
        angle_ = 0.0f;
        // Makes the first Aim of the new run plan at once.
        nextPlan_ = 0.0;
    }

private:
    static constexpr double kReplanSeconds = 1.0;
    static constexpr float kHorizon = 1.5f;
    static constexpr float kCoarseStep = 4.0f;

    engine::SweepField field_;
    float angle_ = 0.0f;
    double nextPlan_ = 0.0;
};

}  // namespace

std::unique_ptr<AimStrategy> MakeStrategy(const std::string& name) {
    if (name == "sweep") return std::make_unique<Sweep>();
    if (name == "greedy") return std::make_unique<Greedy>();
    if (name == "planner") return std::make_unique<Planner>();
    return nullptr;
}

double PlanScore(const FieldView& view, float degrees, float horizon) {
    engine::SweepField field;
    // Without a current physics module there is nothing to trace, and the score is 0.
    if (!CaptureField(view, field)) return 0.0;
    StreamModel model(view, field);
    return model.Score(degrees, horizon);
}

}  // namespace bot
