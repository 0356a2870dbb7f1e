#include "game/run/game_manager.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/audio/sound_manager.hpp"
#include "game/camera/camera_script.hpp"
#include "game/data/coins.hpp"
#include "game/data/distances.hpp"
#include "game/data/pending_payout.hpp"
#include "game/data/run_draws.hpp"
#include "game/data/save_load.hpp"
#include "platform/files/files.hpp"
#include "platform/host/numbers.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

kb::Ref<GameManager> GameManager::instance;

namespace {
constexpr float kBoxHalfWidth = 1.0f;  // a little over the box's half size with its sway
}  // namespace

void GameManager::OnCreate() {
    kb::RegisterSceneSingleton(*this);
    gameOver = false;
    score = 0;
    shownMetres = -1;
    pennantPassed_ = false;
    if (BestLine) BestLine->Object().SetActive(false);
}

void GameManager::OnFirstFrame() {
    bestBefore_ = SaveLoad::instance ? SaveLoad::instance->gameData.Best() : 0.0f;
    if (!SaveLoad::instance) return;
    GameData& d = SaveLoad::instance->gameData;
    int n = d.Arma();
    if (d.GetGuns(n - 1) == 0) {
        d.SetGuns(n - 1, 1);
        SaveLoad::instance->SaveData();
    }
    // The gun and upgrades the run flies: a daily run's are lent for it.
    SetBulletText(SaveLoad::instance->RunUpdate(UpgradeSlot::Bullets));
    float best = SaveLoad::instance->gameData.Best();
    if (best > 0 && BestLine) {
        kb::Vec3 p = BestLine->Position();
        BestLine->SetPosition({best * kBestToWorld, p.y, p.z});
        BestLine->Object().SetActive(true);
    }
    PlayGame();
    if (SoundManager::instance) {
        SoundManager::instance->PlayMusic();
        SoundManager::instance->Zoom();
    }
}

void GameManager::SetBulletText(int totBullets) {
    if (!txtBullets) return;
    std::string text = "x";  // appended, not "x" + …: g++ 12 warns falsely on that form
    text += std::to_string(totBullets);
    txtBullets->SetText(text);
}

void GameManager::SetPercentText(int percent) {
    if (txtPercent) txtPercent->SetText(std::to_string(percent) + "%");
}

void GameManager::SetMetrosText(float metros) {
    // The pennant stands where the confetti is thrown: the counter celebrates the same moment.
    if (!pennantPassed_ && !gameOver && bestBefore_ > 0 && metros > bestBefore_ * kBestToWorld) {
        pennantPassed_ = true;
        if (metrosPulse) metrosPulse->Play("BestPulse");
    }
    // Once the run has ended, its score is what the best, the results panel and the coins owed
    // were reckoned from: a gun still sliding on adds nothing.
    if (gameOver) return;
    float v = metros * kMetresPerUnit;
    if (v > score) {
        score = v;
        // Rounded as FormatWhole rounds: the text is made again only when its number changes,
        // not on every physics step that the score creeps up.
        double whole = std::round(static_cast<double>(score));
        if (txtMetros && whole != shownMetres) {
            shownMetres = whole;
            txtMetros->SetText(kb::FormatWhole(score) + "m");
        }
    }
}

bool GameManager::IsNewBest() const {
    return gameOver && bestBefore_ > 0 && std::round(score) > std::round(bestBefore_);
}

void GameManager::GameOver() {
    if (gameOver) return;
    gameOver = true;
    // What the run's end writes after the payout owed (the record, the run's replays, its
    // history) needs no order among itself: it is made durable as one group, one folder sync
    // for all of it. The payout is durable on its own before the group's first file.
    std::optional<kb::DurableGroup> group;
    if (SaveLoad::instance) {
        GameData& d = SaveLoad::instance->gameData;
        // The run's coins are owed from this moment: the results panel pays them, and if the
        // game stops before it does, the next start does (see pending_payout.hpp). Written
        // before anything else, so that no stop after the run's end can come before it.
        // Not while the record is a stand-in for one that could not be read: the file may hold
        // the real record's payout, waiting for it.
        if (int amount = CoinsForScore(score); amount > 0 && SaveLoad::instance->RecordIsReal())
            WritePendingPayout(PendingPayoutPath(), {d.Coins(), amount, false});
        group.emplace();
        if (score > d.Best()) d.SetBest(score);
        SaveLoad::instance->SaveData();
    }
    // After the coins and the record are safe: the run's replay, history and daily best.
    if (onRunEnded) onRunEnded(score, gun_.Get());
    group.reset();
    if (kb::GameObject* camObj = FindWithTag("MainCamera")) {
        if (auto* cam = camObj->Get<CameraScript>()) cam->EndRun();
    }
    StartRoutine("ShowGameOver", ShowGameOver());
}

