#include "platform/files/files.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
    return ".";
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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string PersistentDataPath() {
    if (!OverridePath().empty()) return OverridePath();
    static const std::string platform = PlatformPath();
    return platform;
}

void SetPersistentDataPath(std::string path) {
    OverridePath() = WithoutTrailingSlash(std::move(path));
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<uint64_t>(st.st_size) <= kMaxReadBytes) {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t done = 0;
        bool ok = true;
        // Read to the end rather than trusting the size: the file may change under us. One byte
        // past the cap is enough to know it is too large.
        for (;;) {
            if (done == bytes.size()) {
                if (bytes.size() > kMaxReadBytes) {
                    ok = false;
                    break;
                }
                bytes.resize(bytes.size() + 4096);
            }
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        if (ok && done <= kMaxReadBytes) {
            bytes.resize(done);
            result = std::move(bytes);
        }
    }
    close(fd);
    return result;
}

bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty() || path.back() == '/') return false;
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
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

}  // namespace kb
