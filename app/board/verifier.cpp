/*
 * Plays submitted runs again in worker processes and turns each result into a Verdict. Submit puts
 * an encoded run in the queue; a thread in Serve takes it, sends it down a pipe to its own child
 * and waits for the answer up to the wall limit. RunVerifyWorker is the other end of those pipes.
 * The queue and stopping_ are shared under mutex_, while a child belongs to one thread. One answer
 * per run keeps both ends in step; after a failed exchange the child is killed.
 */
#include "app/board/verifier.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/launcher/playback.hpp"

extern char** environ;

namespace kickback::board {

namespace {

// A run file is at most this long on the way to a worker and back.
constexpr uint32_t kMaxMessage = static_cast<uint32_t>(kMaxRunFileBytes);

// Sent as a message's tag byte, so both ends must agree on the values; Serve also tests for a
// plain 0 as Matched.
enum class Answer : uint8_t { Matched = 0, Differs = 1, NotEnded = 2, Unreadable = 3 };

bool WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads exactly `n` bytes; gives up at `deadline` (when given) or at the end of the pipe.
bool ReadAll(int fd, void* data, size_t n,
             std::optional<std::chrono::steady_clock::time_point> deadline) {
    auto* p = static_cast<uint8_t*>(data);
    while (n > 0) {
        if (deadline) {
            // Rounded up, so that 0.4 ms left is waited for as 1 ms and not taken for none. Worked
            // out anew on each pass, so a message arriving in pieces does not extend the deadline.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pfd{fd, POLLIN, 0};
            int r = ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// The head is the tag and then the length, lowest byte first: 300 bytes give 44, 1, 0, 0.
// ReadMessage puts it together the same way.
bool WriteMessage(int fd, uint8_t tag, const std::vector<uint8_t>& bytes) {
    uint8_t head[5] = {
        tag, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8),
        static_cast<uint8_t>(bytes.size() >> 16), static_cast<uint8_t>(bytes.size() >> 24)};
    return WriteAll(fd, head, sizeof head) && WriteAll(fd, bytes.data(), bytes.size());
}

bool ReadMessage(int fd, uint8_t& tag, std::vector<uint8_t>& bytes,
                 std::optional<std::chrono::steady_clock::time_point> deadline) {
    uint8_t head[5];
    if (!ReadAll(fd, head, sizeof head, deadline)) return false;
    tag = head[0];
    const uint32_t n = uint32_t{head[1]} | (uint32_t{head[2]} << 8) | (uint32_t{head[3]} << 16) |
                       (uint32_t{head[4]} << 24);
    // Checked before the resize, so a garbled length cannot ask for gigabytes.
    if (n > kMaxMessage) return false;
    bytes.resize(n);
    return ReadAll(fd, bytes.data(), n, deadline);
}

struct Child {
    pid_t pid = -1;
    int to = -1, from = -1;

    // True from a successful Spawn until Kill, even if the process has ended by itself in between;
    // a failed write or read reveals that.
    bool Alive() const { return pid > 0; }
    // Resets the fields, so a second call does nothing. Waiting for the process keeps it from
    // staying behind as a zombie.
    void Kill() {
        if (to >= 0) ::close(to);
        if (from >= 0) ::close(from);
        to = from = -1;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid = -1;
    }
};

// Starts a worker with its own scratch folder for temporary files, so that what a killed
// worker leaves behind is cleared with the folder.
Child Spawn(const std::vector<std::string>& command, const std::string& tmp) {
    Child c;
    int down[2], up[2];
    // Threads may spawn workers at the same time. Without O_CLOEXEC one worker would inherit
    // another's pipe ends and hold them open, hiding the end of that pipe. The copies made as 0
    // and 1 do not carry the flag.
    if (::pipe2(down, O_CLOEXEC) != 0) return c;
    if (::pipe2(up, O_CLOEXEC) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return c;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, down[0], 0);
    posix_spawn_file_actions_adddup2(&actions, up[1], 1);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    env.push_back("TMPDIR=" + tmp);
    // These point into the strings of `env` and `args`, so each is filled once its vector has
    // stopped growing.
    std::vector<char*> envp, argv;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The worker's two ends are closed next: if the write end of `up` were kept here, a dead
    // worker's answer pipe would never read as ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(down[0]);
    ::close(up[1]);
    if (rc != 0) {
        ::close(down[1]);
        ::close(up[0]);
        return c;
    }
    c.pid = pid;
    c.to = down[1];
    c.from = up[0];
    return c;
}

void ClearFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
}

}  // namespace

std::string DefaultScratchRoot() {
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    return ec ? "/tmp" : tmp;
}

Verifier::Verifier(std::vector<std::string> workerCommand, int workers, size_t queueCap,
                   std::chrono::milliseconds wallLimit, const std::string& scratchRoot)
    : command_(std::move(workerCommand)), queueCap_(queueCap), wallLimit_(wallLimit) {
    scratch_ = scratchRoot + "/kickback-board-" + std::to_string(::getpid());
    // At least one thread runs, even for a count of 0 or less. They start after scratch_ is set,
    // as Serve reads it.
    for (int i = 0; i < std::max(workers, 1); ++i)
        threads_.emplace_back([this, i] { Serve(i); });
}

// Lets the threads finish the runs already queued, so that the futures handed out get their
// verdicts. The scratch folder goes after the join, when no worker uses it.
Verifier::~Verifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_)
        t.join();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

// Encodes outside the lock and takes the future before the job moves into the queue. The cap
// counts waiting runs, not those being played; a cap of 0 refuses every run.
std::optional<std::future<Verdict>> Verifier::Submit(const RunRecord& run) {
    auto job = std::make_unique<Job>();
    job->bytes = EncodeRun(run, false);
    std::future<Verdict> done = job->promise.get_future();
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueCap_) return std::nullopt;
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return done;
}

