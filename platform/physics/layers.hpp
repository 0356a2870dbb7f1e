// Collision layers: every object sits on one of 32 layers; masks select sets of them.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kb {

constexpr int kLayerCount = 32;

inline constexpr bool IsValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

namespace LayerMask {

constexpr uint32_t kNothing = 0;
constexpr uint32_t kEverything = 0xFFFFFFFFu;

// The mask of one layer; an out-of-range layer gives an empty mask rather than a shifted garbage
// bit.
constexpr uint32_t Of(int layer) {
    return IsValidLayer(layer) ? (1u << layer) : 0u;
}

constexpr uint32_t Of(std::initializer_list<int> layers) {
    uint32_t mask = 0;
    for (int l : layers)
        mask |= Of(l);
    return mask;
}

constexpr bool Contains(uint32_t mask, int layer) {
    return (mask & Of(layer)) != 0;
}

}  // namespace LayerMask

}  // namespace kb
