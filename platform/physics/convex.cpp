#include "platform/physics/convex.hpp"

#include <algorithm>
#include <cmath>

namespace kb {

namespace {

// Points closer than this are one point, and a turn smaller than this is a straight line. Box2D
// welds vertices closer than half its linear slop (0.0025), so we stay above that.
constexpr float kWeld = 0.005f;
constexpr float kFlat = 1e-6f;

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float Turn(Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, c - b);
}

std::vector<Vec2> Clean(std::span<const Vec2> in) {
    std::vector<Vec2> pts;
    for (Vec2 p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (pts.empty() || (p - pts.back()).Length() > kWeld) pts.push_back(p);
    }
    while (pts.size() > 1 && (pts.front() - pts.back()).Length() <= kWeld)
        pts.pop_back();
    // Drop collinear points until none is left (removing one can make its neighbour collinear).
    bool changed = true;
    while (changed && pts.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            Vec2 a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i],
                 c = pts[(i + 1) % pts.size()];
            if (std::fabs(Turn(a, b, c)) <= kFlat * std::max(1.0f, (c - a).Length())) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                --i;
            }
        }
    }
    return pts;
}

bool IsConvex(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (Turn(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -kFlat) return false;
    return true;
}

// Fans a convex polygon (CCW) into pieces that share its first vertex.
void FanSplit(const std::vector<Vec2>& poly, std::vector<std::vector<Vec2>>& out) {
    if (poly.size() < 3) return;
    if (poly.size() <= static_cast<size_t>(kMaxPolygonVertices)) {
        out.push_back(poly);
        return;
    }
    for (size_t start = 1; start + 1 < poly.size(); start += kMaxPolygonVertices - 2) {
        std::vector<Vec2> piece{poly[0]};
        for (size_t i = start; i < poly.size() && piece.size() < kMaxPolygonVertices; ++i)
            piece.push_back(poly[i]);
        if (piece.size() >= 3) out.push_back(std::move(piece));
    }
}

std::vector<Vec2> Hull(std::vector<Vec2> pts) {
    // Andrew's monotone chain: CCW, collinear points dropped.
    std::sort(pts.begin(), pts.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    std::vector<Vec2> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Turn(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Turn(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    h.resize(k - 1);
    return h;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

// Ear clipping of a CCW simple polygon; returns index triples, or nothing when no ear is found
// (the outline crosses itself).
std::vector<std::vector<int>> Triangulate(const std::vector<Vec2>& p) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<int>(i);
    std::vector<std::vector<int>> tris;
    while (idx.size() > 3) {
        bool found = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i],
                c = idx[(i + 1) % idx.size()];
            if (Turn(p[a], p[b], p[c]) <= kFlat) continue;  // reflex or flat: not an ear
            bool empty = true;
            for (int j : idx) {
                if (j == a || j == b || j == c) continue;
                if (InTriangle(p[j], p[a], p[b], p[c])) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
        if (!found) return {};
    }
    if (Turn(p[idx[0]], p[idx[1]], p[idx[2]]) > kFlat) tris.push_back(idx);
    return tris;
}

// Greedy merge of neighbouring pieces while the union stays convex and small enough for Box2D
// (the Hertel-Mehlhorn idea: a triangulation has many more pieces than a good decomposition).
void MergePieces(const std::vector<Vec2>& p, std::vector<std::vector<int>>& pieces) {
    auto convex = [&](const std::vector<int>& poly) {
        for (size_t i = 0; i < poly.size(); ++i)
            if (Turn(p[poly[i]], p[poly[(i + 1) % poly.size()]], p[poly[(i + 2) % poly.size()]]) <
                -kFlat)
                return false;
        return true;
    };
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                auto& P = pieces[i];
                auto& Q = pieces[j];
                if (P.size() + Q.size() - 2 > static_cast<size_t>(kMaxPolygonVertices)) continue;
                // Find an edge a->b of P that Q walks as b->a.
                for (size_t e = 0; e < P.size() && !merged; ++e) {
                    int a = P[e], b = P[(e + 1) % P.size()];
                    auto qa = std::find(Q.begin(), Q.end(), a);
                    if (qa == Q.end()) continue;
                    size_t qi = static_cast<size_t>(qa - Q.begin());
                    if (Q[(qi + Q.size() - 1) % Q.size()] != b) continue;
                    std::vector<int> u;
                    for (size_t k = 0; k < P.size(); ++k)
                        u.push_back(P[(e + 1 + k) % P.size()]);  // b ... a
                    for (size_t k = 1; k + 1 < Q.size(); ++k)
                        u.push_back(Q[(qi + k) % Q.size()]);  // after a, before b
                    if (!convex(u)) continue;
                    P = std::move(u);
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
        }
    }
}

}  // namespace

float SignedArea(std::span<const Vec2> poly) {
    float a = 0;
    for (size_t i = 0; i < poly.size(); ++i)
        a += Cross(poly[i], poly[(i + 1) % poly.size()]);
    return a * 0.5f;
}

std::vector<std::vector<Vec2>> SplitConvex(std::span<const Vec2> outline) {
    std::vector<Vec2> pts = Clean(outline);
    std::vector<std::vector<Vec2>> out;
    if (pts.size() < 3) return out;
    float area = SignedArea(pts);
    if (std::fabs(area) <= kFlat) return out;
    if (area < 0) std::reverse(pts.begin(), pts.end());

    if (IsConvex(pts)) {
        FanSplit(pts, out);
        return out;
    }
    auto tris = Triangulate(pts);
    if (tris.empty()) {
        FanSplit(Hull(pts), out);
        return out;
    }
    MergePieces(pts, tris);
    for (auto& piece : tris) {
        std::vector<Vec2> poly;
        for (int i : piece)
            poly.push_back(pts[i]);
        FanSplit(poly, out);
    }
    return out;
}

}  // namespace kb
