// Where a run's random draws come from. The world's pieces and the run's ammunition boxes ask
// here; the run director (game/replay/run_director.hpp) answers, with a daily world's own
// streams seeded from the day or, in any other run, the host's shared generator. Without a
// director (a test that builds a lone piece of the game) they draw from the host.
#pragma once

#include "platform/host/host.hpp"

namespace kickback {

class RunDraws : public kb::HostService {
public:
    static RunDraws* Of(kb::Host& host) { return host.FindService<RunDraws>(); }
    // The generator for the pieces of terrain layer `kind` (kPieceGround … kPieceBack, 1 to 3).
    static kb::Random& Pieces(kb::Host& host, int kind) {
        RunDraws* draws = Of(host);
        return draws ? draws->PieceRandom(host, kind) : host.Rand();
    }
    static kb::Random& Boxes(kb::Host& host) {
        RunDraws* draws = Of(host);
        return draws ? draws->BoxRandom(host) : host.Rand();
    }

    virtual kb::Random& PieceRandom(kb::Host& host, int kind) = 0;
    virtual kb::Random& BoxRandom(kb::Host& host) = 0;
};

}  // namespace kickback
