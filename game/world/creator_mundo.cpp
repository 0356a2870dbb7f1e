#include "game/world/creator_mundo.hpp"

#include "game/data/run_draws.hpp"
#include "game/world/crear_suelo.hpp"

namespace kickback {

const kb::Template* CreatorMundo::Pick(const std::vector<kb::Template>& from, int count,
                                       int32_t kind) {
    if (from.empty()) return nullptr;
    // A daily world draws each layer's pieces from that day's own stream for the layer: the
    // same pieces for every player, however the gun flies.
    int r = RunDraws::Pieces(GetHost(), kind).Range(0, count);
    if (r < 0 || r >= static_cast<int>(from.size())) return nullptr;
    return &from[static_cast<size_t>(r)];
}

const kb::Template* CreatorMundo::Choose(int32_t nSuelo, int32_t transition) {
    const int grounds = static_cast<int>(pfSuelo.size());
    switch (nSuelo) {
        case kPieceBack:
            if (transition == kStateStart && pfAtrasStart) return &pfAtrasStart;
            return Pick(pfAtras, static_cast<int>(pfAtras.size()), nSuelo);
        case kPieceMiddle:
            if (transition == kStateStart) return &pfMedioStart;
            if (transition == kStateEnd) return &pfMedioEnd;
            // The last ordinary middle piece is never drawn: the range stops one short of it.
            return Pick(pfMedio, static_cast<int>(pfMedio.size()) - 1, nSuelo);
        case kPieceGround:
            if (transition == kStateEnd) return &pfSueloEnd;
            if (transition == kStateStart && opensWithStartGround) return &pfSueloStart;
            return Pick(pfSuelo, grounds, nSuelo);
        default:
            return nullptr;
    }
}

void CreatorMundo::CrearSuelo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent, int32_t transition) {
    const kb::Template* t = Choose(nSuelo, transition);
    if (!t || !*t) return;
    kb::GameObject& piece = Spawn(*t, pos, 0, parent);
    // Every new piece is the newest of its layer, start and end pieces included.
    if (auto* trigger = piece.Get<kickback::CrearSuelo>()) trigger->lastFloor = true;
}

}  // namespace kickback
