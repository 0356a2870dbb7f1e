/*
 * Runs headless games and checks the sound and save owners through their shared instances. Most
 * tests build a TestGame, let a few frames pass so the scene has started, then call the owner and
 * read the counts kept by the game's audio backend. CountPlayed includes muted plays, while
 * CountHeard leaves them out. Counts add up over a game's life, so a test takes a baseline first
 * where the scene may have played the clip itself.
 */
#include "game/audio/sound_manager.hpp"

#include <gtest/gtest.h>

#include "game/data/save_load.hpp"
#include "game/run/player_script.hpp"
#include "platform/physics/rigidbody.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// The third call comes 0.6 s after the first but only 0.4 s after the dropped one, so the expected
// 2 also shows that a dropped call does not restart the wait.
TEST(SoundManager, GroundSoundAtMostOncePerHalfSecond) {
    TestGame game;
    game.RunFrames(2);
    auto& sm = *SoundManager::instance;
    // Either of the two clips may answer a call, so only their sum is predictable.
    auto grounds = [&] {
        return game.Audio().CountPlayed("suelo1") + game.Audio().CountPlayed("suelo2");
    };
    int before = grounds();
    sm.Suelo();  // t = 0
    game.RunSeconds(0.2f);
    sm.Suelo();  // t = 0.2: dropped, not queued
    game.RunSeconds(0.4f);
    sm.Suelo();  // t = 0.6
    EXPECT_EQ(grounds() - before, 2);
}

TEST(SoundManager, MusicStartsOnceAndSurvivesSceneLoads) {
    TestGame game;
    game.RunFrames(2);  // the run manager's first frame starts the music
    SoundManager* first = SoundManager::instance.Get();
    first->PlayMusic();
    game.Host().LoadScene("Game");  // the new scene's copy removes itself
    game.RunFrames(3);
    EXPECT_EQ(SoundManager::instance.Get(), first);
    // Three chances to start it twice have passed by now: the run manager's first frame, the
    // direct call and the reloaded scene.
    EXPECT_EQ(game.Audio().CountPlayed("musica"), 1);
    EXPECT_TRUE(first->MusicSource()->IsPlaying());
    first->StopMusic();
    first->PlayMusic();  // stopped music is not started again
    EXPECT_EQ(game.Audio().CountPlayed("musica"), 1);
}

TEST(SoundManager, WithoutADeviceEveryClipIsAStandInAndNothingIsSynthesised) {
    TestGame game;
    game.RunFrames(2);
    auto& sm = *SoundManager::instance;
    const int zooms = game.Audio().CountPlayed("zoom");
    sm.Zoom();
    sm.PlayMusic();
    EXPECT_EQ(game.Audio().CountPlayed("zoom"), zooms + 1);  // played and counted as before
    EXPECT_EQ(sm.zoom, sounds::StandIn(&sounds::GameClips::zoom));
    EXPECT_EQ(sm.MusicSource()->GetClip(), sounds::StandIn(&sounds::GameClips::musica));
    kb::GameObject* gun = game.FindWithTag("Player");
    ASSERT_NE(gun, nullptr);
    const kb::Clip& shot = gun->Get<PlayerScript>()->soundFire;
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->samples.empty());
    // The name's last character gives the shot number: '3' - '0' is 3, which works only for single
    // digits.
    EXPECT_EQ(shot, sounds::ShotStandIn(shot->name.back() - '0'));  // "shot1".."shot9"
}

TEST(SoundManager, MuteByExactNameOnlyAndMutedEffectsAreNotHeard) {
    TestGame game;
    game.RunFrames(2);
    auto& sm = *SoundManager::instance;
    // Wrong case and an empty name must match neither source, so both stay unmuted.
    sm.Mute("Music");
    sm.Mute("FX");
    sm.Mute("");
    EXPECT_FALSE(sm.MusicSource()->Mute());
    EXPECT_FALSE(sm.FxSource()->Mute());

    sm.Mute("fx");
    sm.Touch();
    EXPECT_EQ(game.Audio().CountPlayed("touch"), 1);
    EXPECT_EQ(game.Audio().CountHeard("touch"), 0);
    sm.UnMute("fx");
    sm.Touch();
    EXPECT_EQ(game.Audio().CountHeard("touch"), 1);

    sm.Mute("music");
    EXPECT_TRUE(sm.MusicSource()->IsPlaying());  // muted music keeps running silently
}

