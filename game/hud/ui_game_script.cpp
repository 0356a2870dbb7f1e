#include "game/hud/ui_game_script.hpp"

#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/world_link.hpp"
#include "game/run/game_manager.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

namespace {

int Mundo() {
    return SaveLoad::instance ? SaveLoad::instance->gameData.Mundo() : 1;
}

// Entry i of a sprite list, or an empty sprite past its end.
kb::Sprite SpriteAt(const std::vector<kb::Sprite>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)]
                                                          : kb::Sprite{};
}

}  // namespace

void UiGameScript::OnCreate() {
    if (txtPercent) txtPercent->SetText("0%");
    shownPercent_ = 0;
    if (imgBarra) imgBarra->fillAmount = 0;
    const std::vector<int32_t>* distances = StageEnds();
    int stages = distances ? static_cast<int>(distances->size()) : 0;
    int mundo = Mundo();
    if (mundo < stages) {
        if (imgNextGun) imgNextGun->overrideSprite = SpriteAt(sprNextGunsWhite, mundo);
        unlockGun = true;
    } else {
        if (uiProgreso) uiProgreso->SetActive(false);
        unlockGun = false;
    }
}

void UiGameScript::OnFirstFrame() {
    if (kb::GameObject* gun = FindWithTag("Player")) player = &gun->GetNode();
}

void UiGameScript::FrameTick() {
    if (!unlockGun) return;
    // The run's progress ends with the run, as its metres do: a gun still flying after END RUN
    // (or bouncing on after coming to rest) wins nothing under the results panel.
    if (GameManager::instance && GameManager::instance->IsGameOver()) return;
    const std::vector<int32_t>* distances = StageEnds();
    int mundo = Mundo();
    // A record whose count sits outside the table has nothing to track (it cannot be reached
    // from a record this game wrote; a damaged one is brought into range on load).
    if (!distances || mundo < 1 || static_cast<size_t>(mundo) > distances->size()) return;
    float target = static_cast<float>((*distances)[static_cast<size_t>(mundo - 1)]);
    float x = player ? player->Position().x : 0.0f;
    // The raw position, not the best so far: if the gun moves back, the bar goes back.
    float ratio = target > 0 ? std::clamp(x / target, 0.0f, 1.0f) : 1.0f;
    // The label is rewritten only when its whole number changes: this runs every frame.
    float shown = std::round(ratio * 100.0f);
    if (txtPercent && shown != shownPercent_) {
        shownPercent_ = shown;
        txtPercent->SetText(kb::FormatWhole(ratio * 100.0f) + "%");
    }
    if (imgBarra) imgBarra->fillAmount = ratio;
    if (ratio >= 1) Unlock();
}

void UiGameScript::Unlock() {
    unlockGun = false;
    if (txtPercent) txtPercent->SetText("100%");
    if (imgBarra) imgBarra->fillAmount = 1;
    if (SaveLoad::instance) {
        GameData& d = SaveLoad::instance->gameData;
        d.SetMundo(d.Mundo() + 1);
        SaveLoad::instance->SaveData();
    }
    StartRoutine("FillRectangle", FillRectangle());
    StartRoutine("StartOvalos", StartOvalos());
    StartRoutine("StartGunAnim", StartGunAnim());
    if (SoundManager::instance) SoundManager::instance->NewGun();
    CancelNewWorld();
}

kb::Routine UiGameScript::FillRectangle() {
    float relleno = 0;
    for (;;) {
        relleno += DeltaTime();
        if (imgBarraComplete) imgBarraComplete->fillAmount = relleno;
        co_await kb::NextFrame{};
        if (relleno >= 1) break;
    }
    if (imgBarraComplete) imgBarraComplete->fillAmount = 1;
}

kb::Routine UiGameScript::StartOvalos() {
    if (txtNewGun) txtNewGun->SetActive(true);
    nOvalo = 0;
    while (nOvalo < static_cast<int>(ovalos.size())) {
        if (const auto& o = ovalos[static_cast<size_t>(nOvalo)]) o->SetActive(true);
        co_await kb::Seconds{0.5f};
        ++nOvalo;
    }
}

kb::Routine UiGameScript::StartGunAnim() {
    if (nextGun) nextGun->Play("uiGunSizeIn");
    co_await kb::Seconds{0.5f};
    if (imgNextGun) imgNextGun->overrideSprite = SpriteAt(sprNextGuns, Mundo() - 1);
    if (nextGun) nextGun->Play("uiGunSizeOut");
}

}  // namespace kickback
