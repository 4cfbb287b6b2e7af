// The debug-build check of the physics module's records: every record in its place, Box2D's
// bodies and fixtures pointing back at the records and colliders that own them, and the
// integrator's balls in the order of their records.
#include "engine/physics/PhysicsModule.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/physics/BallIntegrator.h"
#include "engine/physics/PhysicsAssert.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

// Checks that the physics module's cross-linked records agree with each other, and ends the
// process when a physics assertion fails. Validate walks bodies_ once, testing each record's links
// and counting the kinds of record, then compares those counts with the separate lists and checks
// the order of the lists. It returns the first mismatch as text, or an empty string when
// everything agrees, and leaves the reaction to its caller. With NDEBUG defined the check is
// compiled out and the result is always empty.
void physics_detail::AssertFailed(const char* condition, const char* message, const char* file,
                                  int line) {
    std::fprintf(stderr, "physics: %s (%s) at %s:%d\n", message, condition, file, line);
    // std::abort need not flush open streams, so the message is pushed out first in case stderr
    // has been given a buffer.
    std::fflush(stderr);
    std::abort();
}

#ifdef NDEBUG

// An empty string also means consistent records, so a caller cannot tell this build from a passed
// check.
std::string PhysicsModule::Validate() const {
    return {};
}

#else

