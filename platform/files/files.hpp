// The app's private data folder and the few whole-file operations the game needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kb {

// Largest file ReadWholeFile will return unless told otherwise.
constexpr size_t kMaxReadBytes = 16u << 20;

// The folder the app may write, without a trailing slash. Asked of the platform once; on the
// desktop it is $XDG_DATA_HOME/Kickback/Kickback, else $HOME/.local/share/Kickback/Kickback, the
// folder SDL names. Empty when the platform names none (neither variable usable): saves must then
// go nowhere rather than into whatever the current folder is.
std::string PersistentDataPath();
// The desktop data folder for these values of XDG_DATA_HOME and HOME (either may be null). An
// empty or relative XDG_DATA_HOME counts as unset, as the XDG base-directory rules say; a HOME
// that is not an absolute path names no folder. Empty when neither is usable.
std::string DesktopDataFolder(const char* xdgDataHome, const char* home);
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

// True when the path is a symbolic link (dangling or not).
bool IsLink(const std::string& path);
// The file the path finally names once every symbolic link is followed (it need not exist); the
// path itself when it is no link. Gives up on loops, as the system does.
std::string ResolveLinks(const std::string& path);

// Makes the folder and any missing parents (private to the user). Empty when the folder is there
// afterwards, else one phrase saying why not ("it is a link to /x, which does not exist").
std::string EnsureFolder(const std::string& folder);

// The temporary file AtomicReplace writes beside `path` before renaming it over `path`.
// One fixed name, so that a save killed half-way leaves at most this one file behind.
std::string TempPathFor(const std::string& path);
// Removes the temporary a killed save may have left beside `path` (beside a link's final target):
// that one fixed name and nothing else, so the player's own copies (test3.dat.backup) stay. True
// when it is not there afterwards.
bool RemoveLeftoverTemp(const std::string& path);

// ---- the save writer ----
// Saves may be handed to one background writer, so that the thread that plays never waits on
// the disk (a sync can take tens of milliseconds on a phone: a dropped frame). The writer does
// exactly what the saves would have done at once, in the order they were asked for, each with
// its syncs, so that a stop at any moment leaves a prefix of that sequence on the disk, as a stop
// between two saves made at once would. Until StartSaveWriter (and always in the browser, whose
// saves go to its own store), every save is made at once on the caller's thread.
//
// While saves are queued, ReadFile, Exists and FileSize see the bytes (or the removal) queued
// last for a file, not what the disk still holds. Two writes of one file with nothing queued
// between them are written once, with the later bytes. Anything else that touches the files
// (MoveAside, RemoveLeftoverTemp) first waits for the queue.

// What became of a save: known at once when saves are made at once, later when the writer has
// them. Default-made, it stands for a save that had nothing to write: known and fine.
class SaveOutcome {
public:
    SaveOutcome() = default;
    bool Known() const;
    // Known and written (or nothing to write).
    bool Ok() const;
    // Why it failed, when Known() and not Ok(): one short phrase, as AtomicReplace gives.
    std::string Why() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    friend struct SaveOutcomeAccess;
};

// From now on saves are queued for the writer thread (a no-op in the browser).
void StartSaveWriter();
// Waits until every queued save is done, on the disk or failed. Returns at once when nothing is
// queued or no writer runs.
void FlushSaves();
// Flushes, then ends the writer: saves are made at once again.
void StopSaveWriter();
// Whether saves are queued now.
bool SaveWriterRunning();
// For a crash handler (async-signal-safe): waits a little, at most about two seconds, for the
// queue to empty; returns at once on the writer's own thread.
void WaitForSavesAfterCrash();

// Writes `bytes` to TempPathFor(path), flushes it to the device and renames it over `path`.
// When `path` is a symbolic link the link's final target is replaced, so the link keeps
// working. On any failure the temporary file is removed, `path` keeps its old content and the
// result is false. Callers serialise their saves (one process holds the folder's lock).
bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes);
// The same, saying why when it fails: one short phrase a player can act on ("the disk is full",
// "the folder is read-only", "test3.dat.tmp is in the way").
bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes, std::string& why);
// The same, with the save's outcome. With the writer running the result is true once the save
// is queued (false only for what is wrong at once, an empty name), and `outcome` tells later.
bool AtomicReplace(const std::string& path, std::span<const uint8_t> bytes, std::string& why,
                   SaveOutcome& outcome);
// Removes the file at `path` (the link itself, when it is one) and the temporary a killed save
// may have left beside it, after every save queued before. Nothing is removed when
// `onlyIfSaved` failed: a file that stands for a save not yet on the disk stays. True when
// nothing is left at the path (or the removal is queued).
bool RemoveFile(const std::string& path, const SaveOutcome& onlyIfSaved = {});
// Makes a rename or removal in the folder of `path` durable (at once, or at the open group's end;
// with the writer running, queued after the saves before it).
void SyncFolderOf(const std::string& path);

