// The kickback-save program, run as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include <cstdio>
#include <fstream>
#include <string>

#include "game/data/save_file.hpp"
#include "platform/files/files.hpp"
#include "tests/data/temp_dir.hpp"

namespace kickback {
namespace {

// One finished run of the tool. A code of -1 means there was no exit status to read: popen failed,
// or a signal ended the process that pclose waited for.
struct Outcome {
    int code = -1;
    std::string out;  // stdout and stderr together
};

// Runs the tool through the shell, so args is split into words at its spaces, and prefix, when
// given, goes in front of the program's path. The output is read to its end before pclose collects
// the status, so a long usage text cannot leave the tool stuck on a full pipe.
Outcome RunTool(const std::string& args, const std::string& prefix = "") {
    const std::string command =
        prefix + std::string(KB_BINARY_DIR) + "/kickback-save " + args + " 2>&1";
    Outcome o;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return o;
    char buf[512];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        o.out.append(buf, n);
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// What show prints for a new record, to the byte: the eight single values first, then the lists at
// full length, ten numbers for counts, values and prices and thirty for guns.
const char* kNewRecordText =
    "level=1\nmusic=1\nsound=1\ncoins=0\nbest=0\nmundo=1\narma=1\nvibrate=1\n"
    "counts=0,0,0,0,0,0,0,0,0,0\n"
    "values=3,1325,1150,200,0,0,0,0,0,0\n"
    "prices=100,100,80,100,0,0,0,0,0,0\n"
    "guns=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";

class KickbackSave : public testing::TempDir {
protected:
    std::string file() const { return Path("test3.dat"); }
};

TEST_F(KickbackSave, NewThenShow) {
    ASSERT_EQ(RunTool("new " + file()).code, 0);
    // The 504 bytes are the whole record apart from the characters of the library name, so the
    // size of a new file depends on that name alone.
    EXPECT_EQ(kb::ReadWholeFile(file())->size(), 504 + GameLibraryName().size());
    const Outcome o = RunTool("show " + file());
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, kNewRecordText);
}

// Begins with no file in the folder, so set has to start from a new record. The guns list is given
// with four numbers and comes back with thirty, the missing ones shown as 0.
TEST_F(KickbackSave, SetEveryKeyAndShowIt) {
    const Outcome set =
        RunTool("set " + file() +
                " level=7 music=0 sound=0 coins=-12 best=123.5 mundo=4 arma=3 vibrate=0"
                " counts=1,2,3,4,5,6,7,8,9,10 values=4,1358,1179,205,0,0,0,0,0,0"
                " prices=135,135,108,135,0,0,0,0,0,0 guns=1,1,0,1");
    ASSERT_EQ(set.code, 0) << set.out;
    const Outcome o = RunTool("show " + file());
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out,
              "level=7\nmusic=0\nsound=0\ncoins=-12\nbest=123.5\nmundo=4\narma=3\nvibrate=0\n"
              "counts=1,2,3,4,5,6,7,8,9,10\n"
              "values=4,1358,1179,205,0,0,0,0,0,0\n"
              "prices=135,135,108,135,0,0,0,0,0,0\n"
              "guns=1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    // The game reads the same record.
    auto d = LoadGameData(file());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Best(), 123.5f);
    EXPECT_EQ(d->GetPrecio(2), 108);
}

// The second run names just best, so coins=99 survives only if set reads the file and changes the
// named key. 0.1 has no exact binary form, and the search includes both line ends, so a longer
// print such as 0.100000001 would not match.
TEST_F(KickbackSave, SetKeepsTheOtherFieldsAndBestReadsBackExactly) {
    ASSERT_EQ(RunTool("set " + file() + " coins=99").code, 0);
    ASSERT_EQ(RunTool("set " + file() + " best=0.1").code, 0);
    auto d = LoadGameData(file());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Coins(), 99);
    EXPECT_EQ(d->Best(), 0.1f);
    const Outcome o = RunTool("show " + file());
    EXPECT_NE(o.out.find("\nbest=0.1\n"), std::string::npos) << o.out;
}

