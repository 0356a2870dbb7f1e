#include "game/world/creator_manager.hpp"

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

void CreatorManager::CrearMundo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent) {
    const int32_t stages = static_cast<int32_t>(distances.size());

    // Every request, of any layer, is measured against the end of the ground layer's stage: the
    // first one beyond it starts the change for the ground and middle layers together.
    if (nMundoSuelo >= 1 && nMundoSuelo <= stages &&
        pos.x - offsetX > static_cast<float>(distances[static_cast<size_t>(nMundoSuelo - 1)]) &&
        transition1 == kStateOrdinary && transition2 == kStateOrdinary && !cancelNewWord) {
        transition1 = kStateEnd;
        transition2 = kStateEnd;
    }

    int32_t stage = nMundoSuelo;
    int32_t transition = kStateStart;  // the back layer has no start or end pieces
    if (nSuelo == kPieceGround) {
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
            int32_t next;
            if (nMundoSuelo < stages) {
                next = nMundoSuelo + 1;
            } else {
                offsetX += static_cast<float>(wordSize);
                next = 1;
            }
            ChangeColor = true;
            nMundoSuelo = next;
            int32_t index = next < 10 ? next - 1 : next - 10;
            targetBgColor = At(coloresBg, index);
            targetDegradezColor = At(coloresDegradez, index);
            transition1 = kStateStart;
        }
    } else if (nSuelo == kPieceMiddle) {
        if (transition2 == kStateStart) {
            transition2 = kStateOrdinary;
        } else if (transition2 == kStateEnd) {
            nMundoMedio = nMundoMedio < stages ? nMundoMedio + 1 : 1;
            transition2 = kStateStart;
        }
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
