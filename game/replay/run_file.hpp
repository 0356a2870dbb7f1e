// A run as a file: everything that decides a run (its seed, the clock it began at, the record's
// gun and upgrades, the daily world, the view's shape) and every press, by frame. Played again
// by this version of the game on any platform, the same run comes out, step for step, to the
// same metres.
//
// Layout (little-endian; docs/replays.md has the table):
//   "KBRN", u16 format, platform (u8 length + text), game version (u8 length + text), u8 flags,
//   u64 seed, f64 start time, i32 gun, i32 guns won, f32 best, 4 x i32 upgrades, i32 day,
//   u16 x 2 view, varint frames, f32 score, f32 x 3 final pose, presses (varint count, varint
//   gaps), view changes (varint count, varint gap + u16 x 2 each), pauses (varint count,
//   varint gap + varint length each), [track], u32 CRC-32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/data/game_data.hpp"

namespace kickback {

// The gun's place and angle (degrees) at one moment.
struct RunPose {
    float x = 0, y = 0, angle = 0;
    bool operator==(const RunPose&) const = default;
};

struct RunViewChange {
    uint32_t frame = 0;
    uint16_t width = 0, height = 0;
    bool operator==(const RunViewChange&) const = default;
};

// Frames in which the host stood paused (the pause panel up): `count` frames from `frame` on.
struct RunPause {
    uint32_t frame = 0, count = 0;
    bool operator==(const RunPause&) const = default;
};

struct RunRecord {
    std::string platform;  // where it was recorded (every platform plays it)
    std::string version;   // the game's version; replays never cross versions
    uint64_t seed = 0;
    double startTime = 0;  // the host's clock when the run's scene was built
    int32_t gun = 1;       // the record's Arma
    int32_t mundo = 1;     // guns won before the run (which gun it can win, where worlds stop)
    float best = 0;        // the record's best before the run (the line, the confetti)
    std::array<int32_t, kUpgradeSlotsSold> updates = kDefaultUpgrades;  // upgrade values, by slot
    bool daily = false;
    int32_t day = 0;  // the daily world's UTC day, days since 1970-01-01
    uint16_t viewWidth = 1920, viewHeight = 1080;

    // How it went. `ended` is false for a run cut short (a crash report): it replays as far
    // as it was recorded.
    bool ended = false;
    uint32_t frames = 0;  // frames from the scene's build to the end (or the cut)
    float score = 0;      // metres
    RunPose finalPose;

    std::vector<uint32_t> presses;  // frame of each press, from 0, in order
    std::vector<RunViewChange> views;
    std::vector<RunPause> pauses;
    bool endedFromPause = false;  // ended with the pause panel's END RUN in its last frame

    // The gun's pose every `trackEvery` frames, for the ghost; not part of a shared code.
    uint32_t trackEvery = 3;
    std::vector<RunPose> track;

    bool operator==(const RunRecord&) const = default;
};

// The platform this build names in its runs, and the version it writes and accepts.
std::string ThisPlatform();
std::string ThisVersion();

// Bounds a reader holds every file to, from what a real run can produce, so that a replay from
// anywhere costs at most the run it records: a press per frame, a pose per frame, a pause panel
// that stands up for at least a frame, and an hour of frames. A played run lasts minutes; one
// that goes on for an hour (left hanging before its first shot, say) stops being recorded
// there, and its recording replays to that frame. The game's clock at the run's start, in
// seconds, is under a year of play: the aim swings with it as a float.
inline constexpr uint32_t kMaxRunFrames = 60u * 60 * 60;
inline constexpr double kMaxStartTime = 60.0 * 60 * 24 * 365;
// Well over the longest recording the game writes: at most 10 bytes a frame (a press, a view
// change, and a pose every third frame) over kMaxRunFrames.
inline constexpr size_t kMaxRunFileBytes = 4u << 20;

std::vector<uint8_t> EncodeRun(const RunRecord& run, bool withTrack = true);
// The same bytes into `out`, which keeps its capacity.
void EncodeRunInto(const RunRecord& run, bool withTrack, std::vector<uint8_t>& out);

// Rewrites the frame count of bytes that EncodeRunInto made, and their checksum, in place:
// false (and the bytes untouched) when the new count needs another number of bytes, or the
// bytes are not an encoded run. What a recording's snapshot needs every frame, when nothing
// but its frame count has moved on.
// It allocates nothing (a crash handler may call it).
bool PatchRunFrames(std::vector<uint8_t>& bytes, uint32_t frames);
// How many bytes a frame count takes in an encoded run.
size_t RunFramesBytes(uint32_t frames);

// Frames the run stood paused, and the frames it ran (its physics steps): the ghost flies by
// these, so that a pause holds it too.
uint32_t PausedFrames(const RunRecord& run);
inline uint32_t RunSteps(const RunRecord& run) {
    return run.frames - PausedFrames(run);
}

struct RunDecode {
    std::optional<RunRecord> run;
    std::string error;  // one clear phrase when refused ("damaged: ...", "from version ...")
};
// Refuses what it cannot trust: wrong magic or format, a bad checksum, a length past the end
// or past the bounds, presses out of order, another version.
// With `anyBuild`, a run of another version is taken too: a flight for the ghost, which follows
// its recorded poses and never plays its presses.
RunDecode DecodeRun(std::span<const uint8_t> bytes, bool anyBuild = false);

// One line of text for sharing: "KB1-" and the file without its track, base64url.
std::string RunToCode(const RunRecord& run);
RunDecode RunFromCode(const std::string& code);

// Reads a file (at most kMaxRunFileBytes) and decodes it; the error names the file's trouble.
RunDecode ReadRunFile(const std::string& path);
// Atomic, durable: the old file stays whole if the write fails.
bool WriteRunFile(const std::string& path, const RunRecord& run);

}  // namespace kickback
