// Small scenery behaviours of a run: the best-distance pennant and the parallax layers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/physics/collider.hpp"

namespace kickback {

class CrearSuelo;

// Marks the player's best distance: placed at the best distance, then dropped onto the terrain
// under it once that terrain exists.
class Banderin : public kb::Behaviour {
public:
    kb::Vec2 direction{0, -1};            // the ray that finds the ground
    uint32_t layerMask = 0;               // the layers that count as ground
    kb::Ref<kb::GameObject> groundLayer;  // the chain of ground pieces, newest last
    bool checkComplete = false;

    void OnFirstFrame() override;
    void FrameTick() override;

private:
    bool GroundBuiltTo(float x) const;
};

// A background layer that moves by a fixed fraction of the camera's x: 0 stays put in the world,
// 1 travels with the camera. It neither wraps nor repeats.
class ParallaxScript : public kb::Behaviour {
public:
    float startpos = 0;
    kb::Ref<kb::GameObject> cam;
    float parallaxEffect = 0;

    void OnFirstFrame() override;
    void PhysicsTick() override;
};

// On each terrain layer: each step, after the layer has moved, the trigger strips of its active
// pieces are compared with the terrain markers' boxes, and a piece whose strip a marker overlaps
// hears it (CrearSuelo::Reached). Neither the strips nor the markers are in the physics world:
// the markers move every step, and Box2D would re-place their shapes and look for new pairs in
// its broad phase on every step, for two boxes that meet one strip a second.
//
// A layer's pieces stand still in it and join it left to right, so their strips lie in x order
// along it: each marker is compared only with the few pieces whose strips lie about its x, found
// by a search of that order, and those pieces hear it in the order and on the step a walk of
// every piece would give them. A layer whose pieces are out of that order, or turned, is walked
// whole.
class LayerChain : public kb::Behaviour {
public:
    std::vector<kb::Ref<kb::GameObject>> markers;  // tagged; their boxes are markerSize
    kb::Vec2 markerSize{20, 60};                   // around each marker's node, unturned

    void PhysicsTick() override;

private:
    // The layer's pieces and their triggers, found again only when the layer's children change
    // (a spawn, a destroy): looking the trigger up on every piece every step costs more than the
    // comparisons themselves. lo and hi: the strip's x in the layer's own frame.
    struct Piece {
        kb::Node* node;
        kb::Ref<CrearSuelo> chain;
        float lo, hi;
    };
    // Where a marker's search of the pieces ended: the pieces [first, last) that its x (in the
    // layer's frame, widened by a margin) reaches, and the span of that x within which the same
    // search would end there again. A marker moves a little each step, and a search is needed
    // only once it passes a strip's end.
    struct Cursor {
        size_t first = 0, last = 0;
        float fromMin = 1, fromMax = 0, toMin = 1, toMax = 0;  // holds for no x: search
    };
    static constexpr size_t kMaxMarkers = 4;
    bool Unchanged(const std::vector<kb::Node*>& children) const;
    void Refresh(const std::vector<kb::Node*>& children);
    std::vector<Piece> pieces_;
    bool ordered_ = false;  // the strips' lo and hi both rise along the list; none is turned
    Cursor cursors_[kMaxMarkers];
};

}  // namespace kickback
