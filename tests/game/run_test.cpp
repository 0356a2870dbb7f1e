// The run in the headless game: the run manager, the gun, the debris.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_file.hpp"
#include "game/data/save_load.hpp"
#include "game/run/debris.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "game/scenes/templates.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/text.hpp"
#include "tests/support/game_run.hpp"

namespace kickback {
namespace {

// Plays short runs in the headless game and checks the rules of score, bullets, boxes, gun spin,
// ending and debris against exact numbers. Each test builds its own game, forces the gun, bullet
// count or record into the state a rule needs, advances by frames, then reads the result from the
// live objects, the played sounds or the saved record. A push is not visible in the velocity until
// the next physics step, so push tests sample before and after one frame. The expected change is
// force times kStep over mass, which ties those tests to 60 steps a second.
constexpr float kStep = 1.0f / 60.0f;

TEST(RunManager, BulletTextCountsDownAndTapsWithoutBulletsDoNothing) {
    GameRun r;
    EXPECT_EQ(r.Bullets(), "x3");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        // The text is read straight after the tap, before the wait, so the count must drop with
        // the shot itself. The fourth tap finds x0 and must leave it there, neither going below
        // zero nor playing a fourth shot sound.
        r.game.Tap();
        seen.push_back(r.Bullets());
        r.game.RunSeconds(0.3f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"x2", "x1", "x0", "x0"}));
    EXPECT_EQ(r.game.Audio().CountPlayed("shot1"), 3);
    EXPECT_EQ(r.Player().totBullets, 0);
    // The fourth tap started no shake either: the holder is back where it was.
    kb::Vec3 shake = r.Manager().camShake->Position();
    EXPECT_EQ(shake, (kb::Vec3{0, 0, 0}));
}

TEST(RunManager, FirstShotUsesFirstForceLaterShotsForceAndSpinComesFromShotPower) {
    GameRun r;
    PlayerScript& p = r.Player();
    EXPECT_FLOAT_EQ(p.firstForce, 1150);
    EXPECT_FLOAT_EQ(p.force, 1325);
    // Without drag the push alone changes the horizontal speed, so the difference across one step
    // can be compared with force * kStep / mass.
    r.Body().SetDrag(0);
    const float mass = r.Body().Mass();

    // The order matters: the first tap must push with firstForce, 1150, and the second with force,
    // 1325.
    for (float power : {1150.0f, 1325.0f}) {
        r.game.Tap();
        // Both shots spin at -331.25, even the first one with its weaker push. The bullet-free
        // push below is the one that uses 1325 / -5 = -265.
        EXPECT_FLOAT_EQ(r.Body().AngularVelocity(), -1325 * 0.25f);  // never force / -5
        // The angle is taken before the step, because the push acts along the direction the gun
        // has when it is fired and the spin turns it afterwards. Only x is compared, as gravity
        // also changes y.
        float theta = r.Gun().GetNode().LocalRotation() * kb::kDegToRad;
        kb::Vec2 v0 = r.Body().Velocity();
        r.game.RunFrames(1);  // the step that applies the push
        kb::Vec2 v1 = r.Body().Velocity();
        EXPECT_NEAR(v1.x - v0.x, std::cos(theta) * power * kStep / mass, 0.02f) << power;
        r.game.RunSeconds(0.4f);
    }
    EXPECT_FALSE(p.primerTiro);
    EXPECT_FLOAT_EQ(r.Body().GravityScale(), 2.5f);
}

TEST(RunManager, BulletFreePushWorksAtZeroBullets) {
    GameRun r;
    r.Launch({0, 0});
    // Emptied by hand so that Shoot(false) has no bullet to spend. It must still push, spin and
    // shake, while leaving the count at 0 and playing no shot sound.
    r.Player().totBullets = 0;
    kb::Vec2 v0 = r.Body().Velocity();
    r.Player().Shoot(false);
    EXPECT_FLOAT_EQ(r.Body().AngularVelocity(), 1325 / -5.0f);
    EXPECT_NE(r.Manager().camShake->Position(), (kb::Vec3{0, 0, 0}));  // the view shakes
    r.game.RunFrames(1);
    kb::Vec2 v1 = r.Body().Velocity();
    // Half of the normal force: 1325 * 0.5 / 60 is about 11.04, divided by the mass. All of it
    // goes along x, and y must stay as it was.
    EXPECT_NEAR(v1.x - v0.x, 1325 * 0.5f * kStep / r.Body().Mass(), 0.02f);
    EXPECT_NEAR(v1.y - v0.y, 0, 1e-4);
    EXPECT_EQ(r.Player().totBullets, 0);
    EXPECT_EQ(r.game.Audio().CountPlayed("shot1"), 0);
}

