#include "game/art/terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "game/art/kit.hpp"
#include "game/data/world_count.hpp"

namespace kickback::art {

using kb::Color;
using kb::Vec2;

namespace {

// Shortens the colour table below; without a second argument the colour is opaque.
constexpr Color C(uint32_t hex, float a = 1.0f) {
    return Color::Rgb(hex, a);
}

// Chosen so that each world reads at a glance: its sky, its ground and its far layer differ in hue
// from its neighbours', not only in shade.
const auto kWorlds = std::to_array<WorldLook>({
    {"Pradera", C(0x8fd3f5), C(0xfff4c2), C(0x6fae3a), C(0x5cbf3a), C(0x8ee05a), C(0x3f8f2a),
     C(0x8c5a2e), C(0x6e4422), C(0x4fa36a), C(0x3b7f52), C(0x2f6b3f), C(0xa9d8c8), C(0xc9e8de),
     C(0xe8413c)},
    {"Desierto", C(0xffc98a), C(0xfff0c8), C(0xe0b060), C(0xf2c46b), C(0xffdf94), C(0xd09a45),
     C(0xc98a3d), C(0xa86d2c), C(0xd9944a), C(0xb87635), C(0x4f8a3a), C(0xf0b27a), C(0xf8cfa0),
     C(0x2f8fff)},
    {"Nieve", C(0xbfe3ff), C(0xffffff), C(0xf4f8ff), C(0xf4f8ff), C(0xffffff), C(0xc9d8ea),
     C(0x7d8fa6), C(0x5e6f86), C(0x9fb6cc), C(0x7f97ae), C(0x2f5f4a), C(0xd5e6f5), C(0xe9f2fb),
     C(0xe8413c)},
    {"Otono", C(0xf6b38a), C(0xffe0b0), C(0xd9652b), C(0xe0782e), C(0xf5a54a), C(0xb8521e),
     C(0x6e4026), C(0x553020), C(0xb8562a), C(0x94421f), C(0xffb02e), C(0xd99a88), C(0xecc0a8),
     C(0x7a48d8)},
    {"Volcan", C(0x5a2b3a), C(0xff7a3a), C(0xff8c1a), C(0x3a3440), C(0x57505e), C(0x26222b),
     C(0x2b262f), C(0x1d1a21), C(0x4a3a44), C(0x352a32), C(0xff6a1a), C(0x7a3a42), C(0x8f4a4a),
     C(0xffd23f)},
    {"Pantano", C(0x9fc2a0), C(0xe4f0c0), C(0x6f7f3a), C(0x5f7a3a), C(0x86a04a), C(0x44582a),
     C(0x4a4030), C(0x3a3224), C(0x5e7f5a), C(0x48644a), C(0x3a2f22), C(0xb4ccb0), C(0xcadcc2),
     C(0xd94ad9)},
    {"Luna", C(0x101a3a), C(0x4a5a9a), C(0xc8ccd8), C(0xb8bcc8), C(0xdde0e8), C(0x8c90a0),
     C(0x6c7080), C(0x545866), C(0x5a5f78), C(0x454a60), C(0x9aa0b8), C(0x2a3560), C(0x3a4678),
     C(0x5ad1ff)},
    {"Caramelo", C(0xffc2e0), C(0xfff0fa), C(0xff6fb0), C(0xff8fc4), C(0xffc0de), C(0xe0609a),
     C(0x9a5a3a), C(0x7a452c), C(0xc89ae8), C(0xa77fd0), C(0xffffff), C(0xf0b0e8), C(0xf8d0f2),
     C(0x22b8a8)},
    {"Cristal", C(0x2a1450), C(0x9a4ad8), C(0x7ff6ff), C(0x6a3ab0), C(0x9a6ae0), C(0x4a2a80),
     C(0x2e1a4a), C(0x22123a), C(0x3c2a70), C(0x2c1f56), C(0x7ff6ff), C(0x4a2a8a), C(0x5c3aa0),
     C(0xff4ad0)},
});
static_assert(kWorlds.size() == kWorldCount);

// A small deterministic generator for the details of one piece.
struct Dice {
    // The whole state is this one number. Each draw moves it on, so adding, removing or reordering
    // a draw changes every later detail of the same piece.
    uint32_t s;
    float Next() {
        // Unsigned overflow wraps by definition, so the sequence is well defined for any seed.
        s = s * 1664525u + 1013904223u;
        // Takes bits 8 to 23, since the lowest bits of such a generator repeat after short cycles.
        // Dividing by 65535 makes both 0 and 1 reachable.
        return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Height of a polyline at x (x rising), clamped to its ends.
float HeightAt(const std::vector<Vec2>& line, float x) {
    if (line.empty()) return 0;
    if (x <= line.front().x) return line.front().y;
    for (size_t i = 1; i < line.size(); ++i) {
        // The first point at or beyond x ends the segment that holds it. On a line from (0, 1) to
        // (4, 3), x = 1 gives t = 0.25 and a height of 1.5.
        if (x <= line[i].x) {
            float dx = line[i].x - line[i - 1].x;
            float t = dx > 0 ? (x - line[i - 1].x) / dx : 0;
            return line[i - 1].y + (line[i].y - line[i - 1].y) * t;
        }
    }
    return line.back().y;
}

// The filled area under a line down to `bottom`.
Poly Under(const std::vector<Vec2>& line, float bottom) {
    // Runs along the line from left to right, then closes through the two bottom corners. The line
    // must have at least one point, because its ends are read directly.
    Poly p(line.begin(), line.end());
    p.push_back({line.back().x, bottom});
    p.push_back({line.front().x, bottom});
    return p;
}

// A band of `depth` below a line, following it.
Poly BandBelow(const std::vector<Vec2>& line, float depth) {
    Poly p(line.begin(), line.end());
    // The lower edge is walked backwards so that the outline goes round once without crossing
    // itself. Depth is measured straight down, so a band looks thinner on a steep slope.
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        p.push_back({it->x, it->y - depth});
    return p;
}

// Appends on top: a shape covers those added before it, so the order of calls is the order of
// depth.
void Add(std::vector<kb::VectorShape>& out, Poly p, Color c) {
    out.push_back({std::move(p), c});
}

// --- the props each world stands on its ground and its middle hills ---

void Tree(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color leaves, Color trunk,
          Dice& d) {
    // The trunk starts 0.2 below the foot, whatever the height, so no gap opens where the ground
    // slopes. The other props are sunk in the same way.
    Add(out, Rect(foot.x - 0.12f * h, foot.y - 0.2f, foot.x + 0.12f * h, foot.y + 0.55f * h),
        trunk);
    // One draw shades the whole crown, so its circles merge into a single mass and only the top
    // one stands out lighter.
    Color crown = Shade(leaves, d.Range(0.85f, 1.1f));
    Add(out, Circle({foot.x, foot.y + 0.8f * h}, 0.45f * h, 18), crown);
    Add(out, Circle({foot.x - 0.28f * h, foot.y + 0.62f * h}, 0.3f * h, 14), crown);
    Add(out, Circle({foot.x + 0.3f * h, foot.y + 0.66f * h}, 0.32f * h, 14), crown);
    Add(out, Circle({foot.x - 0.1f * h, foot.y + 0.95f * h}, 0.2f * h, 12), Shade(crown, 1.15f));
}

void Pine(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c, Color snow) {
    Add(out, Rect(foot.x - 0.08f * h, foot.y - 0.2f, foot.x + 0.08f * h, foot.y + 0.25f * h),
        C(0x5a3d2a));
    // Three tiers, each higher and narrower: the lowest starts at 0.2h with half width 0.42h, the
    // last at 0.7h with 0.22h. The last tip reaches 1.15h, a little above the nominal height.
    for (int i = 0; i < 3; ++i) {
        float y0 = foot.y + (0.2f + 0.25f * i) * h, half = (0.42f - 0.1f * i) * h;
        Add(out, {{foot.x - half, y0}, {foot.x + half, y0}, {foot.x, y0 + 0.45f * h}}, c);
        // The cap starts two thirds up the tier, where the green triangle has narrowed to a third
        // of its half width; 0.35 makes the snow overhang it slightly.
        Add(out,
            {{foot.x - half * 0.35f, y0 + 0.3f * h},
             {foot.x + half * 0.35f, y0 + 0.3f * h},
             {foot.x, y0 + 0.45f * h}},
            snow);
    }
}

void Cactus(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c) {
    // Widths are counted in this radius and heights mostly in h, so the arms keep their distance
    // from the stem at any size.
    float r = 0.14f * h;
    Add(out, RoundRect(foot.x - r, foot.y - 0.2f, foot.x + r, foot.y + h, r), c);
    Add(out,
        RoundRect(foot.x - 3.2f * r, foot.y + 0.35f * h, foot.x - 2.0f * r, foot.y + 0.75f * h,
                  0.6f * r),
        c);
    // Joins the arm to the stem: it runs from the stem's centre into the arm, which spans 2r to
    // 3.2r from that centre.
    Add(out, Rect(foot.x - 3.0f * r, foot.y + 0.35f * h, foot.x, foot.y + 0.35f * h + 1.2f * r), c);
    Add(out,
        RoundRect(foot.x + 2.0f * r, foot.y + 0.5f * h, foot.x + 3.2f * r, foot.y + 0.85f * h,
                  0.6f * r),
        c);
    Add(out, Rect(foot.x, foot.y + 0.5f * h, foot.x + 3.0f * r, foot.y + 0.5f * h + 1.2f * r), c);
    // The light rib stops r below the top, where the stem's rounded end begins.
    Add(out, Rect(foot.x - 0.2f * r, foot.y, foot.x + 0.2f * r, foot.y + h - r), Shade(c, 1.2f));
}

void Cone(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c, Color glow) {
    Add(out,
        {{foot.x - 0.9f * h, foot.y - 0.2f},
         {foot.x + 0.9f * h, foot.y - 0.2f},
         {foot.x + 0.18f * h, foot.y + h},
         {foot.x - 0.18f * h, foot.y + h}},
        c);
    Add(out,
        {{foot.x - 0.16f * h, foot.y + h},
         {foot.x + 0.16f * h, foot.y + h},
         {foot.x + 0.05f * h, foot.y + 0.55f * h},
         {foot.x - 0.08f * h, foot.y + 0.7f * h}},
        glow);
    // The smoke rises well past h: the upper puff tops out at 1.7h + 0.33h, about twice the cone's
    // height.
    Add(out, Circle({foot.x + 0.2f * h, foot.y + 1.35f * h}, 0.25f * h, 14),
        WithAlpha(C(0x8a7a80), 0.7f));
    Add(out, Circle({foot.x + 0.5f * h, foot.y + 1.7f * h}, 0.33f * h, 14),
        WithAlpha(C(0x8a7a80), 0.5f));
}

void DeadTree(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c) {
    Add(out,
        Stroke({foot + Vec2{0, -0.2f}, foot + Vec2{0.1f * h, 0.6f * h}, foot + Vec2{-0.05f * h, h}},
               0.16f * h),
        c);
    Add(out,
        Stroke({foot + Vec2{0.08f * h, 0.5f * h}, foot + Vec2{0.4f * h, 0.75f * h}}, 0.08f * h), c);
    Add(out, Stroke({foot + Vec2{0.0f, 0.7f * h}, foot + Vec2{-0.35f * h, 0.85f * h}}, 0.07f * h),
        c);
    // Hangs around the end of the right branch, reaching from 0.56h to 0.8h while the branch ends
    // at 0.75h.
    Add(out, Ellipse({foot.x + 0.4f * h, foot.y + 0.68f * h}, 0.05f * h, 0.12f * h, 8),
        WithAlpha(C(0x9fc25a), 0.8f));
}

// Sized by its half width r, not by a height; the top point lies 0.9r above the foot.
void Rock(std::vector<kb::VectorShape>& out, Vec2 foot, float r, Color c) {
    Add(out,
        {{foot.x - r, foot.y - 0.1f},
         {foot.x + r, foot.y - 0.1f},
         {foot.x + 0.7f * r, foot.y + 0.6f * r},
         {foot.x + 0.1f * r, foot.y + 0.9f * r},
         {foot.x - 0.6f * r, foot.y + 0.55f * r}},
        c);
    Add(out,
        {{foot.x - 0.5f * r, foot.y + 0.5f * r},
         {foot.x + 0.1f * r, foot.y + 0.85f * r},
         {foot.x - 0.1f * r, foot.y + 0.5f * r}},
        Shade(c, 1.25f));
}

void Lollipop(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c, Color stick) {
    Add(out, Rect(foot.x - 0.05f * h, foot.y - 0.2f, foot.x + 0.05f * h, foot.y + 0.75f * h),
        stick);
    Add(out, Circle({foot.x, foot.y + 0.85f * h}, 0.3f * h, 20), c);
    Add(out, Ring({foot.x, foot.y + 0.85f * h}, 0.2f * h, 0.12f * h, 20), C(0xffffff));
}

void Crystal(std::vector<kb::VectorShape>& out, Vec2 foot, float h, Color c) {
    // One spike: dx moves all of it sideways, hh is its height, and lean shifts only the upper
    // points, so the foot stays put while the tip tilts.
    auto spike = [&](float dx, float hh, float lean) {
        Add(out,
            {{foot.x + dx - 0.18f * h, foot.y - 0.2f},
             {foot.x + dx + 0.18f * h, foot.y - 0.2f},
             {foot.x + dx + 0.14f * h + lean, foot.y + hh * 0.8f},
             {foot.x + dx + lean, foot.y + hh},
             {foot.x + dx - 0.14f * h + lean, foot.y + hh * 0.8f}},
            c);
        Add(out,
            {{foot.x + dx, foot.y},
             {foot.x + dx + 0.1f * h, foot.y},
             {foot.x + dx + lean, foot.y + hh * 0.95f}},
            WithAlpha(C(0xffffff), 0.45f));
    };
    // The two leaning side spikes go in first so that the tall middle one stands in front of them.
    spike(-0.3f * h, 0.7f * h, -0.15f * h);
    spike(0.3f * h, 0.6f * h, 0.12f * h);
    spike(0, h, 0);
}

// One prop of world `n` standing at `foot`, `h` tall.
void Prop(std::vector<kb::VectorShape>& out, int n, Vec2 foot, float h, const WorldLook& w,
          Dice& d) {
    // Worlds count from 1, and the ninth is served by the default branch. The branches use up
    // different numbers of draws from the dice, so the same seed scatters props differently from
    // world to world.
    switch (n) {
        case 1:
            Tree(out, foot, h, w.middleDetail, C(0x5a3d2a), d);
            break;
        case 2:
            Cactus(out, foot, h, w.middleDetail);
            break;
        case 3:
            Pine(out, foot, h, w.middleDetail, C(0xffffff));
            break;
        case 4:
            Tree(out, foot, h, w.middleDetail, w.earth, d);
            break;
        case 5:
            // Shrunk to 0.8 because the smoke goes far above the cone; for h = 2 the cone is 1.6
            // tall and its smoke still reaches about 3.2.
            Cone(out, foot, h * 0.8f, w.middleDark, w.middleDetail);
            break;
        case 6:
            DeadTree(out, foot, h, w.middleDetail);
            break;
        case 7:
            // Rock takes a half width, so h = 2 gives a rock 2 wide and 0.9 tall.
            Rock(out, foot, h * 0.5f, w.middleDetail);
            break;
        case 8:
            Lollipop(out, foot, h, d.Next() < 0.5f ? C(0xff4a8a) : C(0x4ad0ff), w.middleDetail);
            break;
        default:
            Crystal(out, foot, h, w.middleDetail);
            break;
    }
}

// Small things on the ground's surface.
void SurfaceDetail(std::vector<kb::VectorShape>& out, int n, Vec2 at, const WorldLook& w, Dice& d) {
    // Numbered like Prop. Some details stand on the surface line and others lie below it, painted
    // onto the turf, so they must be added after the ground's bands.
    switch (n) {
        case 1: {  // tufts and flowers
            Add(out,
                {{at.x - 0.25f, at.y - 0.05f}, {at.x - 0.1f, at.y + 0.35f}, {at.x, at.y - 0.05f}},
                w.surfaceLight);
            Add(out,
                {{at.x - 0.05f, at.y - 0.05f},
                 {at.x + 0.12f, at.y + 0.45f},
                 {at.x + 0.2f, at.y - 0.05f}},
                w.surfaceLight);
            // The draw is made whether or not a flower follows, so the details after it do not
            // depend on the outcome.
            if (d.Next() < 0.5f)
                Add(out, Circle({at.x + 0.4f, at.y + 0.25f}, 0.1f, 10), C(0xffe14a));
            break;
        }
        case 2:
            Rock(out, at, d.Range(0.15f, 0.3f), w.surfaceDark);
            break;
        case 3:
            Add(out, Ellipse({at.x, at.y + 0.02f}, 0.5f, 0.18f, 14), w.surfaceLight);
            break;
        case 4: {  // fallen leaves
            Color leaf = d.Next() < 0.5f ? C(0xffb02e) : C(0xc83a1e);
            Add(out, Ellipse({at.x, at.y + 0.05f}, 0.22f, 0.09f, 10), leaf);
            Add(out, Ellipse({at.x + 0.35f, at.y + 0.04f}, 0.18f, 0.07f, 10), Shade(leaf, 0.85f));
            break;
        }
        case 5:
            // This crack runs down to 0.9 below the surface, past the turf bands that end at 0.55,
            // and so reaches into the bare earth.
            Add(out,
                Stroke({at + Vec2{-0.4f, -0.25f}, at + Vec2{0, -0.55f}, at + Vec2{0.35f, -0.9f}},
                       0.08f),
                C(0xff6a1a));
            break;
        case 6: {  // reeds
            // The offset also goes into the height, so the reeds stand 0.45, 0.6 and 0.75 tall
            // from left to right.
            for (float dx : {-0.15f, 0.0f, 0.15f})
                Add(out, Rect(at.x + dx - 0.03f, at.y - 0.05f, at.x + dx + 0.03f, at.y + 0.6f + dx),
                    C(0x7a8a3a));
            Add(out, Ellipse({at.x, at.y + 0.65f}, 0.06f, 0.16f, 8), C(0x6a4a2a));
            break;
        }
        case 7:
            // Covers depths from 0.13 to 0.37, which keeps it inside the middle turf band between
            // 0.1 and 0.42.
            Add(out, Ellipse({at.x, at.y - 0.25f}, 0.45f, 0.12f, 14), w.surfaceDark);
            break;
        case 8: {  // sprinkles
            Color c = d.Next() < 0.5f ? C(0xffffff) : C(0x4ad0ff);
            // Turned about its own centre, halfway between its top and bottom edges, so the
            // sprinkle tilts without moving from its place.
            Add(out,
                RotateAbout(Rect(at.x - 0.12f, at.y - 0.2f, at.x + 0.12f, at.y - 0.14f),
                            d.Range(-60, 60), {at.x, at.y - 0.17f}),
                c);
            break;
        }
        default:
            Crystal(out, at, 0.5f, w.particles);
            break;
    }
}

// Gate of two posts and a striped banner: the end of a world.
void EndGate(std::vector<kb::VectorShape>& out, float x0, float x1, float y, const WorldLook& w) {
    const Color post = C(0x3a2a20);
    Add(out, Rect(x0 - 0.15f, y - 0.3f, x0 + 0.15f, y + 4.2f), post);
    Add(out, Rect(x1 - 0.15f, y - 0.3f, x1 + 0.15f, y + 4.2f), post);
    Add(out, Rect(x0, y + 3.2f, x1, y + 4.0f), C(0xffffff));
    int stripes = 8;
    // The white banner is already down, so only every other eighth is painted. On a gate 5 wide
    // each stripe is 0.625 across, with accent at the left post and white at the right.
    for (int i = 0; i < stripes; i += 2) {
        // The float width is multiplied by i before the division, so the fraction is not lost to
        // integer arithmetic.
        float a = x0 + (x1 - x0) * i / stripes, b = x0 + (x1 - x0) * (i + 1) / stripes;
        Add(out, Rect(a, y + 3.2f, b, y + 4.0f), w.accent);
    }
    // A pennant flying to the right from the top of the second post.
    Add(out, {{x1, y + 4.2f}, {x1 + 1.0f, y + 3.95f}, {x1, y + 3.7f}}, w.accent);
}

void StartSign(std::vector<kb::VectorShape>& out, float x, float y, const WorldLook& w) {
    Add(out, Rect(x - 0.1f, y - 0.3f, x + 0.1f, y + 2.2f), C(0x5a3d2a));
    Add(out, RoundRect(x - 1.0f, y + 1.5f, x + 1.0f, y + 2.5f, 0.15f), C(0xf5e6c8));
    Add(out, {{x - 0.4f, y + 1.75f}, {x + 0.5f, y + 2.0f}, {x - 0.4f, y + 2.25f}}, w.accent);
}

// Evenly spaced points from one end of the line to the other, no farther apart than `step`. A
// length of 5 with step 2 gives 3 intervals of about 1.67, hence 4 points. Corners between samples
// are cut, which makes the result smoother than the source.
std::vector<Vec2> Resample(const std::vector<Vec2>& line, float step) {
    std::vector<Vec2> out;
    if (line.empty()) return out;
    float x0 = line.front().x, x1 = line.back().x;
    // At least one interval, so that a line of no width does not lead to a division by zero below.
    int n = std::max(1, static_cast<int>(std::ceil((x1 - x0) / step)));
    for (int i = 0; i <= n; ++i) {
        float x = x0 + (x1 - x0) * i / n;
        out.push_back({x, HeightAt(line, x)});
    }
    return out;
}

// The part of a line between x0 and x1 (x rising), its ends on the line.
std::vector<Vec2> Slice(const std::vector<Vec2>& line, float x0, float x1) {
    std::vector<Vec2> out{{x0, HeightAt(line, x0)}};
    for (Vec2 p : line)
        if (p.x > x0 && p.x < x1) out.push_back(p);
    out.push_back({x1, HeightAt(line, x1)});
    return out;
}

// The colours of a piece that passes from world `a` at its left joint to world `b` at its right
// one (the same world for an ordinary piece): eased, so that the change starts and ends softly.
struct Blend {
    int na, nb;
    const WorldLook& a;
    const WorldLook& b;
    float width;
    float from = 0;  // where the passing begins (a long piece passes over its last part only)

    bool On() const { return na != nb; }
    float T(float x) const {
        const float t = std::clamp((x - from) / (width - from), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    }
    Color At(Color WorldLook::*field, float x) const {
        return On() ? Color::Lerp(a.*field, b.*field, T(x)) : a.*field;
    }
    // Where the passing is half done: the first world's things stand before it, the second's
    // after it.
    float Middle() const { return On() ? from + (width - from) * 0.5f : width; }
    int WorldAt(float x) const { return x < Middle() ? na : nb; }
    const WorldLook& LookAt(float x) const { return x < Middle() ? a : b; }
};

// `make` of a line, filled with a colour of the blend: whole for an ordinary piece, and in narrow
// strips, each in the colour of its place, for a piece between two worlds.
template <class Make>
void Fill(std::vector<kb::VectorShape>& out, const std::vector<Vec2>& line, const Blend& blend,
          Color WorldLook::*field, Make make) {
    if (!blend.On()) {
        Add(out, make(line), blend.a.*field);
        return;
    }
    // As many strips as the colours need for no step to show, though none narrower than 0.2.
    const float x0 = line.front().x, x1 = line.back().x;
    const int strips = std::min(GradientSteps(blend.a.*field, blend.b.*field, 8),
                                std::max(8, static_cast<int>((x1 - x0) / 0.2f)));
    for (int i = 0; i < strips; ++i) {
        const float a = x0 + (x1 - x0) * i / strips, b = x0 + (x1 - x0) * (i + 1) / strips;
        Add(out, make(Slice(line, a, b)), blend.At(field, (a + b) * 0.5f - x0));
    }
}

}  // namespace

const WorldLook& World(int number) {
    int i = std::clamp(number, 1, kWorldCount) - 1;
    return kWorlds[static_cast<size_t>(i)];
}

namespace {

// The pieces' pictures, made once per template. Every spawn of a template asks for the same
// picture (the same line, bottom and seed), and making one (its shapes, then their triangles)
// costs more than the rest of the spawn, so the first spawn's picture is kept for the session and
// every later spawn shares it (a sprite is immutable). The worlds have a fixed set of templates
// (about 150, 3 MB of triangles in all), so the table fills as the worlds are first reached and
// then stays; past kKeptPieceLimit pictures a spawn makes its own and nothing more is kept. A
// picture's shapes are made when it is first drawn: a game that draws nothing (headless, a
// replay being checked) keeps only what it takes to make them.
struct PieceKey {
    int kind, number, to;  // `to`: the world it passes into (the same for an ordinary piece)
    uint32_t seed;
    int mark;
    float bottom, passFrom;
    std::vector<Vec2> line;
    // Written with < (the browser build's libc++ 13 has no <=> for tuples, nor
    // lexicographical_compare_three_way); a map needs no more.
    bool operator<(const PieceKey& o) const {
        auto head = [](const PieceKey& k) {
            return std::tie(k.kind, k.number, k.to, k.seed, k.mark, k.bottom, k.passFrom);
        };
        if (head(*this) != head(o)) return head(*this) < head(o);
        return std::lexicographical_compare(
            line.begin(), line.end(), o.line.begin(), o.line.end(),
            [](Vec2 a, Vec2 b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    }
    bool operator==(const PieceKey& o) const { return !(*this < o) && !(o < *this); }
};

struct KeptPieces {
    std::map<PieceKey, kb::Sprite> made;
};

// A function-local static is set up on first use, so it is ready whichever caller comes first.
KeptPieces& Kept() {
    static KeptPieces kept;
    return kept;
}

size_t BytesOf(const PieceKey& key, const kb::VectorSprite& s) {
    size_t b = sizeof(kb::VectorSprite) + s.Name().capacity() + s.MeshBytes() +
               key.line.capacity() * sizeof(Vec2);
    for (const kb::VectorShape& shape : s.Shapes())
        b += sizeof shape + shape.points.capacity() * sizeof(Vec2);
    return b;
}

// The kept picture of `key`, or a new one named after its world and `layer`, whose shapes
// `make` gives when they are first needed.
kb::Sprite Shared(PieceKey key, const char* layer, kb::VectorSprite::MakeShapes make) {
    KeptPieces& kept = Kept();
    if (auto it = kept.made.find(key); it != kept.made.end()) return it->second;
    kb::Sprite sprite =
        kb::MakeLazySprite(std::string(World(key.number).name) + layer, std::move(make));
    if (kept.made.size() < kKeptPieceLimit) kept.made.emplace(std::move(key), sprite);
    return sprite;
}

std::vector<kb::VectorShape> GroundShapes(int number, int to, const std::vector<Vec2>& surface,
                                          float bottom, uint32_t seed, GroundMark mark) {
    const WorldLook& w = World(number);
    Dice d{seed * 2654435761u + static_cast<uint32_t>(number)};
    std::vector<kb::VectorShape> out;
    float width = surface.back().x - surface.front().x;
    const Blend blend{number, to, w, World(to), width};
    Fill(out, surface, blend, &WorldLook::earth,
         [bottom](const std::vector<Vec2>& l) { return Under(l, bottom); });
    // Strata and stones in the earth, so that a long flat run still shows movement.
    std::vector<Vec2> strata = Resample(surface, 2.0f);
    for (Vec2& p : strata)
        p.y -= 2.2f;
    Fill(out, strata, blend, &WorldLook::earthDark,
         [](const std::vector<Vec2>& l) { return BandBelow(l, 0.35f); });
    for (int i = 0; i < static_cast<int>(width / 3.0f); ++i) {
        float x = d.Range(0.5f, width - 0.5f);
        float y = HeightAt(surface, x) - d.Range(0.9f, 4.5f);
        Add(out, Ellipse({x, y}, d.Range(0.18f, 0.4f), d.Range(0.1f, 0.2f), 12),
            blend.At(&WorldLook::earthDark, x));
    }
    for (const auto& band :
         {std::pair{&WorldLook::surfaceDark, 0.55f}, std::pair{&WorldLook::surface, 0.42f},
          std::pair{&WorldLook::surfaceLight, 0.1f}}) {
        // A copy to capture: clang 14 (the browser build's) cannot capture a structured binding.
        const float depth = band.second;
        Fill(out, surface, blend, band.first,
             [depth](const std::vector<Vec2>& l) { return BandBelow(l, depth); });
    }
    for (int i = 0; i < static_cast<int>(width / 2.5f); ++i) {
        float x = d.Range(0.6f, width - 0.6f);
        SurfaceDetail(out, blend.WorldAt(x), {x, HeightAt(surface, x)}, blend.LookAt(x), d);
    }
    // The gate stands where the colours are half way from one world to the next.
    const float gate = blend.On() ? width * 0.5f - 2.5f : width * 0.35f;
    if (mark == GroundMark::End) EndGate(out, gate, gate + 5.0f, HeightAt(surface, gate), w);
    if (mark == GroundMark::Start) StartSign(out, width * 0.4f, HeightAt(surface, width * 0.4f), w);
    return out;
}

std::vector<kb::VectorShape> MiddleShapes(int number, int to, const std::vector<Vec2>& skyline,
                                          float bottom, uint32_t seed, float passFrom) {
    const WorldLook& w = World(number);
    Dice d{seed * 40503u + 17u * static_cast<uint32_t>(number)};
    std::vector<kb::VectorShape> out;
    float width = skyline.back().x - skyline.front().x;
    const Blend blend{number, to, w, World(to), width, passFrom};
    // Props first: they stand behind the hill's edge, their feet hidden in it. A piece that
    // passes into the next world keeps its props to the first 45 % of its passing: none of them
    // may stand over the next world's ground.
    const float propsTo = blend.On() ? passFrom + (width - passFrom) * 0.45f : width - 1.0f;
    for (int i = 0; i < static_cast<int>(width / 5.0f); ++i) {
        float x = d.Range(1.0f, width - 1.0f);
        float h = d.Range(1.6f, 2.8f);
        if (x > propsTo) continue;
        Prop(out, number, {x, HeightAt(skyline, x) - 0.1f}, h, w, d);
    }
    Fill(out, skyline, blend, &WorldLook::middle,
         [bottom](const std::vector<Vec2>& l) { return Under(l, bottom); });
    std::vector<Vec2> lower = Resample(skyline, 1.5f);
    for (Vec2& p : lower)
        p.y -= 1.2f;
    Fill(out, lower, blend, &WorldLook::middleDark,
         [bottom](const std::vector<Vec2>& l) { return Under(l, bottom); });
    return out;
}

std::vector<kb::VectorShape> BackShapes(int number, int to, const std::vector<Vec2>& skyline,
                                        float bottom, uint32_t seed, float passFrom) {
    const WorldLook& w = World(number);
    Dice d{seed * 69069u + 7u * static_cast<uint32_t>(number)};
    std::vector<kb::VectorShape> out;
    float width = skyline.back().x - skyline.front().x;
    const Blend blend{number, to, w, World(to), width, passFrom};
    Fill(out, skyline, blend, &WorldLook::back,
         [bottom](const std::vector<Vec2>& l) { return Under(l, bottom); });
    // A lighter haze over the far layer's lower half: the farther, the paler.
    std::vector<Vec2> haze = Resample(skyline, 2.0f);
    for (Vec2& p : haze)
        p.y = std::min(p.y, 1.5f);
    const size_t hazeFrom = out.size();
    Fill(out, haze, blend, &WorldLook::backLight,
         [bottom](const std::vector<Vec2>& l) { return Under(l, bottom); });
    for (size_t i = hazeFrom; i < out.size(); ++i)
        out[i].color.a = 0.6f;
    // Clouds, sparse, in the sky above the far layer (in the next world's half of a piece
    // between two).
    // The moon has no air to hold one.
    const bool airless = blend.WorldAt(width) == 7;
    if (d.Next() < 0.7f && !airless) {
        float x = d.Range(2.0f, width - 2.0f), y = d.Range(9.0f, 13.0f);
        if (blend.On()) {
            const float m = blend.Middle();
            x = m + (x - 2.0f) * (width - m - 2.0f) / (width - 4.0f);
        }
        Color cloud = WithAlpha(C(0xffffff), 0.75f);
        Add(out, Ellipse({x, y}, 1.6f, 0.55f, 16), cloud);
        Add(out, Circle({x - 0.5f, y + 0.35f}, 0.6f, 14), cloud);
        Add(out, Circle({x + 0.4f, y + 0.45f}, 0.75f, 14), cloud);
    }
    return out;
}

}  // namespace

kb::Sprite GroundPiece(int number, const std::vector<Vec2>& surface, float bottom, uint32_t seed,
                       GroundMark mark) {
    return GroundBlend(number, number, surface, bottom, seed, mark);
}

kb::Sprite MiddlePiece(int number, const std::vector<Vec2>& skyline, float bottom, uint32_t seed) {
    return MiddleBlend(number, number, skyline, bottom, seed);
}

kb::Sprite BackPiece(int number, const std::vector<Vec2>& skyline, float bottom, uint32_t seed) {
    return BackBlend(number, number, skyline, bottom, seed);
}

kb::Sprite GroundBlend(int from, int to, const std::vector<Vec2>& surface, float bottom,
                       uint32_t seed, GroundMark mark) {
    return Shared({0, from, to, seed, static_cast<int>(mark), bottom, 0, surface}, " ground",
                  [=] { return GroundShapes(from, to, surface, bottom, seed, mark); });
}

kb::Sprite MiddleBlend(int from, int to, const std::vector<Vec2>& skyline, float bottom,
                       uint32_t seed, float passFrom) {
    return Shared({1, from, to, seed, 0, bottom, passFrom, skyline}, " middle",
                  [=] { return MiddleShapes(from, to, skyline, bottom, seed, passFrom); });
}

kb::Sprite BackBlend(int from, int to, const std::vector<Vec2>& skyline, float bottom,
                     uint32_t seed, float passFrom) {
    return Shared({2, from, to, seed, 0, bottom, passFrom, skyline}, " back",
                  [=] { return BackShapes(from, to, skyline, bottom, seed, passFrom); });
}

size_t KeptPieceCount() {
    return Kept().made.size();
}

size_t KeptPieceBytes() {
    size_t bytes = 0;
    for (const auto& [key, sprite] : Kept().made)
        bytes += BytesOf(key, *sprite);
    return bytes;
}

kb::Sprite PlainBackground() {
    // One white rectangle, 1.5 wide and 1 high, centred on the origin.
    static const kb::Sprite sprite =
        kb::MakeSprite("Plain background", {{Rect(-0.75f, -0.5f, 0.75f, 0.5f), C(0xffffff)}});
    return sprite;
}

kb::Sprite GradientOverlay() {
    static const kb::Sprite sprite = [] {
        std::vector<kb::VectorShape> out;
        // Its white is tinted by the world's glow over the world's sky: enough bands that a step
        // of its alpha moves no colour by more than a level or two.
        const int bands = 384;
        for (int i = 0; i < bands; ++i) {
            float y0 = -0.5f + static_cast<float>(i) / bands,
                  y1 = -0.5f + static_cast<float>(i + 1) / bands;
            float t = (i + 0.5f) / bands;
            // Strong at the horizon, gone by two thirds of the way up.
            float a = std::max(0.0f, 1.0f - t * 1.5f);
            if (a <= 0) break;  // clear from here up: nothing to draw
            out.push_back({Rect(-0.75f, y0, 0.75f, y1), WithAlpha(C(0xffffff), a * a)});
        }
        return kb::MakeSprite("Gradient overlay", std::move(out));
    }();
    return sprite;
}

kb::Sprite GroundChip() {
    // Five uneven corners, so the chip looks like a broken bit and not a square.
    static const kb::Sprite sprite = kb::MakeSprite(
        "Ground chip",
        {{{{-0.5f, -0.4f}, {0.45f, -0.5f}, {0.5f, 0.3f}, {-0.1f, 0.5f}, {-0.5f, 0.2f}},
          C(0xffffff)}});
    return sprite;
}

}  // namespace kickback::art
