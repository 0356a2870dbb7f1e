#include "platform/files/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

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
