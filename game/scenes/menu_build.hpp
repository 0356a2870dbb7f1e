// Pieces the menu scenes share: the backdrop with its demo guns, the transition cover, the
// settings panel, and buttons.
#pragma once

#include <string>

#include "game/scenes/ui_build.hpp"
#include "platform/host/host.hpp"

namespace kickback {

class MenuSettings;
class Transition;

namespace menu {

// Colours of the menus.
inline constexpr kb::Color kPanel = kb::Color::Rgb(0x1d2b44, 0.92f);
// A panel opened over the menu (settings, free coins): nothing beneath may show through its text.
inline constexpr kb::Color kPanelSolid = kb::Color::Rgb(0x1d2b44);
inline constexpr kb::Color kPanelLight = kb::Color::Rgb(0x2c4066);
inline constexpr kb::Color kGreen = kb::Color::Rgb(0x43b837);
inline constexpr kb::Color kOrange = kb::Color::Rgb(0xf08a24);
inline constexpr kb::Color kBlue = kb::Color::Rgb(0x2f86d6);
inline constexpr kb::Color kPurple = kb::Color::Rgb(0x7a48d8);
inline constexpr kb::Color kRed = kb::Color::Rgb(0xd8413c);
inline constexpr kb::Color kDim = kb::Color::Rgb(0x0b1830, 0.6f);
inline constexpr kb::Color kCaption = kb::Color::Rgb(0xc9d6ee);

// The camera, the sky behind the menu and the spawner of demo guns.
void Backdrop(kb::Host& host);

// A demo gun: the run's gun number n with its art, body and effects, fired by PlayerMenu.
kb::Template DemoGunTemplate(int number);

// The cover that every scene change plays, on top of everything; the scene opens uncovering.
Transition& AddTransition(kb::Host& host);

// A rounded button calling `operation` on `target` when clicked.
kb::GameObject& Button(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                       kb::Vec2 anchor, kb::Vec2 pos, kb::Vec2 size, kb::Color color,
                       kb::Behaviour* target, const std::string& operation);
// Binds another operation to a button built before its target existed.
void Bind(kb::GameObject& button, kb::Behaviour& target, const std::string& operation);
// A label sized to a box of `width` (texts are checked against their boxes).
kb::GameObject& Label(ui::Builder& b, kb::GameObject& parent, const std::string& name,
                      const std::string& text, kb::Vec2 anchor, kb::Vec2 pos, float fontSize,
                      float width, kb::TextAlign align = kb::TextAlign::Center);

// The settings panel, hidden, over everything of its canvas.
MenuSettings& SettingsPanel(ui::Builder& b, kb::GameObject& canvas);

}  // namespace menu
}  // namespace kickback