TEST(RunManager, ScoreNeverGoesDownAndTextShowsWholeMetres) {
    GameRun r;
    GameManager& gm = r.Manager();
    gm.SetMetrosText(0);
    EXPECT_EQ(r.Metres(), "0m");  // the scene's text until the score first rises
    gm.SetMetrosText(164.5f);     // 123.375 m
    EXPECT_EQ(r.Metres(), "123m");
    // 50 units would be 37.5 m, below the 123.375 m already reached, so neither the score nor the
    // text may move.
    gm.SetMetrosText(50);
    EXPECT_FLOAT_EQ(gm.GetScore(), 164.5f * 0.75f);
    EXPECT_EQ(r.Metres(), "123m");
    // Once the run has ended its score is what the best, the results panel and the owed coins
    // were reckoned from: a gun still sliding on does not add to it.
    gm.GameOver();
    // 200 units would be 150 m, a new high for the run, so only the ended run can be what holds
    // the score back.
    gm.SetMetrosText(200);
    EXPECT_FLOAT_EQ(gm.GetScore(), 164.5f * 0.75f);
    EXPECT_EQ(r.Metres(), "123m");
}

TEST(RunManager, ScoreTextIsMadeAgainOnlyWhenItsWholeMetresChange) {
    GameRun r;
    GameManager& gm = r.Manager();
    // x in world units (metres = 0.75 x), the text then; "-" marks a text left as it was.
    struct Step {
        float x;
        const char* text;
    };
    const Step steps[] = {
        {0.4f, "0m"},   // 0.3 m: the first rise writes the text
        {0.6f, "-"},    // 0.45 m: still 0
        {2.0f, "2m"},   // 1.5 m: halves go up
        {3.32f, "-"},   // 2.49 m
        {3.36f, "3m"},  // 2.52 m
        {3.0f, "-"},    // lower: the score stays
        {164.5f, "123m"},
    };
    // The steps share one run and their order matters, since each is judged against the highest
    // score so far: 3.0 units is 2.25 m, under the 2.52 m before it.
    for (const Step& s : steps) {
        // The marker stands in for the old text. If the call writes the text, the marker is gone,
        // even when the new text would have matched the old one.
        gm.txtMetros->SetText("-");
        gm.SetMetrosText(s.x);
        EXPECT_EQ(r.Metres(), s.text) << "x = " << s.x;
    }
}

TEST(RunManager, GameOverTwiceSavesOnceAndShowsOnePanel) {
    GameRun r({.record = RecordWith([](GameData& d) { d.SetBest(500); })});
    // 100 units score 75 m, well under the stored best of 500.
    r.Manager().SetMetrosText(100);
    // Counted here so that saves made while the run was set up do not enter the comparison.
    int saves = r.game.Saves();
    r.Manager().GameOver();
    r.Manager().GameOver();
    EXPECT_EQ(r.game.Saves(), saves + 1);
    EXPECT_FLOAT_EQ(r.game.Data().Best(), 500);  // a lower score leaves the best alone
    kb::GameObject* panel = r.Manager().goGameOver.Get();
    // The panel opens between 0.2 and 0.3 s after the end of the run, so it is checked on both
    // sides of that moment.
    r.game.RunSeconds(0.2f);
    EXPECT_FALSE(panel->ActiveSelf());
    r.game.RunSeconds(0.1f);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(r.game.Audio().CountPlayed("win"), 1);
    // Long enough for a second panel, had the second call scheduled one, to open and play its
    // sound again.
    r.game.RunSeconds(1);
    EXPECT_EQ(r.game.Audio().CountPlayed("win"), 1);
}

