// One sound manager plays all of the game's audio: the music loop and every named effect.
#pragma once

#include <memory>
#include <string>

#include "game/sounds/game_clips.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/host/host.hpp"

namespace kickback {

// The audio device of a host: the mixer when a device opens, the recording null backend otherwise.
class AudioOutput : public kb::HostService {
public:
    // `heard`: whether what is played reaches anyone, a device or whoever holds the backend (a
    // test reading what was played). A headless game that made its own null backend is heard by
    // nobody, and builds no clip.
    explicit AudioOutput(std::shared_ptr<kb::AudioBackend> backend, bool heard = true)
        : backend_(std::move(backend)), heard_(heard) {}
    const std::shared_ptr<kb::AudioBackend>& Backend() const { return backend_; }
    bool Heard() const { return heard_; }
    kb::FramePhase Phase() const override { return kb::FramePhase::Audio; }

    // The backend's clock: without it a backend with no device never ends a one-shot, and a long
    // session grows with every shot.
    void BeginFrame(kb::Host& host) override {
        if (!backend_) return;
        backend_->Update();
        backend_->Advance(host.DeltaTime());
    }

private:
    std::shared_ptr<kb::AudioBackend> backend_;
    bool heard_;
};

// Whether the host's sounds reach anyone (see AudioOutput): when not, no clip need be built. A
// host without an audio output plays to a null backend of the sound manager's, as before.
bool SoundsHeard(kb::Host& host);

class SoundManager : public kb::Behaviour {
public:
    static kb::Ref<SoundManager> instance;

    // Set in the scene (the clips come from the synthesised set when left empty).
    kb::Clip musica, explosion, box1, box2, suelo1, suelo2, win, countscore, zoom, best, newgun,
        touch, touchinfo, touchgun, touchlocked, coin1, coin2, coin3;

    void OnCreate() override;
    // The stored switches mute from the first frame on.
    void OnFirstFrame() override { ReadMutes(); }

    void PlayFx(const kb::Clip& clip);
    void Explosion() { PlayFx(Resolve(explosion, &Set::explosion)); }
    void Box();
    void Suelo();
    void Win() { PlayFx(Resolve(win, &Set::win)); }
    void CountScore() { PlayFx(Resolve(countscore, &Set::countscore)); }
    void Zoom() { PlayFx(Resolve(zoom, &Set::zoom)); }
    void Best() { PlayFx(Resolve(best, &Set::best)); }
    void NewGun() { PlayFx(Resolve(newgun, &Set::newgun)); }
    void Touch() { PlayFx(Resolve(touch, &Set::touch)); }
    void TouchInfo() { PlayFx(Resolve(touchinfo, &Set::touchinfo)); }
    void TouchGun() { PlayFx(Resolve(touchgun, &Set::touchgun)); }
    void TouchLocked() { PlayFx(Resolve(touchlocked, &Set::touchlocked)); }
    void Coins();
    void PlayMusic();
    void StopMusic();
    void Mute(const std::string& sound);
    void UnMute(const std::string& sound);
    // Mutes or unmutes the effects and the music as the player record's switches say (nothing
    // changes without a record).
    void ReadMutes();
    // While a run is paused nothing sounds, whatever the switches say: both sources are muted
    // (and keep running silently), and the switches hold again once the pause ends.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // A run begins: the ground sound's half-second pause from the menus is forgotten, so that
    // a run (and its replay) starts the same whatever was heard before it.
    void NewRun() {
        suelo = true;
        CancelCallLater("ResetSueloSound");
    }

    kb::AudioSource* MusicSource() { return music.get(); }
    kb::AudioSource* FxSource() { return soundFX.get(); }

private:
    using Set = sounds::GameClips;
    // A field left empty plays the synthesised clip, fetched when first played: the clips are
    // built in the background meanwhile, so the first frame does not wait for all of them.
    // Heard by nobody, a clip is never built: an empty one plays nothing.
    const kb::Clip& Resolve(kb::Clip& slot, kb::Clip Set::*synthesised) const {
        if (!slot && heard_) slot = sounds::NamedClip(synthesised);
        return slot;
    }
    void ResetSueloSound() { suelo = true; }
    void SetMuted(const std::string& sound, bool muted);

    std::unique_ptr<kb::AudioSource> music;
    std::unique_ptr<kb::AudioSource> soundFX;
    void ApplyMutes();

    bool suelo = true;
    bool heard_ = true;
    bool musicPlaying = false;
    bool paused_ = false;
    bool audible_ = false;                       // the backend has a device
    bool fxMuted_ = false, musicMuted_ = false;  // what the switches ask for
};

}  // namespace kickback
