// SHA-256 (FIPS 180-4), to name a run by its bytes: the board's key for "the same run".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kickback::board {

// The digest as 64 lowercase hex digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace kickback::board
