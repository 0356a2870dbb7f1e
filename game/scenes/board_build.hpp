// The daily board's pieces of the menus: the DAILY panel and the settings panel's name strip.
#pragma once

#include "game/scenes/ui_build.hpp"

namespace kickback {

class BoardPanel;
class MenuSettings;

namespace menu {

// The DAILY panel, hidden, over everything of its canvas.
BoardPanel& DailyBoardPanel(ui::Builder& b, kb::GameObject& canvas);
// Under the settings panel's box: the player's board name and a button that draws another.
// Shown only when the game has a board.
void BoardNameStrip(ui::Builder& b, kb::GameObject& panel, MenuSettings& settings);

}  // namespace menu
}  // namespace kickback
