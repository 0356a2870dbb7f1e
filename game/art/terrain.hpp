// The look of the nine worlds: their colours and the pictures of their terrain pieces, drawn from
// each piece's own outline so that what the gun touches is what the player sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/vector_sprite.hpp"

namespace kickback::art {

// One world's colours. Index = world number - 1.
struct WorldLook {
    const char* name;
    kb::Color sky;                                 // the plain background
    kb::Color skyGlow;                             // the gradient overlay rising from the horizon
    kb::Color particles;                           // what a shot or a landing throws up
    kb::Color surface, surfaceLight, surfaceDark;  // the top band of the ground
    kb::Color earth, earthDark;                    // the ground below it
    kb::Color middle, middleDark, middleDetail;    // the middle layer's hills and props
    kb::Color back, backLight;                     // the far layer
    kb::Color accent;                              // signs, flags, the end gate
};

const WorldLook& World(int number);  // 1..kWorldCount; other numbers are brought into range

// What a ground piece carries besides its surface and earth.
enum class GroundMark { None, Start, End };

// A ground piece of world `number`: `surface` is its top line in local units from its left joint
// (x rising), and the earth reaches down to `bottom`. `seed` varies the details between pieces.
kb::Sprite GroundPiece(int number, const std::vector<kb::Vec2>& surface, float bottom,
                       uint32_t seed, GroundMark mark = GroundMark::None);
// The middle layer: hills behind the ground with the world's props on them.
kb::Sprite MiddlePiece(int number, const std::vector<kb::Vec2>& skyline, float bottom,
                       uint32_t seed);
// The far layer: mountains, dunes or towers in the world's haze.
kb::Sprite BackPiece(int number, const std::vector<kb::Vec2>& skyline, float bottom, uint32_t seed);
// The same pieces between two worlds: the colours pass from world `from` at the left joint to
// world `to` at the right one, and each half carries its own world's things (a middle piece
// keeps its props to its first half). A world's last ground and middle pieces blend into the
// next world, and the far layer's first piece of a world blends out of the one before, so that
// no layer changes with a cut.
kb::Sprite GroundBlend(int from, int to, const std::vector<kb::Vec2>& surface, float bottom,
                       uint32_t seed, GroundMark mark = GroundMark::None);
// `passFrom`: where along the piece the passing begins (0, the whole piece, unless a long piece
// passes over its last part only).
kb::Sprite MiddleBlend(int from, int to, const std::vector<kb::Vec2>& skyline, float bottom,
                       uint32_t seed, float passFrom = 0);
kb::Sprite BackBlend(int from, int to, const std::vector<kb::Vec2>& skyline, float bottom,
                     uint32_t seed, float passFrom = 0);
// The five above make a piece's picture once and keep it for the session, for at most this many
// pieces (the worlds' templates number about 150); the pictures kept and what they hold once
// drawn (asking makes the shapes and triangles of any not drawn yet).
constexpr size_t kKeptPieceLimit = 256;
size_t KeptPieceCount();
size_t KeptPieceBytes();

// Full-view backdrop, 1.5 wide and 1 tall around the origin: wide enough that the view's scale of
// it covers a 21:9 window.
kb::Sprite PlainBackground();
// The same size, white and opaque at the bottom fading to clear at the top.
kb::Sprite GradientOverlay();
// A small chip of ground, tinted by the particle colour.
kb::Sprite GroundChip();

}  // namespace kickback::art
