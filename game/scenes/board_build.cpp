/*
 * Lays out two hidden pieces of menu interface and hands the parts that change to the components
 * behind them. The daily panel carries its own BoardPanel, which receives references to the rows,
 * texts, gun picture and race button as they are made. The name strip does the same for a
 * MenuSettings that the caller supplies. Nothing here loads scores or reads settings: the texts
 * are starting values, and both pieces are left inactive until something else shows them.
 */
#include "game/scenes/board_build.hpp"

#include "game/art/art.hpp"
#include "game/art/menu_art.hpp"
#include "game/menus/board_panel.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/scenes/menu_build.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback::menu {

namespace {

// The board's rows: 11 of them (the top ten, then the player's own place), 52 units apart, in
// the panel's left column; the loadout and the two buttons in its right one.
constexpr float kRowTop = -150, kRowStep = 52, kRowGap = 18, kRowWidth = 720;
// Column centres, measured from the middle of the 1400-unit box. Rows 720 wide around -290 run
// from -650 to 70, and buttons 440 wide around 390 start at 170, so widening either eats into the
// 100 units between.
constexpr float kLeftX = -290, kRightX = 390;
constexpr float kRowFont = 34;

}  // namespace

BoardPanel& DailyBoardPanel(ui::Builder& b, kb::GameObject& canvas) {
    kb::GameObject& panel = b.Panel(canvas, "DailyBoard");
    // The dim catches every press that misses the panel, so nothing beneath reacts.
    kb::GameObject& dim = b.Bar(panel, "Dim", {0.5f, 0.5f}, {0, 0}, {6000, 4000}, kDim);
    dim.Get<kb::Image>()->cornerRadius = 0;
    dim.Get<kb::Image>()->raycastTarget = true;
    // 800 units tall: the least tall screen (21:9) has about 935.
    kb::GameObject& box = b.Bar(panel, "Box", {0.5f, 0.5f}, {0, 0}, {1400, 800}, kPanelSolid);
    box.Get<kb::Image>()->cornerRadius = 40;
    box.Get<kb::Image>()->raycastTarget = true;

    // The component sits on the panel object itself, so the reference returned at the end lasts
    // only as long as that object.
    auto& p = panel.Add<BoardPanel>();
    p.panel = &panel;
    p.title = Label(b, box, "Title", "DAILY", {0.5f, 1}, {kLeftX, -70}, 56, 700).Get<kb::Text>();

    // Rows are pushed in order, so rows[0] is the top line and rows[10] the one set apart by the
    // gap.
    for (int i = 0; i < 11; ++i) {
        // Row 0 is at -150 and row 9 at -618; row 10 takes the extra gap and lands at -150 - 520 -
        // 18 = -688.
        const float y = kRowTop - kRowStep * static_cast<float>(i) - (i == 10 ? kRowGap : 0);
        const std::string n = std::to_string(i);
        kb::GameObject& row = b.Bar(box, "Row" + n, {0.5f, 1}, {kLeftX, y}, {kRowWidth, 46},
                                    kb::Color::Rgb(0xffffff, 0.06f));
        row.Get<kb::Image>()->cornerRadius = 12;
        // Presses pass through a row to the box behind it.
        row.Get<kb::Image>()->raycastTarget = false;
        BoardPanel::Row r;
        r.row = &row;
        r.back = row.Get<kb::Image>();
        // A left-aligned text starts at its position, a right-aligned one ends there.
        r.rank =
            Label(b, row, "Rank", "#1", {0.5f, 0.5f}, {-340, 0}, kRowFont, 110, kb::TextAlign::Left)
                .Get<kb::Text>();
        // The three texts share the row without touching: the rank runs from -340 to -230, the
        // name from -225 to 135, the metres from 190 to 340.
        r.name =
            Label(b, row, "Name", "", {0.5f, 0.5f}, {-225, 0}, kRowFont, 360, kb::TextAlign::Left)
                .Get<kb::Text>();
        r.metres =
            Label(b, row, "Metres", "", {0.5f, 0.5f}, {340, 0}, kRowFont, 150, kb::TextAlign::Right)
                .Get<kb::Text>();
        row.SetActive(false);
        p.rows.push_back(r);
    }
    // The height given here lasts only until the -760 set below, which is under the last row's
    // -688.
    kb::GameObject& status =
        Label(b, box, "Status", "loading", {0.5f, 1}, {kLeftX, -300}, 34, kRowWidth);
    status.Get<kb::Text>()->color = kCaption;
    // Below the rows once they are there; in their middle while there are none.
    status.Get<kb::UiRect>()->anchoredPosition.y = -760;
    p.status = status.Get<kb::Text>();

    // The day's loadout: the same gun and upgrades for every player today.
    kb::GameObject& caption =
        Label(b, box, "LoadoutCaption", "TODAY'S LOADOUT", {0.5f, 1}, {kRightX, -160}, 36, 520);
    caption.Get<kb::Text>()->color = kb::Color::Rgb(0xffd23f);
    kb::GameObject& gun = b.Icon(box, "Gun", {}, {0.5f, 1}, {kRightX - 60, -270}, {250, 140});
    // Guns of different shapes fit inside the 250 by 140 space without being stretched.
    gun.Get<kb::Image>()->preserveAspect = true;
    p.gun = gun.Get<kb::Image>();
    b.Icon(box, "BulletIcon", art::IconBullet(), {0.5f, 1}, {kRightX + 120, -270}, {60, 60});
    p.bullets = Label(b, box, "Bullets", "x3", {0.5f, 1}, {kRightX + 200, -270}, 48, 120,
                      kb::TextAlign::Left)
                    .Get<kb::Text>();
    p.powers = Label(b, box, "Powers", "", {0.5f, 1}, {kRightX, -380}, 32, 600).Get<kb::Text>();

    // The action is given as text, which the compiler doesn't check against BoardPanel: a rename
    // there must be repeated here.
    kb::GameObject& play = Button(b, box, "BtnPlayDaily", {0.5f, 1}, {kRightX, -520}, {440, 120},
                                  kGreen, &p, "PlayDaily");
    b.Icon(play, "Glyph", art::GlyphPlay(), {0.5f, 0.5f}, {-130, 0}, {64, 64});
    Label(b, play, "Label", "PLAY", {0.5f, 0.5f}, {30, 0}, 60, 260);
    kb::GameObject& race =
        Button(b, box, "BtnRace", {0.5f, 1}, {kRightX, -665}, {440, 120}, kOrange, &p, "Race");
    b.Icon(race, "Ghost", art::Gun(1).silhouette, {0.5f, 0.5f}, {-145, 0}, {90, 60});
    // The panel gets the button as well as its label, so it can reach the whole button and not
    // just its words.
    p.race = &race;
    p.raceLabel =
        Label(b, race, "Label", "RACE #1", {0.5f, 0.5f}, {35, 0}, 52, 280).Get<kb::Text>();

    kb::GameObject& close =
        Button(b, box, "BtnClose", {1, 1}, {-20, -20}, {116, 116}, kRed, &p, "Close");
    b.Icon(close, "Glyph", art::GlyphClose(), {0.5f, 0.5f}, {0, 0}, {70, 70});
    panel.SetActive(false);
    return p;
}