TEST(RunManager, BestLineStandsAtBestTimesOnePointThreeFourOrHides) {
    for (float best : {0.0f, 100.0f}) {
        GameRun r({.record = RecordWith([best](GameData& d) { d.SetBest(best); })});
        kb::Node& line = *r.Manager().BestLine;
        EXPECT_EQ(line.Object().ActiveSelf(), best > 0);
        if (best > 0) {
            // The line is placed in world units while the best is in metres: 100 * 1.34 = 134, and
            // at 0.75 m a unit that point scores 100.5 m, just past the best.
            EXPECT_FLOAT_EQ(line.Position().x, 134);
        }
    }
}

TEST(RunManager, FirstRunWithAGunMarksItPlayedAndSaves) {
    GameRun r({.record = RecordWith([](GameData& d) {
                   d.SetMundo(3);
                   d.SetArma(3);
               })});
    // Guns are numbered from 1 but their play marks are indexed from 0, so gun 3 is entry 2.
    EXPECT_EQ(r.game.Data().GetGuns(2), 1);
    EXPECT_EQ(r.Gun().Name(), "Arma3");
    // Read back from the file, since the record in memory would show the mark even if nothing had
    // been saved.
    auto stored = LoadGameData(r.game.SavePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetGuns(2), 1);
}

TEST(RunManager, BoxesAppearAHundredAheadAtWholeHeightsThreeToThirtyNine) {
    GameRun r;
    float camX = kb::Camera::Main(r.game.Host())->GetNode().Position().x;
    std::set<int> heights;
    // With 37 possible heights drawn evenly, 600 boxes make it all but certain that both ends of
    // the range turn up. No frame runs in between, so the camera stays at camX.
    for (int i = 0; i < 600; ++i)
        r.Manager().CrearBox();
    for (auto& o : r.game.Host().Objects()) {
        if (o->Tag() != "box") continue;
        kb::Vec3 p = o->GetNode().Position();
        EXPECT_FLOAT_EQ(p.x, camX + 100);
        EXPECT_EQ(p.y, std::floor(p.y));
        heights.insert(static_cast<int>(p.y));
    }
    EXPECT_EQ(*heights.begin(), 3);
    EXPECT_EQ(*heights.rbegin(), 39);
}

// A box goes once it is wholly left of the view, and not before: behind the camera but still in
// view it stays.
TEST(RunManager, ABoxGoesOnceWhollyLeftOfTheViewAndNotBefore) {
    GameRun r;
    const kb::Camera& cam = *kb::Camera::Main(r.game.Host());
    const float camX = cam.GetNode().Position().x;
    // orthographicSize is half the height of the view, so times the aspect it gives half the
    // width.
    const float left = camX - cam.orthographicSize * cam.Aspect();
    struct Case {
        const char* where;
        float x;
        bool kept;
    };
    const Case cases[] = {
        {"ahead", camX + 30, true},
        {"behind the camera, in view", camX - 4, true},
        {"its right edge in view", left + 0.5f, true},
        {"wholly left of the view", left - 3, false},
    };
    // Held as Refs because a box may be gone after the frame, when a plain pointer could no longer
    // be tested.
    std::vector<kb::Ref<kb::GameObject>> boxes;
    for (const Case& c : cases) {
        r.Manager().CrearBox();
        // The search does not stop at the first match: the last live box in the list is taken as
        // the one just made. This relies on new objects being added at the end.
        kb::GameObject* box = nullptr;
        for (auto& o : r.game.Host().Objects())
            if (o->Tag() == "box" && !o->Destroyed()) box = o.get();
        ASSERT_TRUE(box);
        box->GetNode().SetPosition({c.x, 10, 0});
        boxes.emplace_back(box);
    }
    r.game.RunFrames(1);
    // A box counts as gone whether its Ref is already empty or it is only marked destroyed.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(static_cast<bool>(boxes[i]) && !boxes[i]->Destroyed(), cases[i].kept)
            << cases[i].where;
}