kb::Routine GameManager::ShowGameOver() {
    co_await kb::Seconds{0.25f};
    if (goGameOver) goGameOver->SetActive(true);
    if (SoundManager::instance) SoundManager::instance->Win();
}

kb::Routine GameManager::Shake(float duration, float magnitude) {
    // Offsets are absolute around the parent's origin; each shake restores its own p0.
    kb::Ref<kb::Node> node = camShake;
    if (!node) co_return;
    kb::Vec3 p0 = node->Position();
    float elapsed = 0;
    kb::Random& rnd = Rand();
    while (elapsed < duration) {
        if (!node) co_return;
        float rx = rnd.Range(-1.0f, 1.0f);
        float ry = rnd.Range(0.2f, 1.0f);
        node->SetLocalPosition({rx * magnitude, ry * magnitude, p0.z});
        elapsed += node->Object().GetHost().DeltaTime();
        co_await kb::NextFrame{};
    }
    if (node) node->SetLocalPosition(p0);
}

void GameManager::PlayGame() {
    if (!SaveLoad::instance || !spawnPointer) return;
    int n = SaveLoad::instance->RunGun();
    if (n < 1 || n > static_cast<int>(pfArmas.size())) return;
    kb::Node* parent = spawnPointer->Parent();
    kb::GameObject& gun = Spawn(pfArmas[static_cast<size_t>(n - 1)], spawnPointer->Position(),
                                spawnPointer->Rotation(), parent);
    gun_ = &gun;
    if (kb::GameObject* camObj = FindWithTag("MainCamera")) {
        if (auto* cam = camObj->Get<CameraScript>()) cam->SetupCamera(gun);
    }
    if (UIGame) UIGame->SetActive(true);
}

void GameManager::CrearBox() {
    kb::Camera* cam = kb::Camera::Main(GetHost());
    float x = (cam ? cam->GetNode().Position().x : 0.0f) + 100.0f;
    // A daily world's boxes come from the day, not from the run's shots.
    float y = static_cast<float>(RunDraws::Boxes(GetHost()).Range(3, 40));
    if (!pfBoxMunicion) return;
    boxes_.emplace_back(&Spawn(pfBoxMunicion, {x, y, 0}, 0));
}

void GameManager::FrameTick() {
    // A box the gun flew past never comes back into view (the camera never moves left), but its
    // idle animation would go on moving its body every step: on a long flight hundreds of them
    // would pile up behind. Once wholly left of the view it goes.
    std::erase_if(boxes_, [](const kb::Ref<kb::GameObject>& b) { return !b || b->Destroyed(); });
    if (boxes_.empty()) return;
    kb::Camera* cam = kb::Camera::Main(GetHost());
    if (!cam) return;
    const float camX = cam->GetNode().Position().x;
    // The view's left edge is never right of the camera: while no box is behind the camera, none
    // can have left the view, and the view's width need not be asked for.
    if (cam->orthographicSize >= 0 &&
        std::all_of(boxes_.begin(), boxes_.end(), [camX](const kb::Ref<kb::GameObject>& b) {
            return b->GetNode().Position().x + kBoxHalfWidth >= camX;
        }))
        return;
    float left = camX - cam->orthographicSize * cam->Aspect();
    std::erase_if(boxes_, [&](const kb::Ref<kb::GameObject>& b) {
        if (b->GetNode().Position().x + kBoxHalfWidth >= left) return false;
        Destroy(*b);
        return true;
    });
}

}  // namespace kickback