std::string PhysicsModule::Validate() const {
    std::ostringstream problem;
    // The first inconsistency is enough: the ones after it usually follow from it.
    auto fail = [&problem](auto&&... parts) {
        (problem << ... << parts);
        return problem.str();
    };

    // Tallies from the walk over bodies_, each held against a list kept elsewhere: withBody
    // against worldBodies_ and Box2D's own count, inPlay against the integrator's balls, statics
    // against staticBodies_, marked against dirty_.
    size_t withBody = 0, inPlay = 0, statics = 0, marked = 0;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const PhysicsBody* rec = bodies_[i].get();
        if (!rec) return fail("record ", i, " is null");
        if (rec->index != i) return fail("record ", i, " says it is at ", rec->index);
        if (rec->dirty) ++marked;
        if (rec->rigidbody) {
            // Rigidbody2D reads and writes its motion through live_.body, so a wrong link here
            // would move some other object.
            if (rec->rigidbody->live_.body != rec)
                return fail("record ", i, "'s Rigidbody2D points at another record");
        } else {
            ++statics;
            // The owner may already be gone. The lookup is skipped then, but the record still
            // counts in statics, so its map entry must last as long as the record does.
            const GameObject* go = rec->owner.get();
            if (rec->swept) return fail("static record ", i, " is a swept ball");
            if (go) {
                auto it = staticBodies_.find(go->InstanceId());
                if (it == staticBodies_.end() || it->second != rec)
                    return fail("static record ", i, " is not its object's static body");
            }
        }
        if (rec->body) {
            ++withBody;
            // A record is either a Box2D body or a swept ball, never both; ball is its index in
            // the integrator, negative while it is not in play.
            if (rec->swept || rec->ball >= 0)
                return fail("record ", i, " has a Box2D body and is a swept ball");
            if (RecordOf(rec->body) != rec)
                return fail("record ", i, "'s Box2D body points at another record");
        } else {
            if (!rec->swept) return fail("record ", i, " has no Box2D body and is no ball");
            // A swept ball out of play is valid and is simply not counted.
            if (rec->ball >= 0) ++inPlay;
        }
        for (const Collider* c : rec->colliders) {
            if (!c) return fail("record ", i, " holds a null collider");
            if (c->live_.body != rec)
                return fail("a collider of record ", i, " points at another record");
            const b2Fixture* f = c->live_.fixture;
            // With a Box2D body every collider needs a fixture on that same body; a swept ball's
            // collider must have none.
            if (rec->body) {
                if (!f) return fail("a collider of record ", i, " has no fixture");
                if (f->GetBody() != rec->body)
                    return fail("a fixture of record ", i, " is on another body");
                if (ColliderOf(f) != c)
                    return fail("a fixture of record ", i, " points at another collider");
            } else if (f) {
                return fail("the ball of record ", i, " still has a fixture");
            }
        }
    }
    // The loop finds static records missing from the map; the sizes also reveal entries left
    // behind without a record.
    if (staticBodies_.size() != statics)
        return fail(staticBodies_.size(), " static bodies listed, ", statics, " records");
    if (marked != dirty_.size())
        return fail(marked, " records marked to decide again, ", dirty_.size(), " listed");
    // Equal counts alone could hide an unmarked record standing in for a marked one.
    for (const PhysicsBody* rec : dirty_)
        if (!rec->dirty) return fail("a record listed to decide again is not marked");

    // Box2D's bodies in the order of the records.
    if (worldBodies_.size() != withBody)
        return fail(worldBodies_.size(), " world bodies listed, ", withBody, " records");
    // The sizes already match, so strictly rising indices of records that sit in their place and
    // have a body leave no room for a duplicate or a gap. If records 0, 2 and 5 have bodies, the
    // list must be those three in that order.
    for (size_t k = 0; k < worldBodies_.size(); ++k) {
        const PhysicsBody* rec = worldBodies_[k];
        if (!rec->body) return fail("world body ", k, " has no Box2D body");
        if (rec->index >= bodies_.size() || bodies_[rec->index].get() != rec)
            return fail("world body ", k, " is not a record in its place");
        if (k > 0 && worldBodies_[k - 1]->index >= rec->index)
            return fail("world bodies ", k - 1, " and ", k, " are out of order");
    }
    if (static_cast<size_t>(world_->GetBodyCount()) != withBody)
        return fail("Box2D has ", world_->GetBodyCount(), " bodies, the module ", withBody);

    // The integrator's balls in the order of their records.
    const std::vector<SweptBallCold>& balls = integrator_->cold();
    // hot, cold and keepers are parallel arrays; the loop below indexes all three with the same k,
    // so their sizes must be compared first.
    if (integrator_->hot().size() != balls.size() || integrator_->keepers().size() != balls.size())
        return fail(integrator_->hot().size(), " hot records of balls, ", balls.size(), " cold");
    if (balls.size() != inPlay)
        return fail(balls.size(), " balls in the integrator, ", inPlay, " records in play");
    for (size_t k = 0; k < balls.size(); ++k) {
        const SweptBallCold& ball = balls[k];
        const PhysicsBody* rec = ball.rec;
        if (!rec) return fail("ball ", k, " has no record");
        if (rec->ball != static_cast<int>(k))
            return fail("ball ", k, "'s record says it is ball ", rec->ball);
        // order repeats the record's index, so it has to be updated whenever the record moves to
        // another slot.
        if (ball.order != rec->index)
            return fail("ball ", k, " has order ", ball.order, ", its record index ", rec->index);
        if (k > 0 && balls[k - 1].order >= ball.order)
            return fail("balls ", k - 1, " and ", k, " are out of order");
        if (rec->colliders.size() != 1 || rec->colliders[0] != ball.collider)
            return fail("ball ", k, "'s collider is not its record's one collider");
        if (ball.owner != rec->owner.get()) return fail("ball ", k, "'s owner is not its record's");
        if (integrator_->keepers()[k] != rec->rigidbody->live_.keeperNumber)
            return fail("ball ", k, " is kept by another keeper than its body says");
        // The hot record carries a copy of what Pending() works out from the cold one; a change to
        // either must reach both.
        if (integrator_->hot()[k].pending != ball.Pending())
            return fail("ball ", k, " waits for other things than its record says");
    }

    size_t kept = 0;
    for (const Rigidbody2D* rb : keptBodies_) {
        // Number 0 stands for no keeper, so a kept body must have a higher one.
        if (!rb->live_.kept || !rb->live_.keeper || rb->live_.keeperNumber == 0)
            return fail("a kept body does not know its keeper");
        ++kept;
    }
    size_t members = 0;
    for (size_t n : keeperMembers_) members += n;
    // Each kept body counts towards one keeper: two keepers with 3 and 4 members need 7 kept
    // bodies.
    if (members != kept) return fail(members, " members of keepers, ", kept, " kept bodies");
    // is_sorted accepts equal neighbours and an empty list, so these two checks cover order, not
    // duplicates.
    if (!std::is_sorted(overlaps_.begin(), overlaps_.end()))
        return fail("the trigger overlaps are not sorted");
    if (!std::is_sorted(ballTriggers_.begin(), ballTriggers_.end()))
        return fail("the balls' trigger touches are not sorted");
    return {};
}

#endif

}  // namespace engine
