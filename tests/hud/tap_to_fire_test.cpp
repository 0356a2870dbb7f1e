// The first-run prompt: shown beside the hanging gun until the first shot of the first run of a
// new record, and never again.
#include <gtest/gtest.h>

#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/hud/tap_helpers.hpp"

namespace kickback::hudtest {
namespace {

bool PromptShown(TestGame& game) {
    return game.Find("TxtTapToFire") != nullptr;
}

TEST(TapToFire, PulsesBesideTheHangingGunUntilTheFirstShotOfTheFirstRunOnly) {
    TestGame game({.scriptedAds = true});
    game.RunSeconds(1.0f);
    ASSERT_TRUE(PromptShown(game));
    // Beside the gun: to its right and a little below it.
    kb::GameObject* gun = game.FindWithTag("Player");
    ASSERT_NE(gun, nullptr);
    kb::Vec2 gunPx = kb::Camera::Main(game.Host())->WorldToScreen(gun->GetNode().Position());
    kb::Vec2 promptPx = PixelsOf(*game.Find("TxtTapToFire"));
    EXPECT_GT(promptPx.x, gunPx.x);
    EXPECT_GT(promptPx.y, gunPx.y);  // window pixels run downwards
    EXPECT_LT(promptPx.y, gunPx.y + 200);
    // Under it, the hint that the gun flies away from where it points.
    kb::GameObject* hint = game.Find("TxtKickHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Get<kb::Text>()->GetText(), "IT FLIES AWAY FROM WHERE IT POINTS");
    EXPECT_GT(PixelsOf(*hint).y, promptPx.y);
    game.RunSeconds(3.0f);  // through the whole intro
    EXPECT_TRUE(PromptShown(game));

    TapAt(game, {200, 60});  // on the bullet count: a press on the HUD fires too
    game.RunFrames(2);
    EXPECT_FALSE(PromptShown(game));
    EXPECT_EQ(game.Find("TxtKickHint"), nullptr) << "the hint goes with the prompt";
    game.RunSeconds(1.0f);
    EXPECT_FALSE(PromptShown(game));

    // The next run, even one still without a best distance, shows nothing.
    game.Host().LoadSceneNow("Game");
    game.RunSeconds(1.0f);
    EXPECT_FALSE(PromptShown(game));
}

TEST(TapToFire, ARecordThatHasPlayedShowsNothing) {
    auto record = std::make_unique<GameData>();
    record->SetBest(12);
    TestGame game({.record = std::move(record), .scriptedAds = true});
    game.RunSeconds(1.0f);
    EXPECT_FALSE(PromptShown(game));
}

// A replay is watched, not played: its presses are the recording's, so it never asks for a tap,
// even when it plays back over a record that has never run (the window's replay uses a scratch
// save folder).
TEST(TapToFire, AReplayNeverAsksForATap) {
    TestGame game({.scriptedAds = true});
    RunDirector& director = *RunDirector::Of(game.Host());
    for (int f = 0; f < 60 * 60 && !director.Recording().ended; ++f) {
        if (f == 150) game.Host().Input().pointerDown = true;
        game.RunFrames(1);
    }
    ASSERT_TRUE(director.Recording().ended);
    RunRecord run = director.Recording();
    ASSERT_EQ(run.presses.size(), 1u);
    game.Data() = GameData{};  // as new as the replay's scratch record
    director.PlanReplay(run);
    game.Host().LoadSceneNow("Game");
    game.RunSeconds(1.0f);  // before the recording's first press
    EXPECT_FALSE(PromptShown(game));
}

}  // namespace
}  // namespace kickback::hudtest