TEST(SoundManager, BoxPlaysBothLayersTogetherAndCoinsPickAVariant) {
    TestGame game;
    game.RunFrames(2);
    SoundManager::instance->Box();
    EXPECT_EQ(game.Audio().CountPlayed("box1"), 1);
    EXPECT_EQ(game.Audio().CountPlayed("box2"), 1);
    // With 200 calls and an even pick among three, a variant missing by chance is practically
    // impossible. The sum of 200 shows that no call was dropped.
    for (int i = 0; i < 200; ++i)
        SoundManager::instance->Coins();
    int c1 = game.Audio().CountPlayed("coin1"), c2 = game.Audio().CountPlayed("coin2"),
        c3 = game.Audio().CountPlayed("coin3");
    EXPECT_EQ(c1 + c2 + c3, 200);
    EXPECT_GT(c1, 0);
    EXPECT_GT(c2, 0);
    EXPECT_GT(c3, 0);
}

// A headless game that made its own null backend is heard by nobody: it builds no clip, and its
// run is the one a game with a backend to read plays.
TEST(SoundManager, HeardByNobodyNoClipIsBuiltAndTheRunIsTheSame) {
    struct Played {
        bool heard;
        bool shotClip;
        int shots;
        kb::Vec2 gunAt;
    };
    // Plays one scripted run and copies out what is compared, since the game is gone when the
    // lambda returns. Seed and input are the same in both runs; only readAudio differs.
    auto play = [](bool read) {
        TestGame game({.seed = 3, .readAudio = read});
        for (int frame = 0; frame < 150; ++frame) {
            // The pointer is down for single frames, 60 and 100, so the release between them makes
            // two presses and thus two shots.
            game.Host().Input().pointerDown = frame == 60 || frame == 100;
            game.RunFrames(1);
        }
        const kb::GameObject* gun = game.FindWithTag("Player");
        return Played{game.Host().FindService<AudioOutput>()->Heard(),
                      gun && gun->Get<PlayerScript>()->soundFire != nullptr,
                      read ? game.Audio().CountPlayed("shot1") : 0,
                      gun ? gun->Get<kb::Rigidbody>()->Position() : kb::Vec2{}};
    };
    const Played nobody = play(false);
    const Played read = play(true);
    EXPECT_FALSE(nobody.heard);
    EXPECT_FALSE(nobody.shotClip);
    EXPECT_TRUE(read.heard);
    EXPECT_TRUE(read.shotClip);
    EXPECT_EQ(read.shots, 2);
    EXPECT_EQ(nobody.gunAt, read.gunAt);
    // Without a gun both runs would report the zero vector and compare equal, so this keeps the
    // check above from passing emptily.
    EXPECT_NE(read.gunAt, kb::Vec2{}) << "a gun that flew";
}

TEST(SaveLoad, StoredSwitchesMuteFromTheFirstFrame) {
    struct Case {
        bool soundOn, musicOn;
    };
    // All four pairs are tried so that crossed switches would show: {false, true} must mute
    // effects and leave music alone.
    for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        auto record = std::make_unique<GameData>();
        record->SetSoundOn(c.soundOn);
        record->SetMusicOn(c.musicOn);
        TestGame game({.scene = "Update", .record = std::move(record)});
        game.RunFrames(2);
        EXPECT_EQ(SoundManager::instance->FxSource()->Mute(), !c.soundOn) << c.soundOn;
        EXPECT_EQ(SoundManager::instance->MusicSource()->Mute(), !c.musicOn) << c.musicOn;
        // The upgrade screen starts the music either way: muted, it runs silently.
        EXPECT_TRUE(SoundManager::instance->MusicSource()->IsPlaying());
    }
}

TEST(SaveLoad, SecondCopyInALaterSceneRemovesItselfAndKeepsUnsavedChange) {
    TestGame game;
    game.RunFrames(2);
    SaveLoad* first = SaveLoad::instance.Get();
    // The change lives only in memory, so a second copy that took over or reloaded the record
    // would lose the 777.
    first->gameData.SetCoins(777);  // not saved
    game.Host().LoadScene("Game");
    game.RunFrames(3);
    EXPECT_EQ(SaveLoad::instance.Get(), first);
    EXPECT_EQ(SaveLoad::instance->gameData.Coins(), 777);
    int copies = 0;
    // Objects already marked destroyed are passed over, so only live owners count.
    for (auto& o : game.Host().Objects())
        if (o->Get<SaveLoad>() && !o->Destroyed()) ++copies;
    EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace kickback
