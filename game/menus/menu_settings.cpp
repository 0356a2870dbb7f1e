/*
 * Shows the player's settings as pairs of on and off images and applies a press on either. Sound,
 * music and vibration share one path, driven by a table of member pointers into the game record;
 * the ghost goes through the run director and the board name through the board client. Creation
 * binds the operations and takes out the vibration row where it is of no use. The first frame then
 * paints the stored values and places the name strip, which depends on the box's final height.
 */
#include "game/menus/menu_settings.hpp"

#include <algorithm>
#include <string>

#include "game/audio/sound_manager.hpp"
#include "game/board/board_client.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/run_director.hpp"
#include "platform/system/system.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

// Each entry joins an operation name to the record's getter and setter and to the two images, so
// Set and Show need no case for each switch.
const std::array<MenuSettings::Switch, 3> MenuSettings::kSwitches{{
    {"Sound", &GameData::SoundOn, &GameData::SetSoundOn, &MenuSettings::imgSoundOn,
     &MenuSettings::imgSoundOff},
    {"Music", &GameData::MusicOn, &GameData::SetMusicOn, &MenuSettings::imgMusicOn,
     &MenuSettings::imgMusicOff},
    {"Vibration", &GameData::Vibrate, &GameData::SetVibrate, &MenuSettings::imgVibrationOn,
     &MenuSettings::imgVibrationOff},
}};

void MenuSettings::OnCreate() {
    // The lambdas keep a reference to the table entry, which is sound because the table is static
    // and outlives the panel. The names come out as "SoundOn", "SoundOff" and so on.
    for (const Switch& s : kSwitches) {
        Operation(std::string(s.name) + "On", [this, &s] { Set(s, true); });
        Operation(std::string(s.name) + "Off", [this, &s] { Set(s, false); });
    }
    Operation("GhostOn", [this] { GhostOn(); });
    Operation("GhostOff", [this] { GhostOff(); });
    Operation("Close", [this] { Close(); });
    Operation("NewName", [this] { NewName(); });
    // Here, when the panel first opens, so that not even its first frame shows the row.
    auto* system = GetHost().FindService<kb::SystemService>();
    // Without a system service the row stays.
    if (system && !system->CanVibrate()) HideVibrationRow();
}

// A device that cannot vibrate shows no switch for it. The row's pieces share its name; the rows
// under it move up into its place and the box loses a row's height, as if built without it.
void MenuSettings::HideVibrationRow() {
    // The on image stands for the whole row: its height is the row's, and its parent is the box.
    const kb::UiRect* at = imgVibrationOn ? imgVibrationOn->Object().Get<kb::UiRect>() : nullptr;
    kb::Node* box = imgVibrationOn ? imgVibrationOn->Object().GetNode().Parent() : nullptr;
    if (!at || !box) return;
    for (const char* part : {"VIBRATIONIcon", "VIBRATIONLabel", "VIBRATIONOn", "VIBRATIONOff"})
        if (kb::Node* n = box->FindChild(part)) n->Object().SetActive(false);
    // The rows hang from the box's middle; the step is the distance to the row above.
    const float y = at->anchoredPosition.y;
    // A start value beyond any real position; if it is still there after the search, no row lies
    // above and the layout is left as it is.
    float above = 1e9f;
    // Pieces anchored elsewhere than the vertical middle give null, so they are neither measured
    // nor moved.
    auto rowOf = [&](kb::Node* n) -> kb::UiRect* {
        auto* r = n->Object().Get<kb::UiRect>();
        return r && r->anchorMin.y == 0.5f && r->anchorMax.y == 0.5f ? r : nullptr;
    };
    // The lowest piece above the row is the nearest one. The margin of 1 keeps pieces of the same
    // row, set slightly off, from counting as a row above.
    for (kb::Node* n : box->Children())
        if (kb::UiRect* r = rowOf(n); r && r->anchoredPosition.y > y + 1)
            above = std::min(above, r->anchoredPosition.y);
    if (above == 1e9f) return;
    const float step = above - y;
    // With rows at 60, 0 and -60 and the middle one hidden, the step is 60. The lowest goes up to
    // 0, then all go down by 30, which leaves 30 and -30, again even about the middle of the
    // smaller box. The loop moves the hidden row as well, so the comparison uses the height copied
    // beforehand.
    for (kb::Node* n : box->Children()) {
        kb::UiRect* r = rowOf(n);
        if (!r) continue;
        if (r->anchoredPosition.y < y - 1) r->anchoredPosition.y += step;
        r->anchoredPosition.y -= step * 0.5f;
    }
    if (auto* boxRect = box->Object().Get<kb::UiRect>()) boxRect->sizeDelta.y -= step;
}

