// Transform math, hierarchy changes and rect layout.
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

// Composes 2D affine matrices and derives local, world and drawn poses from them by walking the
// parent chain on each call; no world value is stored, so a change in a parent shows at once. A
// rect's position and size come from its anchors and its parent's rect instead of localPosition_.
// The position and rotation setters call NoteMove before they write, which keeps the pose from
// before a fixed step's first move for DrawnMatrix to blend from. SetParent hands the owning
// pointer and the raw child link from the old parent, or the scene's roots, to the new one.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = a * o.tx + b * o.ty + tx;
    r.ty = c * o.tx + d * o.ty + ty;
    return r;
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    Affine2 r;
    // A matrix that flattens an axis, such as one with a zero scale, has no inverse; the all-zero
    // result avoids dividing by zero.
    if (std::fabs(det) < 1e-20f) return Affine2{0, 0, 0, 0, 0, 0};
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Uses the inverted linear part computed just above, so the order matters. With scale 2 and tx
    // 6, r.a is 0.5 and r.tx is -3, which takes 6 back to 0.
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
}

Affine2 Affine2::TRS(Vector2 t, float degrees, Vector2 s) {
    float rad = degrees * kDeg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    // Scale applies first, then rotation, then translation. At 90 degrees with scale (2, 1), the
    // point (1, 0) lands at (0, 2) before t is added.
    return Affine2{cs * s.x, -sn * s.y, sn * s.x, cs * s.y, t.x, t.y};
}

// --- rect layout ---------------------------------------------------------------------

void Transform::LocalRect(float& xMin, float& yMin, float& width, float& height) const {
    Vector2 size = RectSize();
    Vector2 pivot = rect_ ? rect_->pivot : Vector2{0.5f, 0.5f};
    width = size.x;
    height = size.y;
    xMin = -pivot.x * width;
    yMin = -pivot.y * height;
}

// Recurses through the parents until one has no rect and counts as size zero, where sizeDelta
// alone gives the size. Anchors 0 to 1 in a parent 200 wide with sizeDelta.x of -20 give a width
// of 180.
Vector2 Transform::RectSize() const {
    if (!rect_) return {};
    Vector2 parentSize = parent_ ? parent_->RectSize() : Vector2{};
    return {(rect_->anchorMax.x - rect_->anchorMin.x) * parentSize.x + rect_->sizeDelta.x,
            (rect_->anchorMax.y - rect_->anchorMin.y) * parentSize.y + rect_->sizeDelta.y};
}

Vector2 Transform::localPosition() const {
    if (!rect_) return localPosition_;
    // The pivot's place: the anchors' reference point (interpolated by the pivot) inside
    // the parent's rect, plus the anchored position. A parent without a rect counts as a
    // rect of size zero around its origin.
    float pxMin = 0, pyMin = 0, pw = 0, ph = 0;
    if (parent_ && parent_->isRect()) parent_->LocalRect(pxMin, pyMin, pw, ph);
    const RectData& r = *rect_;
    // With a parent 200 wide and pivot 0.5, pxMin is -100; anchors 0.25 and 0.75 fall at -50 and
    // 50. A pivot of 0 then picks -50, and an anchoredPosition.x of 10 gives -40.
    float ax0 = pxMin + r.anchorMin.x * pw, ax1 = pxMin + r.anchorMax.x * pw;
    float ay0 = pyMin + r.anchorMin.y * ph, ay1 = pyMin + r.anchorMax.y * ph;
    return {ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x,
            ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y};
}

void Transform::SetLocalPosition(Vector2 p) {
    NoteMove();
    if (!rect_) {
        localPosition_ = p;
        return;
    }
    // anchoredPosition is a plain addend in localPosition(), so shifting it by the missing
    // distance reaches p without solving for the anchors.
    Vector2 now = localPosition();
    rect_->anchoredPosition += p - now;
}

RectData& Transform::MakeRect() {
    if (!rect_) {
        rect_.emplace();
        // From here on localPosition() reads the rect and no longer localPosition_. Carrying the
        // old value over keeps the object in place when its parent has no rect.
        rect_->anchoredPosition = localPosition_;
    }
    return *rect_;
}

// --- world values ----------------------------------------------------------------------

Affine2 Transform::localToWorld() const {
    Affine2 local = Affine2::TRS(localPosition(), localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vector2 Transform::position() const {
    return parent_ ? parent_->localToWorld().Apply(localPosition()) : localPosition();
}

void Transform::SetPosition(Vector2 world) {
    SetLocalPosition(parent_ ? parent_->worldToLocal().Apply(world) : world);
}

float Transform::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float degrees) {
    NoteMove();
    localRotation_ = parent_ ? degrees - parent_->rotation() : degrees;
}

void Transform::SetLocalRotation(float degrees) {
    NoteMove();
    localRotation_ = degrees;
}

// --- drawing between fixed steps ------------------------------------------------------------

void InterpolatePose(Vector2 fromPosition, float fromDegrees, Vector2 toPosition, float toDegrees,
                     float fraction, Vector2& position, float& degrees) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    position = fromPosition + (toPosition - fromPosition) * f;
    // The remainder takes the shorter way round. From 350 to 10 degrees the turn is 20, not -340;
    // at fraction 0.25 the result is 10 - 20 * 0.75 = -5, the same heading as 355.
    float turn = std::remainder(toDegrees - fromDegrees, 360.0f);
    degrees = toDegrees - turn * (1.0f - f);
}

