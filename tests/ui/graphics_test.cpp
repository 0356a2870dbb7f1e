/*
 * Checks text and images by what ends up in the window's pixels. The first test asks the font
 * backend directly for pictures and compares their sizes and ink. The others build a scene, set
 * fields on a text or image, capture, and then read single pixels or count those of one colour. A
 * capture shows the state at that moment, so each change needs a new capture before the next
 * check. Expected areas follow from the scene's quarter scale: 400 canvas units are 100 pixels,
 * and a full square is 10000 pixels.
 */
#include <gtest/gtest.h>

#include "platform/ui/backend_ttf.hpp"
#include "tests/ui/ui_scene.hpp"

namespace {

using kbtest::Rgb;
using kbtest::UiScene;

const kb::Color kRed = kb::Color::Rgb(0xff0000);
const Rgb kRedRgb{255, 0, 0};
const Rgb kBlack{0, 0, 0};

TEST(Text, RendersGlyphsCachedPerStringAndStyle) {
    ASSERT_TRUE(kb::fonts::Available()) << "DejaVu Sans is a dependency of the build";
    // The style's three values are the size, whether it is bold, and the outline width.
    kb::TexturePtr a = kb::fonts::Render("Kickback 123m", {48, false, 0});
    ASSERT_TRUE(a);
    EXPECT_GT(a->bitmap.width, a->bitmap.height * 3);
    EXPECT_GT(a->bitmap.CountOpaque(128), 200u);
    // Compares pointers, not pixels: the same text and style must give back the very same picture.
    EXPECT_EQ(kb::fonts::Render("Kickback 123m", {48, false, 0}), a) << "cached";
    kb::TexturePtr bold = kb::fonts::Render("Kickback 123m", {48, true, 0});
    ASSERT_TRUE(bold);
    EXPECT_NE(bold, a);
    EXPECT_GT(bold->bitmap.CountOpaque(128), a->bitmap.CountOpaque(128));
    kb::TexturePtr big = kb::fonts::Render("Kickback 123m", {96, false, 0});
    // Twice the size gives about twice the width; a tenth is left for the rounding of glyph sizes.
    EXPECT_NEAR(big->bitmap.width, 2.0 * a->bitmap.width, 0.1 * a->bitmap.width);
    kb::TexturePtr outline = kb::fonts::Render("Kickback 123m", {48, false, 3});
    // An outline of 3 adds 3 pixels on the left and 3 on the right.
    EXPECT_EQ(outline->bitmap.width, a->bitmap.width + 6);
    kb::TexturePtr two = kb::fonts::Render("one\ntwo", {48, false, 0});
    EXPECT_GT(two->bitmap.height, a->bitmap.height * 3 / 2) << "two lines";

    // Empty text gives a null pointer, so a caller must check the result before it reads the
    // bitmap.
    EXPECT_EQ(kb::fonts::Render("", {48, false, 0}), nullptr);
    EXPECT_TRUE(kb::fonts::Render("x", {100000, false, 0})) << "an absurd size is clamped";
    EXPECT_TRUE(kb::fonts::Render("\xff\xfe broken utf-8", {20, false, 0}) ||
                true);  // must not crash; whether it draws is SDL_ttf's choice
}

// Average x of the pixels of a colour.
double CentreX(const UiScene& s, int width, int height, Rgb c) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (kbtest::Near(s.Pixel(x, y), c, 60)) {
                sum += x;
                ++n;
            }
    // -1 stands for no matching pixel; it lies below every lower bound used here, so a text that
    // draws nothing fails the check.
    return n ? sum / n : -1;
}

TEST(Text, DrawsInItsColourAlignedInItsRect) {
    struct Case {
        kb::TextAlign align;
        double lo, hi;  // where the ink's centre lies, in pixels of the 480-wide window
    };
    const Case cases[] = {{kb::TextAlign::Left, 0, 120},
                          {kb::TextAlign::Center, 200, 280},
                          {kb::TextAlign::Right, 360, 480}};
    for (const auto& c : cases) {
        UiScene s;
        // 1900 units are 475 pixels, nearly the whole window, so the alignment moves the short
        // text far enough for the three ranges to stay apart.
        kb::GameObject& e = s.Element("label", {0.5f, 0.5f}, {0, 0}, {1900, 200});
        auto& t = e.Add<kb::Text>("00");
        t.fontSize = 120;
        t.color = kRed;
        t.alignment = c.align;
        s.Capture();
        EXPECT_GT(s.CountColour(kRedRgb, 60), 100u);
        double x = CentreX(s, 480, 270, kRedRgb);
        EXPECT_GT(x, c.lo);
        EXPECT_LT(x, c.hi);
    }
}