TEST(RunManager, OverlappingShakesLeaveTheHolderDisplaced) {
    GameRun r;
    PlayerScript& p = r.Player();
    p.StartRoutine(r.Manager().Shake(0.1f, 0.15f));
    // Half of the first shake's 0.1 s, so the second one starts while the holder is displaced.
    // Both are over long before the position is read.
    r.game.RunSeconds(0.05f);
    p.StartRoutine(r.Manager().Shake(0.1f, 0.15f));
    r.game.RunSeconds(0.5f);
    kb::Vec3 at = r.Manager().camShake->Position();
    EXPECT_NE(at, (kb::Vec3{0, 0, 0}));
    EXPECT_LE(std::fabs(at.x), 0.15f);
    // The height left over lies between 0.2 and 1 times the strength, here 0.03 to 0.15, so it is
    // upward. The small allowance is for float rounding.
    EXPECT_GE(at.y, 0.2f * 0.15f - 1e-6f);
    EXPECT_LE(at.y, 0.15f);
}

TEST(PlayerGun, BoxRequestsComeEverySixtyUnits) {
    GameRun r;
    r.Launch({0, 0});
    auto moveTo = [&](float x) {
        r.Gun().GetNode().SetPosition({x, 10, 0});
        r.game.RunFrames(1);
    };
    // The limit is inclusive: 59 asks for nothing and 60 for the first box. The second frame at
    // 130 shows that standing between 120 and 180 asks for no more.
    moveTo(59);
    EXPECT_EQ(r.Count("box"), 0);
    moveTo(60);
    EXPECT_EQ(r.Count("box"), 1);
    moveTo(130);  // one request per frame: 120 now, 180 not yet
    moveTo(130);
    EXPECT_EQ(r.Count("box"), 2);
    moveTo(180);
    EXPECT_EQ(r.Count("box"), 3);
}

TEST(PlayerGun, ConfettiAndTheCounterPulseOnceWhenPassingBestDistance) {
    for (float best : {0.0f, 100.0f}) {
        GameRun r({.record = RecordWith([best](GameData& d) { d.SetBest(best); })});
        r.Launch({0, 0});
        auto* pulse = r.Manager().metrosPulse.Get();
        ASSERT_NE(pulse, nullptr);
        int pulses = 0;
        // 134 is exactly where the best line stands for a best of 100, and must not celebrate yet;
        // 134.5 does. The farther points check that it happens once, and a best of 0 must never
        // set it off.
        for (float x : {134.0f, 134.5f, 140.0f, 200.0f}) {
            r.Gun().GetNode().SetPosition({x, 10, 0});
            r.game.RunFrames(1);
            if (x == 134.0f) {
                EXPECT_EQ(r.CountNamed("Confeti"), 0);
                EXPECT_EQ(pulse->CurrentState(), "");
            }
            // Only a state younger than a step and a half counts as a new pulse, so one that plays
            // on is not counted again but a restart would be.
            if (pulse->IsPlaying() && pulse->StateTime() < 1.5f * kStep) ++pulses;
        }
        EXPECT_EQ(r.CountNamed("Confeti"), best > 0 ? 1 : 0) << best;
        EXPECT_EQ(r.game.Audio().CountPlayed("best"), best > 0 ? 1 : 0);
        EXPECT_EQ(pulse->CurrentState(), best > 0 ? "BestPulse" : "") << best;
        EXPECT_EQ(pulses, best > 0 ? 1 : 0) << best;
    }
}

TEST(PlayerGun, StopDetectionAddsSeparateSlowMoments) {
    GameRun r;
    r.Launch();
    r.Player().totBullets = 0;
    // The velocity is set again before each frame, so that gravity, drag or contacts cannot build
    // up a speed of their own. The 0.5 rounds to whole frames: 1.2 s is 72.
    auto hold = [&](kb::Vec2 v, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            r.Body().SetVelocity(v);
            r.game.RunFrames(1);
        }
    };
    // The slow time adds up to 1.2 + 0.75 = 1.95 s, still short of two seconds, and the last 0.1 s
    // takes it to 2.05 s. The fast second in between neither counts nor resets the sum.
    hold({0, 0}, 1.2f);
    hold({12, 0}, 1.0f);
    EXPECT_FALSE(r.Manager().IsGameOver());
    hold({0, 0}, 0.75f);
    EXPECT_FALSE(r.Manager().IsGameOver());
    hold({0, 0}, 0.1f);
    EXPECT_TRUE(r.Manager().IsGameOver());
    EXPECT_FALSE(r.Player().Enabled());
}

