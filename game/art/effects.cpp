// Short-lived effects, props and scenery.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "game/art/art.hpp"
#include "game/art/kit.hpp"
#include "game/art/palette.hpp"
#include "game/data/world_count.hpp"

namespace kickback::art {

using kb::Color;
using kb::Vec2;
using namespace palette;

namespace {

// Flames and rings are light itself: no ink outline, bright core over a hot rim.
kb::Sprite BulletFlash() {
    // Layers go in from the back forwards. The second star is turned 22.5 degrees, half the 45
    // between neighbours of eight points, so its points show in the gaps of the first.
    Builder b;
    b.Detail(Scale(Star({0, 0}, 0.34f, 0.14f, 8, 0), {1.0f, 0.8f}), WithAlpha(kOrange, 0.9f));
    b.Detail(Scale(Star({0, 0}, 0.26f, 0.1f, 8, 22.5f), {0.9f, 0.7f}), kYellow);
    b.Detail({{0.0f, -0.07f}, {-0.6f, 0.0f}, {0.0f, 0.07f}}, kYellow);
    b.Detail({{0.0f, -0.035f}, {-0.42f, 0.0f}, {0.0f, 0.035f}}, kWhite);
    b.Detail(Circle({-0.04f, 0}, 0.08f, 14), kWhite);
    // Until here the stars sit round the origin. The shift carries the tongue's tip from x -0.6 to
    // -0.8 and leaves the back of the star 0.14 behind the muzzle, so the flash overlaps the
    // barrel.
    b.TranslateAll({-0.2f, 0});
    return b.Build("Muzzle flash");
}

kb::Sprite ShotgunBlast() {
    Builder b;
    b.Detail({{0.0f, -0.1f},
              {-0.5f, -0.3f},
              {-0.42f, -0.14f},
              {-0.78f, -0.1f},
              {-0.6f, 0.0f},
              {-0.78f, 0.1f},
              {-0.42f, 0.14f},
              {-0.5f, 0.3f},
              {0.0f, 0.1f}},
             WithAlpha(kOrange, 0.92f));
    b.Detail({{0.0f, -0.07f},
              {-0.36f, -0.18f},
              {-0.32f, -0.08f},
              {-0.56f, 0.0f},
              {-0.32f, 0.08f},
              {-0.36f, 0.18f},
              {0.0f, 0.07f}},
             kYellow);
    b.Detail(Ellipse({-0.1f, 0}, 0.14f, 0.07f, 16), kWhite);
    const Vec2 pellets[] = {{-0.86f, 0.2f}, {-0.94f, -0.04f}, {-0.8f, -0.24f}, {-0.68f, 0.3f}};
    for (Vec2 p : pellets)
        b.Detail(Circle(p, 0.025f, 8), kYellow);
    return b.Build("Shotgun blast");
}

kb::Sprite RocketFlame() {
    Builder b;
    const Color smoke = Color::Rgb(0xd9d4cc, 0.85f);
    b.Detail(Circle({-0.52f, 0.16f}, 0.16f, 18), smoke);
    b.Detail(Circle({-0.66f, -0.06f}, 0.19f, 18), smoke);
    b.Detail(Circle({-0.4f, -0.16f}, 0.13f, 16), smoke);
    b.Detail(Scale(Star({-0.2f, 0}, 0.32f, 0.18f, 9, 0), {1.2f, 1.0f}, {-0.2f, 0}),
             WithAlpha(kOrange, 0.95f));
    b.Detail(Circle({-0.18f, 0}, 0.17f, 18), kYellow);
    b.Detail(Circle({-0.12f, 0}, 0.08f, 14), kWhite);
    return b.Build("Rocket flame");
}

kb::Sprite PlasmaRing() {
    Builder b;
    // Rings seen from the side: squashed in x, like a shock wave leaving the emitter.
    b.Detail(Scale(Ring({-0.3f, 0}, 0.32f, 0.24f, 32), {0.35f, 1}, {-0.3f, 0}),
             WithAlpha(kCyan, 0.55f));
    // Each ring is squashed about its own centre. Squashed about the origin, the first would slide
    // from x -0.3 to -0.105 and the rings would close up.
    b.Detail(Scale(Ring({-0.14f, 0}, 0.22f, 0.15f, 28), {0.4f, 1}, {-0.14f, 0}),
             WithAlpha(kCyan, 0.85f));
    b.Detail(Ellipse({-0.2f, 0}, 0.24f, 0.05f, 18), WithAlpha(kWhite, 0.9f));
    b.Detail(Circle({-0.05f, 0}, 0.07f, 14), kWhite);
    return b.Build("Plasma ring");
}

// Colour goes by index modulo 6 and shape by index modulo 3, so pieces 0 and 3 are both strips,
// one red and one green. The index must not be negative, as it reads the array unwrapped;
// Confetti() passes 0 to 5 and wraps the caller's number later.
Builder ConfettiPiece(int index) {
    static constexpr std::array<Color, 6> colors = {Color::Rgb(0xff4d6d), Color::Rgb(0xffd23f),
                                                    Color::Rgb(0x3ec1ff), Color::Rgb(0x5ad14a),
                                                    Color::Rgb(0xb266ff), Color::Rgb(0xff8c1a)};
    const Color c = colors[index % colors.size()];
    Builder b;
    switch (index % 3) {
        case 0:
            b.Detail(Rect(-0.08f, -0.04f, 0.08f, 0.04f), c);
            b.Detail(Rect(-0.08f, 0.01f, 0.08f, 0.04f), Shade(c, 1.3f));
            break;
        case 1:
            b.Detail({{-0.07f, -0.06f}, {0.08f, -0.05f}, {0.0f, 0.08f}}, c);
            b.Detail({{-0.02f, 0.0f}, {0.04f, -0.01f}, {0.0f, 0.06f}}, Shade(c, 1.3f));
            break;
        default:
            b.Detail(Stroke(Curve({-0.09f, -0.02f}, {0.0f, 0.1f}, {0.09f, -0.02f}, 6), 0.05f), c);
            break;
    }
    return b;
}

// Hands back the unbuilt Builder because AmmoBox() builds it whole while AmmoBoxHalf() takes its
// shapes and cuts them. A change here shows in both, so the halves keep matching the box.
Builder AmmoBoxBuilder() {
    Builder b(0.05f, kInk);
    const Color green = Color::Rgb(0x62733a), greenDark = Color::Rgb(0x46542a);
    const Color greenLight = Color::Rgb(0x839a4e);
    b.Part(RoundRect(-0.6f, -0.46f, 0.6f, 0.38f, 0.05f), green);
    b.Detail(Rect(-0.56f, -0.42f, 0.56f, -0.34f), greenDark);
    // Lid with its lip, and handles on the sides.
    b.Part(RoundRect(-0.64f, 0.3f, 0.64f, 0.48f, 0.04f), greenLight);
    b.Detail(Rect(-0.6f, 0.41f, 0.6f, 0.45f), Shade(greenLight, 1.25f));
    b.Part(RoundRect(-0.2f, 0.26f, 0.2f, 0.36f, 0.02f), kSteelLight);  // latch
    // Steel corner caps.
    for (float sx : {-1.0f, 1.0f}) {
        b.Part(Rect(sx * 0.6f, -0.46f, sx * 0.48f, -0.3f), kSteelLight);
        b.Part(Rect(sx * 0.64f, 0.3f, sx * 0.52f, 0.48f), kSteelLight);
    }
    // Yellow stencil plate with three cartridges.
    b.Part(RoundRect(-0.34f, -0.26f, 0.34f, 0.2f, 0.04f), kYellow, greenDark);
    for (int i = 0; i < 3; ++i) {
        const float x = -0.18f + i * 0.18f;
        b.Detail(Rect(x - 0.055f, -0.2f, x + 0.055f, 0.0f), kInk);
        b.Detail(Curve({x - 0.055f, 0.0f}, {x, 0.2f}, {x + 0.055f, 0.0f}, 6), kInk);
        b.Detail(Rect(x - 0.07f, -0.22f, x + 0.07f, -0.17f), kInk);
    }
    return b;
}

}  // namespace

// The first call builds all four flashes, whichever is asked for. The array follows the order of
// FlashStyle, so a new or moved style needs the same change here and in the clamp. A value past
// the end, such as 7, gives the plasma ring.
kb::Sprite MuzzleFlash(FlashStyle style) {
    static const std::array<kb::Sprite, 4> flashes = {BulletFlash(), ShotgunBlast(), RocketFlame(),
                                                      PlasmaRing()};
    const int i = std::clamp(static_cast<int>(style), 0, 3);
    return flashes[i];
}

kb::Sprite ShellCasing() {
    static const kb::Sprite sprite = [] {
        Builder b(0.02f, Color::Rgb(0x6b4a12));
        b.Part(RoundRect(-0.1f, -0.035f, 0.07f, 0.035f, 0.012f), kBrass);
        b.Part(Rect(0.065f, -0.042f, 0.1f, 0.042f), kBrassDark);
        b.Detail(Rect(-0.09f, 0.008f, 0.06f, 0.022f), kBrassLight);
        return b.Build("Shell casing");
    }();
    return sprite;
}

kb::Sprite ShotgunShell() {
    static const kb::Sprite sprite = [] {
        Builder b(0.022f, Color::Rgb(0x5a1410));
        b.Part(RoundRect(-0.15f, -0.05f, 0.06f, 0.05f, 0.015f), kRed);
        b.Detail(Rect(-0.14f, 0.012f, 0.05f, 0.03f), Color::Rgb(0xff7a70));
        b.Detail(Rect(-0.14f, -0.05f, 0.05f, -0.03f), kRedDark);
        b.Part(Rect(0.05f, -0.055f, 0.13f, 0.055f), kBrass);
        b.Part(Rect(0.12f, -0.062f, 0.15f, 0.062f), kBrassDark);
        b.Detail(Rect(0.06f, 0.01f, 0.12f, 0.03f), kBrassLight);
        return b.Build("Shotgun shell");
    }();
    return sprite;
}

// The array in Confetti() and its filling loop write the same 6 on their own. A larger count here
// alone would let the wrapped index run past the array.
int ConfettiCount() {
    return 6;
}

kb::Sprite Confetti(int index) {
    static const std::array<kb::Sprite, 6> pieces = [] {
        std::array<kb::Sprite, 6> out;
        for (int i = 0; i < 6; ++i)
            out[i] = ConfettiPiece(i).Build("Confetti " + std::to_string(i));
        return out;
    }();
    const int n = ConfettiCount();
    // In C++ the remainder keeps the sign of the left operand, so -1 % 6 is -1; adding n and
    // taking the remainder again gives 5. An index of 8 gives 2.
    return pieces[((index % n) + n) % n];
}

kb::Sprite GroundExplosion() {
    static const kb::Sprite sprite = [] {
        Builder b;
        // Eleven points stand about 32.7 degrees apart, so turning the second star 16 degrees from
        // the first puts its points over the first one's notches.
        b.Detail(Star({0, 0}, 0.95f, 0.55f, 11, 90), Color::Rgb(0xe8413c));
        b.Detail(Star({0, 0}, 0.78f, 0.45f, 11, 106), kOrange);
        b.Detail(Star({0, 0}, 0.56f, 0.34f, 9, 80), kYellow);
        b.Detail(Circle({0, 0}, 0.26f, 20), Color::Rgb(0xfff6d0));
        // Flying debris chunks around the burst.
        const Vec2 bits[] = {{-1.0f, 0.5f}, {1.05f, 0.35f}, {0.3f, 1.05f}, {-0.55f, 0.95f}};
        for (Vec2 p : bits)
            b.Detail(
                RotateAbout(Rect(p.x - 0.06f, p.y - 0.04f, p.x + 0.06f, p.y + 0.04f), p.x * 40, p),
                kOrange);
        return b.Build("Ground explosion");
    }();
    return sprite;
}

kb::Sprite DustPuff() {
    static const kb::Sprite sprite = [] {
        Builder b;
        const Color shade = Color::Rgb(0xcfcac2), light = Color::Rgb(0xf7f5f0);
        // The shaded discs all go in before the light ones, or one disc's shade would cut across
        // its neighbour's light. Each light disc is 0.03 smaller and 0.03 higher, so the tops meet
        // and a rim shows below: the first pair ends at y -0.24 and -0.18.
        b.Detail(Circle({-0.16f, -0.06f}, 0.18f, 18), shade);
        b.Detail(Circle({0.14f, -0.08f}, 0.2f, 18), shade);
        b.Detail(Circle({0.0f, 0.06f}, 0.22f, 20), shade);
        b.Detail(Circle({-0.16f, -0.03f}, 0.15f, 18), light);
        b.Detail(Circle({0.14f, -0.05f}, 0.17f, 18), light);
        b.Detail(Circle({0.0f, 0.09f}, 0.19f, 20), light);
        b.Detail(Circle({-0.05f, 0.15f}, 0.07f, 12), kWhite);
        return b.Build("Dust puff");
    }();
    return sprite;
}

kb::Sprite AmmoBox() {
    static const kb::Sprite sprite = AmmoBoxBuilder().Build("Ammo box");
    return sprite;
}

kb::Sprite AmmoBoxHalf(int side) {
    // Both halves are cut from one list of shapes and keep the whole box's coordinates, so drawn
    // at the same place they stand together as the box.
    static const std::array<kb::Sprite, 2> halves = [] {
        std::array<kb::Sprite, 2> out;
        const auto shapes = AmmoBoxBuilder().Shapes();
        // A splintered break line: straight cut plus teeth in the box's green poking past it.
        const Color green = Color::Rgb(0x62733a);
        for (int s = 0; s < 2; ++s) {
            // The direction the break faces: 1 for the left half, broken on its right side, and -1
            // for the right half. The cut lies 0.04 past the middle that way, so the halves
            // overlap by 0.08.
            const float sign = s == 0 ? 1.0f : -1.0f;
            const float cut = 0.04f * sign;
            std::vector<kb::VectorShape> half;
            for (const kb::VectorShape& shape : shapes) {
                // With normal and cut both multiplied by sign, the limit is 0.04 along the normal
                // for either half: x up to 0.04 on the left, x from -0.04 on the right.
                Poly clipped = ClipHalfPlane(shape.points, {sign, 0}, cut * sign);
                if (!clipped.empty()) half.push_back({std::move(clipped), shape.color});
            }
            for (int t = 0; t < 5; ++t) {
                const float y0 = -0.42f + t * 0.17f, y1 = y0 + 0.14f;
                const float tip = cut + sign * (t % 2 == 0 ? 0.12f : 0.07f);
                // The right half's teeth point the other way, so their points are listed in
                // reverse; both kinds then run counter-clockwise.
                const Poly tooth = sign > 0 ? Poly{{cut, y0}, {tip, (y0 + y1) * 0.5f}, {cut, y1}}
                                            : Poly{{cut, y1}, {tip, (y0 + y1) * 0.5f}, {cut, y0}};
                // The ink tooth is the same shape grown by 0.04. It has to go in before the green
                // one, or it would hide it.
                half.push_back({Offset(tooth, 0.04f), kInk});
                half.push_back({tooth, green});
            }
            out[s] = kb::MakeSprite(s == 0 ? "Ammo box left half" : "Ammo box right half",
                                    std::move(half));
        }
        return out;
    }();
    return halves[std::clamp(side, 0, 1)];
}

kb::Sprite BestLine() {
    static const kb::Sprite sprite = [] {
        Builder b;
        for (float y = 0; y < 40.0f; y += 0.8f) {
            b.Detail(Rect(-0.06f, y, 0.06f, y + 0.5f), WithAlpha(kWhite, 0.9f));
        }
        return b.Build("Best line");
    }();
    return sprite;
}

// Brighter than the meadow's leaves, which the marks often cross.
constexpr kb::Color kThrowGreen = kb::Color::Rgb(0x9dff5c);

kb::Sprite ThrowMark() {
    static const kb::Sprite sprite = [] {
        Builder b(0.03f, kInk);
        // The last point lies at x 0.02, ahead of the back corners at -0.14, and makes the
        // chevron's notch; without it the back would be a straight edge.
        b.Part({{-0.14f, -0.15f},
                {-0.02f, -0.15f},
                {0.14f, 0.0f},
                {-0.02f, 0.15f},
                {-0.14f, 0.15f},
                {0.02f, 0.0f}},
               kThrowGreen);
        return b.Build("Throw mark");
    }();
    return sprite;
}

kb::Sprite ThrowMiss() {
    static const kb::Sprite sprite = [] {
        Builder b(0.03f, kInk);
        for (float turn : {45.0f, -45.0f})
            b.Part(RotateAbout(Rect(-0.15f, -0.04f, 0.15f, 0.04f), turn), kRed);
        return b.Build("Throw miss");
    }();
    return sprite;
}

kb::Sprite ThrowArrow(bool forward) {
    static const std::array<kb::Sprite, 2> sprites = [] {
        std::array<kb::Sprite, 2> out;
        // f is the index that the return line picks, 0 for back and 1 for forwards. The two differ
        // only in colour and name: both point along +x, so asking for the backward arrow does not
        // turn it round.
        for (int f = 0; f < 2; ++f) {
            Builder b(0.03f, kInk);
            b.Part({{0.0f, -0.05f},
                    {0.34f, -0.05f},
                    {0.34f, -0.17f},
                    {0.6f, 0.0f},
                    {0.34f, 0.17f},
                    {0.34f, 0.05f},
                    {0.0f, 0.05f}},
                   f ? kThrowGreen : kRed);
            out[static_cast<size_t>(f)] = b.Build(f ? "Throw arrow forwards" : "Throw arrow back");
        }
        return out;
    }();
    return sprites[forward ? 1 : 0];
}

kb::Sprite Pennant() {
    static const kb::Sprite sprite = [] {
        Builder b(0.04f, kInk);
        b.Part(Ellipse({0, 0.02f}, 0.2f, 0.06f, 16), kSteelLight);
        b.Part(Rect(-0.035f, 0.0f, 0.035f, 2.0f), kSilverLight);
        b.Detail(Rect(0.0f, 0.0f, 0.035f, 2.0f), kSilver);
        // The flag starts at x 0.035, the pole's right edge. The darker piece below repeats its
        // tip and lower edge, so a change to those points has to be made in both lists.
        const Poly flag{
            {0.035f, 1.95f}, {0.5f, 1.82f}, {0.95f, 1.72f}, {0.5f, 1.6f}, {0.035f, 1.45f}};
        b.Part(flag, kRed);
        b.Detail({{0.035f, 1.62f}, {0.5f, 1.68f}, {0.95f, 1.72f}, {0.5f, 1.6f}, {0.035f, 1.45f}},
                 kRedDark);
        b.Detail(Star({0.3f, 1.72f}, 0.1f, 0.045f, 5), kYellow);
        b.Part(Circle({0, 2.04f}, 0.07f, 14), kGold);
        return b.Build("Pennant");
    }();
    return sprite;
}

kb::Sprite WindStreak() {
    static const kb::Sprite sprite = [] {
        Builder b;
        b.Detail({{-1.5f, 0.0f}, {0.0f, -0.07f}, {1.5f, 0.0f}, {0.0f, 0.07f}},
                 WithAlpha(kWhite, 0.75f));
        b.Detail({{-0.6f, -0.26f}, {0.3f, -0.31f}, {1.1f, -0.26f}, {0.3f, -0.21f}},
                 WithAlpha(kWhite, 0.55f));
        b.Detail({{-1.1f, 0.26f}, {-0.3f, 0.22f}, {0.5f, 0.26f}, {-0.3f, 0.3f}},
                 WithAlpha(kWhite, 0.45f));
        return b.Build("Wind streak");
    }();
    return sprite;
}

kb::Sprite Cloud() {
    static const kb::Sprite sprite = [] {
        Builder b;
        const Color shade = Color::Rgb(0xd6e6f5), white = kWhite;
        struct Puff {
            Vec2 c;
            float r;
        };
        const Puff puffs[] = {{{-1.0f, -0.2f}, 0.5f},
                              {{-0.35f, 0.15f}, 0.7f},
                              {{0.45f, 0.05f}, 0.6f},
                              {{1.1f, -0.25f}, 0.45f}};
        // Grey goes in first for the whole cloud, then white 0.08 higher at 92 percent of the
        // size. The first puff's grey ends at y -0.7 and its white at -0.58, which leaves a shaded
        // underside. The rounded bars fill the dips between the puffs.
        for (const Puff& p : puffs)
            b.Detail(Circle(p.c, p.r, 28), shade);
        b.Detail(RoundRect(-1.5f, -0.7f, 1.55f, -0.2f, 0.25f), shade);
        for (const Puff& p : puffs)
            b.Detail(Circle(p.c + Vec2{0, 0.08f}, p.r * 0.92f, 28), white);
        b.Detail(RoundRect(-1.4f, -0.5f, 1.45f, -0.1f, 0.2f), white);
        return b.Build("Cloud");
    }();
    return sprite;
}

kb::Sprite Sun() {
    static const kb::Sprite sprite = [] {
        Builder b;
        const Color glow = Color::Rgb(0xfff2a8);
        // The translucent discs overlap, so the glow grows in steps towards the centre. With
        // ordinary blending the cover is 0.1 near the rim, about 0.26 inside radius 1.6 and about
        // 0.48 inside 1.25, so raising one alpha brightens the halo within that disc too.
        b.Detail(Circle({0, 0}, 2.0f, 48), WithAlpha(glow, 0.1f));
        b.Detail(Circle({0, 0}, 1.6f, 48), WithAlpha(glow, 0.18f));
        b.Detail(Circle({0, 0}, 1.25f, 40), WithAlpha(glow, 0.3f));
        b.Detail(Circle({0, 0}, 1.0f, 40), Color::Rgb(0xffe77a));
        b.Detail(Circle({0.05f, 0.05f}, 0.82f, 36), Color::Rgb(0xfff6c4));
        return b.Build("Sun");
    }();
    return sprite;
}

namespace {
// A vertical gradient of flat bands, at least `count` of them and as many more as it takes for
// no step to show.
kb::Sprite Bands(std::string name, Color top, Color bottom, int count) {
    Builder b;
    count = GradientSteps(top, bottom, count);
    for (int i = 0; i < count; ++i) {
        // One band's top and the next one's bottom come from the same division, so their edges
        // meet exactly. The colour is taken at the band's middle: with 10 bands the lowest is 5
        // percent of the way up the gradient and the highest 95, so neither end colour appears
        // pure.
        const float y0 = -0.5f + static_cast<float>(i) / count;
        const float y1 = -0.5f + static_cast<float>(i + 1) / count;
        b.Detail(Rect(-0.5f, y0, 0.5f, y1), Color::Lerp(bottom, top, (i + 0.5f) / count));
    }
    return b.Build(std::move(name));
}
}  // namespace

kb::Sprite BlueSky() {
    static const kb::Sprite sprite =
        Bands("Blue sky", Color::Rgb(0x2f8fff), Color::Rgb(0x9fd8ff), 10);
    return sprite;
}

namespace {

// Bands, then `count` four-pointed stars scattered over the upper part (a fixed scatter, so the
// same sky every run). The sprite is stretched twice as wide as it is tall, so each star is
// drawn twice as tall as wide to come out even.
kb::Sprite StarrySky(std::string name, Color top, Color bottom, int count, Color star) {
    Builder b;
    const int kBands = GradientSteps(top, bottom, 12);
    for (int i = 0; i < kBands; ++i) {
        const float y0 = -0.5f + static_cast<float>(i) / kBands;
        const float y1 = -0.5f + static_cast<float>(i + 1) / kBands;
        b.Detail(Rect(-0.5f, y0, 0.5f, y1), Color::Lerp(bottom, top, (i + 0.5f) / kBands));
    }
    // The start must not be 0: shifts and xors of 0 give 0 for good, and the stars would all fall
    // on one spot.
    uint32_t state = 0x9e3779b9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits over 2 to the 24th give a value from 0 up to but not including 1. A
        // float holds 24 bits exactly, so nothing rounds up to 1.
        return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0x1000000);
    };
    for (int i = 0; i < count; ++i) {
        // Each star takes four draws, in separate statements so that their order is fixed. One
        // more, one fewer or a swap would change the whole scatter. The height runs from -0.3 to
        // just under 0.48, which keeps star centres out of the lowest fifth.
        const float x = next() - 0.5f;
        const float y = -0.3f + 0.78f * next();
        const float rx = (0.0004f + 0.0006f * next());
        // Drawn 160 by 80, the largest star has a half width of 0.001 * 160 and a half height of
        // 0.002 * 80, both 0.16.
        const float ry = rx * 2;
        Color c = star;
        c.a *= 0.55f + 0.45f * next();
        b.Detail({{x - rx, y}, {x, y - ry}, {x + rx, y}, {x, y + ry}}, c);
    }
    return b.Build(std::move(name));
}

}  // namespace

