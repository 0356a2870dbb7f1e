// How many worlds the terrain has; stages past the last world use them again from the first.
// Everything that comes one per world (its look, its high sky, its ground's material, its
// builder in the world creator) is a list sized by its own entries and checked against this one
// number, so that adding a world starts here and the compiler names every list then short.
#pragma once

#include <cstdint>

namespace kickback {

inline constexpr int32_t kWorldCount = 9;

}  // namespace kickback
