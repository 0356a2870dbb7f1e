#include "platform/files/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/data/temp_dir.hpp"

namespace kb {
namespace {

using Bytes = std::vector<uint8_t>;

class Files : public kickback::testing::TempDir {
protected:
    void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string Content(const std::string& path) {
        auto b = ReadWholeFile(path);
        return b ? std::string(b->begin(), b->end()) : "<unreadable>";
    }
};

TEST_F(Files, ReadWholeFileReadsRegularFilesOnly) {
    Write(Path("a"), std::string("x\0y", 3));
    Write(Path("empty"), "");
    EXPECT_EQ(ReadWholeFile(Path("a")), (Bytes{'x', 0, 'y'}));
    EXPECT_EQ(ReadWholeFile(Path("empty")), Bytes{});
    EXPECT_EQ(ReadWholeFile(Path("missing")), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir_), std::nullopt);
    EXPECT_EQ(ReadWholeFile(""), std::nullopt);
}

TEST_F(Files, ReadWholeFileRefusesFilesOverTheCap) {
    std::filesystem::resize_file((Write(Path("cap"), ""), Path("cap")), kMaxReadBytes);
    std::filesystem::resize_file((Write(Path("big"), ""), Path("big")), kMaxReadBytes + 1);
    auto cap = ReadWholeFile(Path("cap"));
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->size(), kMaxReadBytes);
    EXPECT_EQ(ReadWholeFile(Path("big")), std::nullopt);
}

TEST_F(Files, AtomicReplaceCreatesAndReplacesLeavingNoTemporary) {
    const std::string path = Path("save.dat");
    ASSERT_TRUE(AtomicReplace(path, Bytes{'o', 'l', 'd', '!'}));
    EXPECT_EQ(Content(path), "old!");
    ASSERT_TRUE(AtomicReplace(path, Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(Content(path), "new");
    ASSERT_TRUE(AtomicReplace(path, Bytes{}));
    EXPECT_EQ(Content(path), "");
    EXPECT_EQ(Listing(), std::vector<std::string>{"save.dat"});
}

TEST_F(Files, AtomicReplaceFailuresLeaveEverythingAsItWas) {
    Write(Path("save.dat"), "old content");
    Write(Path("plain"), "a file, not a folder");
    std::filesystem::create_directory(Path("folder"));
    Write(Path("folder/inside"), "kept");
    const auto before = Listing();
    const Bytes fresh = {'n', 'e', 'w'};
    const std::string cases[] = {
        Path("plain/save.dat"),    // the parent is a regular file
        Path("folder"),            // the path is a folder
        Path("missing/save.dat"),  // the parent does not exist
        Path("save.dat/"),         // names a folder, not a file
        "",
    };
    for (const std::string& path : cases) {
        EXPECT_FALSE(AtomicReplace(path, fresh)) << path;
        EXPECT_EQ(Listing(), before) << path;
    }
    EXPECT_EQ(Content(Path("save.dat")), "old content");
    EXPECT_EQ(Content(Path("plain")), "a file, not a folder");
    EXPECT_EQ(Content(Path("folder/inside")), "kept");
}

TEST_F(Files, AtomicReplaceOnAFullDiskKeepsTheOldFile) {
    // A file-size limit makes writes fail part-way, as a full disk does. Done in a child so the
    // limit does not outlive the test.
    const std::string path = Path("save.dat");
    Write(path, "old content");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = AtomicReplace(path, Bytes(1000, 'n'));
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have been reported as failed";
    EXPECT_EQ(Content(path), "old content");
    EXPECT_EQ(Listing(), std::vector<std::string>{"save.dat"}) << "temporary removed";
}

TEST(PersistentDataPath, CanBeOverriddenAndHasNoTrailingSlash) {
    const std::string platform = PersistentDataPath();
    ASSERT_FALSE(platform.empty());
    EXPECT_TRUE(platform == "/" || platform.back() != '/') << platform;
    SetPersistentDataPath("/tmp/somewhere//");
    EXPECT_EQ(PersistentDataPath(), "/tmp/somewhere");
    SetPersistentDataPath("");
    EXPECT_EQ(PersistentDataPath(), platform);
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// Runs `body` in a child that is killed after `seconds`; true when it returned true in time.
// A hang shows up as a failure instead of a test run that never ends.
bool InChildWithin(unsigned seconds, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Files, ReadFileNeverBlocksAndSaysWhatIsThere) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    Write(Path("big"), std::string(100, 'b'));
    Write(Path("ok"), "fine");
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string path;
        ReadStatus status;
    };
    const Case cases[] = {
        {Path("fifo"), ReadStatus::NotRegular}, {Path("folder"), ReadStatus::NotRegular},
        {Path("missing"), ReadStatus::Missing}, {Path("ok/inside"), ReadStatus::Missing},
        {Path("big"), ReadStatus::TooLarge},    {Path("ok"), ReadStatus::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChildWithin(5, [&] {
            const FileRead r = ReadFile(c.path, 99);
            return r.status == c.status && (r.status == ReadStatus::Ok) == r.reason.empty();
        })) << c.path;
    }
    EXPECT_EQ(ReadFile(Path("ok")).bytes, (Bytes{'f', 'i', 'n', 'e'}));
}

TEST_F(Files, SaveThroughASymlinkReplacesItsTarget) {
    std::filesystem::create_directory(Path("real"));
    Write(Path("real/save.dat"), "old");
    std::filesystem::create_symlink("real/save.dat", Path("save.dat"));
    ASSERT_TRUE(AtomicReplace(Path("save.dat"), Bytes{'n', 'e', 'w'}));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("save.dat")));
    EXPECT_EQ(Content(Path("real/save.dat")), "new");
    // A link to a file that does not exist yet gets its target created.
    std::filesystem::create_symlink(Path("real/later.dat"), Path("later.dat"));
    ASSERT_TRUE(AtomicReplace(Path("later.dat"), Bytes{'x'}));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("later.dat")));
    EXPECT_EQ(Content(Path("real/later.dat")), "x");
}

