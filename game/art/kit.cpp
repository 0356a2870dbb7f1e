/*
 * Makes, reshapes and measures polygons as plain point lists, then stacks them into sprites. The
 * last point joins back to the first without being repeated, except that Curve returns an open
 * line, which Stroke can turn into a polygon. Winding matters throughout: counter-clockwise is the
 * norm, and Offset reads the sign of SignedArea to find which side is out. Builder calls Offset
 * for each part's outline and keeps shapes in separate lists, which Shapes joins in drawing order
 * and Build hands to the sprite.
 */
#include "game/art/kit.hpp"
#include "platform/maths/maths.hpp"

#include <algorithm>
#include <cmath>

namespace kickback::art {

using kb::Color;
using kb::Vec2;

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a, zero when the three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Vec2 Polar(Vec2 c, float r, float deg) {
    float s, co;
    kb::SinCos(deg * kb::kDegToRad, s, co);
    return {c.x + r * co, c.y + r * s};
}

}  // namespace

Poly Rect(float x0, float y0, float x1, float y1) {
    // Ordering the corners first makes the points below run counter-clockwise whichever two
    // opposite corners were given.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Poly RoundRect(float x0, float y0, float x1, float y1, float radius, int segmentsPerCorner) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Half the shorter side is the most two corner arcs can share. The swaps above keep that limit
    // from being negative, which std::clamp needs.
    radius = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) * 0.5f);
    if (radius <= 0 || segmentsPerCorner < 1) return Rect(x0, y0, x1, y1);
    const Vec2 centres[4] = {{x1 - radius, y0 + radius},
                             {x1 - radius, y1 - radius},
                             {x0 + radius, y1 - radius},
                             {x0 + radius, y0 + radius}};
    Poly out;
    for (int c = 0; c < 4; ++c) {
        // The arcs start at the lower right corner and turn 90 degrees each, so the straight sides
        // appear by themselves between the end of one arc and the start of the next. Both arc ends
        // are included: 4 segments give 5 points a corner, 20 in all.
        const float start = -90.0f + 90.0f * c;
        for (int s = 0; s <= segmentsPerCorner; ++s) {
            out.push_back(Polar(centres[c], radius, start + 90.0f * s / segmentsPerCorner));
        }
    }
    return out;
}

Poly Ellipse(Vec2 centre, float rx, float ry, int segments) {
    segments = std::max(segments, 3);
    Poly out;
    // Stops before a full turn, since the closing edge leads back to the first point.
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kb::kPi * i / segments;
        float s, c;
        kb::SinCos(a, s, c);
        out.push_back({centre.x + rx * c, centre.y + ry * s});
    }
    return out;
}

Poly Circle(Vec2 centre, float radius, int segments) {
    return Ellipse(centre, radius, radius, segments);
}

Poly Ring(Vec2 centre, float outer, float inner, int segments) {
    segments = std::max(segments, 3);
    Poly out;
    // Here the full turn is included: the outer circle must close on itself before the path steps
    // inwards. The inner circle is then walked backwards, and the closing edge returns along the
    // same slit. 32 segments give 66 points.
    for (int i = 0; i <= segments; ++i)
        out.push_back(Polar(centre, outer, 360.0f * i / segments));
    for (int i = segments; i >= 0; --i)
        out.push_back(Polar(centre, inner, 360.0f * i / segments));
    return out;
}

// With four points each, the path is o0 o1 o2 o3 o0 h0 h3 h2 h1 h0. The hole is walked backwards
// so that it subtracts, and the closing edge from h0 to o0 retraces the slit.
Poly Keyhole(const Poly& outer, const Poly& hole) {
    if (hole.size() < 3) return outer;
    Poly out = outer;
    out.push_back(outer.front());
    out.push_back(hole.front());
    for (size_t i = hole.size(); i-- > 1;)
        out.push_back(hole[i]);
    out.push_back(hole.front());
    return out;
}

Poly ClipHalfPlane(const Poly& p, Vec2 normal, float limit) {
    Poly out;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        // Signed distances from the limit, scaled by the length of the normal; zero or less is the
        // side that stays.
        const float da = a.x * normal.x + a.y * normal.y - limit;
        const float db = b.x * normal.x + b.y * normal.y - limit;
        if (da <= 0) out.push_back(a);
        // The strict comparisons leave out an end lying exactly on the limit, which the line above
        // has already kept, so it is not added twice. With da = -1 and db = 3 the cut falls at 1 /
        // 4 of the way from a to b.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out.size() >= 3 ? out : Poly{};
}