kb::Sprite HighSky(int world) {
    static const auto skies = [] {
        const Color white = Color::Rgb(0xffffff);
        // An entry's place is its world number less one, and the first is the BlueSky() sprite
        // itself. A star count of 0 leaves the gradient alone.
        return std::to_array<kb::Sprite>({
            BlueSky(),
            StarrySky("High sky 2", Color::Rgb(0x2f78d8), Color::Rgb(0xffdca8), 0, white),
            StarrySky("High sky 3", Color::Rgb(0x3f7fd0), Color::Rgb(0xe4f4ff), 0, white),
            StarrySky("High sky 4", Color::Rgb(0x3a68b0), Color::Rgb(0xffc8a0), 0, white),
            StarrySky("High sky 5", Color::Rgb(0x1a0a16), Color::Rgb(0x7a2a24), 60,
                      Color::Rgb(0xff9a4a)),  // embers in the smoke over the volcano
            StarrySky("High sky 6", Color::Rgb(0x365f56), Color::Rgb(0xc4dcc0), 0, white),
            StarrySky("High sky 7", Color::Rgb(0x02040f), Color::Rgb(0x1c2650), 160, white),
            StarrySky("High sky 8", Color::Rgb(0xa868d8), Color::Rgb(0xffd4ee), 50,
                      Color::Rgb(0xfff4fb)),  // sugar sparkles
            StarrySky("High sky 9", Color::Rgb(0x0c0322), Color::Rgb(0x4a1f7a), 140,
                      Color::Rgb(0x9ff8ff)),
        });
    }();
    // to_array takes its size from the list, so a world added without a sky stops the build here
    // instead of reading past the end.
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(skies)>> == kWorldCount);
    return skies[static_cast<size_t>(std::clamp(world, 1, kWorldCount) - 1)];
}

