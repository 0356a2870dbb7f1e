// The nine worlds' terrain pieces, the ground particles and the scene's first piece of each layer.
#pragma once

#include <cstdint>
#include <vector>

#include "game/art/terrain.hpp"
#include "platform/host/host.hpp"

namespace kickback {

class CreatorMundo;

// How a world's ground takes a landing gun.
struct GroundMaterial {
    float friction;
    float bounciness;
};
const GroundMaterial& GroundMaterialOf(int world);

// Where the terrain sits, in world units.
inline constexpr float kJointY = -2.0f;  // every ground joint: pieces start and end here
// Local: the earth reaches below the view's bottom (-7.37, which a shake only ever raises).
inline constexpr float kPieceBottom = -6.5f;
// The layers behind reach down only as far as the layer in front of them can leave uncovered:
// every pixel drawn twice costs a software-drawn frame dearly.
inline constexpr float kMiddleBottom = -4.5f;  // world -5.5, under the deepest ground dip
inline constexpr float kBackBottom = -1.5f;    // world -2, under the middle layer's joints
// The trigger is a strip at the right-hand end of a piece: the creation marker reaches it when
// the piece's end comes near, and the removal marker only once the whole piece is behind it.
inline constexpr float kTriggerWidth = 6.0f;
inline constexpr float kMiddleLayerY = -1.0f;
inline constexpr float kBackLayerY = -0.5f;

// The surface line of a piece, local to its left joint: x rising from 0, y 0 at both ends.
using Surface = std::vector<kb::Vec2>;

// The convex parts under a surface down to `bottom`, each at most 8 corners, that together fill
// the ground exactly (no part crosses a dip).
std::vector<std::vector<kb::Vec2>> SolidParts(const Surface& surface, float bottom);

// Builds a terrain piece into `root`: picture, solid ground (kind 1 only), trigger, Spawner and
// the CrearSuelo component.
// `other` (0 for none) is the world a ground or middle piece passes into at its right end, or the
// one a back piece passes out of at its left end: the pieces where one world gives way to the
// next. Only the picture changes: the ground's solid shape and material are its world's.
void BuildGroundPiece(kb::GameObject& root, int world, const Surface& surface, art::GroundMark mark,
                      uint32_t seed, int other = 0);
// `passFrom`: where along it a long piece begins to pass (0: the whole piece).
void BuildMiddlePiece(kb::GameObject& root, int world, const Surface& skyline, uint32_t seed,
                      int other = 0, float passFrom = 0);
void BuildBackPiece(kb::GameObject& root, int world, const Surface& skyline, uint32_t seed,
                    int other = 0, float passFrom = 0);

// The middle layer's last piece of a world, which sinks into a clearing as it passes into the
// next world's colours, its props on its first half.
inline constexpr float kPassingMiddleWidth = 30.0f;
// The far layer's first piece of a world, which passes out of the last world's colours: short,
// for the change to be placed closely.
inline constexpr float kPassingBackWidth = 24.0f;

// The longest piece of a kind (1 ground, 2 middle, 3 back) any world lays, in world units.
float LongestPiece(int32_t kind);

// Gives a builder its world's templates.
void FillBuilder(CreatorMundo& builder, int world);

// The scene's first piece of each layer: long enough to reach from behind the widest view to the
// creation marker's first place.
const Surface& FirstGroundSurface();
const Surface& FirstMiddleSkyline();
const Surface& FirstBackSkyline();
// Builds the scene's first piece of a layer (kind 1 ground, 2 middle, 3 back) into `piece`: in the
// first ground's world and the first stage's colours, the layers behind passing into the second
// world over their ends.
void BuildFirstPiece(kb::GameObject& piece, int32_t kind);
inline constexpr float kFirstPieceStart = -125.0f;
// The first stage is short and the first pieces long: the first middle and back pieces already
// pass into the second world over their last so many units.
inline constexpr float kFirstMiddlePass = 60.0f;
inline constexpr float kFirstBackPass = 80.0f;

kb::Template GroundBurstTemplate();
kb::Template GroundDustTemplate();

}  // namespace kickback
