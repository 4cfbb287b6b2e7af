// Physics2D: static calls forwarded to the current runtime's PhysicsModule.
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsModule.h"

namespace engine {

namespace {

// Looks up the current PhysicsModule anew on each call and forwards to it, keeping no physics
// state here. Without a module, queries return an empty result and setters do nothing.
PhysicsModule* CurrentModule() {
    PhysicsModule* m = PhysicsModule::Current();
    // One flag serves the whole process, so a later runtime that also lacks a module logs nothing
    // more.
    static bool reported = false;
    if (!m && !reported) {
        reported = true;
        Log::Error("Physics2D: the runtime has no PhysicsModule; physics queries find nothing");
    }
    return m;
}

}  // namespace

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    PhysicsModule* m = CurrentModule();
    return m ? m->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int layerMask, float speed, float after) {
    PhysicsModule* m = CurrentModule();
    return m ? m->CircleCast(origin, radius, direction, distance, layerMask, speed, after)
             : RaycastHit2D{};
}

Collider* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    PhysicsModule* m = CurrentModule();
    return m ? m->OverlapPoint(point, layerMask) : nullptr;
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Without a module the setting is dropped, not kept for a module that becomes current later.
    if (PhysicsModule* m = CurrentModule()) m->IgnoreLayerCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    PhysicsModule* m = CurrentModule();
    // False means that the layers meet, which agrees with the full mask that GetLayerCollisionMask
    // falls back to.
    return m ? m->GetIgnoreLayerCollision(a, b) : false;
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) {
    PhysicsModule* m = CurrentModule();
    // All 32 bits set: with no matrix to consult, the layer is taken to meet every other.
    return m ? m->GetLayerCollisionMask(layer) : ~0u;
}

Vector2 Physics2D::gravity() {
    PhysicsModule* m = CurrentModule();
    return m ? m->gravity() : Vector2{};
}

void Physics2D::SetGravity(Vector2 g) {
    // Gravity belongs to the module, so a value set under one runtime does not carry over through
    // this class to another.
    if (PhysicsModule* m = CurrentModule()) m->SetGravity(g);
}

}  // namespace engine
