// Conversions between the engine's 2D math types and Box2D's (physics sources only).
#pragma once

#include <box2d/box2d.h>

#include "engine/core/Math.h"

namespace engine {

inline b2Vec2 ToB2(Vector2 v) {
    return b2Vec2(v.x, v.y);
}
inline Vector2 FromB2(const b2Vec2& v) {
    return Vector2{v.x, v.y};
}

}  // namespace engine
