#include "game/world/creator_manager.hpp"

#include <algorithm>

#include "platform/render/sprite_renderer.hpp"

namespace kickback {

kb::Ref<CreatorManager> CreatorManager::instance;

namespace {

// Equal in the blend's sense: the squared distance of the four components below 1e-10.
bool SameColour(kb::Color a, kb::Color b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

kb::Color Approach(kb::Color from, kb::Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

kb::Color At(const std::vector<kb::Color>& colours, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(colours.size())) return {};
    return colours[static_cast<size_t>(i)];
}

}  // namespace

void CreatorManager::OnCreate() {
    kb::RegisterSceneSingleton(*this);
    currentBgColor = At(coloresBg, 0);
    currentDegradadoColor = At(coloresDegradez, 0);
    if (bg) bg->color = currentBgColor;
    if (bgDegradado) bgDegradado->color = currentDegradadoColor;
}

void CreatorManager::OnFirstFrame() {
    wordSize = distances.empty() ? 0 : distances.back();
}

CreatorMundo* CreatorManager::Builder(int32_t world) const {
    if (world < 1 || world > kWorldCount) return nullptr;
    return mundos[static_cast<size_t>(world - 1)].Get();
}

int32_t CreatorManager::NextStage(int32_t stage) const {
    return stage < static_cast<int32_t>(distances.size()) ? stage + 1 : 1;
}

bool CreatorManager::ChangeUnderWay() const {
    return transition1 == kStateEnd || transition2 == kStateEnd || nMundoMedio != nMundoSuelo ||
           nMundoAtras != nMundoSuelo;
}

bool CreatorManager::Starts(int32_t stage, int32_t state, bool ahead, float x, float lead) const {
    const int32_t stages = static_cast<int32_t>(distances.size());
    if (state != kStateOrdinary || ahead || nMundoSuelo < 1 || nMundoSuelo > stages) return false;
    // A layer left behind by the ground's change (a short lead, a long piece) catches up at once.
    if (stage != nMundoSuelo) return true;
    // Once won, the run's gun freezes the world, but a change begun in any layer runs on in all.
    if (cancelNewWord && !ChangeUnderWay()) return false;
    // Never more than two thirds of the stage: a short stage is not to show the next world from
    // its beginning.
    const float end = static_cast<float>(distances[static_cast<size_t>(nMundoSuelo - 1)]);
    const float begin =
        nMundoSuelo > 1 ? static_cast<float>(distances[static_cast<size_t>(nMundoSuelo - 2)]) : 0;
    return x > end - std::min(lead, kLeadShare * (end - begin));
}

void CreatorManager::CrearMundo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent) {
    // Each layer passes into the next world at its own first request beyond the end of the
    // ground's stage, less its lead: the ground at the end itself, under its gate; the layers
    // behind it earlier, so that the next world shows in the distance first. A layer that has
    // passed waits for the ground before it may pass again.
    const float x = pos.x - offsetX;
    if (nSuelo == kPieceGround) {
        // Not while a layer is still a stage behind: the ground moves on with the others.
        if (!Behind(nMundoMedio, medioAhead) && !Behind(nMundoAtras, atrasAhead) &&
            Starts(nMundoSuelo, transition1, false, x, 0))
            transition1 = kStateEnd;
    } else if (nSuelo == kPieceMiddle) {
        if (Starts(nMundoMedio, transition2, medioAhead, x, leadMedio)) {
            medioAhead = nMundoMedio == nMundoSuelo;
            transition2 = kStateEnd;
        }
    } else if (nSuelo == kPieceBack && Starts(nMundoAtras, transition3, atrasAhead, x, leadAtras)) {
        // The far layer has no end piece: it opens the next stage with this very request.
        atrasAhead = nMundoAtras == nMundoSuelo;
        nMundoAtras = NextStage(nMundoAtras);
        transition3 = kStateStart;
    }

    int32_t stage = nMundoAtras;
    int32_t transition = transition3;
    if (nSuelo == kPieceGround) {
        stage = nMundoSuelo;
        transition = transition1;
    } else if (nSuelo == kPieceMiddle) {
        stage = nMundoMedio;
        transition = transition2;
    }
    if (stage >= 1 && stage <= 18) {
        if (CreatorMundo* b = Builder(WorldOfStage(stage)))
            b->CrearSuelo(nSuelo, pos, parent, transition);
    }

    if (nSuelo == kPieceGround) {
        if (transition1 == kStateStart) {
            transition1 = kStateOrdinary;
        } else if (transition1 == kStateEnd) {
            const int32_t next = NextStage(nMundoSuelo);
            if (next == 1) offsetX += static_cast<float>(wordSize);
            ChangeColor = true;
            nMundoSuelo = next;
            // The layers that had passed ahead are with the ground again; the others are behind.
            medioAhead = atrasAhead = false;
            int32_t index = next < 10 ? next - 1 : next - 10;
            targetBgColor = At(coloresBg, index);
            targetDegradezColor = At(coloresDegradez, index);
            transition1 = kStateStart;
        }
    } else if (nSuelo == kPieceMiddle) {
        if (transition2 == kStateStart) {
            transition2 = kStateOrdinary;
        } else if (transition2 == kStateEnd) {
            nMundoMedio = NextStage(nMundoMedio);
            transition2 = kStateStart;
        }
    } else if (nSuelo == kPieceBack && transition3 == kStateStart) {
        transition3 = kStateOrdinary;
    }
}

void CreatorManager::FrameTick() {
    if (!ChangeColor) return;
    if (SameColour(currentBgColor, targetBgColor)) {
        // The overlay is left where it is: its blend ends with the plain background's.
        ChangeColor = false;
        currentBgColor = targetBgColor;
        return;
    }
    currentBgColor = Approach(currentBgColor, targetBgColor, 0.02f);
    if (bg) bg->FadeTo(currentBgColor);
    currentDegradadoColor = Approach(currentDegradadoColor, targetDegradezColor, 0.02f);
    if (bgDegradado) bgDegradado->FadeTo(currentDegradadoColor);
}

void CreatorManager::Retire(kb::GameObject& piece) {
    if (!piece.ActiveSelf()) Destroy(piece);
}

}  // namespace kickback
