// Drawing only: the interface's shapes; nothing here reaches the simulation. The C library's maths
// may be used (scripts/check-maths).
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

// Walks the edges once, keeping corners on or inside the limit and adding a point where an edge
// crosses it. The result may have fewer than three points, or none.
std::vector<Vec2> ClipConvex(const std::vector<Vec2>& poly, Vec2 n, float limit) {
    std::vector<Vec2> out;
    // Repeated corners make zero-area triangles, which some renderers drop along with their
    // neighbours.
    auto add = [&out](Vec2 p) {
        if (out.empty() || std::fabs(out.back().x - p.x) > 1e-5f ||
            std::fabs(out.back().y - p.y) > 1e-5f)
            out.push_back(p);
    };
    size_t count = poly.size();
    for (size_t i = 0; i < count; ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % count];
        float da = a.x * n.x + a.y * n.y - limit, db = b.x * n.x + b.y * n.y - limit;
        if (da <= 0) add(a);
        // The signs must differ strictly, so a corner exactly on the line is added once, by the
        // test above, and the divisor is never zero. With da = -1 and db = 3 the crossing lies
        // 0.25 of the way from a to b.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) add(a + (b - a) * (da / (da - db)));
    }
    // `add` compares only with the previous point, so the last may still repeat the first.
    while (out.size() > 1 && std::fabs(out.back().x - out.front().x) <= 1e-5f &&
           std::fabs(out.back().y - out.front().y) <= 1e-5f)
        out.pop_back();
    return out;
}

namespace {

struct Tri {
    Vec2 p[3];
    Color c;
};

// Cuts triangles down to the shown part of the rectangle.
std::vector<std::vector<Vec2>> ClipToFill(const Tri& t, const UiBox& box, FillMethod method,
                                          float fill) {
    std::vector<Vec2> poly{t.p[0], t.p[1], t.p[2]};
    Vec2 size = box.Size();
    // The fill is measured over `box`, the element's whole rectangle, even when the sprite is
    // fitted into less of it. A box 100 wide starting at x = 20 with fill 0.25 keeps x <= 45.
    if (method == FillMethod::Horizontal)
        return {ClipConvex(poly, {1, 0}, box.min.x + size.x * fill)};
    if (method == FillMethod::Vertical)
        return {ClipConvex(poly, {0, 1}, box.min.y + size.y * fill)};
    // Radial: the swept angle in wedges of at most 90 degrees, each the meeting of two
    // half-planes through the centre, so that every piece stays convex.
    Vec2 centre{box.min.x + size.x * 0.5f, box.min.y + size.y * 0.5f};
    // Moved so the centre is the origin, which lets both wedge cuts use a limit of 0.
    for (Vec2& p : poly)
        p = p - centre;
    std::vector<std::vector<Vec2>> pieces;
    float sweep = 360.0f * fill;
    // A fill of 0.6 sweeps 216 degrees: wedges 0 to 90, 90 to 180 and 180 to 216. The small margin
    // stops rounding from adding a sliver.
    for (float a0 = 0; a0 < sweep - 1e-4f; a0 += 90.0f) {
        float a1 = std::min(a0 + 90.0f, sweep);
        Vec2 u0{std::sin(a0 * kDegToRad), std::cos(a0 * kDegToRad)};
        Vec2 u1{std::sin(a1 * kDegToRad), std::cos(a1 * kDegToRad)};
        // Clockwise of u0 and counter-clockwise of u1 (angles run clockwise from the top).
        auto piece = ClipConvex(ClipConvex(poly, {-u0.y, u0.x}, 0), {u1.y, -u1.x}, 0);
        for (Vec2& p : piece)
            p = p + centre;
        if (piece.size() >= 3) pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<Vec2> RoundedRect(const UiBox& b, float r) {
    Vec2 s = b.Size();
    // At most half the shorter side, so arcs never overlap: a 200 by 40 box caps the radius at 20.
    r = std::clamp(r, 0.0f, std::min(s.x, s.y) * 0.5f);
    if (r <= 0) return {b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}};
    const int seg = 6;
    std::vector<Vec2> pts;
    const Vec2 centres[4] = {{b.max.x - r, b.min.y + r},
                             {b.max.x - r, b.max.y - r},
                             {b.min.x + r, b.max.y - r},
                             {b.min.x + r, b.min.y + r}};
    // Counter-clockwise from the bottom right, seven points per corner in 15 degree steps. The
    // straight sides come from joining one arc's end to the next one's start.
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= seg; ++i) {
            float a = (-90.0f + 90.0f * corner + 90.0f * i / seg) * kDegToRad;
            pts.push_back(centres[corner] + Vec2{std::cos(a), std::sin(a)} * r);
        }
    }
    return pts;
}

}  // namespace

void Image::DrawUi(const UiDraw& at) const {
    float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    Color tint = color * at.tint;
    if (tint.a <= 0) return;
    UiBox box = at.rect;
    std::vector<Tri> tris;
    if (const Sprite& s = ShownSprite()) {
        const SpriteBounds& sb = s->Bounds();
        Vec2 ss = sb.max - sb.min;
        // `map` below divides by both sizes.
        if (ss.x <= 0 || ss.y <= 0) return;
        UiBox target = box;
        if (preserveAspect) {
            Vec2 bs = box.Size();
            // The smaller ratio fits both ways: a 50 by 100 sprite in a 200 by 100 box gets k = 1
            // and is centred.
            float k = std::min(bs.x / ss.x, bs.y / ss.y);
            Vec2 size = ss * k, mid = (box.min + box.max) * 0.5f;
            target = {mid - size * 0.5f, mid + size * 0.5f};
        }
        Vec2 ts = target.Size();
        auto map = [&](Vec2 p) {
            return Vec2{target.min.x + (p.x - sb.min.x) / ss.x * ts.x,
                        target.min.y + (p.y - sb.min.y) / ss.y * ts.y};
        };
        const auto& mesh = s->Mesh();
        // Every three vertices make a triangle, drawn flat in its first vertex's colour.
        for (size_t i = 0; i + 2 < mesh.size(); i += 3)
            tris.push_back(
                {{map(mesh[i].position), map(mesh[i + 1].position), map(mesh[i + 2].position)},
                 mesh[i].color * tint});
    } else {
        std::vector<Vec2> outline = RoundedRect(box, cornerRadius);
        Vec2 mid = (box.min + box.max) * 0.5f;
        // A fan about the middle covers the outline because it is convex; the modulo closes the
        // last side.
        for (size_t i = 0; i < outline.size(); ++i)
            tris.push_back({{mid, outline[i], outline[(i + 1) % outline.size()]}, tint});
    }
    for (const Tri& t : tris) {
        if (fill >= 1) {
            at.list->Triangle(at.Vertex(t.p[0], t.c), at.Vertex(t.p[1], t.c),
                              at.Vertex(t.p[2], t.c));
            continue;
        }
        // Clipping happens in canvas units, before `Vertex` maps to pixels, so the cut turns and
        // scales with the element. Pieces with fewer than three points draw nothing.
        for (const auto& poly : ClipToFill(t, box, fillMethod, fill))
            for (size_t i = 1; i + 1 < poly.size(); ++i)
                at.list->Triangle(at.Vertex(poly[0], t.c), at.Vertex(poly[i], t.c),
                                  at.Vertex(poly[i + 1], t.c));
    }
}

}  // namespace kb