// A group of saves made durable together. While one is open (on this thread), AtomicReplace
// still flushes each file's bytes before its rename, so every name holds a whole file at every
// moment, but leaves the rename's own durability, a sync of the file's folder, to the group's
// end: one sync per folder for the group instead of one per file. A crash inside the group may
// then lose any of the group's renames, each file keeping its previous content, so a group holds
// only files that need no order among themselves; a file that must be durable before the others
// is written before the group opens. Groups nest: the outermost one syncs (queued after the
// group's files when the writer runs).
class DurableGroup {
public:
    DurableGroup();
    ~DurableGroup();
    DurableGroup(const DurableGroup&) = delete;
    DurableGroup& operator=(const DurableGroup&) = delete;

private:
    DurableGroup* outer_;
    std::vector<std::string> folders_;
    friend struct GroupAccess;
};
// Folder syncs made since the process began (what a group saves is counted by tests).
uint64_t FolderSyncs();

// How many moved-aside copies MoveAside keeps: path.bad (newest), path.bad.1, path.bad.2.
constexpr int kKeptBadCopies = 3;

struct MovedAside {
    bool ok = false;
    std::string keptAs;   // where the file went
    std::string removed;  // the oldest copy that made room, when all slots were full
    std::string reason;   // why it failed, when !ok
};

// Renames `path` (a link's final target, when it is a link) to path.bad, first shifting the
// earlier copies one slot older up to the first free slot. The oldest copy is removed only when
// every slot is taken, and the result names it so the caller can say so.
MovedAside MoveAside(const std::string& path);

// The files the game keeps beside its save (its replays, the run history, the payout owed...)
// follow the save's rule for links: a symbolic link to something that is not one of ours names
// somebody's file, which is never written through, renamed or replaced. A link to one of ours
// (or to nothing yet, a link made ready) is written through, as AtomicReplace does.
//
// Writes `bytes` over `path` as AtomicReplace does. `oldIsOurs` says whether what is at the path
// now is such a file of ours (true when nothing is there). One that is not is moved aside first
// (MoveAside), so nothing the player had is lost to a bug of ours; behind a link it is left as
// it is and nothing is written: that is said once (per path, while the game runs) and the game
// goes on without the file. False when nothing was written.
bool ReplaceKeptFile(const std::string& path, std::span<const uint8_t> bytes, bool oldIsOurs);
// A kept file that was read and refused, with nothing to write over it yet: moved aside, or left
// where it is when it is behind a link (said once). True when it was moved.
bool SetAsideRefused(const std::string& path);
// Whether the link rule above keeps the game from touching the file at `path` whose content is
// not ours; said once when it does.
bool LeftAsLink(const std::string& path);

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

    bool Held() const { return !fds_.empty(); }

private:
    friend LockAttempt TryLockFolder(const std::string& folder);
    friend LockAttempt TryLockFoldersOf(const std::string& path);
    void Release();
    std::vector<int> fds_;
};

struct LockAttempt {
    FolderLock lock;
    bool busy = false;       // another holder has it
    std::string reason;      // when not held
    std::string busyFolder;  // the folder another holder has, when busy
};

// Takes the folder's lock without waiting. Held by another process (or another FolderLock of
// this one): busy is set. The lock holds the folder itself and, on Linux, the folder's resolved
// name as well, so a folder deleted and made again under a running holder is still held.
LockAttempt TryLockFolder(const std::string& folder);
// Locks the folder of `path` and, when `path` is a link into another folder, that folder too:
// a second game reaching the same save through a link must find it held.
LockAttempt TryLockFoldersOf(const std::string& path);

// The folder for temporary files: $TMPDIR when it names a folder, /tmp when TMPDIR is unset or
// empty. Empty, with `why` set to one phrase, when TMPDIR names anything else: a setting that
// is wrong is said, not silently replaced.
std::string TempFolder(std::string& why);

struct ScratchFolder {
    std::string path;  // empty when none could be made
    FolderLock lock;   // held while the folder is in use, so that no sweep takes it
    std::string why;   // when there is none
};
// Makes a fresh private folder named `prefix` and six random characters in the temporary folder
// and locks it. First removes the folders of that name that processes now gone left behind
// (killed before they could clean up): ours, their lock free, and untouched for a minute (a
// folder just made is locked a moment after it exists).
ScratchFolder MakeScratchFolder(const std::string& prefix);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace kb
