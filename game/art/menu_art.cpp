/*
 * Draws the menus' icons from the kit's polygons: switch faces, button glyphs and item markers.
 * Most functions here keep their sprite in a local static, so the shapes are put together on the
 * first call and later calls return the same picture. The four switches share one routine and
 * differ only in its two flags, while the glyphs go through Glyph and the drawn markers use
 * Builder directly.
 */
#include "game/art/menu_art.hpp"

#include "game/art/art.hpp"
#include "game/art/glyph.hpp"
#include "game/art/kit.hpp"
#include "game/art/palette.hpp"

namespace kickback::art {

using kb::Color;
using kb::Vec2;
using namespace palette;

namespace {

Poly TickMark() {
    return Stroke({{-0.2f, 0.0f}, {-0.06f, -0.15f}, {0.22f, 0.17f}}, 0.1f);
}

Poly CrossBar(float sign) {
    // A sign of 1 gives the bar rising to the right, -1 the falling one; together they make the
    // cross.
    return Stroke({{-0.16f, -0.16f * sign}, {0.16f, 0.16f * sign}}, 0.1f);
}

// A round switch face: a coloured disc with a white mark, or all dim when not in force.
kb::Sprite Switch(const char* name, bool tick, bool on) {
    Builder b(0.04f, kInk);
    const Color face = tick ? kGreen : kRed;
    // Switched off, tick and cross share one grey disc, so only the mark tells them apart.
    const Color disc = on ? face : Color::Rgb(0x6b7385);
    // Lies in the bottom layer, beneath even the disc's outline.
    b.Under(Translate(Circle({0, 0}, 0.44f, 36), kGlyphDrop), kShadow);
    b.Part(Circle({0, 0}, 0.44f, 36), on ? Shade(disc, 0.75f) : Color::Rgb(0x555c6b));
    // The face is smaller and set 0.03 higher than the disc behind it, so the darker rim shows
    // 0.08 wide at the bottom but only 0.02 at the top.
    b.Detail(Circle({0, 0.03f}, 0.39f, 36), disc);
    b.Detail(ArcBand({0, 0.03f}, 0.34f, 0.29f, 110, 160, 6), WithAlpha(kWhite, on ? 0.5f : 0.2f));
    const Color mark = on ? kWhite : Color::Rgb(0x9aa1b0);
    if (tick) {
        // Details stack in call order, so the shadow has to be added before its mark.
        b.Detail(Translate(TickMark(), kGlyphDrop), kShadow);
        b.Detail(TickMark(), mark);
    } else {
        for (float s : {1.0f, -1.0f}) {
            b.Detail(Translate(CrossBar(s), kGlyphDrop), kShadow);
            b.Detail(CrossBar(s), mark);
        }
    }
    return b.Build(name);
}

}  // namespace

kb::Sprite TickOn() {
    static const kb::Sprite s = Switch("Tick on", true, true);
    return s;
}
kb::Sprite TickOff() {
    static const kb::Sprite s = Switch("Tick off", true, false);
    return s;
}
kb::Sprite CrossOn() {
    static const kb::Sprite s = Switch("Cross on", false, true);
    return s;
}
kb::Sprite CrossOff() {
    static const kb::Sprite s = Switch("Cross off", false, false);
    return s;
}

kb::Sprite GlyphPlay() {
    static const kb::Sprite s = [] {
        Glyph g;
        g.Add({{-0.3f, -0.4f}, {0.42f, 0.0f}, {-0.3f, 0.4f}});
        return g.b.Build("Play glyph");
    }();
    return s;
}

kb::Sprite GlyphClose() {
    static const kb::Sprite s = [] {
        Glyph g;
        g.Add(Stroke({{-0.3f, -0.3f}, {0.3f, 0.3f}}, 0.14f));
        g.Add(Stroke({{-0.3f, 0.3f}, {0.3f, -0.3f}}, 0.14f));
        return g.b.Build("Close glyph");
    }();
    return s;
}

kb::Sprite GlyphInfo() {
    static const kb::Sprite s = [] {
        Glyph g;
        // The dot ends at 0.21 and the stem begins at 0.14, which leaves a gap of 0.07 between
        // them.
        g.Add(Circle({0, 0.3f}, 0.09f, 16));
        g.Add(RoundRect(-0.08f, -0.4f, 0.08f, 0.14f, 0.03f));
        g.Add(Rect(-0.16f, -0.4f, 0.16f, -0.3f));
        return g.b.Build("Info glyph");
    }();
    return s;
}

kb::Sprite GlyphPlus() {
    static const kb::Sprite s = [] {
        Glyph g;
        g.Add(RoundRect(-0.08f, -0.36f, 0.08f, 0.36f, 0.03f));
        g.Add(RoundRect(-0.36f, -0.08f, 0.36f, 0.08f, 0.03f));
        return g.b.Build("Plus glyph");
    }();
    return s;
}

kb::Sprite GlyphMoreGames() {
    static const kb::Sprite s = [] {
        Glyph g;
        for (float x : {-0.21f, 0.21f})
            for (float y : {-0.21f, 0.21f})
                g.Add(RoundRect(x - 0.17f, y - 0.17f, x + 0.17f, y + 0.17f, 0.05f));
        return g.b.Build("More games glyph");
    }();
    return s;
}

kb::Sprite MarkerCasing() {
    return ShellCasing();
}

kb::Sprite MarkerHeavy() {
    static const kb::Sprite s = [] {
        Builder b(0.045f, kInk);
        // The half ring's ends are as wide as the two short legs below, from 0.1 to 0.2 on either
        // side, so they join flush. Builder puts every outline under every fill, so no ink line
        // crosses the joints.
        b.Part(ArcBand({0, 0.12f}, 0.2f, 0.1f, 0, 180, 12), kSilver);
        b.Part(Rect(-0.2f, 0.06f, -0.1f, 0.12f), kSilver);
        b.Part(Rect(0.1f, 0.06f, 0.2f, 0.12f), kSilver);
        // These points run clockwise, which is fine here because the outline's Offset works out
        // the winding itself.
        b.Part({{-0.3f, 0.06f}, {0.3f, 0.06f}, {0.42f, -0.42f}, {-0.42f, -0.42f}}, kSilverDark);
        b.Detail({{-0.26f, 0.02f}, {-0.12f, 0.02f}, {-0.2f, -0.36f}, {-0.34f, -0.36f}},
                 kSilverLight);
        return b.Build("Heavy marker");
    }();
    return s;
}

kb::Sprite MarkerBouncy() {
    static const kb::Sprite s = [] {
        Builder b(0.045f, kInk);
        b.Part(Circle({0, 0.18f}, 0.2f, 24), kOrange);
        b.Detail(Circle({-0.06f, 0.24f}, 0.06f, 12), WithAlpha(kWhite, 0.6f));
        // At each inner point of the zigzag both neighbours are equally high, so Stroke moves its
        // edges straight up and down by 0.04.
        b.Part(Stroke({{-0.34f, -0.34f},
                       {-0.18f, -0.22f},
                       {0.0f, -0.34f},
                       {0.18f, -0.22f},
                       {0.34f, -0.34f}},
                      0.08f),
               kYellow);
        return b.Build("Bouncy marker");
    }();
    return s;
}

}  // namespace kickback::art