TEST(Text, SetTextChangesWhatIsDrawnAndEmptyDrawsNothing) {
    UiScene s;
    kb::GameObject& e = s.Element("label", {0.5f, 0.5f}, {0, 0}, {1900, 400});
    auto& t = e.Add<kb::Text>("x1");
    t.fontSize = 200;
    t.color = kRed;
    s.Capture();
    // The ink of two characters is the measure for the eight-character text, which must have more
    // than double.
    size_t shortInk = s.CountColour(kRedRgb, 60);
    t.SetText("x1000000");
    EXPECT_EQ(t.GetText(), "x1000000");
    s.Capture();
    EXPECT_GT(s.CountColour(kRedRgb, 60), shortInk * 2);
    t.SetText("");
    s.Capture();
    EXPECT_EQ(s.CountColour(kRedRgb, 60), 0u);
}

TEST(Text, OutlineAndShadowDrawUnderTheText) {
    UiScene s;
    kb::GameObject& e = s.Element("label", {0.5f, 0.5f}, {0, 0}, {1900, 400});
    auto& t = e.Add<kb::Text>("OK");
    t.fontSize = 200;
    t.color = kb::Color::Rgb(0xffffff);
    t.outlineWidth = 12;
    t.outlineColor = kb::Color::Rgb(0x0000ff);
    s.Capture();
    // Blue has to show around the glyphs and white has to remain inside them, so both colours are
    // counted.
    EXPECT_GT(s.CountColour({0, 0, 255}, 40), 50u);
    EXPECT_GT(s.CountColour({255, 255, 255}, 40), 50u);
}

struct FillCase {
    const char* what;
    kb::FillMethod method;
    float amount;
    kb::Vec2 filledAt;  // points as fractions of the rect
    kb::Vec2 emptyAt;
};

