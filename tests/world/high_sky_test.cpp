// The sky high above the world: the camera's switch at height 8 stays as it was, the picture
// fades in and out over about 0.3 s instead of popping, and each world has its own.
#include "game/world/high_sky.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/art/art.hpp"
#include "game/art/terrain.hpp"
#include "game/camera/camera_script.hpp"
#include "game/run/player_script.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// Pins the gun at a chosen point so that height alone drives the sky. The player script, the
// camera's intro and gravity are switched off first, since each could move the gun or the view
// during a hold.
struct HeldGun {
    explicit HeldGun(TestGame& g) : game(g) {
        if (auto* r = game.Host().FindService<kb::Renderer>()) r->SetDrawing(false);
        game.RunSeconds(1.0f);
        gun = game.FindWithTag("Player");
        kb::GameObject* holder = game.Find("CieloAlto");
        if (!gun || !holder) {
            ADD_FAILURE() << "no gun or no sky in the run";
            return;
        }
        gun->Get<PlayerScript>()->SetEnabled(false);
        game.Find("Main Camera")->Get<CameraScript>()->EndIntro();
        gun->Get<kb::Rigidbody>()->SetGravityScale(0);
        sky = holder->Get<HighSky>();
    }
    // Position and velocity are set again before each frame, so no drift builds up. The added half
    // rounds to whole frames: 1/60 s gives 1 frame, 0.13 s gives 8 (7.8 + 0.5, cut) and 0.2 s
    // gives 12.
    void Hold(float x, float y, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            gun->GetNode().SetPosition({x, y, 0});
            gun->Get<kb::Rigidbody>()->SetVelocity({0, 0});
            game.RunFrames(1);
        }
    }
    // The switch itself, which flips at once; Shown() follows it gradually, so the two disagree
    // during a fade.
    bool Switched() const { return sky->cielo->ActiveSelf(); }
    TestGame& game;
    kb::GameObject* gun = nullptr;
    HighSky* sky = nullptr;
};

TEST(HighSky, FadesInAndOutOverAMomentAtTheSameHeights) {
    TestGame game;
    HeldGun h(game);
    h.Hold(5, 3, 0.5f);
    EXPECT_FALSE(h.Switched());
    EXPECT_EQ(h.sky->Shown(), 0);

    h.Hold(5, 8.5f, 1.0f / 60);
    EXPECT_TRUE(h.Switched()) << "on above height 8, at once";
    EXPECT_LT(h.sky->Shown(), 0.2f) << "but not drawn whole at once";
    // With the single frame before, 9 frames or 0.15 s have passed: about half of a 0.3 s fade,
    // hence the wide band around 0.5.
    h.Hold(5, 8.5f, 0.13f);
    EXPECT_GT(h.sky->Shown(), 0.3f);
    EXPECT_LT(h.sky->Shown(), 0.7f);
    h.Hold(5, 8.5f, 0.2f);
    EXPECT_FLOAT_EQ(h.sky->Shown(), 1);

    // Exactly 8 must already count as below, so this fails if the comparison lets the boundary in.
    h.Hold(5, 8.0f, 1.0f / 60);
    EXPECT_FALSE(h.Switched()) << "off at 8 and below, at once";
    EXPECT_GT(h.sky->Shown(), 0.8f);
    h.Hold(5, 8.0f, 0.13f);
    EXPECT_GT(h.sky->Shown(), 0.3f);
    EXPECT_LT(h.sky->Shown(), 0.7f);
    h.Hold(5, 8.0f, 0.2f);
    EXPECT_EQ(h.sky->Shown(), 0);
}

TEST(HighSky, ShowsTheSkyOfTheWorldBeneathAndCrossfadesToTheNext) {
    std::set<const void*> distinct;
    // The set holds sprite addresses, so two worlds sharing one picture would leave it short of
    // kWorldCount.
    for (int w = 1; w <= kWorldCount; ++w)
        distinct.insert(art::HighSky(w).get());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kWorldCount));

    TestGame game;
    HeldGun h(game);
    h.Hold(5, 30, 0.5f);
    EXPECT_EQ(h.sky->World(), 1);
    // Looks the layer up afresh at each call, because the current world's picture may sit in a
    // different layer after a change. Null when no layer holds it, so check before dereferencing.
    auto front = [&] {
        for (const auto& l : h.sky->layers)
            if (l->sprite == art::HighSky(h.sky->World())) return l.Get();
        return static_cast<kb::SpriteRenderer*>(nullptr);
    };
    ASSERT_NE(front(), nullptr);
    EXPECT_FLOAT_EQ(front()->color.a, 1);

    // Setting the stage directly spares flying through six stage changes.
    CreatorManager::instance->nMundoSuelo = 7;  // the terrain has passed into the moon's stage
    h.Hold(5, 30, 0.1f);
    EXPECT_EQ(h.sky->World(), 7);
    ASSERT_NE(front(), nullptr);
    EXPECT_GT(front()->color.a, 0.1f);
    EXPECT_LT(front()->color.a, 0.9f) << "the moon's sky comes in over a moment";
    // 6 + 18 frames make 0.4 s, enough for the crossfade to finish.
    h.Hold(5, 30, 0.3f);
    EXPECT_FLOAT_EQ(front()->color.a, 1);
    for (const auto& l : h.sky->layers) {
        if (l.Get() != front()) {
            EXPECT_EQ(l->color.a, 0) << "the meadow's has gone";
        }
    }
}

// Over the moon the sky high up is dark, not the meadow's blue.
TEST(HighSky, OverTheMoonItIsDarkAndStarry) {
    auto record = std::make_unique<GameData>();
    record->SetMundo(9);
    TestGame game({.seed = 7, .draw = true, .record = std::move(record)});
    HeldGun h(game);
    CreatorManager::instance->nMundoSuelo = 7;
    h.Hold(5, 60, 1.5f);
    ASSERT_FLOAT_EQ(h.sky->Shown(), 1);
    // HeldGun turned per-frame drawing off; the picture is taken only here, on request.
    kb::Bitmap shot = game.Host().FindService<kb::Renderer>()->Capture();
    ASSERT_FALSE(shot.Empty());
    std::filesystem::create_directories(std::string(KB_BINARY_DIR) + "/pictures");
    kb::SavePng(shot, std::string(KB_BINARY_DIR) + "/pictures/high-sky-moon.png");
    int dark = 0, bright = 0, samples = 0;
    // Samples every third pixel both ways, in the top third only, so that whatever lies lower does
    // not count.
    for (int y = 0; y < shot.height / 3; y += 3) {
        for (int x = 0; x < shot.width; x += 3) {
            const uint8_t* p = shot.At(x, y);
            ++samples;
            if (p[0] + p[1] + p[2] < 120) ++dark;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
        }
    }
    // Multiplying before dividing keeps the integer threshold exact: 1000 samples need more than
    // 700 dark ones.
    EXPECT_GT(dark, samples * 7 / 10) << "a dark sky";
    EXPECT_GT(bright, 0) << "with stars";
}

}  // namespace
}  // namespace kickback
