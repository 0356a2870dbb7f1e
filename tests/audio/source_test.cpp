/*
 * Tests AudioSource on top of the null backend, whose clock and records show what the source asked
 * for. A source has one main voice, started by Play from its set clip, and any number of one-shot
 * voices beside it. Volume, mute and Stop act on both kinds, and destroying the source ends them.
 * The tests move time with Advance and read the backend's voices and records to see the effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/null_backend.hpp"

namespace kb {
namespace {

// At 1000 samples a second one sample is one millisecond, so the lengths in the fixture are exact.
Clip TestClip(const char* name, double seconds) {
    return MakeClip(name, 1000, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f));
}

// Each test gets a new fixture, so records start empty. The backend must stay declared above fx,
// because members are initialised in order and fx is built from it.
class SourceTest : public testing::Test {
protected:
    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    AudioSource fx{backend, "fx"};
    Clip shot = TestClip("shot", 0.5);
    Clip boom = TestClip("boom", 1.0);
    Clip musica = TestClip("musica", 2.0);
};

TEST_F(SourceTest, OneShotsOverlapEachOtherAndTheClip) {
    fx.SetClip(musica);
    fx.SetLoop(true);
    fx.Play();
    fx.PlayOneShot(shot);
    fx.PlayOneShot(shot);
    fx.PlayOneShot(boom);
    // The looping clip, two shots and the boom make four voices. At 0.6 s the 0.5 s shots have
    // ended, and at 1.2 s the 1.0 s boom has too, which leaves the loop.
    EXPECT_EQ(backend->PlayingCount(), 4);
    EXPECT_EQ(backend->CountPlayed("shot"), 2);
    EXPECT_TRUE(backend->IsPlaying(fx.MainVoice()));

    backend->Advance(0.6);  // the shots are over, the boom and the loop are not
    EXPECT_EQ(backend->PlayingCount(), 2);
    backend->Advance(0.6);
    EXPECT_EQ(backend->PlayingCount(), 1);
    EXPECT_TRUE(fx.IsPlaying());
}

TEST_F(SourceTest, PlayRestartsTheClipAndLeavesOneShotsSounding) {
    fx.SetClip(boom);
    fx.Play();
    const VoiceId first = fx.MainVoice();
    fx.PlayOneShot(shot);
    backend->Advance(0.3);
    // A restart gives the main clip a new voice and ends the old one. After the further 0.8 s the
    // old voice would have reached 1.1 s, past the clip's 1.0 s, while the new one is at 0.8 s.
    fx.Play();
    EXPECT_FALSE(backend->IsPlaying(first));
    EXPECT_TRUE(backend->IsPlaying(fx.MainVoice()));
    EXPECT_NE(first, fx.MainVoice());
    EXPECT_EQ(backend->PlayingCount(), 2);  // new clip voice + the shot
    backend->Advance(0.8);  // would have ended the first voice, not the restarted one
    EXPECT_TRUE(backend->IsPlaying(fx.MainVoice()));
}

TEST_F(SourceTest, StopEndsTheClipAndEveryOneShot) {
    fx.SetClip(musica);
    fx.SetLoop(true);
    fx.Play();
    fx.PlayOneShot(shot);
    fx.PlayOneShot(boom);
    // MainVoice names just the clip's voice, so the source has to keep track of its one-shots
    // itself in order to stop them here.
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(backend->PlayingCount(), 0);
}

TEST_F(SourceTest, IsPlayingFollowsOneShotsToTheirEnd) {
    EXPECT_FALSE(fx.IsPlaying());
    fx.PlayOneShot(shot);
    EXPECT_TRUE(fx.IsPlaying());
    // Advancing by exactly the clip's length is enough: a voice is over once the clock reaches its
    // end.
    backend->Advance(0.5);
    EXPECT_FALSE(fx.IsPlaying());
}

TEST_F(SourceTest, MuteKeepsEverythingPlayingSilentlyAndReachesLaterOneShots) {
    AudioSource music{backend, "music"};
    music.SetClip(musica);
    music.SetLoop(true);
    music.Play();
    fx.PlayOneShot(boom);
    // The id is taken from the newest record entry, and it must be read before another start adds
    // a newer one.
    const VoiceId boomVoice = backend->Played().back().voice;

    music.SetMute(true);
    fx.SetMute(true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_FALSE(backend->IsHeardNow(music.MainVoice()));
    EXPECT_FALSE(backend->IsHeardNow(boomVoice));

    fx.PlayOneShot(shot);  // issued while muted: plays, unheard
    // The checks through this reference come before the next one-shot, which adds to the record
    // again.
    const PlayedSound& muted = backend->Played().back();
    EXPECT_EQ(muted.clip, "shot");
    EXPECT_TRUE(muted.muted);
    EXPECT_FALSE(muted.audible);
    EXPECT_TRUE(backend->IsPlaying(muted.voice));

    fx.SetMute(false);
    EXPECT_TRUE(backend->IsHeardNow(boomVoice));
    EXPECT_FALSE(backend->IsHeardNow(music.MainVoice()));  // only fx was unmuted
    fx.PlayOneShot(shot);
    EXPECT_TRUE(backend->Played().back().audible);
    // Lists the audible starts in order. The shot issued while muted is left out, and unmuting the
    // boom does not list it a second time.
    EXPECT_EQ(backend->Heard(), (std::vector<std::string>{"musica", "boom", "shot"}));
}

TEST_F(SourceTest, PlayWhileMutedStartsSilentAndUnmuteRestoresTheVolume) {
    fx.SetVolume(0.4f);
    fx.SetMute(true);
    fx.SetClip(boom);
    fx.Play();
    EXPECT_FALSE(backend->Played().back().audible);
    // The requested volume is recorded as 0.4 although the voice is silent: mute is kept apart
    // from volume, so unmuting has a value to return to.
    EXPECT_FLOAT_EQ(backend->Played().back().volume, 0.4f);
    fx.SetMute(false);
    ASSERT_FALSE(backend->Changes().empty());
    const VolumeChange& change = backend->Changes().back();
    EXPECT_EQ(change.voice, fx.MainVoice());
    EXPECT_FALSE(change.muted);
    EXPECT_FLOAT_EQ(change.volume, 0.4f);
    EXPECT_TRUE(change.audible);
}

// A volume passed to SetVolume and the one the source should keep: values are held to the range 0
// to 1, and NaN becomes 0.
struct VolumeCase {
    float requested;
    float kept;
};

// Joins the shared fixture with a parameter, so these cases use the same source and clips as the
// plain tests.
class SourceVolume : public SourceTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(SourceVolume, IsClampedAndReachesPlayingVoices) {
    fx.PlayOneShot(boom, 0.5f);
    fx.SetVolume(GetParam().requested);
    EXPECT_FLOAT_EQ(fx.Volume(), GetParam().kept);
    // A voice plays at the source's volume times its own scale, here 0.5. A request of 0.25 gives
    // 0.125, and a request of 2.0 is kept as 1.0 and gives 0.5.
    const float expected = GetParam().kept * 0.5f;
    if (expected != 0.5f) {  // 0.5 is where it started: no change to record
        ASSERT_FALSE(backend->Changes().empty());
        EXPECT_FLOAT_EQ(backend->Changes().back().volume, expected);
    }
    fx.PlayOneShot(shot);
    // Started without a scale, the new shot plays at the source's volume itself, which shows that
    // the setting also reaches later sounds.
    EXPECT_FLOAT_EQ(backend->Played().back().volume, GetParam().kept);
    EXPECT_EQ(backend->Played().back().audible, GetParam().kept > 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceVolume,
                         testing::Values(VolumeCase{0.25f, 0.25f}, VolumeCase{2.0f, 1.0f},
                                         VolumeCase{-1.0f, 0.0f},
                                         VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                         VolumeCase{1.0f, 1.0f}));

TEST_F(SourceTest, MissingClipsAndBackendsAreHarmless) {
    fx.Play();  // no clip set
    fx.PlayOneShot(nullptr);
    fx.PlayOneShot(MakeClip("empty", 22050, {}));
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(backend->Played().empty());

    // A source without a backend accepts the same calls and simply never plays. A crash in one of
    // them would be the failure.
    AudioSource orphan{nullptr, "orphan"};
    orphan.SetClip(boom);
    orphan.Play();
    orphan.PlayOneShot(shot);
    orphan.SetMute(true);
    orphan.SetVolume(0.5f);
    orphan.Stop();
    EXPECT_FALSE(orphan.IsPlaying());
}

TEST_F(SourceTest, DestroyingASourceStopsItsVoices) {
    {
        AudioSource temporary{backend, "temporary"};
        temporary.SetClip(musica);
        temporary.SetLoop(true);
        temporary.Play();
        temporary.PlayOneShot(shot);
        EXPECT_EQ(backend->PlayingCount(), 2);
    }
    // The source went out of scope with a looping clip and a shot still running. Without a stop on
    // destruction the loop would go on with no owner left to end it.
    EXPECT_EQ(backend->PlayingCount(), 0);
}

TEST_F(SourceTest, VoicesCarryTheirSource) {
    AudioSource music{backend, "music"};
    music.SetClip(musica);
    music.SetLoop(true);
    music.Play();
    fx.PlayOneShot(shot);
    ASSERT_EQ(backend->Played().size(), 2u);
    EXPECT_EQ(backend->Played()[0].source.name, "music");
    // The id in the record matches the source that started the voice, and the check at the end
    // shows that two sources do not share one.
    EXPECT_EQ(backend->Played()[0].source.id, music.Info().id);
    EXPECT_TRUE(backend->Played()[0].loop);
    EXPECT_EQ(backend->Played()[1].source.name, "fx");
    EXPECT_FALSE(backend->Played()[1].loop);
    EXPECT_NE(music.Info().id, fx.Info().id);
}

}  // namespace
}  // namespace kb
