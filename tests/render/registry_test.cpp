// The renderer's own lists of drawables, culling outside the view, and drawing at the poses
// between physics steps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/frame_pacer.hpp"
#include "platform/render/particles.hpp"
#include "tests/render/headless_scene.hpp"

namespace {

using kbtest::HeadlessScene;
using kbtest::Near;
using kbtest::Rgb;
using kbtest::Square;
using kbtest::ToRgb;

const kb::Color kSky = kb::Color::Rgb(0x204060);
const kb::Color kRed = kb::Color::Rgb(0xff0000);
const kb::Color kBlue = kb::Color::Rgb(0x0000ff);

struct CullCase {
    const char* name;
    kb::Vec3 at;
    float rotation;
    bool drawn;
};

class Culling : public ::testing::TestWithParam<CullCase> {};

// The view of a 320×180 picture at size 5 around the origin is x in ±8.89, y in ±5.
TEST_P(Culling, OnlyWhatCanReachTheViewIsDrawn) {
    const CullCase& c = GetParam();
    HeadlessScene s(320, 180);
    s.AddCamera(5, {0, 0, -10}, kSky);
    kb::SpriteRenderer& sr = s.AddSprite("box", Square(kRed), c.at);
    sr.GetNode().SetRotation(c.rotation);
    s.Capture();
    const kb::DrawStats& st = s.Renderer().LastStats();
    EXPECT_EQ(st.culled, c.drawn ? 0 : 1);
    EXPECT_EQ(st.triangles, c.drawn ? 2 : 0);
    if (c.drawn) {
        EXPECT_GT(s.CountColour(ToRgb(kRed)), 0u) << "its visible part is on the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Culling,
    ::testing::Values(CullCase{"Inside", {0, 0, 0}, 0, true},
                      CullCase{"FarRight", {20, 0, 0}, 0, false},
                      CullCase{"FarLeft", {-20, 0, 0}, 0, false},
                      CullCase{"FarAbove", {0, 20, 0}, 0, false},
                      CullCase{"FarBelow", {0, -20, 0}, 0, false},
                      CullCase{"OverTheRightEdge", {9.2f, 0, 0}, 0, true},
                      CullCase{"OverTheTopEdge", {0, 5.3f, 0}, 0, true},
                      // A square turned 45° reaches 0.71 from its centre, not 0.5.
                      CullCase{"TurnedIntoTheView", {9.5f, 0, 0}, 45, true},
                      CullCase{"SquareJustBeyondTheEdge", {9.5f, 0, 0}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererLists, ForgetDestroyedDrawablesAndSeeThoseMadeBeforeThem) {
    kb::Host host;
    // Made before there is a renderer to hear of them.
    kb::GameObject& cam = host.Create("Main Camera");
    cam.GetNode().SetPosition({0, 0, -10});
    auto& c = cam.Add<kb::Camera>();
    c.main = true;
    c.orthographicSize = 5;
    kb::GameObject& early = host.Create("early");
    early.Add<kb::SpriteRenderer>().sprite = Square(kRed);
    kb::Renderer& r = kb::AddRenderer(host, {64, 36, true, "test"});
    EXPECT_EQ(r.DrawableCount(), 1u);

    kb::GameObject& late = host.Create("late");
    late.Add<kb::SpriteRenderer>().sprite = Square(kBlue);
    late.GetNode().SetPosition({2, 0, 0});
    EXPECT_EQ(r.DrawableCount(), 2u);
    host.RunFrame(1.0f / 60);
    EXPECT_EQ(r.LastStats().triangles, 4);

    host.Destroy(early);
    host.RunFrame(1.0f / 60);  // gone at the end of this frame, before it is drawn
    EXPECT_EQ(r.DrawableCount(), 1u);
    EXPECT_EQ(r.LastStats().triangles, 2);
    host.Destroy(late);
    host.RunFrame(1.0f / 60);
    EXPECT_EQ(r.DrawableCount(), 0u);
    EXPECT_EQ(r.LastStats().triangles, 0);
}

TEST(RendererLists, EqualDrawablesKeepTheOrderOfTheirObjectsNotOfTheirAttachment) {
    HeadlessScene s(320, 180);
    s.AddCamera(5, {0, 0, -10}, kSky);
    kb::GameObject& older = s.Host().Create("older");
    s.AddSprite("younger", Square(kBlue), {0, 0, 0});
    // Given its sprite after the younger object got its own: still drawn first, underneath.
    older.Add<kb::SpriteRenderer>().sprite = Square(kRed);
    s.Capture();
    EXPECT_TRUE(Near(s.Pixel(160, 90), ToRgb(kBlue)));
}

TEST(MainCamera, ADestroyedMainCameraGivesWayToTheNext) {
    kb::Host host;
    kb::GameObject& a = host.Create("a");
    a.Add<kb::Camera>().main = true;
    auto& b = host.Create("b").Add<kb::Camera>();
    b.main = true;
    host.Destroy(a);
    host.RunFrame(1.0f / 60);
    EXPECT_EQ(kb::Camera::Main(host), &b);
}

// Moves its node along +x in physics ticks only, as a body would be moved.
class Slider : public kb::Behaviour {
public:
    void PhysicsTick() override {
        kb::Vec3 p = GetNode().Position();
        GetNode().SetPosition({p.x + 0.25f, p.y, p.z});
    }
};

// Average x of the pixels of a colour in the last capture.
double CentreX(const HeadlessScene& s, int width, int height, Rgb c) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Near(s.Pixel(x, y), c, 8)) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

TEST(DrawnBetweenFrames, ASpriteMovedInPhysicsTicksMovesOnEveryFrameOfA144HzDisplay) {
    HeadlessScene s(320, 180);
    s.Renderer().SetDrawing(false);
    s.AddCamera(5, {0, 0, -10}, kSky);
    kb::SpriteRenderer& sr = s.AddSprite("box", Square(kRed, 1.0f), {-6, 0, 0});
    sr.Object().Add<Slider>();
    kb::FramePacer pacer;
    pacer.DisplayFrame(s.Host(), 0);
    std::vector<double> xs;
    for (int i = 0; i < 30; ++i) {
        pacer.DisplayFrame(s.Host(), 1.0 / 144);
        s.Capture();
        xs.push_back(CentreX(s, 320, 180, ToRgb(kRed)));
    }
    // 0.25 units a step at 18 pixels a unit, 60/144 of a step a frame: 1.9 pixels a frame.
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GT(xs[i] - xs[i - 1], 0.9) << "frame " << i;
        EXPECT_LT(xs[i] - xs[i - 1], 2.9) << "frame " << i;
    }
}

TEST(DrawnBetweenFrames, AZoomInPhysicsTicksIsDrawnBetweenItsSizes) {
    HeadlessScene s(320, 180);
    kb::Camera& cam = s.AddCamera(5, {0, 0, -10}, kSky);
    struct Zoom : kb::Behaviour {
        kb::Camera* cam = nullptr;
        void PhysicsTick() override { cam->orthographicSize += 1; }
    };
    cam.Object().Add<Zoom>().cam = &cam;
    s.Host().RunFrame(1.0f / 60);
    s.Host().RunLogicFrame(1.0f / 60);
    s.Host().DrawFrame(0.25f);  // a quarter of the way through that frame
    EXPECT_NEAR(cam.DrawnSize(), cam.orthographicSize - 0.75f, 1e-4f);
    EXPECT_NEAR(cam.DrawnView({320, 180}).pixelsPerUnit, 180 / (2 * cam.DrawnSize()), 1e-3f);
    // Set between frames (a test, a load at start): drawn as it is.
    cam.orthographicSize = 3;
    EXPECT_FLOAT_EQ(cam.DrawnSize(), 3);
}

TEST(DrawnBetweenFrames, ParticlesAndFadesAreDrawnPartWayThroughTheLastFrame) {
    HeadlessScene s(320, 180);
    s.Renderer().SetDrawing(false);
    s.AddCamera(5, {0, 0, -10}, kSky);
    kb::SpriteRenderer& sky = s.AddSprite("sky", Square(kRed, 1.0f), {0, 0, 0});
    kb::GameObject& dust = s.Host().Create("dust");
    auto& ps = dust.Add<kb::ParticleSystem>();
    ps.playOnAwake = false;
    ps.simulateInWorld = true;
    ps.speed = {6, 6};  // one particle flying right at 6 units a second
    ps.direction = 0;
    ps.lifetime = {10, 10};
    s.Host().RunFrame(1.0f / 60);
    ps.Emit(1);
    s.Host().RunFrame(1.0f / 60);

    struct Fade : kb::Behaviour {
        kb::SpriteRenderer* sky = nullptr;
        void FrameTick() override { sky->FadeTo({1, 1, 1, sky->color.a - 0.5f}); }
    };
    sky.Object().Add<Fade>().sky = &sky;
    s.Host().RunFrame(1.0f / 60);  // the fade's first frame
    const float alphaBefore = sky.color.a;
    const float xBefore = ps.Particles()[0].position.x;
    s.Host().RunLogicFrame(1.0f / 60);
    const float xAfter = ps.Particles()[0].position.x;
    ASSERT_NEAR(xAfter - xBefore, 0.1f, 1e-4f);
    for (float fraction : {0.0f, 0.25f, 1.0f}) {
        s.Host().DrawFrame(fraction);
        kb::WorldRect bounds;
        ASSERT_TRUE(ps.WorldBounds(bounds));
        EXPECT_NEAR((bounds.min.x + bounds.max.x) * 0.5f, xBefore + 0.1f * fraction, 1e-4f)
            << fraction;
        EXPECT_NEAR(sky.DrawnColor().a, alphaBefore - 0.5f * fraction, 1e-5f) << fraction;
    }
    // Written plainly, a colour is drawn as it is.
    sky.color.a = 0.9f;
    s.Host().DrawFrame(0.5f);
    EXPECT_FLOAT_EQ(sky.DrawnColor().a, 0.9f);
}

}  // namespace
