// Speed keeping: the bodies given a KeptSpeed get their direction times its speed before the
// step moves them, the balls in play in one pass over the integrator's packed array, the few
// others (not yet built, or Box2D's) one by one; the odd members go to their keeper in the
// order of the components that registered them.
#include "engine/physics/PhysicsModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/BallIntegrator.h"
#include "engine/physics/KeptSpeed.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Vector2::Normalized() * speed, and whether the result is odd (zero, or a direction whose
/// Normalized() x is 1 or -1), with Vector2's own operations in their order.
bool Kept(Vector2 v, float speed, Vector2& out) {
    out = v.Normalized() * speed;
    const Vector2 dir = out.Normalized();
    return dir.x >= 1.0f || dir.x <= -1.0f || (out.x == 0.0f && out.y == 0.0f);
}

}  // namespace

uint32_t PhysicsModule::KeeperNumber(KeptSpeed* keeper) {
    auto it = std::find(keepers_.begin(), keepers_.end(), keeper);
    if (it != keepers_.end()) return static_cast<uint32_t>(it - keepers_.begin() + 1);
    keepers_.push_back(keeper);
    keeperMembers_.push_back(0);
    if (keptSpeeds_.empty()) keptSpeeds_.push_back(0.0f);  // number 0: kept by none
    keptSpeeds_.push_back(0.0f);
    return static_cast<uint32_t>(keepers_.size());
}

void PhysicsModule::SetKeptSpeed(Rigidbody2D* rb, KeptSpeed* keeper, const Component* owner) {
    Rigidbody2D::Live& live = rb->live_;
    if (live.kept) {
        --keeperMembers_[static_cast<size_t>(live.keeperNumber - 1)];
        keptBodies_.erase(std::find(keptBodies_.begin(), keptBodies_.end(), rb));
        live.kept = false;
    }
    live.keeper = keeper;
    live.keeperOwner = owner;
    live.keeperNumber = keeper ? KeeperNumber(keeper) : 0;
    if (keeper) {
        live.kept = true;
        ++keeperMembers_[static_cast<size_t>(live.keeperNumber - 1)];
        keptBodies_.push_back(rb);
    }
    // The ball's own mark, in play or parked.
    if (PhysicsBody* rec = live.body; rec && !rec->body) {
        if (rec->ball >= 0)
            integrator_->keepers()[static_cast<size_t>(rec->ball)] = live.keeperNumber;
        else
            rec->parked.keeper = live.keeperNumber;
    }
}

void PhysicsModule::KeepSpeeds() {
    if (keptBodies_.empty()) return;
    for (size_t k = 0; k < keepers_.size(); ++k)
        if (keeperMembers_[k] > 0) keptSpeeds_[k + 1] = keepers_[k]->Speed();
    odd_.clear();

    // The balls in play: a pass over the packed array for each keeper with members (most
    // often one), without a branch, so that the compiler may pack the balls into vector
    // lanes; the odd ones are only marked here.
    std::vector<SweptBallHot>& hot = integrator_->hot();
    const size_t n = hot.size();
    oddMasks_.assign(n, 0u);
    size_t inPlay = 0, odd = 0;
    SweptBallHot* balls = hot.data();
    const uint32_t* keepers = integrator_->keepers().data();
    uint32_t* oddMasks = oddMasks_.data();
    const float* speeds = keptSpeeds_.data();
    for (size_t k = 0; k < keepers_.size(); ++k) {
        if (keeperMembers_[k] == 0) continue;
        const uint32_t number = static_cast<uint32_t>(k + 1);
        const float speed = speeds[number];
        for (size_t i = 0; i < n; ++i) {
            SweptBallHot& b = balls[i];
            const uint32_t kept = keepers[i] == number ? ~0u : 0u;
            const float vx = b.velocity.x, vy = b.velocity.y;
            // Vector2::Normalized() * speed, then the direction of that (the quotients are
            // worked out whatever the magnitude and dropped where Normalized() gives zero).
            const float m = std::sqrt(vx * vx + vy * vy);
            const uint32_t some = m > 1e-5f ? ~0u : 0u;
            const float ux = Select(some, vx / m, 0.0f), uy = Select(some, vy / m, 0.0f);
            const float kx = ux * speed, ky = uy * speed;
            const float km = std::sqrt(kx * kx + ky * ky);
            const float dx = Select(km > 1e-5f ? ~0u : 0u, kx / km, 0.0f);
            const bool isOdd = (dx >= 1.0f) | (dx <= -1.0f) | ((kx == 0.0f) & (ky == 0.0f));
            const uint32_t oddMask = kept & (isOdd ? ~0u : 0u);
            const uint32_t set = kept & ~oddMask;
            b.velocity.x = Select(set, kx, vx);
            b.velocity.y = Select(set, ky, vy);
            oddMasks[i] |= oddMask;
            inPlay += kept & 1u;
            odd += oddMask & 1u;
        }
    }
    if (odd > 0)
        for (size_t i = 0; i < n; ++i) {
            if (!oddMasks[i]) continue;
            Rigidbody2D* rb = integrator_->cold()[i].rec->rigidbody;
            OddMember member;
            member.order = rb->live_.keeperOwner ? rb->live_.keeperOwner->passOrder() : 0;
            member.body = Ref<Rigidbody2D>(rb);
            Kept(FromB2(balls[i].velocity), speeds[keepers[i]], member.velocity);
            odd_.push_back(member);
        }

    // The kept bodies that are not balls in play, one by one.
    if (inPlay < keptBodies_.size())
        for (Rigidbody2D* rb : keptBodies_) {
            const PhysicsBody* rec = rb->live_.body;
            if (rec && !rec->body && rec->ball >= 0) continue;
            Vector2 v;
            const float speed = keptSpeeds_[rb->live_.keeperNumber];
            if (!Kept(rb->velocity(), speed, v)) {
                rb->SetVelocity(v);
                continue;
            }
            OddMember member;
            member.order = rb->live_.keeperOwner ? rb->live_.keeperOwner->passOrder() : 0;
            member.body = Ref<Rigidbody2D>(rb);
            member.velocity = v;
            odd_.push_back(member);
        }

    // The odd ones in the order their owners' FixedUpdate would have taken them.
    if (odd_.empty()) return;
    std::stable_sort(odd_.begin(), odd_.end(),
                     [](const OddMember& a, const OddMember& b) { return a.order < b.order; });
    for (OddMember& member : odd_) {
        Rigidbody2D* rb = member.body.get();
        // Gone, or let go by an odd member before it.
        if (!rb || !rb->live_.keeper) continue;
        rb->live_.keeper->Odd(*rb, member.velocity);
        if ((rb = member.body.get())) rb->SetVelocity(member.velocity);
    }
}

}  // namespace engine
