// A run shown on a display of any rate through the frame pacer: the gun, the camera and the
// zoom are drawn moving on every displayed frame, the newest logic frame at 60 Hz, and the run
// itself plays exactly as at 60 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/run/game_manager.hpp"
#include "platform/host/frame_pacer.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

struct Frames {
    std::vector<float> gunDrawn, gunLogic, cameraDrawn, sizeDrawn;
    float fastest = 0;  // the gun's largest horizontal speed seen, units per second
};

// Plays the intro at 60 Hz, fires the first shot, lets the shot's shake of the view pass, then
// shows `seconds` of the flight at `dt`.
Frames FlyAt(float dt, float seconds) {
    TestGame game({.draw = true});
    game.Host().FindService<kb::Renderer>()->SetDrawing(false);  // poses are enough here
    game.RunSeconds(1.5f);
    game.Tap();
    game.RunSeconds(0.2f);
    kb::Node& gun = game.FindWithTag("Player")->GetNode();
    auto* body = game.FindWithTag("Player")->Get<kb::Rigidbody>();
    kb::Camera* cam = kb::Camera::Main(game.Host());
    Frames f;
    kb::FramePacer pacer;
    pacer.Owe(0);
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        pacer.DisplayFrame(game.Host(), dt);
        game.Audio().Advance(dt);
        f.gunDrawn.push_back(gun.DrawnPose().position.x);
        f.gunLogic.push_back(gun.Position().x);
        f.cameraDrawn.push_back(cam->DrawnView({1280, 720}).cameraPosition.x);
        f.sizeDrawn.push_back(cam->DrawnSize());
        f.fastest = std::max(f.fastest, body->Velocity().x);
    }
    return f;
}

struct Rate {
    const char* name;
    float dt;
};

class RunOnAFastDisplay : public ::testing::TestWithParam<Rate> {};

TEST_P(RunOnAFastDisplay, GunAndCameraAdvanceOnEveryFrameEvenlyAndNoMoreThanAStepBehind) {
    const float dt = GetParam().dt;
    Frames f = FlyAt(dt, 0.5f);
    ASSERT_GT(f.fastest, 1) << "the first shot throws the gun forward";
    const float step = 1.0f / 60.0f;
    auto evenness = [](const std::vector<float>& xs, const std::string& what) {
        float smallest = 1e9f, largest = 0;
        for (size_t i = 1; i < xs.size(); ++i) {
            float d = xs[i] - xs[i - 1];
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
        }
        EXPECT_GT(smallest, 0) << what << " stood still on a frame";
        EXPECT_LE(largest, 2 * smallest)
            << what << ": drawn steps of " << smallest << " and " << largest;
    };
    evenness(f.gunDrawn, "the gun");
    evenness(f.cameraDrawn, "the camera");
    // The view zooms out as the gun climbs: never back and forth between pictures.
    for (size_t i = 2; i < f.sizeDrawn.size(); ++i)
        EXPECT_GE((f.sizeDrawn[i] - f.sizeDrawn[i - 1]) * (f.sizeDrawn[i - 1] - f.sizeDrawn[i - 2]),
                  -1e-9f)
            << "frame " << i;
    if (dt == step) {
        EXPECT_EQ(f.gunDrawn, f.gunLogic) << "at 60 Hz the newest logic frame";
    }
    for (size_t i = 0; i < f.gunDrawn.size(); ++i) {
        EXPECT_LE(f.gunDrawn[i], f.gunLogic[i] + 1e-4f) << "frame " << i;
        EXPECT_LE(f.gunLogic[i] - f.gunDrawn[i], f.fastest * step * 1.01f) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, RunOnAFastDisplay,
                         ::testing::Values(Rate{"Hz144", 1.0f / 144}, Rate{"Hz120", 1.0f / 120},
                                           Rate{"Hz90", 1.0f / 90}, Rate{"Hz60", 1.0f / 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunOnAFastDisplay, DrawingChangesNothingThatThePhysicsDoes) {
    // The same taps and frames with and without drawing give the same flight, to the bit.
    auto flight = [](bool draw) {
        TestGame game({.draw = draw});
        game.RunSeconds(1.5f);
        game.Tap();
        game.RunSeconds(1.0f);
        kb::Node& gun = game.FindWithTag("Player")->GetNode();
        return std::vector<float>{gun.Position().x, gun.Position().y, gun.Rotation(),
                                  GameManager::instance->GetScore()};
    };
    EXPECT_EQ(flight(true), flight(false));
}

}  // namespace
}  // namespace kickback
