#include "game/audio/sound_manager.hpp"

#include "game/sounds/game_clips.hpp"
#include "platform/audio/null_backend.hpp"

namespace kickback {

kb::Ref<SoundManager> SoundManager::instance;

void SoundManager::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    suelo = true;

    std::shared_ptr<kb::AudioBackend> backend;
    if (auto* out = GetHost().FindService<AudioOutput>()) backend = out->Backend();
    if (!backend) backend = std::make_shared<kb::NullAudioBackend>();
    music = std::make_unique<kb::AudioSource>(backend, "music");
    soundFX = std::make_unique<kb::AudioSource>(backend, "fx");
    music->SetVolume(0.55f);

    const sounds::GameClips& c = sounds::Clips();
    auto fill = [](kb::Clip& slot, const kb::Clip& synth) {
        if (!slot) slot = synth;
    };
    fill(musica, c.musica);
    fill(explosion, c.explosion);
    fill(box1, c.box1);
    fill(box2, c.box2);
    fill(suelo1, c.suelo1);
    fill(suelo2, c.suelo2);
    fill(win, c.win);
    fill(countscore, c.countscore);
    fill(zoom, c.zoom);
    fill(best, c.best);
    fill(newgun, c.newgun);
    fill(touch, c.touch);
    fill(touchinfo, c.touchinfo);
    fill(touchgun, c.touchgun);
    fill(touchlocked, c.touchlocked);
    fill(coin1, c.coin1);
    fill(coin2, c.coin2);
    fill(coin3, c.coin3);

    Operation("ResetSueloSound", [this] { ResetSueloSound(); });
}

void SoundManager::PlayFx(const kb::Clip& clip) {
    if (soundFX && clip) soundFX->PlayOneShot(clip);
}

void SoundManager::Box() {
    PlayFx(box1);
    PlayFx(box2);
}

void SoundManager::Suelo() {
    if (!suelo) return;
    PlayFx(Rand().Range(0, 100) < 50 ? suelo1 : suelo2);
    suelo = false;
    CallLater("ResetSueloSound", 0.5f);
}

void SoundManager::Coins() {
    int n = Rand().Range(0, 100);
    PlayFx(n < 34 ? coin1 : (n < 67 ? coin2 : coin3));
}

void SoundManager::PlayMusic() {
    if (musicPlaying || !music) return;
    musicPlaying = true;
    music->SetClip(musica);
    music->SetLoop(true);
    music->Play();
}

void SoundManager::StopMusic() {
    if (music) music->Stop();
}

void SoundManager::SetMuted(const std::string& sound, bool muted) {
    if (sound == "fx") {
        if (soundFX) soundFX->SetMute(muted);
    } else if (sound == "music") {
        if (music) music->SetMute(muted);
    }
}

void SoundManager::Mute(const std::string& sound) {
    SetMuted(sound, true);
}
void SoundManager::UnMute(const std::string& sound) {
    SetMuted(sound, false);
}

}  // namespace kickback
