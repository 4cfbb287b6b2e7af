// The orthographic camera and the mapping between window pixels and world points.
#include "engine/render/Camera.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Screen.h"

namespace engine {

BS_REGISTER_COMPONENT(Camera);

// An override counts only above 0, so SetAspect with zero or a negative value acts like
// ResetAspect.
float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// A camera without a game object is taken to sit at the origin. With orthographicSize 5 and aspect
// 0.5625 the rectangle there is 5.625 by 10, from (-2.8125, -5).
void Camera::WorldRect(float& xMin, float& yMin, float& width, float& height) const {
    Vector2 c = gameObject() ? transform().position() : Vector2{};
    height = orthographicSize * 2.0f;
    width = height * aspect();
    xMin = c.x - width * 0.5f;
    yMin = c.y - height * 0.5f;
}

// Takes a snapshot, so both point conversions share CameraView's formulas; later changes to the
// camera don't reach a view already made.
static CameraView ViewOf(const Camera& cam) {
    CameraView v;
    v.centre = cam.gameObject() ? cam.transform().position() : Vector2{};
    v.halfHeight = cam.orthographicSize;
    v.aspect = cam.aspect();
    return v;
}

Vector2 Camera::ScreenToWorldPoint(Vector2 px) const {
    return ViewOf(*this).ScreenToWorld(px);
}
Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    return ViewOf(*this).WorldToScreen(world);
}

Camera* Camera::main() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return nullptr;
    // Asked for by every layout, hit test and aim of every frame: the answer is kept until a
    // camera joins, leaves, is enabled, disabled, activated, deactivated, retagged or goes.
    static TypeCache<Camera, Camera*> cache;
    Scene& scene = rt->scene();
    return cache.Get(scene, [&scene] {
        Camera* first = nullptr;
        Camera* tagged = nullptr;
        scene.ForEachOfType<Camera>([&](Camera* c) {
            // Once a tagged camera is found the remaining visits do nothing, so the first enabled
            // tagged one wins.
            if (tagged || !c->enabled()) return;
            if (c->gameObject()->CompareTag("MainCamera")) tagged = c;
            if (!first) first = c;
        });
        return tagged ? tagged : first;
    });
}

void Camera::Configure(const ConfigFields& fields) {
    fields.Get("orthographicSize", orthographicSize);
    fields.Get("backgroundColor", backgroundColor);
    // Checked after the read because WorldToScreen divides by the height and width derived from
    // this value.
    if (orthographicSize <= 0.0f) fields.Fail("orthographicSize", "must be greater than 0");
}

CameraView CameraView::Current() {
    CameraView v;
    // Stands only when there is no camera; otherwise the whole view is replaced, including any
    // aspect override.
    v.aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    if (Camera* cam = Camera::main()) v = ViewOf(*cam);
    return v;
}

// Pixel y grows downwards, so it is subtracted from the top edge. In a 540 by 960 window the
// default view maps pixel (0, 0) to (-2.8125, 5). Pixels outside the window are not clamped.
Vector2 CameraView::ScreenToWorld(Vector2 px) const {
    float w = worldWidth(), h = worldHeight();
    float sx = px.x / static_cast<float>(Screen::width());
    float sy = px.y / static_cast<float>(Screen::height());
    return {centre.x - w * 0.5f + sx * w, centre.y + h * 0.5f - sy * h};
}

// Inverse of ScreenToWorld: in that same view (1.40625, -2.5) lies at fractions 0.75 and 0.75,
// giving pixel (405, 720).
Vector2 CameraView::WorldToScreen(Vector2 world) const {
    float w = worldWidth(), h = worldHeight();
    float sx = (world.x - (centre.x - w * 0.5f)) / w;
    float sy = ((centre.y + h * 0.5f) - world.y) / h;
    return {sx * static_cast<float>(Screen::width()), sy * static_cast<float>(Screen::height())};
}

}  // namespace engine
