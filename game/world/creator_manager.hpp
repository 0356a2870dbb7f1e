// The world creator: decides which of the nine worlds builds each new terrain piece, when the
// terrain passes from one world to the next, and which background colours go with each world.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/world/creator_mundo.hpp"
#include "platform/host/host.hpp"

namespace kb {
class SpriteRenderer;
}

namespace kickback {

class CreatorManager : public kb::Behaviour {
public:
    static kb::Ref<CreatorManager> instance;

    // Set in the scene.
    std::vector<int32_t> distances;
    std::vector<kb::Color> coloresBg;
    std::vector<kb::Color> coloresDegradez;
    // The builder of world w is entry w - 1.
    std::array<kb::Ref<CreatorMundo>, kWorldCount> mundos;
    kb::Ref<kb::SpriteRenderer> bg;
    kb::Ref<kb::SpriteRenderer> bgDegradado;

    kb::Color currentBgColor;
    kb::Color currentDegradadoColor;
    bool ChangeColor = false;
    bool cancelNewWord = false;  // set by the progress HUD once the run has won its gun
    kb::Color targetBgColor;
    kb::Color targetDegradezColor;
    int32_t nMundoSuelo = 1;
    int32_t nMundoMedio = 1;
    int32_t transition1 = 1;
    int32_t transition2 = 1;
    float offsetX = 0;
    int32_t wordSize = 0;

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameTick() override;

    void CrearMundo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent);
    int32_t GetMundo() const { return nMundoMedio; }

    // A piece the removal marker switched off. The camera never moves left, so it never comes
    // back into view: it is destroyed at the end of the frame. Idle pieces kept behind the view
    // cost every physics step (Box2D walks every body it holds) and every walk of the objects.
    void Retire(kb::GameObject& piece);

private:
    CreatorMundo* Builder(int32_t world) const;
};

// The world (1..9) that builds stage s (from 1): stages 10 to 18 use the nine worlds again.
inline int32_t WorldOfStage(int32_t stage) {
    return (stage - 1) % kWorldCount + 1;
}

}  // namespace kickback
