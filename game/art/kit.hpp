// Drawing kit for the game's vector art: polygon makers, transforms and a layered builder.
#pragma once

#include <string>
#include <vector>

#include "platform/render/vector_sprite.hpp"

namespace kickback::art {

using Poly = std::vector<kb::Vec2>;

// --- polygon makers (all counter-clockwise) ---
Poly Rect(float x0, float y0, float x1, float y1);
Poly RoundRect(float x0, float y0, float x1, float y1, float radius, int segmentsPerCorner = 4);
Poly Ellipse(kb::Vec2 centre, float rx, float ry, int segments = 24);
Poly Circle(kb::Vec2 centre, float radius, int segments = 24);
// A ring as one simple polygon: the hole is reached through a zero-width slit.
Poly Ring(kb::Vec2 centre, float outer, float inner, int segments = 32);
// One simple polygon for `outer` with `hole` cut out (both counter-clockwise), joined by a
// zero-width slit from each one's first point; put those first points facing each other.
Poly Keyhole(const Poly& outer, const Poly& hole);
// Clips a polygon to the half-plane where dot(p, normal) <= limit.
Poly ClipHalfPlane(const Poly& p, kb::Vec2 normal, float limit);
// Arc band between two radii from angle a0 to a1 (degrees, counter-clockwise).
Poly ArcBand(kb::Vec2 centre, float outer, float inner, float a0, float a1, int segments = 16);
// Star with `spikes` points alternating between the two radii, first spike at `rotation` deg.
Poly Star(kb::Vec2 centre, float outer, float inner, int spikes, float rotation = 90);
// Quadratic Bezier from a to c bent towards b, `segments` steps, end points included.
Poly Curve(kb::Vec2 a, kb::Vec2 b, kb::Vec2 c, int segments = 8);
// A stroke of the given width along a polyline, as one polygon.
Poly Stroke(const Poly& line, float width);

// --- transforms ---
Poly Translate(Poly p, kb::Vec2 by);
Poly Scale(Poly p, kb::Vec2 by, kb::Vec2 about = {});
Poly RotateAbout(Poly p, float degrees, kb::Vec2 about = {});
Poly MirrorX(Poly p, float axisX = 0);
// Grows (positive) or shrinks a polygon by moving each edge along its normal; mitred corners
// are clamped so sharp spikes stay bounded. Works for either winding.
Poly Offset(const Poly& p, float distance);
// Concatenates polylines (for building outlines piecewise).
Poly Join(std::initializer_list<Poly> parts);

// --- geometry ---
float SignedArea(const Poly& p);
kb::Vec2 Centroid(const Poly& p);
// Convex hull, counter-clockwise, no collinear points.
Poly ConvexHull(const Poly& points);
// Hull simplified to at most `maxPoints` corners by dropping the corner that loses least area.
Poly SimplifyConvex(Poly hull, int maxPoints);

// --- colour helpers ---
kb::Color Shade(kb::Color c, float factor);  // factor < 1 darker, > 1 lighter (towards white)
kb::Color WithAlpha(kb::Color c, float alpha);
// How many flat bands a gradient from `a` to `b` needs so that no band steps any channel by more
// than one level of eight bits (a smooth sky, not a staircase); at least `least`, at most 256.
int GradientSteps(kb::Color a, kb::Color b, int least = 8);

// Builds a sprite in layers: every part's outline sits under every fill, so touching parts
// share one bold silhouette (the sticker-like look of flat mobile art), and fills and details
// stack in the order they were added.
class Builder {
public:
    explicit Builder(float outlineWidth = 0.035f, kb::Color outline = kb::Color::Rgb(0x1d1b2b))
        : outlineWidth_(outlineWidth), outline_(outline) {}

    // A part of the silhouette: fill plus an outline ring beneath it.
    Builder& Part(const Poly& p, kb::Color fill);
    // A part with its own outline colour (e.g. soft outlines on props).
    Builder& Part(const Poly& p, kb::Color fill, kb::Color outline);
    // Fill without outline (highlights, shadows, decals); drawn in call order with the parts.
    Builder& Detail(const Poly& p, kb::Color fill);
    // Drawn beneath everything, outlines included (glows, drop shadows).
    Builder& Under(const Poly& p, kb::Color fill);

    std::vector<kb::VectorShape> Shapes() const;
    // Fill polygons of the parts only (no outline, no details): the body for mass and hull.
    const std::vector<Poly>& Body() const { return body_; }
    kb::Sprite Build(std::string name) const;
    void TranslateAll(kb::Vec2 by);

private:
    float outlineWidth_;
    kb::Color outline_;
    std::vector<kb::VectorShape> under_, outlines_, top_;
    std::vector<Poly> body_;
};

// Same outline, every shape white and opaque.
kb::Sprite WhiteSilhouette(const kb::VectorSprite& sprite, std::string name);

}  // namespace kickback::art
