#include "game/world/scenery.hpp"

#include <algorithm>
#include <cmath>

#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/world/crear_suelo.hpp"
#include "platform/physics/collider.hpp"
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

bool Banderin::GroundBuiltTo(float x) const {
    const auto& pieces = groundLayer->GetNode().Children();
    if (pieces.empty()) return false;
    kb::Node* newest = pieces.back();
    auto* chain = newest->Object().Get<CrearSuelo>();
    kb::Node* joint = chain && chain->Spawner ? &chain->Spawner->GetNode() : newest;
    return joint->Position().x >= x;
}

void Banderin::FrameTick() {
    if (checkComplete || Object().Destroyed()) return;
    auto* world = GetHost().FindService<kb::PhysicsWorld>();
    if (!world) return;
    kb::Vec3 p = GetNode().LocalPosition();
    // Until the terrain under the pennant has been built the ray would find nothing: the chain
    // grows from the left, so it is cast once the newest piece's right-hand joint has passed the
    // pennant (and again every frame should it still find nothing there).
    if (groundLayer && !GroundBuiltTo(p.x)) return;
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

namespace {

struct Box {
    kb::Vec2 min, max;
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// The world box around a rectangle of a node's own frame.
Box WorldBox(const kb::Node& node, kb::Vec2 center, kb::Vec2 size) {
    kb::Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (kb::Vec2 c :
         {kb::Vec2{-h.x, -h.y}, kb::Vec2{h.x, -h.y}, kb::Vec2{h.x, h.y}, kb::Vec2{-h.x, h.y}}) {
        kb::Vec2 w = node.TransformPoint({center.x + c.x, center.y + c.y, 0}).xy();
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    }
    return b;
}

}  // namespace

void LayerChain::PhysicsTick() {
    struct Reach {
        Box box;
        const std::string* tag;
    };
    std::vector<Reach> reaches;
    for (auto& m : markers) {
        if (!m || !m->ActiveInHierarchy()) continue;
        if (auto* box = m->Get<kb::BoxCollider>())
            reaches.push_back({WorldBox(m->GetNode(), box->Offset(), box->Size()), &m->Tag()});
    }
    if (reaches.empty()) return;
    // A copy: a successor joins the layer while the pieces are walked.
    std::vector<kb::Node*> pieces = GetNode().Children();
    for (kb::Node* node : pieces) {
        kb::GameObject& piece = node->Object();
        auto* chain = piece.Get<CrearSuelo>();
        if (!chain || !piece.ActiveInHierarchy()) continue;
        Box strip = WorldBox(*node, chain->stripCenter, chain->stripSize);
        for (const Reach& r : reaches) {
            if (!piece.ActiveInHierarchy()) break;  // the removal marker switched it off
            if (strip.Overlaps(r.box)) chain->Reached(*r.tag);
        }
    }
}

}  // namespace kickback
