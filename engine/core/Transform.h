// Transform: 2D position, z rotation and scale in a parent's space, the ordered children,
// and for UI objects a rect with anchors and pivot.
//
// Drawing between fixed steps: game logic and physics move objects on the fixed step (0.02 s),
// frames come at their own rate. A transform remembers its local pose from before the fixed
// step that first moved it; the renderer draws it between that pose and the pose now, by the
// fraction of a step that the frame's time has run past the last step (drawnLocalToWorld), the
// usual fixed step with interpolation: motion is smooth at any frame rate and lags the physics
// by at most one step. A move made outside a fixed step (a spawn, a teleport, a frame's own
// animation) is drawn where it lands at once. Whatever moves objects on the step feeds this by
// setting their poses there; a mover that keeps its own poses (a ball store outside the scene)
// draws with the same rule through InterpolatePose and Time::fixedStepFraction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

/// The pose to draw between two fixed steps: `from` before the last step, `to` after it,
/// `fraction` of a step later (0..1); rotation in degrees, the short way round.
void InterpolatePose(Vector2 fromPosition, float fromDegrees, Vector2 toPosition, float toDegrees,
                     float fraction, Vector2& position, float& degrees);

/// Rect layout of a UI object inside its parent's rect (all in UI units).
struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};   ///< pivot relative to the anchors' reference point
    Vector2 sizeDelta{100, 100};  ///< size beyond the anchors' span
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
    void SetLocalRotation(float degrees);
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

    // --- drawing between fixed steps ------------------------------------------------
    /// The world matrix to draw this frame: the pose of each object up the hierarchy that the
    /// last fixed step moved is taken between its pose before that step and now, by the
    /// current runtime's step fraction; any other object is where it is.
    Affine2 drawnLocalToWorld() const;
    Vector2 drawnPosition() const { return drawnLocalToWorld().Apply({0.0f, 0.0f}); }
    /// Draws the object where it is from now on, as if it had not moved in the last step: for
    /// a jump made during a step (a teleport, not motion), right after the move.
    void SnapDrawnPose() { stepMoved_ = 0; }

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
    /// Before a change of the local pose: keeps the pose it is leaving when this is the
    /// running fixed step's first move of it; outside a fixed step the move is not drawn
    /// between poses.
    void NoteMove();
    Affine2 DrawnMatrix(int64_t lastStep, float fraction) const;
    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector2 localPosition_{};
    float localRotation_ = 0.0f;
    Vector2 localScale_{1, 1};
    std::optional<RectData> rect_;
    int64_t stepMoved_ = 0;       ///< the fixed step that last moved it (0: none since)
    Vector2 stepFromPosition_{};  ///< its local pose before that step
    float stepFromRotation_ = 0.0f;
};

}  // namespace engine
