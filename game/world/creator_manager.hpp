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
    // The far layer keeps its own stage and state: it opens each stage with a piece that blends
    // out of the world before.
    int32_t nMundoAtras = 1;
    int32_t transition3 = 1;
    // How far before the end of the ground's stage the middle and far layers pass into the next
    // world (set in the scene from their parallax): a layer that drifts with the camera must
    // change early for its change never to be overtaken by the gate while the gate is in view,
    // which would stand one world's scenery over the next world's ground.
    float leadMedio = 0;
    float leadAtras = 0;
    // A lead takes at most this share of its stage.
    static constexpr float kLeadShare = 0.65f;
    // The middle and far layers have already passed into the stage after the ground's (the scene
    // may start them so, when its first pieces pass into the second world).
    bool medioAhead = false;
    bool atrasAhead = false;

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameTick() override;

    void CrearMundo(int32_t nSuelo, kb::Vec3 pos, kb::Node* parent);
    int32_t GetMundo() const { return nMundoMedio; }

    // A piece the removal marker switched off. The camera never moves left, so it never comes
    // back into view: it is destroyed at the end of the frame. Idle pieces kept behind the view
    // cost every physics step (Box2D walks every body it holds) and every walk of the objects.
    void Retire(kb::GameObject& piece);

    // A stage change has begun in some layer and not yet reached all three.
    bool ChangeUnderWay() const;

private:
    CreatorMundo* Builder(int32_t world) const;
    int32_t NextStage(int32_t stage) const;
    // Whether a layer in `stage` and `state` starts passing into the next stage with a request
    // at x (from the cycle's origin), `lead` before the end of the ground's stage; `ahead`: it
    // has already passed into the stage after the ground's.
    bool Starts(int32_t stage, int32_t state, bool ahead, float x, float lead) const;
    // A layer in another stage than the ground's that has not passed ahead of it is behind it.
    bool Behind(int32_t stage, bool ahead) const { return stage != nMundoSuelo && !ahead; }
};

// The world (1..9) that builds stage s (from 1): stages 10 to 18 use the nine worlds again.
inline int32_t WorldOfStage(int32_t stage) {
    return (stage - 1) % kWorldCount + 1;
}

}  // namespace kickback
