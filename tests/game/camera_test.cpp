// The follow camera of a run.
#include "game/camera/camera_script.hpp"

#include <gtest/gtest.h>

#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

struct CameraRun {
    CameraRun() { game.RunSeconds(0.3f); }  // the intro has begun
    TestGame game;
    kb::GameObject& CamObject() { return *game.Find("Main Camera"); }
    CameraScript& Script() { return *CamObject().Get<CameraScript>(); }
    kb::Camera& Cam() { return *CamObject().Get<kb::Camera>(); }
    kb::GameObject& Gun() { return *game.FindWithTag("Player"); }
    // Ends the intro and holds the gun where the test puts it.
    void Follow() {
        Script().EndIntro();
        auto& body = *Gun().Get<kb::Rigidbody>();
        Gun().Get<PlayerScript>()->SetEnabled(false);
        body.SetGravityScale(0);
        body.SetVelocity({0, 0});
    }
    void PutGun(float x, float y, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Gun().GetNode().SetPosition({x, y, 0});
            Gun().Get<kb::Rigidbody>()->SetVelocity({0, 0});
            game.RunFrames(1);
        }
    }
};

TEST(FollowCamera, IntroStartsAfterAQuarterSecondAndZoomsToFollowSize) {
    TestGame game;
    kb::GameObject* camObj = game.Find("Main Camera");
    ASSERT_TRUE(camObj);
    EXPECT_EQ(camObj->Tag(), "MainCamera");
    auto& cam = *camObj->Get<kb::Camera>();
    EXPECT_FLOAT_EQ(cam.orthographicSize, 1.5f);
    EXPECT_FLOAT_EQ(camObj->GetNode().Position().x, -3.47f);
    game.RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(cam.orthographicSize, 1.5f);
    game.RunSeconds(0.1f);
    EXPECT_GT(cam.orthographicSize, 1.5f);
    game.RunSeconds(3.5f);
    EXPECT_TRUE(camObj->Get<CameraScript>()->intro);
    game.RunSeconds(0.5f);
    EXPECT_FALSE(camObj->Get<CameraScript>()->intro);
    EXPECT_GE(cam.orthographicSize, 7.37f);
    EXPECT_LT(cam.orthographicSize, 7.37f + 0.05f);
    EXPECT_GT(camObj->GetNode().Position().x, -3.47f);  // panned right while zooming
}

TEST(FollowCamera, FirstShotEndsIntroWhereItStands) {
    TestGame game;
    game.RunSeconds(1.0f);
    auto& cs = *game.Find("Main Camera")->Get<CameraScript>();
    float size = game.Find("Main Camera")->Get<kb::Camera>()->orthographicSize;
    game.Tap();
    EXPECT_FALSE(cs.intro);
    EXPECT_FALSE(cs.IsRoutineRunning("MakeIntro"));
    EXPECT_GT(size, 1.5f);
    EXPECT_LT(size, 7.37f);
}

// A first shot before the intro has even begun must not leave the intro to start later and hold
// the close-up over the follow. A press cannot fire it then (the scene's opening cover takes
// presses for 0.4 s, the intro starts at 0.25 s), so the shot is fired directly.
TEST(FollowCamera, FirstShotBeforeTheIntroBeginsCallsItOff) {
    for (float tapAt : {0.02f, 0.1f, 0.2f}) {
        TestGame game;
        game.RunSeconds(tapAt);
        game.RunFrames(1);  // the frame a tap would fire in: the gun has had its first frame
        game.FindWithTag("Player")->Get<PlayerScript>()->Shoot(true);
        auto& cs = *game.Find("Main Camera")->Get<CameraScript>();
        auto& cam = *game.Find("Main Camera")->Get<kb::Camera>();
        ASSERT_FALSE(cs.intro) << tapAt;
        game.RunSeconds(0.5f);
        EXPECT_FALSE(cs.IsRoutineRunning("MakeIntro")) << tapAt;
        // The follow eases the close-up out to at least the follow size within a few frames.
        EXPECT_GE(cam.orthographicSize, 7.3f) << tapAt;
        EXPECT_NEAR(game.Find("Main Camera")->GetNode().LocalPosition().y,
                    cam.orthographicSize - 7.37f, 1e-3)
            << tapAt;
    }
}

TEST(FollowCamera, FollowsOnlyToTheRight) {
    CameraRun r;
    r.Follow();
    float offset = r.Script().offset;
    r.PutGun(20, 0, 60);  // the zoom settles at its follow size
    float x = r.CamObject().GetNode().Position().x;
    EXPECT_FLOAT_EQ(x, 20 - offset);
    r.PutGun(12, 0);
    EXPECT_FLOAT_EQ(r.CamObject().GetNode().Position().x, x);
    r.PutGun(19, 0);
    EXPECT_FLOAT_EQ(r.CamObject().GetNode().Position().x, x);
    r.PutGun(25, 0);
    EXPECT_FLOAT_EQ(r.CamObject().GetNode().Position().x, 25 - offset);
}

TEST(FollowCamera, ZoomFollowsHeightWithinItsClampAndKeepsTheBottomEdge) {
    CameraRun r;
    r.Follow();
    for (auto [height, want] : {std::pair{0.0f, 7.37f}, std::pair{-5.0f, 7.37f},
                                std::pair{20.0f, 20 * 7.37f * 0.125f}, std::pair{1000.0f, 35.0f}}) {
        r.PutGun(5, height, 120);
        float size = r.Cam().orthographicSize;
        EXPECT_NEAR(size, want, 0.01f) << height;
        EXPECT_NEAR(r.CamObject().GetNode().Position().y, size - 7.37f, 1e-3);
    }
}

TEST(FollowCamera, OffScreenMarkerAndBlueSkyThresholds) {
    CameraRun r;
    r.Follow();
    kb::GameObject* marca = r.Script().uiGunMarca.Get();
    kb::GameObject* sky = r.Script().bgCieloAzul.Get();
    r.PutGun(5, 8, 1);
    EXPECT_FALSE(sky->ActiveSelf());  // exactly 8: off
    r.PutGun(5, 8.01f, 1);
    EXPECT_TRUE(sky->ActiveSelf());
    // The zoom tops out at 35, so only a gun above 70 can leave the top of the view.
    r.PutGun(5, 100, 240);
    EXPECT_FLOAT_EQ(r.Cam().orthographicSize, 35);
    EXPECT_TRUE(marca->ActiveSelf());
    r.PutGun(5, 69.9f, 1);
    EXPECT_FALSE(marca->ActiveSelf());
    r.PutGun(5, 70.1f, 1);
    EXPECT_TRUE(marca->ActiveSelf());
    r.PutGun(5, 3, 1);
    EXPECT_FALSE(marca->ActiveSelf());
}

TEST(FollowCamera, GameOverOnlyStrictlyLeftOfTheLine) {
    CameraRun r;
    r.Follow();
    r.PutGun(30, 0, 120);  // the zoom settles, so the line stands still
    kb::GameObject* line = r.Script().gameOver.Get();
    float lineX = line->GetNode().Position().x;
    r.PutGun(lineX, 0, 1);
    EXPECT_FALSE(GameManager::instance->IsGameOver());
    EXPECT_TRUE(r.Script().player);
    r.PutGun(lineX - 0.01f, 0, 1);
    EXPECT_TRUE(GameManager::instance->IsGameOver());
    EXPECT_FALSE(r.Script().player);
}

}  // namespace
}  // namespace kickback
