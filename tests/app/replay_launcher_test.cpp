// The launcher's replays: a headless run and its replay (from the file and from the shared code)
// end with the same line; a file that cannot be trusted is refused with one line; a run that
// dies leaves its replay beside the save and says where.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/data/gun_marks.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_file.hpp"
#include "platform/files/files.hpp"
#include "tests/support/test_game.hpp"

extern char** environ;

namespace kickback {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(KB_BINARY_DIR) + "/kickback";

struct Result {
    int exitCode = -1;
    std::string out;
};

Result Game(const std::string& args) {
    Result r;
    FILE* p = popen((kGame + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.out += buf;
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The run's own line among a session's output.
std::string RunLineOf(const std::string& out) {
    for (const std::string& l : Lines(out))
        if (l.rfind("kickback: this run ", 0) == 0) return l;
    return {};
}

struct Folder {
    std::string dir = MakeTempDir("kickback-replay-launch");
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(ReplayLauncher, AHeadlessRunAndItsReplayEndWithTheSameLine) {
    Folder f;
    Result run = Game("--headless --data-dir " + f.dir +
                      " --scene Game --seed 4 --taps 1,1.5,2.1 --seconds 40");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string line = RunLineOf(run.out);
    ASSERT_FALSE(line.empty()) << run.out;
    // The run is its gun's best so far.
    const GunMarkTable marks = ReadGunMarks(f.dir + "/" + kGunMarksFile);
    EXPECT_GT(marks[0].best, 0);

    Result replay = Game("--headless --replay " + f.dir + "/last.kbrun");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_EQ(Lines(replay.out), std::vector<std::string>{line});

    Result code = Game("--replay-code-of " + f.dir + "/last.kbrun");
    ASSERT_EQ(code.exitCode, 0) << code.out;
    ASSERT_EQ(Lines(code.out).size(), 1u);
    Result fromCode = Game("--headless --replay-code " + Lines(code.out)[0]);
    EXPECT_EQ(fromCode.exitCode, 0) << fromCode.out;
    EXPECT_EQ(RunLineOf(fromCode.out), line);
    // A replay writes nothing into the player's folder.
    EXPECT_EQ(ReadHistory(f.dir + "/" + kHistoryFile).size(), 1u);
    EXPECT_EQ(ReadGunMarks(f.dir + "/" + kGunMarksFile), marks);
}

TEST(ReplayLauncher, AFileThatCannotBeTrustedIsRefusedWithOneLine) {
    Folder f;
    ASSERT_EQ(
        Game("--headless --data-dir " + f.dir + " --scene Game --taps 1 --seconds 20").exitCode, 0);
    auto good = kb::ReadWholeFile(f.dir + "/last.kbrun");
    ASSERT_TRUE(good);
    RunRecord web = *DecodeRun(*good).run;
    web.platform = "web-wasm32";
    std::vector<uint8_t> flipped = *good;
    flipped[flipped.size() / 2] ^= 4;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {"cut.kbrun", {good->begin(), good->begin() + 30}, "damaged"},
             {"flipped.kbrun", flipped, "damaged"},
             {"web.kbrun", EncodeRun(web), "web-wasm32"},
             {"text.kbrun", {'h', 'i', '\n'}, "not a Kickback replay"},
         }) {
        const std::string path = f.dir + "/" + c.name;
        ASSERT_TRUE(kb::AtomicReplace(path, c.bytes));
        Result r = Game("--headless --replay " + path);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        ASSERT_EQ(Lines(r.out).size(), 1u) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ": " << r.out;
    }
}

TEST(ReplayLauncher, ARunThatDiesLeavesItsReplayBesideTheSave) {
    Folder f;
    // No tap: the gun hangs at the spawn point and the run goes on until the process dies.
    std::vector<std::string> argv = {kGame,     "--headless", "--data-dir", f.dir,
                                     "--scene", "Game",       "--seconds",  "100000"};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    int err = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err, 1);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, kGame.c_str(), &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(err);
    // The run has begun once its first frame has marked the gun as played and saved.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!kb::Exists(f.dir + "/test3.dat") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(kb::Exists(f.dir + "/test3.dat"));
    kill(pid, SIGABRT);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);

    RunDecode crash = ReadRunFile(f.dir + "/crash.kbrun");
    ASSERT_TRUE(crash.run) << crash.error;
    EXPECT_FALSE(crash.run->ended);
    EXPECT_GT(crash.run->frames, 0u);
    Result replay = Game("--headless --replay " + f.dir + "/crash.kbrun");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_NE(replay.out.find("before its run ended"), std::string::npos) << replay.out;
}

}  // namespace
}  // namespace kickback
