#include "game/replay/run_director.hpp"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "game/audio/sound_manager.hpp"
#include "game/data/save_load.hpp"
#include "game/replay/gun_marks.hpp"
#include "game/run/game_manager.hpp"
#include "game/run/player_script.hpp"
#include "platform/files/files.hpp"
#include "platform/host/numbers.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/press_dispatcher.hpp"

namespace kickback {

namespace {

constexpr uint32_t kPieceStreams = 3;

RunPose PoseOf(const kb::GameObject& gun) {
    const kb::Node& n = gun.GetNode();
    kb::Vec3 p = n.Position();
    return {p.x, p.y, n.Rotation()};
}

bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SamePose(const RunPose& a, const RunPose& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.angle, b.angle);
}

// Only what decides a run, nothing of how it went.
RunRecord InputsOf(const RunRecord& run) {
    RunRecord in = run;
    in.ended = false;
    in.frames = 0;
    in.score = 0;
    in.finalPose = {};
    in.track.clear();
    return in;
}

// A run file the game keeps beside the save, as found there: `ours` when there is nothing or a
// run this build reads (see kb::ReplaceKeptFile).
struct KeptRun {
    bool ours = true;
    std::optional<RunRecord> run;
};

KeptRun ReadKeptRun(const std::string& path) {
    kb::FileRead file = kb::ReadFile(path, kMaxRunFileBytes);
    if (file.status == kb::ReadStatus::Missing) return {};
    if (file.status == kb::ReadStatus::Ok) {
        if (RunDecode d = DecodeRun(file.bytes); d.run) return {true, std::move(d.run)};
    }
    return {false, std::nullopt};
}

}  // namespace

std::string RunLine(const RunRecord& run) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "kickback: this run %sm in %u frames, gun %d%s; the gun came to rest at x=%.3f "
                  "y=%.3f, %.1f degrees",
                  kb::FormatWhole(run.score).c_str(), run.frames, run.gun,
                  run.daily ? (" on the daily world of " + FormatDay(run.day)).c_str() : "",
                  static_cast<double>(run.finalPose.x), static_cast<double>(run.finalPose.y),
                  static_cast<double>(run.finalPose.angle));
    return line;
}

void RunDirector::PlanReplay(RunRecord run) {
    replay_ = std::make_unique<RunRecord>(std::move(run));
}

void RunDirector::LoadOptions() {
    options_ = ReadOptions(BesideSave(kOptionsFile));
}

void RunDirector::SetGhostOn(bool on) {
    if (options_.ghost == on) return;
    options_.ghost = on;
    WriteOptions(BesideSave(kOptionsFile), options_);
}

void RunDirector::BeginRun(kb::Host& host) {
    host_ = &host;
    inRun_ = true;
    frame_ = -1;
    step_ = -1;
    notedFrame_ = -1;
    nextPress_ = nextView_ = nextPause_ = 0;
    cut_ = false;
    outcome_.reset();
    if (replay_) {
        current_ = InputsOf(*replay_);
        // The gun's sway follows the game clock: played again in the same game (REPLAY AGAIN),
        // the run begins at the time it began when it was recorded, as a fresh replay does.
        host.SetTime(replay_->startTime);
    } else {
        current_ = RunRecord{};
        current_.platform = ThisPlatform();
        current_.version = ThisVersion();
        // Drawn from the shared generator, so a seeded session still plays the same runs.
        current_.seed = host.Rand().NextSeed();
        current_.startTime = host.Time();
        current_.daily = plannedDaily_ && host.SceneLoads() == plannedAtLoad_ + 1;
        current_.day = current_.daily ? *plannedDaily_ : 0;
    }
    plannedDaily_.reset();
    // A daily run flies the day's loadout, whatever the player owns; a replay flies the
    // recording's, which it sets in the record it plays over.
    if (SaveLoad::instance) {
        if (current_.daily && !replay_)
            SaveLoad::instance->Lend(DailyLoadoutOf(current_.day));
        else
            SaveLoad::instance->EndLoan();
    }
    host.Rand().Seed(current_.seed);
    if (current_.daily) {
        for (uint32_t k = 0; k < kPieceStreams; ++k)
            pieces_[k].Seed(DaySeed(current_.day, k + 1));
        boxes_.Seed(DaySeed(current_.day, kPieceStreams + 1));
    }
    if (SoundManager::instance) SoundManager::instance->NewRun();
    // The menus' bodies are gone; the run steps in a Box2D world as new as a replay's.
    if (auto* physics = host.FindService<kb::PhysicsWorld>()) physics->StartAfresh();
    if (auto* cams = host.FindService<kb::CameraSet>()) cams->SetAspectSize(std::nullopt);

    ghost_.reset();
    ghostName_.clear();
    if (!replay_ && plannedGhost_ && current_.daily && plannedGhost_->day == current_.day) {
        // RACE #1: the day's best run from the board, raced whatever the ghost switch says.
        ghost_ = std::move(*plannedGhost_);
        ghostName_ = std::move(plannedGhostName_);
    } else if (!replay_ && options_.ghost) {
        RunDecode best = ReadRunFile(BesideSave(current_.daily ? kDailyRunFile : kBestRunFile));
        if (best.run && best.run->ended && best.run->daily == current_.daily &&
            (!current_.daily || best.run->day == current_.day))
            ghost_ = std::move(best.run);
    }
    plannedGhost_.reset();
    plannedGhostName_.clear();
    snapshot_.clear();
}