TEST_F(Files, OneFixedTemporaryWhichTheNextStartRemoves) {
    const std::string path = Path("test3.dat");
    EXPECT_EQ(TempPathFor(path), path + ".tmp");
    // A killed save's leftover, a planted link and the random names of older builds.
    Write(TempPathFor(path), "half a save");
    Write(path + ".a1B2c3", "older leftover");
    Write(path + ".bad", "kept copy");
    Write(Path("other.dat.a1B2c3"), "not ours");
    ASSERT_TRUE(RemoveLeftoverTemp(path));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"other.dat.a1B2c3", "test3.dat.bad"}));

    std::filesystem::create_symlink(Path("victim"), TempPathFor(path));
    ASSERT_TRUE(AtomicReplace(path, Bytes{'s'}));
    EXPECT_FALSE(std::filesystem::exists(Path("victim"))) << "wrote through a planted link";
    EXPECT_EQ(Content(path), "s");
}

TEST_F(Files, MoveAsideKeepsTheLastCopiesAndNamesTheOneItRemoves) {
    const std::string path = Path("test3.dat");
    for (int k = 1; k <= 4; ++k) {
        Write(path, "broken " + std::to_string(k));
        const MovedAside m = MoveAside(path);
        ASSERT_TRUE(m.ok) << m.reason;
        EXPECT_EQ(m.keptAs, path + ".bad");
        EXPECT_EQ(m.removed, k == 4 ? path + ".bad.2" : "") << k;
    }
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"test3.dat.bad", "test3.dat.bad.1", "test3.dat.bad.2"}));
    EXPECT_EQ(Content(path + ".bad"), "broken 4");
    EXPECT_EQ(Content(path + ".bad.1"), "broken 3");
    EXPECT_EQ(Content(path + ".bad.2"), "broken 2");
    EXPECT_FALSE(MoveAside(Path("missing")).ok);

    // Through a link, the target is moved and the link stays.
    std::filesystem::create_directory(Path("real"));
    Write(Path("real/save.dat"), "broken");
    std::filesystem::create_symlink("real/save.dat", Path("link.dat"));
    const MovedAside viaLink = MoveAside(Path("link.dat"));
    ASSERT_TRUE(viaLink.ok) << viaLink.reason;
    EXPECT_EQ(viaLink.keptAs, Path("real/save.dat.bad"));
    EXPECT_EQ(Content(Path("real/save.dat.bad")), "broken");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.dat")));
}

TEST_F(Files, OneLockPerFolderUntilItsHolderEnds) {
    LockAttempt first = TryLockFolder(dir_);
    ASSERT_TRUE(first.lock.Held()) << first.reason;
    LockAttempt second = TryLockFolder(dir_);
    EXPECT_FALSE(second.lock.Held());
    EXPECT_TRUE(second.busy);
    // Another process is refused too.
    EXPECT_TRUE(InChildWithin(5, [&] { return TryLockFolder(dir_).busy; }));
    first.lock = FolderLock();  // released
    EXPECT_TRUE(TryLockFolder(dir_).lock.Held());
    EXPECT_FALSE(TryLockFolder(Path("missing")).busy);
    EXPECT_EQ(Listing(), std::vector<std::string>{}) << "no lock file left behind";
}

}  // namespace
}  // namespace kb
