/*
 * Checks the backend that keeps a record instead of making sound. Start adds to Played, a real
 * change of volume or mute adds to Changes, and game time moves when a test calls Advance, so
 * nothing here waits on a clock. The records are capped while the play counts run on, and clearing
 * them leaves the voices playing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/null_backend.hpp"

namespace kb {
namespace {

// At a rate of 100 a sample lasts a hundredth of a second, so 50 samples make 0.5 s.
Clip TestClip(const char* name, std::size_t samples) {
    return MakeClip(name, 100, std::vector<float>(samples, 0.2f));
}

TEST(NullAudioBackend, RecordsEachStartAsRequested) {
    NullAudioBackend backend;
    const Clip loop = TestClip("musica", 100);
    const VoiceId v = backend.Start(loop, {.loop = true, .volume = 0.7f}, {7, "music"});
    ASSERT_NE(v, kNoVoice);
    ASSERT_EQ(backend.Played().size(), 1u);
    const PlayedSound& p = backend.Played()[0];
    EXPECT_EQ(p.voice, v);
    EXPECT_EQ(p.clip, "musica");
    EXPECT_TRUE(p.loop);
    EXPECT_FLOAT_EQ(p.volume, 0.7f);
    EXPECT_EQ(p.source.id, 7u);
    EXPECT_EQ(p.source.name, "music");
    EXPECT_TRUE(p.audible);
    EXPECT_FALSE(backend.IsAudible());  // nothing reaches a device
}

// The first two fields are what the voice is started with; the last is the verdict expected from
// the backend.
struct AudibleCase {
    float volume;
    bool muted;
    bool audible;
};

class NullAudible : public testing::TestWithParam<AudibleCase> {};

TEST_P(NullAudible, MeansVolumeAboveZeroAndNotMuted) {
    NullAudioBackend backend;
    const auto [volume, muted, audible] = GetParam();
    const VoiceId v = backend.Start(TestClip("x", 10), {.volume = volume, .muted = muted}, {});
    EXPECT_EQ(backend.Played().back().audible, audible);
    // The state now, the record of the start and the count by clip name must all agree on whether
    // the voice was heard.
    EXPECT_EQ(backend.IsHeardNow(v), audible);
    EXPECT_EQ(backend.CountHeard("x"), audible ? 1 : 0);
    EXPECT_EQ(backend.CountPlayed("x"), 1);
    EXPECT_TRUE(backend.IsPlaying(v));  // heard or not, it plays
}

// The edges matter here: 0.01 is still heard, while zero, a negative volume and NaN are not. NaN
// compares false with everything, so a test for "greater than zero" rejects it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NullAudible,
    testing::Values(AudibleCase{1.0f, false, true}, AudibleCase{0.01f, false, true},
                    AudibleCase{0.0f, false, false}, AudibleCase{1.0f, true, false},
                    AudibleCase{-0.5f, false, false},
                    AudibleCase{std::numeric_limits<float>::quiet_NaN(), false, false}));

TEST(NullAudioBackend, RecordsOnlyRealChangesOfPlayingVoices) {
    NullAudioBackend backend;
    const VoiceId v = backend.Start(TestClip("fx", 10), {.volume = 1.0f}, {3, "fx"});
    backend.SetVolume(v, 1.0f, false);  // same as before
    backend.SetVolume(v, 1.0f, true);
    backend.SetVolume(v, 1.0f, false);
    backend.SetVolume(v + 100, 0.5f, true);  // unknown voice
    backend.SetVolume(kNoVoice, 0.5f, true);
    // Of the five calls only the mute and the unmute count. The first repeats the starting state,
    // and the last two name voices that are not playing.
    ASSERT_EQ(backend.Changes().size(), 2u);
    EXPECT_TRUE(backend.Changes()[0].muted);
    EXPECT_FALSE(backend.Changes()[0].audible);
    EXPECT_EQ(backend.Changes()[0].clip, "fx");
    EXPECT_EQ(backend.Changes()[0].source.name, "fx");
    EXPECT_FALSE(backend.Changes()[1].muted);
    EXPECT_TRUE(backend.Changes()[1].audible);
}

TEST(NullAudioBackend, OneShotsEndAfterTheirLengthLoopsDoNot) {
    // A stand-in (length, no samples) plays and ends exactly as its clip does.
    for (bool standIn : {false, true}) {
        SCOPED_TRACE(standIn ? "stand-in" : "clip");
        auto make = [&](const char* name) {
            return standIn ? MakeStandIn(name, 100, 50) : TestClip(name, 50);  // 0.5 s
        };
        NullAudioBackend backend;
        const VoiceId shot = backend.Start(make("shot"), {}, {});
        const VoiceId loop = backend.Start(make("loop"), {.loop = true}, {});
        // The two steps add up to 0.49 and then 0.51 s, one on each side of the clip's 0.5 s end.
        backend.Advance(0.49);
        EXPECT_TRUE(backend.IsPlaying(shot));
        backend.Advance(0.02);
        EXPECT_FALSE(backend.IsPlaying(shot));
        // A hundred seconds is 200 rounds of the 0.5 s loop in a single step.
        backend.Advance(100.0);
        EXPECT_TRUE(backend.IsPlaying(loop));
        backend.Advance(-5.0);  // time never runs back
        backend.Stop(loop);
        EXPECT_FALSE(backend.IsPlaying(loop));
        backend.Stop(loop);  // twice is fine
    }
}

TEST(NullAudioBackend, RefusesEmptyClipsWithoutRecording) {
    NullAudioBackend backend;
    EXPECT_EQ(backend.Start(nullptr, {}, {}), kNoVoice);
    EXPECT_EQ(backend.Start(MakeClip("empty", 100, {}), {}, {}), kNoVoice);
    // Asking for a loop makes no difference: a clip of no length is refused before it reaches the
    // record.
    EXPECT_EQ(backend.Start(MakeStandIn("empty", 100, 0), {.loop = true}, {}), kNoVoice);
    EXPECT_TRUE(backend.Played().empty());
    EXPECT_FALSE(backend.IsPlaying(kNoVoice));
}

TEST(NullAudioBackend, ClearRecordForgetsHistoryButKeepsVoices) {
    NullAudioBackend backend;
    const VoiceId v = backend.Start(TestClip("a", 10), {.loop = true}, {});
    backend.SetVolume(v, 0.5f, false);
    backend.ClearRecord();
    EXPECT_TRUE(backend.Played().empty());
    EXPECT_TRUE(backend.Changes().empty());
    EXPECT_TRUE(backend.IsPlaying(v));
    const VoiceId w = backend.Start(TestClip("b", 10), {}, {});
    EXPECT_NE(v, w);  // ids stay unique across a clear
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

TEST(NullAudioBackend, TenThousandOneShotsLeaveItsMemoryFlat) {
    // A long session without a sound device: every shot is a one-shot on the effects source,
    // and a frame of game time passes between shots.
    auto backend = std::make_shared<NullAudioBackend>();
    AudioSource fx(backend, "fx");
    AudioSource music(backend, "music");
    music.SetClip(TestClip("musica", 100));
    music.SetLoop(true);
    music.Play();
    // At 60 frames a second 0.3 s is 18 frames, so about 18 shots overlap at once.
    const Clip shot = TestClip("shot", 30);  // 0.3 s
    size_t mostPlaying = 0;
    for (int k = 0; k < 10000; ++k) {
        fx.PlayOneShot(shot);
        backend->Advance(1.0 / 60.0);
        // Counted after the step, when shots that have run out should already be gone.
        mostPlaying = std::max(mostPlaying, static_cast<size_t>(backend->PlayingCount()));
    }
    // One music voice, 18 overlapping shots and one more for rounding at the edge.
    EXPECT_LE(mostPlaying, 1u + 19u) << "the music and the shots of the last 0.3 s";
    // Played holds no more than the limit although 10001 sounds were started, so its last entry
    // has to be the newest and the totals have to be kept apart from it.
    EXPECT_LE(backend->Played().size(), NullAudioBackend::kRecordLimit);
    EXPECT_EQ(backend->Played().back().clip, "shot");
    EXPECT_EQ(backend->CountPlayed("shot"), 10000) << "counts cover the whole session";
    EXPECT_EQ(backend->CountHeard("shot"), 10000);
    EXPECT_EQ(backend->CountPlayed("musica"), 1);
    EXPECT_TRUE(backend->IsPlaying(music.MainVoice()));
    fx.SetMute(true);
    fx.SetMute(false);
    EXPECT_LE(backend->Changes().size(), NullAudioBackend::kRecordLimit);
    backend->ClearRecord();
    // Clearing the record resets the totals too, not just the lists.
    EXPECT_EQ(backend->CountPlayed("shot"), 0);
}

}  // namespace
}  // namespace kb
