// The fixed step: what is waiting is built, transform moves are carried into the bodies and
// the balls, the balls are swept and the world stepped, and the poses are written back.
#include "engine/physics/PhysicsModule.h"

#include <cmath>

#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

/// A transform move longer than this in one step is a teleport, not a sweep: Box2D would clamp
/// the velocity of such a move, and nothing in the game moves that fast smoothly.
constexpr float kMaxSweptMove = 1.0f;

/// The world matrix and rotation of one parent at a time, for the balls under it: a ball
/// container's pose is worked out once for all its balls, with the same arithmetic as each
/// Transform call would do.
class ParentPose {
public:
    /// The world pose of `t`'s local point `local` (Transform::position()).
    Vector2 Position(const Transform& t) {
        const Transform* p = t.parent();
        if (!p) return t.localPosition();
        Load(p);
        return toWorld_.Apply(t.localPosition());
    }
    /// Transform::rotation().
    float Rotation(const Transform& t) {
        const Transform* p = t.parent();
        if (!p) return t.localRotation();
        Load(p);
        return rotation_ + t.localRotation();
    }
    /// Transform::SetPosition(world).
    void SetPosition(Transform& t, Vector2 world) {
        const Transform* p = t.parent();
        if (!p) {
            t.SetLocalPosition(world);
            return;
        }
        Load(p);
        t.SetLocalPosition(toLocal_.Apply(world));
    }
    /// A transform with children moved: the poses below it are no longer known.
    void Forget() { parent_ = nullptr; }

private:
    void Load(const Transform* p) {
        if (p == parent_) return;
        parent_ = p;
        toWorld_ = p->localToWorld();
        toLocal_ = p->worldToLocal();
        rotation_ = p->rotation();
    }
    const Transform* parent_ = nullptr;
    Affine2 toWorld_, toLocal_;
    float rotation_ = 0.0f;
};

}  // namespace

void PhysicsModule::Prepare() {
    BuildPending();
    Classify();
}

void PhysicsModule::SyncTransforms() {
    Prepare();
    SyncPoses(0.0f);
    SyncBalls();
    Classify();
}

void PhysicsModule::SyncPoses(float dt) {
    // By index: rebuilding a child's fixture never adds or removes bodies, but stay safe.
    for (size_t i = 0; i < worldBodies_.size(); ++i) {
        PhysicsBody& rec = *worldBodies_[i];
        b2Body* b = rec.body;
        if (!b->IsEnabled()) continue;
        GameObject* go = rec.owner.get();
        if (!go) continue;
        CheckChildColliders(rec);

        Rigidbody2D* rb = rec.rigidbody;
        bool hasMove = rb && (rb->live_.hasMovePosition || rb->live_.hasMoveRotation);
        const Transform& t = go->transform();
        Vector2 pos = t.position();
        float deg = t.rotation();
        bool moved = pos != rec.lastPosition || deg != rec.lastRotation;
        if (!moved && !hasMove) continue;

        b2BodyType type = b->GetType();
        if (type == b2_staticBody) {
            if (hasMove) {
                if (rb->live_.hasMovePosition) go->transform().SetPosition(rb->live_.movePosition);
                if (rb->live_.hasMoveRotation) go->transform().SetRotation(rb->live_.moveRotation);
                rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
                pos = t.position();
                deg = t.rotation();
            }
            b->SetTransform(ToB2(pos), deg * kDeg2Rad);
            rec.movedStatic = true;
            rec.lastPosition = pos;
            rec.lastRotation = deg;
            continue;
        }
        // Moves by the transform and by MovePosition/MoveRotation are swept through a velocity
        // during the step; queries between steps (dt = 0) leave them for the step.
        Vector2 target = pos;
        float targetRad = deg * kDeg2Rad;
        if (hasMove) {
            if (rb->live_.hasMovePosition)
                target = rb->live_.movePosition;
            else
                target = FromB2(b->GetPosition());
            targetRad =
                rb->live_.hasMoveRotation ? rb->live_.moveRotation * kDeg2Rad : b->GetAngle();
        }
        bool sweep = (type == b2_kinematicBody || hasMove) && !rec.teleportNext;
        Vector2 delta = target - FromB2(b->GetPosition());
        if (sweep && delta.SqrMagnitude() > kMaxSweptMove * kMaxSweptMove) sweep = false;
        if (!sweep) {
            if (dt <= 0.0f && type == b2_kinematicBody && !rec.teleportNext) continue;
            b->SetTransform(ToB2(target), targetRad);
            rec.teleportNext = false;
            if (hasMove) continue;  // written back after the step
            rec.lastPosition = pos;
            rec.lastRotation = deg;
            continue;
        }
        if (dt <= 0.0f) continue;
        rec.driven = true;
        rec.targetPosition = target;
        rec.targetRadians = targetRad;
        rec.savedVelocity = FromB2(b->GetLinearVelocity());
        rec.savedAngularVelocity = b->GetAngularVelocity();
        b->SetLinearVelocity(ToB2(delta / dt));
        b->SetAngularVelocity(WrapRadians(targetRad - b->GetAngle()) / dt);
    }
}

