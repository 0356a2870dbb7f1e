// A UI text: DejaVu Sans at a size in canvas units, tinted by its colour.
#pragma once

#include <string>

#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kb {

enum class TextAlign { Left, Center, Right };

class Text : public UiGraphic {
public:
    Text() { raycastTarget = false; }  // labels let presses through to what is under them
    explicit Text(std::string text) : Text() { text_ = std::move(text); }

    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& GetText() const { return text_; }

    float fontSize = 36;                      // canvas units
    TextAlign alignment = TextAlign::Center;  // across the rectangle; lines sit at its middle
    bool bold = false;
    float outlineWidth = 0;  // canvas units; 0 for none
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset{0, 0};  // canvas units; (0, 0) for no shadow
    Color shadowColor{0, 0, 0, 0.5f};

    // Shrink to fit: the text is drawn at the largest size up to fontSize (and not below
    // minFontSize) at which it fits inside its rectangle, outline included. For labels whose
    // text has no fixed length, such as numbers that grow with play.
    bool bestFit = false;
    float minFontSize = 12;

    // The text's size in canvas units at a canvas scale (window pixels per canvas unit), at
    // fontSize.
    Vec2 MeasuredSize(float canvasScale = 1) const;
    // The font size it is drawn at inside `rect`: fontSize, or smaller with bestFit.
    float FontSizeIn(const UiBox& rect, float canvasScale) const;
    // Its size as drawn inside `rect`.
    Vec2 MeasuredSizeIn(const UiBox& rect, float canvasScale) const;
    void DrawUi(const UiDraw& at) const override;

private:
    std::string text_;
    // The last fit to a box, kept with everything it depends on: the HUD asks where its labels
    // are drawn every step, and they rarely change.
    struct Fit {
        std::string text;
        Vec2 box{-1, -1};
        float canvasScale = 0, fontSize = 0, minFontSize = 0, outlineWidth = 0;
        bool bold = false, bestFit = false;
        float drawnSize = 0;
        Vec2 measured;
        bool Matches(const Text& t, Vec2 size, float scale) const {
            return size.x == box.x && size.y == box.y && scale == canvasScale &&
                   t.fontSize == fontSize && t.minFontSize == minFontSize &&
                   t.outlineWidth == outlineWidth && t.bold == bold && t.bestFit == bestFit &&
                   t.text_ == text;
        }
    };
    mutable Fit fit_;
    const Fit& FitIn(const UiBox& rect, float canvasScale) const;
    // The pictures last drawn (the text, its outline) with what they were made from, so that a
    // label that stays the same is not looked up in the text cache again every frame.
    struct Drawn {
        std::string text;
        int pixelSize = 0, outlinePixels = 0;
        bool bold = false;
        TexturePtr picture;
    };
    mutable Drawn drawn_[2];
    TexturePtr Picture(bool outline, int pixelSize, int outlinePixels) const;
};

}  // namespace kb