// Walks the outer arc from a0 to a1 and the inner one back; the two straight ends come from the
// step between them and the closing edge. The result is counter-clockwise when a1 is greater than
// a0.
Poly ArcBand(Vec2 centre, float outer, float inner, float a0, float a1, int segments) {
    segments = std::max(segments, 1);
    Poly out;
    for (int i = 0; i <= segments; ++i)
        out.push_back(Polar(centre, outer, a0 + (a1 - a0) * i / segments));
    for (int i = segments; i >= 0; --i) {
        out.push_back(Polar(centre, inner, a0 + (a1 - a0) * i / segments));
    }
    return out;
}

Poly Star(Vec2 centre, float outer, float inner, int spikes, float rotation) {
    spikes = std::max(spikes, 2);
    Poly out;
    for (int i = 0; i < spikes * 2; ++i) {
        // Spikes and notches take turns at half the spike spacing: 5 spikes make 10 points, 36
        // degrees apart.
        out.push_back(Polar(centre, i % 2 == 0 ? outer : inner, rotation + 180.0f * i / spikes));
    }
    return out;
}

Poly Curve(Vec2 a, Vec2 b, Vec2 c, int segments) {
    segments = std::max(segments, 1);
    Poly out;
    for (int i = 0; i <= segments; ++i) {
        // The three weights add up to 1. Halfway, they are 1/4, 1/2 and 1/4, so the line is drawn
        // towards b without reaching it unless the points are in line.
        const float t = static_cast<float>(i) / segments, u = 1 - t;
        out.push_back(a * (u * u) + b * (2 * u * t) + c * (t * t));
    }
    return out;
}

Poly Stroke(const Poly& line, float width) {
    if (line.size() < 2) return {};
    const float h = width * 0.5f;
    Poly left, right;
    for (size_t i = 0; i < line.size(); ++i) {
        // An inner point takes its direction from its previous to its next neighbour, which shares
        // the bend between both sides; an end point has only its one segment to go by.
        const Vec2 prev = line[i == 0 ? 0 : i - 1];
        const Vec2 next = line[i + 1 < line.size() ? i + 1 : i];
        Vec2 d = next - prev;
        const float len = d.Length();
        // Neighbours that coincide give no direction to divide by, so the point is left out.
        if (len <= 0) continue;
        d = d * (1 / len);
        const Vec2 n{-d.y, d.x};
        left.push_back(line[i] + n * h);
        right.push_back(line[i] - n * h);
    }
    // Forwards along the right side and back along the left makes the band counter-clockwise, with
    // flat ends.
    Poly out = right;
    out.insert(out.end(), left.rbegin(), left.rend());
    return out;
}

Poly Translate(Poly p, Vec2 by) {
    for (Vec2& v : p)
        v = v + by;
    return p;
}

// Only one negative factor mirrors the shape. Two of them make a half turn, which keeps the
// winding, hence the test on their product.
Poly Scale(Poly p, Vec2 by, Vec2 about) {
    for (Vec2& v : p)
        v = {about.x + (v.x - about.x) * by.x, about.y + (v.y - about.y) * by.y};
    // A mirror flips the winding; keep every maker's polygons counter-clockwise.
    if (by.x * by.y < 0) std::reverse(p.begin(), p.end());
    return p;
}

Poly RotateAbout(Poly p, float degrees, Vec2 about) {
    for (Vec2& v : p)
        v = about + kb::Rotate(v - about, degrees);
    return p;
}

Poly MirrorX(Poly p, float axisX) {
    return Scale(std::move(p), {-1, 1}, {axisX, 0});
}

Poly Offset(const Poly& p, float distance) {
    const size_t n = p.size();
    if (n < 3 || distance == 0) return p;
    // Outward normals depend on winding: flip for clockwise input.
    const float sign = SignedArea(p) >= 0 ? 1.0f : -1.0f;
    Poly out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
        Vec2 e0 = b - a, e1 = c - b;
        const float l0 = e0.Length(), l1 = e1.Length();
        if (l0 <= 1e-7f || l1 <= 1e-7f) continue;  // duplicate point: the neighbour covers it
        e0 = e0 * (1 / l0);
        e1 = e1 * (1 / l1);
        // For a counter-clockwise polygon the outside is to the right of each edge: a bottom edge
        // running along (1, 0) gets the normal (0, -1).
        const Vec2 n0 = Vec2{e0.y, -e0.x} * sign, n1 = Vec2{e1.y, -e1.x} * sign;
        Vec2 m = n0 + n1;
        const float ml = m.Length();
        if (ml < 1e-4f) {
            m = n0;  // a hairpin turn: push straight out
        } else {
            m = m * (1 / ml);
        }
        // Miter length 1/cos(half angle), clamped so spikes do not shoot out.
        const float cosHalf = std::max(m.x * n0.x + m.y * n0.y, 0.35f);
        out.push_back(b + m * (distance / cosHalf));
    }
    return out;
}