void PhysicsModule::SyncBalls() {
    // A ball's transform moved since it was last written (a launch from the muzzle, a write by
    // the game) puts the ball there; a changed layer may end its life as a swept ball.
    ParentPose parents;
    std::vector<SweptBallHot>& hot = integrator_->hot();
    std::vector<SweptBallCold>& cold = integrator_->cold();
    for (size_t i = 0; i < hot.size(); ++i) {
        SweptBallCold& ball = cold[i];
        GameObject* go = ball.owner;
        const int layer = SafeLayer(go->layer);
        if (layer != hot[i].layer) {
            hot[i].layer = layer;
            ball.collider->live_.layer = layer;
            if (LayersCollide(layer, layer)) MarkDirty(ball.rec);
        }
        const Transform& t = go->transform();
        const Vector2 pos = parents.Position(t);
        const float deg = parents.Rotation(t);
        if (pos == ball.lastPosition && deg == ball.lastRotation) continue;
        hot[i].position = ToB2(pos);
        ball.angle = deg * kDeg2Rad;
        ball.turned = true;
        ball.lastPosition = pos;
        ball.lastRotation = deg;
        ball.rec->teleportNext = false;
    }
}

void PhysicsModule::CheckChildColliders(PhysicsBody& rec) {
    GameObject* owner = rec.owner.get();
    rebuild_.clear();
    for (Collider* c : rec.colliders) {
        if (c->live_.body != &rec) continue;
        GameObject* go = c->gameObject();
        if (SafeLayer(go->layer) != c->live_.layer) {
            c->live_.layer = SafeLayer(go->layer);
            c->live_.fixture->Refilter();
            MarkDirty(&rec);  // a ball's layer may now meet itself, or no longer
        }
        if (go == owner) continue;
        Vector2 rel;
        float relDeg;
        RelativePose(owner, go, rel, relDeg);
        if ((rel - c->live_.relPosition).SqrMagnitude() < 1e-8f &&
            std::fabs(relDeg - c->live_.relRotation) < 1e-3f)
            continue;
        rebuild_.push_back(c);
    }
    // The children that moved within their body: remade where they are now (a rebuilt fixture
    // is appended to rec.colliders, so this is done after the walk over them).
    for (Collider* c : rebuild_) {
        DetachCollider(c, false);
        BuildCollider(c);
    }
}

void PhysicsModule::NoteStepVelocities() {
    // How a kinematic body moves during this step (a transform move is a velocity now).
    for (PhysicsBody* rec : worldBodies_) {
        b2Body* b = rec->body;
        rec->stepVelocity =
            b->GetType() == b2_kinematicBody ? FromB2(b->GetLinearVelocity()) : Vector2{};
    }
}