TEST(PlayerGun, ZeroBulletsHangsStillAndEndsAtZeroMetresAfterTwoSeconds) {
    GameRun r({.record = RecordWith([](GameData& d) { d.SetUpdate(UpgradeSlot::Bullets, 0); })});
    float rot = r.Gun().GetNode().Rotation();
    r.game.Tap();
    r.game.RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(r.Gun().GetNode().Rotation(), rot);  // no sway
    EXPECT_EQ(r.Body().Velocity(), (kb::Vec2{0, 0}));
    EXPECT_FALSE(r.Manager().IsGameOver());
    r.game.RunSeconds(0.6f);
    EXPECT_TRUE(r.Manager().IsGameOver());
    EXPECT_FLOAT_EQ(r.Manager().GetScore(), 0);
    EXPECT_EQ(r.game.Audio().CountPlayed("shot1"), 0);
}

TEST(PlayerGun, SpinRules) {
    struct Case {
        float spin;
        int bullets;
        bool low;  // resting on low ground, slow
        float want;
    };
    // Spin is capped at 780 either way. With bullets left, a slow spin is raised to 20 in its own
    // direction, but 0 has no direction and stays 0. Low and slow with bullets, the gun is spun to
    // 350 even from -100. Without bullets only the cap applies.
    const Case cases[] = {
        {900, 3, false, 780}, {-900, 3, false, -780}, {900, 0, false, 780}, {-900, 0, false, -780},
        {10, 3, false, 20},   {-10, 3, false, -20},   {0, 3, false, 0},     {10, 0, false, 10},
        {-100, 3, true, 350}, {-100, 0, true, -100},
    };
    for (const Case& c : cases) {
        GameRun r;
        r.Launch();
        r.Player().totBullets = c.bullets;
        if (c.low) {
            // Only the height is changed; x is kept so that the gun does not jump along the
            // course.
            r.Gun().GetNode().SetPosition({r.Gun().GetNode().Position().x, 2.0f, 0});
            r.Body().SetVelocity({5, 0});
        }
        r.Body().SetAngularVelocity(c.spin);
        r.game.RunFrames(1);
        EXPECT_NEAR(r.Body().AngularVelocity(), c.want, 1e-3)
            << c.spin << " bullets " << c.bullets << " low " << c.low;
    }
}

TEST(PlayerGun, ShotsVibrateOnlyWhileTheSwitchIsOn) {
    for (bool on : {true, false}) {
        GameRun r({.record = RecordWith([on](GameData& d) { d.SetVibrate(on); })});
        r.game.Tap();
        r.game.RunSeconds(0.3f);
        r.game.Tap();
        auto* sys = r.game.Host().FindService<kb::SystemService>();
        EXPECT_EQ(sys->Vibrations().size(), on ? 2u : 0u);
    }
}

TEST(PlayerGun, TouchingABoxBreaksItAndPushesWithoutABullet) {
    GameRun r;
    r.Launch({0, 0});
    r.Player().totBullets = 0;
    kb::Vec3 at = r.Gun().GetNode().Position();
    // Spawned right on the gun, so the next step finds them overlapping without any flight towards
    // the box.
    kb::GameObject& box = r.game.Host().Spawn(AmmoBoxTemplate(), at, 0);
    // The plain reference is good only while the box lives; its removal at the end has to be asked
    // of the Ref.
    kb::Ref<kb::GameObject> boxRef(&box);
    r.game.RunFrames(1);  // the step in which they overlap
    EXPECT_EQ(box.Get<kb::Animator>()->CurrentState(), "BoxAmmoDestroy");
    EXPECT_EQ(r.game.Audio().CountPlayed("box1"), 1);
    EXPECT_EQ(r.game.Audio().CountPlayed("box2"), 1);
    r.game.RunFrames(1);  // the push acts in the next step
    EXPECT_NEAR(r.Body().Velocity().x, 1325 * 0.5f * kStep / r.Body().Mass(), 0.02f);
    EXPECT_EQ(r.Player().totBullets, 0);
    r.game.RunSeconds(0.5f);
    EXPECT_FALSE(boxRef);  // its break animation removed it
}

