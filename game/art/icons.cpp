// Interface icons: white glyphs (tinted by buttons) unless the thing has a colour of its own
// (coins, bullets, stars, the lock, the upgrade arrow). Each sits in [-0.5, 0.5]^2.
// Drawing only: the menus' icons; no body or collider is made from them. The C library's maths may
// be used (scripts/check-maths).
#include <algorithm>
#include <array>
#include <cmath>

#include "game/art/art.hpp"
#include "game/art/glyph.hpp"
#include "game/art/kit.hpp"
#include "game/art/palette.hpp"

namespace kickback::art {

using kb::Color;
using kb::Vec2;
using namespace palette;

namespace {

// Coloured icons get a bold ink outline instead.
Builder Inked() {
    // Starts a new, empty builder on each call. Glyphs use an outline of zero width and rely on
    // their drop shadow instead.
    return Builder(0.045f, kInk);
}

Poly SpeakerBody() {
    // Shared by the on and off icons so that the speaker stays put when a button switches between
    // them. The cone's mouth is at x = 0.04, the centre of the sound waves.
    return {{-0.42f, -0.14f}, {-0.22f, -0.14f}, {0.04f, -0.38f},
            {0.04f, 0.38f},   {-0.22f, 0.14f},  {-0.42f, 0.14f}};
}

Poly Slash() {
    return Stroke({{-0.4f, -0.4f}, {0.4f, 0.4f}}, 0.1f);
}

Glyph Note() {
    Glyph g;
    const float tilt = -20;
    // Each note head turns about its own centre, so it tilts without leaving its stem. Both stems
    // end inside the slanted beam added last: the left one stops at 0.32, where the beam covers
    // 0.22 to 0.34, and the right one at 0.42, where it covers 0.32 to 0.44.
    g.Add(RotateAbout(Ellipse({-0.22f, -0.26f}, 0.13f, 0.09f, 18), tilt, {-0.22f, -0.26f}));
    g.Add(RotateAbout(Ellipse({0.22f, -0.16f}, 0.13f, 0.09f, 18), tilt, {0.22f, -0.16f}));
    g.Add(Rect(-0.14f, -0.26f, -0.07f, 0.32f));
    g.Add(Rect(0.3f, -0.16f, 0.37f, 0.42f));
    g.Add({{-0.14f, 0.22f}, {0.37f, 0.32f}, {0.37f, 0.44f}, {-0.14f, 0.34f}});
    return g;
}

}  // namespace

kb::Sprite IconCoin() {
    // The drawing runs on the first call only, and later calls return the same stored sprite. The
    // other icons work the same way.
    static const kb::Sprite sprite = [] {
        Builder b = Inked();
        b.Part(Circle({0, 0}, 0.44f, 40), kGoldDark);
        // Raising the face by 0.03 inside a rim 0.03 larger makes their top edges meet at 0.44 and
        // leaves 0.06 of dark rim at the bottom, which reads as the coin's thickness.
        b.Detail(Circle({0, 0.03f}, 0.41f, 40), kGold);
        b.Detail(Circle({0, 0.03f}, 0.31f, 36), kGoldDark);
        // Smaller and 0.02 lower than the dark disc beneath it, so the two meet at the bottom, at
        // -0.28, and 0.04 of shade shows at the top. That makes the middle look pressed in.
        b.Detail(Circle({0, 0.01f}, 0.29f, 36), kGold);
        b.Detail(Star({0, 0.02f}, 0.2f, 0.09f, 5), kGoldLight);
        b.Detail(ArcBand({0, 0.03f}, 0.38f, 0.33f, 110, 170, 8), kGoldLight);
        return b.Build("Coin icon");
    }();
    return sprite;
}

kb::Sprite IconBullet() {
    static const kb::Sprite sprite = [] {
        Builder b = Inked();
        const Color copper = Color::Rgb(0xd9733a);
        Poly tip = Curve({0.14f, 0.06f}, {0.14f, 0.44f}, {0.0f, 0.46f}, 6);
        const Poly left = Curve({0.0f, 0.46f}, {-0.14f, 0.44f}, {-0.14f, 0.06f}, 6);
        // The left curve starts at (0, 0.46), where the right one ends, so its first point is
        // skipped to keep the tip from being listed twice.
        tip.insert(tip.end(), left.begin() + 1, left.end());
        b.Part(tip, copper);
        b.Detail(Stroke(Curve({-0.07f, 0.1f}, {-0.07f, 0.34f}, {-0.01f, 0.4f}, 4), 0.04f),
                 Color::Rgb(0xf5a06a));
        // Reaches 0.02 above the base of the tip to cover the seam; the rim below overlaps the
        // case by 0.01 in the same way.
        b.Part(Rect(-0.14f, -0.38f, 0.14f, 0.08f), kBrass);
        b.Detail(Rect(-0.1f, -0.36f, -0.05f, 0.06f), kBrassLight);
        b.Part(Rect(-0.17f, -0.46f, 0.17f, -0.37f), kBrassDark);
        return b.Build("Bullet icon");
    }();
    return sprite;
}

kb::Sprite IconLock() {
    static const kb::Sprite sprite = [] {
        Builder b = Inked();
        b.Part(Join({ArcBand({0, 0.08f}, 0.27f, 0.16f, 0, 180, 14)}), kSilver);
        b.Part(Rect(-0.27f, -0.02f, -0.16f, 0.08f), kSilver);
        b.Part(Rect(0.16f, -0.02f, 0.27f, 0.08f), kSilver);
        // Drawn after the shackle and its legs. The legs go down to -0.02 and the body's top is at
        // 0.06, so their lower ends are hidden and seem to go into the lock.
        b.Part(RoundRect(-0.38f, -0.46f, 0.38f, 0.06f, 0.07f), kGold);
        b.Detail(RoundRect(-0.34f, -0.02f, 0.34f, 0.03f, 0.02f), kGoldLight);
        b.Detail(Rect(-0.38f, -0.46f, 0.38f, -0.38f), kGoldDark);
        b.Detail(Circle({0, -0.16f}, 0.07f, 14), kInk);
        b.Detail({{-0.035f, -0.18f}, {0.035f, -0.18f}, {0.05f, -0.34f}, {-0.05f, -0.34f}}, kInk);
        return b.Build("Lock icon");
    }();
    return sprite;
}

kb::Sprite IconGear() {
    static const kb::Sprite sprite = [] {
        Poly outer;
        const int teeth = 8;
        for (int i = 0; i < teeth; ++i) {
            // Each tooth: flat top at the outer radius, valleys at the inner one.
            const float base = 360.0f * i / teeth;
            // Teeth stand 45 degrees apart, each taking 32 degrees at its foot and 18 at its top,
            // which leaves 13 degrees of valley before the next. Tooth 0 has its corners at -16,
            // -9, 9 and 16 degrees.
            const float angles[4] = {base - 16, base - 9, base + 9, base + 16};
            const float radii[4] = {0.33f, 0.46f, 0.46f, 0.33f};
            for (int k = 0; k < 4; ++k) {
                const float a = angles[k] * kb::kDegToRad;
                outer.push_back({radii[k] * std::cos(a), radii[k] * std::sin(a)});
            }
        }
        // Start the outer loop at the valley facing the hole's first point (angle 0).
        Poly rotated(outer.begin() + 2, outer.end());
        // Moving the first two points to the end keeps the order round the loop, so the shape is
        // unchanged and only its starting point differs: it now begins at tooth 0's outer corner
        // at 9 degrees.
        rotated.insert(rotated.end(), outer.begin(), outer.begin() + 2);
        Glyph g;
        g.Add(Keyhole(rotated, Circle({0, 0}, 0.15f, 24)));
        return g.b.Build("Gear icon");
    }();
    return sprite;
}

kb::Sprite IconSpeakerOn() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add(SpeakerBody());
        // Both waves are centred on the cone's mouth, so they spread from it with an even gap; the
        // larger one has more segments to stay as smooth.
        g.Add(ArcBand({0.04f, 0}, 0.22f, 0.14f, -50, 50, 10));
        g.Add(ArcBand({0.04f, 0}, 0.4f, 0.32f, -50, 50, 12));
        return g.b.Build("Speaker on icon");
    }();
    return sprite;
}

