// The loop a player goes round, driven by taps at the buttons' places only: a run, its results,
// the coins paid, and the doubled coins of a watched video.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/ads/applovin_ads.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/run/game_manager.hpp"
#include "platform/ui/text.hpp"
#include "tests/hud/tap_helpers.hpp"

namespace kickback::hudtest {
namespace {

// Fires the gun until its bullets are gone, then waits for the results panel's count to end.
void PlayARun(TestGame& game) {
    game.RunSeconds(1.5f);
    for (int shot = 0; shot < 3; ++shot) {
        TapAt(game, {200, 200});  // anywhere: every tap fires
        game.RunSeconds(0.6f);
    }
    for (int i = 0; i < 60 * 40 && !game.Find("GameOver"); ++i)
        game.RunFrames(1);
    ASSERT_NE(game.Find("GameOver"), nullptr) << "the run never ended";
    game.RunSeconds(2.0f);  // the count is over
}

TEST(Loop, RunEndsOnTheResultsPanelAndCollectPaysTheMetresShown) {
    TestGame game({.scriptedAds = true});
    PlayARun(game);
    float score = GameManager::instance->GetScore();
    ASSERT_GT(score, 0);
    int amount = GameOverScript::CoinAmount(score);
    EXPECT_EQ(game.Find("TxtMonedas")->Get<kb::Text>()->GetText(), std::to_string(amount));
    TapOn(game, "BtnCollect");
    EXPECT_EQ(game.Data().Coins(), amount);
    auto onDisk = LoadGameData(game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), amount);
}

TEST(Loop, WatchingTheDoubleVideoPaysTwiceTheRunOnce) {
    TestGame game({.scriptedAds = true});
    kb::ScriptedAdSdk& sdk = *game.Ads();
    game.RunFrames(1);
    sdk.FireInitialized();
    sdk.SetRewardedReady(true);
    PlayARun(game);
    int amount = GameOverScript::CoinAmount(GameManager::instance->GetScore());
    TapOn(game, "BtnCollectX2");
    EXPECT_EQ(sdk.CountOf("ShowRewardedAd"), 1);
    EXPECT_EQ(game.Find("BtnCollectX2"), nullptr);
    sdk.FireRewardedDisplayed();
    game.RunSeconds(1);
    sdk.FireRewardReceived();
    sdk.FireRewardedHidden();
    game.RunFrames(1);
    EXPECT_EQ(game.Data().Coins(), 2 * amount);
    auto onDisk = LoadGameData(game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), 2 * amount);
}

}  // namespace
}  // namespace kickback::hudtest
