// Pause during a run: what opens it, that the run's time stands still under it, and its two ways
// on; and the back key on the results panel.
#include <gtest/gtest.h>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/hud/pause_menu.hpp"
#include "game/hud/world_link.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/text.hpp"
#include "tests/hud/tap_helpers.hpp"

namespace kickback::hudtest {
namespace {

struct PausedRun {
    PausedRun() : game({.scriptedAds = true}) {
        game.RunSeconds(1.0f);  // past the scene's opening cover
        TapAt(game, {640, 400});
        game.RunSeconds(0.3f);
    }
    kb::GameObject& Gun() { return *GameManager::instance->Gun(); }
    PauseMenu& Menu() { return *game.Find("PauseMenu")->Get<PauseMenu>(); }
    int Bullets() { return Gun().Get<PlayerScript>()->totBullets; }
    TestGame game;
};

using Trigger = void (*)(kb::InputState&);
const std::pair<const char*, Trigger> kTriggers[] = {
    {"Esc or back", [](kb::InputState& in) { in.backPressed = true; }},
    {"focus lost or hidden", [](kb::InputState& in) { in.focusLost = true; }},
};

TEST(Pause, EscOrLosingTheFocusStopsTheRunAndResumeGoesOnWhereItStood) {
    for (auto [name, trigger] : kTriggers) {
        SCOPED_TRACE(name);
        PausedRun r;
        ASSERT_EQ(r.Bullets(), 2) << "the first shot flew";
        trigger(r.game.Host().Input());
        r.game.RunFrames(1);
        ASSERT_TRUE(r.Menu().Open());
        ASSERT_TRUE(r.game.Host().Paused());

        const kb::Vec3 at = r.Gun().GetNode().Position();
        const double time = r.game.Host().Time();
        const uint64_t steps = r.game.Host().PhysicsSteps();
        r.game.RunSeconds(1.0f);
        TapAt(r.game, {300, 600});  // on the dimmed run: the panel takes it, the gun fires not
        r.game.RunSeconds(1.0f);
        EXPECT_EQ(r.Gun().GetNode().Position().x, at.x);
        EXPECT_EQ(r.Gun().GetNode().Position().y, at.y);
        EXPECT_EQ(r.game.Host().Time(), time) << "waits and delayed calls stand still";
        EXPECT_EQ(r.game.Host().PhysicsSteps(), steps);
        EXPECT_EQ(r.Bullets(), 2);
        EXPECT_TRUE(r.Menu().Open());

        TapOn(r.game, "Pause/Card/BtnResume");
        EXPECT_FALSE(r.Menu().Open());
        EXPECT_FALSE(r.game.Host().Paused());
        EXPECT_EQ(r.Bullets(), 2) << "the press on RESUME is not a shot";
        r.game.RunSeconds(0.2f);
        EXPECT_NE(r.Gun().GetNode().Position().x, at.x) << "the flight goes on";
        EXPECT_GT(r.game.Host().Time(), time);
    }
}

TEST(Pause, ThePauseButtonPausesAndNeverFiresAndEveryOtherPressStillFires) {
    struct Case {
        const char* when;
        bool inFlight;  // after the first shot, or while the gun still hangs in the intro
    };
    for (const Case c : {Case{"in the intro", false}, Case{"in flight", true}}) {
        SCOPED_TRACE(c.when);
        TestGame game({.scriptedAds = true});
        game.RunSeconds(1.0f);
        if (c.inFlight) {
            TapAt(game, {640, 400});
            game.RunSeconds(0.3f);
        }
        kb::GameObject& gun = *GameManager::instance->Gun();
        const int bullets = gun.Get<PlayerScript>()->totBullets;
        PauseMenu& menu = *game.Find("PauseMenu")->Get<PauseMenu>();

        TapOn(game, "Canvas/BtnPause");
        EXPECT_TRUE(menu.Open());
        EXPECT_TRUE(game.Host().Paused());
        EXPECT_EQ(gun.Get<PlayerScript>()->totBullets, bullets) << "the press fired";
        const kb::Vec3 at = gun.GetNode().Position();
        game.RunSeconds(0.5f);
        EXPECT_EQ(gun.GetNode().Position().x, at.x) << "the run stands still";

        TapOn(game, "Pause/Card/BtnResume");
        ASSERT_FALSE(menu.Open());
        // Any other press over the run fires, the HUD's labels included.
        TapOn(game, "Canvas/TxtBullets");
        game.RunFrames(1);
        EXPECT_EQ(gun.Get<PlayerScript>()->totBullets, bullets - 1);
    }
}

TEST(Pause, ThePauseButtonStandsOnlyWhileThereIsARunToPause) {
    TestGame game({.scriptedAds = true});
    game.RunSeconds(1.0f);
    ASSERT_NE(FindPath(game, "Canvas/BtnPause"), nullptr);
    TapOn(game, "Canvas/BtnPause");
    TapOn(game, "Pause/Card/BtnEndRun");
    game.RunSeconds(0.5f);
    EXPECT_EQ(FindPath(game, "Canvas/BtnPause"), nullptr) << "shown over the results panel";
}

// Muted sources keep running silently, so the music goes on from where it was once resumed; a
// switch the player turned off stays off after the pause.
TEST(Pause, NothingSoundsWhilePausedAndTheSwitchesHoldAgainAfter) {
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        PausedRun r;
        SoundManager& sm = *SoundManager::instance;
        if (!musicOn) sm.Mute("music");
        r.game.Host().Input().backPressed = true;
        r.game.RunFrames(1);
        ASSERT_TRUE(r.Menu().Open());
        EXPECT_TRUE(sm.MusicSource()->Mute());
        EXPECT_TRUE(sm.FxSource()->Mute());
        EXPECT_TRUE(sm.MusicSource()->IsPlaying());
        TapOn(r.game, "Pause/Card/BtnResume");
        ASSERT_FALSE(r.Menu().Open());
        EXPECT_EQ(sm.MusicSource()->Mute(), !musicOn);
        EXPECT_FALSE(sm.FxSource()->Mute());
    }
}

TEST(Pause, BackAgainResumes) {
    PausedRun r;
    r.game.Host().Input().backPressed = true;
    r.game.RunFrames(1);
    ASSERT_TRUE(r.Menu().Open());
    r.game.Host().Input().backPressed = true;
    r.game.RunFrames(1);
    EXPECT_FALSE(r.Menu().Open());
    EXPECT_FALSE(r.game.Host().Paused());
}

TEST(Pause, EndRunEndsItAsComingToRestWouldAndTheResultsPayItsCoins) {
    PausedRun r;
    r.game.RunSeconds(0.5f);
    const int coinsBefore = r.game.Data().Coins();
    r.game.Host().Input().backPressed = true;
    r.game.RunFrames(1);
    TapOn(r.game, "Pause/Card/BtnEndRun");
    EXPECT_FALSE(r.game.Host().Paused());
    EXPECT_TRUE(GameManager::instance->IsGameOver());
    EXPECT_FALSE(r.Gun().Get<PlayerScript>()->Enabled()) << "the gun fires no more";
    const float score = GameManager::instance->GetScore();
    EXPECT_GT(score, 0);
    EXPECT_EQ(r.game.Data().Best(), score) << "the best is kept as at any end";
    r.game.RunSeconds(0.3f);
    ASSERT_NE(r.game.Find("GameOver"), nullptr) << "the results panel follows";

    // Once the panel has counted, the back key there collects, as COLLECT does; the run cannot
    // be paused any more.
    r.game.RunSeconds(2.0f);
    r.game.Host().Input().backPressed = true;
    r.game.RunFrames(1);
    EXPECT_FALSE(r.Menu().Open());
    EXPECT_EQ(r.game.Data().Coins(), coinsBefore + GameOverScript::CoinAmount(score));
    r.game.Host().Input().backPressed = true;  // again, under the cover of the scene change
    r.game.RunFrames(1);
    EXPECT_EQ(r.game.Data().Coins(), coinsBefore + GameOverScript::CoinAmount(score))
        << "paid once";
    r.game.RunSeconds(1.5f);
    EXPECT_EQ(r.game.Host().SceneName(), "Update");
}

// END RUN leaves the gun in flight. The progress towards the next gun ended with the run: once,
// the bar went on with the flying gun under the results panel and could win a gun after the end.
TEST(Pause, AfterEndRunTheGunFlyingOnWinsNothing) {
    PausedRun r;
    r.game.Host().Input().backPressed = true;
    r.game.RunFrames(1);
    TapOn(r.game, "Pause/Card/BtnEndRun");
    ASSERT_TRUE(GameManager::instance->IsGameOver());
    kb::GameObject* percent = r.game.Find("TxtPercent");
    ASSERT_NE(percent, nullptr);
    const std::string shown = percent->Get<kb::Text>()->GetText();
    const int mundo = r.game.Data().Mundo();
    const std::vector<int32_t>* ends = StageEnds();
    ASSERT_TRUE(ends && !ends->empty());
    const float target = static_cast<float>((*ends)[static_cast<size_t>(mundo - 1)]);
    for (int i = 0; i < 30; ++i) {
        r.Gun().GetNode().SetPosition({target + 5, 20, 0});
        r.game.RunFrames(1);
    }
    EXPECT_EQ(r.game.Data().Mundo(), mundo);
    EXPECT_EQ(percent->Get<kb::Text>()->GetText(), shown);
    EXPECT_EQ(r.game.Audio().CountPlayed("newgun"), 0);
}

TEST(Pause, NothingPausesOnceTheRunHasEndedAndFocusLostUnderTheCoverWaitsForIt) {
    {
        PausedRun r;
        GameManager::instance->GameOver();
        r.game.RunFrames(1);
        r.game.Host().Input().focusLost = true;
        r.game.RunSeconds(1.0f);
        EXPECT_FALSE(r.Menu().Open());
        EXPECT_FALSE(r.game.Host().Paused());
    }
    TestGame game({.scriptedAds = true});
    game.RunFrames(2);
    game.Host().Input().focusLost = true;  // under the scene's opening cover
    game.RunFrames(1);
    PauseMenu& menu = *game.Find("PauseMenu")->Get<PauseMenu>();
    EXPECT_FALSE(menu.Open()) << "a frozen cover would hide the panel";
    game.RunSeconds(1.0f);
    EXPECT_TRUE(menu.Open()) << "once the cover has lifted";
    EXPECT_TRUE(game.Host().Paused());
}

}  // namespace
}  // namespace kickback::hudtest
