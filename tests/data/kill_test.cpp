// A save interrupted at any moment leaves either the old or the new record, never a mix, and
// never more than one temporary file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "game/data/save_file.hpp"
#include "tests/data/temp_dir.hpp"

namespace kickback {
namespace {

class SaveUnderKill : public testing::TempDir {};

TEST_F(SaveUnderKill, FileIsAlwaysOneOfTheTwoRecords) {
    GameData a;
    a.SetCoins(111);
    GameData b;
    b.SetCoins(222);
    b.SetBest(98.5f);
    b.SetMundo(3);
    b.SetArma(2);
    for (int k = 0; k < 30; ++k)
        b.SetGuns(k, 1);
    const std::string path = Path("test3.dat");
    ASSERT_TRUE(SaveGameData(path, a));

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    // Longer waits, for a machine so slow that no child got through its first save in time.
    std::uniform_int_distribution<int> longDelayUs(4000, 40000);
    int sawA = 0, sawB = 0;
    // 300 rounds, and more (up to a limit) until the kill has struck in both halves of the
    // child's cycle: a test that only ever found one record would prove nothing of the other.
    for (int round = 0; round < 300 || ((sawA == 0 || sawB == 0) && round < 1000); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                SaveGameData(path, b);
                SaveGameData(path, a);
            }
        }
        usleep(static_cast<useconds_t>(round < 300 ? delayUs(rng) : longDelayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // At most the one fixed temporary is left behind, however many saves were killed.
        const std::vector<std::string> listing = Listing();
        const bool clean = listing == std::vector<std::string>{"test3.dat"} ||
                           listing == std::vector<std::string>{"test3.dat", "test3.dat.tmp"};
        ASSERT_TRUE(clean) << "round " << round << ": " << listing.size() << " files";
        auto loaded = ReadGameDataFile(path);
        ASSERT_TRUE(loaded) << "round " << round << ": " << loaded.error();
        const bool isA = loaded.value() == a;
        const bool isB = loaded.value() == b;
        ASSERT_TRUE(isA || isB) << "round " << round;
        sawA += isA;
        sawB += isB;
    }
    // The next start removes the leftover and loads the record.
    SaveFileKeeper next(path, [](const std::string&) {});
    EXPECT_TRUE(next.Load());
    EXPECT_EQ(Listing(), std::vector<std::string>{"test3.dat"});
    RecordProperty("saw_a", sawA);
    RecordProperty("saw_b", sawB);
    EXPECT_GT(sawA, 0) << "no kill left the first record";
    EXPECT_GT(sawB, 0) << "no kill left the second record";
}

}  // namespace
}  // namespace kickback
