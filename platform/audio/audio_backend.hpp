#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.hpp"

namespace kb {

// Handle of one playing instance of a clip. 0 is never a valid voice: a backend returns it when a
// voice could not be started, and every call accepts it and does nothing.
using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

// Who asked for a voice. Backends only pass it through (the recording backend keeps it so tests can
// tell the music from the effects).
struct SourceInfo {
    std::uint32_t id = 0;
    std::string name;
};

struct VoiceSettings {
    bool loop = false;
    float volume = 1.0f;  // 0..1
    bool muted = false;   // a muted voice plays on at volume 0
};

// The device side of audio: starts, stops and adjusts voices. One thread (the host's).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts `clip` from its beginning. Returns kNoVoice for an empty clip or when the device
    // refuses; the caller carries on without that sound.
    virtual VoiceId Start(const Clip& clip, const VoiceSettings& settings,
                          const SourceInfo& source) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume, bool muted) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Once per frame; lets a backend retire finished voices.
    virtual void Update() {}
    // Once per frame, the game time that frame took. A device backend follows the device's own
    // clock and ignores it; a backend without a device ends its one-shots by it.
    virtual void Advance(double /*seconds*/) {}
    // True when sound actually reaches a device.
    virtual bool IsAudible() const = 0;
};

// Volume as heard: clamped to 0..1, NaN treated as silence, mute forces 0.
float EffectiveVolume(float volume, bool muted);

struct AudioDeviceOptions {
    int frequency = 44100;
    int channels = 32;  // mixer channels: how many voices may overlap
    int bufferFrames = 1024;
};

// The SDL_mixer backend when a device opens, otherwise the recording null backend: a machine with
// no sound device still runs the game.
std::shared_ptr<AudioBackend> CreateAudioBackend(const AudioDeviceOptions& options = {});

}  // namespace kb
