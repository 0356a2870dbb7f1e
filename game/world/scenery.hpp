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
class LayerChain : public kb::Behaviour {
public:
    std::vector<kb::Ref<kb::GameObject>> markers;  // tagged; their boxes are markerSize
    kb::Vec2 markerSize{20, 60};                   // around each marker's node, unturned

    void PhysicsTick() override;

private:
    // The layer's pieces and their triggers, found again only when the layer's children change
    // (a spawn, a destroy): looking the trigger up on every piece every step costs more than the
    // comparisons themselves.
    struct Piece {
        kb::Node* node;
        kb::Ref<CrearSuelo> chain;
    };
    void Refresh();
    std::vector<Piece> pieces_;
};

}  // namespace kickback
