// The launcher's replays: a headless run and its replay (from the file and from the shared code)
// end with the same line; a file that cannot be trusted is refused with one line; a run that
// dies leaves its replay beside the save and says where.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/data/bytes.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/replay/run_file.hpp"
#include "platform/files/files.hpp"
#include "tests/support/command.hpp"
#include "tests/support/test_game.hpp"

// Drives the built game binary as a child process and judges it from outside, by its exit code,
// its printed lines and the files it leaves in a data folder. The tests share no state: each makes
// a temporary folder, lets a run write into it, then hands the replay or its code to a fresh
// process. Game() goes through a shell and waits for the end, while the crash test spawns its run
// directly because it needs the pid to signal it midway.
extern char** environ;

namespace kickback {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(KB_BINARY_DIR) + "/kickback";

// The game's output, standard error included; `env` goes before the command.
CommandOutcome Game(const std::string& args, const std::string& env = {}) {
    return RunCommand(env + " " + kGame + " " + args);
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
    // With a start position of 0, rfind can match only at the front of the line. The first match
    // wins, and no match gives an empty string.
    for (const std::string& l : Lines(out))
        if (l.rfind("kickback: this run ", 0) == 0) return l;
    return {};
}

struct Folder {
    std::string dir = MakeTempDir("kickback-replay-launch");
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(ReplayLauncher, AHeadlessRunAndItsReplayEndWithTheSameLine) {
    Folder f;
    CommandOutcome run = Game("--headless --data-dir " + f.dir +
                              " --scene Game --seed 4 --taps 1,1.5,2.1 --seconds 40");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string line = RunLineOf(run.output);
    ASSERT_FALSE(line.empty()) << run.output;
    // The run is its gun's best so far.
    const GunMarkTable marks = ReadGunMarks(f.dir + "/" + kGunMarksFile);
    EXPECT_GT(marks[0].best, 0);

    CommandOutcome replay = Game("--headless --replay " + f.dir + "/last.kbrun");
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(Lines(replay.output), std::vector<std::string>{line});

    CommandOutcome code = Game("--replay-code-of " + f.dir + "/last.kbrun");
    ASSERT_EQ(code.exitCode, 0) << code.output;
    ASSERT_EQ(Lines(code.output).size(), 1u);
    CommandOutcome fromCode = Game("--headless --replay-code " + Lines(code.output)[0]);
    EXPECT_EQ(fromCode.exitCode, 0) << fromCode.output;
    EXPECT_EQ(RunLineOf(fromCode.output), line);
    // A replay writes nothing into the player's folder.
    EXPECT_EQ(ReadHistory(f.dir + "/" + kHistoryFile).size(), 1u);
    EXPECT_EQ(ReadGunMarks(f.dir + "/" + kGunMarksFile), marks);
}

// The number after `key=` in a line of the bot's, -1 without one.
long Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1
                                   : std::strtol(line.c_str() + at + key.size() + 2, nullptr, 10);
}

// Bot runs one after another on one record, each in a process of its own as a player's sessions
// are: coins spent on upgrades and guns won carry from run to run. Each run's recording, kept
// beside the save, replays in a fresh process to its recorded frame, metres and pose, although
// that process never went through the menus, the shop and the earlier runs, and no bot read the
// run as it flew. Advanced records fly far and long, past many pieces and boxes; so many seeds
// that such runs are among them.
TEST(ReplayLauncher, BotRunsOnACarriedRecordEachReplayToTheirFrame) {
#if defined(__SANITIZE_ADDRESS__)
    const int runs = 25;  // the sanitizers check what the runs touch; the release build, how far
#else
    const int runs = 130;
#endif
    Folder f, kept;
    struct Replay {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe{nullptr, pclose};
        int seed = 0;
        long metres = -1;
    };
    std::string failed;  // the seeds whose replays parted from their runs
    std::string firstSaid;
    // Waits for a replay started earlier: it must end as its run did, with its metres.
    auto finish = [&](Replay& r) {
        if (!r.pipe) return;
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, r.pipe.get()))
            out += buf;
        const int status = pclose(r.pipe.release());
        const std::string want = "kickback: this run " + std::to_string(r.metres) + "m in ";
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || RunLineOf(out).rfind(want, 0) != 0) {
            if (failed.empty()) firstSaid = out;
            failed += " " + std::to_string(r.seed);
        }
    };
    Replay pending;
    long guns = 0, spent = 0;
    for (int seed = 1; seed <= runs; ++seed) {
        CommandOutcome live = Game("--headless --data-dir " + f.dir + " --seed " +
                                   std::to_string(seed) + " --autoplay 1");
        ASSERT_EQ(live.exitCode, 0) << live.output;
        std::string run, session;  // the run's line, the session's summary
        for (const std::string& l : Lines(live.output)) {
            if (l.rfind("run=1 ", 0) == 0) run = l;
            if (l.rfind("runs=1 ", 0) == 0) session = l;
        }
        ASSERT_FALSE(run.empty() || session.empty()) << live.output;
        guns = std::max(guns, Field(run, "guns"));
        spent += Field(session, "coins_spent");
        const std::string recording = kept.dir + "/" + std::to_string(seed) + ".kbrun";
        fs::copy_file(f.dir + "/last.kbrun", recording);
        // While the next run plays, this one replays beside it.
        finish(pending);
        pending.pipe.reset(
            popen((kGame + " --headless --replay " + recording + " 2>&1").c_str(), "r"));
        pending.seed = seed;
        pending.metres = Field(run, "metres");
        ASSERT_TRUE(pending.pipe);
    }
    finish(pending);
    EXPECT_EQ(failed, "") << "seeds whose runs did not replay as recorded; the first said:\n"
                          << firstSaid;
    // The record went a long way: guns won and upgrades bought.
    EXPECT_GE(guns, 3);
    EXPECT_GT(spent, 0);
}

