// Who a player is on the daily board, with nothing personal in it: a name made of two words and
// a number ("Swift Otter 417"), drawn, never typed, so that no name needs a filter or a
// moderator; and an install id, 32 lowercase hexadecimal digits from the system's random source,
// that says which runs are one player's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kickback {

// The name that `bits` picks: the same bits, the same name. Any 64 bits make a name.
std::string BoardNameFrom(uint64_t bits);
// A name from the system's random source; never `unlike` (the name it replaces).
std::string DrawBoardName(std::string_view unlike = {});
// Exactly a name BoardNameFrom can make: two words of the lists, a number 100 to 999, one space
// between each.
bool IsBoardName(std::string_view text);

inline constexpr size_t kInstallIdLength = 32;
// 128 bits from the system's random source, as lowercase hexadecimal.
std::string DrawInstallId();
bool IsInstallId(std::string_view text);

// 64 bits from the system's random source (the kernel's, or the browser's crypto).
uint64_t SystemRandomBits();

}  // namespace kickback
