// Pictures of the loop as a player sees them, rendered headless and checked for what they
// must show. With KB_SHOTS_DIR set they are also written there (the README's pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/ads/applovin_ads.hpp"
#include "game/ads/watch_video.hpp"
#include "game/hud/ui_game_script.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/host/numbers.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "tests/hud/hud_fixture.hpp"
#include "tests/hud/tap_helpers.hpp"

namespace kickback::hudtest {
namespace {

kb::Bitmap Picture(TestGame& game, const char* file) {
    auto* renderer = game.Host().FindService<kb::Renderer>();
    kb::Bitmap b = renderer ? renderer->Capture() : kb::Bitmap{};
    if (const char* dir = std::getenv("KB_SHOTS_DIR"); dir && !b.Empty()) {
        EXPECT_TRUE(kb::SavePng(b, std::string(dir) + "/" + file));
    }
    return b;
}

// Only the captured frames are drawn.
void Quiet(TestGame& game) {
    if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
}

bool Near(const uint8_t* px, kb::Color c) {
    auto close = [](uint8_t v, float f) { return std::abs(v - static_cast<int>(f * 255)) < 12; };
    return close(px[0], c.r) && close(px[1], c.g) && close(px[2], c.b);
}

TEST(Pictures, AdCardCoversTheWholeScreenWithItsCountdown) {
    TestGame game({.draw = true});
    Quiet(game);
    auto* sdk = dynamic_cast<kb::LocalAdSdk*>(kb::FindAdSdk(game.Host()));
    ASSERT_NE(sdk, nullptr);
    for (int i = 0; i < 60 * 30 && !sdk->IsRewardedAdReady(ApplovinAds::instance->RewardedUnit());
         ++i)
        game.RunFrames(1);
    ASSERT_TRUE(sdk->IsRewardedAdReady(ApplovinAds::instance->RewardedUnit()));
    ApplovinAds::instance->ShowReward(RewardKind::Coins, WatchVideo::kCoins);
    game.RunSeconds(2.5f);
    ASSERT_TRUE(sdk->CardShowing());
    kb::Bitmap b = Picture(game, "ad-card.png");
    ASSERT_FALSE(b.Empty());
    // The corners are the card's backdrop, not the sky or the ground of the run beneath.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{b.width - 5, b.height - 5}})
        EXPECT_TRUE(Near(b.At(x, y), kb::Color::Rgb(0x0d1424))) << x << "," << y;
    // The close button is drawn where a tap closes the card.
    kb::Vec2 close = sdk->CloseButtonPixels();
    EXPECT_GT(b.At(static_cast<int>(close.x) - 30, static_cast<int>(close.y))[0], 200);
}

TEST(Pictures, ResultsPanelMidCount) {
    TestGame game({.draw = true, .scriptedAds = true});
    Quiet(game);
    game.RunFrames(2);
    GameManager::instance->SetMetrosText(WorldXFor(137));
    GameManager::instance->GameOver();
    game.RunSeconds(0.25f + 0.85f + 0.3f);
    kb::GameObject* panel = game.Find("GameOver");
    ASSERT_NE(panel, nullptr);
    auto* script = panel->Get<GameOverScript>();
    ASSERT_GT(script->CurrentStep(), 0);
    ASSERT_LT(script->CurrentStep(), 30);
    kb::Bitmap b = Picture(game, "results-count.png");
    ASSERT_FALSE(b.Empty());
    // The collect button is on screen, greyed: it takes no press until the count has run.
    kb::Vec2 at = PixelsOf(*game.Find("BtnCollect"));
    const kb::Color green = kb::Color::Rgb(0x37b24d), card = kb::Color::Rgb(0x1d2b44);
    const kb::Color tint = game.Find("BtnCollect")->Get<kb::Button>()->disabledTint;
    const kb::Color greyed = kb::Color::Lerp(card, green * tint, tint.a);
    EXPECT_TRUE(Near(b.At(static_cast<int>(at.x) - 120, static_cast<int>(at.y)), greyed));
    EXPECT_FALSE(Near(b.At(static_cast<int>(at.x) - 120, static_cast<int>(at.y)), green));
}

// Carries the gun forward through the air, as a long flight would, to world x; then on, slower,
// for `after` seconds.
void FlyTo(TestGame& game, float x, float after = 0) {
    kb::GameObject* gun = game.FindWithTag("Player");
    ASSERT_NE(gun, nullptr);
    auto* body = gun->Get<kb::Rigidbody>();
    auto* player = gun->Get<PlayerScript>();
    if (player->primerTiro) TapAt(game, {100, 300});
    for (int frame = 0; gun->GetNode().Position().x < x || frame < after * 60; ++frame) {
        if (gun->GetNode().Position().x < x) frame = 0;
        player->totBullets = 3;
        gun->GetNode().SetPosition({gun->GetNode().Position().x, 4, 0});
        body->SetVelocity({gun->GetNode().Position().x < x ? 120.0f : 25.0f, 0});
        body->SetAngularVelocity(300);
        game.RunFrames(1);
    }
}

TEST(Pictures, ProgressBarDuringARun) {
    TestGame game({.draw = true, .scriptedAds = true});
    Quiet(game);
    game.RunSeconds(1.0f);
    float target = static_cast<float>(CreatorManager::instance->distances[0]);
    FlyTo(game, target * 0.62f, 0.5f);
    UiGameScript& hud = *game.Find("UIGame")->Get<UiGameScript>();
    float x = game.FindWithTag("Player")->GetNode().Position().x;
    EXPECT_EQ(hud.txtPercent->GetText(), kb::FormatWhole(x / target * 100) + "%");
    kb::Bitmap b = Picture(game, "game-hud.png");
    ASSERT_FALSE(b.Empty());
    // The bar's gold fill reaches past its middle, and its right end is still empty.
    kb::Vec2 bar = PixelsOf(*game.Find("BgProceso"));
    float half = 540 * 0.5f * game.Find("Canvas")->Get<kb::Canvas>()->Scale();
    EXPECT_TRUE(Near(b.At(static_cast<int>(bar.x + half * 0.1f), static_cast<int>(bar.y)),
                     kb::Color::Rgb(0xffd23f)));
    EXPECT_FALSE(Near(b.At(static_cast<int>(bar.x + half * 0.6f), static_cast<int>(bar.y)),
                      kb::Color::Rgb(0xffd23f)));
}

TEST(Pictures, UnlockCelebration) {
    TestGame game({.draw = true, .scriptedAds = true});
    Quiet(game);
    game.RunSeconds(1.0f);
    FlyTo(game, static_cast<float>(CreatorManager::instance->distances[0]) + 1, 2.1f);
    EXPECT_EQ(game.Data().Mundo(), 2);
    ASSERT_NE(game.Find("TxtNewGun"), nullptr);
    kb::Bitmap b = Picture(game, "game-new-gun.png");
    ASSERT_FALSE(b.Empty());
    // The second bar has filled green, and the badge shows the revolver in colour.
    kb::Vec2 bar = PixelsOf(*game.Find("BarraComplete"));
    EXPECT_TRUE(
        Near(b.At(static_cast<int>(bar.x), static_cast<int>(bar.y)), kb::Color::Rgb(0x5ee07a)));
    UiGameScript& hud = *game.Find("UIGame")->Get<UiGameScript>();
    EXPECT_EQ(hud.imgNextGun->overrideSprite, hud.sprNextGuns[1]);
}

TEST(Pictures, WatchVideoOfferOnTheUpgradeScreen) {
    TestGame game({.scene = "Update", .draw = true, .scriptedAds = true});
    Quiet(game);
    kb::ScriptedAdSdk& sdk = *game.Ads();
    game.RunSeconds(1.2f);
    sdk.FireInitialized();
    sdk.SetRewardedReady(true);
    game.RunFrames(1);
    TapOn(game, "BtnAddCoins");
    game.RunSeconds(0.3f);
    ASSERT_NE(game.Find("MenuWatch"), nullptr);
    kb::Bitmap b = Picture(game, "menu-watch-video.png");
    ASSERT_FALSE(b.Empty());
    kb::Vec2 watch = PixelsOf(*game.Find("BtnWatch"));
    EXPECT_FALSE(
        Near(b.At(static_cast<int>(watch.x), static_cast<int>(watch.y)), kb::Color::Rgb(0x0b1830)));
}

}  // namespace
}  // namespace kickback::hudtest
