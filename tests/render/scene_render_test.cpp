/*
 * Renders small scenes in software and checks the resulting pixels and draw statistics. A typical
 * test adds a camera and sprites to a HeadlessScene, calls Capture, then looks at pixels whose
 * places follow from the camera's size and position. Capture has to come before the pixel reads,
 * which look at the last picture kept. The later tests turn to the renderer itself: batching,
 * switching drawing off, screenshots, boxed views and sizes it refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/particles.hpp"
#include "tests/render/headless_scene.hpp"

namespace {

using kbtest::HeadlessScene;
using kbtest::Near;
using kbtest::Rgb;
using kbtest::Square;
using kbtest::ToRgb;

// Each channel of the sky is far from those of red and blue compared with the tolerance of Near,
// so a pixel tells plainly whether it shows a sprite or the background.
const kb::Color kSky = kb::Color::Rgb(0x204060);
const kb::Color kRed = kb::Color::Rgb(0xff0000);
const kb::Color kBlue = kb::Color::Rgb(0x0000ff);

TEST(SceneRender, BackgroundThenASpriteWhereTheCameraPutsIt) {
    HeadlessScene s(320, 180);
    kb::Camera& cam = s.AddCamera(5, {3, 1, -10}, kSky);
    s.AddSprite("box", Square(kRed), {5, 2, 0});
    s.Capture();

    // Two units right and one up from the camera at 18 pixels per unit: 160 + 36 = 196 across and
    // 90 - 18 = 72 down.
    kb::Vec2 at = cam.WorldToScreen({5, 2, 0});
    EXPECT_TRUE(Near(s.PixelAt(at), ToRgb(kRed)));
    // Just outside the unit square, in each direction, is sky.
    float ppu = 180 / 10.0f;
    // 0.7 × 18 = 12.6 pixels from the centre, while the square ends 9 pixels from it.
    for (kb::Vec2 off : {kb::Vec2{0.7f, 0}, {-0.7f, 0}, {0, 0.7f}, {0, -0.7f}})
        EXPECT_TRUE(Near(s.PixelAt(at + off * ppu), ToRgb(kSky)));
    EXPECT_TRUE(Near(s.Pixel(0, 0), ToRgb(kSky)));
    // A unit square at 18 pixels per unit covers about 18 × 18 pixels.
    EXPECT_NEAR(static_cast<double>(s.CountColour(ToRgb(kRed))), 18.0 * 18.0, 40.0);
}

TEST(SceneRender, NodeScaleRotationAndParentsShapeTheSprite) {
    HeadlessScene s(200, 200);
    kb::Camera& cam = s.AddCamera(10);  // 10 pixels per unit
    kb::GameObject& parent = s.Host().Create("parent");
    parent.GetNode().SetPosition({-4, 0, 0});
    parent.GetNode().SetLocalScale({2, 2, 1});
    auto& sr = s.AddSprite("bar", Square(kRed), {0, 0, 0});
    sr.GetNode().SetParent(&parent.GetNode(), false);
    sr.GetNode().SetLocalPosition({3, 0, 0});  // world x = -4 + 2 × 3 = 2
    sr.GetNode().SetLocalScale({3, 0.5f, 1});  // world 6 × 1
    sr.GetNode().SetLocalRotation(90);         // standing up: 1 wide, 6 tall
    s.Capture();

    // The turned bar reaches 3 units above and below the node, so 2.5 lies inside at both ends.
    EXPECT_TRUE(Near(s.PixelAt(cam.WorldToScreen({2, 2.5f, 0})), ToRgb(kRed)));
    EXPECT_TRUE(Near(s.PixelAt(cam.WorldToScreen({2, -2.5f, 0})), ToRgb(kRed)));
    // A bar left lying would span x from -1 to 5 and cover this point; standing, it ends at x =
    // 2.5.
    EXPECT_FALSE(Near(s.PixelAt(cam.WorldToScreen({4, 0, 0})), ToRgb(kRed)));
    EXPECT_NEAR(static_cast<double>(s.CountColour(ToRgb(kRed))), 10.0 * 60.0, 60.0);
}

TEST(SceneRender, FlipXMirrorsAboutTheNode) {
    HeadlessScene s(200, 200);
    kb::Camera& cam = s.AddCamera(10);
    // A sprite entirely right of its origin.
    auto right = kb::MakeSprite("r", {{{{0, -1}, {3, -1}, {3, 1}, {0, 1}}, kRed}});
    auto& sr = s.AddSprite("r", right, {0, 0, 0});
    sr.flipX = true;
    s.Capture();
    // The sprite spans x 0 to 3, so mirrored about the node it spans -3 to 0. Mirrored about its
    // own middle it would not have moved at all.
    EXPECT_TRUE(Near(s.PixelAt(cam.WorldToScreen({-1.5f, 0, 0})), ToRgb(kRed)));
    EXPECT_FALSE(Near(s.PixelAt(cam.WorldToScreen({1.5f, 0, 0})), ToRgb(kRed)));
}

// The sorting order and depth of two overlapping squares, and which one must show where they
// overlap.
struct OrderCase {
    const char* what;
    int redOrder;
    float redZ;
    int blueOrder;
    float blueZ;
    bool redOnTop;
};

// The red square is created first, the blue second; they overlap at the centre.
TEST(SceneRender, SortingOrderThenFartherFirst) {
    const OrderCase cases[] = {
        {"higher sorting order on top though created first", 5, 0, 1, 0, true},
        {"lower sorting order beneath", -1, 0, 0, 0, false},
        {"sorting order beats a nearer z", 2, 50, 1, -50, true},
        {"equal order: the nearer (smaller z) on top", 0, -1, 0, 3, true},
        {"equal order: the farther beneath", 0, 4, 0, 2, false},
        {"all equal: creation order, the later on top", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so that squares of an earlier case cannot cover these.
        HeadlessScene s(100, 100);
        s.AddCamera(5);
        s.AddSprite("red", Square(kRed, 2), {0, 0, c.redZ}, c.redOrder);
        // Blue always comes second, so wherever red ends up on top it is the sorting order or the
        // depth that put it there, not the order of creation.
        s.AddSprite("blue", Square(kBlue, 2), {0, 0, c.blueZ}, c.blueOrder);
        s.Capture();
        EXPECT_EQ(s.Pixel(50, 50), c.redOnTop ? ToRgb(kRed) : ToRgb(kBlue));
    }
}

TEST(SceneRender, HiddenAndInactiveAreNotDrawnAndTintMultiplies) {
    HeadlessScene s(100, 100);
    s.AddCamera(5, {0, 0, -10}, kSky);
    // Ten units wide, as wide as the view: if this square or the next were drawn, red would show
    // around the small tinted one.
    auto& hidden = s.AddSprite("hidden", Square(kRed, 5), {0, 0, 0});
    hidden.visible = false;
    auto& off = s.AddSprite("off", Square(kRed, 5), {0, 0, 0});
    off.Object().SetActive(false);
    auto& tinted = s.AddSprite("tinted", Square(kb::Color::Rgb(0xffffff), 1), {3, 0, 0});
    // White times the tint is the tint itself, so the square comes out pure green.
    tinted.color = kb::Color::Rgb(0x00ff00);
    s.Capture();
    EXPECT_EQ(s.CountColour(ToRgb(kRed)), 0u);
    // The square's centre, 50 + 3 × 10 = 80 pixels across.
    EXPECT_TRUE(Near(s.Pixel(80, 50), {0, 255, 0}));
}

TEST(SceneRender, NoMainCameraStillDrawsTheScreenClear) {
    HeadlessScene s(64, 32);
    // Large enough to fill an ordinary view, so no red at all means that no sprite was drawn
    // without a camera.
    s.AddSprite("box", Square(kRed, 50), {0, 0, 0});
    const kb::Bitmap& b = s.Capture();
    ASSERT_EQ(b.width, 64);
    EXPECT_EQ(s.CountColour(ToRgb(kRed)), 0u);
}

TEST(SceneRender, UntexturedSpritesShareOneDrawCall) {
    HeadlessScene s(100, 100);
    s.AddCamera(5);
    // The squares run from x = -2.5 to 2.4, inside the view of ±5, so none is culled and 50 × 2 =
    // 100 triangles remain. Seven sorting orders mix the squares but must not split the batch.
    for (int i = 0; i < 50; ++i)
        s.AddSprite("b", Square(kRed, 0.1f), {i * 0.1f - 2.5f, 0, 0}, i % 7);
    s.Capture();
    EXPECT_EQ(s.Renderer().LastStats().drawCalls, 1);
    EXPECT_EQ(s.Renderer().LastStats().triangles, 100);
}

TEST(SceneRender, DrawsEveryFrameUnlessSwitchedOff) {
    HeadlessScene s(40, 40);
    s.AddCamera(5);
    s.AddSprite("b", Square(kRed), {0, 0, 0});
    s.Host().RunFrame(1 / 60.0f);
    EXPECT_EQ(s.Renderer().LastStats().triangles, 2);
    s.AddSprite("c", Square(kRed), {1, 0, 0});
    s.Renderer().SetDrawing(false);
    s.Host().RunFrame(1 / 60.0f);
    // Drawing both sprites would give 4; the 2 is still the count of the earlier frame.
    EXPECT_EQ(s.Renderer().LastStats().triangles, 2) << "not drawn while switched off";
}

TEST(SceneRender, ScreenshotIsAPngOfTheScene) {
    HeadlessScene s(64, 48);
    s.AddCamera(5, {0, 0, -10}, kSky);
    s.AddSprite("box", Square(kRed), {0, 0, 0});
    auto path = std::filesystem::temp_directory_path() /
                ("kb-render-shot-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    ASSERT_TRUE(s.Renderer().SaveScreenshot(path.string()));
    std::ifstream f(path, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with an eight-byte signature whose second to fourth bytes are these
    // letters.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);

    // A folder that does not exist and an empty path are both reported by the return value.
    EXPECT_FALSE(s.Renderer().SaveScreenshot("/nonexistent-folder/x/shot.png"));
    EXPECT_FALSE(s.Renderer().SaveScreenshot(""));
}

// A picture of a boxed view shows the bars; a pixel of that picture is a place in the view
// shifted past the bar above or at the left, and back.
TEST(SceneRender, PicturePixelsMapIntoABoxedViewAndBack) {
    struct Case {
        const char* name;
        int width, height;
        kb::IntSize view;
        kb::Vec2 picture, inView;
    };
    // The letterboxed view is 300 / (4/3) = 225 high, with a bar of (600 - 225) / 2 = 187.5 above
    // it, so picture y 200 becomes 12.5. The pillarboxed one is 300 × 2 = 600 wide, with a bar of
    // 300 at the left, so x 310 becomes 10.
    const Case cases[] = {
        {"as wide as the view", 400, 300, {400, 300}, {10, 20}, {10, 20}},
        {"letterboxed", 300, 600, {300, 225}, {150, 200}, {150, 13}},
        {"pillarboxed", 1200, 300, {600, 300}, {310, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kb::Host host;
        kb::RenderConfig config{c.width, c.height, true, "boxed", 4.0f / 3.0f};
        config.maxAspect = 2.0f;
        kb::Renderer& r = kb::AddRenderer(host, config);
        ASSERT_TRUE(r.Ok());
        // The output size is that of the view without its bars, not that of the picture.
        EXPECT_EQ(r.OutputSize(), c.view);
        kb::Vec2 v = r.WindowToView(c.picture);
        // Half a pixel is allowed because a bar can be 187.5 pixels high and a place then falls
        // between two pixels.
        EXPECT_NEAR(v.x, c.inView.x, 0.5f);
        EXPECT_NEAR(v.y, c.inView.y, 0.5f);
        kb::Vec2 back = r.ViewToWindow(c.inView);
        EXPECT_NEAR(back.x, c.picture.x, 0.5f);
        EXPECT_NEAR(back.y, c.picture.y, 0.5f);
    }
}

TEST(SceneRender, BadSizesAreRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(kb::MakeSoftwareBackend(0, 100, &error), nullptr);
    EXPECT_FALSE(error.empty());
    kb::Host host;
    // A renderer comes back even for a size it cannot use. The failure shows only in Ok and Error,
    // so a caller has to ask before relying on it.
    kb::Renderer& r = kb::AddRenderer(host, {-5, 10, true, "x"});
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.Error().empty());
    host.RunFrame(0.01f);  // draws nothing, crashes nothing
    // Without a working renderer the capture is an empty bitmap and a screenshot reports failure.
    EXPECT_TRUE(r.Capture().Empty());
    EXPECT_FALSE(r.SaveScreenshot("/tmp/never.png"));
}

}  // namespace