void Verifier::Serve(int index) {
    const std::string tmp = scratch_ + "/w" + std::to_string(index);
    Child child;
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Testing the queue and not stopping_ drains what is left before the thread ends.
            if (queue_.empty()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Verdict verdict;
        // A worker that died while idle (killed from outside, say) is found out when the run
        // cannot be handed to it: a new one takes the run.
        bool handed = false;
        for (int attempt = 0; attempt < 2 && !handed; ++attempt) {
            if (!child.Alive()) {
                ClearFolder(tmp);
                child = Spawn(command_, tmp);
            }
            handed = child.Alive() && WriteMessage(child.to, 0, job->bytes);
            if (!handed) child.Kill();
        }
        // The clock starts once the run is handed over: time in the queue is free, but the rest of
        // a fresh worker's start counts.
        const auto deadline = std::chrono::steady_clock::now() + wallLimit_;
        uint8_t tag = 0;
        std::vector<uint8_t> answer;
        if (!handed) {
            child.Kill();
        } else if (!ReadMessage(child.from, tag, answer, deadline)) {
            // Hung, crashed or answered nonsense: a fresh worker takes the next run.
            const bool late = std::chrono::steady_clock::now() >= deadline;
            child.Kill();
            if (late) verdict.kind = Verdict::Kind::TooSlow;
        } else {
            RunDecode made = answer.empty() ? RunDecode{} : DecodeRun(answer);
            switch (static_cast<Answer>(tag)) {
                case Answer::Matched:
                case Answer::Differs:
                    // An answer that does not decode leaves the verdict at Failed, as do
                    // Unreadable and unknown tags; the worker goes on to the next run.
                    if (!made.run) break;
                    verdict.kind = tag == 0 ? Verdict::Kind::Matched : Verdict::Kind::Differs;
                    verdict.replayed = std::move(*made.run);
                    verdict.replayFile = std::move(answer);
                    break;
                case Answer::NotEnded:
                    verdict.kind = Verdict::Kind::NotEnded;
                    break;
                default:
                    break;
            }
        }
        job->promise.set_value(std::move(verdict));
    }
    child.Kill();
}

// Returns 0 when `in` ends or a message cannot be read, and 1 when an answer cannot be written.
// Reads have no deadline, as an idle worker may wait long; Serve keeps the time and kills it.
int RunVerifyWorker(int in, int out) {
    for (;;) {
        uint8_t tag = 0;
        std::vector<uint8_t> bytes;
        if (!ReadMessage(in, tag, bytes, std::nullopt)) return 0;
        RunDecode d = DecodeRun(bytes);
        if (!d.run) {
            if (!WriteMessage(out, static_cast<uint8_t>(Answer::Unreadable), {})) return 1;
            continue;
        }
        PlayBackResult back = PlayBack(*d.run);
        bool ok;
        if (!back.outcome) {
            ok = WriteMessage(out, static_cast<uint8_t>(Answer::NotEnded), {});
        } else {
            const Answer a = back.outcome->matched ? Answer::Matched : Answer::Differs;
            ok = WriteMessage(out, static_cast<uint8_t>(a), EncodeRun(back.outcome->replayed));
        }
        if (!ok) return 1;
    }
}

}  // namespace kickback::board
