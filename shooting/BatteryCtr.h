// BatteryCtr: the launcher at the bottom of the playfield. Turns toward the held pointer
// (within its angle limits) and drives the aim preview; fires a steady stream of pooled balls
// along its muzzle while fewer balls are in flight than the run's ball count.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class ArrowLine;

class BatteryCtr : public engine::Component {
    BS_COMPONENT(BatteryCtr)
public:
    BatteryCtr() = default;
    BatteryCtr(const BatteryCtr&) = default;

    engine::Ref<engine::GameObject> ballTemplate;  ///< template the ball pool copies
    engine::Ref<engine::GameObject>
        sendBallPos;                ///< the muzzle: spawn point, up = launch direction
    bool isClick = false;           ///< an aiming press is in progress
    engine::Vector3 currentPos{};   ///< the pointer's world point this frame (z 0)
    float diff = 0.0f;              ///< bearing(startPos) - bearing(currentPos), degrees
    engine::Vector3 startPos{};     ///< the pointer's world point as last seen outside the top UI
    float angle = 0.0f;             ///< last aim angle (0 = straight up, positive = to the left)
    float MinRotateAngle = -80.0f;  ///< lower aim limit (exclusive)
    float MaxRotateAngle = 80.0f;   ///< upper aim limit (exclusive)
    std::string poolName = "BallPool";
    engine::Ref<engine::GameObject> parentTf;  ///< the ball container (tag "BallTf")
    int temp = 1;  ///< line number where Near starts its search for the lowest live line
    /// The preview's template, made into the scene when the scene holds no ArrowLine.
    engine::Ref<engine::GameObject> arrowTemplate;

    /// The configured fields and the references a copy remaps (Fields.h).
    template <class F>
    static void Fields(F&& field) {
        field("ballTemplate", &BatteryCtr::ballTemplate);
        field("sendBallPos", &BatteryCtr::sendBallPos);
        field("MinRotateAngle", &BatteryCtr::MinRotateAngle);
        field("MaxRotateAngle", &BatteryCtr::MaxRotateAngle);
        field("poolName", &BatteryCtr::poolName);
        field("parentTf", &BatteryCtr::parentTf, engine::kFieldState);
        field("temp", &BatteryCtr::temp);
        field("arrowTemplate", &BatteryCtr::arrowTemplate);
    }

    static constexpr int kPoolLimit = 150;
    static constexpr float kFireInterval = 0.02f;
    /// Due moments and step ends are sums of the same 0.02; this absorbs their rounding.
    static constexpr double kDueTolerance = 1e-7;
    static constexpr int kBallLayer = 10;  ///< balls never meet each other on this layer

    /// Re-arms the launcher each time the in-game display is entered (the event
    /// InGameEntered, subscribed from Awake): input on, muzzle straight up, preview hidden, and
    /// one "SendBall" routine running (a routine already running is stopped first, so
    /// re-entering never doubles the fire rate).
    void Reset();
    /// Fires a ball at once and then one every 0.02 s of game time, for as long as the
    /// launcher is active. Each ball leaves in the fixed step in which it is due, before that
    /// step moves the balls: a long frame launches every ball that fell due in it, each
    /// placed and moving from its own step, so the stream is the same at every frame rate.
    engine::Routine SendBall();
    /// Lends one ball from the pool and launches it along the muzzle, unless the run's ball
    /// count is in flight or firing is off.
    void CreateBall();
    /// Turns the launcher toward the pointer while an aiming press is in progress.
    void SetMousePos();
    /// Bearing of `nextPoint` seen from `currentPoint`: degrees counter-clockwise from +x.
    static float AngleBetweenPoints(engine::Vector3 currentPoint, engine::Vector3 nextPoint);
    /// The damage divisor: 100 x (height of the lowest live line above the launcher - half a
    /// column), at least 100. Advances the cursor `temp` past lines that are gone.
    float Near();
    /// Returns every lent ball to the pool.
    void DisPool();

    /// The preview this launcher drives (null before Start or when the scene has none).
    ArrowLine* arrow() const { return _arrow.get(); }

    void Configure(const engine::ConfigFields& fields) override;
    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    /// Places the preview at the muzzle and draws the launcher's current aim.
    void ShowAim();
    engine::Vector3 PointerWorld() const;
    void HideArrow();
    engine::Ref<ArrowLine> _arrow;
};
