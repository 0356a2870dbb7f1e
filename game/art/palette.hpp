// Shared colours of the game's art, so guns, props and icons feel like one set.
#pragma once

#include "platform/host/math.hpp"

namespace kickback::art::palette {

using kb::Color;

// Menu art hands this to Builder as its ink, so a change here reaches the switches, glyphs and
// markers alike.
constexpr Color kInk = Color::Rgb(0x1d1b2b);  // outlines
// Translucent black, so whatever lies under a shadow still shows through it.
constexpr Color kShadow = Color::Rgb(0x000000, 0.28f);
constexpr Color kShine = Color::Rgb(0xffffff, 0.35f);

constexpr Color kSteelDark = Color::Rgb(0x343944);
constexpr Color kSteel = Color::Rgb(0x4d5463);
constexpr Color kSteelLight = Color::Rgb(0x7a8496);
constexpr Color kSteelShine = Color::Rgb(0xa9b3c4);

constexpr Color kPolymer = Color::Rgb(0x2a2d35);
constexpr Color kPolymerLight = Color::Rgb(0x41454f);

// The heavy marker uses all three silvers: the middle one for the handle, the dark one for the
// body and the light one for the gleam, so they must stay apart in brightness.
constexpr Color kSilverDark = Color::Rgb(0x7d8593);
constexpr Color kSilver = Color::Rgb(0xb4bcc8);
constexpr Color kSilverLight = Color::Rgb(0xe3e8ee);

constexpr Color kWoodDark = Color::Rgb(0x6b3a1c);
constexpr Color kWood = Color::Rgb(0x9c5a2c);
constexpr Color kWoodLight = Color::Rgb(0xc98043);

constexpr Color kOliveDark = Color::Rgb(0x3f4a22);
constexpr Color kOlive = Color::Rgb(0x5f6e32);
constexpr Color kOliveLight = Color::Rgb(0x84964a);

constexpr Color kBrassDark = Color::Rgb(0xa8741c);
constexpr Color kBrass = Color::Rgb(0xe0a932);
constexpr Color kBrassLight = Color::Rgb(0xffd86b);

constexpr Color kGold = Color::Rgb(0xffc61a);
constexpr Color kGoldDark = Color::Rgb(0xe08e0b);
constexpr Color kGoldLight = Color::Rgb(0xffe680);

// The Pradera and Nieve rows in terrain.cpp spell out this same hex themselves, so changing it
// here leaves those worlds as they are.
constexpr Color kRed = Color::Rgb(0xe8413c);
constexpr Color kRedDark = Color::Rgb(0xa82420);
constexpr Color kOrange = Color::Rgb(0xff8c1a);
constexpr Color kYellow = Color::Rgb(0xffd93d);
constexpr Color kCyan = Color::Rgb(0x7ff6ff);
constexpr Color kTeal = Color::Rgb(0x22b8a8);
constexpr Color kTealDark = Color::Rgb(0x137a70);
constexpr Color kPurple = Color::Rgb(0x7a48d8);
constexpr Color kPurpleDark = Color::Rgb(0x4e2a9a);
// Face of the tick switch in force; the dim faces take greys written out in Switch instead.
constexpr Color kGreen = Color::Rgb(0x5ad14a);
constexpr Color kGreenDark = Color::Rgb(0x2f8f2a);
constexpr Color kWhite = Color::Rgb(0xffffff);

}  // namespace kickback::art::palette