kb::Sprite IconSpeakerOff() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add(SpeakerBody());
        g.Add(Stroke({{0.14f, -0.14f}, {0.42f, 0.14f}}, 0.08f));
        g.Add(Stroke({{0.14f, 0.14f}, {0.42f, -0.14f}}, 0.08f));
        return g.b.Build("Speaker off icon");
    }();
    return sprite;
}

kb::Sprite IconMusicOn() {
    static const kb::Sprite sprite = Note().b.Build("Music on icon");
    return sprite;
}

kb::Sprite IconMusicOff() {
    static const kb::Sprite sprite = [] {
        Glyph g = Note();
        // Added last so that the red bar crosses the whole note. The note is a fresh copy, so the
        // icon for music on is not affected.
        g.Add(Slash(), kRed);
        return g.b.Build("Music off icon");
    }();
    return sprite;
}

kb::Sprite IconVibration() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        // The screen is a hole, so the button's own colour shows through it.
        g.Add(Keyhole(RoundRect(-0.19f, -0.42f, 0.19f, 0.42f, 0.06f),
                      Rect(-0.13f, -0.28f, 0.13f, 0.32f)));
        g.Add(Circle({0, -0.35f}, 0.035f, 10));
        for (float s : {-1.0f, 1.0f}) {
            // The sign s mirrors one zigzag to both sides. Its inner bends at 0.26 stay clear of
            // the phone's edge at 0.19.
            g.Add(Stroke({{s * 0.26f, -0.24f},
                          {s * 0.34f, -0.12f},
                          {s * 0.26f, 0.0f},
                          {s * 0.34f, 0.12f},
                          {s * 0.26f, 0.24f}},
                         0.06f));
        }
        return g.b.Build("Vibration icon");
    }();
    return sprite;
}

