// Runs one play of the game in the "Game" scene: the score, the bullet text, the boxes, the shake,
// and the end of the run.
#pragma once

#include <functional>
#include <vector>

#include "platform/host/host.hpp"

namespace kb {
class Animator;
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
    // Plays "BestPulse" on the metres counter when the gun passes the best distance's pennant.
    kb::Ref<kb::Animator> metrosPulse;
    // Said by the first GameOver, once the run's coins and the record are safe, with the score
    // and the gun (if still there): the scene hands it to the run director (the run's replay,
    // history and daily best).
    std::function<void(float score, const kb::GameObject* gun)> onRunEnded;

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
    // The record's best when the run began, in metres, and whether the ended run beat it in
    // the whole metres the player reads (87.6 to 88 would read "88m, was 88m"). A first run
    // beats a best of 0 by any distance, which is no news: it counts only over a best there
    // was to beat.
    float BestBefore() const { return bestBefore_; }
    bool IsNewBest() const;
    kb::Ref<kb::GameObject> Gun() const { return gun_; }
    // Boxes spawned and still in the scene.
    size_t BoxesAlive() const { return boxes_.size(); }

private:
    kb::Routine ShowGameOver();

    float score = 0;
    double shownMetres = -1;  // the whole metres the text shows; -1 before the first
    bool gameOver = false;
    float bestBefore_ = 0;
    bool pennantPassed_ = false;
    kb::Ref<kb::GameObject> gun_;
    std::vector<kb::Ref<kb::GameObject>> boxes_;
};

}  // namespace kickback