Poly Join(std::initializer_list<Poly> parts) {
    Poly out;
    for (const Poly& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Shoelace sum, positive for counter-clockwise points and zero for an empty list. Doubles limit
// the rounding when large products nearly cancel.
float SignedArea(const Poly& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return static_cast<float>(a * 0.5);
}

Vec2 Centroid(const Poly& p) {
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        const double k = static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
        a += k;
        cx += (u.x + v.x) * k;
        cy += (u.y + v.y) * k;
    }
    // Without area there is nothing to divide by, so the first point stands in.
    if (std::fabs(a) < 1e-12) return p.empty() ? Vec2{} : p.front();
    // Here a is twice the area, so 3 * a is the usual six areas. Its sign cancels against the
    // sums, so either winding works.
    return {static_cast<float>(cx / (3 * a)), static_cast<float>(cy / (3 * a))};
}

Poly ConvexHull(const Poly& points) {
    Poly pts = points;
    std::sort(pts.begin(), pts.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // std::unique drops only adjacent equals, so it relies on the sort above.
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    Poly hull(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {  // lower chain
        // Anything but a left turn removes the middle point, which also drops points in line.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // Runs back from the last point but one; t keeps this chain from removing the end of the lower
    // one.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {  // upper chain
        while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // The upper chain ends on the starting point again, so that copy is cut off. Points all in
    // line leave just the two ends.
    hull.resize(k - 1);
    return hull;
}

Poly SimplifyConvex(Poly hull, int maxPoints) {
    maxPoints = std::max(maxPoints, 3);
    while (static_cast<int>(hull.size()) > maxPoints) {
        const size_t n = hull.size();
        size_t best = 0;
        float bestLoss = 1e30f;
        for (size_t i = 0; i < n; ++i) {
            // Twice the area of the triangle the corner cuts off. It is measured afresh each
            // round, because removing a corner changes its neighbours' triangles.
            const float loss = std::fabs(Cross(hull[(i + n - 1) % n], hull[i], hull[(i + 1) % n]));
            if (loss < bestLoss) {
                bestLoss = loss;
                best = i;
            }
        }
        hull.erase(hull.begin() + best);
    }
    return hull;
}

Color Shade(Color c, float factor) {
    if (factor <= 1) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    // Above 1 the excess is the share of the way to white: factor 1.25 lifts a channel of 0.4 to
    // 0.55, and 2 or more gives white.
    const float t = std::min(factor - 1, 1.0f);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

int GradientSteps(Color a, Color b, int least) {
    const float widest = std::max(
        {std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b), std::fabs(a.a - b.a)});
    // The channel that changes most decides, alpha included: a difference of 0.5 needs 128 bands.
    // std::clamp requires that least be no more than 256.
    return std::clamp(static_cast<int>(std::ceil(widest * 255.0f)), least, 256);
}

Builder& Builder::Part(const Poly& p, Color fill) {
    return Part(p, fill, outline_);
}

Builder& Builder::Part(const Poly& p, Color fill, Color outline) {
    if (p.size() < 3) return *this;
    // The outline is a whole larger polygon, not a ring; the fill in top_ covers all but its rim.
    outlines_.push_back({Offset(p, outlineWidth_), outline});
    top_.push_back({p, fill});
    body_.push_back(p);
    return *this;
}

Builder& Builder::Detail(const Poly& p, Color fill) {
    if (p.size() >= 3) top_.push_back({p, fill});
    return *this;
}

Builder& Builder::Under(const Poly& p, Color fill) {
    if (p.size() >= 3) under_.push_back({p, fill});
    return *this;
}

std::vector<kb::VectorShape> Builder::Shapes() const {
    // The order of the lists is the drawing order, from the back to the front.
    std::vector<kb::VectorShape> all = under_;
    all.insert(all.end(), outlines_.begin(), outlines_.end());
    all.insert(all.end(), top_.begin(), top_.end());
    return all;
}

kb::Sprite Builder::Build(std::string name) const {
    return kb::MakeSprite(std::move(name), Shapes());
}

void Builder::TranslateAll(Vec2 by) {
    for (auto* list : {&under_, &outlines_, &top_}) {
        for (kb::VectorShape& s : *list)
            s.points = Translate(std::move(s.points), by);
    }
    // The body has its own copies of the points and must move along, or mass and hull would no
    // longer match the picture.
    for (Poly& p : body_)
        p = Translate(std::move(p), by);
}

kb::Sprite WhiteSilhouette(const kb::VectorSprite& sprite, std::string name) {
    // Works on a copy, so the given sprite keeps its colours.
    std::vector<kb::VectorShape> shapes = sprite.Shapes();
    for (kb::VectorShape& s : shapes)
        s.color = {1, 1, 1, 1};
    return kb::MakeSprite(std::move(name), std::move(shapes));
}

}  // namespace kickback::art
