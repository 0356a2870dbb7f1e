// The small files kept beside the save in the data folder: the run history, the daily bests and
// the game's own options. Each is a small file (game/data/bytes.hpp), written atomically and
// durably; a reader refuses a file it cannot trust and the game goes on as if it were absent.
// A refused file is moved aside (name.bad) before anything is written over it, so nothing the
// player had is lost to a bug of ours; behind a link it is left alone (kb::ReplaceKeptFile).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/data/bytes.hpp"
#include "game/data/calendar.hpp"

namespace kickback {

// The data folder's path joined with `name`; empty when there is no data folder.
std::string BesideSave(const std::string& name);

inline constexpr const char* kLastRunFile = "last.kbrun";
inline constexpr const char* kBestRunFile = "best.kbrun";
inline constexpr const char* kDailyRunFile = "daily.kbrun";  // today's best daily flight
inline constexpr const char* kHistoryFile = "history.kbhist";
inline constexpr const char* kDailyFile = "daily.kbday";
inline constexpr const char* kOptionsFile = "options.kbopt";

// The file's bytes. Missing: nothing, and nothing to refuse. There but unreadable (too large,
// not a file, no permission): nothing, and `refused` is set.
std::optional<std::vector<uint8_t>> LoadSmallFile(const std::string& path, bool& refused);

// ---- run history: the latest runs, oldest first ----
struct HistoryEntry {
    float metres = 0;
    int32_t gun = 1;
    bool daily = false;
    bool operator==(const HistoryEntry&) const = default;
};
inline constexpr size_t kHistoryKept = 100;

std::vector<uint8_t> EncodeHistory(const std::vector<HistoryEntry>& runs);
std::optional<std::vector<HistoryEntry>> DecodeHistory(std::span<const uint8_t> bytes);
// Missing or refused: empty.
std::vector<HistoryEntry> ReadHistory(const std::string& path);
// Adds a run, keeping the latest kHistoryKept.
bool AppendHistory(const std::string& path, const HistoryEntry& run);

// ---- daily bests: the best of each recent day ----
struct DailyBest {
    int32_t day = 0;
    float metres = 0;
    bool operator==(const DailyBest&) const = default;
};
inline constexpr size_t kDailyDaysKept = 31;

std::vector<uint8_t> EncodeDailyBests(const std::vector<DailyBest>& days);
std::optional<std::vector<DailyBest>> DecodeDailyBests(std::span<const uint8_t> bytes);
// 0 when the day has no run yet.
float ReadDailyBest(const std::string& path, int32_t day);
// Keeps `metres` as the day's best when it beats it; true when it did.
bool RecordDailyRun(const std::string& path, int32_t day, float metres);

// ---- the game's own options (the record keeps the three of the original panel) ----
struct Options {
    bool ghost = true;
    bool operator==(const Options&) const = default;
};
std::vector<uint8_t> EncodeOptions(const Options& o);
std::optional<Options> DecodeOptions(std::span<const uint8_t> bytes);
Options ReadOptions(const std::string& path);
bool WriteOptions(const std::string& path, const Options& o);

}  // namespace kickback
