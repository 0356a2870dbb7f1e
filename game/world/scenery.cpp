#include "game/world/scenery.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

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

// The world box around a rectangle (half size h) of a turned node's own frame.
Box TurnedBox(const kb::Node& node, kb::Vec2 center, kb::Vec2 h) {
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (kb::Vec2 c :
         {kb::Vec2{-h.x, -h.y}, kb::Vec2{h.x, -h.y}, kb::Vec2{h.x, h.y}, kb::Vec2{-h.x, h.y}}) {
        kb::Vec2 w = node.TransformPoint({center.x + c.x, center.y + c.y, 0}).xy();
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    }
    return b;
}

// The world box around a rectangle of a node's own frame.
inline Box WorldBox(const kb::Node& node, kb::Vec2 center, kb::Vec2 size) {
    kb::Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    const kb::Pose& w = node.World();
    if (w.rotation != 0) return TurnedBox(node, center, h);
    // Unturned (every piece and marker): the box is the rectangle, scaled and moved.
    kb::Vec2 c{w.position.x + center.x * w.scale.x, w.position.y + center.y * w.scale.y};
    kb::Vec2 e{h.x * std::fabs(w.scale.x), h.y * std::fabs(w.scale.y)};
    return {{c.x - e.x, c.y - e.y}, {c.x + e.x, c.y + e.y}};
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

bool LayerChain::Unchanged(const std::vector<kb::Node*>& children) const {
    // Pieces join a layer at its end and leave it only by their destruction, which takes them out
    // of its children: after any such change the count differs, or the last child is a newcomer
    // (or, at a dead one's address, another trigger). The first is checked as well.
    return children.size() == pieces_.size() &&
           (children.empty() ||
            (pieces_.front().node == children.front() && pieces_.front().chain &&
             pieces_.back().node == children.back() && pieces_.back().chain));
}

void LayerChain::Refresh(const std::vector<kb::Node*>& children) {
    // (A child without a trigger gets an empty one, never hears a marker, and, first or last,
    // has the list found again each step: the layers hold only pieces.)
    pieces_.clear();
    ordered_ = true;
    for (Cursor& c : cursors_)
        c = Cursor{};
    float lo = -std::numeric_limits<float>::infinity(), hi = lo;
    for (kb::Node* node : children) {
        Piece piece{node, node->Object().Get<CrearSuelo>(), lo, hi};
        if (const CrearSuelo* chain = piece.chain.Get()) {
            const kb::Pose local = node->LocalPose();
            const float h = std::fabs(chain->stripSize.x) * 0.5f;
            const float a = local.position.x + (chain->stripCenter.x - h) * local.scale.x;
            const float b = local.position.x + (chain->stripCenter.x + h) * local.scale.x;
            piece.lo = std::min(a, b);
            piece.hi = std::max(a, b);
            if (local.rotation != 0 || !(piece.lo >= lo && piece.hi >= hi)) ordered_ = false;
            lo = piece.lo;
            hi = piece.hi;
        }
        pieces_.push_back(piece);
    }
}

void LayerChain::PhysicsTick() {
    struct Reach {
        Box box;
        const std::string* tag;
        bool creates;  // the creation marker: only the newest piece of the layer can answer it
        // The pieces it may overlap: whatever lies outside cannot.
        size_t first = 0, last = 0;
    };
    Reach reaches[kMaxMarkers];
    size_t count = 0;
    for (size_t i = 0; i < markers.size() && count < std::size(reaches); ++i) {
        kb::GameObject* m = markers[i].Get();
        if (!m || !m->ActiveInHierarchy()) continue;
        reaches[count++] = {WorldBox(m->GetNode(), {0, 0}, markerSize), &m->Tag(),
                            m->Tag() == std::string_view("CrearSuelo")};
    }
    if (count == 0) return;
    kb::Node& node = GetNode();
    if (!Unchanged(node.Children())) Refresh(node.Children());
    const kb::Pose& layer = node.World();
    const size_t n = pieces_.size();
    if (!ordered_ || layer.rotation != 0 || layer.scale.x == 0) {
        for (size_t i = 0; i < count; ++i)
            reaches[i].last = n;
    } else {
        // A marker's pieces: those whose strips, in the layer's frame, reach into the marker's x
        // widened by a margin far above the rounding of the few products that place a strip in
        // the world.
        for (size_t i = 0; i < count; ++i) {
            Reach& r = reaches[i];
            const float margin = 1.0f + 1e-4f * (std::fabs(r.box.min.x) + std::fabs(r.box.max.x) +
                                                 std::fabs(layer.position.x));
            const float u0 = (r.box.min.x - margin - layer.position.x) / layer.scale.x;
            const float u1 = (r.box.max.x + margin - layer.position.x) / layer.scale.x;
            const float from = std::min(u0, u1), to = std::max(u0, u1);
            if (!std::isfinite(from) || !std::isfinite(to)) {
                r.last = n;
                continue;
            }
            Cursor& c = cursors_[i];
            if (!(from >= c.fromMin && from < c.fromMax && to > c.toMin && to <= c.toMax)) {
                const auto at = [&](size_t k, bool low) {
                    return k >= n ? std::numeric_limits<float>::infinity()
                                  : (low ? pieces_[k].lo : pieces_[k].hi);
                };
                const auto before = [&](size_t k, bool low) {
                    return k == 0 ? -std::numeric_limits<float>::infinity() : at(k - 1, low);
                };
                const size_t first = static_cast<size_t>(
                    std::partition_point(pieces_.begin(), pieces_.end(),
                                         [&](const Piece& p) { return p.hi <= from; }) -
                    pieces_.begin());
                const size_t last = static_cast<size_t>(
                    std::partition_point(pieces_.begin(), pieces_.end(),
                                         [&](const Piece& p) { return p.lo < to; }) -
                    pieces_.begin());
                c = {first,
                     std::max(first, last),
                     before(first, false),
                     at(first, false),
                     before(last, true),
                     at(last, true)};
            }
            r.first = c.first;
            r.last = c.last;
        }
    }
    size_t begin = n, end = 0;
    for (size_t i = 0; i < count; ++i) {
        if (reaches[i].first == reaches[i].last) continue;
        begin = std::min(begin, reaches[i].first);
        end = std::max(end, reaches[i].last);
    }
    // Each piece hears every marker its strip overlaps, in the markers' order; a marker is
    // compared only with its own pieces. By index over a list that a successor (joining the layer
    // during the walk) leaves alone until the next step.
    for (size_t p = begin, next; p < end; p = next) {
        next = end;        // past p, the first piece of a marker's that is not p's
        size_t heard = 0;  // the markers that may reach p and that it may answer
        CrearSuelo* chain = nullptr;
        bool alive = true;
        for (size_t i = 0; i < count; ++i) {
            const Reach& r = reaches[i];
            if (p < r.first || p >= r.last) {
                if (r.first > p && r.first < next) next = r.first;
                continue;
            }
            next = p + 1;
            if (!chain && alive && !(chain = pieces_[p].chain.Get())) alive = false;
            if (chain && (!r.creates || chain->lastFloor)) ++heard;
        }
        if (heard == 0) continue;
        kb::GameObject& piece = chain->Object();
        if (!piece.ActiveInHierarchy()) continue;  // switched off behind the view
        Box strip = StripBox(layer, *pieces_[p].node, chain->stripCenter, chain->stripSize);
        for (size_t i = 0; i < count; ++i) {
            const Reach& r = reaches[i];
            if (p < r.first || p >= r.last) continue;
            if (!piece.ActiveInHierarchy()) break;  // the removal marker switched it off
            if (r.creates && !chain->lastFloor) continue;
            if (strip.Overlaps(r.box)) chain->Reached(*r.tag);
        }
    }
}

}  // namespace kickback
