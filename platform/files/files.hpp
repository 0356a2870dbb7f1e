// The app's private data folder and the few whole-file operations the game needs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kb {

// Largest file ReadWholeFile will return; the game's own files are far smaller.
constexpr size_t kMaxReadBytes = 16u << 20;

// The folder the app may write, without a trailing slash. Asked of the platform once; falls back
// to $HOME/.local/share/Kickback, then to the current directory.
std::string PersistentDataPath();
// Replaces the folder for the rest of the run (tests, the --data-dir flag). Empty restores the
// platform's folder.
void SetPersistentDataPath(std::string path);

// The whole content of a regular file, or nothing when it is missing, unreadable, not a regular
// file or larger than kMaxReadBytes.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to the device and renames it over
// `path`. On any failure the temporary file is removed, `path` keeps its old content and the
// result is false.
bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace kb