void BoardNameStrip(ui::Builder& b, kb::GameObject& panel, MenuSettings& settings) {
    kb::GameObject& strip =
        b.Bar(panel, "BoardStrip", {0.5f, 0.5f}, {0, -400}, {920, 136}, kPanelSolid);
    strip.Get<kb::Image>()->cornerRadius = 34;
    strip.Get<kb::Image>()->raycastTarget = true;
    // Caption and name share a left edge at -420 and may run 560 units, to 140; the button, 260
    // wide around 300, begins at 170.
    kb::GameObject& caption = Label(b, strip, "Caption", "BOARD NAME", {0.5f, 0.5f}, {-420, 34}, 32,
                                    560, kb::TextAlign::Left);
    caption.Get<kb::Text>()->color = kCaption;
    settings.txtBoardName =
        Label(b, strip, "TxtBoardName", "", {0.5f, 0.5f}, {-420, -18}, 42, 560, kb::TextAlign::Left)
            .Get<kb::Text>();
    kb::GameObject& again = Button(b, strip, "BtnNewName", {0.5f, 0.5f}, {300, 0}, {260, 116},
                                   kBlue, &settings, "NewName");
    Label(b, again, "Label", "NEW NAME", {0.5f, 0.5f}, {0, 0}, 38, 230);
    // Settings keeps the strip itself because it starts inactive and has to be switched on through
    // this reference.
    settings.boardStrip = &strip;
    strip.SetActive(false);
}

}  // namespace kickback::menu