kb::Random& RunDirector::PieceRandom(kb::Host& host, int kind) {
    if (!inRun_ || !current_.daily || kind < 1 || kind > static_cast<int>(kPieceStreams))
        return host.Rand();
    return pieces_[kind - 1];
}

kb::Random& RunDirector::BoxRandom(kb::Host& host) {
    return inRun_ && current_.daily ? boxes_ : host.Rand();
}

void RunDirector::StartRecording(kb::Host& host) {
    if (SaveLoad::instance) {
        const SaveLoad& s = *SaveLoad::instance;
        const GameData& d = s.gameData;
        current_.gun = s.RunGun();
        current_.mundo = d.Mundo();
        current_.best = d.Best();
        for (int i = 0; i < kUpgradeSlotsSold; ++i)
            current_.updates[static_cast<size_t>(i)] = s.RunUpdate(static_cast<UpgradeSlot>(i));
    }
    kb::IntSize view{1920, 1080};
    if (kb::Camera* cam = kb::Camera::Main(host)) view = cam->ViewportPixels();
    current_.viewWidth = static_cast<uint16_t>(view.width);
    current_.viewHeight = static_cast<uint16_t>(view.height);
}

void RunDirector::StartReplay(kb::Host&) {
    if (!SaveLoad::instance) return;
    GameData& d = SaveLoad::instance->gameData;
    d.SetArma(current_.gun);
    d.SetMundo(current_.mundo);
    d.SetBest(current_.best);
    for (int i = 0; i < kUpgradeSlotsSold; ++i)
        d.SetUpdate(i, current_.updates[static_cast<size_t>(i)]);
}

void RunDirector::BeginFrame(kb::Host& host) {
    if (replay_) {
        // The player watches: their presses are not the run's, and Esc leaves. Once the replay
        // is over they press its panel (REPLAY AGAIN, LEAVE): the pointer is theirs again.
        // (Every scene has a canvas, which brings the dispatcher; none is added from here, in the
        // middle of the services' walk.)
        if (auto* presses = host.FindService<kb::PressDispatcher>()) {
            if (presses->TakeDeviceInput(!ReplayOver()).back) host.RequestQuit();
        }
    }
    if (!inRun_) return;
    ++frame_;
    if (!host.Paused()) ++step_;
    const auto f = static_cast<uint32_t>(frame_);
    if (replay_) {
        if (frame_ == 0) StartReplay(host);
        const std::vector<uint32_t>& presses = replay_->presses;
        const bool press = nextPress_ < presses.size() && presses[nextPress_] == f;
        if (press) ++nextPress_;
        // Pressed in as a finger would, then decided. Past the end of a recording cut short
        // the watcher's own presses go to the panel that says so.
        if (replay_->ended || f < replay_->frames) host.Input().pointerDown = press;
        // The run heard a press in the world: it lands on no button (the watcher's pointer may
        // rest on the pause button), and only an overlay that is up takes it, as it did.
        if (press) host.Input().pointerPixels = {-1e6f, -1e6f};
        kb::IntSize view{current_.viewWidth, current_.viewHeight};
        if (nextView_ > 0)
            view = {replay_->views[nextView_ - 1].width, replay_->views[nextView_ - 1].height};
        while (nextView_ < replay_->views.size() && replay_->views[nextView_].frame <= f) {
            view = {replay_->views[nextView_].width, replay_->views[nextView_].height};
            ++nextView_;
        }
        if (auto* cams = host.FindService<kb::CameraSet>()) cams->SetAspectSize(view);
        // The recording ended here with the pause panel's END RUN: end it as that button does.
        if (replay_->endedFromPause && f + 1 == replay_->frames) EndRunAsAsked();
        return;
    }
    if (frame_ >= kMaxRunFrames) {
        // As long a run as a replay may hold: the recording stops here (and replays to here).
        if (!cut_)
            std::fprintf(stderr,
                         "kickback: this run has gone on for an hour; its recording stops here, "
                         "and its replay will end at this point\n");
        cut_ = true;
        return;
    }
    if (host.Paused()) {
        if (!current_.pauses.empty() &&
            current_.pauses.back().frame + current_.pauses.back().count == f)
            ++current_.pauses.back().count;
        else
            current_.pauses.push_back({f, 1});
    }
    if (frame_ == 0) {
        StartRecording(host);
        // Ready before the run's first frame does anything (its first save included), so that
        // a crash at any moment of a run finds a report to write.
        TakeSnapshot();
    }
    if (frame_ > 0) {
        kb::Camera* cam = kb::Camera::Main(host);
        kb::IntSize view = cam ? cam->ViewportPixels() : kb::IntSize{1920, 1080};
        kb::IntSize last{current_.viewWidth, current_.viewHeight};
        if (!current_.views.empty())
            last = {current_.views.back().width, current_.views.back().height};
        if (view.width != last.width || view.height != last.height)
            current_.views.push_back(
                {f, static_cast<uint16_t>(view.width), static_cast<uint16_t>(view.height)});
    }
}

