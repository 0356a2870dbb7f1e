// Pictures of what this feature shows, rendered headless and checked for what they must show.
// With KB_SHOTS_DIR set they are also written there (the README's pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/menus/ui_update_script.hpp"
#include "game/replay/run_director.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// With no renderer service the bitmap stays empty, so the callers' check that the picture is not
// empty fails instead of a null pointer being followed. The PNG is written only when the folder is
// set and there is something to save.
kb::Bitmap Picture(TestGame& game, const char* file) {
    auto* renderer = game.Host().FindService<kb::Renderer>();
    kb::Bitmap b = renderer ? renderer->Capture() : kb::Bitmap{};
    if (const char* dir = std::getenv("KB_SHOTS_DIR"); dir && !b.Empty()) {
        EXPECT_TRUE(kb::SavePng(b, std::string(dir) + "/" + file));
    }
    return b;
}

// Switches drawing off for the frames that only move the game along; the pictures are still taken
// afterwards, through Capture.
void Quiet(TestGame& game) {
    if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
}

// Plays the "Game" scene to its end with presses at the given frames.
void PlayRun(TestGame& game, std::initializer_list<int> taps) {
    RunDirector& director = *RunDirector::Of(game.Host());
    // Stops after 3600 frames at the latest, so a run that never ends cannot hang the test.
    for (int f = 0; f < 60 * 60 && !director.Recording().ended; ++f) {
        // The press is set before the frame runs, so a tap listed as 40 is taken in by the frame
        // with f at 40.
        for (int t : taps)
            if (t == f) game.Host().Input().pointerDown = true;
        game.RunFrames(1);
    }
}

// Keeps a margin inside the viewport: a point at (0.5, 0.7) passes, one at (0.5, 0.85) does not.
bool InView(kb::Camera& cam, kb::Vec3 p) {
    kb::Vec3 v = cam.WorldToViewportPoint(p);
    return v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.8f;
}

TEST(ReplayPictures, TheGhostRacesTheGun) {
    TestGame game({.scene = "Game", .seed = 5, .draw = true, .record = RecordWith([](GameData& d) {
                                                                 d.SetUpdate(0, 6);
                                                             })});
    Quiet(game);
    PlayRun(game, {40, 70, 100, 130, 160, 190});
    // The run just played is the one the ghost flies, so it has to end before the scene is loaded
    // again.
    game.Host().LoadSceneNow("Game");
    // A slower start: the ghost of the first run leads.
    std::optional<int> shot;
    for (int f = 0; f < 400 && !shot; ++f) {
        for (int t : {48, 84, 118, 150})
            if (t == f) game.Host().Input().pointerDown = true;
        game.RunFrames(1);
        kb::Camera* cam = kb::Camera::Main(game.Host());
        kb::GameObject* ghost = game.Find("Ghost");
        kb::GameObject* gun = game.FindWithTag("Player");
        if (!cam || !ghost || !gun || f < 60) continue;
        kb::Vec3 a = ghost->GetNode().Position(), b = gun->GetNode().Position();
        // Both must be in view and clearly apart: offsets of 2 and 1 give about 2.24 and are
        // passed over, 2 and 2 give about 2.83 and are taken. Setting shot ends the loop, so the
        // picture shows this very frame.
        if (InView(*cam, a) && InView(*cam, b) && std::hypot(a.x - b.x, a.y - b.y) > 2.5f) shot = f;
    }
    ASSERT_TRUE(shot) << "the ghost and the gun were never both in view";
    EXPECT_TRUE(game.Find("Ghost")->Get<kb::SpriteRenderer>()->Visible());
    EXPECT_FALSE(Picture(game, "ghost-race.png").Empty());
}

TEST(ReplayPictures, TheDailyButtonShowsTheDaysBest) {
    TestGame game({.scene = "Update", .draw = true});
    Quiet(game);
    // A fixed day keeps the button's text independent of the date the test runs on.
    RunDirector::Of(game.Host())->SetDailyDay(ParseDay("2026-12-24"));
    ASSERT_TRUE(RecordDailyRun(BesideSave(kDailyFile), *ParseDay("2026-12-24"), 312.2f));
    // Loaded again after the best is written, so that the new screen shows it: 312.2 reads as
    // 312m.
    game.Host().LoadSceneNow("Update");
    game.RunSeconds(1);
    auto* screen = game.Find("UIUpdate")->Get<UiUpdateScript>();
    EXPECT_EQ(screen->txtDaily->GetText(), "DAILY 312m");
    EXPECT_FALSE(Picture(game, "menu-daily.png").Empty());
}

TEST(ReplayPictures, TheResultsPanelChartsTheLastRuns) {
    TestGame game({.scene = "Game", .seed = 9, .draw = true});
    Quiet(game);
    const float earlier[] = {38, 52, 47,  61, 58,  73,  66,  80, 77,
                             95, 88, 102, 97, 121, 110, 118, 133};
    // These 17 runs go into the history before the played one ends, so the panel has earlier bars
    // to set it against.
    for (float m : earlier)
        ASSERT_TRUE(AppendHistory(BesideSave(kHistoryFile), {m, 1, false}));
    PlayRun(game, {40, 75, 110});
    game.RunSeconds(3);  // the panel is up and its count is done
    ASSERT_TRUE(game.Find("HistoryChart"));
    EXPECT_FALSE(Picture(game, "results-history.png").Empty());
}

}  // namespace
}  // namespace kickback
