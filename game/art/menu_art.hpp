// Art of the menus: the settings switches, button glyphs and the armory's item markers. Each
// sits in [-0.5, 0.5]^2 like the other interface icons.
#pragma once

#include "platform/render/vector_sprite.hpp"

namespace kickback::art {

// The settings switches: a disc with a tick or a cross, bright when it marks the setting in
// force, dim when it does not.
kb::Sprite TickOn();
kb::Sprite TickOff();
kb::Sprite CrossOn();
kb::Sprite CrossOff();

// White glyphs for buttons.
kb::Sprite GlyphPlay();
kb::Sprite GlyphClose();
kb::Sprite GlyphInfo();
kb::Sprite GlyphPlus();
kb::Sprite GlyphMoreGames();

// Item markers of the armory's cards: what sets a gun's flight apart.
kb::Sprite MarkerCasing();  // it throws shell casings
kb::Sprite MarkerHeavy();   // heavy: carries its speed
kb::Sprite MarkerBouncy();  // bounces high off the ground

}  // namespace kickback::art
