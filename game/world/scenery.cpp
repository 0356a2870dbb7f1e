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
    const kb::Pose& w = node.World();
    if (w.rotation == 0) {
        // Unturned (every piece and marker): the box is the rectangle, scaled and moved.
        kb::Vec2 c{w.position.x + center.x * w.scale.x, w.position.y + center.y * w.scale.y};
        kb::Vec2 e{h.x * std::fabs(w.scale.x), h.y * std::fabs(w.scale.y)};
        return {{c.x - e.x, c.y - e.y}, {c.x + e.x, c.y + e.y}};
    }
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (kb::Vec2 c :
         {kb::Vec2{-h.x, -h.y}, kb::Vec2{h.x, -h.y}, kb::Vec2{h.x, h.y}, kb::Vec2{-h.x, h.y}}) {
        kb::Vec2 w = node.TransformPoint({center.x + c.x, center.y + c.y, 0}).xy();
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    }
    return b;
}

// A piece's strip in the world. The layer moves every step, which leaves its pieces' world poses
// to be composed again; unturned, layer and piece compose in a few products instead.
Box StripBox(const kb::Pose& layer, const kb::Node& piece, kb::Vec2 center, kb::Vec2 size) {
    const kb::Pose local = piece.LocalPose();
    if (layer.rotation != 0 || local.rotation != 0) return WorldBox(piece, center, size);
    const kb::Vec2 scale{layer.scale.x * local.scale.x, layer.scale.y * local.scale.y};
    const kb::Vec2 at{layer.position.x + local.position.x * layer.scale.x + center.x * scale.x,
                      layer.position.y + local.position.y * layer.scale.y + center.y * scale.y};
    const kb::Vec2 e{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    return {{at.x - e.x, at.y - e.y}, {at.x + e.x, at.y + e.y}};
}

}  // namespace

void LayerChain::Refresh() {
    const std::vector<kb::Node*>& children = GetNode().Children();
    bool same = children.size() == pieces_.size();
    for (size_t i = 0; same && i < children.size(); ++i)
        same = pieces_[i].node == children[i] && pieces_[i].chain;
    if (same) return;
    // (A child without a trigger gets an empty one, and the list is found again each step: the
    // layers hold only pieces.)
    pieces_.clear();
    for (kb::Node* node : children)
        pieces_.push_back({node, node->Object().Get<CrearSuelo>()});
}

void LayerChain::PhysicsTick() {
    struct Reach {
        Box box;
        const std::string* tag;
        bool creates;  // the creation marker: only the newest piece of the layer can answer it
    };
    Reach reaches[4];
    size_t count = 0;
    for (size_t i = 0; i < markers.size() && count < std::size(reaches); ++i) {
        kb::GameObject* m = markers[i].Get();
        if (!m || !m->ActiveInHierarchy()) continue;
        reaches[count++] = {WorldBox(m->GetNode(), {0, 0}, markerSize), &m->Tag(),
                            m->Tag() == "CrearSuelo"};
    }
    if (count == 0) return;
    Refresh();
    const kb::Pose& layer = GetNode().World();
    // By index over a list that a successor (joining the layer during the walk) leaves alone
    // until the next step.
    for (size_t p = 0; p < pieces_.size(); ++p) {
        CrearSuelo* chain = pieces_[p].chain.Get();
        if (!chain) continue;
        kb::GameObject& piece = chain->Object();
        if (!piece.ActiveInHierarchy()) continue;  // switched off behind the view
        Box strip = StripBox(layer, *pieces_[p].node, chain->stripCenter, chain->stripSize);
        for (size_t i = 0; i < count; ++i) {
            const Reach& r = reaches[i];
            if (!piece.ActiveInHierarchy()) break;  // the removal marker switched it off
            if (r.creates && !chain->lastFloor) continue;
            if (strip.Overlaps(r.box)) chain->Reached(*r.tag);
        }
    }
}

}  // namespace kickback
