// Transform: 2D position, z rotation and scale in a parent's space, the ordered children,
// and for UI objects a rect with anchors and pivot.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

/// Rect layout of a UI object inside its parent's rect (all in UI units).
struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};  ///< pivot relative to the anchors' reference point
    Vector2 sizeDelta{100, 100}; ///< size beyond the anchors' span
};

/// A 2D affine transform (rows: a b tx / c d ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 TRS(Vector2 t, float degrees, Vector2 s);
};

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // --- local values --------------------------------------------------------------
    /// For a rect object this is derived from its anchors, pivot and anchored position.
    Vector2 localPosition() const;
    void SetLocalPosition(Vector2 p);
    float localRotation() const { return localRotation_; }  ///< degrees about z
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }
    Vector2 localScale() const { return localScale_; }
    void SetLocalScale(Vector2 s) { localScale_ = s; }

    // --- world values --------------------------------------------------------------
    Vector2 position() const;
    void SetPosition(Vector2 world);
    float rotation() const;  ///< world z rotation in degrees
    void SetRotation(float degrees);
    Vector2 lossyScale() const;
    /// The object's local axes in world space.
    Vector2 up() const;
    Vector2 right() const;
    Affine2 localToWorld() const;
    Affine2 worldToLocal() const { return localToWorld().Inverse(); }
    Vector2 TransformPoint(Vector2 local) const { return localToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return worldToLocal().Apply(world); }
    void Translate(Vector2 worldDelta) { SetPosition(position() + worldDelta); }

    // --- hierarchy -----------------------------------------------------------------
    Transform* parent() const { return parent_; }
    /// Moves this object under `parent` (nullptr: to the scene root). With
    /// `worldPositionStays` the world position, rotation and scale are kept; otherwise the
    /// local values are kept. The object becomes the parent's last child.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// The first direct child named `name`; a "a/b/c" path walks down level by level.
    /// Inactive children are included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    // --- rect (UI) -----------------------------------------------------------------
    bool isRect() const { return rect_.has_value(); }
    RectData* rect() { return rect_ ? &*rect_ : nullptr; }
    const RectData* rect() const { return rect_ ? &*rect_ : nullptr; }
    /// Makes this a rect object (keeping its current local position as anchored position).
    RectData& MakeRect();
    /// Width and height of the rect in its own local units; zero for a non-rect object.
    Vector2 RectSize() const;
    /// The rect's corners in local space: x min, y min, width, height.
    void LocalRect(float& xMin, float& yMin, float& width, float& height) const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector2 localPosition_{};
    float localRotation_ = 0.0f;
    Vector2 localScale_{1, 1};
    std::optional<RectData> rect_;
};

}  // namespace engine
