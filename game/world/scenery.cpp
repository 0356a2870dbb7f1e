#include "game/world/scenery.hpp"

#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "platform/physics/physics_world.hpp"

namespace kickback {

void Banderin::OnFirstFrame() {
    float best = SaveLoad::instance ? SaveLoad::instance->gameData.Best() : 0.0f;
    if (best == 0) {
        Destroy(Object());
        return;
    }
    GetNode().SetPosition({best * kBestToWorld, 0, 0});
}

void Banderin::FrameTick() {
    if (checkComplete || Object().Destroyed()) return;
    auto* world = GetHost().FindService<kb::PhysicsWorld>();
    if (!world) return;
    kb::Vec3 p = GetNode().LocalPosition();
    // Until the terrain under the pennant has been built the ray finds nothing; it is cast again
    // every frame until it does.
    auto hit = world->Raycast({p.x, p.y}, direction, layerMask);
    if (!hit) return;
    GetNode().SetLocalPosition({p.x, hit->point.y - 0.15f, p.z});
    checkComplete = true;
}

void ParallaxScript::OnFirstFrame() {
    startpos = GetNode().Position().x;
}

void ParallaxScript::PhysicsTick() {
    if (!cam) return;
    kb::Vec3 p = GetNode().Position();
    GetNode().SetPosition({cam->GetNode().Position().x * parallaxEffect + startpos, p.y, p.z});
}

}  // namespace kickback