TEST(ReplayLauncher, AFileThatCannotBeTrustedIsRefusedWithOneLine) {
    Folder f;
    ASSERT_EQ(
        Game("--headless --data-dir " + f.dir + " --scene Game --taps 1 --seconds 20").exitCode, 0);
    auto good = kb::ReadWholeFile(f.dir + "/last.kbrun");
    ASSERT_TRUE(good);
    // The format before every platform stepped alike.
    std::vector<uint8_t> older = *good;
    older[4] = 2;
    const uint32_t crc = Crc32({older.data(), older.size() - 4});
    for (size_t i = 0; i < 4; ++i)
        older[older.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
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
             {"older.kbrun", older, "replay format 2"},
             {"text.kbrun", {'h', 'i', '\n'}, "not a Kickback replay"},
         }) {
        const std::string path = f.dir + "/" + c.name;
        ASSERT_TRUE(kb::AtomicReplace(path, c.bytes));
        CommandOutcome r = Game("--headless --replay " + path);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        ASSERT_EQ(Lines(r.output).size(), 1u) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    }
    // A run the browser recorded plays here like this build's own.
    RunRecord web = *DecodeRun(*good).run;
    web.platform = "web-wasm32";
    ASSERT_TRUE(kb::AtomicReplace(f.dir + "/web.kbrun", EncodeRun(web)));
    CommandOutcome r = Game("--headless --replay " + f.dir + "/web.kbrun");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Starts a run that hangs at its spawn point (no tap) and kills it with SIGABRT once it has
// begun; what the game said on standard error.
std::string AbortMidRun(const std::string& dir) {
    std::vector<std::string> argv = {kGame,     "--headless", "--data-dir", dir,
                                     "--scene", "Game",       "--seconds",  "100000"};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const std::string said = dir + "/../" + fs::path(dir).filename().string() + ".err";
    int out = open("/dev/null", O_WRONLY);
    int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, kGame.c_str(), &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    close(err);
    // The run has begun once its first frame has marked the gun as played and saved.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!kb::Exists(dir + "/test3.dat") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(kb::Exists(dir + "/test3.dat"));
    kill(pid, SIGABRT);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    auto text = kb::ReadWholeFile(said);
    fs::remove(said);
    return text ? std::string(text->begin(), text->end()) : std::string();
}

TEST(ReplayLauncher, ARunThatDiesLeavesItsReplayBesideTheSave) {
    Folder f;
    AbortMidRun(f.dir);
    RunDecode crash = ReadRunFile(f.dir + "/crash.kbrun");
    ASSERT_TRUE(crash.run) << crash.error;
    EXPECT_FALSE(crash.run->ended);
    EXPECT_GT(crash.run->frames, 0u);
    CommandOutcome replay = Game("--headless --replay " + f.dir + "/crash.kbrun");
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find("before its run ended"), std::string::npos) << replay.output;
}

