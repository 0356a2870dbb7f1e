// What the UI elements that draw (images, texts) share.
#pragma once

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kb {

// Where an element draws: its rectangle (canvas units), the map from canvas units to window
// pixels that its node's scale and rotation (and its parents') make, and the tint it inherits.
struct UiDraw {
    DrawList* list = nullptr;
    UiBox rect;
    Affine toPixels;
    Color tint;
    float canvasScale = 1;  // window pixels per canvas unit

    DrawVertex Vertex(Vec2 canvasPoint, Color c, Vec2 uv = {}) const {
        return {toPixels.Apply(canvasPoint), c, uv};
    }
};

class UiGraphic : public Component {
public:
    Color color;
    // Catches the pointer: the topmost target under a press gets it, and what lies beneath does
    // not.
    bool raycastTarget = true;
    // An overlay (a transition cover, an ad card, a pause panel): while it is active and a
    // raycast target, it takes every press wherever it lands. Only what is drawn above it (its
    // own children, canvases sorted above) can still be pressed; nothing beneath it, neither UI
    // nor the world (the gun's "any press fires"), sees the press or the back key. Making a panel
    // modal is this one line on its backdrop: `dim.capturesPointer = true;`.
    // See PressDispatcher (platform/ui/press_dispatcher.hpp).
    bool capturesPointer = false;

    virtual void DrawUi(const UiDraw& at) const = 0;
};

}  // namespace kb
