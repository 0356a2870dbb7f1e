#include "platform/files/files.hpp"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <sys/socket.h>
#include <sys/un.h>
#define KB_LOCK_BY_NAME 1
#endif

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kb {

namespace {

std::string& OverridePath() {
    static std::string path;
    return path;
}

std::string WithoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

bool IsAbsolute(const char* p) {
    return p && p[0] == '/';
}

std::string PlatformPath() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // Worked out here rather than asked of SDL: SDL takes an empty XDG_DATA_HOME as a folder and
    // would put the save at /Kickback/Kickback. The folder is made when it is missing; when that
    // fails, the lock taken on it says why.
    std::string p = DesktopDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!p.empty()) EnsureFolder(p);
    return p;
#else
    if (char* pref = SDL_GetPrefPath("Kickback", "Kickback")) {
        std::string p = WithoutTrailingSlash(pref);
        SDL_free(pref);
        if (!p.empty()) return p;
    }
    return {};
#endif
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Follows symbolic links to the file they finally name (which need not exist yet), so that a
// save replaces the target and the link stays a link. Gives up on loops, as the system does.
std::string FinalTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
        target.resize(static_cast<size_t>(n));
        if (target.front() != '/') {
            const std::string folder = FolderOf(path);
            target = (folder == "/" ? "" : folder) + "/" + target;
        }
        path = std::move(target);
    }
    return path;
}

std::string BadName(const std::string& path, int slot) {
    return slot == 0 ? path + ".bad" : path + ".bad." + std::to_string(slot);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Why a write failed, worded for the player and short enough for one line on screen: the caller
// names the file.
std::string WriteFailure(int error) {
    switch (error) {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case EROFS:
            return "the folder is read-only";
        case EACCES:
        case EPERM:
            return "no permission to write in its folder";
        case ENOENT:
            return "its folder is gone";
        case ENAMETOOLONG:
            return "the file name is too long";
        case EIO:
            return "the disk reported an error";
        default: {
            std::string text = ErrorText(error);
            if (!text.empty()) text[0] = static_cast<char>(std::tolower(text[0]));
            return text;
        }
    }
}

// The folder's own name, links and dots resolved, or the name as given when it cannot be.
std::string RealFolder(const std::string& folder) {
    char buf[PATH_MAX];
    if (realpath(folder.c_str(), buf)) return buf;
    return folder;
}

#ifdef KB_LOCK_BY_NAME
// 64-bit FNV-1a: a short, stable stand-in for a long folder name in a socket name.
uint64_t NameHash(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// A lock on a folder's name rather than its inode: a listening socket in the abstract namespace,
// which the kernel frees when the process ends, however it ends, and which leaves no file behind.
// -1 with busy unset when the system offers none (the inode lock then stands alone).
int LockName(const std::string& resolved, bool& busy) {
    char name[64];
    std::snprintf(name, sizeof name, "kickback-folder-lock/%016llx",
                  static_cast<unsigned long long>(NameHash(resolved)));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t len = std::strlen(name);
    std::memcpy(addr.sun_path + 1, name, len);  // sun_path[0] = 0: the abstract namespace
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), size) == 0 && listen(fd, 128) == 0) {
        return fd;
    }
    const int e = errno;
    close(fd);
    if (e != EADDRINUSE) return -1;
    // Someone holds the name. Only our own user's holder counts: another user squatting on it
    // must not keep our game from starting (the inode lock still guards the folder).
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
        busy = true;
        return -1;
    }
    if (connect(probe, reinterpret_cast<const sockaddr*>(&addr), size) == 0) {
        ucred cred{};
        socklen_t credSize = sizeof cred;
        busy = getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &cred, &credSize) != 0 ||
               cred.uid == geteuid();
    } else {
        busy = true;  // a holder whose queue is full: ours, most likely; be safe
    }
    close(probe);
    return -1;
}
#endif

}  // namespace