TEST_F(KickbackSave, UnreadableFileGivesOneLineAndExitOne) {
    for (const std::string& content : {std::string(), std::string("garbage here")}) {
        std::ofstream(file(), std::ios::binary) << content;
        const Outcome o = RunTool("show " + file());
        EXPECT_EQ(o.code, 1);
        // This check has to come first. On empty output size() - 1 wraps round to the value of
        // npos, which is also what find returns, and the next line would pass.
        ASSERT_FALSE(o.out.empty());
        // The first newline is also the last character, so the output is exactly one line.
        EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
        // set refuses to overwrite a file it cannot read
        EXPECT_EQ(RunTool("set " + file() + " coins=1").code, 1);
        EXPECT_EQ(kb::ReadWholeFile(file())->size(), content.size());
    }
    const Outcome missing = RunTool("show " + Path("missing.dat"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("cannot"), std::string::npos);
}

// Exit code 2 stands for arguments the tool cannot use, against 1 for trouble with the file. A
// record is written first, so that the last line can show that none of these runs changed it.
// Among the numbers, 99999999999 is past the 32-bit maximum of 2147483647, and the last four cases
// have a doubled sign or a sign without digits.
TEST_F(KickbackSave, BadArgumentsGiveUsageAndExitTwo) {
    ASSERT_EQ(RunTool("new " + file()).code, 0);
    const auto before = kb::ReadWholeFile(file());
    const std::string f = file();
    const std::string cases[] = {
        "",
        "show",
        "show " + f + " extra",
        "new " + f + " extra",
        "frob " + f,
        "set " + f,
        "set " + f + " coins",
        "set " + f + " coins=abc",
        "set " + f + " coins=99999999999",
        "set " + f + " music=2",
        "set " + f + " best=fast",
        "set " + f + " nope=1",
        "set " + f + " counts=1,,2",
        "set " + f + " coins=5 guns=1,x",  // a bad pair anywhere leaves the file alone
        "set " + f + " coins=+-1",
        "set " + f + " coins=-+1",
        "set " + f + " coins=+",
        "set " + f + " coins=++1",
    };
    for (const std::string& args : cases) {
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.code, 2) << args;
        EXPECT_NE(o.out.find("usage: kickback-save"), std::string::npos) << args;
    }
    EXPECT_EQ(kb::ReadWholeFile(file()), before);
}

