/*
 * Chooses a clip for a sound and hands it to one of two sources, a looping one for music and a
 * one-shot one for effects. OnCreate must run first, since it makes both sources; until then, or
 * when it returns early, the null checks turn the calls into no-ops. Switches and pause are kept
 * as separate flags that meet in ApplyMutes.
 */
#include "game/audio/sound_manager.hpp"

#include "game/data/save_load.hpp"
#include "platform/audio/null_backend.hpp"

namespace kickback {

kb::Ref<SoundManager> SoundManager::instance;

// A host without an AudioOutput counts as heard, so clips are still built for it.
bool SoundsHeard(kb::Host& host) {
    const auto* out = host.FindService<AudioOutput>();
    return !out || out->Heard();
}

void SoundManager::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    suelo = true;
    heard_ = SoundsHeard(GetHost());

    std::shared_ptr<kb::AudioBackend> backend;
    if (auto* out = GetHost().FindService<AudioOutput>()) backend = out->Backend();
    if (!backend) backend = std::make_shared<kb::NullAudioBackend>();
    music = std::make_unique<kb::AudioSource>(backend, "music");
    soundFX = std::make_unique<kb::AudioSource>(backend, "fx");
    music->SetVolume(0.55f);

    // Differs from heard_: a null backend read by a test is heard but not audible, so clips are
    // then made on demand without background synthesis.
    audible_ = backend->IsAudible();
    if (audible_) sounds::StartSynthesis();

    Operation("ResetSueloSound", [this] { ResetSueloSound(); });
}

void SoundManager::PlayFx(const kb::Clip& clip) {
    if (soundFX && clip) soundFX->PlayOneShot(clip);
}

void SoundManager::Box() {
    PlayFx(Resolve(box1, &Set::box1));
    PlayFx(Resolve(box2, &Set::box2));
}

// The flag falls with the first sound, so landings within the next half second return before
// drawing a random number.
void SoundManager::Suelo() {
    if (!suelo) return;
    PlayFx(Rand().Range(0, 100) < 50 ? Resolve(suelo1, &Set::suelo1)
                                     : Resolve(suelo2, &Set::suelo2));
    suelo = false;
    CallLater("ResetSueloSound", 0.5f);
}

// Near-equal thirds: 33 gives coin1, 34 coin2 and 67 coin3.
void SoundManager::Coins() {
    int n = Rand().Range(0, 100);
    PlayFx(n < 34 ? Resolve(coin1, &Set::coin1)
                  : (n < 67 ? Resolve(coin2, &Set::coin2) : Resolve(coin3, &Set::coin3)));
}

void SoundManager::PlayMusic() {
    if (musicPlaying || !music) return;
    musicPlaying = true;
    // Without a device the loop is never heard: its name is enough, and nothing is synthesised.
    music->SetClip(musica || audible_ ? Resolve(musica, &Set::musica) : sounds::SilentMusic());
    music->SetLoop(true);
    music->Play();
}

void SoundManager::StopMusic() {
    if (music) music->Stop();
}

void SoundManager::SetMuted(const std::string& sound, bool muted) {
    if (sound == "fx") {
        fxMuted_ = muted;
    } else if (sound == "music") {
        musicMuted_ = muted;
    }
    ApplyMutes();
}

// Unpausing with music switched off brings back the effects only, because each switch keeps its
// own flag.
void SoundManager::ApplyMutes() {
    if (soundFX) soundFX->SetMute(fxMuted_ || paused_);
    if (music) music->SetMute(musicMuted_ || paused_);
}

void SoundManager::SetPaused(bool paused) {
    paused_ = paused;
    ApplyMutes();
}

void SoundManager::Mute(const std::string& sound) {
    SetMuted(sound, true);
}
void SoundManager::UnMute(const std::string& sound) {
    SetMuted(sound, false);
}

void SoundManager::ReadMutes() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    SetMuted("fx", !d.SoundOn());
    SetMuted("music", !d.MusicOn());
}

}  // namespace kickback
