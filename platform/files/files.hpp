// The app's private data folder and the few whole-file operations the game needs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kb {

// Largest file ReadWholeFile will return unless told otherwise.
constexpr size_t kMaxReadBytes = 16u << 20;

// The folder the app may write, without a trailing slash. Asked of the platform once; falls back
// to $HOME/.local/share/Kickback. Empty when the platform names none (no HOME and no
// XDG_DATA_HOME): saves must then go nowhere rather than into whatever the current folder is.
std::string PersistentDataPath();
// Replaces the folder for the rest of the run (tests, the --data-dir flag). Empty restores the
// platform's folder.
void SetPersistentDataPath(std::string path);

enum class ReadStatus {
    Ok,
    Missing,       // nothing at the path
    NoPermission,  // there is something, but we may not read it
    NotRegular,    // a folder, a FIFO, a device...
    TooLarge,      // over the caller's limit
    Failed,        // any other error while opening or reading
};

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::vector<uint8_t> bytes;  // the whole content when Ok
    std::string reason;          // one short phrase when not Ok ("permission denied")
};

// Reads a whole regular file of at most maxBytes. Never blocks on opening: a FIFO at the path is
// refused as not regular instead of waiting for a writer.
FileRead ReadFile(const std::string& path, size_t maxBytes = kMaxReadBytes);
// The content when ReadFile says Ok, otherwise nothing.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path,
                                                  size_t maxBytes = kMaxReadBytes);

// True when something (a file, a link, a FIFO...) exists at the path.
bool Exists(const std::string& path);
// The size of the regular file at the path (links followed), or -1 when there is none.
int64_t FileSize(const std::string& path);

// The temporary file AtomicReplace writes beside `path` before renaming it over `path`.
// One fixed name, so that a save killed half-way leaves at most this one file behind.
std::string TempPathFor(const std::string& path);
// Removes the temporary a killed save may have left beside `path` (and the randomly named ones
// that older builds left); true when there is none left.
bool RemoveLeftoverTemp(const std::string& path);

// Writes `bytes` to TempPathFor(path), flushes it to the device and renames it over `path`.
// When `path` is a symbolic link the link's final target is replaced, so the link keeps
// working. On any failure the temporary file is removed, `path` keeps its old content and the
// result is false. Callers serialise their saves (one process holds the folder's lock).
bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes);

// How many moved-aside copies MoveAside keeps: path.bad (newest), path.bad.1, path.bad.2.
constexpr int kKeptBadCopies = 3;

struct MovedAside {
    bool ok = false;
    std::string keptAs;   // where the file went
    std::string removed;  // the oldest copy that made room, when all slots were full
    std::string reason;   // why it failed, when !ok
};

// Renames `path` (a link's final target, when it is a link) to path.bad, first shifting the
// earlier copies one slot older. The oldest copy
// is removed only when every slot is taken, and the result names it so the caller can say so.
MovedAside MoveAside(const std::string& path);

struct LockAttempt;

// A lock on a folder, held until destroyed (or the process ends, however it ends).
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    bool Held() const { return fd_ >= 0; }

private:
    friend LockAttempt TryLockFolder(const std::string& folder);
    int fd_ = -1;
};

struct LockAttempt {
    FolderLock lock;
    bool busy = false;   // another holder has it
    std::string reason;  // when not held
};

// Takes the folder's lock without waiting. Held by another process (or another FolderLock of
// this one): busy is set.
LockAttempt TryLockFolder(const std::string& folder);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace kb
