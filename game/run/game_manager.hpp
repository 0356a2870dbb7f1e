// Runs one play of the game in the "Game" scene: the score, the bullet text, the boxes, the shake,
// and the end of the run.
#pragma once

#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Text;
class Image;
}  // namespace kb

namespace kickback {

class GameManager : public kb::Behaviour {
public:
    static kb::Ref<GameManager> instance;

    // Set in the scene.
    std::vector<kb::Template> pfArmas;
    kb::Ref<kb::Node> spawnPointer;
    kb::Ref<kb::Text> txtBullets;
    kb::Ref<kb::Text> txtPercent;
    kb::Ref<kb::Text> txtMetros;
    kb::Ref<kb::Image> bgProcesoBarra;
    kb::Ref<kb::Image> bgProceso;
    kb::Ref<kb::Node> camShake;
    kb::Ref<kb::GameObject> UIGame;
    kb::Ref<kb::Node> BestLine;
    kb::Template pfBoxMunicion;
    kb::Ref<kb::GameObject> goGameOver;

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameTick() override;

    void SetBulletText(int totBullets);
    void SetPercentText(int percent);
    void SetMetrosText(float metros);
    void GameOver();
    // A shake of the view; the caller starts the routine and so owns it.
    kb::Routine Shake(float duration, float magnitude);
    void PlayGame();
    float GetScore() const { return score; }
    void CrearBox();

    bool IsGameOver() const { return gameOver; }
    kb::Ref<kb::GameObject> Gun() const { return gun_; }
    // Boxes spawned and still in the scene.
    size_t BoxesAlive() const { return boxes_.size(); }

private:
    kb::Routine ShowGameOver();

    float score = 0;
    double shownMetres = -1;  // the whole metres the text shows; -1 before the first
    bool gameOver = false;
    kb::Ref<kb::GameObject> gun_;
    std::vector<kb::Ref<kb::GameObject>> boxes_;
};

}  // namespace kickback
