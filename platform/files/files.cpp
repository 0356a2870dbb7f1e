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

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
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

FileRead ReadFile(const std::string& path, size_t maxBytes) {
    FileRead r;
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
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string TempPathFor(const std::string& path) {
    return path + ".tmp";
}

bool RemoveLeftoverTemp(const std::string& path) {
    // Only the one name AtomicReplace uses: anything else beside the save is the player's.
    const std::string temp = TempPathFor(FinalTarget(path));
    return unlink(temp.c_str()) == 0 || errno == ENOENT;
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes) {
    std::string why;
    return AtomicReplace(given, bytes, why);
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes, std::string& why) {
    why.clear();
    if (given.empty() || given.back() == '/') {
        why = "no file named";
        return false;
    }
    const std::string path = FinalTarget(given);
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
    SyncFolderOf(path);
    return true;
}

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
}  // namespace

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (DurableGroup* g = openGroup) {
        if (std::find(g->folders_.begin(), g->folders_.end(), folder) == g->folders_.end())
            g->folders_.push_back(folder);
        return;
    }
    SyncFolder(folder);
}

DurableGroup::DurableGroup() : outer_(openGroup) {
    if (!outer_) openGroup = this;
}

DurableGroup::~DurableGroup() {
    if (outer_) return;
    openGroup = nullptr;
    for (const std::string& folder : folders_)
        SyncFolder(folder);
}

uint64_t FolderSyncs() {
    return folderSyncs;
}

MovedAside MoveAside(const std::string& given) {
    MovedAside m;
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