void RunDirector::NotePress() {
    // What the run saw: the press the dispatcher gave the world (the gun), not one an overlay
    // such as the opening cover or the pause panel took. Read once the frame's press has been
    // decided (asking earlier would decide it a second time). A replay presses in those frames
    // and the dispatcher, finding the same overlays up, gives each press to the world again.
    if (replay_ || frame_ < 0 || cut_ || !host_ || notedFrame_ == frame_) return;
    notedFrame_ = frame_;
    if (kb::PressDispatcher::Of(*host_).WorldPress())
        current_.presses.push_back(static_cast<uint32_t>(frame_));
}

void RunDirector::EndLogicFrame(kb::Host& host) {
    if (!inRun_ || frame_ < 0) return;
    NotePress();
    if (replay_) {
        // The next frame stands paused where the recording's did, and a recording cut short
        // stands still after its last frame. The pauses come in order and the frames only
        // rise, so the one that may hold the next frame is the first not over.
        const uint64_t next = static_cast<uint64_t>(frame_ + 1);
        const std::vector<RunPause>& pauses = replay_->pauses;
        while (nextPause_ < pauses.size() &&
               uint64_t{pauses[nextPause_].frame} + pauses[nextPause_].count <= next)
            ++nextPause_;
        host.SetPaused(RecordingOver() ||
                       (nextPause_ < pauses.size() && next >= pauses[nextPause_].frame));
    }
    if (!host.Paused() && !cut_ && step_ >= 0 && step_ % current_.trackEvery == 0 &&
        current_.track.size() <= static_cast<size_t>(step_ / current_.trackEvery)) {
        kb::Ref<kb::GameObject> gun =
            GameManager::instance ? GameManager::instance->Gun() : kb::Ref<kb::GameObject>{};
        current_.track.push_back(
            gun ? PoseOf(*gun) : (current_.track.empty() ? RunPose{} : current_.track.back()));
    }
    if (!replay_ && !cut_) TakeSnapshot();
}

void RunDirector::TakeSnapshot() {
    // The run so far, without its track: a few hundred bytes. Made in the spare buffer and
    // swapped in, so that a crash handler reads a whole snapshot; both keep their capacity from
    // frame to frame. Most frames add no press, pause or view: the last snapshot with its frame
    // count rewritten is then the same bytes as a new encoding, for a copy and a checksum.
    const auto now = static_cast<uint32_t>(frame_ + 1);
    const SnapshotKey key{current_.presses.size(), current_.views.size(), current_.pauses.size(),
                          current_.pauses.empty() ? 0 : current_.pauses.back().count};
    if (!snapshot_.empty() && key == snapshotKey_ &&
        RunFramesBytes(now) == RunFramesBytes(snapshotFrames_)) {
        // Written in when the bytes are asked for: the same bytes as a new encoding then.
        snapshotDue_ = now;
        return;
    }
    const uint32_t frames = current_.frames;
    current_.frames = now;
    EncodeRunInto(current_, false, spare_);
    current_.frames = frames;
    snapshotDue_ = snapshotFrames_ = now;
    snapshot_.swap(spare_);
    snapshotKey_ = key;
}

