#include "platform/files/files.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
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
    // An unreadable file gives a marker text, so a missing file cannot pass for an empty one. It
    // reads through ReadWholeFile, so a change there affects the tests of saving and moving too.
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
    // The comma expression creates the file first, since resize_file needs it to exist, and the
    // resize then extends it with zeros. A file of exactly the cap is still read; one byte more is
    // refused, not cut short.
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
    // Going from four bytes to three shows that the file is replaced whole: writing over the old
    // bytes would leave "new!". Replacing with nothing must then give an empty file, not a
    // refusal.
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
        // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error that AtomicReplace has to report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = AtomicReplace(path, Bytes(1000, 'n'));
        // The child exits with 0 when the save was reported as failed. _exit skips the exit
        // handlers and destructors copied from the test process, so cleaning up stays with the
        // parent.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have been reported as failed";
    EXPECT_EQ(Content(path), "old content");
    EXPECT_EQ(Listing(), std::vector<std::string>{"save.dat"}) << "temporary removed";
}

// A value counts only if it starts with a slash. XDG_DATA_HOME is tried first, then HOME with
// .local/share added, and if neither is usable the result is empty. A trailing slash is not
// doubled, so "/" gives a folder directly under the root.
TEST(PersistentDataPath, EmptyOrRelativeXdgDataHomeCountsAsUnset) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
    };
    const std::string share = "/home/p/.local/share/Kickback/Kickback";
    const Case cases[] = {
        {nullptr, "/home/p", share},
        {"", "/home/p", share},
        {"relative/data", "/home/p", share},
        {"/data/", "/home/p", "/data/Kickback/Kickback"},
        {"/data", nullptr, "/data/Kickback/Kickback"},
        {"", "/home/p/", share},
        {nullptr, "/", "/.local/share/Kickback/Kickback"},
        {"/", "/home/p", "/Kickback/Kickback"},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"relative", "relative/home", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopDataFolder(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(PersistentDataPath, IsTheFolderSdlNames) {
    // SDL's own choice for usable values, asked in a child so that the environment and the
    // folders SDL makes stay there.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kb-xdg-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string root = tmpl;
    for (bool viaXdg : {true, false}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (viaXdg) {
                setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
            } else {
                unsetenv("XDG_DATA_HOME");
                setenv("HOME", (root + "/home").c_str(), 1);
            }
            // SDL creates the folder and returns it with a trailing slash, while DesktopDataFolder
            // returns none; hence the slash added before comparing.
            char* sdl = SDL_GetPrefPath("Kickback", "Kickback");
            const bool same =
                sdl &&
                std::string(sdl) ==
                    DesktopDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) + "/";
            _exit(same ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "via XDG: " << viaXdg;
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(PersistentDataPath, CanBeOverriddenAndHasNoTrailingSlash) {
    const std::string platform = PersistentDataPath();
    ASSERT_FALSE(platform.empty());
    EXPECT_TRUE(platform == "/" || platform.back() != '/') << platform;
    // The override is state of the whole process, so the empty string that clears it below also
    // puts things back for later tests. Both trailing slashes must go, not just one.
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
    // The child works on a copy of memory: what body changes, and any gtest failure recorded in
    // it, never reaches the parent. Bodies therefore return their verdict as a bool instead of
    // using EXPECT.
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
    // Opening a fifo for reading normally waits for a writer, and there is none here, so a plain
    // open would run into the five-second limit. A path below a regular file counts as missing.
    const Case cases[] = {
        {Path("fifo"), ReadStatus::NotRegular}, {Path("folder"), ReadStatus::NotRegular},
        {Path("missing"), ReadStatus::Missing}, {Path("ok/inside"), ReadStatus::Missing},
        {Path("big"), ReadStatus::TooLarge},    {Path("ok"), ReadStatus::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(InChildWithin(5, [&] {
            // The file big holds 100 bytes, one more than the limit of 99. A reason must be given
            // exactly when the status is not Ok.
            const FileRead r = ReadFile(c.path, 99);
            return r.status == c.status && (r.status == ReadStatus::Ok) == r.reason.empty();
        })) << c.path;
    }
    EXPECT_EQ(ReadFile(Path("ok")).bytes, (Bytes{'f', 'i', 'n', 'e'}));
}

TEST_F(Files, SaveThroughASymlinkReplacesItsTarget) {
    std::filesystem::create_directory(Path("real"));
    Write(Path("real/save.dat"), "old");
    // The relative target is resolved from the link's own folder. Renaming a temporary straight
    // onto the link would replace the link and leave real/save.dat old, so the link has to be
    // followed first.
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

TEST_F(Files, OnlyTheOneFixedTemporaryIsSwept) {
    const std::string path = Path("test3.dat");
    EXPECT_EQ(TempPathFor(path), path + ".tmp");
    // The player's own copies and older leftovers alike stay: only our one name is ours.
    const std::vector<std::string> kept = {"other.dat.a1B2c3", "test3.dat.2024v1",
                                           "test3.dat.a1B2c3", "test3.dat.backup",
                                           "test3.dat.bad",    "test3.dat.tmp2"};
    // Names close to the real one, such as .tmp2, catch a sweep by prefix or pattern. The list is
    // in name order because the comparison with Listing depends on order.
    for (const std::string& name : kept)
        Write(Path(name), name);
    Write(TempPathFor(path), "half a save");
    ASSERT_TRUE(RemoveLeftoverTemp(path));
    EXPECT_EQ(Listing(), kept);
    EXPECT_TRUE(RemoveLeftoverTemp(path)) << "nothing left to remove is clean too";

    // Through a link the sweep looks beside the target, and there too only at the one name.
    std::filesystem::create_directory(Path("real"));
    Write(Path("real/notes.txt"), "notes");
    Write(Path("real/notes.txt.backup"), "the player's copy");
    Write(Path("real/notes.txt.tmp"), "half a save");
    std::filesystem::create_symlink("real/notes.txt", Path("link.dat"));
    ASSERT_TRUE(RemoveLeftoverTemp(Path("link.dat")));
    EXPECT_EQ(Content(Path("real/notes.txt.backup")), "the player's copy");
    EXPECT_FALSE(Exists(Path("real/notes.txt.tmp")));

    // A folder at the temporary name is not ours to remove.
    std::filesystem::create_directory(TempPathFor(path));
    EXPECT_FALSE(RemoveLeftoverTemp(path));
    EXPECT_TRUE(std::filesystem::is_directory(TempPathFor(path)));
    std::filesystem::remove(TempPathFor(path));

    // The temporary name is now a link to a file that does not exist. Opening it for writing in
    // the ordinary way would create victim, so the save must not follow what it finds there, and
    // it still has to succeed.
    std::filesystem::create_symlink(Path("victim"), TempPathFor(path));
    ASSERT_TRUE(AtomicReplace(path, Bytes{'s'}));
    EXPECT_FALSE(std::filesystem::exists(Path("victim"))) << "wrote through a planted link";
    EXPECT_EQ(Content(path), "s");
}

// Copies below the first free slot each move up one, which frees .bad for the new file; those
// above the gap stay. With {0, 2}, slot 1 is free, so copy0 moves to .bad.1 and copy2 is
// untouched. Only when no slot is free does the copy in .bad.2 go.
TEST_F(Files, MoveAsideFillsTheFirstFreeSlotWithoutRemovingACopy) {
    // Which .bad slots hold a copy before: 0 is .bad, 1 .bad.1, 2 .bad.2. A kill inside a
    // rotation leaves a gap, as {0, 2} does.
    struct Case {
        std::vector<int> before;
        std::vector<std::string> after;  // content of .bad, .bad.1, .bad.2 ("" for none)
        bool removesOne;
    };
    const Case cases[] = {
        {{}, {"new", "", ""}, false},
        {{0}, {"new", "copy0", ""}, false},
        {{1}, {"new", "copy1", ""}, false},
        {{2}, {"new", "", "copy2"}, false},
        {{0, 2}, {"new", "copy0", "copy2"}, false},
        {{1, 2}, {"new", "copy1", "copy2"}, false},
        {{0, 1}, {"new", "copy0", "copy1"}, false},
        {{0, 1, 2}, {"new", "copy0", "copy1"}, true},
    };
    const std::string path = Path("test3.dat");
    auto slotName = [&](int slot) {
        return slot == 0 ? path + ".bad" : path + ".bad." + std::to_string(slot);
    };
    for (const Case& c : cases) {
        std::string label;
        for (int slot : c.before)
            label += std::to_string(slot) + " ";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        for (int slot : c.before)
            Write(slotName(slot), "copy" + std::to_string(slot));
        Write(path, "new");
        const MovedAside m = MoveAside(path);
        ASSERT_TRUE(m.ok) << label << m.reason;
        EXPECT_EQ(m.keptAs, path + ".bad");
        EXPECT_EQ(m.removed, c.removesOne ? slotName(2) : "") << label;
        // Each after list has three entries, so kKeptBadCopies must not be larger than three here.
        for (int slot = 0; slot < kKeptBadCopies; ++slot) {
            const std::string& want = c.after[static_cast<size_t>(slot)];
            EXPECT_EQ(Exists(slotName(slot)) ? Content(slotName(slot)) : "", want)
                << "slot " << slot << " after {" << label << "}";
        }
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(Files, MoveAsideKeepsTheLastCopiesAndNamesTheOneItRemoves) {
    const std::string path = Path("test3.dat");
    // The third move fills the last slot, so the fourth is the first to drop a copy: broken 1, by
    // then in .bad.2. That leaves 4, 3 and 2, newest first.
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
    // Even the process that holds the lock is refused a second one, so two holders cannot exist
    // side by side in one program.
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

// The folder made again is a new directory under the old name, so a lock tied only to the deleted
// directory would let a second process in. The lock has to follow the path, and /./ or a trailing
// slash must not lead to a different lock.
TEST_F(Files, AFolderDeletedAndMadeAgainIsStillHeld) {
    const std::string folder = Path("data");
    std::filesystem::create_directory(folder);
    LockAttempt held = TryLockFolder(folder);
    ASSERT_TRUE(held.lock.Held()) << held.reason;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(InChildWithin(5, [&] { return TryLockFolder(folder).busy; }));
    // Reached by another spelling of the same folder, too.
    EXPECT_TRUE(InChildWithin(5, [&] { return TryLockFolder(dir_ + "/./data/").busy; }));
    held.lock = FolderLock();
    EXPECT_TRUE(InChildWithin(5, [&] { return TryLockFolder(folder).lock.Held(); }));
}

TEST_F(Files, ASaveLinkIntoAnotherFolderHoldsThatFolderToo) {
    // A/test3.dat -> B/test3.dat: a game on A and a game on B reach the same save.
    std::filesystem::create_directory(Path("A"));
    std::filesystem::create_directory(Path("B"));
    Write(Path("B/test3.dat"), "save");
    std::filesystem::create_symlink("../B/test3.dat", Path("A/test3.dat"));
    {
        // Locking by the path in A takes B as well, so a process that goes straight to B is
        // refused and told which folder was busy. The inner block releases this lock before the
        // other direction is tried.
        LockAttempt onA = TryLockFoldersOf(Path("A/test3.dat"));
        ASSERT_TRUE(onA.lock.Held()) << onA.reason;
        EXPECT_TRUE(InChildWithin(5, [&] {
            const LockAttempt onB = TryLockFoldersOf(Path("B/test3.dat"));
            return onB.busy && onB.busyFolder == Path("B");
        }));
    }
    // In reverse, A itself is free, but the attempt through A fails on B, and busyFolder must name
    // B and not the folder of the path asked for.
    LockAttempt onB = TryLockFoldersOf(Path("B/test3.dat"));
    ASSERT_TRUE(onB.lock.Held()) << onB.reason;
    EXPECT_TRUE(InChildWithin(5, [&] {
        const LockAttempt onA = TryLockFoldersOf(Path("A/test3.dat"));
        return onA.busy && onA.busyFolder == Path("B");
    }));
}

// EnsureFolder returns its reason as text, and empty text means success, also for a folder that
// was already there. Missing parents are made as well, as for new/deeper/still. A dangling link is
// reported together with its target.
TEST_F(Files, EnsureFolderMakesWhatIsMissingOrSaysWhyNot) {
    Write(Path("file"), "x");
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    struct Case {
        std::string folder;
        std::string why;  // empty: made (or there)
    };
    const Case cases[] = {
        {Path("new/deeper/still"), ""},
        {dir_, ""},
        {Path("file"), "it is not a folder"},
        {Path("dangling"), "it is a link to " + Path("nowhere") + ", which does not exist"},
        {Path("file/inside"), "Not a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnsureFolder(c.folder), c.why) << c.folder;
        if (c.why.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere"))) << "a link's target is not made";
}

// Saves in a group put each file whole in place at once and sync each folder once, at the
// outermost group's end; a failed save in a group still fails and keeps its old file.
TEST_F(Files, AGroupOfSavesSyncsEachFolderOnceAtItsEnd) {
    std::filesystem::create_directory(Path("other"));
    std::filesystem::create_directory(Path("folder"));
    const Bytes one = {'1'}, two = {'2'};
    const uint64_t before = FolderSyncs();
    {
        DurableGroup group;
        EXPECT_TRUE(AtomicReplace(Path("a"), one));
        {
            DurableGroup inner;
            EXPECT_TRUE(AtomicReplace(Path("b"), two));
            EXPECT_TRUE(AtomicReplace(Path("other/c"), one));
        }
        EXPECT_EQ(FolderSyncs(), before) << "an inner group leaves the sync to the outer one";
        EXPECT_FALSE(AtomicReplace(Path("folder"), one));
        EXPECT_EQ(Content(Path("a")), "1");
        EXPECT_EQ(Content(Path("b")), "2");
        EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
    }
    EXPECT_EQ(FolderSyncs(), before + 2);
    EXPECT_TRUE(AtomicReplace(Path("a"), two));
    EXPECT_EQ(FolderSyncs(), before + 3) << "outside a group each save syncs its folder";
}

TEST_F(Files, AFailedReplaceSaysWhyAndKeepsTheOldFile) {
    const Bytes fresh = {'n', 'e', 'w'};
    // A name whose temporary (four letters longer) passes the file-name limit.
    const std::string longName = Path(std::string(253, 'n'));
    // 253 characters fit the usual limit of 255, but the temporary's name would have 257. The file
    // can thus exist and still not be replaced.
    Write(longName, "old");
    std::filesystem::create_directory(Path("blocked"));
    Write(Path("blocked/test3.dat"), "old");
    std::filesystem::create_directory(Path("blocked/test3.dat.tmp"));
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {longName, "the file name is too long"},
        {Path("blocked/test3.dat"), "test3.dat.tmp is in the way"},
        {Path("folder"), "folder is a folder"},
        {Path("gone/test3.dat"), "its folder is gone"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(AtomicReplace(c.path, fresh, why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    EXPECT_EQ(Content(longName), "old");
    EXPECT_EQ(Content(Path("blocked/test3.dat")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(Path("blocked/test3.dat.tmp")));

    // A read-only folder, for a player who is not root.
    std::filesystem::create_directory(Path("ro"));
    Write(Path("ro/test3.dat"), "old");
    // Replacing a file this way needs write permission on its folder, not on the file, because the
    // temporary is created there and renamed.
    std::filesystem::permissions(
        Path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // Lets the child, once it runs under another user id, still pass through this folder to reach
    // ro.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    EXPECT_TRUE(InChildWithin(5, [&] {
        // Root ignores permission bits, so a run as root switches to another id first. The group
        // goes before the user, since a process that has given up root may no longer change its
        // group. If either call fails the child returns false, and the test fails instead of
        // passing with nothing checked.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
        std::string why;
        return !AtomicReplace(Path("ro/test3.dat"), fresh, why) &&
               why == "no permission to write in its folder";
    }));
    EXPECT_EQ(Content(Path("ro/test3.dat")), "old");
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// The save writer makes the same saves on its own thread, in their order.
class SaveWriter : public Files {
protected:
    void SetUp() override {
        Files::SetUp();
        StartSaveWriter();
    }
    void TearDown() override {
        StopSaveWriter();
        Files::TearDown();
    }
    // What the disk itself holds, past anything queued.
    std::string OnDisk(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// While saves are queued the game reads what they will leave; flushed, the disk holds it, with
// no temporary left, and every outcome is known. Repeated writes of one file (which the writer
// may make once) end with the last bytes.
TEST_F(SaveWriter, ReadsSeeWhatIsQueuedAndAFlushPutsItOnTheDisk) {
    Write(Path("owed"), "old");
    std::vector<SaveOutcome> outcomes;
    for (int i = 0; i < 40; ++i) {
        const std::string a = std::to_string(i), b(static_cast<size_t>(i % 7), 'b');
        std::string why;
        SaveOutcome o;
        ASSERT_TRUE(AtomicReplace(Path("a"), Bytes(a.begin(), a.end()), why, o));
        EXPECT_EQ(why, "");
        outcomes.push_back(o);
        if (i % 3 == 0) {
            ASSERT_TRUE(AtomicReplace(Path("b"), Bytes(b.begin(), b.end())));
        }
        EXPECT_EQ(Content(Path("a")), a);
        EXPECT_EQ(FileSize(Path("a")), static_cast<int64_t>(a.size()));
        EXPECT_TRUE(Exists(Path("a")));
    }
    ASSERT_TRUE(RemoveFile(Path("owed"), outcomes.back()));
    EXPECT_FALSE(Exists(Path("owed")));
    EXPECT_EQ(FileSize(Path("owed")), -1);
    EXPECT_EQ(ReadFile(Path("owed")).status, ReadStatus::Missing);
    EXPECT_EQ(ReadFile(Path("a"), 1).status, ReadStatus::TooLarge)
        << "the cap holds for queued bytes";
    FlushSaves();
    for (const SaveOutcome& o : outcomes)
        EXPECT_TRUE(o.Known() && o.Ok());
    EXPECT_EQ(OnDisk(Path("a")), "39");
    EXPECT_EQ(OnDisk(Path("b")), std::string(39 % 7, 'b'));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a", "b"}));
}

// A queued save that fails keeps the old file and says why through its outcome; a removal that
// waits on it leaves its file; what the game reads is the disk again.
TEST_F(SaveWriter, AFailedSaveKeepsTheOldFileAndWhatWaitsOnIt) {
    Write(Path("test3.dat"), "old");
    Write(Path("owed"), "coins");
    std::filesystem::create_directory(Path("test3.dat.tmp"));
    SaveOutcome saved;
    std::string why;
    ASSERT_TRUE(AtomicReplace(Path("test3.dat"), Bytes{'n', 'e', 'w'}, why, saved));
    // The writer may already have failed it: then, and only then, the read is the disk's.
    const std::string seen = Content(Path("test3.dat"));
    EXPECT_TRUE(seen == "new" || (saved.Known() && seen == "old")) << seen;
    ASSERT_TRUE(RemoveFile(Path("owed"), saved));
    FlushSaves();
    ASSERT_TRUE(saved.Known());
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Why(), "test3.dat.tmp is in the way");
    EXPECT_EQ(Content(Path("test3.dat")), "old");
    EXPECT_EQ(OnDisk(Path("owed")), "coins") << "the removal waited on a save that failed";
    std::filesystem::remove(Path("test3.dat.tmp"));
    ASSERT_TRUE(RemoveFile(Path("owed")));
    FlushSaves();
    EXPECT_EQ(OnDisk(Path("owed")), "<missing>");
}

// A group's folder sync is queued after its files, once; what works on the files at once
// (moving one aside) comes after the saves queued before it; a child forked from a game whose
// writer runs has no writer and saves at once.
TEST_F(SaveWriter, GroupsMovesAndForkedChildrenKeepTheOrder) {
    const uint64_t before = FolderSyncs();
    {
        DurableGroup group;
        ASSERT_TRUE(AtomicReplace(Path("a"), Bytes{'1'}));
        ASSERT_TRUE(AtomicReplace(Path("b"), Bytes{'2'}));
    }
    FlushSaves();
    EXPECT_EQ(FolderSyncs(), before + 1);
    ASSERT_TRUE(AtomicReplace(Path("a"), Bytes{'3'}));
    const MovedAside m = MoveAside(Path("a"));
    ASSERT_TRUE(m.ok) << m.reason;
    EXPECT_EQ(OnDisk(Path("a.bad")), "3");
    EXPECT_TRUE(InChildWithin(5, [&] {
        SaveOutcome o;
        std::string why;
        return !SaveWriterRunning() && AtomicReplace(Path("child"), Bytes{'c'}, why, o) &&
               o.Known() && OnDisk(Path("child")) == "c";
    }));
}

}  // namespace
}  // namespace kb