// A 400 × 400 canvas-unit image (100 × 100 pixels) in the middle of the 480 × 270 window.
TEST(Image, FillAmountShowsOnlyItsShare) {
    // The points use a y that grows upwards, so (0.7, 0.7) is top-right. Most lie close to the
    // cut: for a quarter, 0.2 is filled and 0.3 is empty. Horizontal fills from the left, vertical
    // from the bottom, and radial runs clockwise from the top, so three quarters leave out the
    // top-left.
    const FillCase cases[] = {
        {"horizontal quarter", kb::FillMethod::Horizontal, 0.25f, {0.2f, 0.5f}, {0.3f, 0.5f}},
        {"horizontal most", kb::FillMethod::Horizontal, 0.9f, {0.85f, 0.1f}, {0.95f, 0.9f}},
        {"vertical", kb::FillMethod::Vertical, 0.5f, {0.5f, 0.45f}, {0.5f, 0.55f}},
        {"radial quarter: the top-right",
         kb::FillMethod::Radial360,
         0.25f,
         {0.7f, 0.7f},
         {0.3f, 0.7f}},
        {"radial three quarters: all but the top-left",
         kb::FillMethod::Radial360,
         0.75f,
         {0.3f, 0.3f},
         {0.3f, 0.7f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene s;
        kb::Image& img = s.Box("bar", {0.5f, 0.5f}, {0, 0}, {400, 400}, kRed);
        img.fillMethod = c.method;
        img.fillAmount = c.amount;
        s.Capture();
        // The layout rect stays whole whatever the fill amount, so the fractions always refer to
        // the full image.
        kb::UiBox r = img.GetNode().Object().Get<kb::UiRect>()->Rect();
        auto at = [&](kb::Vec2 f) {
            return s.ToPixels({r.min.x + r.Size().x * f.x, r.min.y + r.Size().y * f.y});
        };
        EXPECT_EQ(s.PixelAt(at(c.filledAt)), kRedRgb);
        EXPECT_EQ(s.PixelAt(at(c.emptyAt)), kBlack);
        // A quarter should give 2500 pixels; the slack of 250 is two and a half rows of 100 along
        // the cut or the edges.
        EXPECT_NEAR(static_cast<double>(s.CountColour(kRedRgb)), 100.0 * 100.0 * c.amount, 250.0);
    }
}

TEST(Image, FillAtTheEndsAndOutOfRange) {
    // Zero and a negative amount both draw nothing.
    for (float f : {0.0f, -3.0f}) {
        UiScene s;
        s.Box("bar", {0.5f, 0.5f}, {0, 0}, {400, 400}, kRed).fillAmount = f;
        s.Capture();
        EXPECT_EQ(s.CountColour(kRedRgb), 0u);
    }
    UiScene s;
    // An amount above 1 counts as full: the area stays 10000 pixels and does not grow.
    s.Box("bar", {0.5f, 0.5f}, {0, 0}, {400, 400}, kRed).fillAmount = 7;
    s.Capture();
    EXPECT_NEAR(static_cast<double>(s.CountColour(kRedRgb)), 10000.0, 250.0);
}

TEST(Image, SpriteFitsTheRectAndOverrideSpriteTakesItsPlace) {
    UiScene s;
    // A sprite 2 wide and 1 tall, in two halves: red left, blue right.
    kb::Sprite halves =
        kb::MakeSprite("halves", {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, kRed},
                                  {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}, kb::Color::Rgb(0x0000ff)}});
    // A default colour leaves the sprite's own red and blue unchanged.
    kb::Image& img = s.Box("pic", {0.5f, 0.5f}, {0, 0}, {400, 400}, kb::Color{});
    img.sprite = halves;
    s.Capture();
    // Stretched over the square: red fills its left half top to bottom.
    EXPECT_EQ(s.Pixel(215, 100), kRedRgb);
    EXPECT_EQ(s.Pixel(265, 170), (Rgb{0, 0, 255}));
    img.preserveAspect = true;  // 100 × 50 pixels, centred
    s.Capture();
    // The square spans y 85 to 185, but the fitted picture only 110 to 160, so y 100 is now empty
    // and y 135 still red.
    EXPECT_EQ(s.Pixel(215, 100), kBlack);
    EXPECT_EQ(s.Pixel(215, 135), kRedRgb);
    img.fillAmount = 0.5f;
    s.Capture();
    // Half the fill, from the left, ends where the blue half begins.
    EXPECT_EQ(s.CountColour({0, 0, 255}), 0u);
    img.overrideSprite = kbtest::Square(kb::Color::Rgb(0x00ff00));
    // Filled again so that the whole override can be counted. It is square, so keeping its aspect
    // still covers 100 × 100 pixels.
    img.fillAmount = 1;
    s.Capture();
    EXPECT_EQ(s.CountColour(kRedRgb), 0u);
    EXPECT_NEAR(static_cast<double>(s.CountColour({0, 255, 0})), 10000.0, 250.0);
    EXPECT_EQ(img.ShownSprite(), img.overrideSprite);
}

TEST(Image, ColourTintsAndRoundedCornersCutTheCorners) {
    UiScene s;
    kb::Image& img =
        s.Box("panel", {0.5f, 0.5f}, {0, 0}, {400, 400}, kb::Color::Rgb(0x00ff00, 0.5f));
    s.Capture();
    // Half-opaque green over black gives about 128; the tolerance covers rounding.
    EXPECT_TRUE(kbtest::Near(s.Pixel(240, 135), {0, 128, 0}, 3));
    img.color = kRed;
    // A radius of 100 units is 25 pixels, so the top-left arc is centred on (215, 110). The pixel
    // at (191, 86) is some 33 pixels from there and is cut off.
    img.cornerRadius = 100;
    s.Capture();
    EXPECT_EQ(s.Pixel(240, 135), kRedRgb);
    EXPECT_EQ(s.Pixel(191, 86), kBlack) << "the corner is round";
    EXPECT_EQ(s.Pixel(240, 86), kRedRgb) << "the edge is not";
}

}  // namespace
