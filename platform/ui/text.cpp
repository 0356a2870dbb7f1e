#include "platform/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/backend_ttf.hpp"

namespace kb {

namespace {

fonts::TextStyle StyleFor(const Text& t, float fontSize, float canvasScale, bool outline) {
    // Drawn at the window's pixel size, so that text stays sharp at any window size.
    fonts::TextStyle s;
    s.pixelSize = static_cast<int>(std::lround(fontSize * canvasScale));
    s.bold = t.bold;
    if (outline)
        // A shrunk text keeps its outline in proportion.
        s.outlinePixels = std::max(
            1,
            static_cast<int>(std::lround(t.outlineWidth * (fontSize / t.fontSize) * canvasScale)));
    return s;
}

}  // namespace

namespace {

Vec2 SizeAt(const Text& t, const std::string& text, float fontSize, float canvasScale) {
    if (canvasScale <= 0) return {};
    // Sized, not drawn: fitting a text to its box tries several sizes, most never drawn.
    const fonts::Size s = fonts::Measure(text, StyleFor(t, fontSize, canvasScale, false));
    return {s.width / canvasScale, s.height / canvasScale};
}

}  // namespace

Vec2 Text::MeasuredSize(float canvasScale) const {
    return SizeAt(*this, text_, fontSize, canvasScale);
}

float Text::FontSizeIn(const UiBox& rect, float canvasScale) const {
    if (!bestFit || text_.empty() || fontSize <= 0 || canvasScale <= 0) return fontSize;
    const float floor = std::min(minFontSize, fontSize);
    // The outline stands out on both sides; the box's height allows for a line's spacing.
    const Vec2 room{rect.Size().x - 2 * outlineWidth, rect.Size().y * 1.3f};
    float size = fontSize;
    Vec2 at = SizeAt(*this, text_, size, canvasScale);
    if (at.x <= room.x && at.y <= room.y) return size;
    // Glyph widths scale with the size, so one proportional step lands close; hinting and whole
    // pixels can leave it a little wide, which a few pixel-sized steps down take back.
    size = std::max(
        floor, size * std::min(room.x / std::max(at.x, 1e-3f), room.y / std::max(at.y, 1e-3f)));
    const float pixel = 1.0f / canvasScale;
    for (int tries = 0; tries < 8 && size > floor; ++tries) {
        at = SizeAt(*this, text_, size, canvasScale);
        if (at.x <= room.x && at.y <= room.y) break;
        size = std::max(floor, size - pixel);
    }
    return size;
}

const Text::Fit& Text::FitIn(const UiBox& rect, float canvasScale) const {
    const Vec2 size = rect.Size();
    if (fit_.Matches(*this, size, canvasScale)) return fit_;
    const float drawn = FontSizeIn(rect, canvasScale);
    fit_ = {text_,        size, canvasScale, fontSize, minFontSize,
            outlineWidth, bold, bestFit,     drawn,    SizeAt(*this, text_, drawn, canvasScale)};
    return fit_;
}

Vec2 Text::MeasuredSizeIn(const UiBox& rect, float canvasScale) const {
    return FitIn(rect, canvasScale).measured;
}

TexturePtr Text::Picture(bool outline, int pixelSize, int outlinePixels) const {
    Drawn& d = drawn_[outline ? 1 : 0];
    if (d.picture && d.text == text_ && d.pixelSize == pixelSize &&
        d.outlinePixels == outlinePixels && d.bold == bold)
        return d.picture;
    fonts::TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = bold;
    style.outlinePixels = outlinePixels;
    d = {text_, pixelSize, outlinePixels, bold, fonts::Render(text_, style)};
    return d.picture;
}

void Text::DrawUi(const UiDraw& at) const {
    if (text_.empty() || fontSize <= 0 || at.canvasScale <= 0) return;
    Color tint = color * at.tint;
    if (tint.a <= 0) return;
    const float drawnSize = FitIn(at.rect, at.canvasScale).drawnSize;
    const fonts::TextStyle ts = StyleFor(*this, drawnSize, at.canvasScale, false);
    TexturePtr tex = Picture(false, ts.pixelSize, ts.outlinePixels);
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
        quad(tex, min + shadowOffset * (drawnSize / fontSize), size, c);
    }
    if (outlineWidth > 0) {
        fonts::TextStyle os = StyleFor(*this, drawnSize, at.canvasScale, true);
        if (TexturePtr o = Picture(true, os.pixelSize, os.outlinePixels)) {
            // The outline picture is larger by its width on every side.
            float pad = os.outlinePixels * k;
            Color c = outlineColor * Color{1, 1, 1, tint.a};
            quad(o, min - Vec2{pad, pad}, {o->bitmap.width * k, o->bitmap.height * k}, c);
        }
    }
    quad(tex, min, size, tint);
}

}  // namespace kb
