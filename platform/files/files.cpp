#include "platform/files/files.hpp"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool MakeFolder(const std::string& p) {
    return mkdir(p.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string PlatformPath() {
    // SDL follows XDG_DATA_HOME, then HOME; with neither it names no folder.
    if (char* pref = SDL_GetPrefPath("Kickback", "Kickback")) {
        std::string p = WithoutTrailingSlash(pref);
        SDL_free(pref);
        if (!p.empty()) return p;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string share = std::string(home) + "/.local/share";
        const std::string ours = share + "/Kickback";
        if (MakeFolder(std::string(home) + "/.local") && MakeFolder(share) && MakeFolder(ours)) {
            return ours;
        }
    }
    return {};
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

}  // namespace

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
    const std::string target = FinalTarget(path);
    bool clean = true;
    if (unlink(TempPathFor(target).c_str()) != 0 && errno != ENOENT) clean = false;
    // Earlier builds named their temporaries name.XXXXXX (six letters or digits).
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1) + ".";
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() != base.size() + 6 || name.compare(0, base.size(), base) != 0) {
                continue;
            }
            bool random = true;
            for (size_t k = base.size(); k < name.size(); ++k)
                random = random && std::isalnum(static_cast<unsigned char>(name[k]));
            if (!random) continue;
            if (unlinkat(dirfd(d), name.c_str(), 0) != 0) clean = false;
        }
        closedir(d);
    }
    return clean;
}

bool AtomicReplace(const std::string& given, std::span<const uint8_t> bytes) {
    if (given.empty() || given.back() == '/') return false;
    const std::string path = FinalTarget(given);
    const std::string temp = TempPathFor(path);
    // A leftover from a killed save (or anything else put there) is replaced; O_EXCL and
    // O_NOFOLLOW make sure the bytes go into a fresh file of our own, not through a link.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    // rename refuses to put a file over a directory, so `path` being one fails here too.
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable. The new content is already in place, so a failure here
    // cannot be undone and is not reported.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

MovedAside MoveAside(const std::string& given) {
    MovedAside m;
    // A link's target is what did not load; moving it (not the link) keeps the link working.
    const std::string path = FinalTarget(given);
    const std::string oldest = BadName(path, kKeptBadCopies - 1);
    if (Exists(oldest)) {
        if (unlink(oldest.c_str()) != 0) {
            m.reason = "cannot remove " + oldest + ": " + ErrorText(errno);
            return m;
        }
        m.removed = oldest;
    }
    for (int slot = kKeptBadCopies - 2; slot >= 0; --slot) {
        const std::string from = BadName(path, slot);
        if (Exists(from) && rename(from.c_str(), BadName(path, slot + 1).c_str()) != 0) {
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
    m.ok = true;
    return m;
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);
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
        return a;
    }
    a.lock.fd_ = fd;
    return a;
}

}  // namespace kb
