// Ray casts with a layer mask (the aim preview's layer 11) and point queries.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/PhysicsTestKit.h"

using namespace engine;
using namespace physics_test;

namespace {

// Each test builds a small scene and queries it directly through Physics2D, checking hits against
// positions worked out from the boxes' centres and half sizes. One walks a table of rays over a
// single fixed scene, one feeds the first hit into a second cast, and one changes an object
// between queries. Only the last runs a physics step, and its changes come after that step, so the
// queries themselves must pick up new, moved and deactivated objects.
constexpr int kSurfaceMask = 1 << kSurfaceLayer;

// One ray and its expected result; point and normal are not read when expectName is null.
struct RayCase {
    const char* what;
    Vector2 origin, direction;
    float distance;
    int mask;
    const char* expectName;  ///< nullptr: no hit
    Vector2 point, normal;
};

}  // namespace

TEST(PhysicsRaycastTest, ClosestHitOnTheMaskedLayers) {
    PhysicsWorld w;
    w.Walls();
    // Along x = 0 going up from y = -3, the lower faces come in the order ball -1.1, Near 0.9,
    // Sensor 1.9, Block 2.5, so a wrongly applied mask or a counted trigger gives a different name
    // or point.
    w.Box("Block", {0, 3}, {1, 1}, kSurfaceLayer, "Block");
    w.Box("Near", {0, 1}, {1, 0.2f}, 0);                                  // another layer, nearer
    w.Box("Sensor", {0, 2}, {9, 0.2f}, kSurfaceLayer, "FailLine", true);  // triggers never hit
    w.Box("Corner", {3, 3}, {1, 1}, kSurfaceLayer)->transform().SetRotation(45);
    w.Ball({0, -1}, {0, 0});  // a ball on the ray, layer 8

    // The turned block's face lies 0.5 from its centre along the diagonal, which is h / 2 on each
    // axis, so the hit is near (2.646, 2.646).
    const float h = std::sqrt(0.5f);
    const RayCase cases[] = {
        {"up to the block", {0, -3}, {0, 1}, 100, kSurfaceMask, "Block", {0, 2.5f}, {0, -1}},
        {"any layer meets the ball first",
         {0, -3},
         {0, 2},
         100,
         Physics2D::kAllLayers,
         "Ball",
         {0, -1.1f},
         {0, -1}},
        {"layer 0 only", {0, -3}, {0, 1}, 100, 1, "Near", {0, 0.9f}, {0, -1}},
        {"too short", {0, -3}, {0, 1}, 5.0f, kSurfaceMask, nullptr, {}, {}},
        {"sideways to the right wall",
         {0, -3},
         {1, 0},
         100,
         kSurfaceMask,
         "rightWall",
         {4.5f, -3},
         {-1, 0}},
        {"diagonal onto a turned block",
         {0, 0},
         {1, 1},
         100,
         kSurfaceMask,
         "Corner",
         {3 - h / 2, 3 - h / 2},
         {-h, -h}},
        {"zero direction", {0, -3}, {0, 0}, 100, kSurfaceMask, nullptr, {}, {}},
        {"a layer with nothing on it", {0, -3}, {0, 1}, 100, 1 << 3, nullptr, {}, {}},
    };
    for (const RayCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        RaycastHit2D hit = Physics2D::Raycast(tc.origin, tc.direction, tc.distance, tc.mask);
        if (!tc.expectName) {
            EXPECT_FALSE(hit);
            continue;
        }
        // Stops the test on a miss, before the collider is dereferenced.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject()->name, tc.expectName);
        EXPECT_EQ(hit.transform, &hit.collider->gameObject()->transform());
        EXPECT_NEAR(hit.point.x, tc.point.x, 1e-3f);
        EXPECT_NEAR(hit.point.y, tc.point.y, 1e-3f);
        EXPECT_NEAR(hit.normal.x, tc.normal.x, 1e-3f);
        EXPECT_NEAR(hit.normal.y, tc.normal.y, 1e-3f);
        EXPECT_NEAR(hit.distance, Vector2::Distance(tc.origin, hit.point), 1e-3f);
        // The fraction is of the requested distance, whatever the direction's length: the {0, 2}
        // ray travels 1.9 of 100, giving 0.019.
        EXPECT_NEAR(hit.fraction, hit.distance / tc.distance, 1e-5f);
    }
}

TEST(PhysicsRaycastTest, AimPreviewBounceStraightUpComesStraightBack) {
    PhysicsWorld w;
    w.Walls();
    Vector2 origin{0, -6};
    RaycastHit2D first = Physics2D::Raycast(origin, {0, 1}, 100, kSurfaceMask);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first.point.y, 7.15f, 1e-3f);  // the top wall's lower face
    Vector2 back = Vector2::Reflect({0, 1}, first.normal);
    RaycastHit2D second =
        Physics2D::Raycast(first.point + first.normal * 0.09f, back, 100, kSurfaceMask);
    ASSERT_TRUE(second);
    EXPECT_NEAR(second.point.y, -7.2f, 1e-3f);  // the bottom wall's upper face
    EXPECT_EQ(second.collider->gameObject()->name, "bottomWall");
}

TEST(PhysicsRaycastTest, QueriesSeeObjectsMovedOrAddedThisFrame) {
    PhysicsWorld w;
    GameObject* wall = w.Box("Wall", {0, 2}, {4, 0.5f}, kSurfaceLayer);
    w.Step();
    wall->transform().SetPosition({0, 4});  // the layout places walls after start-up
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, 1}, 100, kSurfaceMask);
    ASSERT_TRUE(hit);
    // The moved wall's lower face is 4 - 0.25; a stale position would give 1.75.
    EXPECT_NEAR(hit.point.y, 3.75f, 1e-3f);
    wall->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}, 100, kSurfaceMask));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 4}), nullptr);
    wall->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 4}), wall->GetComponent<Collider>());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 4}, 1), nullptr);  // wrong layer
}
