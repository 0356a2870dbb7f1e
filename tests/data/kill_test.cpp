// A save interrupted at any moment leaves either the old or the new record, never a mix, and
// never more than one temporary file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
#include "tests/data/temp_dir.hpp"

namespace kickback {
namespace {

class SaveUnderKill : public testing::TempDir {};

// Made at once, and queued for the save writer (as the game makes them), whose thread may be
// anywhere in a save when the kill comes.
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
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "at once");
        ASSERT_TRUE(SaveGameData(path, a));

        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> delayUs(0, 4000);
        // Longer waits, for a machine so slow that no child got through its first save in time.
        std::uniform_int_distribution<int> longDelayUs(4000, 40000);
        int sawA = 0, sawB = 0;
        // 300 rounds, and more (up to a limit) until the kill has struck in both halves of the
        // child's cycle: a test that only ever found one record would prove nothing of the
        // other.
        for (int round = 0; round < 300 || ((sawA == 0 || sawB == 0) && round < 1000); ++round) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (queued) kb::StartSaveWriter();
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
        RecordProperty(queued ? "queued_saw_a" : "saw_a", sawA);
        RecordProperty(queued ? "queued_saw_b" : "saw_b", sawB);
        EXPECT_GT(sawA, 0) << "no kill left the first record";
        EXPECT_GT(sawB, 0) << "no kill left the second record";
    }
}

// Saves reach the disk in the order they were made, whoever makes them: killed at any moment,
// a game that writes `first` and then `second`, round after round, leaves `second` one round
// behind `first` at most, never ahead.
TEST_F(SaveUnderKill, WhatIsOnTheDiskIsAPrefixOfTheSaves) {
    const std::string first = Path("first"), second = Path("second");
    auto round = [](const std::string& path) {
        auto bytes = kb::ReadWholeFile(path);
        return bytes ? std::stoi(std::string(bytes->begin(), bytes->end())) : 0;
    };
    std::mt19937 rng(2027);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (const bool queued : {false, true}) {
        int ahead = 0;
        for (int kills = 0; kills < 60; ++kills) {
            std::filesystem::remove(first);
            std::filesystem::remove(second);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (queued) kb::StartSaveWriter();
                for (int i = 1;; ++i) {
                    const std::string n = std::to_string(i);
                    kb::AtomicReplace(first, std::vector<uint8_t>(n.begin(), n.end()));
                    kb::AtomicReplace(second, std::vector<uint8_t>(n.begin(), n.end()));
                }
            }
            usleep(static_cast<useconds_t>(delayUs(rng)));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            const int f = round(first), s = round(second);
            ASSERT_TRUE(s == f || s + 1 == f)
                << (queued ? "queued" : "at once") << ": first " << f << ", second " << s;
            ahead += s + 1 == f;
        }
        EXPECT_GT(ahead, 0) << "no kill struck between the two saves of a round";
    }
}

}  // namespace
}  // namespace kickback