kb::Sprite IconVideo() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add(RoundRect(-0.46f, -0.32f, 0.46f, 0.32f, 0.1f));
        // Laid straight on the white panel: a shadow added with it would go beneath everything and
        // be hidden by the panel.
        g.Over({{-0.12f, -0.17f}, {0.2f, 0.0f}, {-0.12f, 0.17f}}, kRed);
        return g.b.Build("Video icon");
    }();
    return sprite;
}

kb::Sprite IconCart() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add(Stroke({{-0.46f, 0.3f}, {-0.32f, 0.3f}, {-0.22f, -0.14f}, {0.3f, -0.14f}}, 0.07f));
        g.Add({{-0.28f, 0.22f}, {0.44f, 0.22f}, {0.36f, -0.06f}, {-0.2f, -0.06f}});
        g.Add(Circle({-0.16f, -0.3f}, 0.08f, 16));
        g.Add(Circle({0.26f, -0.3f}, 0.08f, 16));
        return g.b.Build("Cart icon");
    }();
    return sprite;
}

kb::Sprite IconUpgrade() {
    static const kb::Sprite sprite = [] {
        Builder b = Inked();
        const Poly arrow{{-0.16f, -0.44f}, {0.16f, -0.44f}, {0.16f, 0.0f}, {0.38f, 0.0f},
                         {0.0f, 0.44f},    {-0.38f, 0.0f},  {-0.16f, 0.0f}};
        b.Part(arrow, kGreen);
        // Follows the arrow's left edge up the shaft and along the head to suggest light from the
        // left. The dark strip at the foot is drawn afterwards and covers its lowest part.
        b.Detail({{-0.16f, -0.44f},
                  {-0.06f, -0.44f},
                  {-0.06f, 0.08f},
                  {-0.22f, 0.08f},
                  {0.0f, 0.34f},
                  {-0.3f, 0.0f},
                  {-0.16f, 0.0f}},
                 Shade(kGreen, 1.3f));
        b.Detail({{0.16f, -0.44f}, {0.16f, -0.36f}, {-0.16f, -0.36f}, {-0.16f, -0.44f}},
                 kGreenDark);
        return b.Build("Upgrade icon");
    }();
    return sprite;
}

kb::Sprite IconStar() {
    static const kb::Sprite sprite = [] {
        Builder b = Inked();
        // The three stars share one centre and shrink inwards to form bands, so move them
        // together.
        b.Part(Star({0, -0.04f}, 0.42f, 0.2f, 5), kGold);
        b.Detail(Star({0, -0.04f}, 0.27f, 0.13f, 5), kGoldLight);
        b.Detail(Star({0, -0.04f}, 0.14f, 0.07f, 5), kGold);
        return b.Build("Star icon");
    }();
    return sprite;
}

