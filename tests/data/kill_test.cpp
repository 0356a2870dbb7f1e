// A save interrupted at any moment leaves either the old or the new record, never a mix.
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
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                SaveGameData(path, b);
                SaveGameData(path, a);
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        auto loaded = ReadGameDataFile(path);
        ASSERT_TRUE(loaded) << "round " << round << ": " << loaded.error();
        const bool isA = loaded.value() == a;
        const bool isB = loaded.value() == b;
        ASSERT_TRUE(isA || isB) << "round " << round;
        sawA += isA;
        sawB += isB;
    }
    RecordProperty("saw_a", sawA);
    RecordProperty("saw_b", sawB);
}

}  // namespace
}  // namespace kickback
