/*
 * Plays a clip and overlapping one-shots through a shared backend, holding just the voice ids it
 * started. Volume and mute are kept here and passed on both when a voice starts and when they
 * change, so current and later voices agree. Without a backend the settings are still stored and
 * the playing calls do nothing.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <atomic>

namespace kb {

namespace {

// Ids start at 1, leaving 0 as SourceInfo's default, and the atomic counter keeps them distinct
// across threads.
std::uint32_t NextSourceId() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

float Clamp01(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN -> 0

}  // namespace

AudioSource::AudioSource(std::shared_ptr<AudioBackend> backend, std::string name)
    : backend_(std::move(backend)), info_{NextSourceId(), std::move(name)} {}

// The backend is shared and may outlive this source, so a looping voice would otherwise play on.
AudioSource::~AudioSource() {
    Stop();
}

float AudioSource::ScaledVolume(float scale) const {
    // Volume 0.5 with scale 0.5 gives 0.25; a scale of 2 counts as 1, so a one-shot is not louder
    // than its source.
    return Clamp01(volume_ * Clamp01(scale));
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clamp01(volume);
    if (!backend_) return;
    backend_->SetVolume(main_, volume_, muted_);
    for (const OneShot& s : oneShots_)
        backend_->SetVolume(s.voice, ScaledVolume(s.scale), muted_);
}

void AudioSource::SetMute(bool muted) {
    muted_ = muted;
    if (!backend_) return;
    PruneFinished();
    backend_->SetVolume(main_, volume_, muted_);
    for (const OneShot& s : oneShots_)
        backend_->SetVolume(s.voice, ScaledVolume(s.scale), muted_);
}

void AudioSource::Play() {
    if (!backend_) return;
    backend_->Stop(main_);
    // Reset before the clip check, so a source without a clip does not keep the id of a stopped
    // voice.
    main_ = kNoVoice;
    if (!clip_) return;
    main_ = backend_->Start(clip_, VoiceSettings{loop_, volume_, muted_}, info_);
}

void AudioSource::Stop() {
    if (!backend_) return;
    backend_->Stop(main_);
    main_ = kNoVoice;
    for (const OneShot& s : oneShots_)
        backend_->Stop(s.voice);
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    if (!backend_) return false;
    if (backend_->IsPlaying(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& s) { return backend_->IsPlaying(s.voice); });
}

void AudioSource::PlayOneShot(const Clip& clip, float volumeScale) {
    if (!backend_ || !clip) return;
    // Forget finished one-shots here so a source firing for a whole session stays small.
    PruneFinished();
    const float scale = Clamp01(volumeScale);
    const VoiceId voice =
        backend_->Start(clip, VoiceSettings{false, ScaledVolume(scale), muted_}, info_);
    // Keeps the scale and not the product, so a later SetVolume can work out the one-shot's volume
    // afresh. A voice that failed to start is not tracked.
    if (voice != kNoVoice) oneShots_.push_back(OneShot{voice, scale});
}

void AudioSource::PruneFinished() {
    std::erase_if(oneShots_, [&](const OneShot& s) { return !backend_->IsPlaying(s.voice); });
}

}  // namespace kb