const std::vector<uint8_t>& RunDirector::Snapshot() const {
    if (snapshotDue_ != snapshotFrames_ && !snapshot_.empty()) {
        // In place: the count takes as many bytes as before (TakeSnapshot sees to it), and a
        // crash handler that comes in the middle of this writes the same bytes again.
        PatchRunFrames(snapshot_, snapshotDue_);
        snapshotFrames_ = snapshotDue_;
    }
    return snapshot_;
}

void RunDirector::EndRunAsAsked() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    if (kb::GameObject* gun = gm->Gun().Get()) {
        if (auto* player = gun->Get<PlayerScript>()) player->SetEnabled(false);
    }
    if (host_) host_->SetPaused(false);
    gm->GameOver();
}

void RunDirector::EndRun(float score, const kb::GameObject* gun) {
    if (!inRun_) return;
    NotePress();
    inRun_ = false;
    if (replay_ && host_) host_->SetPaused(false);
    // A run recorded to its end, or one whose recording stopped at the longest a replay holds.
    current_.ended = !cut_;
    current_.frames = cut_ ? kMaxRunFrames : static_cast<uint32_t>(frame_ + 1);
    if (cut_) current_.endedFromPause = false;
    current_.score = score;
    current_.finalPose = gun ? PoseOf(*gun) : RunPose{};
    snapshot_.clear();
    if (replay_) {
        const RunRecord& want = *replay_;
        ReplayOutcome o;
        current_.endedFromPause = want.endedFromPause;
        o.matched = want.ended && SameBits(want.score, score) && want.frames == current_.frames &&
                    SamePose(want.finalPose, current_.finalPose);
        o.replayed = current_;
        outcome_ = std::move(o);
    } else {
        KeepFinishedRun();
        if (current_.daily && onDailyRunKept) onDailyRunKept(current_);
    }
    if (onRunEnded) onRunEnded(current_);
}

void RunDirector::KeepFinishedRun() {
    // A game playing on a stand-in record, its player's save unreadable, keeps nothing beside
    // the save: its runs are not the player's progress, and what is there waits for the save.
    if (SaveLoad::instance && !SaveLoad::instance->RecordIsReal()) return;
    const std::string last = BesideSave(kLastRunFile);
    if (last.empty()) return;
    AppendHistory(BesideSave(kHistoryFile), {current_.score, current_.gun, current_.daily});
    const std::vector<uint8_t> bytes = EncodeRun(current_);
    // The reader is the judge: a file it would refuse is not kept, so none of ours is ever
    // moved aside as damaged.
    if (RunDecode check = DecodeRun(bytes); !check.run) {
        std::fprintf(stderr, "kickback: this run's recording would not replay (%s); not kept\n",
                     check.error.c_str());
        return;
    }
    kb::ReplaceKeptFile(last, bytes, ReadKeptRun(last).ours);
    // A recording cut short is no whole run: it neither competes for the best nor flies as a
    // ghost (the day's best metres are still noted).
    if (!current_.ended) {
        if (current_.daily) RecordDailyRun(BesideSave(kDailyFile), current_.day, current_.score);
        return;
    }
    auto keepIfBetter = [&](const std::string& path, const KeptRun& old, bool better) {
        // A file we cannot read (damaged, another version's) is moved aside, never lost.
        if (better || !old.run || !old.run->ended || current_.score > old.run->score)
            kb::ReplaceKeptFile(path, bytes, old.ours);
    };
    if (current_.daily) {
        const bool dayBest = RecordDailyRun(BesideSave(kDailyFile), current_.day, current_.score);
        const std::string path = BesideSave(kDailyRunFile);
        const KeptRun old = ReadKeptRun(path);
        const bool otherDay = !old.run || old.run->day != current_.day;
        if (dayBest || otherDay) keepIfBetter(path, old, true);
    } else {
        const std::string path = BesideSave(kBestRunFile);
        keepIfBetter(path, ReadKeptRun(path), false);
    }
    // The daily world is another course (and its loadout a fixed one): a gun's best and medals
    // are its own flights in the game's worlds.
    if (!current_.daily) RecordGunRun(BesideSave(kGunMarksFile), current_.gun, current_.score);
}

std::string RunDirector::WriteBugReport(const std::string& name) const {
    const std::string path = BesideSave(name);
    const std::vector<uint8_t>& bytes = Snapshot();
    if (path.empty() || bytes.empty()) return {};
    return kb::ReplaceKeptFile(path, bytes, ReadKeptRun(path).ours) ? path : std::string();
}

}  // namespace kickback
