// Rigidbody2D: its prefab fields, and its settings and motion forwarded to the Box2D body.
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/PhysicsModule.h"

namespace engine {

// Holds a body's settings and passes its motion to the physics module, whether or not a physics
// record exists yet. Setters store the value in the component and then tell the module, if there
// is one. Motion goes through the module while live_.body points at a record; otherwise it is kept
// in live_ or read from the transform. Angular velocity is in degrees for callers and in radians
// inside.
BS_REGISTER_COMPONENT(Rigidbody2D);

// The module holds raw pointers to this component, so it has to drop them before the memory goes.
Rigidbody2D::~Rigidbody2D() {
    if (live_.module) live_.module->ForgetRigidbody(this);
}

// Writes the fields directly and, unlike the setters, does not tell the module.
void Rigidbody2D::Configure(const ConfigFields& fields) {
    if (fields.Has("bodyType")) {
        std::string t;
        fields.Get("bodyType", t);
        if (t == "Dynamic")
            type_ = RigidbodyType2D::Dynamic;
        else if (t == "Kinematic")
            type_ = RigidbodyType2D::Kinematic;
        else if (t == "Static")
            type_ = RigidbodyType2D::Static;
        else
            fields.Fail("bodyType",
                        "expected \"Dynamic\", \"Kinematic\" or \"Static\", not \"" + t + "\"");
    }
    if (fields.Has("collisionDetection")) {
        std::string m;
        fields.Get("collisionDetection", m);
        if (m == "Continuous")
            bullet_ = true;
        else if (m == "Discrete")
            bullet_ = false;
        else
            fields.Fail("collisionDetection",
                        "expected \"Discrete\" or \"Continuous\", not \"" + m + "\"");
    }
    // Read after "collisionDetection", so an explicit "bullet" wins: "Continuous" together with
    // bullet false leaves bullet_ false.
    fields.Get("bullet", bullet_);
    fields.Get("gravityScale", gravityScale_);
    fields.Get("fixedRotation", fixedRotation_);
    fields.Get("mass", mass_);
    fields.Get("linearDrag", linearDrag_);
    fields.Get("angularDrag", angularDrag_);
    fields.Get("simulated", simulated_);
}

// Null has two causes: no record yet, or a record without a Box2D body, as for a swept ball.
b2Body* Rigidbody2D::body() const {
    return live_.body ? live_.body->body : nullptr;
}

// Returns null without a module or while inactive, so callers must handle that. The const_cast is
// needed because the module takes a non-const component.
PhysicsBody* Rigidbody2D::EnsureBody() const {
    if (live_.body) return live_.body;
    if (!live_.module || !isActiveAndEnabled()) return nullptr;
    return live_.module->EnsureBody(const_cast<Rigidbody2D*>(this));
}

// --- settings ----------------------------------------------------------------------------

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    // Stored before the call, so that the module finds the new value if it reads the settings
    // back; the other setters keep this order.
    type_ = type;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetBullet(bool bullet) {
    bullet_ = bullet;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetMass(float mass) {
    mass_ = mass;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetLinearDrag(float drag) {
    linearDrag_ = drag;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (live_.module) live_.module->RigidbodyChanged(this);
}
void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (live_.module) live_.module->RigidbodyChanged(this);
}

// --- motion ------------------------------------------------------------------------------

Vector2 Rigidbody2D::velocity() const {
    // Relies on live_.module being set whenever live_.body is, as do the other motion methods.
    if (live_.body) return live_.module->VelocityOf(*live_.body);
    return live_.velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (live_.body)
        live_.module->SetVelocityOf(*live_.body, v);
    else
        live_.velocity = v;
}

float Rigidbody2D::angularVelocity() const {
    if (live_.body) return live_.module->AngularVelocityOf(*live_.body) * kRad2Deg;
    return live_.angularVelocity * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // Converted once here, so both branches hold radians: 180 degrees per second becomes about
    // 3.14.
    float w = degreesPerSecond * kDeg2Rad;
    if (live_.body)
        live_.module->SetAngularVelocityOf(*live_.body, w);
    else
        live_.angularVelocity = w;
}

// Without a record a Force is dropped, having no step to act over, while an Impulse goes into the
// stored velocity: (4, 0) on mass 2 adds (2, 0). The floor of 1e-4 on the mass prevents a division
// by zero.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (type_ != RigidbodyType2D::Dynamic) return;
    // Asks for the record now, so a force given before the next sync is not lost.
    if (PhysicsBody* rec = EnsureBody()) {
        live_.module->AddForceTo(*rec, force, mode);
        return;
    }
    // No physics to carry a force; an impulse still changes the velocity it will start with.
    if (mode == ForceMode2D::Impulse) live_.velocity += force / std::max(mass_, 1e-4f);
}

void Rigidbody2D::SetKeptSpeed(KeptSpeed* keeper, const Component* owner) {
    // Repeating the same pair costs nothing; the same keeper with another owner still goes
    // through.
    if (keeper == live_.keeper && owner == live_.keeperOwner) return;
    // A keeper may be set before the component has met a module, so the current one is tried next;
    // with neither, the pair is only remembered.
    if (PhysicsModule* m = live_.module ? live_.module : PhysicsModule::Current()) {
        m->SetKeptSpeed(this, keeper, owner);
    } else {
        live_.keeper = keeper;
        live_.keeperOwner = owner;
    }
}

void Rigidbody2D::MovePosition(Vector2 p) {
    // Only a request is recorded, and a later call before it is carried out replaces the target.
    live_.hasMovePosition = true;
    live_.movePosition = p;
    if (live_.module) live_.module->RigidbodyMoved(this);
}

void Rigidbody2D::MoveRotation(float degrees) {
    live_.hasMoveRotation = true;
    // Stays in degrees, unlike the stored angular velocity.
    live_.moveRotation = degrees;
    if (live_.module) live_.module->RigidbodyMoved(this);
}

Vector2 Rigidbody2D::position() const {
    if (live_.body) return live_.module->PositionOf(*live_.body);
    // A component not yet on an object has no transform to ask, so the answer is the origin.
    return gameObject() ? transform().position() : Vector2{};
}

float Rigidbody2D::rotation() const {
    if (live_.body) return live_.module->AngleOf(*live_.body) * kRad2Deg;
    return gameObject() ? transform().rotation() : 0.0f;
}

// A body without a record counts as not awake.
bool Rigidbody2D::IsAwake() const {
    return live_.body && live_.module->IsAwake(*live_.body);
}

// --- life --------------------------------------------------------------------------------

void Rigidbody2D::OnEnable() {
    // Enabling again keeps the module it already has; only a component without one takes the
    // current module, and with neither nothing happens.
    if (PhysicsModule* m = live_.module ? live_.module : PhysicsModule::Current())
        m->RigidbodyEnabled(this);
}

void Rigidbody2D::OnDisable() {
    if (live_.module) live_.module->RigidbodyDisabled(this);
}

void Rigidbody2D::OnDestroy() {
    // Done here as well as in the destructor, so the module lets go even if the component's memory
    // is freed later.
    if (live_.module) live_.module->ForgetRigidbody(this);
}

}  // namespace engine
