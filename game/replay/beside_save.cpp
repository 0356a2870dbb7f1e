/*
 * Turns the run history, the daily bests and the options into small framed files and back. Each
 * kind has an encoder and a decoder that work on plain bytes; the functions that take a path load
 * through LoadSmallFile, decode, and, when they write, replace the whole file. Nothing is cached
 * between calls, so each one reads the disk afresh. The writers also work out whether the old file
 * was absent or decoded, and pass that to kb::ReplaceKeptFile, which decides what becomes of it.
 */
#include "game/replay/beside_save.hpp"

#include <cmath>
#include <cstring>

#include "game/data/bytes.hpp"
#include "platform/files/files.hpp"

namespace kickback {

namespace {

constexpr char kHistoryMagic[4] = {'K', 'B', 'H', 'I'};
constexpr char kDailyMagic[4] = {'K', 'B', 'D', 'Y'};
constexpr char kOptionsMagic[4] = {'K', 'B', 'O', 'P'};
constexpr uint16_t kHistoryFormat = 1, kDailyFormat = 1, kOptionsFormat = 1;

// The range a stored distance must lie in. NaN, the infinities, negatives and anything from 1e9 up
// fail, and the decoders then refuse the whole file.
bool Metres(float m) {
    return std::isfinite(m) && m >= 0 && m < 1e9f;
}

}  // namespace

std::optional<std::vector<uint8_t>> LoadSmallFile(const std::string& path, bool& refused) {
    refused = false;
    if (path.empty()) return std::nullopt;
    kb::FileRead f = kb::ReadFile(path, kMaxSmallFile);
    if (f.status == kb::ReadStatus::Missing) return std::nullopt;
    if (f.status != kb::ReadStatus::Ok) {
        refused = true;
        return std::nullopt;
    }
    // The bytes are a member of a local, which a return does not move by itself; without the move
    // they would be copied.
    return std::move(f.bytes);
}

std::string BesideSave(const std::string& name) {
    std::string folder = kb::PersistentDataPath();
    // An empty path passes through LoadSmallFile as a missing file, so without a data folder the
    // readers give their defaults.
    if (folder.empty()) return {};
    return folder + "/" + name;
}

// ---- history ----

std::vector<uint8_t> EncodeHistory(const std::vector<HistoryEntry>& runs) {
    ByteWriter w;
    // Only the tail is written: of 103 runs, `from` is 3 and the three oldest are dropped. The
    // count therefore stays within the kHistoryKept that DecodeHistory gives as its limit.
    const size_t from = runs.size() > kHistoryKept ? runs.size() - kHistoryKept : 0;
    w.Var(runs.size() - from);
    for (size_t i = from; i < runs.size(); ++i) {
        w.F32(runs[i].metres);
        w.U8(static_cast<uint8_t>(runs[i].gun));
        w.U8(runs[i].daily ? 1 : 0);
    }
    return WrapSmallFile(kHistoryMagic, kHistoryFormat, w.bytes);
}

std::optional<std::vector<HistoryEntry>> DecodeHistory(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kHistoryMagic, kHistoryFormat);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    const uint64_t n = r.Var(kHistoryKept);
    std::vector<HistoryEntry> runs;
    for (uint64_t i = 0; r.Ok() && i < n; ++i) {
        HistoryEntry e;
        e.metres = r.F32();
        e.gun = r.U8();
        uint8_t flags = r.U8();
        // One bad entry refuses the whole list; it is not skipped. The flag byte must be 0 or 1,
        // the two values EncodeHistory writes.
        if (!Metres(e.metres) || e.gun < 1 || flags > 1) return std::nullopt;
        e.daily = flags == 1;
        runs.push_back(e);
    }
    // Bytes left over are refused as well as missing ones, so the count has to match the payload
    // exactly.
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return runs;
}

std::vector<HistoryEntry> ReadHistory(const std::string& path) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    if (!bytes) return {};
    return DecodeHistory(*bytes).value_or(std::vector<HistoryEntry>{});
}

