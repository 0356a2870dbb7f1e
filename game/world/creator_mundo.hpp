// The terrain builders, one per world: each holds its world's piece templates and spawns the piece
// that the world creator asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/world_count.hpp"
#include "platform/host/host.hpp"

namespace kickback {

// Piece kinds and piece-sequence states, as the creator and the builders pass them.
inline constexpr int32_t kPieceGround = 1;
inline constexpr int32_t kPieceMiddle = 2;
inline constexpr int32_t kPieceBack = 3;
inline constexpr int32_t kStateStart = 0;
inline constexpr int32_t kStateOrdinary = 1;
inline constexpr int32_t kStateEnd = 2;

// A world's terrain builder. The worlds differ only by the templates they are given and by whether
// a new stage opens with a start ground piece.
class CreatorMundo : public kb::Behaviour {
public:
    // Set in the scene.
    std::vector<kb::Template> pfSuelo;
    kb::Template pfSueloStart;
    kb::Template pfSueloEnd;
    std::vector<kb::Template> pfMedio;
    kb::Template pfMedioStart;
    kb::Template pfMedioEnd;
    std::vector<kb::Template> pfAtras;
    // The far layer's first piece of a stage, blending out of the world before (when set; else
    // an ordinary back piece).
    kb::Template pfAtrasStart;
    // Only the first world lays its start ground piece when a stage opens; the others open with
    // an ordinary piece of their own.
    bool opensWithStartGround = false;

    void CrearSuelo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent, int32_t transition);

private:
    const kb::Template* Choose(int32_t nSuelo, int32_t transition);
    const kb::Template* Pick(const std::vector<kb::Template>& from, int count, int32_t kind);
};

}  // namespace kickback
