// Replays runs for the board. The game's simulation belongs to its process (its singletons, its
// data folder), so each replay runs in a worker process of its own, one per thread of a pool the
// size of the machine. A worker plays one run after another; one that crashes or outlasts the
// wall-time bound is killed and started again, and only that run is refused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/replay/run_file.hpp"

namespace kickback::board {

struct Verdict {
    enum class Kind {
        Matched,   // ended in its recorded frame, metres and pose
        Differs,   // ended elsewhere: `replayed` says where
        NotEnded,  // did not end within its frames and the margin
        TooSlow,   // outlasted the wall-time bound
        Failed,    // the worker died or could not be started
    };
    Kind kind = Kind::Failed;
    RunRecord replayed;               // what the board's replay made (Matched, Differs)
    std::vector<uint8_t> replayFile;  // `replayed` as a .kbrun with its track (Matched)
};

class Verifier {
public:
    // `workerCommand`: the program and arguments that start a worker (reads runs on its
    // standard input, answers on its standard output). `queueCap` runs may wait. The workers'
    // scratch data folders go under `scratchRoot`: a replay's game saves its record as a run
    // does, durably, and those syncs are most of a replay's time on a disk (DefaultScratchRoot).
    Verifier(std::vector<std::string> workerCommand, int workers, size_t queueCap,
             std::chrono::milliseconds wallLimit, const std::string& scratchRoot);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Nothing when the queue is full.
    std::optional<std::future<Verdict>> Submit(const RunRecord& run);
    std::chrono::milliseconds WallLimit() const { return wallLimit_; }
    int Workers() const { return static_cast<int>(threads_.size()); }

private:
    struct Job {
        std::vector<uint8_t> bytes;
        std::promise<Verdict> promise;
    };
    void Serve(int index);

    std::vector<std::string> command_;
    size_t queueCap_;
    std::chrono::milliseconds wallLimit_;
    std::string scratch_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Memory (/dev/shm) where the system has it, else the temporary folder.
std::string DefaultScratchRoot();

// The worker's side: reads runs from `in` and answers each on `out` until `in` ends.
int RunVerifyWorker(int in, int out);

}  // namespace kickback::board
