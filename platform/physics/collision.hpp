// What a behaviour is told when one of its object's colliders starts touching a solid collider.
#pragma once

#include <vector>

#include "platform/host/math.hpp"

namespace kb {

class Collider;
class GameObject;

struct Collision {
    GameObject* other = nullptr;        // the object of the collider we touched
    Collider* otherCollider = nullptr;  // the collider we touched
    Collider* collider = nullptr;       // our own collider that touched it
    std::vector<Vec2> points;           // world contact points, as many as the manifold has
    Vec2 relativeVelocity;              // our body's velocity minus the other's, at first touch
};

}  // namespace kb
