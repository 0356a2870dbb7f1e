// Physics layers of the game and who touches whom.
#pragma once

#include <cstdint>

namespace kickback::layers {

constexpr int kDefault = 0;
constexpr int kGround = 8;    // terrain the gun lands on and the shot's ray strikes
constexpr int kPlayer = 9;    // the gun
constexpr int kDebris = 10;   // casings: they bounce on the ground and nothing else
constexpr int kMarker = 11;   // terrain creation and removal markers: triggers only
constexpr int kPickup = 12;   // ammunition boxes
constexpr int kScenery = 13;  // middle and back terrain: triggers that only the markers meet

constexpr uint32_t Mask(int layer) {
    return 1u << layer;
}

}  // namespace kickback::layers