std::string DesktopDataFolder(const char* xdgDataHome, const char* home) {
    std::string base;
    if (IsAbsolute(xdgDataHome)) {
        base = WithoutTrailingSlash(xdgDataHome);
    } else if (IsAbsolute(home)) {
        base = WithoutTrailingSlash(home);
        base = (base == "/" ? "" : base) + "/.local/share";
    } else {
        return {};
    }
    return (base == "/" ? "" : base) + "/Kickback/Kickback";
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string ResolveLinks(const std::string& path) {
    return FinalTarget(path);
}

std::string EnsureFolder(const std::string& given) {
    const std::string folder = WithoutTrailingSlash(given);
    if (folder.empty()) return "no folder named";
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? "" : "it is not a folder";
    }
    if (errno != ENOENT) return ErrorText(errno);
    if (IsLink(folder)) {
        return "it is a link to " + FinalTarget(folder) + ", which does not exist";
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && parent != ".") {
        if (std::string why = EnsureFolder(parent); !why.empty()) return why;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrorText(errno);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "it is not a folder";
    return {};
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string PersistentDataPath() {
    if (!OverridePath().empty()) return OverridePath();
    static const std::string platform = PlatformPath();
    return platform;
}

void SetPersistentDataPath(std::string path) {
    OverridePath() = WithoutTrailingSlash(std::move(path));
}

// ---- the save writer ----

struct SaveOutcome::State {
    enum : int { Pending, Written, Failed };
    std::atomic<int> state{Pending};
    std::string why;  // set before state becomes Failed, never after
};

struct SaveOutcomeAccess {
    static std::shared_ptr<SaveOutcome::State> Make(SaveOutcome& o) {
        o.state_ = std::make_shared<SaveOutcome::State>();
        return o.state_;
    }
    static const std::shared_ptr<SaveOutcome::State>& Of(const SaveOutcome& o) { return o.state_; }
};

bool SaveOutcome::Known() const {
    return !state_ || state_->state.load(std::memory_order_acquire) != State::Pending;
}

bool SaveOutcome::Ok() const {
    return !state_ || state_->state.load(std::memory_order_acquire) == State::Written;
}

std::string SaveOutcome::Why() const {
    if (!state_ || state_->state.load(std::memory_order_acquire) != State::Failed) return {};
    return state_->why;
}

struct GroupAccess {
    // Notes the folder in the group open on this thread; false when none is open.
    static bool Defer(const std::string& folder);
    static std::vector<std::string>& Folders(DurableGroup& g) { return g.folders_; }
};

namespace {

thread_local DurableGroup* openGroup = nullptr;
std::atomic<uint64_t> folderSyncs{0};

void SyncFolder(const std::string& folder) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
        ++folderSyncs;
    }
}

void Resolve(const std::shared_ptr<SaveOutcome::State>& s, bool ok, const std::string& why) {
    if (!s) return;
    if (!ok) s->why = why;
    s->state.store(ok ? SaveOutcome::State::Written : SaveOutcome::State::Failed,
                   std::memory_order_release);
}

// The whole of one save, made on whichever thread does it: the bytes to the temporary, flushed,
// renamed over the final target of `given`, and (unless a group makes it later) the folder synced.
bool ReplaceNow(const std::string& path, std::span<const uint8_t> bytes, std::string& why,
                bool syncFolder) {
    const std::string temp = TempPathFor(path);
    // A leftover from a killed save (or anything else put there) is replaced; O_EXCL and
    // O_NOFOLLOW make sure the bytes go into a fresh file of our own, not through a link.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // What is left at the temporary name is not ours to remove (a folder, say).
        why = errno == EEXIST ? BaseName(temp) + " is in the way" : WriteFailure(errno);
        return false;
    }
    int error = 0;
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) error = errno ? errno : EIO;
    if (close(fd) != 0 && !error) error = errno;
    // rename refuses to put a file over a directory, so `path` being one fails here too.
    if (!error && rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        if (error == EISDIR || error == ENOTEMPTY || error == EEXIST) {
            why = BaseName(path) + " is a folder";
            error = -1;
        }
    }
    if (error) {
        unlink(temp.c_str());
        if (error > 0) why = WriteFailure(error);
        return false;
    }
    // Make the rename itself durable. The new content is already in place, so a failure here
    // cannot be undone and is not reported.
    if (syncFolder) SyncFolder(FolderOf(path));
    return true;
}

