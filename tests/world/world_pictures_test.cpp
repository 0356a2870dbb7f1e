// Pictures of the nine worlds in flight and of a run passing from one world into the next, drawn
// headless from a seeded run so that they come out the same every time. They are written to the
// build folder (pictures/) and checked for what a player must see.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/art/terrain.hpp"
#include "game/camera/camera_script.hpp"
#include "game/run/player_script.hpp"
#include "game/world/creator_manager.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

struct Camera {
    explicit Camera(TestGame& g) : game(g) {
        game.Host().FindService<kb::Renderer>()->SetDrawing(false);
        game.RunSeconds(1.0f);
        gun = game.FindWithTag("Player");
        body = gun->Get<kb::Rigidbody>();
        gun->Get<PlayerScript>()->primerTiro = false;
        game.Find("Main Camera")->Get<CameraScript>()->EndIntro();
        body->SetGravityScale(0);
        gun->Get<kb::Rigidbody>()->SetDrag(0);
    }
    void FlyTo(float x, float speed = 150, float height = 6) {
        while (gun->GetNode().Position().x < x) {
            gun->Get<PlayerScript>()->totBullets = 3;
            gun->GetNode().SetPosition({gun->GetNode().Position().x, height, 0});
            body->SetVelocity({speed, 0});
            body->SetAngularVelocity(0);
            game.RunFrames(1);
        }
    }
    // Hangs the gun mid-air, tumbling, while the colours settle.
    void Hover(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            gun->Get<PlayerScript>()->totBullets = 3;
            gun->GetNode().SetPosition({gun->GetNode().Position().x, 1.5f, 0});
            body->SetVelocity({0, 0});
            body->SetAngularVelocity(200);
            game.RunFrames(1);
        }
    }
    kb::Bitmap Save(const std::string& name) {
        kb::Bitmap b = game.Host().FindService<kb::Renderer>()->Capture();
        std::filesystem::create_directories(std::string(KB_BINARY_DIR) + "/pictures");
        kb::SavePng(b, std::string(KB_BINARY_DIR) + "/pictures/" + name);
        return b;
    }
    TestGame& game;
    kb::GameObject* gun;
    kb::Rigidbody* body;
};

float Distance(const uint8_t* p, kb::Color c) {
    float dr = p[0] / 255.0f - c.r, dg = p[1] / 255.0f - c.g, db = p[2] / 255.0f - c.b;
    return dr * dr + dg * dg + db * db;
}

TEST(WorldPictures, EachOfTheNineWorldsInFlight) {
    for (int w = 1; w <= 9; ++w) {
        // Every gun already won: no unlock on the way freezes the world in an earlier stage.
        auto record = std::make_unique<GameData>();
        record->SetMundo(9);
        TestGame game(
            {.seed = static_cast<uint64_t>(w), .draw = true, .record = std::move(record)});
        Camera cam(game);
        const auto& d = CreatorManager::instance->distances;
        float from = w == 1 ? 0.0f : static_cast<float>(d[static_cast<size_t>(w - 2)]);
        float to = static_cast<float>(d[static_cast<size_t>(w - 1)]);
        // A quarter of the way in: the terrain is built some way ahead of the view, so half way
        // in its successor is already being laid. The first stage is shorter than that reach
        // (a new player's first goal): its picture is taken a little way into the run.
        cam.FlyTo(w == 1 ? 12.0f : from + (to - from) * 0.25f);
        EXPECT_EQ(WorldOfStage(CreatorManager::instance->nMundoSuelo), w);
        cam.Hover(9.0f);
        kb::Bitmap shot = cam.Save("world-" + std::to_string(w) + ".png");
        ASSERT_FALSE(shot.Empty());
        // A top corner shows this world's own sky (the other may hold a far hill), and the
        // bottom its ground, not another's.
        const art::WorldLook& look = art::World(w);
        const uint8_t* sky = shot.At(4, 4);
        if (Distance(shot.At(shot.width - 4, 4), look.sky) < Distance(sky, look.sky))
            sky = shot.At(shot.width - 4, 4);
        float own = Distance(sky, look.sky);
        for (int other = 1; other <= 9; ++other) {
            if (other == w) continue;
            EXPECT_LT(own, Distance(sky, art::World(other).sky))
                << "world " << w << " looks like world " << other;
        }
        const uint8_t* ground = shot.At(shot.width / 2, shot.height - 4);
        EXPECT_LT(Distance(ground, look.earth), 0.02f) << "world " << w;
    }
}

TEST(WorldPictures, ARunFlyingThroughAWorldChange) {
    TestGame game({.seed = 3, .draw = true});
    Camera cam(game);
    float end = static_cast<float>(CreatorManager::instance->distances[0]);
    cam.FlyTo(end + 20, 150, 2.5f);
    EXPECT_TRUE(CreatorManager::instance->ChangeColor) << "the colours are on their way";
    kb::Bitmap shot = cam.Save("world-change.png");
    ASSERT_FALSE(shot.Empty());
    // Mid-blend: the sky is neither the first world's nor yet the second's.
    float from = Distance(shot.At(4, 4), art::World(1).sky);
    float to = Distance(shot.At(4, 4), art::World(2).sky);
    EXPECT_GT(from, 0.001f);
    EXPECT_GT(to, 0.001f);
}

}  // namespace
}  // namespace kickback
