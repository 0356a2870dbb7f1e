// The loop a player goes round, driven by taps at the buttons' places only: from the upgrade
// screen into a run, its results, the coins paid and spent; and with a scripted ad network, the
// 500 coins of the watch-video offer and the doubled coins of a run.
#include <gtest/gtest.h>

#include <cmath>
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

// A scene's opening uncovers it, and a scene change takes half a second and an opening.
constexpr float kSettle = 1.2f;

// Fires the gun until its bullets are gone, each shot when the gun points forwards and up (as a
// player watching it would), then waits for the results panel's count to end.
void PlayARun(TestGame& game) {
    game.RunSeconds(1.2f);
    for (int shot = 0; shot < 3; ++shot) {
        for (int i = 0; i < 60 * 3; ++i) {
            kb::GameObject* gun = game.FindWithTag("Player");
            if (!gun) break;
            float a = gun->GetNode().Rotation() * kb::kDegToRad;
            bool aimed =
                shot == 0 ? std::sin(a) > 0.72f : std::cos(a) > 0.45f && std::sin(a) > 0.25f;
            if (aimed) break;
            game.RunFrames(1);
        }
        TapAt(game, {200, 300});  // anywhere: every tap fires
        game.RunSeconds(0.4f);
    }
    for (int i = 0; i < 60 * 40 && !game.Find("GameOver"); ++i)
        game.RunFrames(1);
    ASSERT_NE(game.Find("GameOver"), nullptr) << "the run never ended";
    game.RunSeconds(2.0f);  // the count is over
}

std::string Shown(TestGame& game, const std::string& path) {
    kb::GameObject* o = FindPath(game, path);
    return o && o->Get<kb::Text>() ? o->Get<kb::Text>()->GetText() : "(none)";
}

std::unique_ptr<GameData> WithCoins(int coins) {
    auto d = std::make_unique<GameData>();
    d->SetCoins(coins);
    return d;
}

TEST(Loop, PlayCollectSeeTheCoinsAndBuyAnUpgrade) {
    TestGame game({.scene = "Update", .record = WithCoins(90), .scriptedAds = true});
    game.RunSeconds(kSettle);
    EXPECT_EQ(Shown(game, "TxtCoins"), "90");
    TapOn(game, "BtnPlay");
    game.RunSeconds(kSettle);
    ASSERT_EQ(game.Host().SceneName(), "Game");

    PlayARun(game);
    float score = GameManager::instance->GetScore();
    ASSERT_GE(score, 10) << "a run of three shots flies further";
    int amount = GameOverScript::CoinAmount(score);
    EXPECT_EQ(Shown(game, "TxtMonedas"), std::to_string(amount));
    TapOn(game, "BtnCollect");
    TapOn(game, "BtnCollect");  // a double tap: the covering transition takes the second
    EXPECT_EQ(game.Data().Coins(), 90 + amount);
    game.RunSeconds(kSettle);
    ASSERT_EQ(game.Host().SceneName(), "Update");
    EXPECT_EQ(game.Data().Coins(), 90 + amount);
    EXPECT_EQ(Shown(game, "TxtCoins"), std::to_string(90 + amount));

    // 100 coins buy the first extra bullet.
    TapOn(game, "Update0/BtnBuy");
    EXPECT_EQ(game.Data().GetCantUpdate(0), 1);
    EXPECT_EQ(game.Data().GetUpdate(0), 4);
    EXPECT_EQ(game.Data().Coins(), 90 + amount - 100);
    auto onDisk = LoadGameData(game.SavePath());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->Coins(), 90 + amount - 100);
    EXPECT_EQ(onDisk->GetUpdate(0), 4);
}

TEST(Loop, WatchVideoOfferPaysFiveHundredCoins) {
    TestGame game({.scene = "Update", .record = WithCoins(7), .scriptedAds = true});
    kb::ScriptedAdSdk& sdk = *game.Ads();
    game.RunSeconds(kSettle);
    // No video yet: the coin button that opens the offer is not there.
    EXPECT_EQ(FindPath(game, "BtnAddCoins"), nullptr);
    sdk.FireInitialized();
    game.RunFrames(1);
    sdk.SetRewardedReady(true);
    sdk.FireRewardedLoaded();
    game.RunFrames(1);
    TapOn(game, "BtnAddCoins");
    ASSERT_NE(game.Find("MenuWatch"), nullptr);
    TapOn(game, "BtnWatch");
    EXPECT_EQ(game.Find("MenuWatch"), nullptr);
    EXPECT_EQ(sdk.CountOf("ShowRewardedAd"), 1);
    sdk.FireRewardedDisplayed();
    game.RunSeconds(0.5f);
    sdk.FireRewardReceived();
    sdk.FireRewardedHidden();
    game.RunFrames(1);
    EXPECT_EQ(game.Data().Coins(), 507);
    EXPECT_EQ(Shown(game, "TxtCoins"), "507");
    EXPECT_EQ(game.Host().SceneName(), "Update");
    // The closed video asks for the next one, and until it is there the offer is hidden.
    EXPECT_EQ(FindPath(game, "BtnAddCoins"), nullptr);
}

TEST(Loop, DoubleButtonPaysTwiceTheRunAndReturnsToTheMenu) {
    TestGame game({.scene = "Update", .scriptedAds = true});
    kb::ScriptedAdSdk& sdk = *game.Ads();
    game.RunSeconds(kSettle);
    sdk.FireInitialized();
    sdk.SetRewardedReady(true);
    TapOn(game, "BtnPlay");
    game.RunSeconds(kSettle);
    PlayARun(game);
    int amount = GameOverScript::CoinAmount(GameManager::instance->GetScore());
    ASSERT_GT(amount, 0);
    TapOn(game, "BtnCollectX2");
    EXPECT_EQ(sdk.CountOf("ShowRewardedAd"), 1);
    EXPECT_EQ(FindPath(game, "BtnCollectX2"), nullptr);
    EXPECT_EQ(game.Data().Coins(), 0);
    sdk.FireRewardedDisplayed();
    game.RunSeconds(1);
    sdk.FireRewardReceived();
    sdk.FireRewardedHidden();
    game.RunFrames(1);
    EXPECT_EQ(game.Data().Coins(), 2 * amount);
    game.RunSeconds(kSettle);
    EXPECT_EQ(game.Host().SceneName(), "Update");
    EXPECT_EQ(game.Data().Coins(), 2 * amount);
    EXPECT_EQ(Shown(game, "TxtCoins"), std::to_string(2 * amount));
}

TEST(Loop, WithNoVideoReadyTheResultsOfferOnlyCollect) {
    TestGame game({.scriptedAds = true});
    game.Ads()->FireInitialized();
    PlayARun(game);
    EXPECT_EQ(FindPath(game, "BtnCollectX2"), nullptr);
    int amount = GameOverScript::CoinAmount(GameManager::instance->GetScore());
    TapOn(game, "BtnCollect");
    EXPECT_EQ(game.Data().Coins(), amount);
}

}  // namespace
}  // namespace kickback::hudtest
