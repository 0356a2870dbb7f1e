/*
 * Turns a RunRecord into a compact byte form and back, for files on disk and for codes a player
 * can paste. EncodeRunInto and DecodeRun are mirror images: the order and width of every field
 * must agree in both, and PatchRunFrames relies on the same layout to change the frame count in
 * place. The bytes open with a magic and a format number and end with a checksum over all that
 * precedes it. Decoding takes nothing on faith: it returns either a whole record or a reason in
 * words, which the file and code readers pass on.
 */
#include "game/replay/run_file.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "game/data/bytes.hpp"
#include "platform/files/files.hpp"

#ifndef KB_GAME_VERSION
// Builds that don't define a version all carry this one, so they accept each other's runs.
#define KB_GAME_VERSION "dev"
#endif

namespace kickback {

namespace {

// Four plain characters with no terminating zero, so it is compared and written with an explicit
// length of 4.
constexpr char kMagic[4] = {'K', 'B', 'R', 'N'};
// 2: pauses and END RUN. 3: the same steps on every platform (our maths, Box2D built alike), so
// a run plays wherever it was recorded; a format 2 file came from a build that could not promise
// that and is refused as another version's.
constexpr uint16_t kFormat = 3;
constexpr const char* kCodePrefix = "KB1-";
// One bit each, together 15, the largest flags byte DecodeRun accepts; a new flag has to raise
// that limit too.
constexpr uint8_t kFlagEnded = 1, kFlagDaily = 2, kFlagTrack = 4, kFlagEndedFromPause = 8;
// In bytes: the encoder cuts the platform and version texts to this, and the decoder reads them
// with the same limit.
constexpr size_t kMaxText = 32;
// The largest width or height the decoder accepts, for the first view and for each later change.
constexpr uint16_t kMaxView = 16384;

bool Finite(float v) {
    return std::isfinite(v);
}
bool FinitePose(const RunPose& p) {
    return Finite(p.x) && Finite(p.y) && Finite(p.angle);
}

}  // namespace

std::string ThisPlatform() {
    // Where a run was recorded, for the one who reads a bug report: every platform replays every
    // other's runs (docs/replays.md says what makes them step alike).
#if defined(__EMSCRIPTEN__)
    return "web-wasm32";
#elif defined(__ANDROID__) && defined(__aarch64__)
    // Android compilers define __linux__ as well, so this test has to stand before the Linux ones,
    // or a phone would call itself linux-arm64.
    return "android-arm64";
#elif defined(__APPLE__) && defined(__aarch64__)
    return "apple-arm64";
#elif defined(__linux__) && defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
    return "linux-arm64";
#else
    // Any other pairing, an Intel Mac for one, lands here; decoding never compares the platform,
    // so the run is still accepted.
    return "other";
#endif
}

std::string ThisVersion() {
    return KB_GAME_VERSION;
}

std::vector<uint8_t> EncodeRun(const RunRecord& run, bool withTrack) {
    std::vector<uint8_t> out;
    EncodeRunInto(run, withTrack, out);
    return out;
}

// Rewrites the frame count and the checksum inside an encoded run without allocating. All checks
// come before the first write, so on false the bytes are unchanged and the run has to be encoded
// again. Only the count changes: it must not fall below the frame of a press, view or pause
// already in the bytes, or DecodeRun will refuse them.
bool PatchRunFrames(std::vector<uint8_t>& bytes, uint32_t frames) {
    // The frame count follows the two texts and the fixed fields after them (see EncodeRunInto).
    constexpr size_t kAfterTexts = 1 + 8 + 8 + 4 + 4 + 4 + 4 * 4 + 4 + 2 + 2;
    // Past the magic (4) and the format (2).
    size_t at = 6;
    for (int text = 0; text < 2; ++text) {
        if (at >= bytes.size()) return false;
        // Each text is a length byte followed by that many characters.
        at += 1 + bytes[at];
    }
    at += kAfterTexts;
    // Measures the count now stored: every byte but its last has the high bit set.
    size_t old = 0;
    while (at + old < bytes.size() && (bytes[at + old] & 0x80))
        ++old;
    ++old;
    // The new count must take as many bytes as the old, since nothing after it can move: 126 to
    // 127 fits, 127 to 128 needs a second byte and returns false. The size test also keeps the
    // checksum arithmetic below from going under zero.
    if (bytes.size() < at + old + 4 || RunFramesBytes(frames) != old ||
        std::memcmp(bytes.data(), kMagic, 4) != 0)
        return false;
    // As ByteWriter::Var and ByteWriter::U32 write them, on the spot.
    uint64_t v = frames;
    // Seven bits a byte, lowest first: 300 becomes 0xAC (44 with the high bit) and then 0x02.
    for (size_t i = 0; i < old; ++i, v >>= 7)
        bytes[at + i] = static_cast<uint8_t>(i + 1 < old ? (v & 0x7f) | 0x80 : v);
    const size_t body = bytes.size() - 4;
    const uint32_t crc = Crc32(std::span<const uint8_t>(bytes.data(), body));
    for (size_t i = 0; i < 4; ++i)
        bytes[body + i] = static_cast<uint8_t>(crc >> (8 * i));
    return true;
}

// Bytes a count takes at seven bits each: 1 up to 127, 2 up to 16383, 3 from 16384.
size_t RunFramesBytes(uint32_t frames) {
    size_t n = 1;
    for (uint64_t v = frames; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

void EncodeRunInto(const RunRecord& run, bool withTrack, std::vector<uint8_t>& out) {
    ByteWriter w;
    out.clear();
    // Borrows the caller's buffer, so its capacity is reused when the same vector is encoded into
    // again; the swap at the end hands it back.
    w.bytes.swap(out);
    w.Raw(kMagic, 4);
    w.U16(kFormat);
    w.Text(run.platform.substr(0, kMaxText));
    w.Text(run.version.substr(0, kMaxText));
    // An empty track is written as no track at all, flag included, so the decoder never looks for
    // its spacing.
    const bool track = withTrack && !run.track.empty();
    w.U8(static_cast<uint8_t>((run.ended ? kFlagEnded : 0) | (run.daily ? kFlagDaily : 0) |
                              (track ? kFlagTrack : 0) |
                              (run.endedFromPause ? kFlagEndedFromPause : 0)));
    w.U64(run.seed);
    // Stored as the raw bits of the double, so it comes back exactly.
    w.U64(std::bit_cast<uint64_t>(run.startTime));
    w.I32(run.gun);
    w.I32(run.mundo);
    w.F32(run.best);
    for (int32_t u : run.updates)
        w.I32(u);
    w.I32(run.day);
    w.U16(run.viewWidth);
    w.U16(run.viewHeight);
    w.Var(run.frames);
    w.F32(run.score);
    w.F32(run.finalPose.x);
    w.F32(run.finalPose.y);
    w.F32(run.finalPose.angle);
    w.Var(run.presses.size());
    // Frames are stored as gaps from the one before: presses at 10, 25 and 40 become 10, 15, 15.
    // The list must be in ascending order, as a step backwards would wrap to a huge gap.
    uint32_t last = 0;
    for (uint32_t f : run.presses) {
        w.Var(f - last);
        last = f;
    }
    w.Var(run.views.size());
    last = 0;
    for (const RunViewChange& v : run.views) {
        w.Var(v.frame - last);
        last = v.frame;
        w.U16(v.width);
        w.U16(v.height);
    }
    w.Var(run.pauses.size());
    last = 0;
    for (const RunPause& p : run.pauses) {
        w.Var(p.frame - last);
        w.Var(p.count);
        // A pause's gap counts from the end of the previous one: 5 frames at 10 and then 3 at 20
        // are written 10, 5, 5, 3. Pauses must therefore not overlap.
        last = p.frame + p.count;
    }
    if (track) {
        w.Var(run.trackEvery);
        w.Var(run.track.size());
        for (const RunPose& p : run.track) {
            w.F32(p.x);
            w.F32(p.y);
            w.F32(p.angle);
        }
    }
    // Must stay last, as it covers every byte written before it.
    w.U32(Crc32(w.bytes));
    out.swap(w.bytes);
}

// Reads the fields in the order EncodeRunInto writes them. With anyBuild the version text may
// differ, but the format must still match.
RunDecode DecodeRun(std::span<const uint8_t> bytes, bool anyBuild) {
    auto refuse = [](std::string why) { return RunDecode{std::nullopt, std::move(why)}; };
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return refuse("not a Kickback replay");
    if (bytes.size() > kMaxRunFileBytes) return refuse("damaged: too large for a replay");
    const size_t body = bytes.size() - 4;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(bytes[body + static_cast<size_t>(i)]) << (8 * i);
    ByteReader r(bytes.first(body));
    r.Skip(4);
    uint16_t format = r.U16();
    // The format comes before the checksum test: a newer format may check itself otherwise.
    if (r.Ok() && format != kFormat)
        return refuse("made by another version of the game (replay format " +
                      std::to_string(format) + ", this one reads " + std::to_string(kFormat) + ")");
    if (Crc32(bytes.first(body)) != stored) return refuse("damaged: its checksum does not match");

    RunRecord run;
    run.platform = r.Text(kMaxText);
    run.version = r.Text(kMaxText);
    uint8_t flags = r.U8();
    run.ended = flags & kFlagEnded;
    run.daily = flags & kFlagDaily;
    bool track = flags & kFlagTrack;
    run.endedFromPause = flags & kFlagEndedFromPause;
    if (flags > 15) return refuse("damaged: flags no version of the game writes");
    run.seed = r.U64();
    run.startTime = std::bit_cast<double>(r.U64());
    run.gun = r.I32();
    run.mundo = r.I32();
    run.best = r.F32();
    for (int32_t& u : run.updates)
        u = r.I32();
    run.day = r.I32();
    run.viewWidth = r.U16();
    run.viewHeight = r.U16();
    const uint64_t frames = r.Var(UINT32_MAX);
    if (r.Ok() && frames > kMaxRunFrames)
        return refuse("damaged: longer than a replay holds (" + std::to_string(frames) +
                      " frames, at most " + std::to_string(kMaxRunFrames) + ")");
    run.frames = static_cast<uint32_t>(frames);
    run.score = r.F32();
    // Braces evaluate their reads left to right; the arguments of an ordinary call would not
    // promise that order, and x, y and angle could be swapped.
    run.finalPose = {r.F32(), r.F32(), r.F32()};
    const uint64_t presses = r.Var(run.frames + 1ull);
    uint64_t at = 0;
    // Testing the reader each round ends the loop at the first failed read, however large the
    // claimed count.
    for (uint64_t i = 0; r.Ok() && i < presses; ++i) {
        at += r.Var(kMaxRunFrames);
        if (at > run.frames) return refuse("damaged: a press after the run's end");
        // A gap of zero is valid only for the first press, which may fall in frame 0.
        if (!run.presses.empty() && at == run.presses.back())
            return refuse("damaged: two presses in one frame");
        run.presses.push_back(static_cast<uint32_t>(at));
    }
    const uint64_t views = r.Var(run.frames + 1ull);
    at = 0;
    for (uint64_t i = 0; r.Ok() && i < views; ++i) {
        at += r.Var(kMaxRunFrames);
        if (at > run.frames) return refuse("damaged: a view change after the run's end");
        RunViewChange v{static_cast<uint32_t>(at), r.U16(), r.U16()};
        if (v.width == 0 || v.height == 0 || v.width > kMaxView || v.height > kMaxView)
            return refuse("damaged: a view of no size");
        run.views.push_back(v);
    }
    const uint64_t pauses = r.Var(run.frames + 1ull);
    at = 0;
    for (uint64_t i = 0; r.Ok() && i < pauses; ++i) {
        at += r.Var(kMaxRunFrames);
        const uint64_t count = r.Var(kMaxRunFrames);
        if (count == 0 || at + count > run.frames)
            return refuse("damaged: a pause outside the run");
        run.pauses.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(count)});
        // Moves to the pause's end, matching how the encoder measures the next gap.
        at += count;
    }
    if (track) {
        run.trackEvery = static_cast<uint32_t>(r.Var(kMaxRunFrames));
        if (run.trackEvery == 0) return refuse("damaged: a track with no spacing");
        // Bounds the poses by the run's length: 100 frames with one every 6 allow at most 18.
        const uint64_t poses = r.Var(run.frames / run.trackEvery + 2ull);
        for (uint64_t i = 0; r.Ok() && i < poses; ++i) {
            RunPose p{r.F32(), r.F32(), r.F32()};
            if (!FinitePose(p)) return refuse("damaged: a track pose that is not a number");
            run.track.push_back(p);
        }
    }
    // Short input is reported here, before the range checks below judge values that may not have
    // been read.
    if (!r.Ok()) return refuse("damaged: it ends before its last field");
    if (!r.AtEnd()) return refuse("damaged: bytes after its last field");
    if (run.viewWidth == 0 || run.viewHeight == 0 || run.viewWidth > kMaxView ||
        run.viewHeight > kMaxView)
        return refuse("damaged: a view of no size");
    if (run.gun < 1 || run.gun > 30 || run.mundo < 1 || run.mundo > 30 || !Finite(run.best) ||
        !Finite(run.score) || !FinitePose(run.finalPose))
        return refuse("damaged: a value out of range");
    // Written as negated comparisons so that a NaN, which fails both, is refused too.
    if (!(run.startTime >= 0) || !(run.startTime <= kMaxStartTime))
        return refuse("damaged: its clock is out of range (a run starts within a year of play)");
    for (int32_t u : run.updates)
        if (u < 0) return refuse("damaged: a value out of range");
    if (anyBuild) return {std::move(run), {}};
    if (run.version != ThisVersion())
        return refuse("made by another version of the game (" + run.version + ", this is " +
                      ThisVersion() + ")");
    return {std::move(run), {}};
}

// Summed in 64 bits and capped at the run's length, so frames less paused frames cannot go below
// zero.
uint32_t PausedFrames(const RunRecord& run) {
    uint64_t n = 0;
    for (const RunPause& p : run.pauses)
        n += p.count;
    return static_cast<uint32_t>(n > run.frames ? run.frames : n);
}

// Leaves the track out to keep the code short, so a run read back from a code has no poses for its
// path.
std::string RunToCode(const RunRecord& run) {
    return kCodePrefix + Base64UrlEncode(EncodeRun(run, false));
}

RunDecode RunFromCode(const std::string& code) {
    std::string text = code;
    // Pasting often brings a trailing line break or space along; only the end is trimmed, so the
    // prefix must still come first.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const std::string prefix = kCodePrefix;
    if (text.compare(0, prefix.size(), prefix) != 0)
        return {std::nullopt, "not a Kickback replay code (it starts with " + prefix + ")"};
    // A code is the inputs of one run: a few hundred letters, never megabytes.
    if (text.size() > 64 * 1024) return {std::nullopt, "damaged: too long for a replay code"};
    std::optional<std::vector<uint8_t>> bytes = Base64UrlDecode(text.substr(prefix.size()));
    if (!bytes) return {std::nullopt, "damaged: not base64url text"};
    return DecodeRun(*bytes);
}

RunDecode ReadRunFile(const std::string& path) {
    kb::FileRead f = kb::ReadFile(path, kMaxRunFileBytes);
    if (f.status == kb::ReadStatus::TooLarge) return {std::nullopt, "damaged: too large"};
    if (f.status != kb::ReadStatus::Ok) return {std::nullopt, f.reason};
    return DecodeRun(f.bytes);
}

// Replaces the file through AtomicReplace and returns its result, so the caller learns whether the
// run was kept.
bool WriteRunFile(const std::string& path, const RunRecord& run) {
    std::vector<uint8_t> bytes = EncodeRun(run);
    return kb::AtomicReplace(path, bytes);
}

}  // namespace kickback
