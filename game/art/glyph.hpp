// The interface's glyphs: white marks over a soft drop shadow, which read on any button colour.
#pragma once

#include "game/art/kit.hpp"
#include "game/art/palette.hpp"

namespace kickback::art {

// Where a glyph's shadow falls, below the mark.
inline constexpr kb::Vec2 kGlyphDrop{0.0f, -0.04f};

struct Glyph {
    Builder b{0.0f, palette::kInk};
    // A mark with its shadow beneath everything.
    Glyph& Add(const Poly& p, kb::Color c = palette::kWhite) {
        b.Under(Translate(p, kGlyphDrop), palette::kShadow);
        b.Detail(p, c);
        return *this;
    }
    // A mark laid over the others, with no shadow of its own.
    Glyph& Over(const Poly& p, kb::Color c) {
        b.Detail(p, c);
        return *this;
    }
};

}  // namespace kickback::art
