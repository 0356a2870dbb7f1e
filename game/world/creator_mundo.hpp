// The nine terrain builders: each holds one world's piece templates and spawns the piece that the
// world creator asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

// Piece kinds and piece-sequence states, as the creator and the builders pass them.
inline constexpr int32_t kPieceGround = 1;
inline constexpr int32_t kPieceMiddle = 2;
inline constexpr int32_t kPieceBack = 3;
inline constexpr int32_t kStateStart = 0;
inline constexpr int32_t kStateOrdinary = 1;
inline constexpr int32_t kStateEnd = 2;

// What the nine builders share: their fields and their one algorithm. The worlds differ only by
// the templates they are given and by whether a new stage opens with a start ground piece.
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

    void CrearSuelo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent, int32_t transition);

protected:
    explicit CreatorMundo(bool startGroundPiece) : startGroundPiece_(startGroundPiece) {}

private:
    const kb::Template* Choose(int32_t nSuelo, int32_t transition);
    const kb::Template* Pick(const std::vector<kb::Template>& from, int count, int32_t kind);

    bool startGroundPiece_;
};

// Only the first world lays a start ground piece when a stage opens; the others open with an
// ordinary piece of their own.
class CreatorMundo1 : public CreatorMundo {
public:
    CreatorMundo1() : CreatorMundo(true) {}
};
class CreatorMundo2 : public CreatorMundo {
public:
    CreatorMundo2() : CreatorMundo(false) {}
};
class CreatorMundo3 : public CreatorMundo {
public:
    CreatorMundo3() : CreatorMundo(false) {}
};
class CreatorMundo4 : public CreatorMundo {
public:
    CreatorMundo4() : CreatorMundo(false) {}
};
class CreatorMundo5 : public CreatorMundo {
public:
    CreatorMundo5() : CreatorMundo(false) {}
};
class CreatorMundo6 : public CreatorMundo {
public:
    CreatorMundo6() : CreatorMundo(false) {}
};
class CreatorMundo7 : public CreatorMundo {
public:
    CreatorMundo7() : CreatorMundo(false) {}
};
class CreatorMundo8 : public CreatorMundo {
public:
    CreatorMundo8() : CreatorMundo(false) {}
};
class CreatorMundo9 : public CreatorMundo {
public:
    CreatorMundo9() : CreatorMundo(false) {}
};

}  // namespace kickback