bool RemoveNow(const std::string& path) {
    // Only the one temporary name AtomicReplace uses: anything else beside it is the player's.
    const std::string temp = TempPathFor(FinalTarget(path));
    unlink(temp.c_str());
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

#ifndef __EMSCRIPTEN__
using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct Job {
    enum Kind { Replace, Remove, Sync } kind = Replace;
    std::string path;  // Replace: the final target; Remove: the path as given
    std::string key;   // the final target, which the reads look up
    Bytes bytes;
    bool syncFolder = true;
    std::vector<std::string> folders;  // Sync
    std::vector<std::shared_ptr<SaveOutcome::State>> outcomes;
    std::shared_ptr<SaveOutcome::State> onlyIf;  // Remove: skipped when that save failed
};

// What the queue will leave at a path: the bytes of its last queued write, or nothing.
struct Queued {
    Bytes bytes;  // null: removed
    int jobs = 0;
};

// At most this many saves wait: past it, the caller waits for the writer (a game saving faster
// than the disk takes it would otherwise queue without end).
constexpr size_t kMostQueued = 64;

struct Writer {
    std::mutex m;
    std::condition_variable work, done;
    std::deque<Job> queue;
    std::map<std::string, Queued> queued;
    bool busy = false;  // a job is being done
    bool stopping = false;
    std::thread thread;
};

Writer* writer = nullptr;  // never freed: a writer left running at exit just stops with it
std::atomic<bool> writerOn{false};
std::atomic<size_t> unfinished{0};  // jobs queued or being done, for the crash handler
std::atomic<pthread_t> writerThread{};
std::atomic<bool> anyQueued{false};  // a cheap test before the reads look anything up

void WriterLoop(Writer* w) {
    writerThread.store(pthread_self());
    std::unique_lock<std::mutex> lock(w->m);
    for (;;) {
        w->work.wait(lock, [&] { return !w->queue.empty() || w->stopping; });
        if (w->queue.empty()) return;
        Job job = std::move(w->queue.front());
        w->queue.pop_front();
        w->busy = true;
        lock.unlock();
        bool ok = true;
        std::string why;
        switch (job.kind) {
            case Job::Replace:
                ok = ReplaceNow(job.path, *job.bytes, why, job.syncFolder);
                break;
            case Job::Remove:
                if (!job.onlyIf || job.onlyIf->state.load(std::memory_order_acquire) ==
                                       SaveOutcome::State::Written)
                    RemoveNow(job.path);
                break;
            case Job::Sync:
                for (const std::string& folder : job.folders)
                    SyncFolder(folder);
                break;
        }
        lock.lock();
        for (const auto& o : job.outcomes)
            Resolve(o, ok, why);
        if (!job.key.empty()) {
            auto it = w->queued.find(job.key);
            if (it != w->queued.end() && --it->second.jobs == 0) w->queued.erase(it);
            anyQueued = !w->queued.empty();
        }
        w->busy = false;
        --unfinished;
        w->done.notify_all();
    }
}

// Hands a job to the writer; false when none runs (the caller then does it at once).
bool Enqueue(Job job) {
    if (!writerOn.load()) return false;
    Writer* w = writer;
    std::unique_lock<std::mutex> lock(w->m);
    if (!writerOn.load()) return false;
    w->done.wait(lock, [&] { return w->queue.size() < kMostQueued; });
    if (job.kind == Job::Replace) {
        Queued& q = w->queued[job.key];
        q.bytes = job.bytes;
        anyQueued = true;
        // The same file written again with nothing queued between: one write, the later bytes.
        if (!w->queue.empty()) {
            Job& last = w->queue.back();
            if (last.kind == Job::Replace && last.key == job.key) {
                last.bytes = std::move(job.bytes);
                last.syncFolder = last.syncFolder || job.syncFolder;
                for (auto& o : job.outcomes)
                    last.outcomes.push_back(std::move(o));
                return true;
            }
        }
        ++q.jobs;
    } else if (job.kind == Job::Remove) {
        Queued& q = w->queued[job.key];
        q.bytes = nullptr;
        ++q.jobs;
        anyQueued = true;
    }
    w->queue.push_back(std::move(job));
    ++unfinished;
    w->work.notify_one();
    return true;
}

// What the queue will leave at `path`: nothing to say (false), or the bytes (null: removed).
bool LookUpQueued(const std::string& path, Bytes& bytes) {
    if (!anyQueued.load() || path.empty()) return false;
    const std::string key = FinalTarget(path);
    Writer* w = writer;
    if (!w) return false;
    std::lock_guard<std::mutex> lock(w->m);
    auto it = w->queued.find(key);
    if (it == w->queued.end()) return false;
    bytes = it->second.bytes;
    return true;
}

void ForkPrepare() {
    if (writer) writer->m.lock();
}
void ForkParent() {
    if (writer) writer->m.unlock();
}
// A child has only the thread that forked: the writer is not there, nor are its parent's saves
// to make. The child starts with saves made at once.
void ForkChild() {
    if (!writer) return;
    writer->m.unlock();
    writer = new Writer;  // the parent's stays where it is: its thread does not exist here
    writerOn = false;
    unfinished = 0;
    anyQueued = false;
}
#else
bool LookUpQueued(const std::string&, std::shared_ptr<const std::vector<uint8_t>>&) {
    return false;
}
#endif

}  // namespace

