// A bot that plays the whole game the way a person does: on the upgrade screen it buys what it
// can afford, cheapest first; it takes a newly won gun from the armory; in a run it fires when
// the gun points forwards and upwards; on the results panel it waits for the count and collects.
// It reads the game's state to decide when and where to tap, and changes nothing itself: every
// tap is a press and a release of the pointer at the place where the button is drawn.
//
// It is the demo without a display, the soak for testers, and the yardstick of the balance:
// after each run it prints one line of what the run did, and at the end one line for them all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

// What one run did, as its line prints it.
struct RunReport {
    int run = 0;         // from 1
    int gun = 0;         // the gun flown
    int metres = 0;      // the run's score, whole metres as the game shows them
    int coins = 0;       // what the run paid into the record
    int totalCoins = 0;  // the record's balance once they were paid
    int best = 0;        // the record's best distance after the run, whole metres
    int guns = 0;        // guns won so far
    int bullets = 0;     // bullets the run started with
    int worlds = 0;      // worlds the gun flew through
};

std::string FormatRunLine(const RunReport& r);

// Metres as whole numbers the way the game shows them, for any float: NaN reads 0 and values
// beyond int's range stop at its ends.
int WholeMetres(float metres);

// The closing line: `runs=N median_metres=M best=B guns=G/T coins_spent=C`, T the guns the game
// has. The median of an
// even number of runs is the lower of the two middle ones, so it is always a run's own figure.
std::string FormatSummaryLine(const std::vector<RunReport>& runs, int best, int guns,
                              int64_t coinsSpent);

class Autoplay {
public:
    using Printer = std::function<void(const std::string& line)>;

    explicit Autoplay(int runs, Printer print = {});

    // Decides, before a frame runs, whether that frame gets a tap (or the release of one).
    void BeforeFrame(kb::Host& host);

    // Its runs are played and collected, and their coins spent.
    bool Finished() const { return finished_; }
    // Nothing has moved on for kStuckSeconds of game time: no scene change, no run ended, no
    // gun flying further. A person would put the phone down; the launcher says so and stops.
    bool Stuck() const { return stuck_; }
    const std::string& StuckReason() const { return stuckReason_; }

    int RunsPlayed() const { return static_cast<int>(reports_.size()); }
    const std::vector<RunReport>& Reports() const { return reports_; }
    int64_t CoinsSpent() const { return coinsSpent_; }

    static constexpr double kStuckSeconds = 120;

private:
    void OnSceneEntered(kb::Host& host);
    void OnMenu(kb::Host& host);
    void OnArmory(kb::Host& host);
    void OnRun(kb::Host& host);
    void Aim(kb::Host& host, kb::GameObject& gun);
    void WatchWorlds();
    void EndRun(kb::Host& host);
    void Finish(kb::Host& host);

    // Presses the pointer at a window pixel this frame; it is released in the next one.
    void Tap(kb::Host& host, kb::Vec2 pixels);
    // Taps where an element is drawn; false when it is not on screen.
    bool TapOn(kb::Host& host, const kb::GameObject& element);
    bool Paced(double now, double gap) const { return now - lastTap_ >= gap; }
    void Progress(double now) { lastProgress_ = now; }
    void Print(const std::string& line) const;

    int runsWanted_;
    Printer print_;
    std::vector<RunReport> reports_;
    int64_t coinsSpent_ = 0;
    bool finished_ = false;
    bool stuck_ = false;
    std::string stuckReason_;

    // Where the bot is in the loop.
    uint64_t sceneLoads_ = 0;  // the host's count when this scene was entered
    double sceneStart_ = 0;
    double lastTap_ = -1e9;
    double lastProgress_ = 0;
    std::optional<kb::Vec2> releaseAt_;

    // The run being flown, and its report until its coins are paid.
    bool inRun_ = false;
    bool runEnded_ = false;
    bool awaitingPayment_ = false;
    RunReport pending_;
    int coinsBeforePayment_ = 0;
    int bulletsAtStart_ = 0;
    float farthestX_ = 0;
    double lastShot_ = 0;
    double slowSince_ = -1;
    double panelSeen_ = -1;
    // The world creator's stages as they change during the run, and where each began.
    int32_t stageSeen_ = 1;
    std::vector<float> stageStarts_;

    // The balance as last seen on the upgrade screen, so that purchases are counted as the
    // record shows them, not as the bot expects them.
    int coinsSeen_ = 0;
};

}  // namespace kickback