void Transform::NoteMove() {
    Runtime* rt = Runtime::CurrentOrNull();
    const TimeState* t = rt ? &rt->time() : nullptr;
    // A move outside a fixed step, or with no runtime, drops the saved pose, so the object is
    // drawn where it was put instead of sliding there.
    if (!t || !t->inFixedStep) {
        stepMoved_ = 0;
        return;
    }
    // Later moves in the same step keep the first saved pose, the one from before the step moved
    // anything.
    if (stepMoved_ == t->fixedStepCount) return;
    stepMoved_ = t->fixedStepCount;
    stepFromPosition_ = localPosition();
    stepFromRotation_ = localRotation_;
}

Affine2 Transform::DrawnMatrix(int64_t lastStep, float fraction) const {
    Affine2 local;
    // Only a transform moved in the last step is blended; others use their current pose. Each
    // ancestor decides this for itself in the recursion below, and scale is not blended.
    if (stepMoved_ != 0 && stepMoved_ == lastStep) {
        Vector2 p;
        float deg;
        InterpolatePose(stepFromPosition_, stepFromRotation_, localPosition(), localRotation_,
                        fraction, p, deg);
        local = Affine2::TRS(p, deg, localScale_);
    } else {
        local = Affine2::TRS(localPosition(), localRotation_, localScale_);
    }
    return parent_ ? parent_->DrawnMatrix(lastStep, fraction) * local : local;
}

Affine2 Transform::drawnLocalToWorld() const {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return localToWorld();
    const TimeState& t = rt->time();
    return DrawnMatrix(t.fixedStepCount, t.fixedStepFraction);
}

Vector2 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vector2 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y};
}

Vector2 Transform::up() const {
    return Vector2::up().Rotated(rotation());
}
Vector2 Transform::right() const {
    return Vector2::right().Rotated(rotation());
}

// --- hierarchy -------------------------------------------------------------------------

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with a matching name is taken and there is no backtracking: with two
        // children "A", "A/B" searches only the first. An empty path returns this transform.
        for (Transform* c : at->children_)
            if (c->gameObject_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (gameObject_->scene())
        list = &gameObject_->scene()->roots_;
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (gameObject_->scene())
        list = &gameObject_->scene()->roots_;
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    list->erase(it);
    // Clamped after the erase, so the size is an allowed index and means the end: of three
    // siblings two remain, and 2 appends. SetAsLastSibling relies on this with its huge index.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
    // The scene order of everything below it changed (the canvases' draw order follows it).
    if (Scene* scene = gameObject_->scene()) scene->Touch(gameObject_, true);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    GameObject* go = gameObject_;
    // IsChildOf also counts a transform as its own child, so this refuses the object itself as
    // parent and keeps the hierarchy free of cycles.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("cannot move " + go->name + " under its own descendant");
        return;
    }
    Scene* scene = go->scene();
    if (newParent && newParent->gameObject()->scene() != scene) {
        Log::Error("cannot move " + go->name + " between a template and the scene");
        return;
    }
    if (go->isBeingDestroyed() && !(newParent && newParent->gameObject()->isBeingDestroyed())) {
        // Its tree is going: leaving it now would leave it half destroyed.
        Log::Error("cannot move " + go->name + " out of a tree that is being destroyed");
        return;
    }
    if (!scene) {
        // Template trees are built with GameObject::AddTemplateChild; their ownership lies
        // with whoever holds the template root.
        Log::Error("cannot reparent the template object " + go->name);
        return;
    }
    bool wasActive = go->activeInHierarchy();
    // World values must be read while parent_ still points to the old parent, since they are
    // computed through it.
    Vector2 worldPos = position();
    float worldRot = rotation();
    Vector2 worldScale = lossyScale();

    // Take ownership from the old owner.
    std::unique_ptr<GameObject> owned;
    if (parent_) {
        GameObject* oldParent = parent_->gameObject_;
        auto& own = oldParent->ownedChildren_;
        for (auto it = own.begin(); it != own.end(); ++it)
            if (it->get() == go) {
                // Moved out before the erase, which would otherwise destroy the object along with
                // its list entry.
                owned = std::move(*it);
                own.erase(it);
                break;
            }
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    } else {
        owned = scene->TakeRoot(go);
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        newParent->gameObject_->ownedChildren_.push_back(std::move(owned));
    } else {
        scene->AddRoot(std::move(owned));
    }

    if (worldPositionStays) {
        // These setters work against the new parent_, so they must follow the relinking. During a
        // fixed step they also record a pose through NoteMove, which is why stepMoved_ is cleared
        // after them.
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector2 ps = parent_ ? parent_->lossyScale() : Vector2::one();
        // A world scale of 6 under a parent scale of 2 becomes a local 3; under a zero parent
        // scale the world value is kept, avoiding a division by zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
    }
    // Its pose before the move was in the old parent's space: nothing to draw between.
    stepMoved_ = 0;
    scene->Touch(go, true);  // a new place: its tree's parents and scene order changed
    // Comes last, when links, pose and indexes are settled, and passes the activity held under the
    // old parent for comparison.
    go->OnHierarchyActiveMaybeChanged(wasActive);
}

}  // namespace engine
