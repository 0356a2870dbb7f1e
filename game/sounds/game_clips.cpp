#include "game/sounds/game_clips.hpp"

#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "game/sounds/sound_kit.hpp"

namespace kickback::sounds {

namespace {

struct Named {
    kb::Clip GameClips::*clip;
    const char* name;  // the clip's own, and its stand-in's
    kb::Clip (*build)();
    std::size_t frames;  // its length, as its builder lays it out: its stand-in's
};

// In the order the background thread builds them: what the first frame of a run plays first
// (the music, the intro's zoom), then the shots, then the rest.
const Named kNamed[] = {
    {&GameClips::musica, "musica", BuildMusica, MusicaFrames()},
    {&GameClips::zoom, "zoom", BuildZoom, At(kZoomSeconds)},
    {&GameClips::explosion, "explosion", BuildExplosion, At(kExplosionSeconds)},
    {&GameClips::box1, "box1", BuildBox1, At(kBox1Seconds)},
    {&GameClips::box2, "box2", BuildBox2, At(kBox2Seconds)},
    {&GameClips::suelo1, "suelo1", [] { return BuildSuelo(1); }, At(SueloSeconds(1))},
    {&GameClips::suelo2, "suelo2", [] { return BuildSuelo(2); }, At(SueloSeconds(2))},
    {&GameClips::win, "win", BuildWin, At(kWinSeconds)},
    {&GameClips::countscore, "countscore", BuildCountScore, At(kCountScoreSeconds)},
    {&GameClips::best, "best", BuildBest, At(kBestSeconds)},
    {&GameClips::newgun, "newgun", BuildNewGun, At(kNewGunSeconds)},
    {&GameClips::touch, "touch", BuildTouch, At(kTouchSeconds)},
    {&GameClips::touchinfo, "touchinfo", BuildTouchInfo, At(kTouchInfoSeconds)},
    {&GameClips::touchgun, "touchgun", BuildTouchGun, At(kTouchGunSeconds)},
    {&GameClips::touchlocked, "touchlocked", BuildTouchLocked, At(kTouchLockedSeconds)},
    {&GameClips::coin1, "coin1", [] { return BuildCoin(1); }, At(kCoinSeconds)},
    {&GameClips::coin2, "coin2", [] { return BuildCoin(2); }, At(kCoinSeconds)},
    {&GameClips::coin3, "coin3", [] { return BuildCoin(3); }, At(kCoinSeconds)},
};
constexpr std::size_t kNamedCount = std::size(kNamed);
// Read from the array's type, so the once-flags and the range checks follow the size of shots.
constexpr std::size_t kShotCount = std::tuple_size_v<decltype(GameClips::shots)>;

class Bank {
public:
    ~Bank() {
        // Set before the join, so the worker leaves after the clip it is on instead of finishing
        // the set. If Start was never called there is no thread to join.
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }

    void Start() {
        std::call_once(started_, [this] {
            worker_ = std::thread([this] {
                // The first frame's clips first; a process that is leaving stops between clips.
                for (std::size_t i = 0; i < 2 && !stop_; ++i)
                    Named(i);
                for (int gun = 1; gun <= static_cast<int>(kShotCount) && !stop_; ++gun)
                    Shot(gun);
                // Resumes at 2 because rows 0 and 1 were built before the shots; reordering the
                // top of kNamed changes which clips are ready first.
                for (std::size_t i = 2; i < kNamedCount && !stop_; ++i)
                    Named(i);
            });
        });
    }

    // std::call_once makes a second caller wait for the first and then see its clip.
    const kb::Clip& Named(std::size_t i) {
        // Declared auto because inside Bank the name Named means this method, which hides the
        // struct.
        const auto& n = kNamed[i];
        std::call_once(once_[i], [&] { clips_.*n.clip = n.build(); });
        return clips_.*n.clip;
    }

