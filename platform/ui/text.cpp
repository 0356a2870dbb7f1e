#include "platform/ui/text.hpp"

#include <cmath>

#include "platform/ui/backend_ttf.hpp"

namespace kb {

namespace {

fonts::TextStyle StyleFor(const Text& t, float canvasScale, bool outline) {
    // Drawn at the window's pixel size, so that text stays sharp at any window size.
    fonts::TextStyle s;
    s.pixelSize = static_cast<int>(std::lround(t.fontSize * canvasScale));
    s.bold = t.bold;
    if (outline)
        s.outlinePixels = std::max(1, static_cast<int>(std::lround(t.outlineWidth * canvasScale)));
    return s;
}

}  // namespace

Vec2 Text::MeasuredSize(float canvasScale) const {
    if (canvasScale <= 0) return {};
    TexturePtr tex = fonts::Render(text_, StyleFor(*this, canvasScale, false));
    if (!tex) return {};
    return {tex->bitmap.width / canvasScale, tex->bitmap.height / canvasScale};
}

void Text::DrawUi(const UiDraw& at) const {
    if (text_.empty() || fontSize <= 0 || at.canvasScale <= 0) return;
    Color tint = color * at.tint;
    if (tint.a <= 0) return;
    TexturePtr tex = fonts::Render(text_, StyleFor(*this, at.canvasScale, false));
    if (!tex) return;
    float k = 1.0f / at.canvasScale;
    Vec2 size{tex->bitmap.width * k, tex->bitmap.height * k};
    const UiBox& r = at.rect;
    float x = r.min.x;
    if (alignment == TextAlign::Center) x = (r.min.x + r.max.x - size.x) * 0.5f;
    if (alignment == TextAlign::Right) x = r.max.x - size.x;
    Vec2 min{x, (r.min.y + r.max.y - size.y) * 0.5f};

    auto quad = [&](const TexturePtr& t, Vec2 lo, Vec2 sz, Color c) {
        at.list->Quad(at.Vertex({lo.x, lo.y}, c, {0, 1}), at.Vertex({lo.x + sz.x, lo.y}, c, {1, 1}),
                      at.Vertex({lo.x + sz.x, lo.y + sz.y}, c, {1, 0}),
                      at.Vertex({lo.x, lo.y + sz.y}, c, {0, 0}), t);
    };
    if (shadowOffset.x != 0 || shadowOffset.y != 0) {
        Color c = shadowColor * Color{1, 1, 1, tint.a};
        quad(tex, min + shadowOffset, size, c);
    }
    if (outlineWidth > 0) {
        fonts::TextStyle os = StyleFor(*this, at.canvasScale, true);
        if (TexturePtr o = fonts::Render(text_, os)) {
            // The outline picture is larger by its width on every side.
            float pad = os.outlinePixels * k;
            Color c = outlineColor * Color{1, 1, 1, tint.a};
            quad(o, min - Vec2{pad, pad}, {o->bitmap.width * k, o->bitmap.height * k}, c);
        }
    }
    quad(tex, min, size, tint);
}

}  // namespace kb
