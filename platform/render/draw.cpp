/*
 * Gathers triangles into runs that share a texture and hands each run to the backend. Each way of
 * adding vertices goes through Use, which flushes the pending run before the texture changes.
 */
#include "platform/render/draw.hpp"

namespace kb {

size_t Bitmap::CountOpaque(uint8_t minAlpha) const {
    size_t n = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3.
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] >= minAlpha) ++n;
    return n;
}

void DrawList::Restart() {
    // Must come first: pending triangles still need the old texture, and their counts belong to
    // the old frame.
    Flush();
    texture_ = nullptr;
    stats_ = {};
}

void DrawList::Use(const TexturePtr& texture) {
    if (texture == texture_) return;
    if (!vertices_.empty()) Flush();
    texture_ = texture;
}

void DrawList::Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                        const TexturePtr& texture) {
    Use(texture);
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

DrawVertex* DrawList::Extend(size_t count, const TexturePtr& texture) {
    Use(texture);
    const size_t at = vertices_.size();
    vertices_.resize(at + count);
    return vertices_.data() + at;
}

void DrawList::Quad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                    const DrawVertex& d, const TexturePtr& texture) {
    Triangle(a, b, c, texture);
    Triangle(a, c, d, texture);
}

void DrawList::Flush() {
    if (vertices_.empty()) return;
    if (backend_) backend_->DrawTriangles(vertices_, texture_);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(vertices_.size() / 3);
    vertices_.clear();
}

}  // namespace kb