    const kb::Clip& Shot(int gun) {
        auto i = static_cast<std::size_t>(gun - 1);
        // Shots use the flags after the named clips': with 18 rows, gun 1 takes flag 18 and gun 9
        // flag 26. The gun must already be in range, as nothing is checked here.
        std::call_once(once_[kNamedCount + i], [&] { clips_.shots[i] = BuildShot(gun); });
        return clips_.shots[i];
    }

    const GameClips& All() {
        for (std::size_t i = 0; i < kNamedCount; ++i)
            Named(i);
        for (int gun = 1; gun <= static_cast<int>(kShotCount); ++gun)
            Shot(gun);
        // By now this thread has passed every flag, so each field is written and will not change
        // again; the reference can be read without a lock.
        return clips_;
    }

private:
    GameClips clips_;
    std::array<std::once_flag, kNamedCount + kShotCount> once_;
    std::once_flag started_;
    std::atomic<bool> stop_{false};
    std::thread worker_;  // last: it goes first, while what it builds into still exists
};

Bank& TheBank() {
    // Constructed on the first call and destroyed at exit, which is when the worker is joined.
    static Bank bank;
    return bank;
}

}  // namespace

GameClips Synthesize() {
    // Works on a local set and leaves the Bank alone, so each call pays for the full synthesis on
    // the calling thread.
    GameClips c;
    for (const Named& n : kNamed)
        c.*n.clip = n.build();
    for (int gun = 1; gun <= kGunCount; ++gun)
        c.shots[static_cast<std::size_t>(gun - 1)] = BuildShot(gun);
    return c;
}

void StartSynthesis() {
    TheBank().Start();
}

const GameClips& Clips() {
    return TheBank().All();
}

kb::Clip NamedClip(kb::Clip GameClips::*clip) {
    // Fields are matched by member pointer; a null pointer equals no row and falls through to
    // nullptr.
    for (std::size_t i = 0; i < kNamedCount; ++i)
        if (kNamed[i].clip == clip) return TheBank().Named(i);
    return nullptr;
}

kb::Clip ShotClip(int gunNumber) {
    if (gunNumber < 1 || gunNumber > static_cast<int>(kShotCount)) return nullptr;
    return TheBank().Shot(gunNumber);
}

const GameClips& StandIns() {
    // The static's initialiser runs once even if several threads arrive together, and it starts no
    // synthesis.
    static const GameClips set = [] {
        GameClips c;
        for (const Named& n : kNamed)
            c.*n.clip = kb::MakeStandIn(n.name, kSampleRate, n.frames);
        for (int gun = 1; gun <= kGunCount; ++gun)
            c.shots[static_cast<std::size_t>(gun - 1)] =
                kb::MakeStandIn("shot" + std::to_string(gun), kSampleRate, At(ShotSeconds(gun)));
        return c;
    }();
    return set;
}

kb::Clip StandIn(kb::Clip GameClips::*clip) {
    // Applying a null member pointer is undefined behaviour, hence the test first.
    return clip ? StandIns().*clip : nullptr;
}

kb::Clip ShotStandIn(int gunNumber) {
    if (gunNumber < 1 || gunNumber > static_cast<int>(kShotCount)) return nullptr;
    return StandIns().shots[static_cast<std::size_t>(gunNumber - 1)];
}

std::vector<kb::Clip> AllClips(const GameClips& c) {
    // This list is written out by hand in its own order, not kNamed's, so a new field needs adding
    // in both places. The shots follow from index 18.
    std::vector<kb::Clip> all{c.musica,    c.explosion,  c.box1,        c.box2,  c.suelo1, c.suelo2,
                              c.win,       c.countscore, c.zoom,        c.best,  c.newgun, c.touch,
                              c.touchinfo, c.touchgun,   c.touchlocked, c.coin1, c.coin2,  c.coin3};
    all.insert(all.end(), c.shots.begin(), c.shots.end());
    return all;
}

}  // namespace kickback::sounds
