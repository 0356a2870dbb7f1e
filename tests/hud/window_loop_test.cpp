// The loop in a real window under a virtual X display, driven by real mouse clicks (xdotool):
// a run fired by clicks, then its coins collected by a click on the collect button.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/data/save_file.hpp"
#include "game/hud/game_over_script.hpp"
#include "game/scenes/setup.hpp"
#include "platform/files/files.hpp"
#include "tests/hud/tap_helpers.hpp"

extern char** environ;

namespace kickback::hudtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 1280, kHeight = 720;

// Joins the pieces of a command or a name. (Built with a stream: g++ 12 warns falsely on
// "text" + std::string.)
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

bool Have(const char* tool) {
    return std::system(Cat("command -v ", tool, " >/dev/null 2>&1").c_str()) == 0;
}

// A process this test started, ended by its own id when the test is done.
struct Child {
    pid_t pid = -1;
    Child(std::vector<std::string> argv, std::vector<std::string> extraEnv) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        // The given variables replace any of the same name (a test runner sets SDL's video
        // driver to its dummy one, which would open no window).
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            bool replaced = false;
            for (const std::string& x : extraEnv)
                if (v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
            if (!replaced) env.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) pid = -1;
    }
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(100ms);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
};

// Where a button of a scene is drawn in a window of this size, asked of a headless game built
// the same way: `button` under `panel` (shown for the asking when the scene builds it hidden).
kb::Vec2 ButtonPixels(const std::string& scene, const std::string& panel,
                      const std::string& button) {
    std::string dir = MakeTempDir("kickback-place");
    kb::SetPersistentDataPath(dir);
    kb::Vec2 at{-1, -1};
    {
        kb::Host host;
        GameSetup setup;
        setup.width = kWidth;
        setup.height = kHeight;
        setup.audio = std::make_shared<kb::NullAudioBackend>();
        InstallGame(host, setup);
        host.LoadSceneNow(scene);
        for (const auto& o : host.Objects()) {
            if (o->Name() != button) continue;
            kb::Node* p = o->GetNode().Parent();
            if (!p || p->Object().Name() != panel) continue;
            // Shown for the asking, with everything above it.
            for (kb::Node* n = &o->GetNode(); n; n = n->Parent())
                n->Object().SetActive(true);
            at = PixelsOf(*o);
        }
    }
    fs::remove_all(dir);
    return at;
}

struct Display {
    std::string name;
    std::unique_ptr<Child> server;
    // The server picks a free display itself and says which once it takes connections
    // (-displayfd, as xvfb-run does): a display another test's server holds is never tried.
    Display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        server = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", Cat(fds[1]), "-screen", "0",
                                     Cat(kWidth, "x", kHeight, "x24"), "-nolisten", "tcp"},
            std::vector<std::string>{});
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) name = Cat(":", number);
    }
    int Run(const std::string& command) const {
        return std::system(Cat("DISPLAY=", name, " ", command, " >/dev/null 2>&1").c_str());
    }
    void Click(const std::string& window, kb::Vec2 at) const {
        Run(Cat("xdotool mousemove --window ", window, " ", int(at.x), " ", int(at.y), " click 1"));
    }
};

std::string WindowId(const Display& d) {
    std::string cmd =
        Cat("DISPLAY=", d.name, " timeout 30 xdotool search --sync --onlyvisible --name Kickback");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[64] = {};
    std::string id = fgets(buf, sizeof buf, p) ? std::string(buf) : std::string();
    pclose(p);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

template <class Pred>
bool WaitFor(Pred done, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

TEST(WindowLoop, ClicksPlayARunCollectItsCoinsAndBuyAnUpgrade) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
    kb::Vec2 play = ButtonPixels("Update", "UIUpdate", "BtnPlay");
    kb::Vec2 collect = ButtonPixels("Game", "Card", "BtnCollect");
    kb::Vec2 buy = ButtonPixels("Update", "Update0", "BtnBuy");
    ASSERT_GT(play.x, 0);
    ASSERT_GT(collect.x, 0);
    ASSERT_GT(buy.x, 0);

    Display display;
    ASSERT_FALSE(display.name.empty()) << "the X server did not start";
    std::string dir = MakeTempDir("kickback-clicks");
    std::string save = Cat(dir, kSaveFileName);
    // 99 coins: one coin short of the first extra bullet, which the run pays for.
    GameData start;
    start.SetCoins(99);
    ASSERT_TRUE(SaveGameData(save, start));
    auto record = [&] { return LoadGameData(save).value_or(GameData{}); };
    {
        Child game({Cat(KB_BINARY_DIR, "/kickback"), "--data-dir", dir, "--size",
                    Cat(kWidth, "x", kHeight), "--seconds", "90"},
                   {Cat("DISPLAY=", display.name), "ASAN_OPTIONS=detect_leaks=0",
                    "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                    // No session bus to launch: under AddressSanitizer the forked launcher can
                    // deadlock in the threaded game.
                    "DBUS_SESSION_BUS_ADDRESS=disabled:"});
        ASSERT_GT(game.pid, 0);
        std::string window = WindowId(display);
        ASSERT_FALSE(window.empty()) << "no game window appeared";

        // Each click is repeated until it has done its work, which the save file shows: a click
        // that comes while a scene is still opening, or before the button it aims at is up, is
        // dropped as a player's would be, and a loaded machine opens late. So nothing waits a
        // fixed time: each step waits for its own effect, up to a limit.
        auto clickUntil = [&](kb::Vec2 at, auto done, int tries) {
            for (int i = 0; i < tries && !done(); ++i) {
                display.Click(window, at);
                WaitFor(done, 1s);
            }
            return done();
        };
        // Playing marks the gun as played, which is saved as the run starts.
        ASSERT_TRUE(clickUntil(
            play, [&] { return record().GetGuns(0) == 1; }, 20))
            << "no run began";
        // Every click fires while bullets last; the run then ends by itself and saves its best.
        ASSERT_TRUE(clickUntil(
            {kWidth * 0.5f, kHeight * 0.6f}, [&] { return record().Best() > 0; }, 60))
            << "the run never ended";
        int paid = GameOverScript::CoinAmount(record().Best());
        ASSERT_GT(paid, 0);
        // Collect pays the whole amount whenever it comes, so it need not wait for the count.
        ASSERT_TRUE(clickUntil(
            collect, [&] { return record().Coins() == 99 + paid; }, 20))
            << "collect did not pay " << paid;

        EXPECT_TRUE(clickUntil(
            buy, [&] { return record().GetCantUpdate(0) == 1; }, 20))
            << "the bullet upgrade was not bought";
        EXPECT_EQ(record().Coins(), 99 + paid - 100);
        EXPECT_EQ(record().GetUpdate(0), 4);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kickback::hudtest
