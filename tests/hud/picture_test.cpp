// Pictures of the loop as a player sees them, rendered headless and checked for what they
// must show. With KB_SHOTS_DIR set they are also written there (the README's pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/ads/applovin_ads.hpp"
#include "game/run/game_manager.hpp"
#include "platform/ads/local_sdk.hpp"
#include "platform/render/renderer.hpp"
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
    ApplovinAds::instance->ShowReward("coins", 500);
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
    // The collect button's green is on screen.
    kb::Vec2 at = PixelsOf(*game.Find("BtnCollect"));
    EXPECT_TRUE(
        Near(b.At(static_cast<int>(at.x) - 120, static_cast<int>(at.y)), kb::Color::Rgb(0x37b24d)));
}

}  // namespace
}  // namespace kickback::hudtest
