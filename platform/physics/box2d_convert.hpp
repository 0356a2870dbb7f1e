// Conversions between our types and Box2D's; included by this layer's sources only.
#pragma once

#include <box2d/box2d.h>

#include <cmath>

#include "platform/host/math.hpp"

namespace kb {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
inline bool Finite(float f) {
    return std::isfinite(f);
}
inline bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace kb
