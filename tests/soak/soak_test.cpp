// Many whole loops of the game in one process, played by the bot through the real scenes: run
// after run, nothing may pile up. CI plays 100 runs; `KB_SOAK_RUNS=1000` plays the long soak (run
// it in the sanitizer build to have every allocation checked and every leak reported at exit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KB_SOAK_ASAN 1
// The sanitizer runtime's own count (its header is not installed with g++).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#define KB_SOAK_ASAN 0
#endif

#include "app/launcher/autoplay.hpp"
#include "game/art/terrain.hpp"
#include "game/menus/player_menu.hpp"
#include "game/run/debris.hpp"
#include "game/scenes/setup.hpp"
#include "platform/render/renderer.hpp"
#include "tests/support/test_game.hpp"

namespace kickback {
namespace {

// Resident memory of this process in bytes, as the kernel counts it.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The memory the game holds. Under AddressSanitizer the resident figure is mostly the sanitizer's
// own: freed blocks wait in its quarantine (256 MB by default, which a soak fills over its first
// several hundred runs) before they are reused, so there it is the allocator's count of bytes in
// use, which leaves the quarantine out.
long HeldBytes() {
#if KB_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return ResidentBytes();
#endif
}
constexpr const char* kHeldName = KB_SOAK_ASAN ? "heap in use" : "resident memory";

// Objects that stay: everything but the menu's demo guns and what removes itself on a timer,
// whose numbers at any moment depend on when the moment falls.
size_t LastingObjects(const kb::Host& host) {
    size_t n = 0;
    for (const auto& o : host.Objects()) {
        const kb::Node* root = &o->GetNode();
        while (root->Parent())
            root = root->Parent();
        const kb::GameObject& r = root->Object();
        if (o->Destroyed() || r.Get<PlayerMenu>() || r.Get<DestroyByTime>() ||
            r.Get<DestroyByEnd>())
            continue;
        ++n;
    }
    return n;
}

int SoakRuns() {
    const char* v = std::getenv("KB_SOAK_RUNS");
    const int n = v ? std::atoi(v) : 100;
    // The memory is compared with what it was after run 50; it needs runs after that.
    return n < 60 ? 60 : n;
}

struct Sample {
    long held;
    long resident;
    size_t objects;
    long pieces;  // what the terrain pieces' pictures hold
};

TEST(Soak, RunAfterRunNothingPilesUp) {
    const int runs = SoakRuns();
    constexpr int kSettled = 50;
    TestGameOptions options;
    options.scene = kFirstScene;
    options.seed = 11;
    options.draw = true;  // a renderer, so taps map to window pixels as in the game
    TestGame game(std::move(options));
    kb::Host& host = game.Host();
    auto* renderer = host.FindService<kb::Renderer>();
    ASSERT_NE(renderer, nullptr);
    // As the headless launcher plays: laid out for a 1280x720 frame, nothing drawn. (A drawn
    // frame a run makes new text pictures each run, and their churn through the text cache,
    // whose bound its own tests check, leaves the allocator's free lists a little more scattered
    // run by run: resident memory creeps up while the heap in use stays flat.)
    renderer->SetDrawing(false);

    std::vector<Sample> after;  // after[k]: once run k + 1 has been paid
    Autoplay bot(runs, [&](const std::string& line) {
        if (line.rfind("run=", 0) != 0) return;
        after.push_back({HeldBytes(), ResidentBytes(), LastingObjects(host),
                         static_cast<long>(art::KeptPieceBytes())});
        const int run = static_cast<int>(after.size());
        if (run == kSettled || run % 100 == 0)
            std::printf(
                "after run %d: %s %ld kB%s, %zu lasting objects\n", run, kHeldName,
                after.back().held / 1024,
                KB_SOAK_ASAN
                    ? (", resident " + std::to_string(after.back().resident / 1024) + " kB").c_str()
                    : "",
                after.back().objects);
    });
    // Ten minutes of game time a run is far more than any run takes: a loop that never ends
    // fails here rather than hanging.
    const long maxFrames = static_cast<long>(runs) * 60 * 600;
    for (long frame = 0; frame < maxFrames && !bot.Finished() && !bot.Stuck(); ++frame) {
        bot.BeforeFrame(host);
        host.RunFrame(TestGame::kFrame);
    }
    ASSERT_FALSE(bot.Stuck()) << bot.StuckReason();
    ASSERT_TRUE(bot.Finished());
    ASSERT_EQ(static_cast<int>(after.size()), runs);

    const Sample& settled = after[kSettled - 1];
    const Sample& last = after.back();
    // The terrain pieces' pictures are made once per template and kept, so they grow as the bot
    // first reaches a world, whenever that is, up to a fixed bound (their own test holds them to
    // it): their bytes are left out here, and everything else must stay flat.
    const long pieces = last.pieces - settled.pieces;
    const long grew = last.held - settled.held - pieces;
    std::printf(
        "%s after run %d: %ld kB; after run %d: %ld kB (%+ld kB, of which %+ld kB the "
        "pieces' pictures, %zu kept)\n",
        kHeldName, kSettled, settled.held / 1024, runs, last.held / 1024,
        (last.held - settled.held) / 1024, pieces / 1024, art::KeptPieceCount());
    EXPECT_LE(grew, 1L << 20) << kHeldName << " grew by more than 1 MB between run " << kSettled
                              << " and run " << runs << ", the pieces' pictures left out";
    EXPECT_LE(art::KeptPieceCount(), art::kKeptPieceLimit);
    // Every run comes back to the same menu: the same objects, none left over from the runs.
    EXPECT_EQ(last.objects, settled.objects);
    EXPECT_LE(game.Audio().PlayingCount(), 40) << "finished one-shots are over";
}

}  // namespace
}  // namespace kickback
