// A bot that plays the whole game the way a person does: on the upgrade screen it buys what it
// can afford, cheapest first; it takes a newly won gun from the armory; in a run it fires when
// the gun points forwards and upwards; on the results panel it waits for the count and collects.
// It reads the game's state to decide when and where to tap, and changes nothing itself: every
// tap is a press and a release of the pointer at the place where the button is drawn.
//
// It is the demo without a display, the soak for testers, and the yardstick of the balance:
// after each run it prints one line of what the run did, and at the end one line for them all.
//
// It plays in one of two ways. Exact reads the gun's state and fires the frame the aim is good,
// which no person can: it is the ceiling of the balance. Person plays with a person's limits:
// it reads the gun only from what is drawn (the gun's drawn pose, the bullet count's text, and
// the throw's arrow when the game shows one), misjudges the angle as an eye does, leads the turn
// it sees only in part (the arrow, drawn a reaction time ahead, it does not lead), and a tap
// lands a reaction time after the moment it judged, give or take a finger's timing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/host/host.hpp"

namespace kickback {

enum class BotMode { Exact, Person };

// The bot's own generator and the local ad network's, from a session's seed: the desktop launcher
// and the browser's run check (app/web/kickback_web.cpp) play one session alike from one seed.
inline uint64_t BotSeedOf(uint64_t sessionSeed) {
    return sessionSeed ^ 0x5851f42d4c957f2dull;
}
inline uint64_t AdSeedOf(uint64_t sessionSeed) {
    return sessionSeed ^ 0x9e3779b97f4a7c15ull;
}

// A person's limits, as Person mode plays with them.
struct PersonLimits {
    // From seeing the aim right to the finger's tap landing, drawn anew for every tap.
    double reactionMin = 0.2, reactionMax = 0.35;
    // A tap's spread about the moment it was meant for (standard deviation).
    double tapTiming = 0.03;
    // How far off a glance at the gun's own outline puts its angle (standard deviation,
    // degrees).
    float aimFromGun = 12.0f;
    // Those misreadings hold for a shot's judgement; glance to glance the eye wavers by this
    // much besides (standard deviation, degrees).
    float glanceNoise = 1.5f;
    // A careful player waits for the aim to be well inside the good window, by this much.
    float aimMargin = 5.0f;
    // The drawn throw's arrow: a line reads far better than a shape (standard deviation,
    // degrees).
    float aimFromThrow = 6.0f;
    // How much of the turn it sees a person leads by for their reaction time: an eye follows a
    // gun spinning at a few hundred degrees a second only in part. Drawn for every shot.
    float foresightMin = 0.5f, foresightMax = 1.0f;
    // A muzzle says where the bullet goes; the gun flies the other way. Now and then, under
    // pressure, a person takes the one for the other and fires the shot backwards: the chance of
    // it, drawn for every shot judged from the outline. The drawn arrow of the gun's own throw
    // needs no turning round.
    float turnRoundSlip = 0.5f;
    // The spin is judged from how far the aim turned over this long.
    double spinWindow = 0.2;
    // A person reads a menu before pressing on.
    double menuGap = 0.8;
};

// What one run did, as its line prints it.
struct RunReport {
    int run = 0;          // from 1
    int gun = 0;          // the gun flown
    int metres = 0;       // the run's score, whole metres as the game shows them
    int coins = 0;        // what the run paid into the record
    int totalCoins = 0;   // the record's balance once they were paid
    int best = 0;         // the record's best distance after the run, whole metres
    int guns = 0;         // guns won so far
    int bullets = 0;      // bullets the run started with
    int worlds = 0;       // worlds the gun flew through
    bool edge = false;    // it ended behind the view's left edge (else it came to rest)
    bool limit = false;   // the bot ended it with END RUN at its own time limit
    int bulletsLeft = 0;  // bullets unspent when it ended
    int seconds = 0;      // game time since the session began, once its coins were paid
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

    explicit Autoplay(int runs, Printer print = {}, BotMode mode = BotMode::Exact,
                      uint64_t seed = 1, PersonLimits limits = {});
    BotMode Mode() const { return mode_; }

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
    // Person mode: the game time at which the tap it has decided on will land, if any.
    std::optional<double> TapDue() const { return tapDueAt_; }

    static constexpr double kStuckSeconds = 120;
    // A run the bot cannot finish (a record with bullets for hours, a gun that never comes to
    // rest) is ended as a person ends it: the pause panel's END RUN, once the run has lasted this
    // long in game time. The longest of the bot's played runs lasts under a minute and a half.
    static constexpr double kRunLimitSeconds = 300;

private:
    void OnSceneEntered(kb::Host& host);
    void OnMenu(kb::Host& host);
    void OnArmory(kb::Host& host);
    void OnRun(kb::Host& host);
    void Aim(kb::Host& host, kb::GameObject& gun);
    void AimAsPerson(kb::Host& host, kb::GameObject& gun);
    // The fire-or-wait judgement both modes share, on an aim angle (degrees, the recoil's
    // direction) and the gun's speed.
    bool WouldFire(double now, bool firstShot, float aimDegrees, float speed, float margin = 0);
    void WatchWorlds();
    void EndRun(kb::Host& host);
    void Finish(kb::Host& host);

    // Presses the pointer at a window pixel this frame; it is released in the next one.
    void Tap(kb::Host& host, kb::Vec2 pixels);
    // Taps where an element is drawn; false when it is not on screen.
    bool TapOn(kb::Host& host, const kb::GameObject& element);
    bool Paced(double now, double gap) const { return now - lastTap_ >= gap; }
    double MenuGap() const;
    void Progress(double now) { lastProgress_ = now; }
    void Print(const std::string& line) const;

    int runsWanted_;
    Printer print_;
    BotMode mode_;
    PersonLimits limits_;
    std::mt19937_64 rng_;  // the person's own: the game's shared generator stays untouched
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
    bool endingRun_ = false;  // past kRunLimitSeconds: on its way to END RUN
    bool awaitingPayment_ = false;
    RunReport pending_;
    int coinsBeforePayment_ = 0;
    int bulletsAtStart_ = 0;
    float farthestX_ = 0;
    double lastShot_ = 0;
    // The run's gun, found by its tag once a run rather than by a walk of every object a frame.
    kb::Ref<kb::GameObject> gun_;
    double slowSince_ = -1;
    double panelSeen_ = -1;
    // The world creator's stages as they change during the run, and where each began.
    int32_t stageSeen_ = 1;
    std::vector<float> stageStarts_;
    int bulletsLeft_ = 0;

    // Person mode: what it saw of the gun, and the tap it has decided on.
    struct Look {
        double time;
        float aim;  // degrees, as misjudged
        kb::Vec2 position;
    };
    std::deque<Look> looks_;
    std::optional<double> tapDueAt_;
    bool personFired_ = false;
    // This shot's judgement, drawn once per shot: how far ahead it leads the turn, whether it
    // turns the muzzle round wrongly, and how it misreads the angle.
    void NextJudgement(double now);
    double judgedAt_ = 0;
    float foresight_ = 1.0f;
    bool slip_ = false;
    float misread_ = 0;  // this shot's misreading, in standard deviations

    // The balance as last seen on the upgrade screen, so that purchases are counted as the
    // record shows them, not as the bot expects them.
    int coinsSeen_ = 0;
};

}  // namespace kickback
