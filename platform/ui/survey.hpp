// What a player's finger and eye meet on the screen now: every button a press can reach, with the
// area it takes presses over, and every text drawn, with its size; all in the window's own units
// (CSS pixels in a browser, points on a desktop, a picture's pixels headless). A test or a tool
// holds them against a thumb's and an eye's limits and against the bands the device's insets keep
// clear (Renderer::ViewInsets).
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/draw.hpp"

namespace kb {

// A rectangle in window units, y down.
struct WindowBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool Overlaps(const WindowBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct SurveyedButton {
    std::string name;   // the path of names from the canvas down
    WindowBox picture;  // where it is drawn
    WindowBox touch;    // where it takes presses
    const GameObject* object = nullptr;
};

struct SurveyedText {
    std::string name;  // the path of names, and the text in quotes
    WindowBox box;     // its rectangle
    WindowBox glyphs;  // where its letters are drawn inside it
    float height = 0;  // the size it is drawn at (the font's em), window units
};

struct Survey {
    Vec2 window;     // the window's size
    Insets bands;    // the device's insets, window units (WindowInsets)
    WindowBox safe;  // the window less the bands, cut to the view
    std::vector<SurveyedButton> buttons;
    std::vector<SurveyedText> texts;
};

// The screen as the host shows it now: the buttons that a press at their centre reaches (nothing
// drawn over them takes it first), and the texts drawn, faint or hidden ones left out.
Survey SurveyScreen(Host& host);

struct SurveyLimits {
    float minTouch = 0;  // window units across and down; 0: not held
    float minText = 0;   // window units; 0: not held
};

// One line per thing a player would meet wrong: a button's picture or touch area, or a text's
// rectangle, reaching into a band; two buttons' touch areas overlapping (a button on another, such
// as a card's info button, is the one on top's and is not counted); a touch area or a text below
// the limits.
std::vector<std::string> SurveyFaults(const Survey& survey, const SurveyLimits& limits);

}  // namespace kb