bool AppendHistory(const std::string& path, const HistoryEntry& run) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    std::optional<std::vector<HistoryEntry>> runs;
    if (bytes) runs = DecodeHistory(*bytes);
    // True when there was no file or it decoded. Otherwise the old runs cannot be carried over,
    // and the list starts again with this run alone.
    const bool readable = !refused && (!bytes || runs);
    std::vector<HistoryEntry> list = runs.value_or(std::vector<HistoryEntry>{});
    list.push_back(run);
    if (list.size() > kHistoryKept)
        list.erase(list.begin(), list.end() - static_cast<ptrdiff_t>(kHistoryKept));
    return kb::ReplaceKeptFile(path, EncodeHistory(list), readable);
}

// ---- daily bests ----

std::vector<uint8_t> EncodeDailyBests(const std::vector<DailyBest>& days) {
    ByteWriter w;
    const size_t from = days.size() > kDailyDaysKept ? days.size() - kDailyDaysKept : 0;
    w.Var(days.size() - from);
    for (size_t i = from; i < days.size(); ++i) {
        w.I32(days[i].day);
        w.F32(days[i].metres);
    }
    return WrapSmallFile(kDailyMagic, kDailyFormat, w.bytes);
}

std::optional<std::vector<DailyBest>> DecodeDailyBests(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kDailyMagic, kDailyFormat);
    if (!payload) return std::nullopt;
    ByteReader r(*payload);
    const uint64_t n = r.Var(kDailyDaysKept);
    std::vector<DailyBest> days;
    for (uint64_t i = 0; r.Ok() && i < n; ++i) {
        // Braces evaluate left to right, so the day is read before the metres, as EncodeDailyBests
        // writes them. Arguments of an ordinary call would have no such fixed order.
        DailyBest d{r.I32(), r.F32()};
        if (!Metres(d.metres) || d.day < 0) return std::nullopt;
        days.push_back(d);
    }
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return days;
}

float ReadDailyBest(const std::string& path, int32_t day) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    if (!bytes) return 0;
    auto days = DecodeDailyBests(*bytes);
    if (!days) return 0;
    for (const DailyBest& d : *days)
        if (d.day == day) return d.metres;
    return 0;
}

// The result says whether the day's best was beaten, not whether the write succeeded.
bool RecordDailyRun(const std::string& path, int32_t day, float metres) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    std::optional<std::vector<DailyBest>> days;
    if (bytes) days = DecodeDailyBests(*bytes);
    const bool readable = !refused && (!bytes || days);
    std::vector<DailyBest> list = days.value_or(std::vector<DailyBest>{});
    for (DailyBest& d : list) {
        if (d.day != day) continue;
        // An equal distance is no improvement: with 312 on record, another 312 returns here and
        // the file is not rewritten.
        if (metres <= d.metres) return false;
        d.metres = metres;
        kb::ReplaceKeptFile(path, EncodeDailyBests(list), readable);
        return true;
    }
    // A day's first run needs a distance above 0 to get an entry, in keeping with ReadDailyBest,
    // which gives 0 for a day without one.
    if (metres <= 0) return false;
    // New days go to the end, so the encoder's cut drops those added earliest: a 32nd day pushes
    // out the first.
    list.push_back({day, metres});
    kb::ReplaceKeptFile(path, EncodeDailyBests(list), readable);
    return true;
}

// ---- options ----

std::vector<uint8_t> EncodeOptions(const Options& o) {
    const uint8_t payload[1] = {static_cast<uint8_t>(o.ghost ? 1 : 0)};
    return WrapSmallFile(kOptionsMagic, kOptionsFormat, payload);
}

std::optional<Options> DecodeOptions(std::span<const uint8_t> bytes) {
    auto payload = UnwrapSmallFile(bytes, kOptionsMagic, kOptionsFormat);
    // The size is tested before the byte is read, so an empty payload is refused without being
    // indexed.
    if (!payload || payload->size() != 1 || (*payload)[0] > 1) return std::nullopt;
    return Options{.ghost = (*payload)[0] == 1};
}

Options ReadOptions(const std::string& path) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    if (!bytes) return {};
    return DecodeOptions(*bytes).value_or(Options{});
}

bool WriteOptions(const std::string& path, const Options& o) {
    bool refused = false;
    auto bytes = LoadSmallFile(path, refused);
    // The old options are decoded only to learn whether the file is readable; their value is
    // dropped, since `o` replaces them whole.
    const bool readable = !refused && (!bytes || DecodeOptions(*bytes));
    return kb::ReplaceKeptFile(path, EncodeOptions(o), readable);
}

}  // namespace kickback