kb::Sprite IconBack() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add({{-0.44f, 0.0f},
               {-0.04f, 0.38f},
               {-0.04f, 0.14f},
               {0.42f, 0.14f},
               {0.42f, -0.14f},
               {-0.04f, -0.14f},
               {-0.04f, -0.38f}});
        return g.b.Build("Back icon");
    }();
    return sprite;
}

kb::Sprite IconHome() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        // The doorway is a notch in the outline rather than a mark on top, so the button shows
        // through it.
        g.Add({{0.0f, 0.44f},
               {0.46f, 0.04f},
               {0.36f, 0.04f},
               {0.36f, -0.42f},
               {0.09f, -0.42f},
               {0.09f, -0.16f},
               {-0.09f, -0.16f},
               {-0.09f, -0.42f},
               {-0.36f, -0.42f},
               {-0.36f, 0.04f},
               {-0.46f, 0.04f}});
        g.Add(Rect(0.2f, 0.2f, 0.3f, 0.4f));  // chimney
        return g.b.Build("Home icon");
    }();
    return sprite;
}

kb::Sprite IconPause() {
    static const kb::Sprite sprite = [] {
        Glyph g;
        g.Add(RoundRect(-0.34f, -0.4f, -0.08f, 0.4f, 0.06f));
        g.Add(RoundRect(0.08f, -0.4f, 0.34f, 0.4f, 0.06f));
        return g.b.Build("Pause icon");
    }();
    return sprite;
}

kb::Sprite IconMedal(int tier) {
    static const std::array<kb::Sprite, 4> sprites = [] {
        std::array<kb::Sprite, 4> out;
        const kb::Color metal[4] = {kb::Color::Rgb(0x5b6475), kb::Color::Rgb(0xcd7f32), kSilver,
                                    kGold};
        const kb::Color shine[4] = {kb::Color::Rgb(0x737d90), kb::Color::Rgb(0xe9a86a),
                                    kSilverLight, kGoldLight};
        const char* names[4] = {"Medal slot", "Bronze medal", "Silver medal", "Gold medal"};
        // All four tiers are drawn together on the first call, whichever was asked for. The colour
        // and name tables are indexed by tier, so they must stay in the same order.
        for (int t = 0; t < 4; ++t) {
            Builder b = Inked();
            const kb::Color ribbon = t == 0 ? kb::Color::Rgb(0x454c5a) : kRed;
            b.Part({{-0.3f, 0.48f}, {-0.12f, 0.48f}, {0.06f, 0.04f}, {-0.1f, 0.0f}}, ribbon);
            b.Part({{0.12f, 0.48f}, {0.3f, 0.48f}, {0.1f, 0.0f}, {-0.06f, 0.04f}},
                   t == 0 ? ribbon : kRedDark);
            // Covers the lower ends of both ribbons, which stop between 0 and 0.04 while the
            // disc's top is at 0.18.
            b.Part(Circle({0, -0.14f}, 0.32f, 28), metal[t]);
            b.Detail(Ring({0, -0.14f}, 0.26f, 0.22f, 28), shine[t]);
            // Its tier in stars: one, two, three.
            for (int s = 0; s < t; ++s) {
                // Centres the row on the medal: one star sits at 0, two at -0.075 and 0.075, three
                // at -0.15, 0 and 0.15. Tier 0 never enters the loop, so the empty slot has no
                // star.
                const float x =
                    (static_cast<float>(s) - (static_cast<float>(t) - 1) * 0.5f) * 0.15f;
                b.Detail(Star({x, -0.14f}, t == 1 ? 0.14f : 0.085f, t == 1 ? 0.06f : 0.036f, 5),
                         shine[t]);
            }
            out[static_cast<size_t>(t)] = b.Build(names[t]);
        }
        return out;
    }();
    // A tier below 0 gives the empty slot and one above 3 the gold medal. The clamp comes before
    // the cast, so a negative tier cannot turn into a huge index.
    return sprites[static_cast<size_t>(std::clamp(tier, 0, 3))];
}

}  // namespace kickback::art