bool GroupAccess::Defer(const std::string& folder) {
    DurableGroup* g = openGroup;
    if (!g) return false;
    if (std::find(g->folders_.begin(), g->folders_.end(), folder) == g->folders_.end())
        g->folders_.push_back(folder);
    return true;
}

#ifndef __EMSCRIPTEN__
void StartSaveWriter() {
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(ForkPrepare, ForkParent, ForkChild);
        std::atexit(FlushSaves);
    });
    if (writerOn.load()) return;
    if (!writer) writer = new Writer;
    writer->stopping = false;
    writer->thread = std::thread(WriterLoop, writer);
    writerOn = true;
}

void FlushSaves() {
    if (!writerOn.load()) return;
    Writer* w = writer;
    std::unique_lock<std::mutex> lock(w->m);
    w->done.wait(lock, [&] { return w->queue.empty() && !w->busy; });
}

void StopSaveWriter() {
    if (!writerOn.load()) return;
    Writer* w = writer;
    {
        std::lock_guard<std::mutex> lock(w->m);
        writerOn = false;  // from here on, saves are made at once; those queued are done first
        w->stopping = true;
    }
    w->work.notify_all();
    w->thread.join();
}

bool SaveWriterRunning() {
    return writerOn.load();
}

void WaitForSavesAfterCrash() {
    if (!writerOn.load() || pthread_equal(writerThread.load(), pthread_self())) return;
    // No lock, no allocation: a crash may have struck while the queue's lock was held, and then
    // the writer stops at the next job and the wait gives up.
    for (int i = 0; i < 2000 && unfinished.load() > 0; ++i) {
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}
#else
void StartSaveWriter() {}
void FlushSaves() {}
void StopSaveWriter() {}
bool SaveWriterRunning() {
    return false;
}
void WaitForSavesAfterCrash() {}
#endif

FileRead ReadFile(const std::string& path, size_t maxBytes) {
    FileRead r;
    if (std::shared_ptr<const std::vector<uint8_t>> queued; LookUpQueued(path, queued)) {
        // The bytes a queued save will leave there are what the file holds, as far as the game
        // can tell.
        if (!queued) {
            r.status = ReadStatus::Missing;
            r.reason = ErrorText(ENOENT);
        } else if (queued->size() > maxBytes) {
            r.status = ReadStatus::TooLarge;
            r.reason = "larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            r.status = ReadStatus::Ok;
            r.bytes = *queued;
        }
        return r;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It is
    // cleared again once the file is known to be regular.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        r.status = e == ENOENT || e == ENOTDIR ? ReadStatus::Missing
                   : e == EACCES || e == EPERM ? ReadStatus::NoPermission
                                               : ReadStatus::Failed;
        r.reason = ErrorText(e);
        return r;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        r.reason = ErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        r.reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        r.status = ReadStatus::TooLarge;
        r.reason = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t done = 0;
        bool ok = true;
        // Read to the end rather than trusting the size: the file may change under us. One byte
        // past the cap is enough to know it is too large.
        for (;;) {
            if (done == bytes.size()) {
                if (bytes.size() > maxBytes) break;
                bytes.resize(bytes.size() + 4096);
            }
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.reason = ErrorText(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        if (ok && done > maxBytes) {
            r.status = ReadStatus::TooLarge;
            r.reason = "larger than " + std::to_string(maxBytes) + " bytes";
        } else if (ok) {
            bytes.resize(done);
            r.bytes = std::move(bytes);
            r.status = ReadStatus::Ok;
        }
    }
    close(fd);
    return r;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes) {
    FileRead r = ReadFile(path, maxBytes);
    if (r.status != ReadStatus::Ok) return std::nullopt;
    return std::move(r.bytes);
}

bool Exists(const std::string& path) {
    if (std::shared_ptr<const std::vector<uint8_t>> queued; LookUpQueued(path, queued))
        return queued != nullptr;
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
    if (std::shared_ptr<const std::vector<uint8_t>> queued; LookUpQueued(path, queued))
        return queued ? static_cast<int64_t>(queued->size()) : -1;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string TempPathFor(const std::string& path) {
    return path + ".tmp";
}

bool RemoveLeftoverTemp(const std::string& path) {
    FlushSaves();  // a queued save of the file may be writing that very temporary
    // Only the one name AtomicReplace uses: anything else beside the save is the player's.
    const std::string temp = TempPathFor(FinalTarget(path));
    return unlink(temp.c_str()) == 0 || errno == ENOENT;
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes) {
    std::string why;
    return AtomicReplace(given, bytes, why);
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes, std::string& why) {
    SaveOutcome outcome;
    return AtomicReplace(given, bytes, why, outcome);
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes, std::string& why,
                   SaveOutcome& outcome) {
    why.clear();
    outcome = SaveOutcome();
    if (given.empty() || given.back() == '/') {
        why = "no file named";
        Resolve(SaveOutcomeAccess::Make(outcome), false, why);
        return false;
    }
    const std::string path = FinalTarget(given);
    const bool deferred = GroupAccess::Defer(FolderOf(path));
#ifndef __EMSCRIPTEN__
    if (writerOn.load()) {
        Job job;
        job.kind = Job::Replace;
        job.path = path;
        job.key = path;
        job.bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
        job.syncFolder = !deferred;
        job.outcomes.push_back(SaveOutcomeAccess::Make(outcome));
        if (Enqueue(std::move(job))) return true;
        outcome = SaveOutcome();
    }
#endif
    const bool ok = ReplaceNow(path, bytes, why, !deferred);
    Resolve(SaveOutcomeAccess::Make(outcome), ok, why);
    return ok;
}

bool RemoveFile(const std::string& path, const SaveOutcome& onlyIfSaved) {
    if (path.empty()) return true;
#ifndef __EMSCRIPTEN__
    if (writerOn.load()) {
        Job job;
        job.kind = Job::Remove;
        job.path = path;
        job.key = FinalTarget(path);
        job.onlyIf = SaveOutcomeAccess::Of(onlyIfSaved);
        if (Enqueue(std::move(job))) return true;
    }
#endif
    if (!onlyIfSaved.Ok()) return !Exists(path);
    return RemoveNow(path);
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (GroupAccess::Defer(folder)) return;
#ifndef __EMSCRIPTEN__
    Job job;
    job.kind = Job::Sync;
    job.folders.push_back(folder);
    if (Enqueue(std::move(job))) return;
#endif
    SyncFolder(folder);
}

DurableGroup::DurableGroup() : outer_(openGroup) {
    if (!outer_) openGroup = this;
}

DurableGroup::~DurableGroup() {
    if (outer_) return;
    openGroup = nullptr;
    if (folders_.empty()) return;
#ifndef __EMSCRIPTEN__
    Job job;
    job.kind = Job::Sync;
    job.folders = folders_;
    if (Enqueue(std::move(job))) return;
#endif
    for (const std::string& folder : folders_)
        SyncFolder(folder);
}

uint64_t FolderSyncs() {
    return folderSyncs;
}

MovedAside MoveAside(const std::string& given) {
    MovedAside m;
    FlushSaves();  // the renames come after every save asked for before them
    // A link's target is what did not load; moving it (not the link) keeps the link working.
    const std::string path = FinalTarget(given);
    if (!Exists(path)) {
        m.reason = path + " is not there";
        return m;
    }
    // Copies shift one slot older up to the first free slot; only when none is free does the
    // oldest make room. A rotation cut short by a kill leaves a gap, which the next one fills
    // without losing a copy.
    int free = 0;
    while (free < kKeptBadCopies && Exists(BadName(path, free)))
        ++free;
    if (free == kKeptBadCopies) {
        free = kKeptBadCopies - 1;
        const std::string oldest = BadName(path, free);
        if (unlink(oldest.c_str()) != 0) {
            m.reason = "cannot remove " + oldest + ": " + ErrorText(errno);
            return m;
        }
        m.removed = oldest;
    }
    for (int slot = free - 1; slot >= 0; --slot) {
        const std::string from = BadName(path, slot);
        if (rename(from.c_str(), BadName(path, slot + 1).c_str()) != 0) {
            m.reason = "cannot rename " + from + ": " + ErrorText(errno);
            return m;
        }
    }
    m.keptAs = BadName(path, 0);
    if (rename(path.c_str(), m.keptAs.c_str()) != 0) {
        m.reason = "cannot rename " + path + ": " + ErrorText(errno);
        m.keptAs.clear();
        return m;
    }
    // At once, even inside a group of saves: the copy is kept whatever the group does next.
    SyncFolder(FolderOf(path));
    m.ok = true;
    return m;
}

bool LeftAsLink(const std::string& path) {
    if (!IsLink(path)) return false;
    static std::vector<std::string> told;  // the main thread alone writes these files
    if (std::find(told.begin(), told.end(), path) == told.end()) {
        told.push_back(path);
        std::fprintf(stderr,
                     "kickback: %s is a link to %s, which is not a file of ours; it is left as "
                     "it is and the game goes on without it\n",
                     path.c_str(), FinalTarget(path).c_str());
    }
    return true;
}

bool SetAsideRefused(const std::string& path) {
    if (path.empty() || !Exists(path) || LeftAsLink(path)) return false;
    return MoveAside(path).ok;
}

bool ReplaceKeptFile(const std::string& path, std::span<const uint8_t> bytes, bool oldIsOurs) {
    if (path.empty()) return false;
    if (!oldIsOurs && Exists(path)) {
        if (LeftAsLink(path)) return false;
        if (!MoveAside(path).ok) return false;  // never write over what we could not keep
    }
    return AtomicReplace(path, bytes);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fds_(std::exchange(other.fds_, {})) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fds_ = std::exchange(other.fds_, {});
    }
    return *this;
}

FolderLock::~FolderLock() {
    Release();
}

void FolderLock::Release() {
    for (int fd : fds_)
        close(fd);
    fds_.clear();
}

LockAttempt TryLockFolder(const std::string& folder) {
    LockAttempt a;
    // The folder itself is locked, so no lock file is left behind; the kernel drops the lock
    // when the process ends, even when it is killed.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        a.reason = ErrorText(errno);
        return a;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        close(fd);
        a.busy = e == EWOULDBLOCK;
        a.reason = a.busy ? "held by another process" : ErrorText(e);
        if (a.busy) a.busyFolder = folder;
        return a;
    }
    a.lock.fds_.push_back(fd);
#ifdef KB_LOCK_BY_NAME
    // The inode lock goes with the folder: deleted and made again, the new folder would be free
    // while its holder still runs. Its resolved name stays held as well.
    bool busy = false;
    const int named = LockName(RealFolder(folder), busy);
    if (busy) {
        a.lock = FolderLock();
        a.busy = true;
        a.reason = "held by another process";
        a.busyFolder = folder;
        return a;
    }
    if (named >= 0) a.lock.fds_.push_back(named);
#endif
    return a;
}

std::string TempFolder(std::string& why) {
    why.clear();
    const char* set = std::getenv("TMPDIR");
    if (!set || !*set) return "/tmp";
    struct stat st {};
    const bool there = stat(set, &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return WithoutTrailingSlash(set);
    const int e = errno;
    why = std::string("TMPDIR names ") + set + ", which " +
          (there                         ? std::string("is not a folder")
           : e == ENOENT || e == ENOTDIR ? std::string("does not exist")
                                         : "cannot be used: " + ErrorText(e));
    return {};
}

ScratchFolder MakeScratchFolder(const std::string& prefix) {
    ScratchFolder s;
    const std::string temp = TempFolder(s.why);
    if (temp.empty()) return s;
    if (DIR* dir = opendir(temp.c_str())) {
        const time_t now = time(nullptr);
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string path = temp + "/" + name;
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
                now - st.st_mtime < 60)
                continue;
            // Its lock is free only when the process that made it is gone.
            LockAttempt a = TryLockFolder(path);
            if (!a.lock.Held()) continue;
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        closedir(dir);
    }
    std::string pattern = temp + "/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        s.why = "cannot make a folder in " + temp + ": " + ErrorText(errno);
        return s;
    }
    LockAttempt a = TryLockFolder(pattern);
    if (!a.lock.Held()) {
        rmdir(pattern.c_str());
        s.why = "cannot lock " + pattern + ": " + a.reason;
        return s;
    }
    s.path = pattern;
    s.lock = std::move(a.lock);
    return s;
}

LockAttempt TryLockFoldersOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    LockAttempt a = TryLockFolder(folder);
    if (!a.lock.Held()) return a;
    const std::string targetFolder = RealFolder(FolderOf(FinalTarget(path)));
    struct stat st {};
    if (targetFolder == RealFolder(folder) || stat(targetFolder.c_str(), &st) != 0) return a;
    LockAttempt other = TryLockFolder(targetFolder);
    if (!other.lock.Held()) {
        a.lock = FolderLock();
        a.busy = other.busy;
        a.reason = other.reason;
        a.busyFolder = other.busyFolder;
        return a;
    }
    for (int fd : std::exchange(other.lock.fds_, {}))
        a.lock.fds_.push_back(fd);
    return a;
}

}  // namespace kb
