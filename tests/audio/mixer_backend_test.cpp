/*
 * Drives the device-backed mixer through SDL's dummy driver, unless the environment names another,
 * so no sound hardware is needed. The fixture opens a backend for each test and lets it go with
 * the fixture, which matters because only one backend can hold the device. Voices end in real
 * time, so tests that wait for an end poll with Eventually.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/backend_mixer.hpp"
#include "platform/audio/null_backend.hpp"

namespace kb {
namespace {

// The sample count is seconds times rate, so 0.2 s at 8000 Hz gives 1600 samples.
Clip Sine(const char* name, double seconds, int rate = 22050) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = 0.3f * static_cast<float>(std::sin(6.283185307 * 440.0 * i / rate));
    }
    return MakeClip(name, rate, std::move(s));
}

// Polls until `done` or two seconds pass: the dummy device drains in real time.
template <class F>
bool Eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline, so a condition met during the final sleep still counts.
    return done();
}

class MixerBackendTest : public testing::Test {
protected:
    // The final 0 keeps a driver already chosen in the environment. This has to run before the
    // first backend opens.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override {
        backend = OpenMixerBackend();
        ASSERT_NE(backend, nullptr) << "the dummy audio driver should always open";
    }
    std::shared_ptr<AudioBackend> backend;
};

TEST_F(MixerBackendTest, PlaysAndStopsVoices) {
    EXPECT_TRUE(backend->IsAudible());
    const Clip tone = Sine("tone", 1.0);
    const VoiceId v = backend->Start(tone, {.volume = 0.5f}, {1, "fx"});
    ASSERT_NE(v, kNoVoice);
    EXPECT_TRUE(backend->IsPlaying(v));
    backend->SetVolume(v, 0.0f, true);
    EXPECT_TRUE(backend->IsPlaying(v));  // muted, still running
    backend->Stop(v);
    EXPECT_FALSE(backend->IsPlaying(v));
    // A second Stop on an ended voice, and an Update after it, must do no harm.
    backend->Stop(v);
    backend->Update();
}

TEST_F(MixerBackendTest, OneShotsFinishAndLoopsRunOn) {
    const VoiceId shot = backend->Start(Sine("blip", 0.02), {}, {});
    const VoiceId loop = backend->Start(Sine("loop", 0.02), {.loop = true}, {});
    ASSERT_NE(shot, kNoVoice);
    ASSERT_NE(loop, kNoVoice);
    EXPECT_TRUE(Eventually([&] { return !backend->IsPlaying(shot); }));
    backend->Update();
    // Both clips last 0.02 s, so a loop that failed to repeat would be ending about now too.
    EXPECT_TRUE(backend->IsPlaying(loop));
    backend->Stop(loop);
}

TEST_F(MixerBackendTest, ManyOverlappingOneShotsAllStart) {
    // More than the initial 32 channels: the pool grows rather than cutting sounds off.
    const Clip tone = Sine("tone", 1.0);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 48; ++i)
        voices.push_back(backend->Start(tone, {.volume = 0.1f}, {}));
    for (VoiceId v : voices) {
        EXPECT_NE(v, kNoVoice);
        EXPECT_TRUE(backend->IsPlaying(v));
    }
    for (VoiceId v : voices)
        backend->Stop(v);
}

TEST_F(MixerBackendTest, ClipsAtAnyRateAndBadClipsAreHandled) {
    // No clip, no samples and a rate of zero are each refused with kNoVoice.
    EXPECT_EQ(backend->Start(nullptr, {}, {}), kNoVoice);
    EXPECT_EQ(backend->Start(MakeClip("empty", 22050, {}), {}, {}), kNoVoice);
    EXPECT_EQ(backend->Start(MakeClip("norate", 0, {0.1f, 0.2f}), {}, {}), kNoVoice);
    for (int rate : {8000, 22050, 44100, 48000}) {
        const VoiceId v = backend->Start(Sine("r", 0.2, rate), {}, {});
        EXPECT_NE(v, kNoVoice) << rate;
        backend->Stop(v);
    }
    EXPECT_FALSE(backend->IsPlaying(kNoVoice));
}

TEST_F(MixerBackendTest, TheDeviceIsHeldByOneBackendAtATime) {
    // The fixture's backend already holds the device, so a second open must fail rather than share
    // it.
    EXPECT_EQ(OpenMixerBackend(), nullptr);
    const auto fallback = CreateAudioBackend();
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(fallback->IsAudible());  // the null backend stands in
    // Drops the fixture's reference, which must free the device for the open that follows.
    backend.reset();
    EXPECT_NE(OpenMixerBackend(), nullptr);  // released with the first
}

TEST_F(MixerBackendTest, SourceMuteKeepsMixerVoicesRunning) {
    AudioSource music{backend, "music"};
    music.SetClip(Sine("musica", 0.05));
    music.SetLoop(true);
    music.Play();
    music.SetMute(true);
    // A one-shot as long as the clip, started after it, ends once the mixer has played past the
    // clip's length.
    const VoiceId marker = backend->Start(Sine("marker", 0.05), {}, {});
    ASSERT_NE(marker, kNoVoice);
    ASSERT_TRUE(Eventually([&] { return !backend->IsPlaying(marker); }));
    EXPECT_TRUE(music.IsPlaying());
    music.SetMute(false);
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
}

}  // namespace
}  // namespace kb