TEST_F(KickbackSave, RefusesValuesTheGameWouldNotKeepAndSaysTheRange) {
    // The single pairs below are judged against this stored record: arma=4 is past its mundo, and
    // mundo=1 is refused because the arma already in the file would lie beyond it.
    ASSERT_EQ(RunTool("set " + file() + " mundo=3 arma=2 best=26").code, 0);
    const auto before = kb::ReadWholeFile(file());
    // The pairs go after the file name in a set command. The message must contain the text in
    // says, which is a whole sentence in some rows and just the range in others.
    struct Case {
        const char* pairs;
        const char* says;
    };
    const Case cases[] = {
        {"best=nan", "best=nan: needs a finite number"},
        {"best=-nan", "finite"},
        {"best=inf", "finite"},
        {"best=-inf", "finite"},
        {"best=1e39", "finite"},  // beyond a float
        {"arma=99", "arma=99: needs a gun from 1 to 3 (mundo is 3)"},
        {"arma=0", "from 1 to 3"},
        {"arma=4", "from 1 to 3"},
        {"mundo=1", "arma=2: needs a gun from 1 to 1"},  // the selection would be beyond it
        {"mundo=-5", "mundo=-5: needs a whole number from 1 to 9"},
        {"mundo=0", "from 1 to 9"},
        // More won than the game has guns: it would read them as 9.
        {"mundo=2147483647", "mundo=2147483647: needs a whole number from 1 to 9"},
        {"mundo=10", "from 1 to 9"},
        {"mundo=20 arma=10", "from 1 to 9"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunTool("set " + file() + " " + c.pairs);
        EXPECT_EQ(o.code, 2) << c.pairs << "\n" << o.out;
        EXPECT_NE(o.out.find(c.says), std::string::npos) << c.pairs << "\n" << o.out;
        EXPECT_NE(o.out.find("usage: kickback-save"), std::string::npos) << c.pairs;
        EXPECT_EQ(kb::ReadWholeFile(file()), before) << c.pairs;
    }
    // Values the game keeps are taken, arma and mundo together.
    EXPECT_EQ(RunTool("set " + file() + " mundo=9 arma=9 best=-0.5").code, 0);
    // With mundo=3 still in the file, arma=9 alone would have been refused. It is taken because
    // the new mundo counts when the range of arma is checked.
    EXPECT_EQ(LoadGameData(file())->Arma(), 9);
}

TEST_F(KickbackSave, ListsLongerThanTheGameKeepsAreRefused) {
    // Also shows that one leading plus is accepted; the 5 is looked for again at the end of the
    // test.
    ASSERT_EQ(RunTool("set " + file() + " coins=+5").code, 0);
    const auto before = kb::ReadWholeFile(file());
    // Gives n zeros with commas between them, for n of at least 1: list(3) is "0,0,0".
    auto list = [](int n) {
        std::string s = "0";
        for (int k = 1; k < n; ++k)
            s += ",0";
        return s;
    };
    struct Case {
        std::string pair;
        const char* says;
    };
    const Case cases[] = {
        {"guns=" + list(20000), "guns=...: needs at most 30 whole numbers, not 20000"},
        {"guns=" + list(31), "at most 30"},
        {"counts=" + list(11), "counts=...: needs at most 10"},
        {"values=" + list(11), "at most 10"},
        {"prices=" + list(11), "at most 10"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunTool("set " + file() + " " + c.pair);
        EXPECT_EQ(o.code, 2) << c.says;
        EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out.substr(0, 300);
        EXPECT_EQ(kb::ReadWholeFile(file()), before) << c.says;
    }
    // The longest lists the game keeps are taken, and the file stays one the game reads.
    ASSERT_EQ(RunTool("set " + file() + " guns=" + list(30) + " prices=" + list(10)).code, 0);
    // The same size as a new record, whose lists are already at full length.
    EXPECT_EQ(kb::ReadWholeFile(file())->size(), 504 + GameLibraryName().size());
    EXPECT_EQ(LoadGameData(file())->Coins(), 5);
}

TEST_F(KickbackSave, NewReplacesAnExistingFileOnlyWhenForced) {
    ASSERT_EQ(RunTool("set " + file() + " coins=42").code, 0);
    const auto before = kb::ReadWholeFile(file());
    const Outcome o = RunTool("new " + file());
    // The code is 1, not 2: the arguments are fine, and it is the existing file that stands in the
    // way.
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.out.find(file() + " exists; give --force to replace it"), std::string::npos)
        << o.out;
    EXPECT_EQ(kb::ReadWholeFile(file()), before);
    ASSERT_EQ(RunTool("new --force " + file()).code, 0);
    // Equal to a new record, so --force starts over and coins=42 is not carried across.
    EXPECT_EQ(LoadGameData(file()), GameData{});
}

TEST_F(KickbackSave, UsageListsEveryKey) {
    const Outcome o = RunTool("");
    EXPECT_EQ(o.code, 2);
    for (const char* key : {"level=", "music=", "sound=", "vibrate=", "coins=", "best=", "mundo=",
                            "arma=", "counts=", "values=", "prices=", "guns="}) {
        EXPECT_NE(o.out.find(key), std::string::npos) << key;
    }
    // Asking for the usage is a success and exits 0, while running without arguments prints it as
    // an error with 2.
    const Outcome help = RunTool("--help");
    EXPECT_EQ(help.code, 0);
    // These texts are matched with their spacing, so a change to the columns of the help needs a
    // change here too.
    for (const char* range : {"arma=N           selected gun, 1 to the smaller of mundo and 9",
                              "mundo=N          guns won, 1 to 9", "any 32-bit whole number"})
        EXPECT_NE(help.out.find(range), std::string::npos) << range << " in\n" << help.out;
}

TEST_F(KickbackSave, ARunningGameBlocksChangesButNotShow) {
    ASSERT_EQ(RunTool("set " + file() + " coins=7").code, 0);
    const auto before = kb::ReadWholeFile(file());
    {
        // The test process holds the lock while the tool runs as another process. The lock is
        // released at the end of this block, which the last set of the test needs to go through.
        kb::LockAttempt game = kb::TryLockFolder(dir_);  // this process plays the game
        ASSERT_TRUE(game.lock.Held());
        for (const std::string& args :
             {"set " + file() + " coins=8", "new " + file(), "new --force " + file()}) {
            const Outcome o = RunTool(args);
            EXPECT_EQ(o.code, 1) << args;
            EXPECT_NE(o.out.find("a game is running on " + dir_), std::string::npos) << o.out;
        }
        EXPECT_EQ(kb::ReadWholeFile(file()), before);
        // Reading is still allowed while the lock is held, and it shows the coins from before the
        // refused changes.
        const Outcome show = RunTool("show " + file());
        EXPECT_EQ(show.code, 0);
        EXPECT_NE(show.out.find("coins=7"), std::string::npos);
    }
    EXPECT_EQ(RunTool("set " + file() + " coins=8").code, 0);
}

TEST_F(KickbackSave, AGameOnTheFolderASaveLinkLeadsIntoBlocksChanges) {
    std::filesystem::create_directory(Path("B"));
    ASSERT_EQ(RunTool("set " + Path("B/test3.dat") + " coins=7").code, 0);
    // The link's target is relative, so it is resolved from the folder that holds the link. Only B
    // is locked, not that folder, so the tool has to follow the link to find the lock that
    // matters.
    std::filesystem::create_symlink("B/test3.dat", file());
    kb::LockAttempt game = kb::TryLockFolder(Path("B"));  // a game plays on B
    ASSERT_TRUE(game.lock.Held());
    const Outcome o = RunTool("set " + file() + " coins=8");
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_NE(o.out.find("a game is running on " + Path("B")), std::string::npos) << o.out;
    EXPECT_EQ(LoadGameData(Path("B/test3.dat"))->Coins(), 7);
}

TEST_F(KickbackSave, AFifoIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally waits until something opens it for writing, which
    // nothing does here.
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    for (const std::string& args : {"show " + file(), "set " + file() + " coins=1"}) {
        // If the tool did wait, timeout would end it after 20 seconds and return 124, so the check
        // for 1 would fail instead of the test hanging.
        const Outcome o = RunTool(args, "timeout 20 ");
        EXPECT_EQ(o.code, 1) << args << "\n" << o.out;
        EXPECT_NE(o.out.find("not a regular file"), std::string::npos) << o.out;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(file()));
}

}  // namespace
}  // namespace kickback
