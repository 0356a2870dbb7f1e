// Every run is recorded, and a recorded run can be played again. The director is a host
// service: the "Game" scene's build tells it a run begins, the run manager tells it the run
// ended, and in between it notes each frame's press as the press dispatcher decided it (a press
// the world got), and replays one by pressing in the input before the frame is decided.
//
// Recording, it notes the press of each frame, the view's shape, and the gun's pose for the
// ghost. When the run ends it keeps the run beside the save (last.kbrun; best.kbrun or the day's
// daily.kbrun when the run beats it), adds it to the history and to the day's best.
//
// Replaying, it seeds the run and sets the record as the recording found them, presses where
// the recording pressed (the player's own presses are ignored), holds the view's shape, and
// when the run ends compares the metres, the frames and the final pose with the recording's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/run_draws.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_file.hpp"
#include "platform/host/host.hpp"

namespace kickback {

// One line that says what a run did; a headless run and its replay print the same one.
std::string RunLine(const RunRecord& run);

struct ReplayOutcome {
    bool matched = false;
    RunRecord replayed;  // what the replay made (its presses are the recording's)
};

class RunDirector : public RunDraws {
public:
    static RunDirector* Of(kb::Host& host) { return host.FindService<RunDirector>(); }

    // ---- what the next run is ----
    // The DAILY button: the run of the very next scene load builds the world of `day` (a
    // request the transition dropped leaves no daily world waiting for a later PLAY).
    void PlanDaily(kb::Host& host, int32_t day) {
        plannedDaily_ = day;
        plannedAtLoad_ = host.SceneLoads();
    }
    // RACE #1: the next run, a daily run of the flight's day, races `flight` as its ghost,
    // labelled `name`.
    void PlanGhost(RunRecord flight, std::string name) {
        plannedGhost_ = std::move(flight);
        plannedGhostName_ = std::move(name);
    }
    // Every later run plays this recording; nothing is written beside the save.
    void PlanReplay(RunRecord run);
    bool ReplayPlanned() const { return replay_ != nullptr; }
    // The day the DAILY button plays: today (UTC) unless the launcher picked one.
    int32_t DailyDay() const { return dailyDay_ ? *dailyDay_ : UtcToday(); }
    void SetDailyDay(std::optional<int32_t> day) { dailyDay_ = day; }

    // ---- the run's life ----
    // First thing in the "Game" scene's build: seeds the run.
    void BeginRun(kb::Host& host);
    // The run manager's first GameOver (its onRunEnded, which the "Game" scene wires): the
    // run's score and the gun (if still there).
    void EndRun(float score, const kb::GameObject* gun);
    // What a scene sets the run manager's onRunEnded to: the host's director ends its run.
    static std::function<void(float, const kb::GameObject*)> EndRunOf(kb::Host& host) {
        return [&host](float score, const kb::GameObject* gun) {
            if (RunDirector* director = Of(host)) director->EndRun(score, gun);
        };
    }
    bool InRun() const { return inRun_; }
    bool Replaying() const { return inRun_ && replay_ != nullptr; }
    // Frames since the run's scene was built: 0 in the first frame that runs it.
    int64_t RunFrame() const { return frame_; }
    // Frames of the run that were not paused, less one: 0 in the first, held while paused.
    int64_t RunStep() const { return step_; }
    // The pause panel's END RUN is ending this run (said just before the run manager's end).
    void NoteEndedFromPause() {
        if (inRun_ && !replay_) current_.endedFromPause = true;
    }
    bool DailyRun() const { return current_.daily; }
    int32_t Day() const { return current_.day; }
    // Where the daily world's pieces (kind 1 to 3) and boxes come from: generators of their
    // own, seeded from the day alone, so the player's shots cannot change which pieces come.
    // In any other run, the host's shared generator.
    kb::Random& PieceRandom(kb::Host& host, int kind) override;
    kb::Random& BoxRandom(kb::Host& host) override;

    // The run as recorded so far (or finished).
    const RunRecord& Recording() const { return current_; }
    // The outcome of the last replayed run, once it ended.
    const std::optional<ReplayOutcome>& Outcome() const { return outcome_; }
    // A replay whose recording stops before its run ended (a bug report's): true from the
    // recording's last frame on, and the run then stands still there, paused.
    bool RecordingOver() const {
        return replay_ && inRun_ && !replay_->ended && frame_ + 1 >= int64_t{replay_->frames};
    }
    // The replay is over, by its run's end or its recording's: from then on the watcher's
    // presses are theirs, for the panel that ends a replay.
    bool ReplayOver() const { return replay_ && (outcome_ || RecordingOver()); }
    // Said when a run ends (the launcher prints RunLine), recorded or replayed.
    std::function<void(const RunRecord&)> onRunEnded;
    // Said when a daily run that was played (not replayed) has been kept beside the save: the
    // game's set-up hands it to the daily board.
    std::function<void(const RunRecord&)> onDailyRunKept;

    // ---- the ghost ----
    bool GhostOn() const { return options_.ghost; }
    void SetGhostOn(bool on);
    // The flight the ghost follows in this run (the best one, or the day's best on a daily
    // world), or nullptr.
    const RunRecord* GhostFlight() const { return ghost_ ? &*ghost_ : nullptr; }
    // The label over it: the board's name of the run for RACE #1, empty for the player's own.
    const std::string& GhostName() const { return ghostName_; }

    // ---- bug reports ----
    // The run so far, ready to be written by a crash handler that may not allocate: whole
    // after every frame of a recorded run, empty outside one. A frame that adds nothing but
    // itself only notes its count, which this writes into the bytes (without allocating) when
    // they are asked for.
    const std::vector<uint8_t>& Snapshot() const;
    // Writes the run so far beside the save under `name`; the path, or empty when it could not.
    std::string WriteBugReport(const std::string& name) const;

    void BeginFrame(kb::Host& host) override;
    void EndLogicFrame(kb::Host& host) override;

    void LoadOptions();

private:
    void StartRecording(kb::Host& host);
    void StartReplay(kb::Host& host);
    void KeepFinishedRun();
    void TakeSnapshot();
    void EndRunAsAsked();
    void NotePress();

    std::optional<int32_t> plannedDaily_;
    uint64_t plannedAtLoad_ = 0;
    std::optional<int32_t> dailyDay_;
    std::unique_ptr<RunRecord> replay_;
    std::optional<ReplayOutcome> outcome_;
    Options options_;
    std::optional<RunRecord> ghost_;
    std::string ghostName_;
    std::optional<RunRecord> plannedGhost_;
    std::string plannedGhostName_;

    bool inRun_ = false;
    int64_t frame_ = -1;
    int64_t step_ = -1;
    int64_t notedFrame_ = -1;
    size_t nextPress_ = 0, nextView_ = 0, nextPause_ = 0;
    bool cut_ = false;  // the recording stopped at kMaxRunFrames; the run plays on
    RunRecord current_;
    kb::Host* host_ = nullptr;
    kb::Random pieces_[3];
    kb::Random boxes_;
    mutable std::vector<uint8_t> snapshot_;
    std::vector<uint8_t> spare_;
    // The frame count the snapshot's bytes hold, and the one they are to hold.
    mutable uint32_t snapshotFrames_ = 0;
    uint32_t snapshotDue_ = 0;
    // What the last whole encoding of the snapshot held besides its frame count: while these
    // stand, a frame only rewrites the count.
    struct SnapshotKey {
        size_t presses = 0, views = 0, pauses = 0;
        uint32_t lastPause = 0;
        bool operator==(const SnapshotKey&) const = default;
    };
    SnapshotKey snapshotKey_;
};

}  // namespace kickback
