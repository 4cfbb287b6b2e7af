// Collider: the base of the 2D collider components (box, circle, polygon), with the settings
// that every shape shares: trigger flag, offset, material, density, restitution threshold.
//
// How a collider becomes a Box2D fixture:
//  - It attaches to the nearest enabled Rigidbody2D on its own object or a parent; without one
//    its object gets a static body of its own.
//  - The fixture is made at the first physics sync after the collider is enabled (the next
//    fixed step or the next query such as Physics2D::Raycast), so fields set right after
//    AddComponent or Instantiate are taken into account.
//  - The size comes from the object's world scale (lossyScale) when the fixture is first
//    made. Later scale changes (a block's squeeze tween) change only the drawing; the setters
//    below rebuild the fixture with that first scale.
//  - A collider on a child object keeps its pose relative to the body; when the child moves
//    or turns relative to its body the fixture is rebuilt (which Box2D sees as a new contact
//    for a ball touching it at that moment). A rotating block is better given its own
//    kinematic Rigidbody2D.
//  - The category of a collider is its object's layer (layer n is bit n); which layers meet
//    is decided by the layer collision matrix (Physics2D::IgnoreLayerCollision).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Shape;
class b2Fixture;
struct b2Transform;

namespace engine {

class PhysicsModule;
class Rigidbody2D;
struct PhysicsBody;

/// Surface of a collider. Box2D mixes two surfaces as: friction sqrt(f1 * f2), bounciness
/// max(b1, b2). The default is a frictionless surface that does not bounce.
struct PhysicsMaterial2D {
    float bounciness = 0.0f;  ///< restitution, 0 (no bounce) to 1 (keeps the speed)
    float friction = 0.0f;
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);  ///< copies the settings, not the fixture
    ~Collider() override;

    /// Reads "isTrigger", "offset", "density", "restitutionThreshold" and "material"
    /// ({"bounciness": b, "friction": f}).
    void Configure(const ConfigFields& fields) override;

    bool isTrigger() const { return isTrigger_; }
    /// A trigger reports OnTriggerEnter and does not push anything.
    void SetIsTrigger(bool trigger);
    /// Centre of the shape in the object's local space (scaled with the object).
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    const PhysicsMaterial2D& material() const { return material_; }
    void SetMaterial(const PhysicsMaterial2D& material);
    float density() const { return density_; }
    void SetDensity(float density);
    /// Contacts slower than this (world units per second) do not bounce. Box2D mixes two
    /// thresholds as the smaller one; balls set 0 so that every bounce keeps its speed.
    float restitutionThreshold() const { return restitutionThreshold_; }
    void SetRestitutionThreshold(float threshold);

    /// The Rigidbody2D whose body holds this collider, or nullptr (static or not made yet).
    Rigidbody2D* attachedRigidbody() const;
    /// True once the collider takes part in the physics: a fixture in the world, or the circle
    /// of a swept ball.
    bool hasFixture() const { return live_.body != nullptr; }
    /// True if the world point lies inside the shape (false before it takes part).
    bool OverlapPoint(Vector2 worldPoint) const;
    /// The scale the fixture was sized with (valid once hasFixture() was true).
    Vector2 bakedScale() const { return live_.bakedScale; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// The shape in body space: `scale` is the object's scale when the collider was first
    /// made, `toBody` places the object's origin in the body. Returns nullptr (after logging)
    /// for a shape that cannot be made (zero size, too few points).
    virtual std::unique_ptr<b2Shape> MakeShape(Vector2 scale, const b2Transform& toBody) const = 0;
    /// Rebuilds the fixture at the next physics sync (after a setting changed).
    void MarkChanged();

private:
    friend class PhysicsModule;

    bool isTrigger_ = false;
    Vector2 offset_{};
    PhysicsMaterial2D material_{};
    float density_ = 1.0f;
    float restitutionThreshold_ = 1.0f;

    /// Runtime state owned by the PhysicsModule; a copied component starts without any.
    struct Live {
        PhysicsModule* module = nullptr;  ///< set while the module knows this collider
        PhysicsBody* body = nullptr;
        b2Fixture* fixture = nullptr;
        bool queued = false;  ///< waiting in the module's build queue
        bool baked = false;
        Vector2 bakedScale{1, 1};
        Vector2 relPosition{};  ///< pose in the body when the fixture was made
        float relRotation = 0.0f;
        int layer = 0;  ///< layer the fixture was filtered with
        Live() = default;
        Live(const Live&) : Live() {}
        Live& operator=(const Live&) { return *this; }
    } live_;
};

}  // namespace engine
