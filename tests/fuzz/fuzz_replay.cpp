// Fuzzes the replay decoder: a file's bytes, or a shared code when the input starts with the
// code's prefix. Whatever decodes lies within the bounds every replay is held to (so that
// replaying it costs at most the run it records), and written back as a file or a code it reads
// back the same.
//
// With KB_FUZZ_PRINT_MAX_LEN set, prints the largest input worth trying and exits. The seeds
// are real recordings, which scripts/fuzz makes with the game of the same build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/replay/run_file.hpp"

namespace {

using kickback::RunRecord;

// Recordings of played runs are some 25 kB; this leaves room for mutations of the longest.
constexpr size_t kMaxInput = 64u << 10;

void Check(bool held) {
    if (!held) std::abort();
}

// The record as a file without its track holds it: what a code carries.
RunRecord WithoutTrack(RunRecord r) {
    r.track.clear();
    r.trackEvery = RunRecord{}.trackEvery;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("KB_FUZZ_PRINT_MAX_LEN")) {
        std::printf("%zu\n", kMaxInput);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kickback::RunDecode first = text.rfind("KB1-", 0) == 0
                                          ? kickback::RunFromCode(text)
                                          : kickback::DecodeRun({data, size});
    if (!first.run) {
        Check(!first.error.empty());  // a refusal always says why
        return 0;
    }
    const RunRecord& r = *first.run;
    // The bounds: an hour of frames at most, a clock under a year, a press per frame in order,
    // pauses inside the run and in order, poses for the frames there are.
    Check(r.frames <= kickback::kMaxRunFrames);
    Check(r.startTime >= 0 && r.startTime <= kickback::kMaxStartTime);
    Check(r.presses.size() <= r.frames + 1ull);
    for (size_t i = 1; i < r.presses.size(); ++i)
        Check(r.presses[i] > r.presses[i - 1]);
    Check(r.presses.empty() || r.presses.back() <= r.frames);
    uint64_t pausedTo = 0;
    for (const kickback::RunPause& p : r.pauses) {
        Check(p.count > 0 && p.frame >= pausedTo && uint64_t{p.frame} + p.count <= r.frames);
        pausedTo = uint64_t{p.frame} + p.count;
    }
    Check(r.views.size() <= r.frames + 1ull);
    Check(r.track.empty() || r.track.size() <= r.frames / r.trackEvery + 2ull);
    Check(kickback::PausedFrames(r) <= r.frames);

    // Back as a file, and as a code, it reads the same.
    const kickback::RunDecode again = kickback::DecodeRun(kickback::EncodeRun(r));
    Check(again.run &&
          (r.track.empty() ? WithoutTrack(*again.run) == WithoutTrack(r) : *again.run == r));
    const kickback::RunDecode code = kickback::RunFromCode(kickback::RunToCode(r));
    Check(code.run && *code.run == WithoutTrack(r));
    return 0;
}