TEST(PlayerGun, ShotAimedAtTheGroundExplodesWhereTheRayMeetsIt) {
    GameRun r;
    r.Launch({0, 0});
    r.Body().SetAngularVelocity(0);
    // Muzzle (local -x) pointing straight down: the gun's +x points up.
    r.Gun().GetNode().SetRotation(90);
    r.game.RunFrames(1);
    r.Player().Shoot(true);
    kb::GameObject* boom = r.game.Find("ExploSuelo");
    ASSERT_TRUE(boom);
    // The explosion belongs at the point struck, not at the gun, so its height must be that of the
    // ground.
    EXPECT_NEAR(boom->GetNode().Position().y, -2.0f, 1e-3);  // the ground's top, far below
    EXPECT_EQ(r.game.Audio().CountPlayed("explosion"), 1);

    r.Gun().GetNode().SetRotation(-90);  // muzzle up: nothing above to strike
    r.game.RunFrames(1);
    r.Player().Shoot(true);
    // Sounds are counted over the whole run, so a count still at 1 means the upward shot added
    // none.
    EXPECT_EQ(r.game.Audio().CountPlayed("explosion"), 1);
}

TEST(Debris, CasingAnglesCoverZeroTo179AndFlyUpSpinningClockwise) {
    TestGame game;
    game.RunFrames(2);
    kb::Template casing = CasingTemplate(1);
    std::set<int> angles;
    // 1000 casings over 180 angles leave fewer than one angle unseen on average if drawn evenly,
    // so 170 is a loose bound. Working in batches keeps at most 250 of them alive at a time.
    for (int round = 0; round < 4; ++round) {
        std::vector<Casquillo*> batch;
        // The starting rotation of 123 is the same for all of them, while the flight must follow
        // each casing's own drawn angle.
        for (int i = 0; i < 250; ++i)
            batch.push_back(game.Host().Spawn(casing, {0, 50, 0}, 123, nullptr).Get<Casquillo>());
        game.RunFrames(2);
        for (Casquillo* c : batch) {
            angles.insert(c->LastAngle());
            auto& body = *c->Object().Get<kb::Rigidbody>();
            kb::Vec2 v = body.Velocity();
            float a = c->LastAngle() * kb::kDegToRad;
            // The push dominates one step of gravity: direction (cos a, sin a) upwards.
            EXPECT_NEAR(v.x / v.Length(), std::cos(a), 0.05f);
            EXPECT_LT(body.AngularVelocity(), 0);
            game.Host().Destroy(c->Object());
        }
        game.RunFrames(1);
    }
    EXPECT_EQ(*angles.begin(), 0);
    EXPECT_EQ(*angles.rbegin(), 179);
    EXPECT_GT(angles.size(), 170u);
}

TEST(Debris, DestroyByTimeCountsFromTheFirstFrame) {
    TestGame game;
    game.RunFrames(2);
    kb::GameObject& o = game.Host().Create("short-lived");
    o.Add<DestroyByTime>().delay = 1.5f;
    kb::Ref<kb::GameObject> ref(&o);
    game.RunSeconds(1.0f);  // created now, first frame in the next frame
    // Taking off the second just played gives the time of creation, and one frame more gives the
    // object's first frame, from which the delay is measured.
    double firstFrame = game.Host().Time() - 1.0 + TestGame::kFrame;
    double gone = -1;
    // The limit of 120 frames ends the loop if the object never goes; with about half a second of
    // its delay left, some 30 should do.
    for (int i = 0; i < 120 && ref; ++i) {
        game.RunFrames(1);
        gone = game.Host().Time();
    }
    EXPECT_FALSE(ref);
    EXPECT_NEAR(gone - firstFrame, 1.5, TestGame::kFrame * 1.5);
}

TEST(Debris, DestroyByEndGoesWhenItsAnimationCallsIt) {
    TestGame game;
    game.RunFrames(2);
    kb::GameObject& box = game.Host().Spawn(AmmoBoxTemplate(), {5, 5, 0}, 0);
    kb::Ref<kb::GameObject> ref(&box);
    game.RunFrames(2);
    // Sends the operation by name, as the animation does at its end, without waiting for a break
    // to play. True means that something on the box answered to the name.
    EXPECT_TRUE(box.SendOperation("DestroyGameObject"));
    game.RunFrames(1);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace kickback
