// The player record as one MS-NRBF stream, and the file that holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/game_data.hpp"
#include "platform/nrbf/result.hpp"

namespace kickback {

// The file name part of the save path; it brings its own leading slash.
inline constexpr std::string_view kSaveFileName = "/test3.dat";
// Guns the game has; a stored selection beyond them is brought back into range.
inline constexpr int kGunCount = 9;

// Full name of the game's code library, as written into every save (a build setting).
std::string_view GameLibraryName();
// The persistent data folder followed directly by kSaveFileName.
std::string SaveFilePath();

// The stream for `data`: 504 bytes plus the name for the game's array lengths and names shorter
// than 128 bytes.
std::vector<uint8_t> EncodeGameData(const GameData& data,
                                    std::string_view libraryName = GameLibraryName());

// The record held by a stream whose root object is a GameData class, with the load repairs
// applied, or the reason there is none. Any library name is accepted.
kb::Result<GameData> DecodeGameData(std::span<const uint8_t> bytes, int maxGuns = kGunCount);

// Reads and decodes the file; the reason says why there is no record.
kb::Result<GameData> ReadGameDataFile(const std::string& path, int maxGuns = kGunCount);
std::optional<GameData> LoadGameData(const std::string& path, int maxGuns = kGunCount);

// Writes the whole record, atomically: on failure the old file stays whole.
bool SaveGameData(const std::string& path, const GameData& data);

}  // namespace kickback
