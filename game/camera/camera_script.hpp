// The follow camera of a run: the intro zoom, then following the gun forward and zooming out as it
// climbs, and keeping the markers, the game-over line and the wind in place around the view.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class Camera;
class Image;
}  // namespace kb

namespace kickback {

// The off-screen marker: the gun's picture in a pointer at the top of the view, over the gun.
class UiOutScreen : public kb::Behaviour {
public:
    kb::Ref<kb::Image> mySpr;
    // Set in the scene: the HUD's texts and bars the marker must never cover.
    std::vector<kb::Ref<kb::GameObject>> keepClearOf;

    void SetUp(const kb::Sprite& spr);
    // Stands the marker over the gun's viewport x (0 at the view's left edge, 1 at its right),
    // whole inside the top of the view, and under any shown HUD element its column meets there.
    // `snap` places it at once; otherwise it eases down or up to its place over a few frames.
    void Place(float viewportX, bool snap);

private:
    float placedY_ = 0;
};

class CameraScript : public kb::Behaviour {
public:
    kb::Ref<kb::GameObject> player;
    kb::Ref<kb::GameObject> FondoGeneral;
    float offsetCreator = 0;
    float offsetRemover = 0;
    kb::Ref<kb::GameObject> Remover;
    kb::Ref<kb::GameObject> Creator;
    kb::Ref<kb::GameObject> gameOver;
    kb::Ref<kb::GameObject> wind;
    kb::Ref<kb::GameObject> uiGunMarca;
    kb::Ref<kb::GameObject> bgCieloAzul;
    float offset = 0;  // the gun's x at set-up: the camera's x is the gun's x minus this
    kb::Ref<kb::Camera> cam;
    // The largest x of the gun seen so far, not a forecast: the follow moves only when the gun
    // passes it, so the camera never moves left.
    float previewPlayerX = 0;
    bool intro = true;
    // Raised once, when the gun falls behind the game-over line: the run is over. The scene
    // wires it to the run manager, so the camera knows nothing of the run.
    std::function<void()> onGunLost;

    void OnCreate() override;
    void FrameTick() override;
    void PhysicsTick() override;

    void SetupCamera(kb::GameObject& _player);
    void EndIntro();
    // The run is over: the off-screen marker hides and stays hidden, clear of the results panel.
    void EndRun();

private:
    void StartIntro();
    kb::Routine MakeIntro();
    void ScaleBg();
    void CheckUIMarca();
    float Size() const;
    void SetSize(float s);
    void ShowMarker(bool shown);

    bool runOver_ = false;
};

}  // namespace kickback
