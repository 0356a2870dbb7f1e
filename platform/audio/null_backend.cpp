/*
 * Does the bookkeeping of a sound device without making a sound. A start enters a voice in a table
 * and in a log, later calls look the voice up by its id, and moving time forward drops the
 * one-shots whose clip length has passed. The logs and the counts per clip name are kept apart
 * from the voices, so what was played can still be read after its voice has ended.
 */
#include "platform/audio/null_backend.hpp"

namespace kb {

VoiceId NullAudioBackend::Start(const Clip& clip, const VoiceSettings& settings,
                                const SourceInfo& source) {
    // A loop plays here until it is stopped, whatever its length, so one without samples (the
    // stand-in for a loop nobody will hear) plays as well as the real one.
    if (!clip || (clip->samples.empty() && !settings.loop)) return kNoVoice;
    const VoiceId id = nextVoice_++;
    if (nextVoice_ == kNoVoice) nextVoice_ = 1;  // wrapped after 2^32 starts; skip the null id
    voices_[id] = Voice{clip, source, settings.loop, settings.volume, settings.muted, 0.0};
    const bool audible = EffectiveVolume(settings.volume, settings.muted) > 0.0f;
    if (played_.size() == kRecordLimit) played_.pop_front();
    played_.push_back(PlayedSound{id, clip->name, source, settings.loop, settings.volume,
                                  settings.muted, audible});
    Counts& c = counts_[clip->name];
    ++c.played;
    // The flag adds 0 or 1, so `heard` never exceeds `played`.
    c.heard += audible;
    return id;
}

void NullAudioBackend::Stop(VoiceId voice) {
    voices_.erase(voice);
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume, bool muted) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.volume == volume && v.muted == muted) return;  // only real changes are worth recording
    v.volume = volume;
    v.muted = muted;
    if (changes_.size() == kRecordLimit) changes_.pop_front();
    changes_.push_back(VolumeChange{voice, v.clip->name, v.source, volume, muted,
                                    EffectiveVolume(volume, muted) > 0.0f});
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return voices_.contains(voice);
}

void NullAudioBackend::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too: once added to `elapsed`, it would keep
    // a one-shot from ever reaching its end.
    if (!(seconds > 0.0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.elapsed += seconds;
        // A 0.5 s one-shot advanced by 0.25 s twice ends on the second call. Erasing hands back
        // the next entry, so only the other branch steps on.
        if (!v.loop && v.elapsed >= v.clip->Seconds()) {
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> NullAudioBackend::Heard() const {
    std::vector<std::string> names;
    // Reads the bounded log, so after many starts this can list fewer names than CountHeard adds
    // up.
    for (const PlayedSound& p : played_) {
        if (p.audible) names.push_back(p.clip);
    }
    return names;
}

int NullAudioBackend::CountPlayed(std::string_view clip) const {
    auto it = counts_.find(std::string(clip));
    return it == counts_.end() ? 0 : it->second.played;
}

int NullAudioBackend::CountHeard(std::string_view clip) const {
    auto it = counts_.find(std::string(clip));
    return it == counts_.end() ? 0 : it->second.heard;
}

bool NullAudioBackend::IsHeardNow(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && EffectiveVolume(it->second.volume, it->second.muted) > 0.0f;
}

void NullAudioBackend::ClearRecord() {
    // The voices and the id counter stay as they are, so ids handed out earlier remain valid.
    played_.clear();
    changes_.clear();
    counts_.clear();
}

}  // namespace kb
