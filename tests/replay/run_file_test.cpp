// The replay file and code: what is written reads back whole, and what cannot be trusted (cut
// short, a bit flipped, another version or platform, values no run can have) is refused with
// a reason, never played wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/data/bytes.hpp"
#include "game/replay/run_file.hpp"

namespace kickback {
namespace {

// The checksum every file beside the save carries: the standard CRC-32, whatever the length and
// wherever the bytes start (files written by earlier builds must still check).
TEST(Checksum, IsTheStandardCrc32AtEveryLengthAndOffset) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
    auto bitwise = [](std::span<const uint8_t> b) {
        uint32_t c = 0xFFFFFFFFu;
        for (uint8_t v : b) {
            c ^= v;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 151 + 7);
    for (size_t start = 0; start < 9; ++start)
        for (size_t n = 0; start + n <= bytes.size(); n += 1 + n / 4)
            ASSERT_EQ(Crc32({bytes.data() + start, n}), bitwise({bytes.data() + start, n}))
                << start << " " << n;
}

RunRecord Sample(bool withTrack = true) {
    RunRecord r;
    r.platform = ThisPlatform();
    r.version = ThisVersion();
    r.seed = 0x1234567890abcdefull;
    r.startTime = 12.345678901234;
    r.gun = 3;
    r.mundo = 4;
    r.best = 312.5f;
    r.updates[0] = 7;
    r.updates[1] = 1500;
    r.daily = true;
    r.day = 20811;
    r.viewWidth = 2560;
    r.viewHeight = 1080;
    r.ended = true;
    r.frames = 1534;
    r.score = 311.75f;
    r.finalPose = {415.6f, -1.25f, -2877.5f};
    r.presses = {0, 41, 90, 91, 400, 1200};
    r.views = {{300, 1280, 720}, {301, 1920, 1080}};
    if (withTrack)
        for (uint32_t f = 0; f < r.frames; f += r.trackEvery)
            r.track.push_back({static_cast<float>(f) * 0.25f, 4, static_cast<float>(f)});
    return r;
}

TEST(RunFile, ARunReadsBackWholeAndItsCodeCarriesEverythingButTheTrack) {
    RunRecord r = Sample();
    RunDecode d = DecodeRun(EncodeRun(r));
    ASSERT_TRUE(d.run) << d.error;
    EXPECT_EQ(*d.run, r);

    std::string code = RunToCode(r);
    EXPECT_EQ(code.find_first_of(" \n+/="), std::string::npos) << "one url-safe line";
    // A few presses make a code of a few hundred characters at most.
    EXPECT_LT(code.size(), 300u);
    RunDecode c = RunFromCode(code + "\n");
    ASSERT_TRUE(c.run) << c.error;
    RunRecord noTrack = r;
    noTrack.track.clear();
    EXPECT_EQ(*c.run, noTrack);
}

// The largest recording the game can write: an hour of frames (where recording stops), a press
// in every one, the view changed in every one, a pose every third, and a clock a year in. It
// fits the reader's size limit and reads back whole.
TEST(RunFile, TheLongestRecordingTheGameWritesReadsBack) {
    RunRecord r = Sample(false);
    r.frames = kMaxRunFrames;
    r.startTime = kMaxStartTime;
    r.presses.clear();
    r.views.clear();
    for (uint32_t f = 0; f < r.frames; ++f) {
        r.presses.push_back(f);
        if (f > 0) r.views.push_back({f, static_cast<uint16_t>(f % 2 ? 1280 : 1920), 720});
        if (f % r.trackEvery == 0) r.track.push_back({static_cast<float>(f), 2, 3});
    }
    const std::vector<uint8_t> bytes = EncodeRun(r);
    EXPECT_LE(bytes.size(), kMaxRunFileBytes);
    RunDecode d = DecodeRun(bytes);
    ASSERT_TRUE(d.run) << d.error;
    EXPECT_EQ(*d.run, r);
}

// A frame count rewritten in place gives the bytes a whole new encoding would, as long as it
// takes as many bytes; else the bytes stay as they were.
TEST(RunFile, AFrameCountRewrittenInPlaceIsTheNewEncodingOrNothing) {
    struct Case {
        uint32_t from, to;
        bool patched;
    };
    for (Case c : {Case{1534, 1535, true}, Case{1, 127, true}, Case{127, 128, false},
                   Case{16383, 16384, false}, Case{200000, 2000000, true}}) {
        for (const std::string& platform : {std::string(), std::string(40, 'p')}) {
            RunRecord r = Sample(false);
            r.platform = platform;  // the frame count's place follows the texts' lengths
            r.frames = c.from;
            std::vector<uint8_t> bytes = EncodeRun(r, false);
            const std::vector<uint8_t> before = bytes;
            EXPECT_EQ(PatchRunFrames(bytes, c.to), c.patched) << c.from << " " << c.to;
            r.frames = c.to;
            EXPECT_EQ(bytes, c.patched ? EncodeRun(r, false) : before) << c.from << " " << c.to;
        }
    }
    std::vector<uint8_t> junk(40, 0xFF);
    EXPECT_FALSE(PatchRunFrames(junk, 5));
    EXPECT_EQ(junk, std::vector<uint8_t>(40, 0xFF));
}

TEST(RunFile, EveryCutAndEveryFlippedBitIsRefused) {
    for (bool track : {false, true}) {
        const std::vector<uint8_t> good = EncodeRun(Sample(track));
        for (size_t n = 0; n < good.size(); ++n) {
            std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
            EXPECT_FALSE(DecodeRun(cut).run) << "cut to " << n;
        }
        // Every bit of the short file; a spread of bits through the long one.
        const size_t stride = track ? 7 : 1;
        for (size_t bit = 0; bit < good.size() * 8; bit += stride) {
            std::vector<uint8_t> bad = good;
            bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            RunDecode d = DecodeRun(bad);
            EXPECT_FALSE(d.run) << "bit " << bit;
            EXPECT_FALSE(d.error.empty());
        }
    }
}

TEST(RunFile, RunsNoBuildCanPlayAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(RunRecord&)> edit;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another version", [](RunRecord& r) { r.version = "0.0.1"; }, "another version"},
        {"the browser build", [](RunRecord& r) { r.platform = "web-wasm32"; }, "web-wasm32"},
        {"a press after the end", [](RunRecord& r) { r.presses.push_back(r.frames + 5); },
         "after the run's end"},
        {"two presses in a frame",
         [](RunRecord& r) {
             r.presses = {10, 10};
         },
         "two presses"},
        {"a view of no size", [](RunRecord& r) { r.viewWidth = 0; }, "no size"},
        {"a gun no record holds", [](RunRecord& r) { r.gun = 31; }, "out of range"},
        {"a score that is not a number", [](RunRecord& r) { r.score = std::nanf(""); },
         "out of range"},
        {"a track pose that is not a number",
         [](RunRecord& r) { r.track[2].y = std::numeric_limits<float>::infinity(); },
         "not a number"},
        {"a frame count past an hour", [](RunRecord& r) { r.frames = kMaxRunFrames + 1; },
         "longer than a replay holds (216001 frames, at most 216000)"},
        {"a clock past a year", [](RunRecord& r) { r.startTime = kMaxStartTime * 1.0001; },
         "clock is out of range"},
        {"a clock past float's range", [](RunRecord& r) { r.startTime = 1e41; },
         "clock is out of range"},
        {"a clock at 1e300", [](RunRecord& r) { r.startTime = 1e300; }, "clock is out of range"},
        {"a clock before the start", [](RunRecord& r) { r.startTime = -0.5; },
         "clock is out of range"},
        {"a clock that is not a number", [](RunRecord& r) { r.startTime = std::nan(""); },
         "clock is out of range"},
    };
    for (const Case& c : cases) {
        RunRecord r = Sample();
        c.edit(r);
        RunDecode d = DecodeRun(EncodeRun(r));
        EXPECT_FALSE(d.run) << c.name;
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
    }
    // Not a replay at all, and a code that is not one.
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    EXPECT_EQ(DecodeRun(text).error, "not a Kickback replay");
    EXPECT_FALSE(RunFromCode("KB1-not*base64").run);
    EXPECT_FALSE(RunFromCode("hello").run);
    EXPECT_FALSE(RunFromCode("KB1-" + std::string(100000, 'A')).run);
}

}  // namespace
}  // namespace kickback