// The crash handler follows no link: one planted at the report's name, or at the temporary it
// writes first, has its target left whole.
TEST(ReplayLauncher, TheCrashReportIsNeverWrittenThroughALink) {
    struct Case {
        const char* link;
        bool reportWritten;
    };
    for (const Case& c : {Case{"crash.kbrun", false}, Case{"crash.kbrun.tmp", true}}) {
        SCOPED_TRACE(c.link);
        Folder f, theirs;
        const std::vector<uint8_t> notes = {'n', 'o', 't', 'e', 's'};
        ASSERT_TRUE(kb::AtomicReplace(theirs.dir + "/notes", notes));
        fs::create_symlink(theirs.dir + "/notes", f.dir + "/" + c.link);
        const std::string said = AbortMidRun(f.dir);
        EXPECT_EQ(kb::ReadWholeFile(theirs.dir + "/notes"), notes);
        EXPECT_EQ(fs::is_symlink(f.dir + "/crash.kbrun"), !c.reportWritten);
        EXPECT_EQ(ReadRunFile(f.dir + "/crash.kbrun").run.has_value(), c.reportWritten);
        EXPECT_FALSE(kb::Exists(f.dir + "/crash.kbrun.tmp"));
        EXPECT_NE(said.find(c.reportWritten ? "attach it to your bug report" : "is a link"),
                  std::string::npos)
            << said;
    }
}

// A recording of the gun left hanging for `frames` frames, cut there (a crash report's kind).
std::string HangingRecording(const std::string& dir, uint32_t frames) {
    RunRecord r;
    r.platform = ThisPlatform();
    r.version = ThisVersion();
    r.frames = frames;
    const std::string path = dir + "/hanging.kbrun";
    EXPECT_TRUE(WriteRunFile(path, r));
    return path;
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A replay in a window (the dummy video driver paces it in real time), started with TMPDIR set;
// its pid once its scratch folder is there.
pid_t StartWatching(const std::string& temp, const std::string& recording) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", temp.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(kGame.c_str(), kGame.c_str(), "--replay", recording.c_str(), nullptr);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Listing(temp).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the replay
    return pid;
}

// A TMPDIR that names no folder is said in one line, never an abort; an empty one is unset.
TEST(ReplayLauncher, ABadTmpdirIsSaidInOneLine) {
    Folder f;
    const std::string recording = HangingRecording(f.dir, 10);
    ASSERT_TRUE(kb::AtomicReplace(f.dir + "/file", std::vector<uint8_t>{'x'}));
    struct Case {
        std::string tmpdir;
        int exitCode;
        const char* says;
    };
    for (const Case& c :
         {Case{"", 0, "replayed to there"}, Case{f.dir + "/missing", 2, "does not exist"},
          Case{f.dir + "/file", 2, "is not a folder"}}) {
        CommandOutcome r =
            Game("--headless --replay " + recording + " 2>&1", "TMPDIR='" + c.tmpdir + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.tmpdir << ": " << r.output;
        EXPECT_EQ(Lines(r.output).size(), 1u) << c.tmpdir << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.tmpdir << ": " << r.output;
    }
}

// A replay stopped by SIGTERM removes its scratch folder and ends by that signal; one killed
// outright leaves it, and the next replay sweeps it up, with every folder of a killed replay,
// but none that a live one holds and none just made.
TEST(ReplayLauncher, ScratchFoldersOfStoppedAndKilledReplaysGo) {
    Folder f, temp;
    const std::string recording = HangingRecording(f.dir, kMaxRunFrames);
    pid_t pid = StartWatching(temp.dir, recording);
    ASSERT_EQ(Listing(temp.dir).size(), 1u);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(Listing(temp.dir).empty());

    pid = StartWatching(temp.dir, recording);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    const std::vector<std::string> killed = Listing(temp.dir);
    ASSERT_EQ(killed.size(), 1u);
    const std::string held = "kickback-replay-held01", fresh = "kickback-replay-fresh1";
    fs::create_directory(temp.dir + "/" + held);
    fs::create_directory(temp.dir + "/" + fresh);
    kb::LockAttempt live = kb::TryLockFolder(temp.dir + "/" + held);
    ASSERT_TRUE(live.lock.Held());
    for (const std::string& old : {killed[0], held}) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 120, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (temp.dir + "/" + old).c_str(), times, 0), 0);
    }
    CommandOutcome r =
        Game("--headless --replay " + HangingRecording(f.dir, 10), "TMPDIR=" + temp.dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Listing(temp.dir), (std::vector<std::string>{fresh, held}));
}

}  // namespace
}  // namespace kickback
