#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.hpp"

namespace kb {

// A place sound comes from: one main voice (its clip, restarted by Play) plus any number of
// one-shots that overlap it and each other. Mute silences every voice of the source, current and
// later, without stopping any of them, so muted music keeps its place and unmuting resumes it.
// A source without a backend is valid and silent.
class AudioSource {
public:
    explicit AudioSource(std::shared_ptr<AudioBackend> backend, std::string name = {});
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void SetClip(Clip clip) { clip_ = std::move(clip); }
    const Clip& GetClip() const { return clip_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    // Clamped to 0..1 (NaN reads as 0); applies to the voices already playing too.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    void SetMute(bool muted);
    bool Mute() const { return muted_; }

    // (Re)starts the clip from its beginning; one-shots already sounding carry on.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // The clip or any one-shot still sounding (muted voices count: they play, silently).
    bool IsPlaying() const;
    // Plays `clip` once on top of whatever plays; volumeScale multiplies the source volume.
    void PlayOneShot(const Clip& clip, float volumeScale = 1.0f);

    const SourceInfo& Info() const { return info_; }
    // The main voice, for tests and diagnostics; kNoVoice when none was started.
    VoiceId MainVoice() const { return main_; }

private:
    struct OneShot {
        VoiceId voice;
        float scale;
    };

    void PruneFinished();
    float ScaledVolume(float scale) const;

    std::shared_ptr<AudioBackend> backend_;
    SourceInfo info_;
    Clip clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool muted_ = false;
    VoiceId main_ = kNoVoice;
    std::vector<OneShot> oneShots_;
};

}  // namespace kb
