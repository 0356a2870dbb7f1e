/*
 * Steps a small host frame by frame, or advances a particle system directly, then checks what
 * particle systems and trails hold and what they draw. State tests count particles or points after
 * a known number of 1/60 second frames; picture tests build a HeadlessScene, capture it and read
 * pixels back through the camera's own world-to-screen mapping. AddEmitter and AddTrail give each
 * test a component with known settings, which it then adjusts before the first frame or Emit.
 * Expected values follow from frames times rate, lifetime or speed, so changing a frame count
 * means working those sums again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/particles.hpp"
#include "platform/render/trail.hpp"
#include "tests/render/headless_scene.hpp"

namespace {

using kbtest::HeadlessScene;
using kbtest::ToRgb;

constexpr float kFrame = 1.0f / 60.0f;

// Rate 0 and no looping keep the emitter from adding particles at a steady rate, so a test sees
// just what its own burst, rate or Emit call makes. The reference points into an object created in
// the host, so it must not be used after the host is gone.
kb::ParticleSystem& AddEmitter(kb::Host& host, kb::Vec3 at = {}) {
    kb::GameObject& o = host.Create("fx");
    o.GetNode().SetPosition(at);
    auto& ps = o.Add<kb::ParticleSystem>();
    ps.rate = 0;
    ps.looping = false;
    return ps;
}

TEST(Particles, BurstTakesFieldsSetAfterSpawnAndLivesItsLifetime) {
    kb::Host host;
    auto& ps = AddEmitter(host);
    ps.burst = 12;
    ps.lifetime = {0.25f, 0.5f};
    ps.duration = 0.5f;
    // Set after creation, as a spawner does: the colour still reaches the burst, which waits
    // for the first tick.
    EXPECT_EQ(ps.ParticleCount(), 0u);
    ps.startColor = kb::Color::Rgb(0x00ff00);
    host.RunFrame(kFrame);
    ASSERT_EQ(ps.ParticleCount(), 12u);
    for (const auto& p : ps.Particles())
        EXPECT_EQ(p.color, kb::Color::Rgb(0x00ff00));
    // With the frame above this makes 11 frames, 0.183 s, short of the smallest lifetime of 0.25
    // s.
    for (int i = 0; i < 10; ++i)
        host.RunFrame(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 12u) << "none reach a quarter second yet";
    // Now 36 frames, 0.6 s, have run: past the longest lifetime and the duration, both 0.5 s, so
    // nothing is left to live or to be emitted.
    for (int i = 0; i < 25; ++i)
        host.RunFrame(kFrame);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsAlive());
}

TEST(Particles, RateEmitsPerSecondForItsDurationOrForeverWhenLooping) {
    for (bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "looping" : "one cycle");
        kb::Host host;
        auto& ps = AddEmitter(host);
        ps.rate = 30;
        ps.duration = 1;
        ps.looping = looping;
        // Longer than the two seconds simulated, so no particle dies and the count equals the
        // number emitted.
        ps.lifetime = {10, 10};
        for (int i = 0; i < 120; ++i)
            host.RunFrame(kFrame);  // two seconds
        // At 30 a second, looping gives 30 × 2 = 60, and a single one-second cycle stops at 30.
        // The tolerance allows for a particle more or less where summed frame times round at a
        // boundary.
        EXPECT_NEAR(static_cast<double>(ps.ParticleCount()), looping ? 60.0 : 30.0, 1.5);
        EXPECT_EQ(ps.IsPlaying(), looping);
    }
}

TEST(Particles, StopEndsEmissionAndPlayRestartsWithABurst) {
    kb::Host host;
    auto& ps = AddEmitter(host);
    ps.rate = 60;
    ps.looping = true;
    ps.burst = 5;
    ps.lifetime = {10, 10};
    host.RunFrame(kFrame);
    size_t first = ps.ParticleCount();
    EXPECT_EQ(first, 6u);  // the burst and one at the rate
    ps.Stop();
    for (int i = 0; i < 30; ++i)
        host.RunFrame(kFrame);
    // The 10 s lifetimes matter here: with none dying, an unchanged count means that nothing was
    // emitted after Stop.
    EXPECT_EQ(ps.ParticleCount(), first);
    ps.Play();
    host.RunFrame(kFrame);
    // Play starts the cycle again, so one frame adds the burst of 5 and 60 × 1/60 = 1 more: 6 + 6
    // = 12. Emit(3) then adds its particles at once, without a frame, for 15.
    EXPECT_EQ(ps.ParticleCount(), first + 6);
    ps.Emit(3);
    EXPECT_EQ(ps.ParticleCount(), first + 9);
    ps.maxParticles = 2;
    // Fifteen particles are alive when the cap drops to 2, so they are cleared first; the count of
    // 2 then comes from the capped Emit alone.
    ps.Clear();
    ps.Emit(10);
    EXPECT_EQ(ps.ParticleCount(), 2u) << "the cap holds";
}

TEST(Particles, DirectionAndSpreadFollowTheNodeUnlessInWorldAxes) {
    struct Case {
        const char* what;
        bool inWorld;
        float expectedCentre;
    };
    const Case cases[] = {{"local: 0 turned by the node's 90", false, 90},
                          {"world axes: the node's turn ignored", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kb::Host host;
        auto& ps = AddEmitter(host);
        ps.GetNode().SetRotation(90);
        // Particles simulated in the world keep world velocities, so the node's turn of 90 shows
        // in them: direction 0 comes out around 90 when local and around 0 in world axes.
        ps.simulateInWorld = true;
        ps.directionInWorld = c.inWorld;
        ps.direction = 0;
        ps.spread = 20;
        ps.speed = {2, 4};
        ps.Emit(200);
        for (const auto& p : ps.Particles()) {
            // atan2 gives angles from -180 to 180. Centres of 0 and 90 with 20 either side stay
            // clear of that seam, so a plain difference is enough; a centre near 180 would need
            // wrapping.
            float angle = std::atan2(p.velocity.y, p.velocity.x) * kb::kRadToDeg;
            EXPECT_LE(std::fabs(angle - c.expectedCentre), 20.01f);
            float speed = p.velocity.Length();
            EXPECT_GE(speed, 1.999f);
            EXPECT_LE(speed, 4.001f);
        }
    }
}

TEST(Particles, WorldParticlesStayBehindAMovingNodeLocalOnesTravelWithIt) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        HeadlessScene s(100, 100);
        kb::Camera& cam = s.AddCamera(10);
        auto& ps = AddEmitter(s.Host(), {-5, 0, 0});
        ps.simulateInWorld = world;
        ps.speed = {0, 0};
        ps.lifetime = {10, 10};
        ps.startSize = {1, 1};
        // A white end tint leaves the start colour unchanged over the particle's life, so the
        // pixel can be compared with plain red.
        ps.endTint = {1, 1, 1, 1};
        ps.startColor = kb::Color::Rgb(0xff0000);
        ps.Emit(1);
        // The node moves after the particle is emitted, and the particle has no speed of its own,
        // so only the choice of space decides whether it is drawn at x = -5 or at x = 5.
        ps.GetNode().SetPosition({5, 0, 0});
        s.Capture();
        bool atStart = kbtest::Near(s.PixelAt(cam.WorldToScreen({-5, 0, 0})), {255, 0, 0});
        bool atNode = kbtest::Near(s.PixelAt(cam.WorldToScreen({5, 0, 0})), {255, 0, 0});
        EXPECT_EQ(atStart, world);
        EXPECT_EQ(atNode, !world);
    }
}

TEST(Particles, GravityPullsDownAndColourFadesOverLife) {
    kb::Host host;
    auto& ps = AddEmitter(host);
    ps.simulateInWorld = true;
    ps.gravity = 1;
    ps.speed = {0, 0};
    ps.lifetime = {2, 2};
    ps.Emit(1);
    ps.Simulate(0.5f);
    ASSERT_EQ(ps.ParticleCount(), 1u);
    EXPECT_NEAR(ps.Particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
    // Falling for 0.5 s at 9.81 covers about 1.23 units by the exact formula. The bound of -1
    // leaves room for the error of stepping while still failing if the position did not follow the
    // velocity.
    EXPECT_LT(ps.Particles()[0].position.y, -1.0f);

    // Half-way through its life a fading particle is drawn at half strength over black.
    HeadlessScene s(50, 50);
    s.AddCamera(5);
    // The end tint is left at its default here, unlike in the tests that set it to white, because
    // the fade is what is measured: white at half strength over black is 127.5, or about 128.
    auto& fading = AddEmitter(s.Host());
    fading.speed = {0, 0};
    fading.lifetime = {1, 1};
    fading.startSize = {4, 4};
    fading.startColor = kb::Color::Rgb(0xffffff);
    fading.Emit(1);
    fading.Simulate(0.5f);
    s.Capture();
    EXPECT_TRUE(kbtest::Near(s.Pixel(25, 25), {128, 128, 128}, 4));
}

TEST(Particles, SpriteShapesDrawTheSprite) {
    HeadlessScene s(100, 100);
    kb::Camera& cam = s.AddCamera(5);
    auto& ps = AddEmitter(s.Host(), {2, 1, 0});
    ps.speed = {0, 0};
    ps.startSize = {2, 2};
    ps.endTint = {1, 1, 1, 1};
    ps.shape = kbtest::Square(kb::Color::Rgb(0x0000ff));
    ps.Emit(1);
    s.Capture();
    EXPECT_EQ(s.PixelAt(cam.WorldToScreen({2, 1, 0})), (kbtest::Rgb{0, 0, 255}));
    // Size 5 over 100 pixels gives 10 pixels a unit, so a unit square scaled by 2 covers 20 × 20 =
    // 400 pixels. The slack of 50 allows for the rows and columns at its edges.
    EXPECT_NEAR(static_cast<double>(s.CountColour({0, 0, 255})), 20.0 * 20.0, 50.0);
}

kb::TrailRenderer& AddTrail(kb::Host& host) {
    kb::GameObject& o = host.Create("trail");
    auto& t = o.Add<kb::TrailRenderer>();
    t.time = 0.5f;
    t.width = 1;
    t.color = kb::Color::Rgb(0xffff00);
    return t;
}

TEST(Trail, KeepsPointsForItsTimeThenLetsThemGo) {
    kb::Host host;
    auto& t = AddTrail(host);
    for (int i = 0; i < 20; ++i) {
        t.GetNode().SetPosition({i * 0.5f, 0, 0});
        host.RunFrame(kFrame);
    }
    // Twenty frames last 0.33 s, less than the trail's 0.5 s, so every frame's point is still
    // held.
    EXPECT_EQ(t.PointCount(), 20u);
    // Standing still, the old points age out; the head stays.
    for (int i = 0; i < 40; ++i)
        host.RunFrame(kFrame);
    EXPECT_LE(t.PointCount(), 2u);
    t.Clear();
    EXPECT_EQ(t.PointCount(), 0u);
    t.emitting = false;
    t.GetNode().SetPosition({50, 0, 0});
    host.RunFrame(kFrame);
    EXPECT_EQ(t.PointCount(), 0u);
}

TEST(Trail, SwitchedBackOnItStartsAfreshInsteadOfBridgingTheGap) {
    kb::Host host;
    auto& t = AddTrail(host);
    // Far longer than the test, so old points cannot age out by themselves: a count of 1 can only
    // mean that the five earlier points were dropped on the restart.
    t.time = 10;
    for (int i = 0; i < 5; ++i) {
        t.GetNode().SetPosition({i * 1.0f, 0, 0});
        host.RunFrame(kFrame);
    }
    t.Object().SetActive(false);
    t.GetNode().SetPosition({100, 0, 0});
    t.Object().SetActive(true);
    host.RunFrame(kFrame);
    EXPECT_EQ(t.PointCount(), 1u);
}

// Particles and trails only make pictures: told that none will be made (headless, no screenshot
// to come), they make nothing, and drawing frames again brings them back.
TEST(Effects, NothingIsMadeWhenNoPictureWillBe) {
    const struct {
        const char* what;
        bool drawing, noPictures, made;
    } cases[] = {
        {"drawn frames", true, false, true},
        {"not drawn, a screenshot may come", false, false, true},
        {"not drawn, no picture to come", false, true, false},
        {"drawn frames, though told none would come", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessScene s;
        s.AddCamera(5);
        s.Renderer().SetDrawing(c.drawing);
        s.Renderer().SetNoPictures(c.noPictures);
        // Only the third case has drawing off and the notice given, so it alone reports no
        // pictures; with drawing on, the notice has no effect.
        EXPECT_EQ(s.Renderer().NoPictures(), !c.made);
        auto& ps = AddEmitter(s.Host());
        ps.burst = 8;
        auto& t = AddTrail(s.Host());
        for (int i = 0; i < 5; ++i) {
            t.GetNode().SetPosition({i * 0.5f, 0, 0});
            s.Host().RunFrame(kFrame);
        }
        EXPECT_EQ(ps.ParticleCount(), c.made ? 8u : 0u);
        EXPECT_EQ(t.PointCount(), c.made ? 5u : 0u);
    }
}

TEST(Trail, DrawsARibbonAlongThePathFadingTowardsTheTail) {
    HeadlessScene s(200, 100);
    kb::Camera& cam = s.AddCamera(5);  // 10 pixels per unit
    auto& t = AddTrail(s.Host());
    t.time = 1;
    // The 31 frames run from x = -6 to x = 6 in about half a second. With points kept for 1 s, the
    // start of the path is still there, old but visible, when the picture is taken.
    for (int i = 0; i <= 30; ++i) {
        t.GetNode().SetPosition({-6 + i * 0.4f, 0, 0});
        s.Host().RunFrame(kFrame);
    }
    s.Capture();
    kbtest::Rgb head = s.PixelAt(cam.WorldToScreen({5.5f, 0, 0}));
    kbtest::Rgb tail = s.PixelAt(cam.WorldToScreen({-5, 0, 0}));
    EXPECT_GT(head.r, 200);
    EXPECT_GT(head.r, tail.r + 100) << "the tail is fainter";
    // Two units above the path is well outside a ribbon 1 unit wide, so the background must show
    // unchanged.
    EXPECT_EQ(s.PixelAt(cam.WorldToScreen({0, 2, 0})), (kbtest::Rgb{0, 0, 0}));
}

}  // namespace
