// What every drawing part shares: pixel buffers, vertices in pixels, the device interface that
// the SDL backends implement, the batching draw list, and the two kinds of drawable (world and
// screen).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/math.hpp"

namespace kb {

class Host;

// An RGBA picture, 8 bits per channel, rows top to bottom, bytes in R, G, B, A order.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    const uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
    // Pixels whose alpha is above the threshold.
    size_t CountOpaque(uint8_t minAlpha = 1) const;
};

struct Texture {
    Bitmap bitmap;
};
// Textures are shared by their users; the backend uploads each once and forgets it when the
// last user lets go.
using TexturePtr = std::shared_ptr<const Texture>;

// A colour as the device takes it, 8 bits a channel.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

inline uint8_t ColorByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
inline Rgba8 ToRgba8(Color c) {
    return {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
}

// A vertex in window pixels (y down), with a colour and a texture coordinate in 0..1. The colour
// is kept as the device takes it, so that a batch goes to the device as it is, unconverted.
struct DrawVertex {
    Vec2 position;
    Rgba8 color;
    Vec2 uv;

    DrawVertex() = default;
    DrawVertex(Vec2 p, Rgba8 c, Vec2 t = {}) : position(p), color(c), uv(t) {}
    DrawVertex(Vec2 p, Color c, Vec2 t = {}) : position(p), color(ToRgba8(c)), uv(t) {}
};

struct IntSize {
    int width = 0, height = 0;
    bool operator==(const IntSize&) const = default;
};

// How far in from each edge of the window a device keeps a band for itself (a notch, rounded
// corners, a home indicator), where nothing that is pressed or read should lie.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// The device side of drawing. Implemented over an SDL_Renderer (window or software surface).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Window events into the host's input (the software backend has none).
    virtual void PollEvents(Host& /*host*/) {}
    virtual IntSize OutputSize() const = 0;
    // Where a position in the view's pixels is in the window's own units (CSS pixels in a
    // browser, points on a high-DPI desktop); a software surface's units are its pixels, bars
    // included. WindowToView is the way back.
    virtual Vec2 ViewToWindow(Vec2 viewPixels) const { return viewPixels; }
    virtual Vec2 WindowToView(Vec2 windowPoint) const { return windowPoint; }
    // The window's size in its own units (the view's pixels unless a backend says otherwise).
    virtual Vec2 WindowSize() const {
        IntSize s = OutputSize();
        return {static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    virtual void Clear(Color c) = 0;
    // A triangle list; every three vertices make one triangle.
    virtual void DrawTriangles(const std::vector<DrawVertex>& vertices,
                               const TexturePtr& texture) = 0;
    virtual void Present() = 0;
    // What has been drawn since the last Clear.
    virtual Bitmap ReadPixels() = 0;
    virtual bool Headless() const = 0;
    // Whether the device's copy of each texture may sit in ordinary memory beside our picture (a
    // software renderer, a software GL driver), so that a cached picture costs its pixels twice.
    virtual bool TexturesInMemory() const { return true; }
};

// Writes a bitmap as a PNG file; false when it cannot.
bool SavePng(const Bitmap& bitmap, const std::string& path);

struct DrawStats {
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;  // world drawables skipped for lying outside the view
};

// An axis-aligned rectangle in world units.
struct WorldRect {
    Vec2 min{1, 1}, max{-1, -1};  // empty until a point is added

    bool Empty() const { return min.x > max.x || min.y > max.y; }
    void Add(Vec2 p) {
        if (Empty()) {
            min = max = p;
            return;
        }
        min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y)};
        max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y)};
    }
    WorldRect Grown(float by) const {
        return Empty() ? *this : WorldRect{{min.x - by, min.y - by}, {max.x + by, max.y + by}};
    }
    bool Overlaps(const WorldRect& o) const {
        return !Empty() && !o.Empty() && min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y &&
               o.min.y <= max.y;
    }
};

// Collects triangles and hands them to the backend in as few calls as it can: one call per run
// of triangles that share a texture. One list can serve frame after frame (Restart), so that its
// memory, grown to a frame's triangles once, is not grown again every frame.
class DrawList {
public:
    explicit DrawList(RenderBackend* backend) : backend_(backend) {}
    ~DrawList() { Flush(); }
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // A new frame: nothing pending, no texture, the counts at zero.
    void Restart();
    // `count` more vertices (whole triangles) drawn with `texture`, for the caller to write in
    // place: a large mesh goes in without a call per triangle. Valid until the next addition.
    DrawVertex* Extend(size_t count, const TexturePtr& texture = nullptr);

    void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                  const TexturePtr& texture = nullptr);
    // A convex quad a-b-c-d (in order around it).
    void Quad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, const DrawVertex& d,
              const TexturePtr& texture = nullptr);
    void Flush();

    const DrawStats& Stats() const { return stats_; }
    // Vertices waiting for the next flush (tests look at them without a device).
    const std::vector<DrawVertex>& Pending() const { return vertices_; }

private:
    void Use(const TexturePtr& texture);
    RenderBackend* backend_;
    std::vector<DrawVertex> vertices_;
    TexturePtr texture_;
    DrawStats stats_;
};

// Where the world lands in the window: pixels per world unit around the camera's position.
struct WorldView {
    Vec2 cameraPosition;
    float cameraRotation = 0;  // degrees
    float pixelsPerUnit = 1;
    IntSize viewport;

    Vec2 ToPixels(Vec2 world) const {
        Vec2 d = Rotate(world - cameraPosition, -cameraRotation);
        return {viewport.width * 0.5f + d.x * pixelsPerUnit,
                viewport.height * 0.5f - d.y * pixelsPerUnit};
    }
    // The world rectangle that holds everything this view shows.
    WorldRect Visible() const {
        float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
        Vec2 half{viewport.width * 0.5f / ppu, viewport.height * 0.5f / ppu};
        WorldRect r;
        for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y},
                            Vec2{-half.x, half.y}})
            r.Add(cameraPosition + Rotate(corner, cameraRotation));
        return r;
    }
};

// Something drawn in the world through the main camera (sprites, particles, trails, lines).
// A mix-in of a component: the renderer keeps a list of them as they are attached.
class WorldDrawable {
public:
    virtual ~WorldDrawable() = default;
    virtual int SortingOrder() const = 0;
    virtual bool Visible() const = 0;
    // Where it will draw this frame, so that what lies outside the view is skipped. False when
    // it cannot say (it is then always drawn).
    virtual bool WorldBounds(WorldRect& /*out*/) const { return false; }
    // The world z used to order drawables of equal sorting order: farther (larger z) first.
    virtual float SortDepth() const = 0;
    virtual void DrawWorld(DrawList& list, const WorldView& view) const = 0;
};

// Something drawn over the world in window space (a UI canvas), in ascending layer order.
class ScreenDrawable {
public:
    virtual ~ScreenDrawable() = default;
    virtual int LayerOrder() const = 0;
    virtual void DrawScreen(DrawList& list, IntSize viewport) const = 0;
};

}  // namespace kb
