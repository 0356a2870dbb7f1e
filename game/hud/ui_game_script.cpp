#include "game/hud/ui_game_script.hpp"

#include <algorithm>
#include <cmath>

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/world_link.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/replay/run_director.hpp"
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
        unlockGun = false;
        // Every gun won: the flown gun's next medal, if it has one left to earn.
        const int gun = SaveLoad::instance ? SaveLoad::instance->gameData.Arma() : 1;
        const GunMarkTable marks = ReadGunMarks(BesideSave(kGunMarksFile));
        const Medal earned =
            gun >= 1 && gun <= kGunCount ? marks[static_cast<size_t>(gun - 1)].medal : Medal::Gold;
        medalMetres_ = NextMedalMetres(gun, earned);
        if (medalMetres_ && imgNextGun)
            imgNextGun->overrideSprite = art::IconMedal(static_cast<int>(earned) + 1);
        if (!medalMetres_ && uiProgreso) uiProgreso->SetActive(false);
    }
}

void UiGameScript::OnFirstFrame() {
    if (kb::GameObject* gun = FindWithTag("Player")) player = &gun->GetNode();
    // A daily run flies another course with a loadout of its own: it earns no medal.
    if (const RunDirector* d = RunDirector::Of(GetHost()); d && d->DailyRun() && medalMetres_) {
        medalMetres_.reset();
        if (uiProgreso) uiProgreso->SetActive(false);
    }
}

void UiGameScript::ShowProgress(float ratio) {
    // The label is rewritten only when its whole number changes: this runs every frame.
    float shown = std::round(ratio * 100.0f);
    if (txtPercent && shown != shownPercent_) {
        shownPercent_ = shown;
        txtPercent->SetText(kb::FormatWhole(ratio * 100.0f) + "%");
    }
    if (imgBarra) imgBarra->fillAmount = ratio;
}

void UiGameScript::FrameTick() {
    // The run's progress ends with the run, as its metres do: a gun still flying after END RUN
    // (or bouncing on after coming to rest) wins nothing under the results panel.
    if (GameManager::instance && GameManager::instance->IsGameOver()) return;
    if (medalMetres_ && !medalReached_) {
        // The gun's metres where it is, as the gun bar reads the raw position.
        const float metres = (player ? player->Position().x : 0.0f) * kMetresPerUnit;
        const float ratio = std::clamp(metres / static_cast<float>(*medalMetres_), 0.0f, 1.0f);
        ShowProgress(ratio);
        if (ratio >= 1) {
            medalReached_ = true;
            if (txtPercent) txtPercent->SetText("100%");
            if (nextGun) nextGun->Play("uiGunSizeIn");
            if (SoundManager::instance) SoundManager::instance->NewGun();
        }
        return;
    }
    if (!unlockGun) return;
    const std::vector<int32_t>* distances = StageEnds();
    int mundo = Mundo();
    // A record whose count sits outside the table has nothing to track (it cannot be reached
    // from a record this game wrote; a damaged one is brought into range on load).
    if (!distances || mundo < 1 || static_cast<size_t>(mundo) > distances->size()) return;
    float target = static_cast<float>((*distances)[static_cast<size_t>(mundo - 1)]);
    float x = player ? player->Position().x : 0.0f;
    // The raw position, not the best so far: if the gun moves back, the bar goes back.
    float ratio = target > 0 ? std::clamp(x / target, 0.0f, 1.0f) : 1.0f;
    ShowProgress(ratio);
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