void MenuSettings::OnFirstFrame() {
    if (!SaveLoad::instance) return;
    const GameData& d = SaveLoad::instance->gameData;
    // Painted without Set, which would return early on an unchanged value.
    for (const Switch& s : kSwitches)
        Show(s, (d.*s.read)());
    if (RunDirector* director = RunDirector::Of(GetHost())) ShowGhost(director->GhostOn());
    ShowBoardName();
}

void MenuSettings::ShowBoardName() {
    const BoardClient* board = BoardClient::Of(GetHost());
    const bool on = board && board->On();
    if (boardStrip) boardStrip->SetActive(on);
    if (!on || !boardStrip) return;
    if (txtBoardName) txtBoardName->SetText(board->Identity().name);
    // Just under the box, however tall the box came out (a device without vibration has a row
    // less).
    const kb::UiRect* box =
        imgSoundOn ? imgSoundOn->Object().GetNode().Parent()->Object().Get<kb::UiRect>() : nullptr;
    // For centred pivots and a common anchor: a box at 0 and 400 tall ends at -200, so a strip 60
    // tall is centred at -244 and its top lies 14 below the box.
    auto* strip = boardStrip->Get<kb::UiRect>();
    if (box && strip)
        strip->anchoredPosition.y =
            box->anchoredPosition.y - box->sizeDelta.y * 0.5f - 14 - strip->sizeDelta.y * 0.5f;
}

void MenuSettings::NewName() {
    BoardClient* board = BoardClient::Of(GetHost());
    if (!board || !board->On()) return;
    if (SoundManager::instance) SoundManager::instance->Touch();
    board->NewName();
    // The label is written from the client's identity, so it has to be read again after the
    // change.
    ShowBoardName();
}

// Entry 0 of each sprite pair marks the side in force, entry 1 the other: true gives sprTilde[0]
// and sprCruz[1], false gives sprTilde[1] and sprCruz[0].
void MenuSettings::ShowGhost(bool value) {
    if (imgGhostOn) imgGhostOn->overrideSprite = sprTilde[value ? 0 : 1];
    if (imgGhostOff) imgGhostOff->overrideSprite = sprCruz[value ? 1 : 0];
}

void MenuSettings::Show(const Switch& s, bool value) {
    if (const kb::Ref<kb::Image>& on = this->*s.on) on->overrideSprite = sprTilde[value ? 0 : 1];
    if (const kb::Ref<kb::Image>& off = this->*s.off) off->overrideSprite = sprCruz[value ? 1 : 0];
}

void MenuSettings::Set(const Switch& s, bool value) {
    if (!SaveLoad::instance) return;
    GameData& d = SaveLoad::instance->gameData;
    // A press on the side already in force neither saves nor repaints.
    if ((d.*s.read)() == value) return;
    (d.*s.write)(value);
    // The record is written first, so that the sound manager reads the new value.
    if (SoundManager::instance) SoundManager::instance->ReadMutes();
    SaveLoad::instance->SaveData();
    Show(s, value);
}

void MenuSettings::GhostOn() {
    RunDirector* director = RunDirector::Of(GetHost());
    // The director holds this setting, so neither the game record nor its save is touched here.
    if (!director || director->GhostOn()) return;
    director->SetGhostOn(true);
    ShowGhost(true);
}

void MenuSettings::GhostOff() {
    RunDirector* director = RunDirector::Of(GetHost());
    if (!director || !director->GhostOn()) return;
    director->SetGhostOn(false);
    ShowGhost(false);
}

void MenuSettings::Close() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    // Hides the object this behaviour itself sits on.
    Object().SetActive(false);
}

}  // namespace kickback
