// A UI image: a vector sprite fitted to its rectangle, or a plain (optionally rounded)
// rectangle, partly shown by a fill amount.
#pragma once

#include "platform/render/vector_sprite.hpp"
#include "platform/ui/graphic.hpp"

namespace kb {

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public UiGraphic {
public:
    Sprite sprite;
    Sprite overrideSprite;  // shown instead of `sprite` when set
    float fillAmount = 1;   // 0..1 of the image shown
    // Horizontal: from the left; Vertical: from the bottom; Radial360: clockwise from the top.
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching
    float cornerRadius = 0;       // canvas units, for a plain rectangle

    const Sprite& ShownSprite() const { return overrideSprite ? overrideSprite : sprite; }
    void DrawUi(const UiDraw& at) const override;
};

// Clips a convex polygon to the half-plane dot(p, normal) <= limit.
std::vector<Vec2> ClipConvex(const std::vector<Vec2>& poly, Vec2 normal, float limit);

}  // namespace kb