void PhysicsModule::WriteBack() {
    for (PhysicsBody* recp : worldBodies_) {
        PhysicsBody& rec = *recp;
        b2Body* b = rec.body;
        GameObject* go = rec.owner.get();
        if (!go || !b->IsEnabled()) continue;
        Rigidbody2D* rb = rec.rigidbody;
        // A ball moved by MovePosition or MoveRotation in this step may be swept again.
        if (rb && rb->type_ == RigidbodyType2D::Dynamic &&
            (rec.driven || rb->live_.hasMovePosition || rb->live_.hasMoveRotation))
            MarkDirty(&rec);
        if (rec.driven) {
            // Land exactly on the target and take back the body's own velocity.
            rec.driven = false;
            b->SetTransform(ToB2(rec.targetPosition), rec.targetRadians);
            b->SetLinearVelocity(ToB2(rec.savedVelocity));
            b->SetAngularVelocity(rec.savedAngularVelocity);
            if (rb && (rb->live_.hasMovePosition || rb->live_.hasMoveRotation)) {
                go->transform().SetPosition(rec.targetPosition);
                go->transform().SetRotation(rec.targetRadians * kRad2Deg);
            }
        } else if (b->GetType() != b2_staticBody &&
                   (b->IsAwake() || (rb && rb->live_.hasMovePosition) ||
                    (rb && rb->live_.hasMoveRotation))) {
            go->transform().SetPosition(FromB2(b->GetPosition()));
            go->transform().SetRotation(b->GetAngle() * kRad2Deg);
        }
        if (rb) rb->live_.hasMovePosition = rb->live_.hasMoveRotation = false;
    }
    // A second pass: a parent written after its child moves the child too.
    for (PhysicsBody* rec : worldBodies_) {
        GameObject* go = rec->owner.get();
        if (!go || !rec->body->IsEnabled() || rec->body->GetType() == b2_staticBody) continue;
        rec->lastPosition = go->transform().position();
        rec->lastRotation = go->transform().rotation();
    }
}

void PhysicsModule::WriteBackBalls() {
    ParentPose parents;
    const std::vector<SweptBallHot>& hot = integrator_->hot();
    std::vector<SweptBallCold>& cold = integrator_->cold();
    for (size_t i = 0; i < hot.size(); ++i) {
        SweptBallCold& ball = cold[i];
        Transform& t = ball.owner->transform();
        parents.SetPosition(t, FromB2(hot[i].position));
        if (ball.turned) {
            ball.turned = false;
            t.SetRotation(ball.angle * kRad2Deg);
        }
        // What the transform now says, as the next step's sync will read it.
        ball.lastPosition = parents.Position(t);
        ball.lastRotation = parents.Rotation(t);
        if (t.childCount() > 0) parents.Forget();
    }
}

void PhysicsModule::PhysicsStep(Runtime&, float dt) {
    // The kept speeds first, as the keepers' owners would have set them in their FixedUpdate.
    KeepSpeeds();
    Prepare();
    SyncPoses(dt);
    SyncBalls();
    Classify();
    NoteStepVelocities();
    FindBallTriggerTouches();
    // The balls' paths are swept first, against the blocks where they will stand at the end of
    // the step; the world then steps without them. Their trigger touches, found where they
    // stood before, come after their hits, as Box2D reported them during its step.
    integrator_->Step(*this, dt);
    events_.insert(events_.end(), ballTouches_.begin(), ballTouches_.end());
    world_->Step(dt, velocityIterations, positionIterations);
    WriteBack();
    WriteBackBalls();
    FindTriggerOverlaps();
    Deliver();
#ifndef NDEBUG
    if (validateEveryStep) {
        const std::string problem = Validate();
        BS_PHYSICS_ASSERT(problem.empty(), problem.c_str());
    }
#endif
}

}  // namespace engine
