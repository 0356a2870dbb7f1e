#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.hpp"

namespace kb {

// One voice start as the recording backend saw it.
struct PlayedSound {
    VoiceId voice = kNoVoice;
    std::string clip;
    SourceInfo source;
    bool loop = false;
    float volume = 0.0f;  // as requested, before mute
    bool muted = false;
    bool audible = false;  // volume > 0 and not muted at the start
};

// A later change of a playing voice's volume or mute flag.
struct VolumeChange {
    VoiceId voice = kNoVoice;
    std::string clip;
    SourceInfo source;
    float volume = 0.0f;
    bool muted = false;
    bool audible = false;
};

// Plays nothing and remembers what was played, so tests can tell what was heard from what was
// issued silently. Voices of looping clips play until stopped; one-shots end once Advance() has
// passed their length, and the host advances it by each frame's game time, so a long session
// without a sound device holds only the voices that still sound. The record is bounded: the
// latest kRecordLimit starts and changes in order, and a count per clip of every start.
class NullAudioBackend : public AudioBackend {
public:
    static constexpr std::size_t kRecordLimit = 4096;

    VoiceId Start(const Clip& clip, const VoiceSettings& settings,
                  const SourceInfo& source) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;
    bool IsPlaying(VoiceId voice) const override;
    bool IsAudible() const override { return false; }

    // Lets one-shots finish.
    void Advance(double seconds) override;

    // The latest starts and changes, oldest first (at most kRecordLimit of each).
    const std::deque<PlayedSound>& Played() const { return played_; }
    const std::deque<VolumeChange>& Changes() const { return changes_; }
    // Clip names of the audible starts among Played(), in order.
    std::vector<std::string> Heard() const;
    // Every start of the clip since the last ClearRecord, however long ago.
    int CountPlayed(std::string_view clip) const;
    int CountHeard(std::string_view clip) const;
    // Playing now and audible now (the start's volume and every change since count).
    bool IsHeardNow(VoiceId voice) const;
    int PlayingCount() const { return static_cast<int>(voices_.size()); }
    // Forgets the record; voices that play go on playing.
    void ClearRecord();

private:
    struct Voice {
        Clip clip;
        SourceInfo source;
        bool loop = false;
        float volume = 0.0f;
        bool muted = false;
        double elapsed = 0.0;
    };
    struct Counts {
        int played = 0;
        int heard = 0;
    };

    std::unordered_map<VoiceId, Voice> voices_;
    std::deque<PlayedSound> played_;
    std::deque<VolumeChange> changes_;
    // Keyed by clip name; the game has a few dozen clips, so this stays small.
    std::unordered_map<std::string, Counts> counts_;
    VoiceId nextVoice_ = 1;
};

}  // namespace kb
