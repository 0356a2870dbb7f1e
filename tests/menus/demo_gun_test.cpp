// The menus' demo guns and their spawner.
#include <cmath>

#include "game/menus/player_menu.hpp"
#include "game/scenes/menu_build.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace kickback {
namespace {

// Checks the guns that fly by themselves in the Update scene: when the spawner releases them, how
// they shoot and spin, and where the spawner stands. Most tests run the scene until 0.6 seconds,
// when the first gun is out, and fetch it through DemoGuns, which finds guns by component and
// passes over destroyed objects still in the host's list. The pointers are borrowed from the host,
// and a gun lasts only about three seconds, so they must be used within its life.
std::vector<PlayerMenu*> DemoGuns(kb::Host& host) {
    std::vector<PlayerMenu*> out;
    for (auto& o : host.Objects())
        if (!o->Destroyed())
            if (auto* p = o->Get<PlayerMenu>()) out.push_back(p);
    return out;
}

TEST(DemoGuns, OneEveryThreeSecondsEachLivingThree) {
    TestGameOptions o;
    o.scene = "Update";
    TestGame game(std::move(o));
    game.RunSeconds(0.4f);
    EXPECT_TRUE(DemoGuns(game.Host()).empty());
    game.RunSeconds(0.2f);  // 0.6 s: the first
    ASSERT_EQ(DemoGuns(game.Host()).size(), 1u);
    // Kept to be compared as an address only: the gun behind it is gone by the last check.
    PlayerMenu* first = DemoGuns(game.Host())[0];
    game.RunSeconds(2.7f);  // 3.3 s: the first is nearly done, the second not yet out
    ASSERT_EQ(DemoGuns(game.Host()).size(), 1u);
    EXPECT_EQ(DemoGuns(game.Host())[0], first);
    game.RunSeconds(0.4f);  // 3.7 s: the first gone, the second flying
    auto guns = DemoGuns(game.Host());
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_NE(guns[0], first);
    // The run's gun is looked up by the tag "Player", so a demo gun must not answer to it.
    EXPECT_NE(guns[0]->Object().Tag(), "Player");
}

TEST(DemoGuns, FireTwiceEvenWithNoBullets) {
    TestGameOptions o;
    o.scene = "Update";
    o.record = Record([](GameData& d) { d.SetUpdate(UpgradeSlot::Bullets, 0); });
    TestGame game(std::move(o));
    game.RunSeconds(0.6f);
    auto guns = DemoGuns(game.Host());
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_FALSE(guns[0]->primerTiro);
    // The count starts at 0 and goes on below it: -1 after the first shot, -2 after the second.
    // Running out does not stop a demo gun.
    EXPECT_EQ(guns[0]->totBullets, -1);
    EXPECT_EQ(guns[0]->myBody->GravityScale(), 2.5f);
    EXPECT_TRUE(guns[0]->trail->ActiveSelf());
    // This reaches 2.6 seconds, still within the first gun's life, so the pointer in guns holds.
    game.RunSeconds(2.0f);
    EXPECT_EQ(guns[0]->totBullets, -2);
}

TEST(DemoGuns, FlyWithThePlayersUpgradesAndSpinAfterEveryShot) {
    TestGameOptions o;
    o.scene = "Update";
    TestGame game(std::move(o));
    game.RunSeconds(0.6f);
    for (int n = 1; n <= kGunCount; ++n) {
        // Spawned straight from its template, so every gun is tried without waiting for the
        // spawner; the one frame after it lets the first shot go off.
        kb::GameObject& gun = game.Host().Spawn(menu::DemoGunTemplate(n), {0, 10, 0}, 0);
        game.RunFrames(1);
        PlayerMenu& p = *gun.Get<PlayerMenu>();
        EXPECT_EQ(p.force, 1325);
        EXPECT_EQ(p.firstForce, 1150);
        // Thrown up and to the right by the first shot, aimed between 20 and 59 degrees.
        kb::Vec2 v = p.myBody->Velocity();
        // The lower bound is 3 degrees under the lowest aim, because gravity may already have bent
        // the flight down during the frame.
        float heading = std::atan2(v.y, v.x) * kb::kRadToDeg;
        EXPECT_GT(heading, 17) << n;
        EXPECT_LT(heading, 60) << n;
        p.Shoot();
        // A quarter of force, taken negative: 1325 / 4 = 331.25.
        EXPECT_FLOAT_EQ(p.myBody->AngularVelocity(), -331.25f) << n;
    }
}

// Unlike the run's gun, a demo gun keeps its ground and minimum spin with no bullets left (it
// never runs dry), so it rolls on and tumbles like a gun still in play.
TEST(DemoGuns, AtNoBulletsTheGroundAndMinimumSpinStillApply) {
    TestGameOptions o;
    o.scene = "Update";
    o.record = Record([](GameData& d) { d.SetUpdate(UpgradeSlot::Bullets, 0); });
    TestGame game(std::move(o));
    game.RunSeconds(0.6f);
    PlayerMenu& p = *DemoGuns(game.Host())[0];
    // The first shot has already taken the count to -1, so it is put back to exactly 0, the value
    // at which the run's gun counts as empty.
    p.totBullets = 0;
    struct Case {
        const char* what;
        float y;
        kb::Vec2 velocity;
        float spin, expected;
    };
    // Low and slow, the ground sets 350; at speed 25 it leaves the spin at 0. High up, a spin of 5
    // is raised to 20 with its sign kept, and 900 is cut to 780.
    for (const Case& c : {Case{"lying on low ground", 1, {5, 0}, 0, 350},
                          Case{"sliding fast on low ground", 1, {25, 0}, 0, 0},
                          Case{"slow spin clockwise, high", 10, {25, 0}, 5, 20},
                          Case{"slow spin anticlockwise, high", 10, {25, 0}, -5, -20},
                          Case{"too fast a spin", 10, {25, 0}, 900, 780}}) {
        p.GetNode().SetPosition({0, c.y, 0});
        p.myBody->SetVelocity(c.velocity);
        p.myBody->SetAngularVelocity(c.spin);
        // Called directly, so no physics step or collision comes between the values set above and
        // the spin read below.
        p.PhysicsTick();
        EXPECT_FLOAT_EQ(p.myBody->AngularVelocity(), c.expected) << c.what;
    }
}

TEST(DemoGuns, TheSpinRulesOfTheRunHold) {
    TestGameOptions o;
    o.scene = "Update";
    TestGame game(std::move(o));
    game.RunSeconds(0.6f);
    PlayerMenu& p = *DemoGuns(game.Host())[0];
    p.myBody->SetAngularVelocity(900);
    game.RunFrames(1);
    // A bound and not an exact value, since here the whole frame runs and not the tick alone.
    EXPECT_LE(p.myBody->AngularVelocity(), 780.0f);
}

// The spawner sits 2 units past the left edge of whatever the window shows.
TEST(DemoGuns, TheSpawnerStandsLeftOfAWiderView) {
    kb::SetPersistentDataPath(MakeTempDir("kickback-spawner"));
    float x[2];
    // The aspects are 4:3 and 7:3, exactly 1 apart, so at an equal orthographicSize the second
    // view reaches further left by that size.
    const kb::IntSize sizes[2] = {{1024, 768}, {2520, 1080}};
    for (int i = 0; i < 2; ++i) {
        kb::Host host;
        GameSetup setup;
        setup.width = sizes[i].width;
        setup.height = sizes[i].height;
        setup.audio = std::make_shared<kb::NullAudioBackend>();
        InstallGame(host, setup);
        host.LoadSceneNow("Update");
        host.RunFrame(1.0f / 60);
        host.RunFrame(1.0f / 60);
        kb::Camera* cam = kb::Camera::Main(host);
        x[i] = host.Find("GunSpawner")->GetNode().Position().x;
        // orthographicSize × aspect is half the width of the view, which puts the left edge at
        // minus that for a camera at x 0.
        EXPECT_FLOAT_EQ(x[i], -2 - cam->orthographicSize * cam->Aspect());
        // Viewport x is 0 at the left edge. A point 1.9 units right of the spawner is still 0.1
        // units outside, so a gun does not pop up in view.
        EXPECT_LT(cam->WorldToViewportPoint({x[i] + 1.9f, 0, 0}).x, 0);
    }
    EXPECT_LT(x[1], x[0] - 5);
}

}  // namespace
}  // namespace kickback
