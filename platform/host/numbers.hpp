// How numbers become texts and whole numbers in the game.
#pragma once

#include <string>

namespace kb {

// A float rounded for display: nearest whole number, halves away from zero (2.5 -> "3").
std::string FormatWhole(float value);
// A computed value rounded to an integer: halves go to the even neighbour (10.5 -> 10, 45.5 -> 46).
int RoundHalfEven(double value);

}  // namespace kb