kb::Sprite Background() {
    static const kb::Sprite sprite =
        Bands("Background", Color::Rgb(0xffffff), Color::Rgb(0xbfbfbf), 12);
    return sprite;
}

float OffScreenMarkerPictureRadius() {
    return 0.34f;
}

kb::Sprite OffScreenMarker() {
    static const kb::Sprite sprite = [] {
        Builder b(0.05f, kInk);
        b.Under(Translate(Circle({0, 0}, 0.5f, 36), {0, -0.05f}), kShadow);
        b.Part(Join({Circle({0, 0}, 0.45f, 36)}), kWhite);
        b.Part({{-0.16f, 0.38f}, {0.16f, 0.38f}, {0.0f, 0.66f}}, kWhite);
        // The arrow's base corners lie about 0.41 from the centre, inside the 0.45 disc, so its
        // outline crosses the white. Laying the disc down again without an outline covers that
        // part and joins arrow and bubble.
        b.Detail(Circle({0, 0}, 0.45f, 36), kWhite);
        b.Detail(Circle({0, 0}, OffScreenMarkerPictureRadius() + 0.03f, 32), kGold);
        b.Detail(Circle({0, 0}, OffScreenMarkerPictureRadius(), 32), Color::Rgb(0x9fd8ff));
        return b.Build("Off-screen marker");
    }();
    return sprite;
}

}  // namespace kickback::art
